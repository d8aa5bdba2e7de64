#include "orders/line_works.h"

#include <libpq-fe.h>

#include <cstdlib>
#include <vector>

#include "data/row_access.h"
#include "data/sql_compose.h"
#include "data/stock_ledger.h"
#include "shopfloor/shift_actions.h"

namespace velt {

LineWorks ClearLineWorks(Connection& connection, long long lineId) {
    auto line = queryRow(connection,
                         "select state, coalesce(accept_stock, 0) as accept_stock from mnf_app.app_spec where id=$1 for update",
                         {std::to_string(lineId)});
    if (!line) throw StaleRowError(kRowDeletedMessage);
    long long state = line->integer("state");
    long long received = line->integer("accept_stock");
    if ((state != 2 && state != 3) || received == 2) return LineWorks::Unchanged;

    // One record at a time through the same undo as the journal's delete: exactly the movements
    // each record caused are reversed (as a clearing of its works), whatever rates changed
    // since, and each worker's day is repaired.
    ResultPtr records = connection.run(
        "select id from accounts_dep.smena where id_doc_item=$1 order by id for update", {std::to_string(lineId)});
    std::vector<long long> ids;
    for (int i = 0; i < PQntuples(records.get()); ++i) ids.push_back(std::atoll(PQgetvalue(records.get(), i, 0)));
    for (long long id : ids) deleteShiftRecord(connection, id, stock_ledger::kClear);

    std::string line_ = SqlInt(lineId);
    connection.run("UPDATE mnf_proc_tech.tp_operation SET done=0 WHERE app_spec_id=" + line_);
    connection.run("UPDATE mnf_app.app_spec SET done=0, state=2, accept_stock=0, job_price=0 WHERE id=" + line_);
    return LineWorks::Cleared;
}

} // namespace velt
