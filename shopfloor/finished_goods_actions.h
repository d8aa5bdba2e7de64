#pragma once
#include <string_view>
#include <vector>

#include "data/connection.h"

namespace velt {

// The bookkeeping of the finished-goods warehouse: request lines whose production is finished
// are marked for a receipt and then received into a warehouse of finished goods or blanks.
// Each action runs in one transaction (the handler's, or its own when called alone), decides
// on the rows as they are now, under their locks, and knows no window.
//
// A candidate for a receipt is a request line whose production is finished or further
// (state > 2), with something made (done > 0) and not yet received (accept_stock ≠ 2).
// accept_stock moves 0 → 1 (marked, its labour cost written into job_price) → 2 (received);
// 1 goes back to 0 when the line is unmarked (job_price 0 again).

enum class Marking {
    Done,          // the line is marked (or unmarked) now
    AlreadySo,     // somebody marked (or unmarked) it before: nothing was written
    NotCandidate,  // received meanwhile, or back in production: nothing was written
    Gone,          // the line was deleted meanwhile: nothing was written
};

// Marks a candidate for the receipt, writing as its labour cost the sum of its shift records'
// piece rate × pieces (defective pieces included) as they are now; or (`mark` false) unmarks
// it. `decimalSeparator` is the database's separator of composed numbers.
Marking MarkFinishedLine(Connection& connection, long long lineId, bool mark, std::string_view decimalSeparator);

// Marks every one of the lines that is still an unmarked candidate ("Принять все"); lines that
// are not are left alone. Returns how many it marked.
int MarkFinishedLines(Connection& connection, std::vector<long long> lineIds, std::string_view decimalSeparator);

struct FinishedReceipt {
    enum class Outcome {
        Received,     // the order now holds the lines received (maybe none)
        OrderGone,    // the order was deleted meanwhile: nothing was written
        OrderFilled,  // the order was filled meanwhile (an order is filled once): nothing was written
    };
    Outcome outcome = Outcome::OrderGone;
    std::vector<long long> received;  // in the order given
    // Lines given that were no longer marked candidates when the receipt reached them
    // (received by somebody else, unmarked, back in production, deleted): left alone.
    std::vector<long long> skipped;
};

// Receives the given lines that are still marked candidates into the order's warehouse, each:
//   - a receipt line of the product: its quantity `done`, as its price the line's whole cost
//     (job_price + gds_price), unit 4, accepted;
//   - the warehouse's one stock row of the product and paint grows by `done` (created when
//     missing);
//   - the new unit prices (total, labour, material) are the quantity-weighted averages over
//     every stock row of the product and paint, in all warehouses, and the line's cost; when
//     those rows hold nothing (or less than nothing), the line's own cost over its quantity.
//     Each to four decimal places. Every one of those rows takes them; the product's cost
//     price becomes the new total;
//   - the line is received (accept_stock 2, id_stock_in the order) and its shift records are
//     accepted ("ok"), after which the shift journal neither changes nor deletes them.
FinishedReceipt ReceiveFinishedGoods(Connection& connection, long long orderId, const std::vector<long long>& lineIds,
                                     std::string_view decimalSeparator);

} // namespace velt
