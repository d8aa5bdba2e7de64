/*
 * Implements the purchase-line actions. Each runs in inTransaction, locks the row it decides on,
 * checks state, price or need as read under that lock, and only then writes. SwitchPurchaseLine
 * moves lines between drafting 0 and purchasing 1, and only TakePurchaseLines moves a purchasing
 * line to stock 2, writing one receipt line for each line it takes. Results come back as outcome
 * values rather than errors, so callers choose the message.
 */
#include "supply/purchase_actions.h"

#include <algorithm>

#include "data/row_access.h"
#include "data/sql_compose.h"
#include "data/values.h"

namespace velt {

namespace {

// Reads a count sent as text. Null or unparsable text counts as 0, which the duplicate check then
// treats as no existing line.
double numberOf(const std::optional<std::string>& text) {
    if (!text) return 0;
    return parseNumber(*text).value_or(0);
}

// A number the server sent, as a composed statement carries it.
std::string sqlNumber(const std::optional<std::string>& serverText, std::string_view separator) {
    // A null server value becomes "0". The text is formatted and given the database's decimal
    // separator so it can go straight into the composed INSERT.
    return NormalizeDecimal(formatNumberText(serverText.value_or("0")), separator);
}

// The line as it is now, locked until the transaction ends: state, price, need.
std::optional<NamedRow> lockedLine(Connection& connection, long long lineId) {
    // Empty when the line is gone. Otherwise the row stays locked until the surrounding
    // transaction ends, so this action's check and write cannot interleave with another session's
    // action on the same line.
    return queryRow(connection,
                    "select state, gds_price, cnt_need from stk_purchase.purchase_spec where id = $1 for update",
                    {std::to_string(lineId)});
}

constexpr int kDrafting = 0;
constexpr int kPurchasing = 1;
constexpr int kInStock = 2;

int stateOf(const NamedRow& line) { return int(line.integer("state")); }

// Runs `body` in a transaction and commits whatever it decided.
template <class Body> auto inTransaction(Connection& connection, Body body) {
    // If body throws, commit is never reached. A returned refusal such as Gone or BelowNeed is
    // still committed, with nothing written.
    Transaction tx(connection);
    auto result = body();
    tx.commit();
    return result;
}

} // namespace

PurchaseLineOutcome SwitchPurchaseLine(Connection& connection, long long lineId) {
    return inTransaction(connection, [&] {
        auto line = lockedLine(connection, lineId);
        if (!line) return PurchaseLineOutcome::Gone;
        // The price test comes before the state test, so an in-stock line with no price reports
        // ZeroPrice, not InStock.
        if (line->number("gds_price") == 0) return PurchaseLineOutcome::ZeroPrice;
        int state = stateOf(*line);
        if (state == kInStock) return PurchaseLineOutcome::InStock;
        // Toggles: drafting (0) goes to purchasing (1), and purchasing goes back to drafting;
        // in-stock lines have already returned above.
        executeChanging(connection, std::string("UPDATE stk_purchase.purchase_spec SET state=") +
                                        (state == kDrafting ? "1" : "0") + " WHERE id=" + SqlInt(lineId));
        return PurchaseLineOutcome::Done;
    });
}

PurchaseLineOutcome SetPurchaseLinePrice(Connection& connection, long long lineId, const std::string& priceSql) {
    return inTransaction(connection, [&] {
        auto line = lockedLine(connection, lineId);
        if (!line) return PurchaseLineOutcome::Gone;
        if (stateOf(*line) == kInStock) return PurchaseLineOutcome::InStock;
        executeChanging(connection,
                        "UPDATE stk_purchase.purchase_spec SET gds_price=" + priceSql + " where id=" + SqlInt(lineId));
        return PurchaseLineOutcome::Done;
    });
}

PurchaseLineOutcome SetPurchaseLineQuantity(Connection& connection, long long lineId, double quantity,
                                            const std::string& quantitySql) {
    return inTransaction(connection, [&] {
        auto line = lockedLine(connection, lineId);
        if (!line) return PurchaseLineOutcome::Gone;
        if (stateOf(*line) == kInStock) return PurchaseLineOutcome::InStock;
        // Example: with cnt_need 10, a quantity of 9.5 is refused as BelowNeed and 10 is written.
        // The parsed double makes the decision, while quantitySql is what gets stored.
        if (quantity < line->number("cnt_need")) return PurchaseLineOutcome::BelowNeed;
        executeChanging(connection,
                        "UPDATE stk_purchase.purchase_spec SET cnt=" + quantitySql + " where id=" + SqlInt(lineId));
        return PurchaseLineOutcome::Done;
    });
}

PurchaseLineOutcome DeletePurchaseLine(Connection& connection, long long lineId) {
    return inTransaction(connection, [&] {
        auto line = lockedLine(connection, lineId);
        if (!line) return PurchaseLineOutcome::Gone;
        int state = stateOf(*line);
        if (state == kInStock) return PurchaseLineOutcome::InStock;
        // Only drafting lines can be deleted; a purchasing line reports Purchasing.
        if (state != kDrafting) return PurchaseLineOutcome::Purchasing;
        executeChanging(connection, "delete from stk_purchase.purchase_spec where id=" + SqlInt(lineId));
        return PurchaseLineOutcome::Done;
    });
}

PurchaseLineOutcome AddPurchaseLine(Connection& connection, long long requestId, long long itemId,
                                    const std::string& quantitySql, double price, const std::string& priceSql) {
    return inTransaction(connection, [&] {
        // Two buyers adding the same item take turns on the request, and the second sees the
        // first one's line.
        if (!lockRow(connection, "stk_purchase.purchase_doc", requestId)) return PurchaseLineOutcome::Gone;
        // Counts the request's lines for this item while the request is locked. Any count of 1 or
        // more is a Duplicate, and this is checked before the price, so a duplicate with price 0
        // still reports Duplicate.
        auto count = queryValue(connection,
                                "SELECT count(ps.*) as cnt FROM stk_purchase.purchase_spec ps  where ps.id_gds =$1 "
                                "and ps.id_purchase_doc = $2",
                                {std::to_string(itemId), std::to_string(requestId)}, "строки заявки с позицией");
        if (numberOf(count) >= 1) return PurchaseLineOutcome::Duplicate;
        if (!(price > 0)) return PurchaseLineOutcome::ZeroPrice;
        // The same quantity is written as both cnt and cnt_need, so SetPurchaseLineQuantity can
        // later raise this line's quantity but never lower it below the amount it was added with.
        connection.run("INSERT INTO stk_purchase.purchase_spec(id_gds, cnt, id_purchase_doc, gds_price, cnt_need)VALUES(" +
                       SqlInt(itemId) + ", " + quantitySql + ", " + SqlInt(requestId) + ", " + priceSql + ", " +
                       quantitySql + ")");
        return PurchaseLineOutcome::Done;
    });
}

bool DeletePurchaseRequest(Connection& connection, long long requestId) {
    return inTransaction(connection, [&] {
        // Returns false without deleting when the request row is no longer there to lock.
        if (!lockRow(connection, "stk_purchase.purchase_doc", requestId)) return false;
        executeChanging(connection, "delete from stk_purchase.purchase_doc where id=" + SqlInt(requestId));
        return true;
    });
}

TakenPurchaseLines TakePurchaseLines(Connection& connection, long long receiptOrderId,
                                     const std::vector<long long>& lineIds, std::string_view decimalSeparator) {
    return inTransaction(connection, [&] {
        TakenPurchaseLines result;
        // The order stays while its lines come in.
        if (!lockRow(connection, "stk_stocks.stock_in", receiptOrderId)) {
            // A gone order leaves taken and missed at 0 and writes nothing.
            result.orderGone = true;
            return result;
        }
        // Every chosen line locked first, in one order for everybody, so that two storekeepers
        // taking overlapping lines wait for each other instead of locking each other out; the
        // second finds what the first took in the warehouse state.
        std::vector<long long> sorted = lineIds;
        // Sorting only sets the lock order; lines are still processed below in the caller's order.
        // A repeated id is taken once, and its second copy is found in state 2 and counted as
        // missed.
        std::sort(sorted.begin(), sorted.end());
        // The locking reads discard their result; a gone line is simply not locked and is then
        // counted as missed in the next loop.
        for (long long id : sorted) lockedLine(connection, id);
        for (long long id : lineIds) {
            auto line = queryRow(connection,
                                 "select ps.state, ps.id_gds, ii.id_msm, ps.cnt, ps.gds_price "
                                 "from stk_purchase.purchase_spec ps "
                                 "left join cmn_inventory_items.inventory_items ii on ii.id = ps.id_gds "
                                 "where ps.id = $1",
                                 {std::to_string(id)});
            if (!line || stateOf(*line) != kPurchasing) {
                ++result.missed;
                continue;
            }
            // The receipt line copies the purchase line's quantity and price as read under the
            // lock, and records the purchase line id.
            connection.run("INSERT INTO stk_stocks.spec_in(id_gds, id_stock_in, id_msm, cnt_gds, price, "
                           "id_purchase_spec) VALUES(" +
                           SqlInt(line->integer("id_gds")) + ", " + SqlInt(receiptOrderId) + ", " +
                           SqlInt(line->integer("id_msm")) + ", " + sqlNumber(line->value("cnt"), decimalSeparator) +
                           ", " + sqlNumber(line->value("gds_price"), decimalSeparator) + ", " + SqlInt(id) + ")");
            // Setting state 2 in the same transaction as the insert means a later taker, once the
            // lock is released, sees the line out of purchasing and cannot take it again.
            executeChanging(connection, "UPDATE stk_purchase.purchase_spec SET state=2 WHERE id=" + SqlInt(id));
            ++result.taken;
        }
        return result;
    });
}

} // namespace velt
