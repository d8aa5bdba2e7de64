#include "sales/shipping_actions.h"

#include <string>

#include "data/query.h"
#include "data/row_access.h"
#include "data/sql_compose.h"
#include "data/stock_ledger.h"
#include "data/values.h"

namespace velt {

namespace {

// The line's products on the shipping request: a product stands on one at most once.
const char* const kIiInSpec =
    "select * from stk_stocks.spec_out so where so.id_gds = :id_ii and so.id_stock_out = :id_stock_out";
const char* const kDoneShipped =
    "select (done-shipped) as done_shipped from mnf_app.app_spec as2 where id=:id_app_spec";
// The line's shipping rows still waiting, other than the one being shipped, that nobody
// has ticked. Issue rows of the line (id_stock_out 0) are not shipping rows.
const char* const kAllShipped =
    "select * from stk_stocks.spec_out so where so.id_app_spec = :id_app_spec and coalesce(so.id_stock_out, 0) <> 0 "
    "and so.so_state = 0 and so.id <> :id and so.accept =false";

// Quantities are compared to the fourth decimal place, as the line keeps them.
constexpr double kEpsilon = 1e-9;

std::string param(long long id) { return std::to_string(id); }

struct LockedLine {
    long long id = 0;
    long long item = 0;
    long long paint = 0;
    long long document = 0;
    long long customer = 0;
    long long state = 0;
    long long acceptStock = 0;
    std::string price;
    double left = 0;  // made and not yet on a shipping request
};

// Locks a request line for the rest of the transaction and reads it as it is now.
LockedLine lockLine(Connection& connection, long long lineId) {
    auto row = queryRow(connection,
                        "select as1.id_ii, coalesce(as1.id_ral, 0) as id_ral, as1.id_app_doc, "
                        "(select ad.id_jur_person from mnf_app.app_doc ad where ad.id = as1.id_app_doc) as customer, "
                        "as1.state, as1.accept_stock, coalesce(as1.price, 0) as price, as1.done - as1.shipped as unshipped "
                        "from mnf_app.app_spec as1 where as1.id=$1 for update",
                        {param(lineId)});
    if (!row) throw StaleRowError(kRowDeletedMessage);
    LockedLine l;
    l.id = lineId;
    l.item = row->integer("id_ii");
    l.paint = row->integer("id_ral");
    l.document = row->integer("id_app_doc");
    l.customer = row->integer("customer");
    l.state = row->integer("state");
    l.acceptStock = row->integer("accept_stock");
    l.price = formatNumberText(row->value("price").value_or("0"));
    l.left = row->number("unshipped");
    return l;
}

struct LockedRow {
    long long id = 0;
    long long item = 0;
    long long state = 0;
    std::string quantity;  // as shown: "6", not the column's "6.000000"
};

// Locks a shipping row and its line, the line first. The row names its line, read before
// the locks; a row moved to another line meanwhile (never done by these screens) is refused
// like a gone one.
std::pair<LockedLine, LockedRow> lockRowAndLine(Connection& connection, long long rowId) {
    auto owner = queryRow(connection, "select so.id_app_spec from stk_stocks.spec_out so where so.id=$1",
                          {param(rowId)});
    if (!owner) throw StaleRowError(kRowDeletedMessage);
    LockedLine line = lockLine(connection, owner->integer("id_app_spec"));
    auto row = queryRow(connection,
                        "select so.id_gds, so.so_state, coalesce(so.cnt_gds, 0) as cnt_gds, so.id_app_spec "
                        "from stk_stocks.spec_out so where so.id=$1 for update",
                        {param(rowId)});
    if (!row || row->integer("id_app_spec") != line.id) throw StaleRowError(kRowDeletedMessage);
    LockedRow r;
    r.id = rowId;
    r.item = row->integer("id_gds");
    r.state = row->integer("so_state");
    r.quantity = formatNumberText(row->value("cnt_gds").value_or("0"));
    return {line, r};
}

bool found(Query& query) {
    query.open();
    bool any = !query.isEmpty();
    query.close();
    return any;
}

} // namespace

PutOutcome PutOnShippingRequest(Connection& connection, long long shippingRequestId, long long lineId,
                                double quantity, std::string_view decimalSeparator) {
    std::string separator = decimalSeparator == "," ? "," : ".";
    // The shipping request is locked first: two people putting the same product on it queue
    // here, and the second sees the first one's row.
    lockExistingRow(connection, "stk_stocks.stock_out", shippingRequestId);
    LockedLine line = lockLine(connection, lineId);

    Query ii_in_spec(connection, "ii_in_spec", kIiInSpec);
    ii_in_spec.setParam("id_ii", line.item);
    ii_in_spec.setParam("id_stock_out", shippingRequestId);
    if (found(ii_in_spec)) return PutOutcome::AlreadyOnRequest;
    // What is left to put on shipping requests is read on the locked line: another shipping
    // request may have taken the last pieces since the chooser was loaded.
    bool ready = (line.state == 3 || line.state == 4) && line.acceptStock == 2;
    if (!ready || quantity > line.left + kEpsilon) return PutOutcome::TooMuch;

    std::string q = NormalizeDecimal(FloatToStr(quantity), separator);
    std::string exact = NormalizeDecimal(FloatToStr(quantity), ".");
    // The product in its paint must lie free somewhere, read on its stock rows under lock: the
    // hold is made on definite rows, and what is held for another shipment is not free.
    auto free = queryValue(connection,
                           "select coalesce(sum(greatest(coalesce(count, 0) - coalesce(reserve, 0), 0)), 0) >= "
                           "$3::numeric from (select count, reserve from stk_stocks.stock where id_ii=$1 and "
                           "id_ral=$2 order by id for update) held",
                           {param(line.item), param(line.paint), exact}, "свободный остаток продукции");
    if (!rowFlag(free)) return PutOutcome::NotEnoughStock;

    long long rowId = insertReturningId(
        connection, "INSERT INTO stk_stocks.spec_out(id_gds, id_stock_out, cnt_gds, price, id_app_spec, id_app_doc, "
                    "id_stock)VALUES(" +
                        SqlInt(line.item) + ", " + SqlInt(shippingRequestId) + ", " + q + ", " +
                        NormalizeDecimal(line.price, separator) + ", " + SqlInt(line.id) + ", " +
                        SqlInt(line.document) + ", " + SqlInt(line.customer) + ")");
    Command cmd(connection, "cmd_all");
    cmd.setText("UPDATE mnf_app.app_spec SET state=4, shipped=shipped+" + q + " WHERE id=" + SqlInt(line.id));
    cmd.execute();
    // Held for this row, in the finished-goods warehouse first.
    std::string left = stock_ledger::reserve(connection, stock_ledger::holdReservation(rowId), line.item, line.paint,
                                             exact, stock_ledger::kGoodsOrder, stock_ledger::kHold, rowId, line.id);
    if (stock_ledger::isPositive(left)) throw DbError(kNotEnoughGoodsMessage, "P0001");
    return PutOutcome::Put;
}

bool TogglePicked(Connection& connection, long long rowId) {
    auto [line, row] = lockRowAndLine(connection, rowId);
    if (row.state != 0) return false;
    Command cmd(connection, "cmd_all");
    cmd.setText("UPDATE stk_stocks.spec_out SET accept=(not accept) where id=" + SqlInt(row.id));
    cmd.execute();
    return true;
}

ShipOutcome ShipRow(Connection& connection, long long rowId, std::string_view decimalSeparator) {
    std::string separator = decimalSeparator == "," ? "," : ".";
    auto [line, row] = lockRowAndLine(connection, rowId);
    if (row.state != 0) return ShipOutcome::AlreadyShipped;

    Query done_shipped(connection, "done_shipped", kDoneShipped);
    done_shipped.setParam("id_app_spec", line.id);
    done_shipped.open();
    double left = done_shipped.isEmpty() ? 0 : done_shipped.field("done_shipped").asFloat();
    done_shipped.close();
    Query all_shipped(connection, "all_shipped", kAllShipped);
    all_shipped.setParam("id_app_spec", line.id);
    all_shipped.setParam("id", row.id);

    Command cmd(connection, "cmd_all");
    if (left <= kEpsilon && !found(all_shipped)) {
        cmd.setText("UPDATE mnf_app.app_spec SET state=5 WHERE accept=true and id=" + SqlInt(line.id));
        cmd.execute();
    }
    cmd.setText("UPDATE stk_stocks.spec_out SET so_state=1 where id=" + SqlInt(row.id));
    cmd.execute();
    // Exactly what was held for the row leaves the stock, from the rows that hold it.
    stock_ledger::consume(connection, stock_ledger::holdReservation(row.id), row.item, line.paint,
                          NormalizeDecimal(row.quantity, "."), stock_ledger::kShip, row.id, line.id);
    return ShipOutcome::Shipped;
}

RemoveOutcome RemoveShippingRow(Connection& connection, long long rowId, std::string_view decimalSeparator) {
    std::string separator = decimalSeparator == "," ? "," : ".";
    auto [line, row] = lockRowAndLine(connection, rowId);
    if (row.state != 0) return RemoveOutcome::Shipped;

    std::string q = NormalizeDecimal(row.quantity, separator);
    Command cmd(connection, "cmd_all");
    cmd.setText("delete from  stk_stocks.spec_out where id=" + SqlInt(row.id));
    cmd.execute();
    cmd.setText("UPDATE mnf_app.app_spec SET shipped=shipped-" + q + " WHERE id=" + SqlInt(line.id));
    cmd.execute();
    // The hold made for the row is released on the rows it was made on.
    stock_ledger::reverse(connection, stock_ledger::kHold, row.id, stock_ledger::kUndo);
    // The line is no longer wholly on shipping requests: it ships again (4), or is merely
    // made (3) when nothing of it stands on a shipping request any more.
    if (line.state == 4 || line.state == 5) {
        bool others = queryRow(connection,
                               "select so.id from stk_stocks.spec_out so where so.id_app_spec=$1 "
                               "and coalesce(so.id_stock_out, 0) <> 0 limit 1",
                               {param(line.id)})
                          .has_value();
        cmd.setText("UPDATE mnf_app.app_spec SET state=" + std::string(others ? "4" : "3") +
                    " WHERE id=" + SqlInt(line.id));
        cmd.execute();
    }
    return RemoveOutcome::Removed;
}

} // namespace velt
