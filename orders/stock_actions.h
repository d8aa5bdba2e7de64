#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "data/connection.h"

namespace velt {

// The bookkeeping of the raw-materials warehouse: receipt lines go into stock one at a
// time, and receipt orders and lines are deleted only while nothing of them is in stock.
// Each action runs in one transaction (the handler's, or its own when called alone),
// re-reads what it decides on under row locks and knows no window.

// The unit price an item takes when `quantity` units at `price` come in while `held`
// units worth `amount` (the sum of count × price over all its stock rows) are in stock:
// the quantity-weighted average. When nothing (or less than nothing) is held, the
// receipt's own price. Nothing when nothing is held and nothing comes in: no price moves.
std::optional<double> ReceiptPrice(double amount, double held, double quantity, double price);

enum class Acceptance {
    Accepted,         // the line is in stock now
    AlreadyAccepted,  // somebody accepted it before: nothing was written
    Gone,             // the line (or its order) was deleted meanwhile: nothing was written
};

struct AcceptedReceipt {
    Acceptance outcome = Acceptance::Gone;
    // The item's new price as written into the statements; empty when no price moved
    // (a line of quantity 0 for an item held nowhere) and when nothing was accepted.
    std::optional<std::string> price;
};

// Accepts a receipt line into the warehouse of its order: adds its quantity to the
// warehouse's stock row of the item (creating the row when missing), re-prices every
// stock row of the item by the weighted average, which also becomes the item's cost
// price, and marks the line, and the purchase line it was bought for, accepted.
// `decimalSeparator` is the database's separator of composed numbers.
AcceptedReceipt AcceptReceiptLine(Connection& connection, long long lineId, std::string_view decimalSeparator);

enum class Deletion {
    Deleted,
    Refused,  // something of it is in stock: nothing was deleted
    Gone,     // somebody deleted it before
};

// Deletes a receipt order with its lines, unless one of its lines is accepted. The purchase
// lines its lines were taken from go back to purchasing ("Закупка").
Deletion DeleteReceiptOrder(Connection& connection, long long orderId);

// Deletes a receipt line, unless it is accepted; the purchase line it was taken from goes back
// to purchasing ("Закупка").
Deletion DeleteReceiptLine(Connection& connection, long long lineId);

} // namespace velt
