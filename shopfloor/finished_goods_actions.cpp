#include "shopfloor/finished_goods_actions.h"

#include <libpq-fe.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>

#include "data/row_access.h"
#include "data/sql_compose.h"
#include "data/stock_ledger.h"
#include "data/values.h"

namespace velt {

namespace {


// A number the server sent, as a composed statement carries it.
std::string sqlNumber(const std::optional<std::string>& serverText, std::string_view separator) {
    return NormalizeDecimal(formatNumberText(serverText.value_or("0")), separator);
}

// Ids as an array parameter: "{1,2,3}".
std::string idArray(const std::vector<long long>& ids) {
    std::string out = "{";
    for (size_t i = 0; i < ids.size(); ++i) out += (i ? "," : "") + std::to_string(ids[i]);
    return out + "}";
}

std::vector<long long> sortedUnique(std::vector<long long> ids) {
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

bool isCandidate(long long state, double done, long long acceptStock) {
    return state > 2 && done > 0 && acceptStock != 2;
}

// The labour cost of a line: its shift records' piece rate × pieces, defective pieces included.
const char* const kLabourText =
    "select coalesce(sum(s.cena*s.kol_vo), 0)::t_money from accounts_dep.smena s "
    "where s.i_id=$1 and s.id_doc_item=$2";

// A line as the receipt reads it, under its lock.
struct ReceivedLine {
    long long item = 0;
    long long paint = 0;
    std::optional<std::string> done;       // d
    std::optional<std::string> labour;     // J0: job_price
    std::optional<std::string> material;   // G0: gds_price
    std::optional<std::string> cost;       // L: (job_price + gds_price)::t_money
    bool marked = false;                   // still a marked candidate
};

// The new unit prices of a product and paint: over every stock row of the product and paint
// (their quantity and its worth at each price), with the line's cost and quantity added; the
// line's own cost over its quantity when the rows hold nothing or less. Parameters: product,
// paint, L, J0, G0, d.
const char* const kAveragesText =
    "select round(case when h.held > 0 then (h.worth + $3::numeric) / (h.held + $6::numeric) "
    "else $3::numeric / $6::numeric end, 4) as price, "
    "round(case when h.held > 0 then (h.labour + $4::numeric) / (h.held + $6::numeric) "
    "else $4::numeric / $6::numeric end, 4) as job_price, "
    "round(case when h.held > 0 then (h.material + $5::numeric) / (h.held + $6::numeric) "
    "else $5::numeric / $6::numeric end, 4) as gds_price "
    "from (select coalesce(sum(coalesce(count, 0)), 0) as held, "
    "coalesce(sum(coalesce(count, 0) * coalesce(price, 0)), 0) as worth, "
    "coalesce(sum(coalesce(count, 0) * coalesce(job_price, 0)), 0) as labour, "
    "coalesce(sum(coalesce(count, 0) * coalesce(gds_price, 0)), 0) as material "
    "from stk_stocks.stock where id_ii = $1 and id_ral = $2) h";

} // namespace

Marking MarkFinishedLine(Connection& connection, long long lineId, bool mark, std::string_view decimalSeparator) {
    Transaction tx(connection);
    auto line = queryRow(connection,
                         "select coalesce(state, 0) as state, coalesce(done, 0) as done, coalesce(accept_stock, 0) as accept_stock, id_ii "
                         "from mnf_app.app_spec where id=$1 for update",
                         {std::to_string(lineId)});
    Marking result = Marking::Done;
    if (!line) {
        result = Marking::Gone;
    } else if (!isCandidate(line->integer("state"), line->number("done"), line->integer("accept_stock"))) {
        result = Marking::NotCandidate;
    } else if ((line->integer("accept_stock") == 1) == mark) {
        result = Marking::AlreadySo;
    } else if (mark) {
        // The labour cost as the records are now: a record deleted since the list was read
        // would have put the line back into production.
        auto labour = queryValue(connection, kLabourText, {line->value("id_ii"), std::to_string(lineId)}, "работа строки");
        connection.run("UPDATE mnf_app.app_spec SET accept_stock=1, job_price=" + sqlNumber(labour, decimalSeparator) +
                       " where id=" + SqlInt(lineId));
    } else {
        connection.run("UPDATE mnf_app.app_spec SET accept_stock=0, job_price=0 where id=" + SqlInt(lineId));
    }
    tx.commit();
    return result;
}

int MarkFinishedLines(Connection& connection, std::vector<long long> lineIds, std::string_view decimalSeparator) {
    Transaction tx(connection);
    int marked = 0;
    // In the order of their ids, so that two storekeepers marking at once take turns.
    for (long long id : sortedUnique(std::move(lineIds)))
        if (MarkFinishedLine(connection, id, true, decimalSeparator) == Marking::Done) ++marked;
    tx.commit();
    return marked;
}

FinishedReceipt ReceiveFinishedGoods(Connection& connection, long long orderId, const std::vector<long long>& lineIds,
                                     std::string_view decimalSeparator) {
    Transaction tx(connection);
    FinishedReceipt result;
    std::string order = std::to_string(orderId);
    // The order first: a deletion of it waits for the receipt (and then finds accepted lines),
    // or the receipt waits and finds it gone; two receipts into one order take turns.
    auto head = queryRow(connection, "select id_department from stk_stocks.stock_in where id=$1 for update", {order});
    if (!head) {
        tx.commit();
        return result;
    }
    auto lines = queryValue(connection, "select count(*) from stk_stocks.spec_in where id_stock_in=$1", {order},
                            "строки ордера");
    if (rowInteger(lines) != 0) {
        result.outcome = FinishedReceipt::Outcome::OrderFilled;
        tx.commit();
        return result;
    }
    result.outcome = FinishedReceipt::Outcome::Received;
    long long warehouse = head->integer("id_department");

    // The lines, locked in the order of their ids: two storekeepers receiving the same line take
    // turns, and the second finds it received.
    std::map<long long, ReceivedLine> found;
    ResultPtr rows = connection.run(
        "select id, id_ii, coalesce(id_ral, 0), done, coalesce(job_price, 0), coalesce(gds_price, 0), "
        "(coalesce(job_price, 0) + coalesce(gds_price, 0))::t_money, coalesce(state, 0), coalesce(accept_stock, 0) "
        "from mnf_app.app_spec where id = any($1::bigint[]) order by id for update",
        {idArray(sortedUnique(lineIds))});
    PGresult* r = rows.get();
    auto cell = [r](int row, int column) -> std::optional<std::string> {
        if (PQgetisnull(r, row, column)) return std::nullopt;
        return std::string(PQgetvalue(r, row, column), PQgetlength(r, row, column));
    };
    for (int i = 0; i < PQntuples(r); ++i) {
        ReceivedLine l;
        l.item = rowInteger(cell(i, 1));
        l.paint = rowInteger(cell(i, 2));
        l.done = cell(i, 3);
        l.labour = cell(i, 4);
        l.material = cell(i, 5);
        l.cost = cell(i, 6);
        long long acceptStock = rowInteger(cell(i, 8));
        l.marked = acceptStock == 1 && isCandidate(rowInteger(cell(i, 7)), rowNumber(l.done), acceptStock);
        found[rowInteger(cell(i, 0))] = l;
    }

    // The products, locked in the order of their ids: receipts of one product take turns, so
    // each prices from what the one before left, even when neither finds a stock row to lock.
    std::vector<long long> items;
    for (auto& [id, l] : found)
        if (l.marked) items.push_back(l.item);
    if (!items.empty())
        connection.run("select id from cmn_inventory_items.inventory_items where id = any($1::bigint[]) "
                       "order by id for no key update",
                       {idArray(sortedUnique(items))});

    std::vector<long long> seen;
    for (long long lineId : lineIds) {
        if (std::find(seen.begin(), seen.end(), lineId) != seen.end()) continue;
        seen.push_back(lineId);
        auto it = found.find(lineId);
        if (it == found.end() || !it->second.marked) {
            result.skipped.push_back(lineId);
            continue;
        }
        ReceivedLine& l = it->second;
        std::string item = std::to_string(l.item), paint = std::to_string(l.paint);
        // The rows of the product and paint, locked first and read by a statement of their
        // own, so that it sees what whoever held them left.
        connection.run("select id from stk_stocks.stock where id_ii = $1 and id_ral = $2 order by id for update",
                       {item, paint});
        auto prices = queryRow(connection, kAveragesText, {item, paint, l.cost, l.labour, l.material, l.done});
        if (!prices) throw DbError("Не найдено: цены продукции", "P0002", kAveragesText);
        std::string P = sqlNumber(prices->value("price"), decimalSeparator);
        std::string J = sqlNumber(prices->value("job_price"), decimalSeparator);
        std::string G = sqlNumber(prices->value("gds_price"), decimalSeparator);
        std::string d = sqlNumber(l.done, decimalSeparator);
        std::string L = sqlNumber(l.cost, decimalSeparator);
        std::string line_ = SqlInt(lineId), item_ = SqlInt(l.item), paint_ = SqlInt(l.paint);

        long long receiptLine = insertReturningId(
            connection, "INSERT INTO stk_stocks.spec_in(id_gds, id_stock_in, id_msm, cnt_gds, price, id_app_spec, "
                        "accept) VALUES(" + item_ + ", " + SqlInt(orderId) + ", 4, " + d + ", " + L + ", " + line_ +
                        ", true)");
        // The stock row grows as a movement of this receipt line.
        stock_ledger::setCause(connection, stock_ledger::kFinishedReceipt, receiptLine, lineId);
        // One row per warehouse, product and paint: written once, whoever made it first.
        connection.run("INSERT INTO stk_stocks.stock (id_stock, id_ii, id_ral, count, price, job_price, gds_price)"
                       "VALUES(" + SqlInt(warehouse) + ", " + item_ + ", " + paint_ + ", " + d + ", " + P + ", " + J +
                       ", " + G + ") ON CONFLICT (id_stock, id_ii, id_ral) DO UPDATE SET count = stock.count + "
                       "EXCLUDED.count");
        connection.run("UPDATE stk_stocks.stock SET price=" + P + ", job_price=" + J + ", gds_price=" + G +
                       " WHERE id_ii=" + item_ + " AND id_ral=" + paint_);
        connection.run("UPDATE cmn_inventory_items.inventory_items set cost_price = " + P + " WHERE id=" + item_);
        executeChanging(connection,
                        "UPDATE mnf_app.app_spec SET accept_stock=2, id_stock_in=" + SqlInt(orderId) + " where id=" + line_);
        connection.run("UPDATE accounts_dep.smena SET ok='ok' where id_doc_item=" + line_);
        result.received.push_back(lineId);
    }
    tx.commit();
    return result;
}

} // namespace velt
