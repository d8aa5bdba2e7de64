#pragma once
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "data/connection.h"
#include "data/db_error.h"

namespace velt {

class Dataset;

// What a person is told when the row under an editor moved on without him.
inline constexpr const char* kRowChangedMessage = "Запись изменена другим пользователем. Откройте её заново.";
inline constexpr const char* kRowDeletedMessage = "Запись удалена другим пользователем. Откройте список заново.";
// SQLSTATE of the two refusals above (the client's own class, never sent by the server).
inline constexpr const char* kStaleRowState = "VE001";

// A write that found its row gone or changed since the screen read it.
class StaleRowError : public DbError {
public:
    explicit StaleRowError(const std::string& message) : DbError(message, kStaleRowState) {}
};

// One row read by the names of its columns, so that reordering a select list cannot swap two
// values. A name the row lacks is a fault of the code: std::logic_error naming it.
using Row = std::vector<std::optional<std::string>>;
class NamedRow {
public:
    NamedRow(std::vector<std::string> names, Row values) : names_(std::move(names)), values_(std::move(values)) {}
    const std::optional<std::string>& value(std::string_view name) const;  // nullopt is a null
    bool isNull(std::string_view name) const { return !value(name); }
    long long integer(std::string_view name) const;  // null or no number reads as 0
    double number(std::string_view name) const;      // null or no number reads as 0
    bool flag(std::string_view name) const;          // the server writes true as "t"
    std::string text(std::string_view name) const;   // null reads as ""
    const std::vector<std::string>& names() const { return names_; }

private:
    std::vector<std::string> names_;
    Row values_;
};

// The first row of a query, or nothing: "no row" is a case the caller names, never an
// accident of reading an empty result.
std::optional<NamedRow> queryRow(Connection& connection, const std::string& sql, const ParamValues& params = {});
// The first column of the one row a query must return; DbError naming `what` when it returned none.
std::optional<std::string> queryValue(Connection& connection, const std::string& sql, const ParamValues& params,
                                      std::string_view what);

// Runs an INSERT and returns the id the database gave the new row ("… returning id" is added
// when the text does not end with it).
long long insertReturningId(Connection& connection, const std::string& insertSql);

// Runs a composed write and returns the rows it changed; a write that changed none (its row
// was deleted meanwhile) raises StaleRowError rather than passing as a success.
long long executeChanging(Connection& connection, const std::string& sql);

// Locks one row for the rest of the transaction (SELECT … FOR UPDATE); false when it is gone.
// A check that guards a write is made on rows locked this way, inside the writing transaction.
bool lockRow(Connection& connection, std::string_view table, long long id);
// The same, raising StaleRowError (kRowDeletedMessage) when the row is gone.
void lockExistingRow(Connection& connection, std::string_view table, long long id);

// The columns of one row as an editor showed them, to check before saving that nobody has
// changed the row since.
struct RowImage {
    std::string table;  // schema.table
    long long id = 0;
    std::vector<std::pair<std::string, std::optional<std::string>>> columns;  // column → server text
};

// Takes the current record of a list: `columns` are names both of the dataset's fields and of
// the table's columns (a pair "field=column" when they differ).
RowImage rowImageOf(const Dataset& list, std::string table, std::string_view idField,
                    const std::vector<std::string>& columns);

// Whether the row still holds the image's values, read as it is now (locked for the rest of
// the transaction when `lock`).
enum class RowState { Same, Changed, Gone };
RowState rowStateOf(Connection& connection, const RowImage& image, bool lock);

// Locks the row and checks it still holds the image's values; raises StaleRowError
// (kRowChangedMessage, or kRowDeletedMessage when it is gone) otherwise.
void lockUnchanged(Connection& connection, const RowImage& image);

// Readings of a value of a one-row read (nullopt is a null): a null or no number reads as 0,
// a boolean as the server writes it ("t").
long long rowInteger(const std::optional<std::string>& value);
double rowNumber(const std::optional<std::string>& value);
bool rowFlag(const std::optional<std::string>& value);

// Counts the rows of a table whose column refers to an id, for "still in use" checks.
long long countUses(Connection& connection, std::string_view table, std::string_view column, long long id);

} // namespace velt
