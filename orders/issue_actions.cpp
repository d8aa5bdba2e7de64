#include "orders/issue_actions.h"

#include <string>

#include "data/query.h"
#include "data/row_access.h"
#include "data/sql_compose.h"
#include "data/stock_ledger.h"
#include "data/values.h"

namespace velt {

namespace {

// The issue rows of a line: how many of its material rows and of its paint rows have no
// warehouse yet, and the cost of them all (price × quantity of each, material and paint).
const char* const kLineRows =
    "select count(*) filter (where not r.paint and r.id_stock = 0) as unplaced, "
    "count(*) filter (where r.paint and r.id_stock = 0) as unplaced_paint, coalesce(sum(r.cost), 0) as cost "
    "from (select coalesce(so.id_stock, 0) as id_stock, (so.price*so.cnt_gds)::t_money as cost, "
    "coalesce(so.id_gds = as1.id_ral and as1.id_ral <> 0 or ii.id_type = 3, false) as paint "
    "from stk_stocks.spec_out so join mnf_app.app_spec as1 on as1.id = so.id_app_spec "
    "left join cmn_inventory_items.inventory_items ii on ii.id = so.id_gds "
    "where so.id_app_spec = $1 and coalesce(so.id_stock_out, 0) = 0) r";

// The operations of a line still in state 1, over every technological process of its product.
const char* const kTpOperation =
    "SELECT as1.id , as1.cnt, pt.id as id_tp, o.id as id_operation, o.orderby\n"
    "from mnf_proc_tech.proc_tech pt, mnf_app.app_spec as1, cmn_inventory_items.inventory_items ii, "
    "mnf_operation.operation o, mnf_operation.operation_type ot\n"
    "where id_ii = ii.id and as1.state=1 and pt.id_inventory_items = ii.id and o.id_proc_tech = pt.id and o.id_type "
    "=ot.id and as1.id=:id_app_spec";

std::string param(long long id) { return std::to_string(id); }

} // namespace

const char* refusalText(IssueOutcome outcome) {
    switch (outcome) {
    case IssueOutcome::NoWarehouse: return kNoWarehouseMessage;
    case IssueOutcome::NoPaintWarehouse: return kNoPaintWarehouseMessage;
    case IssueOutcome::NoOperations: return kNoOperationsMessage;
    case IssueOutcome::Issued:
    case IssueOutcome::Unchanged: return nullptr;
    }
    return nullptr;
}

WarehouseChoice ChooseIssueWarehouse(Connection& connection, long long issueRowId, long long warehouseId) {
    // The row is locked before anything is decided: an issue of its line waits for this
    // choice, or this choice sees the row issued.
    auto row = queryRow(connection,
                        "select so.id_gds, so.cnt_gds, so.accept, coalesce(so.id_stock_out, 0) as id_stock_out, so.id_app_spec "
                        "from stk_stocks.spec_out so where so.id=$1 for update",
                        {param(issueRowId)});
    if (!row) throw StaleRowError(kRowDeletedMessage);
    if (row->flag("accept") || row->integer("id_stock_out") != 0) return WarehouseChoice::Unchanged;
    long long item = row->integer("id_gds");
    long long lineId = row->integer("id_app_spec");

    // What the line holds of the item goes with the row to the chosen warehouse: the
    // reservation's rows and the warehouse's are locked by the server routine, and it
    // refuses when the warehouse cannot cover what must move there.
    std::string reservation = stock_ledger::lineReservation(lineId);
    if (stock_ledger::isPositive(stock_ledger::reservationLeft(connection, reservation, item, 0))) {
        if (!stock_ledger::moveReservation(connection, reservation, item, 0, warehouseId, stock_ledger::kIssue,
                                           issueRowId, lineId))
            return WarehouseChoice::NotEnoughStock;
    } else {
        // A line reserved before the ledger holds no reservation of its own: the warehouse's
        // reserve of the item must cover the row, as it always had to.
        auto stock = queryRow(connection,
                              "select s.reserve from stk_stocks.stock s where s.id_stock=$1 and s.id_ii=$2 "
                              "order by s.id for update",
                              {param(warehouseId), param(item)});
        double reserve = stock ? stock->number("reserve") : 0;
        if (row->number("cnt_gds") > reserve) return WarehouseChoice::NotEnoughStock;
    }

    Command cmd(connection, "cmd_all");
    cmd.setText("UPDATE stk_stocks.spec_out SET id_stock=" + SqlInt(warehouseId) + " WHERE id=" + SqlInt(issueRowId));
    if (cmd.execute() == 0) throw StaleRowError(kRowDeletedMessage);
    return WarehouseChoice::Chosen;
}

IssueOutcome IssueLine(Connection& connection, long long issueRowId, std::string_view decimalSeparator) {
    std::string separator = decimalSeparator == "," ? "," : ".";

    // The line is locked first and then its issue rows, in that order by every issuer: two
    // storekeepers issuing the same line queue on the line, and the second sees it issued.
    auto owner = queryRow(connection, "select so.id_app_spec from stk_stocks.spec_out so where so.id=$1",
                          {param(issueRowId)});
    if (!owner) throw StaleRowError(kRowDeletedMessage);
    long long lineId = owner->integer("id_app_spec");
    auto line = queryRow(connection, "select as1.id_ral from mnf_app.app_spec as1 where as1.id=$1 for update",
                         {param(lineId)});
    if (!line) throw StaleRowError(kRowDeletedMessage);
    long long paint = line->integer("id_ral");
    connection.run("select so.id from stk_stocks.spec_out so where so.id_app_spec=$1 order by so.id for update",
                   {param(lineId)});

    auto current = queryRow(connection,
                            "select so.accept, coalesce(so.id_stock_out, 0) as id_stock_out from stk_stocks.spec_out so where so.id=$1",
                            {param(issueRowId)});
    if (!current) throw StaleRowError(kRowDeletedMessage);
    if (current->flag("accept") || current->integer("id_stock_out") != 0) return IssueOutcome::Unchanged;

    // The line's material and paint rows, whichever of them is current: a paint row is the
    // line's paint, or an item of the paint type.
    auto rows = queryRow(connection, kLineRows, {param(lineId)});
    if (!rows) throw StaleRowError(kRowDeletedMessage);
    if (rows->integer("unplaced") != 0) return IssueOutcome::NoWarehouse;
    if (paint > 0 && rows->integer("unplaced_paint") != 0) return IssueOutcome::NoPaintWarehouse;
    std::string cost = formatNumberText(rows->value("cost").value_or("0"));

    Query tp_operation(connection, "tp_operation", kTpOperation);
    tp_operation.setParam("id_app_spec", lineId);
    tp_operation.open();
    if (tp_operation.isEmpty()) return IssueOutcome::NoOperations;
    // The query leaves the order to the server; the rows are laid out process by process,
    // each in the order of its steps.
    tp_operation.setSort("id_tp ASC, orderby ASC");

    Command cmd(connection, "cmd_all");
    for (tp_operation.first(); !tp_operation.eof(); tp_operation.next()) {
        cmd.setText("INSERT INTO mnf_proc_tech.tp_operation(app_spec_id, tp_id, operation_id, done, cnt, "
                    "orderby)VALUES(" +
                    SqlInt(lineId) + ", " + SqlInt(tp_operation.field("id_tp").asInteger()) + ", " +
                    SqlInt(tp_operation.field("id_operation").asInteger()) + ", 0, " +
                    NormalizeDecimal(tp_operation.field("cnt").asString(), separator) + ", " +
                    SqlInt(tp_operation.field("orderby").asInteger()) + ")");
        cmd.execute();
    }

    cmd.setText("UPDATE stk_stocks.spec_out SET accept=true WHERE id_app_spec=" + SqlInt(lineId));
    cmd.execute();
    cmd.setText("UPDATE mnf_app.app_spec SET state=2, gds_price=" +
                NormalizeDecimal(cost, separator) + " WHERE id=" + SqlInt(lineId));
    if (cmd.execute() == 0) throw StaleRowError(kRowDeletedMessage);
    return IssueOutcome::Issued;
}

} // namespace velt
