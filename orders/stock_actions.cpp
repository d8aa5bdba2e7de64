#include "orders/stock_actions.h"

#include "data/row_access.h"
#include "data/sql_compose.h"
#include "data/stock_ledger.h"
#include "data/values.h"

namespace velt {

namespace {

double numberOf(const std::optional<std::string>& text) {
    if (!text) return 0;
    return parseNumber(*text).value_or(0);
}

long long integerOf(const std::optional<std::string>& text) { return (long long)numberOf(text); }

// A number the server sent, as a composed statement carries it.
std::string sqlNumber(const std::optional<std::string>& serverText, std::string_view separator) {
    return NormalizeDecimal(formatNumberText(serverText.value_or("0")), separator);
}

// The purchase lines that the receipt lines chosen by `where` (over spec_in si) were taken
// from go back to purchasing, the state they had before; a purchase line already received
// stays where it is.
void returnToPurchasing(Connection& connection, const std::string& where) {
    connection.run("UPDATE stk_purchase.purchase_spec SET state=1 WHERE id in (select si.id_purchase_spec from "
                   "stk_stocks.spec_in si where " + where + " and not coalesce(si.accept, false)) "
                   "and state=2 and not coalesce(accept, false)");
}

} // namespace

std::optional<double> ReceiptPrice(double amount, double held, double quantity, double price) {
    if (held <= 0) {
        if (quantity == 0) return std::nullopt;
        return price;
    }
    // What is held has a price; a receipt that would leave nothing (a negative line) keeps
    // the receipt's price rather than divide by nothing.
    if (held + quantity <= 0) return price;
    return (amount + price * quantity) / (held + quantity);
}

AcceptedReceipt AcceptReceiptLine(Connection& connection, long long lineId, std::string_view decimalSeparator) {
    Transaction tx(connection);
    AcceptedReceipt result;
    // The line as it is now, locked: two storekeepers accepting it at once take turns, and
    // the second finds it accepted. Deleting the order locks the order and then its lines,
    // so it waits for this line (and then finds it accepted) or this waits and finds it gone.
    auto line = queryRow(connection,
                         "select si.accept, si.id_gds, si.cnt_gds, si.price, si.id_purchase_spec, so.id_department "
                         "from stk_stocks.spec_in si join stk_stocks.stock_in so on so.id = si.id_stock_in "
                         "where si.id = $1 for update of si",
                         {std::to_string(lineId)});
    if (!line) {
        tx.commit();
        return result;
    }
    if (line->flag("accept")) {
        result.outcome = Acceptance::AlreadyAccepted;
        tx.commit();
        return result;
    }
    long long item = line->integer("id_gds");
    double quantity = line->number("cnt_gds");
    double price = line->number("price");
    long long purchaseLine = line->integer("id_purchase_spec");
    long long warehouse = line->integer("id_department");

    // Receipts of one item take turns, so each prices from what the one before left, even
    // when neither finds a stock row to lock yet (two first receipts).
    queryRow(connection, "select id from cmn_inventory_items.inventory_items where id = $1 for no key update",
             {std::to_string(item)});
    // What every warehouse holds of the item, and its worth: the rows are locked first, and
    // read by a statement of their own, so that it sees what whoever held them left.
    connection.run("select id from stk_stocks.stock where id_ii = $1 for update", {std::to_string(item)});
    auto held = queryRow(connection,
                         "select coalesce(sum(coalesce(count, 0) * coalesce(price, 0)), 0) as worth, "
                         "coalesce(sum(coalesce(count, 0)), 0) as held from stk_stocks.stock where id_ii = $1",
                         {std::to_string(item)});
    double amount = held ? held->number("worth") : 0;
    double count = held ? held->number("held") : 0;
    std::optional<double> newPrice = ReceiptPrice(amount, count, quantity, price);

    std::string priceText;
    if (newPrice) {
        priceText = NormalizeDecimal(FloatToStr(*newPrice), decimalSeparator);
        // One row per warehouse, item and paint: a receipt that finds another's new row
        // adds to it, as a movement of this receipt line.
        stock_ledger::setCause(connection, stock_ledger::kReceipt, lineId, std::nullopt);
        connection.run("INSERT INTO stk_stocks.stock (id_stock, id_ii, count, price)VALUES(" + SqlInt(warehouse) +
                       ", " + SqlInt(item) + ", " + sqlNumber(line->value("cnt_gds"), decimalSeparator) + ", " + priceText +
                       ") ON CONFLICT (id_stock, id_ii, id_ral) DO UPDATE SET count = stock.count + "
                       "EXCLUDED.count, price = EXCLUDED.price");
    }
    executeChanging(connection, "UPDATE stk_stocks.spec_in SET accept=true WHERE id=" + SqlInt(lineId));
    // A line entered by hand was bought for no purchase line.
    if (purchaseLine > 0)
        connection.run("UPDATE stk_purchase.purchase_spec SET accept=true WHERE id=" + SqlInt(purchaseLine));
    if (newPrice) {
        connection.run("UPDATE stk_stocks.stock SET price=" + priceText + " WHERE id_ii=" + SqlInt(item));
        connection.run("UPDATE cmn_inventory_items.inventory_items set cost_price = " + priceText +
                       " WHERE id=" + SqlInt(item));
        result.price = priceText;
    }
    result.outcome = Acceptance::Accepted;
    tx.commit();
    return result;
}

Deletion DeleteReceiptOrder(Connection& connection, long long orderId) {
    Transaction tx(connection);
    if (!lockRow(connection, "stk_stocks.stock_in", orderId)) {
        tx.commit();
        return Deletion::Gone;
    }
    // Every line locked: a line being accepted right now is either in stock already (and
    // counted by the next statement, which sees what its acceptance left) or waits and then
    // finds its order gone.
    connection.run("select id from stk_stocks.spec_in where id_stock_in = $1 for update", {std::to_string(orderId)});
    auto accepted = queryValue(connection,
                               "select count(*) from stk_stocks.spec_in where id_stock_in = $1 and accept",
                               {std::to_string(orderId)}, "принятые строки ордера");
    if (integerOf(accepted) != 0) {
        tx.commit();
        return Deletion::Refused;
    }
    returnToPurchasing(connection, "si.id_stock_in=" + SqlInt(orderId));
    executeChanging(connection, "delete from stk_stocks.stock_in where id=" + SqlInt(orderId));
    tx.commit();
    return Deletion::Deleted;
}

Deletion DeleteReceiptLine(Connection& connection, long long lineId) {
    Transaction tx(connection);
    auto line = queryRow(connection, "select accept from stk_stocks.spec_in where id = $1 for update",
                         {std::to_string(lineId)});
    if (!line) {
        tx.commit();
        return Deletion::Gone;
    }
    if (line->flag("accept")) {
        tx.commit();
        return Deletion::Refused;
    }
    returnToPurchasing(connection, "si.id=" + SqlInt(lineId));
    executeChanging(connection, "delete from stk_stocks.spec_in where id=" + SqlInt(lineId));
    tx.commit();
    return Deletion::Deleted;
}

} // namespace velt
