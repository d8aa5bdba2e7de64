/*
 * Rewrites ":name" parameters in SQL text to libpq's $n placeholders and sends the text with its
 * values through the connection. Parameters keeps the names in order of first appearance together
 * with one value per name. Query and Command rebuild their Parameters on each text change. Table
 * reads each row together with its ctid, keeps edits as an overlay on the current row, and post
 * writes them back as an UPDATE by ctid.
 */
#include "data/query.h"

#include <libpq-fe.h>
#include <strings.h>

#include <algorithm>

#include "data/db_error.h"

namespace velt {

// Copies quoted strings, quoted identifiers and "--" comments unchanged, and leaves "::" casts
// alone. A ":name" becomes "$n", with names compared without regard to case and a repeated name
// reusing its number. For example, "a=:Id or b=:id and c::int" becomes "a=$1 or b=$1 and c::int"
// with names {"Id"}.
std::string translateNamedParameters(std::string_view s, std::vector<std::string>& names) {
    names.clear();
    std::string out;
    out.reserve(s.size());
    auto isNameChar = [](char c) {
        return c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    };
    size_t i = 0;
    while (i < s.size()) {
        char c = s[i];
        if (c == '\'' || c == '"') {
            size_t end = i + 1;
            while (end < s.size()) {
                if (s[end] == c) {
                    // A doubled quote is an escaped quote inside the literal, so the scan goes on
                    // past both.
                    if (end + 1 < s.size() && s[end + 1] == c) { end += 2; continue; }
                    break;
                }
                ++end;
            }
            // An unterminated quote is copied through to the end of the text.
            end = std::min(end + 1, s.size());
            out.append(s.substr(i, end - i));
            i = end;
        } else if (c == '-' && i + 1 < s.size() && s[i + 1] == '-') {
            size_t end = s.find('\n', i);
            if (end == std::string_view::npos) end = s.size();
            out.append(s.substr(i, end - i));
            i = end;
        } else if (c == ':' && i + 1 < s.size() && s[i + 1] == ':') {
            out += "::";
            i += 2;
        } else if (c == ':' && i + 1 < s.size() && isNameChar(s[i + 1]) && !(i > 0 && isNameChar(s[i - 1]))) {
            size_t end = i + 1;
            while (end < s.size() && isNameChar(s[end])) ++end;
            std::string name(s.substr(i + 1, end - i - 1));
            size_t index = 0;
            for (; index < names.size(); ++index)
                if (strcasecmp(names[index].c_str(), name.c_str()) == 0) break;
            if (index == names.size()) names.push_back(name);
            out += "$" + std::to_string(index + 1);
            i = end;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

void Parameters::setText(std::string_view text) {
    std::vector<std::string> names;
    sendText_ = translateNamedParameters(text, names);
    // Values already given to a parameter of the same name survive a text change.
    std::vector<Variant> values(names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        int old = indexOf(names[i]);
        if (old >= 0) values[i] = values_[old];
    }
    names_ = std::move(names);
    values_ = std::move(values);
}

// Comparison ignores case and checks the length first, so "id" never matches "idx".
int Parameters::indexOf(std::string_view name) const {
    for (size_t i = 0; i < names_.size(); ++i)
        if (names_[i].size() == name.size() && strncasecmp(names_[i].data(), name.data(), name.size()) == 0)
            return int(i);
    return -1;
}

void Parameters::setValue(std::string_view name, Variant value) {
    int i = indexOf(name);
    // The DbError has no SQLSTATE. describeError shows its Russian text as it is.
    if (i < 0) throw DbError("Параметр '" + std::string(name) + "' не найден");
    values_[i] = std::move(value);
}

const Variant& Parameters::value(std::string_view name) const {
    int i = indexOf(name);
    if (i < 0) throw DbError("Параметр '" + std::string(name) + "' не найден");
    return values_[i];
}

ParamValues Parameters::sendValues() const {
    ParamValues out;
    out.reserve(values_.size());
    // Values go out in $n order, each converted by variantToParameterText.
    for (auto& v : values_) out.push_back(variantToParameterText(v));
    return out;
}

// ---- Query ----

Query::Query(Connection& connection, std::string name, std::string sql) : Dataset(connection, std::move(name)) {
    setSql(std::move(sql));
}

void Query::setSql(std::string sql) {
    // An open dataset is closed first, so its rows never belong to a text other than sql_.
    if (isActive()) close();
    sql_ = std::move(sql);
    params_.setText(sql_);
}

void Query::sqlAdd(std::string_view line) {
    std::string text = sql_;
    if (!text.empty()) text += '\n';
    text.append(line);
    setSql(std::move(text));
}

ResultPtr Query::fetch() {
    if (sql_.empty()) throw DbError(name() + ": текст запроса пуст");
    // Without parameters, the text is sent as it was written.
    if (params_.isEmpty()) return connection().run(sql_);
    return connection().run(params_.sendText(), params_.sendValues());
}

std::optional<Statement> Query::openingStatement() const {
    if (sql_.empty()) return std::nullopt;  // fetch() tells what is wrong
    if (params_.isEmpty()) return Statement{sql_, {}};
    return Statement{params_.sendText(), params_.sendValues()};
}

void Query::reopen() {
    // The record position is restored after reopening only when it was positive.
    int rec = recNo();
    close();
    open();
    if (rec > 0) setRecNo(rec);
}

// ---- Table ----

Table::Table(Connection& connection, std::string name, std::string tableName)
    : Dataset(connection, std::move(name)), tableName_(std::move(tableName)) {
    // One hidden column hides the ctid text that fetch appends as the last column.
    setHiddenColumns(1);
}

ResultPtr Table::fetch() {
    editing_ = false;
    changed_.clear();
    // The ctid is cast to text so that post can send it back as a parameter and cast it again with
    // ::tid.
    return connection().run("select t.*, t.ctid::text from " + tableName_ + " t");
}

void Table::edit() {
    if (!isActive()) throw DbError(name() + ": набор данных закрыт");
    if (isEmpty()) throw DbError(name() + ": нет записи для изменения");
    editing_ = true;
}

void Table::setFieldValue(std::string_view fieldName, const Variant& value) {
    if (!editing_) throw DbError(name() + ": запись не в режиме правки");
    int col = fieldIndex(fieldName);
    if (col < 0) throw DbError(name() + ": поле '" + std::string(fieldName) + "' не найдено");
    // The new value is kept in the overlay of the current row as parameter text. changed_ holds
    // each column once, in the order of its first change.
    setOverlay(currentResultRow(), col, variantToParameterText(value));
    if (std::find(changed_.begin(), changed_.end(), col) == changed_.end()) changed_.push_back(col);
    notify(Change::Edited);
}

void Table::post() {
    if (!editing_) return;
    editing_ = false;
    // An edit that changed nothing sends no statement.
    if (changed_.empty()) return;
    int row = currentResultRow();
    std::string text = "UPDATE " + tableName_ + " SET ";
    ParamValues values;
    for (size_t i = 0; i < changed_.size(); ++i) {
        if (i) text += ", ";
        // With two changed columns the text is SET "a"=$1, "b"=$2 WHERE ctid=$3::tid.
        text += "\"" + fieldName(changed_[i]) + "\"=$" + std::to_string(i + 1);
        const auto* o = overlay(row, changed_[i]);
        // A column without an overlay entry is sent as null.
        values.push_back(o ? *o : std::nullopt);
    }
    // The last column of the result is the ctid text appended by fetch.
    int rowColumn = PQnfields(result()) - 1;
    text += " WHERE ctid=$" + std::to_string(changed_.size() + 1) + "::tid";
    values.emplace_back(std::string(PQgetvalue(result(), row, rowColumn)));
    changed_.clear();
    connection().run(text, values);
}

void Table::cancel() {
    editing_ = false;
    changed_.clear();
    // Cancelling drops every overlay value, so the fields show the fetched row again.
    clearOverlay();
    notify(Change::Edited);
}

// ---- Command ----

Command::Command(Connection& connection, std::string name, std::string text)
    : connection_(connection), name_(std::move(name)) {
    setText(std::move(text));
}

void Command::setText(std::string text) {
    text_ = std::move(text);
    params_.setText(text_);
}

long long Command::execute() {
    if (text_.empty()) throw DbError(name_ + ": текст команды пуст");
    if (params_.isEmpty()) connection_.run(text_);
    else connection_.run(params_.sendText(), params_.sendValues());
    // The count comes from the connection after run, for whichever of the two calls was made.
    return connection_.affectedRows();
}

} // namespace velt
