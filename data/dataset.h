#pragma once
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "data/connection.h"
#include "data/values.h"
#include "data/signal.h"

namespace velt {

enum class FieldKind { Text, Integer, Decimal, Float, Boolean, Date, DateTime };

// A field as a window declares it; opening checks the result delivers it.
struct FieldDecl {
    std::string name;
    FieldKind kind = FieldKind::Text;
    int size = 0;
    bool readOnly = false;
};

class Dataset;
class FilterExpr;

// A field of the current record.
class Field {
public:
    Field(const Dataset* dataset, int column) : ds_(dataset), col_(column) {}
    const std::string& name() const;
    FieldKind kind() const;
    bool isNull() const;
    std::string asString() const;  // shown form; null reads as ""
    std::optional<std::string> raw() const;  // as the server sent it; nullopt for null
    long long asInteger() const;   // null reads as 0; a boolean as 1 or 0
    int asInt() const { return int(asInteger()); }
    double asFloat() const;        // null reads as 0
    DateTime asDateTime() const;   // null reads as an invalid date
    Variant value() const;

private:
    const Dataset* ds_;
    int col_;
};

// Rows of a query held as a static snapshot, with the record pointer, client-side filter
// and sort that the lists use. Nothing here goes back to the server until the next open.
class Dataset {
public:
    // Destroyed: the dataset is going away; whoever holds it must forget it, not unsubscribe.
    // Refreshed: the rows were read again in place (refresh()); the current record kept.
    enum class Change { Opened, Closed, Reordered, Moved, Edited, Destroyed, Refreshed };

    Dataset(Connection& connection, std::string name);
    virtual ~Dataset();
    Dataset(const Dataset&) = delete;
    Dataset& operator=(const Dataset&) = delete;

    const std::string& name() const { return name_; }
    Connection& connection() const { return connection_; }

    void open();
    void close();
    bool isActive() const { return result_ != nullptr; }
    void setActive(bool active) { active ? open() : close(); }

    // Visible records (after the filter).
    int recordCount() const;
    bool isEmpty() const { return recordCount() == 0; }
    // 1-based number of the current record; 0 when there is none.
    int recNo() const;
    void setRecNo(int recNo);
    void first();
    void last();
    void next();
    void prior();
    bool eof() const;
    bool bof() const;
    // Makes the first record whose field equals the value current.
    bool locate(std::string_view field, const Variant& value);

    Field field(std::string_view name) const;  // DbError when the dataset has no such field
    Field fieldByName(std::string_view name) const { return field(name); }
    bool hasField(std::string_view name) const;
    int fieldCount() const;
    int fieldIndex(std::string_view name) const;  // -1 when absent
    const std::string& fieldName(int column) const;
    FieldKind fieldKind(int column) const;
    // Fractional digits a numeric column is declared with (numeric(15,4): 4); -1 when the
    // result does not say, as for a computed sum.
    int fieldScale(int column) const;

    void declareField(FieldDecl decl) { declared_.push_back(std::move(decl)); }
    const std::vector<FieldDecl>& declaredFields() const { return declared_; }

    // Client-side filter, e.g. "s_caption like 'Цех%' and type = 2".
    void setFilter(std::string expression);
    const std::string& filter() const { return filterText_; }
    void setFiltered(bool on);
    bool isFiltered() const { return filtered_; }
    // Client-side sort, e.g. "d_date DESC, s_person_caption ASC"; empty keeps the query's order.
    void setSort(std::string spec);
    const std::string& sort() const { return sortText_; }

    // Access by visible row (0-based) for grids.
    bool isNullAt(int row, int column) const;
    std::string textAt(int row, int column) const;
    std::string_view rawAt(int row, int column) const;

    // The tables (schema.table) the rows come from, so that the list follows what other
    // workstations change there: as the window declares them, else as the dataset reads
    // its text (a view stands for the tables under it, which the caller resolves).
    std::vector<std::string> tables() const;
    void setTables(std::vector<std::string> tables) { tables_ = std::move(tables); declaredTables_ = true; }
    // The field that tells rows apart across reads ("id" unless set).
    void setKeyField(std::string field) { keyField_ = std::move(field); }
    const std::string& keyField() const { return keyField_; }
    // Reads the rows again in place: the filter and sort stay, the current record stays on its
    // key (or its number, when it is gone), and rows that appeared or changed are marked fresh.
    // A read: it sends one statement and no transaction of its own.
    void refresh();
    // Rows the last refresh() brought new or changed (visible row, 0-based).
    bool isFreshAt(int row) const;
    bool hasFreshRows() const { return !fresh_.empty(); }
    void clearFresh();
    // Counts the reads of rows (open, refresh): who noted a change can tell a read since.
    long long readCount() const { return reads_; }
    // The connection's round trip that brought the rows.
    long long readAtTrip() const { return readTrip_; }
    // A record being edited in place (a table in edit state) is not read over.
    virtual bool isEditing() const { return false; }

    int subscribe(std::function<void(Change)> listener);
    void unsubscribe(int token);

    // Per-column caches shared by filter and sort; indexed by result row.
    const std::vector<std::string>& collationColumn(int column) const;
    // Keys that order the column as the server's `order by` does (see sortKey).
    const std::vector<std::string>& sortKeyColumn(int column) const;
    const std::vector<double>& numberColumn(int column) const;
    const std::vector<std::int64_t>& dateColumn(int column) const;
    int resultRowCount() const;
    bool resultIsNull(int resultRow, int column) const;
    std::string_view resultRaw(int resultRow, int column) const;
    std::string resultText(int resultRow, int column) const;

protected:
    virtual ResultPtr fetch() = 0;
    // The one statement fetch() sends, when it is one: datasets opened together send theirs
    // in one round trip.
    virtual std::optional<Statement> openingStatement() const { return std::nullopt; }
    // The tables as the dataset's own text names them (tables() when none are declared).
    virtual std::vector<std::string> readTables() const { return {}; }
    // The last columns of the result are the dataset's own (a table's row address).
    void setHiddenColumns(int count) { hidden_ = count; }
    int currentResultRow() const;
    void setOverlay(int resultRow, int column, std::optional<std::string> value);
    void clearOverlay();
    const std::optional<std::string>* overlay(int resultRow, int column) const;
    void notify(Change change);
    PGresult* result() const { return result_.get(); }

private:
    friend class Field;
    friend void openTogether(std::initializer_list<Dataset*> datasets);
    void adopt(ResultPtr r, Change change = Change::Opened);
    void rebuildOrder();
    void readAgain();  // after a reconnect
    void applyFilter();
    void moveTo(int index);

    Connection& connection_;
    std::string name_;
    int listenerToken_ = 0;
    int reconnectToken_ = 0;
    ResultPtr result_;
    int hidden_ = 0;
    std::vector<std::string> names_;
    std::vector<FieldKind> kinds_;
    std::unordered_map<std::string, int> index_;  // lower-case name → column
    std::vector<FieldDecl> declared_;
    std::vector<int> order_;    // result rows in sort order
    std::vector<int> visible_;  // order_ after the filter
    int cursor_ = 0;            // index into visible_; == size() at the end
    bool bof_ = true;
    std::string filterText_;
    bool filtered_ = false;
    std::shared_ptr<FilterExpr> compiledFilter_;
    std::string sortText_;
    mutable std::unordered_map<int, std::vector<std::string>> collationCache_;
    mutable std::unordered_map<int, std::vector<std::string>> sortKeyCache_;
    mutable std::unordered_map<int, std::vector<double>> numberCache_;
    mutable std::unordered_map<int, std::vector<std::int64_t>> dateCache_;
    std::unordered_map<long long, std::optional<std::string>> overlay_;
    std::vector<std::string> tables_;
    bool declaredTables_ = false;
    std::string keyField_ = "id";
    std::vector<char> freshRows_;  // by result row
    std::vector<int> fresh_;       // the result rows marked
    long long reads_ = 0;
    long long readTrip_ = 0;
    Signal<Change> listeners_;
};

// Opens the datasets (those not open yet) as open() one after another would, with the same
// statements in the same order, sent in one round trip: what a window shows at once it
// reads at once.
void openTogether(std::initializer_list<Dataset*> datasets);

// The relations a statement reads from: the schema.name after FROM, JOIN or a comma of a FROM
// list (outside quotes and comments, not a routine's call), in lower case, each once.
std::vector<std::string> tablesOfStatement(std::string_view sql);

} // namespace velt
