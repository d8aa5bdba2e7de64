#pragma once
#include <string>
#include <vector>

#include "tests/support/test_db.h"

namespace velt::test {

// Stock rows that are not the sum of their movements, "id: count/reserve ≠ movements": empty
// when every row's count and reserve are what the ledger adds up to.
inline std::vector<std::string> rowsOffTheirMovements(const TestDatabase& db) {
    std::vector<std::string> out;
    for (auto& r : db.rows("select s.id || ': ' || s.count::numeric(15,4) || '/' || s.reserve::numeric(15,4) || ' ≠ ' ||"
                           " coalesce(m.c, 0)::numeric(15,4) || '/' || coalesce(m.r, 0)::numeric(15,4)"
                           " from stk_stocks.stock s left join (select id_stock_row, sum(d_count) c, sum(d_reserve) r"
                           " from stk_stocks.stock_move group by id_stock_row) m on m.id_stock_row = s.id"
                           " where s.count is distinct from coalesce(m.c, 0)"
                           " or coalesce(s.reserve, 0) is distinct from coalesce(m.r, 0) order by s.id"))
        out.push_back(r[0]);
    return out;
}

// What a reservation holds, row by row: "stock row id:amount", rows holding nothing left out.
inline std::vector<std::string> reservationRows(const TestDatabase& db, const std::string& reservation) {
    std::vector<std::string> out;
    for (auto& r : db.rows("select id_stock_row || ':' || sum(d_reserve)::numeric(15,2) from stk_stocks.stock_move"
                           " where reservation = '" + reservation + "' group by id_stock_row"
                           " having sum(d_reserve) <> 0 order by id_stock_row"))
        out.push_back(r[0]);
    return out;
}

} // namespace velt::test
