/*
 * Reads single rows and values by column name, composes the small statements that guard edits
 * against other sessions' writes, and reads server text as numbers and flags. Several helpers go
 * through queryRow, which copies the first row of a result into a NamedRow whose value() is what
 * integer, number, flag and text read. Table and column names are spliced into statements only
 * after checkedName accepts them, while ids travel as $1 parameters. rowImageOf captures a record
 * as an editor shows it; rowStateOf and lockUnchanged later re-read that row, with FOR UPDATE when
 * locking, and compare the two.
 */
#include "data/row_access.h"

#include <libpq-fe.h>

#include <cstdlib>

#include "data/dataset.h"
#include "data/values.h"

namespace velt {

namespace {

// Table and column names come from the code, never from a box; still, nothing but a plain
// (optionally schema-qualified) name may reach the statement.
std::string checkedName(std::string_view name) {
    // Only ASCII letters, digits, '_' and '.' pass, so quotes, spaces and semicolons cannot reach
    // the statement text; a dotted "schema.table" is accepted, a name that would need quoting is
    // refused.
    if (name.empty()) throw DbError("пустое имя таблицы или поля");
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.'))
            throw DbError("недопустимое имя таблицы или поля: " + std::string(name));
    return std::string(name);
}

} // namespace

std::optional<NamedRow> queryRow(Connection& connection, const std::string& sql, const ParamValues& params) {
    ResultPtr r = connection.run(sql, params);
    PGresult* res = r.get();
    // A result that is not a row set and one with no rows both give nullopt; only row 0 is copied
    // and any further rows are ignored.
    if (PQresultStatus(res) != PGRES_TUPLES_OK || PQntuples(res) == 0) return std::nullopt;
    std::vector<std::string> names;
    Row row;
    for (int c = 0; c < PQnfields(res); ++c) {
        names.emplace_back(PQfname(res, c));
        // A null becomes nullopt, distinct from an empty text; a value is copied with the length
        // PQgetlength reports rather than up to a terminator.
        if (PQgetisnull(res, 0, c)) row.emplace_back(std::nullopt);
        else row.emplace_back(std::string(PQgetvalue(res, 0, c), PQgetlength(res, 0, c)));
    }
    return NamedRow(std::move(names), std::move(row));
}

const std::optional<std::string>& NamedRow::value(std::string_view name) const {
    const std::optional<std::string>* found = nullptr;
    // The loop goes over every column even after a match, so a duplicate name is caught instead of
    // the first one silently winning.
    for (size_t i = 0; i < names_.size(); ++i) {
        if (names_[i] != name) continue;
        // Two columns of one name would make the read depend on their order again.
        if (found) throw std::logic_error("the row has two columns named " + std::string(name));
        found = &values_[i];
    }
    if (!found) throw std::logic_error("the row has no column named " + std::string(name));
    return *found;
}

long long NamedRow::integer(std::string_view name) const { return rowInteger(value(name)); }
double NamedRow::number(std::string_view name) const { return rowNumber(value(name)); }
bool NamedRow::flag(std::string_view name) const { return rowFlag(value(name)); }
std::string NamedRow::text(std::string_view name) const { return value(name).value_or(std::string()); }

std::optional<std::string> queryValue(Connection& connection, const std::string& sql, const ParamValues& params,
                                      std::string_view what) {
    ResultPtr r = connection.run(sql, params);
    PGresult* res = r.get();
    // No row, no columns or a non-row result all raise DbError with SQLSTATE "P0002" and the
    // statement text; a null in the first column is no error and gives nullopt.
    if (PQresultStatus(res) != PGRES_TUPLES_OK || PQntuples(res) == 0 || PQnfields(res) == 0)
        throw DbError("Не найдено: " + std::string(what), "P0002", sql);
    if (PQgetisnull(res, 0, 0)) return std::nullopt;
    return std::string(PQgetvalue(res, 0, 0), PQgetlength(res, 0, 0));
}

long long insertReturningId(Connection& connection, const std::string& insertSql) {
    std::string text = insertSql;
    while (!text.empty() && (text.back() == ' ' || text.back() == ';' || text.back() == '\n')) text.pop_back();
    static const std::string tail = "returning id";
    bool hasTail = text.size() >= tail.size();
    // The tail is compared case-insensitively, so a text already ending in "RETURNING ID" is sent
    // unchanged.
    if (hasTail)
        for (size_t i = 0; i < tail.size(); ++i)
            if (std::tolower((unsigned char)text[text.size() - tail.size() + i]) != tail[i]) hasTail = false;
    if (!hasTail) text += " returning id";
    auto row = queryRow(connection, text);
    // A missing row and a null id both raise DbError with "P0002".
    if (!row || row->isNull("id")) throw DbError("Новая запись не получила номер", "P0002", text);
    return row->integer("id");
}

long long executeChanging(Connection& connection, const std::string& sql) {
    connection.run(sql);
    long long n = connection.affectedRows();
    // Zero rows changed is taken as the row having been deleted by another session and raised as
    // StaleRowError; the count is read right after run, before any other statement.
    if (n == 0) throw StaleRowError(kRowDeletedMessage);
    return n;
}

bool lockRow(Connection& connection, std::string_view table, long long id) {
    // The id goes as $1 and only the checked table name is spliced in; the lock lasts until the
    // surrounding transaction ends.
    return queryRow(connection, "select 1 from " + checkedName(table) + " where id=$1 for update",
                    {std::to_string(id)})
        .has_value();
}

void lockExistingRow(Connection& connection, std::string_view table, long long id) {
    if (!lockRow(connection, table, id)) throw StaleRowError(kRowDeletedMessage);
}

RowImage rowImageOf(const Dataset& list, std::string table, std::string_view idField,
                    const std::vector<std::string>& columns) {
    RowImage image;
    image.table = std::move(table);
    image.id = list.field(idField).asInteger();
    for (const std::string& spec : columns) {
        // A spec "name=code" reads field "name" into column "code"; a spec without '=' such as
        // "price" uses one name for both. The field's raw() value is what gets compared later.
        auto eq = spec.find('=');
        std::string field = eq == std::string::npos ? spec : spec.substr(0, eq);
        std::string column = eq == std::string::npos ? spec : spec.substr(eq + 1);
        image.columns.emplace_back(column, list.field(field).raw());
    }
    return image;
}

RowState rowStateOf(Connection& connection, const RowImage& image, bool lock) {
    std::string sql = "select ";
    for (size_t i = 0; i < image.columns.size(); ++i) {
        if (i) sql += ", ";
        // compared as the server writes them out, the same text the list was given
        sql += checkedName(image.columns[i].first);
    }
    // With no columns the select reads a constant 1, so the check only tells whether the row
    // exists.
    if (image.columns.empty()) sql += "1";
    sql += " from " + checkedName(image.table) + " where id=$1";
    if (lock) sql += " for update";
    auto row = queryRow(connection, sql, {std::to_string(image.id)});
    if (!row) return RowState::Gone;
    for (const auto& [column, shown] : image.columns)
        if (row->value(column) != shown) return RowState::Changed;
    return RowState::Same;
}

void lockUnchanged(Connection& connection, const RowImage& image) {
    switch (rowStateOf(connection, image, true)) {
    case RowState::Gone: throw StaleRowError(kRowDeletedMessage);
    case RowState::Changed: throw StaleRowError(kRowChangedMessage);
    case RowState::Same: break;
    }
}

long long rowInteger(const std::optional<std::string>& value) {
    // Null reads 0; the text is parsed as a double and truncated toward zero, so "12.7" gives 12
    // and "-3.9" gives -3; unparsable text such as "abc" also gives 0.
    if (!value) return 0;
    auto n = parseNumber(*value);
    return n ? (long long)*n : 0;
}

double rowNumber(const std::optional<std::string>& value) {
    if (!value) return 0;
    auto n = parseNumber(*value);
    return n ? *n : 0;
}

// Only "t" and "true" are true; "1", "yes", "f" and null all read false.
bool rowFlag(const std::optional<std::string>& value) { return value && (*value == "t" || *value == "true"); }

long long countUses(Connection& connection, std::string_view table, std::string_view column, long long id) {
    auto row = queryRow(connection,
                        "select count(*) as uses from " + checkedName(table) + " where " + checkedName(column) + "=$1",
                        {std::to_string(id)});
    // count(*) always yields a row, so the 0 fallback only covers a result that is not a row set.
    return row ? row->integer("uses") : 0;
}

} // namespace velt
