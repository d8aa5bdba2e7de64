#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "data/connection.h"

namespace velt {

// The bookkeeping of purchase requests: a line goes from drafting (0) to purchasing (1)
// and back, and into a warehouse (2) when a receipt order takes it. Each action re-reads
// the line it decides on under a row lock, inside the caller's transaction (or its own
// when called alone), and knows no window.

enum class PurchaseLineOutcome {
    Done,
    ZeroPrice,   // a line without a price cannot go into purchasing
    InStock,     // the line reached a warehouse: nothing was written
    Purchasing,  // the line is being bought: it cannot be deleted
    BelowNeed,   // the quantity would fall below what is needed
    Duplicate,   // the request holds a line for the item already
    Gone,        // the line (or its request) was deleted meanwhile
};

// Moves a line from drafting to purchasing, or back, when it has a price.
PurchaseLineOutcome SwitchPurchaseLine(Connection& connection, long long lineId);

// Changes the unit price of a line not yet in a warehouse; `priceSql` is the normalised number.
PurchaseLineOutcome SetPurchaseLinePrice(Connection& connection, long long lineId, const std::string& priceSql);

// Changes the quantity to buy of a line not yet in a warehouse, never below its need.
PurchaseLineOutcome SetPurchaseLineQuantity(Connection& connection, long long lineId, double quantity,
                                            const std::string& quantitySql);

// Deletes a line that is still being drafted.
PurchaseLineOutcome DeletePurchaseLine(Connection& connection, long long lineId);

// Adds a line for an item the request does not hold yet, when its price is above 0
// (ZeroPrice otherwise, after the duplicate check); the quantity is also the need.
PurchaseLineOutcome AddPurchaseLine(Connection& connection, long long requestId, long long itemId,
                                    const std::string& quantitySql, double price, const std::string& priceSql);

// Deletes a request with its lines; false when somebody deleted it before.
bool DeletePurchaseRequest(Connection& connection, long long requestId);

struct TakenPurchaseLines {
    int taken = 0;
    int missed = 0;  // no longer in purchasing (taken by another order, moved back, deleted)
    bool orderGone = false;
};

// Takes purchase lines into a receipt order: each line still in purchasing becomes a
// receipt line of its quantity at its price and goes to the warehouse state; the others are
// counted as missed. `decimalSeparator` is the database's separator of composed numbers.
TakenPurchaseLines TakePurchaseLines(Connection& connection, long long receiptOrderId,
                                     const std::vector<long long>& lineIds, std::string_view decimalSeparator);

} // namespace velt
