/*
 * Holds a query's libpq result as an in-memory snapshot and lays a client-side sort, filter and
 * record pointer over it. adopt() takes a fetched result, names and types its columns, clears
 * every per-column cache and overlay, then rebuildOrder() sorts result rows into order_ and
 * applyFilter() narrows them into visible_, which cursor_ indexes. Field and the grid accessors
 * read through resultIsNull and resultRaw, so overlay values set by a subclass win over what the
 * server sent. Each change reaches subscribers through notify, and the connection's listeners
 * close the dataset on a disconnect and read it again on a reconnect.
 */
#include "data/dataset.h"

#include <libpq-fe.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <numeric>
#include <unordered_map>

#include "data/collation.h"
#include "data/db_error.h"
#include "data/filter.h"

namespace velt {

namespace {

// Maps a column's type oid to the kind that drives formatting, sorting and Field conversions; any
// oid not listed reads as Text.
FieldKind kindOfType(Oid type) {
    switch (type) {
    case 16: return FieldKind::Boolean;
    case 20: case 21: case 23: case 26: return FieldKind::Integer;
    case 1700: return FieldKind::Decimal;
    case 700: case 701: return FieldKind::Float;
    case 1082: return FieldKind::Date;
    case 1114: case 1184: return FieldKind::DateTime;
    default: return FieldKind::Text;
    }
}

// Only ASCII A to Z are lowered; other bytes, including those of multibyte letters, pass
// unchanged, so such names match only in their exact case.
std::string lower(std::string_view s) {
    std::string out(s);
    for (auto& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c + 32);
    return out;
}

// A boolean shows as "1" only for the raw text "t" and as "0" for anything else; a date that
// DateTime::parse rejects is shown as sent rather than blank.
std::string shownText(FieldKind kind, std::string_view raw) {
    switch (kind) {
    case FieldKind::Boolean: return raw == "t" ? "1" : "0";
    case FieldKind::Decimal:
    case FieldKind::Float: return formatNumberText(raw);
    case FieldKind::Date:
    case FieldKind::DateTime: {
        auto d = DateTime::parse(raw);
        return d ? d->toText() : std::string(raw);
    }
    default: return std::string(raw);
    }
}

} // namespace

// ---- Field ----

const std::string& Field::name() const { return ds_->names_[col_]; }
FieldKind Field::kind() const { return ds_->kinds_[col_]; }

// With no current record (closed, empty, or everything filtered out) every field reads as null.
bool Field::isNull() const {
    int row = ds_->currentResultRow();
    return row < 0 || ds_->resultIsNull(row, col_);
}

std::optional<std::string> Field::raw() const {
    int row = ds_->currentResultRow();
    if (row < 0 || ds_->resultIsNull(row, col_)) return std::nullopt;
    return std::string(ds_->resultRaw(row, col_));
}

std::string Field::asString() const {
    int row = ds_->currentResultRow();
    // A row of -1 means there is no current record; a null value becomes empty text inside
    // resultText.
    if (row < 0) return {};
    return ds_->resultText(row, col_);
}

long long Field::asInteger() const {
    int row = ds_->currentResultRow();
    if (row < 0 || ds_->resultIsNull(row, col_)) return 0;
    auto raw = ds_->resultRaw(row, col_);
    // A boolean accepts "t", "1" or "true" as 1, so an overlay value written either way reads the
    // same; asFloat accepts only "t".
    if (kind() == FieldKind::Boolean) return raw == "t" || raw == "1" || raw == "true" ? 1 : 0;
    auto n = parseNumber(raw);
    if (!n) {
        // Empty text reads as 0 instead of throwing; any other unparsable text throws
        // ConversionError.
        if (raw.empty()) return 0;
        throw ConversionError("'" + std::string(raw) + "' не является целым числом");
    }
    // llround rounds halves away from zero: "2.5" gives 3 and "-2.5" gives -3.
    return std::llround(*n);
}

double Field::asFloat() const {
    int row = ds_->currentResultRow();
    if (row < 0 || ds_->resultIsNull(row, col_)) return 0;
    auto raw = ds_->resultRaw(row, col_);
    if (kind() == FieldKind::Boolean) return raw == "t" ? 1 : 0;
    auto n = parseNumber(raw);
    if (!n) {
        if (raw.empty()) return 0;
        throw ConversionError("'" + std::string(raw) + "' не является числом");
    }
    return *n;
}

DateTime Field::asDateTime() const {
    int row = ds_->currentResultRow();
    if (row < 0 || ds_->resultIsNull(row, col_)) return {};
    auto raw = ds_->resultRaw(row, col_);
    // Unlike the numeric getters, empty text is not let through here: anything DateTime::parse
    // rejects throws.
    auto d = DateTime::parse(raw);
    if (!d) throw ConversionError("'" + std::string(raw) + "' не является датой");
    return *d;
}

// The variant alternative follows the column kind; a Boolean goes through asInteger, so every
// truthy form it accepts becomes true.
Variant Field::value() const {
    if (isNull()) return std::monostate{};
    switch (kind()) {
    case FieldKind::Integer: return asInteger();
    case FieldKind::Boolean: return asInteger() != 0;
    case FieldKind::Decimal:
    case FieldKind::Float: return asFloat();
    case FieldKind::Date:
    case FieldKind::DateTime: return asDateTime();
    default: return asString();
    }
}

// ---- Dataset ----

Dataset::Dataset(Connection& connection, std::string name) : connection_(connection), name_(std::move(name)) {
    // Both lambdas capture this, so the destructor removes them first; otherwise a later
    // disconnect or reconnect would call into a destroyed dataset.
    listenerToken_ = connection_.addDisconnectListener([this] { close(); });
    reconnectToken_ = connection_.addReconnectListener([this] { readAgain(); });
}

Dataset::~Dataset() {
    connection_.removeDisconnectListener(listenerToken_);
    connection_.removeReconnectListener(reconnectToken_);
    // A window's own query goes before the controls of the window that show it.
    notify(Change::Destroyed);
}

// Restores the position by its 1-based number, not by key: with rec 50 and only 30 rows after the
// reopen, setRecNo clamps to 30.
void Dataset::readAgain() {
    if (!isActive()) return;
    int rec = recNo();
    close();
    try {
        open();
        // recNo() is 0 for an empty dataset, so there is nothing to restore then.
        if (rec > 0) setRecNo(rec);
    } catch (const std::exception&) {
        // stays closed: its window shows nothing rather than rows from before the break
    }
}

void Dataset::open() {
    // adopt() notifies Opened; an already open dataset is neither read again nor notified.
    if (isActive()) return;
    adopt(fetch());
}

// Once setTables has been called, the declared list is used even when it is empty.
std::vector<std::string> Dataset::tables() const { return declaredTables_ ? tables_ : readTables(); }

namespace {

// A row's values as one text, to tell whether a row with the same key changed.
std::string rowBytes(const Dataset& ds, int row) {
    std::string out;
    int n = ds.fieldCount();
    for (int c = 0; c < n; ++c) {
        // A null adds one separator byte and every value is followed by another, so a null differs
        // from empty text and the values "ab","c" differ from "a","bc".
        if (ds.resultIsNull(row, c)) out += '\x1e';
        else out += ds.resultRaw(row, c);
        out += '\x1f';
    }
    return out;
}

} // namespace

// Snapshots the current key and each keyed row's bytes, adopts the new result, then marks rows
// whose key is new or whose bytes differ; rows with a null key are never marked.
void Dataset::refresh() {
    if (!isActive()) return;
    // The key column is looked up before and after, since the new result may place it elsewhere or
    // lack it; fresh rows are marked only when both reads have it.
    int keyBefore = fieldIndex(keyField_);
    int rec = recNo();
    std::optional<std::string> currentKey;
    if (keyBefore >= 0 && currentResultRow() >= 0 && !resultIsNull(currentResultRow(), keyBefore))
        currentKey = std::string(resultRaw(currentResultRow(), keyBefore));
    std::unordered_map<std::string, std::string> before;
    if (keyBefore >= 0)
        for (int r = 0, n = resultRowCount(); r < n; ++r)
            if (!resultIsNull(r, keyBefore)) before.emplace(std::string(resultRaw(r, keyBefore)), rowBytes(*this, r));
    // adopt() resets the pointer to the first visible row and clears earlier fresh marks, which is
    // why the position is restored only after it.
    adopt(fetch(), Change::Refreshed);
    int key = fieldIndex(keyField_);
    if (key >= 0 && keyBefore >= 0) {
        for (int r = 0, n = resultRowCount(); r < n; ++r) {
            if (resultIsNull(r, key)) continue;
            auto it = before.find(std::string(resultRaw(r, key)));
            if (it == before.end() || it->second != rowBytes(*this, r)) {
                // Marked by result row, so a mark survives later sorting and filtering; isFreshAt
                // maps visible rows onto it.
                freshRows_[r] = 1;
                fresh_.push_back(r);
            }
        }
    }
    if (currentKey && key >= 0) {
        // Only visible rows are searched, so a current row the filter now hides is treated as
        // gone.
        for (int i = 0; i < int(visible_.size()); ++i) {
            int row = visible_[i];
            if (!resultIsNull(row, key) && resultRaw(row, key) == *currentKey) {
                // Cleared so that finding the record at index 0 does not count as the start for
                // bof().
                bof_ = false;
                moveTo(i);
                return;
            }
        }
    }
    // the current row is gone: the pointer stays at its place in the list
    if (rec > 0) setRecNo(rec);
}

bool Dataset::isFreshAt(int row) const {
    // Takes a visible index; the empty check skips the lookup when the last refresh marked
    // nothing.
    if (fresh_.empty() || row < 0 || row >= int(visible_.size())) return false;
    return freshRows_[visible_[row]] != 0;
}

void Dataset::clearFresh() {
    // Notifies only when something was marked, so repeated calls cause no repaint.
    if (fresh_.empty()) return;
    fresh_.clear();
    std::fill(freshRows_.begin(), freshRows_.end(), 0);
    notify(Change::Edited);
}

void openTogether(std::initializer_list<Dataset*> datasets) {
    std::vector<Dataset*> waiting;
    std::vector<Statement> statements;
    for (Dataset* d : datasets) {
        // Already open datasets and repeats in the list are skipped, so each opens at most once.
        if (d->isActive() || std::find(waiting.begin(), waiting.end(), d) != waiting.end()) continue;
        auto statement = d->openingStatement();
        // Before a dataset that reads in its own way, the batch gathered so far is sent and
        // adopted, keeping the order that separate open() calls would have.
        if (!statement) {
            // one that reads otherwise opens in its turn, after those before it
            if (!waiting.empty()) {
                // The whole batch goes over the first waiting dataset's connection, and results
                // are handed out by position: results[i] to waiting[i].
                auto results = waiting.front()->connection().runBatch(statements);
                for (size_t i = 0; i < waiting.size(); ++i) waiting[i]->adopt(std::move(results[i]));
                waiting.clear();
                statements.clear();
            }
            d->open();
            continue;
        }
        waiting.push_back(d);
        statements.push_back(std::move(*statement));
    }
    if (waiting.empty()) return;
    auto results = waiting.front()->connection().runBatch(statements);
    for (size_t i = 0; i < waiting.size(); ++i) waiting[i]->adopt(std::move(results[i]));
}

// Everything is built in locals and the declared fields are checked before any member changes, so
// a missing declared field throws with the previous result still in place.
void Dataset::adopt(ResultPtr r, Change change) {
    PGresult* res = r.get();
    int n = PQnfields(res);
    std::vector<std::string> names;
    std::vector<FieldKind> kinds;
    std::unordered_map<std::string, int> index;
    for (int c = 0; c < n; ++c) {
        // The last hidden_ columns get a name and kind but no index entry, so fieldIndex and
        // field() cannot reach them and fieldCount leaves them out.
        bool hidden = c >= n - hidden_;
        std::string name = PQfname(res, c);
        // A repeated column name is told apart as name_1, name_2, … as the driver does.
        std::string key = lower(name);
        // For columns "id", "name", "id", "ID" the names become "id", "name", "id_1", "ID_2": the
        // fourth finds "id" and "id_1" taken and stops at "id_2".
        if (!hidden && index.count(key)) {
            for (int k = 1;; ++k) {
                std::string alt = key + "_" + std::to_string(k);
                if (!index.count(alt)) {
                    name += "_" + std::to_string(k);
                    key = alt;
                    break;
                }
            }
        }
        if (!hidden) index.emplace(key, c);
        names.push_back(std::move(name));
        kinds.push_back(kindOfType(PQftype(res, c)));
    }
    // Declared names are matched case-insensitively against the index after renaming, so a
    // declaration of "id_1" finds a renamed duplicate.
    for (auto& decl : declared_)
        if (!index.count(lower(decl.name)))
            throw DbError(name_ + ": поле '" + decl.name + "' не найдено");
    result_ = std::move(r);
    names_ = std::move(names);
    kinds_ = std::move(kinds);
    index_ = std::move(index);
    collationCache_.clear();
    sortKeyCache_.clear();
    numberCache_.clear();
    dateCache_.clear();
    overlay_.clear();
    compiledFilter_.reset();
    fresh_.clear();
    // Every result row starts unmarked; refresh() marks rows after this call returns.
    freshRows_.assign(size_t(PQntuples(result_.get())), 0);
    ++reads_;
    // Records the connection's round trip count at the moment these rows were taken.
    readTrip_ = connection_.roundTrips();
    try {
        rebuildOrder();
    } catch (...) {
        // When sorting or filtering throws, the result is dropped so isActive() is false and no
        // listener hears of the read.
        result_.reset();
        throw;
    }
    notify(change);
}

// Listeners are told last, so they already see an inactive dataset with no rows.
void Dataset::close() {
    if (!isActive()) return;
    result_.reset();
    names_.clear();
    kinds_.clear();
    index_.clear();
    order_.clear();
    visible_.clear();
    collationCache_.clear();
    sortKeyCache_.clear();
    numberCache_.clear();
    dateCache_.clear();
    overlay_.clear();
    compiledFilter_.reset();
    fresh_.clear();
    freshRows_.clear();
    cursor_ = 0;
    bof_ = true;
    notify(Change::Closed);
}

int Dataset::resultRowCount() const { return result_ ? PQntuples(result_.get()) : 0; }

bool Dataset::resultIsNull(int row, int column) const {
    // The overlay lookup is skipped while no overlay is set; an entry holding nullopt reads as
    // null.
    if (!overlay_.empty())
        if (auto* o = overlay(row, column)) return !o->has_value();
    return PQgetisnull(result_.get(), row, column);
}

std::string_view Dataset::resultRaw(int row, int column) const {
    if (!overlay_.empty())
        if (auto* o = overlay(row, column)) return o->has_value() ? std::string_view(**o) : std::string_view();
    PGresult* r = result_.get();
    return std::string_view(PQgetvalue(r, row, column), size_t(PQgetlength(r, row, column)));
}

std::string Dataset::resultText(int row, int column) const {
    if (resultIsNull(row, column)) return {};
    return shownText(kinds_[column], resultRaw(row, column));
}

void Dataset::rebuildOrder() {
    int n = resultRowCount();
    order_.resize(n);
    // Rows start in query order, so an empty sort leaves them as the server sent them.
    std::iota(order_.begin(), order_.end(), 0);
    if (!sortText_.empty()) {
        auto keys = parseSort(sortText_, *this);
        std::vector<const std::vector<std::string>*> texts(keys.size(), nullptr);
        std::vector<const std::vector<double>*> numbers(keys.size(), nullptr);
        std::vector<const std::vector<std::int64_t>*> dates(keys.size(), nullptr);
        // Each key gets exactly one cache by kind: numbers and booleans compare as doubles, dates
        // as integer keys, anything else by sort key text.
        for (size_t k = 0; k < keys.size(); ++k) {
            FieldKind kind = kinds_[keys[k].column];
            if (kind == FieldKind::Integer || kind == FieldKind::Decimal || kind == FieldKind::Float ||
                kind == FieldKind::Boolean)
                numbers[k] = &numberColumn(keys[k].column);
            else if (kind == FieldKind::Date || kind == FieldKind::DateTime)
                dates[k] = &dateColumn(keys[k].column);
            else
                texts[k] = &sortKeyColumn(keys[k].column);
        }
        auto cmp = [&](int a, int b) {
            for (size_t k = 0; k < keys.size(); ++k) {
                int col = keys[k].column;
                bool na = resultIsNull(a, col), nb = resultIsNull(b, col);
                int c = 0;
                // The descending flip below applies to this too, so nulls come first ascending and
                // last descending.
                if (na || nb) c = na == nb ? 0 : (na ? -1 : 1);  // nulls first
                else if (numbers[k]) {
                    // numberColumn holds NaN for unparsable text; NaN is neither less nor greater,
                    // so such rows tie and the next key decides.
                    double x = (*numbers[k])[a], y = (*numbers[k])[b];
                    c = x < y ? -1 : (x > y ? 1 : 0);
                } else if (dates[k]) {
                    auto x = (*dates[k])[a], y = (*dates[k])[b];
                    c = x < y ? -1 : (x > y ? 1 : 0);
                } else {
                    c = (*texts[k])[a].compare((*texts[k])[b]);
                    // Texts that are equal under the collation are ordered by their raw bytes, so
                    // the order does not depend on input order.
                    if (c == 0) c = resultRaw(a, col).compare(resultRaw(b, col));
                }
                // Descending inverts the result; when every key ties the lambda returns false and
                // stable_sort keeps query order.
                if (c != 0) return keys[k].descending ? c > 0 : c < 0;
            }
            return false;
        };
        if (keys.size() == 1 && texts[0]) {
            // One text key, the common title click: sort contiguous (key, row) pairs, which
            // touches far less memory than comparing through the row numbers.
            int col = keys[0].column;
            const auto& keyText = *texts[0];
            struct Entry {
                std::string_view key;
                std::string_view raw;  // ties under the collation go by the bytes, as on the server
                int row;
                bool null;
            };
            std::vector<Entry> entries(n);
            for (int r = 0; r < n; ++r) entries[r] = {keyText[r], resultRaw(r, col), r, resultIsNull(r, col)};
            bool desc = keys[0].descending;
            std::sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
                // Nulls and ties are handled as in cmp, so both paths produce the same order.
                int c = a.null != b.null ? (a.null ? -1 : 1) : a.key.compare(b.key);
                if (c == 0) c = a.raw.compare(b.raw);
                if (c != 0) return desc ? c > 0 : c < 0;
                // Entries start in row order, so breaking full ties by row number gives exactly
                // what stable_sort would.
                return a.row < b.row;  // stable
            });
            for (int r = 0; r < n; ++r) order_[r] = entries[r].row;
        } else {
            std::stable_sort(order_.begin(), order_.end(), cmp);
        }
    }
    // applyFilter also moves the pointer to the first record, so every sort change resets the
    // position.
    applyFilter();
}

void Dataset::applyFilter() {
    // The compiled filter is cached until the text changes or a new result arrives; visible_ keeps
    // order_'s order.
    if (filtered_ && !filterText_.empty()) {
        if (!compiledFilter_) compiledFilter_ = compileFilter(filterText_, *this);
        visible_.clear();
        for (int row : order_)
            if (compiledFilter_->matches(*this, row)) visible_.push_back(row);
    } else {
        visible_ = order_;
    }
    // Every filter or sort pass puts the pointer on the first record with the start flag set.
    cursor_ = 0;
    bof_ = true;
}

void Dataset::setFilter(std::string expression) {
    // Setting the same text again does nothing; while the filter is off the text is only stored
    // and compiled on the next pass.
    if (expression == filterText_) return;
    filterText_ = std::move(expression);
    compiledFilter_.reset();
    if (isActive() && filtered_) {
        applyFilter();
        notify(Change::Reordered);
    }
}

void Dataset::setFiltered(bool on) {
    if (on == filtered_) return;
    filtered_ = on;
    if (isActive()) {
        applyFilter();
        notify(Change::Reordered);
    }
}

void Dataset::setSort(std::string spec) {
    // There is no sameness check: an active dataset is sorted and notified again even for the same
    // text.
    sortText_ = std::move(spec);
    if (isActive()) {
        rebuildOrder();
        notify(Change::Reordered);
    }
}

int Dataset::recordCount() const { return int(visible_.size()); }

int Dataset::recNo() const {
    if (visible_.empty()) return 0;
    // The past-end position still reports the last record: with 3 visible records and cursor 3 the
    // result is 3.
    return cursor_ < int(visible_.size()) ? cursor_ + 1 : int(visible_.size());
}

int Dataset::currentResultRow() const {
    if (!result_ || visible_.empty()) return -1;
    // The past-end cursor is clamped onto the last visible row, so Field reads the last record
    // after next() runs off the end.
    int i = std::min(cursor_, int(visible_.size()) - 1);
    return visible_[i];
}

void Dataset::moveTo(int index) {
    int old = cursor_;
    // The upper bound is size(), the past-end position that makes eof() true; Moved is sent only
    // when the index changes.
    cursor_ = std::clamp(index, 0, int(visible_.size()));
    if (cursor_ != old) notify(Change::Moved);
}

void Dataset::setRecNo(int recNo) {
    if (visible_.empty()) return;
    bof_ = false;
    // 1-based and clamped: 0 goes to the first record, 99 of 10 to the tenth.
    moveTo(std::clamp(recNo, 1, int(visible_.size())) - 1);
}

void Dataset::first() {
    bof_ = true;
    moveTo(0);
}

void Dataset::last() {
    bof_ = false;
    if (!visible_.empty()) moveTo(int(visible_.size()) - 1);
}

void Dataset::next() {
    bof_ = false;
    // From the last record this moves to the past-end position; once there it stays.
    if (cursor_ < int(visible_.size())) moveTo(cursor_ + 1);
}

void Dataset::prior() {
    // At index 0 only the start flag is set, so a loop of prior() calls ends with bof() true.
    if (cursor_ == 0) {
        bof_ = true;
        return;
    }
    // The past-end position shows the last record, so prior goes to the one before it: with 5
    // records, cursor 5 becomes 3; the guard keeps a single record at 0.
    if (cursor_ >= int(visible_.size())) moveTo(int(visible_.size()) - 2 < 0 ? 0 : int(visible_.size()) - 2);
    else moveTo(cursor_ - 1);
}

bool Dataset::eof() const { return visible_.empty() || cursor_ >= int(visible_.size()); }
// True at index 0 only while the start flag is set, as after first(), open, filter or sort;
// setRecNo(1) and locate clear it.
bool Dataset::bof() const { return visible_.empty() || (bof_ && cursor_ == 0); }

// Scans visible rows in order and compares by the variant's type: numbers as doubles after
// parseNumber, dates after parsing, booleans against "t", text by collation key of the shown text.
bool Dataset::locate(std::string_view fieldName, const Variant& value) {
    int col = fieldIndex(fieldName);
    if (col < 0) throw DbError(name_ + ": поле '" + std::string(fieldName) + "' не найдено");
    auto number = std::get_if<long long>(&value);
    auto real = std::get_if<double>(&value);
    std::string wanted;
    // The wanted text's key is made once, outside the loop.
    if (auto s = std::get_if<std::string>(&value)) wanted = collationKey(*s);
    for (int i = 0; i < int(visible_.size()); ++i) {
        int row = visible_[i];
        if (resultIsNull(row, col)) {
            // A null cell matches only a monostate value, and a monostate value never matches a
            // non-null cell.
            if (std::holds_alternative<std::monostate>(value)) { moveTo(i); return true; }
            continue;
        }
        bool hit = false;
        if (number || real) {
            auto n = parseNumber(resultRaw(row, col));
            double want = number ? double(*number) : *real;
            hit = n && *n == want;
        } else if (auto d = std::get_if<DateTime>(&value)) {
            auto t = DateTime::parse(resultRaw(row, col));
            hit = t && *t == *d;
        } else if (auto b = std::get_if<bool>(&value)) {
            hit = (resultRaw(row, col) == "t") == *b;
        } else if (std::holds_alternative<std::string>(value)) {
            hit = collationKey(resultText(row, col)) == wanted;
        }
        if (hit) {
            bof_ = false;
            moveTo(i);
            return true;
        }
    }
    return false;
}

int Dataset::fieldIndex(std::string_view name) const {
    // Case-insensitive through lower(); a closed dataset has an empty index and gives -1.
    auto it = index_.find(lower(name));
    return it == index_.end() ? -1 : it->second;
}

bool Dataset::hasField(std::string_view name) const { return fieldIndex(name) >= 0; }

Field Dataset::field(std::string_view name) const {
    if (!isActive()) throw DbError(name_ + ": набор данных закрыт");
    int col = fieldIndex(name);
    if (col < 0) throw DbError(name_ + ": поле '" + std::string(name) + "' не найдено");
    // The Field keeps only the dataset pointer and column and reads the current record at each
    // call, so it follows moves but must not outlive the dataset.
    return Field(this, col);
}

// The hidden columns at the end are not counted.
int Dataset::fieldCount() const { return int(names_.size()) - hidden_; }
const std::string& Dataset::fieldName(int column) const { return names_[column]; }
FieldKind Dataset::fieldKind(int column) const { return kinds_[column]; }

int Dataset::fieldScale(int column) const {
    if (!result_ || kinds_[column] != FieldKind::Decimal) return -1;
    // The type modifier of numeric(p,s) is ((p << 16) | s) + 4.
    int mod = PQfmod(result_.get(), column);
    // numeric(15,4) has mod ((15 << 16) | 4) + 4; minus 4 and masked to 16 bits gives 4, and a mod
    // below 4 means no scale was sent.
    return mod < 4 ? -1 : (mod - 4) & 0xffff;
}

// row is a visible index, mapped through visible_ to the result row.
bool Dataset::isNullAt(int row, int column) const { return resultIsNull(visible_[row], column); }
std::string Dataset::textAt(int row, int column) const { return resultText(visible_[row], column); }
std::string_view Dataset::rawAt(int row, int column) const { return resultRaw(visible_[row], column); }

// Built once per column and kept until a new result, close, or an overlay on that column; null
// rows keep an empty key.
const std::vector<std::string>& Dataset::collationColumn(int column) const {
    auto it = collationCache_.find(column);
    if (it != collationCache_.end()) return it->second;
    int n = resultRowCount();
    std::vector<std::string> keys(n);
    FieldKind kind = kinds_[column];
    for (int r = 0; r < n; ++r) {
        if (resultIsNull(r, column)) continue;
        // Text columns are keyed from raw bytes, others from shown text, so a boolean compares as
        // "1" or "0".
        if (kind == FieldKind::Text) appendCollationKey(resultRaw(r, column), keys[r]);
        else appendCollationKey(resultText(r, column), keys[r]);
    }
    // Returns a reference into the cache map that stays valid until that column's entry is erased.
    return collationCache_.emplace(column, std::move(keys)).first->second;
}

const std::vector<double>& Dataset::numberColumn(int column) const {
    auto it = numberCache_.find(column);
    if (it != numberCache_.end()) return it->second;
    int n = resultRowCount();
    // Null and unparsable values stay NaN, which the sort treats as a tie.
    std::vector<double> values(n, std::nan(""));
    bool boolean = kinds_[column] == FieldKind::Boolean;
    for (int r = 0; r < n; ++r) {
        if (resultIsNull(r, column)) continue;
        auto raw = resultRaw(r, column);
        if (boolean) values[r] = raw == "t" ? 1 : 0;
        else if (auto v = parseNumber(raw)) values[r] = *v;
    }
    return numberCache_.emplace(column, std::move(values)).first->second;
}

const std::vector<std::int64_t>& Dataset::dateColumn(int column) const {
    auto it = dateCache_.find(column);
    if (it != dateCache_.end()) return it->second;
    int n = resultRowCount();
    // Null and unparsable values stay 0.
    std::vector<std::int64_t> values(n, 0);
    for (int r = 0; r < n; ++r) {
        if (resultIsNull(r, column)) continue;
        if (auto d = DateTime::parse(resultRaw(r, column))) values[r] = d->key();
    }
    return dateCache_.emplace(column, std::move(values)).first->second;
}

const std::vector<std::string>& Dataset::sortKeyColumn(int column) const {
    auto it = sortKeyCache_.find(column);
    if (it != sortKeyCache_.end()) return it->second;
    int n = resultRowCount();
    std::vector<std::string> keys(n);
    FieldKind kind = kinds_[column];
    SortKeyMaker maker;
    // Lists repeat their names; a key is made once per distinct text and copied after.
    std::unordered_map<std::string_view, int> made;
    made.reserve(n);
    for (int r = 0; r < n; ++r) {
        if (resultIsNull(r, column)) continue;
        if (kind != FieldKind::Text) {
            maker.append(resultText(r, column), keys[r]);
            continue;
        }
        auto [at, fresh] = made.try_emplace(resultRaw(r, column), r);
        // A repeated text copies the key made at its first row instead of making it again.
        if (fresh) maker.append(at->first, keys[r]);
        else keys[r] = keys[at->second];
    }
    return sortKeyCache_.emplace(column, std::move(keys)).first->second;
}

void Dataset::setOverlay(int row, int column, std::optional<std::string> value) {
    // Row and column are packed into one map key.
    overlay_[(long long)row * 4096 + column] = std::move(value);
    // The column's caches are dropped so later sorting and filtering see the value; the order and
    // visible rows are not rebuilt and no one is notified.
    collationCache_.erase(column);
    sortKeyCache_.erase(column);
    numberCache_.erase(column);
    dateCache_.erase(column);
}

void Dataset::clearOverlay() { overlay_.clear(); }

const std::optional<std::string>* Dataset::overlay(int row, int column) const {
    auto it = overlay_.find((long long)row * 4096 + column);
    return it == overlay_.end() ? nullptr : &it->second;
}

// The returned token is what unsubscribe takes.
int Dataset::subscribe(std::function<void(Change)> listener) { return listeners_.subscribe(std::move(listener)); }

void Dataset::unsubscribe(int token) { listeners_.unsubscribe(token); }

void Dataset::notify(Change change) { listeners_.notify(change); }

std::vector<std::string> tablesOfStatement(std::string_view sql) {
    std::vector<std::string> out;
    // Bytes with the high bit set count as word characters, so names in non-ASCII letters stay
    // whole.
    auto isWord = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || (c & 0x80); };
    std::string previous;  // the last word or sign, lower case
    bool inFrom = false;
    size_t i = 0, n = sql.size();
    while (i < n) {
        char c = sql[i];
        if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
            while (i < n && sql[i] != '\n') ++i;
        } else if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
            auto end = sql.find("*/", i + 2);
            i = end == std::string_view::npos ? n : end + 2;
        } else if (c == '\'' || c == '"') {
            auto end = sql.find(c, i + 1);
            i = end == std::string_view::npos ? n : end + 1;
            previous = "'";
        } else if (isWord(c)) {
            size_t start = i;
            while (i < n && (isWord(sql[i]) || sql[i] == '.')) ++i;
            std::string word;
            for (size_t k = start; k < i; ++k) word += char(std::tolower(static_cast<unsigned char>(sql[k])));
            size_t after = i;
            while (after < n && std::isspace(static_cast<unsigned char>(sql[after]))) ++after;
            bool call = after < n && sql[after] == '(';
            auto dot = word.find('.');
            // Exactly one inner dot: "public.orders" is kept, "orders", "a.b.c" and "x." are not,
            // nor a name followed by "(" as a call.
            if (dot != std::string::npos && dot > 0 && dot + 1 < word.size() && word.find('.', dot + 1) == std::string::npos &&
                !call && (previous == "from" || previous == "join" || (previous == "," && inFrom)) &&
                std::find(out.begin(), out.end(), word) == out.end())
                out.push_back(word);
            // A FROM or JOIN list stays open across commas until a clause word closes it, so "from
            // a.x, b.y where" yields both names.
            if (word == "from" || word == "join") inFrom = true;
            else if (word == "select" || word == "where" || word == "group" || word == "order" || word == "having" ||
                     word == "limit" || word == "on" || word == "union" || word == "using" || word == "window")
                inFrom = false;
            previous = word;
        } else {
            // Any other sign becomes previous, so "from (select" does not take the next word as a
            // table.
            if (!std::isspace(static_cast<unsigned char>(c))) previous = std::string(1, c);
            ++i;
        }
    }
    return out;
}

} // namespace velt
