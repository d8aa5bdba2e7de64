#pragma once
#include <string_view>

#include "data/connection.h"

namespace velt {

// The issue of a request line's materials at the raw-materials warehouse: the issue rows of
// stk_stocks.spec_out written when the line was taken into work (id_stock_out 0) get their
// warehouse, one row at a time, and then the whole line is issued. Both actions run inside
// the caller's transaction, lock the rows they decide on and decide on what they read there,
// so a stale screen or a second storekeeper at the same moment cannot issue a line twice.
// A row that has gone since the screen read it raises StaleRowError.

inline constexpr const char* kNotEnoughStockMessage = "Недостаточно ТМЦ на складе!";
inline constexpr const char* kNoWarehouseMessage = "Необходимо указать склад отгрузки ТМЦ!";
inline constexpr const char* kNoPaintWarehouseMessage = "Необходимо указать склад отгрузки для краски!";
inline constexpr const char* kNoOperationsMessage = "Нет опреаций!";

enum class WarehouseChoice {
    Chosen,          // the row now leaves from that warehouse
    NotEnoughStock,  // the warehouse holds less of the item in reserve than the row's quantity
    Unchanged,       // the row was issued meanwhile (or is no issue row): nothing written
};

// Sets the warehouse an issue row leaves from, provided that warehouse's stock row of the
// item holds at least the row's quantity in reserve.
WarehouseChoice ChooseIssueWarehouse(Connection& connection, long long issueRowId, long long warehouseId);

enum class IssueOutcome {
    Issued,            // operation rows laid out, issue rows issued, line in state 2
    Unchanged,         // already issued, or an item of group 7: nothing written, nothing said
    NoWarehouse,       // the row has no warehouse yet
    NoPaintWarehouse,  // the line's paint row has no warehouse yet
    NoOperations,      // the product has no operation, or the line is no longer in state 1
};

// The error a window shows for an outcome ("Ошибка", stop icon); nullptr when there is none.
const char* refusalText(IssueOutcome outcome);

// Issues the line of an issue row: lays out the line's operation rows from the technological
// processes of its product, marks every issue row of the line issued and moves the line to
// state 2 with the cost of the row and of the line's paint as `gds_price`. Amounts are
// written with the database's decimal separator.
IssueOutcome IssueLine(Connection& connection, long long issueRowId, std::string_view decimalSeparator);

} // namespace velt
