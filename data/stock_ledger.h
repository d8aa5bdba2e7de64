#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "data/connection.h"

namespace velt {

// The client's side of the stock movement ledger (stk_stocks.stock_move): every change of a
// stock row's count or reserve is written by the server as a movement with a cause, a document
// and the request line it serves. These run the server's routines inside the caller's
// transaction; quantities travel as exact decimal text ("2.5"), never as floating point.
namespace stock_ledger {

// Causes of movements (stk_stocks.stock_move.cause).
inline constexpr const char* kReceipt = "receipt";        // doc: raw-materials receipt line
inline constexpr const char* kTake = "take";              // doc: the request line taken into work
inline constexpr const char* kIssue = "issue";            // doc: the issue row
inline constexpr const char* kShift = "shift";            // doc: the shift record
inline constexpr const char* kUndo = "undo";              // doc: the document undone
inline constexpr const char* kClear = "clear";            // doc: the shift record whose movements go back
inline constexpr const char* kFinishedReceipt = "fg_receipt";  // doc: finished-goods receipt line
inline constexpr const char* kHold = "hold";              // doc: the shipping row
inline constexpr const char* kShip = "ship";              // doc: the shipping row

// Orders of warehouse kinds in which a reservation looks for free stock.
inline constexpr const char* kMaterialOrder = "material";  // raw materials, blanks, finished goods
inline constexpr const char* kGoodsOrder = "goods";        // finished goods, blanks, raw materials

// Whose reservation a reserve belongs to.
std::string lineReservation(long long requestLineId);   // "app_spec:<id>"
std::string holdReservation(long long shippingRowId);   // "spec_out:<id>"

// Names the cause of the stock writes that follow in this transaction (an upsert of a receipt).
void setCause(Connection& connection, std::string_view cause, std::optional<long long> doc,
              std::optional<long long> line, std::optional<std::string> reservation = std::nullopt);

// Reserves `quantity` of (item, paint) on definite rows; returns what could not be reserved.
std::string reserve(Connection& connection, const std::string& reservation, long long item, long long paint,
                    const std::string& quantity, std::string_view order, std::string_view cause, long long doc,
                    long long line);

// Writes `quantity` of (item, paint) off stock against the reservation.
void consume(Connection& connection, const std::string& reservation, long long item, long long paint,
             const std::string& quantity, std::string_view cause, long long doc, long long line);

// Moves what is left of the reservation of (item, paint) to the warehouse's row; false
// (nothing written) when that row is missing or its free stock does not cover it.
bool moveReservation(Connection& connection, const std::string& reservation, long long item, long long paint,
                     long long warehouse, std::string_view cause, long long doc, long long line);

// Reverses every movement of (cause, doc) not reversed yet; returns how many.
int reverse(Connection& connection, std::string_view cause, long long doc, std::string_view undoCause);

// What the reservation holds of (item, paint), as the server writes it ("0.000000").
std::string reservationLeft(Connection& connection, const std::string& reservation, long long item, long long paint);

// Whether a decimal text the server sent is above zero.
bool isPositive(const std::string& serverNumber);

} // namespace stock_ledger
} // namespace velt
