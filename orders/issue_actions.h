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
    NotEnoughStock,  // the warehouse cannot take the line's reservation of the item
    Unchanged,       // the row was issued meanwhile (or is no issue row): nothing written
};

// Sets the warehouse an issue row leaves from. What the row's line holds reserved of the item
// moves to that warehouse's stock row (released elsewhere, reserved there); refused when the
// warehouse has no row of the item or its free stock does not cover what must move. A line
// reserved before the movement ledger, which holds no reservation of its own, needs the
// warehouse's reserve of the item to cover the row instead.
WarehouseChoice ChooseIssueWarehouse(Connection& connection, long long issueRowId, long long warehouseId);

enum class IssueOutcome {
    Issued,            // operation rows laid out, issue rows issued, line in state 2
    Unchanged,         // already issued: nothing written, nothing said
    NoWarehouse,       // a material row of the line has no warehouse yet
    NoPaintWarehouse,  // the line's paint row has no warehouse yet
    NoOperations,      // the product has no operation, or the line is no longer in state 1
};

// The error a window shows for an outcome ("Ошибка", stop icon); nullptr when there is none.
const char* refusalText(IssueOutcome outcome);

// Issues the line of an issue row: lays out the line's operation rows from the technological
// processes of its product, marks every issue row of the line issued and moves the line to
// state 2 with the cost of its material and of its paint (price × quantity of each issue row)
// as `gds_price`, whether the row given is the material's or the paint's. A paint row is the
// line's paint or an item of the paint type (3). Amounts are written with the database's
// decimal separator.
IssueOutcome IssueLine(Connection& connection, long long issueRowId, std::string_view decimalSeparator);

} // namespace velt
