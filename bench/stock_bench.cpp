// Figures of the raw-materials warehouse: accepting one receipt line into stock, with 100k
// stock rows and 100k receipt lines in the database against the same with 1k of each.
#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/bench.h"
#include "bench/plants.h"
#include "data/connection.h"
#include "orders/stock_actions.h"
#include "tests/support/test_db.h"

namespace velt::bench {

namespace {

// A plant of `rows` stock rows (ten warehouses, each holding every item, so that an item has
// ten rows at both sizes) and `rows` receipt lines in orders of ten, each bought for a
// purchase line; no line accepted yet.
void fillWarehouse(test::TestDatabase& db, int rows) {
    const std::string items = std::to_string(rows / 10);
    db.exec("set session_replication_role = replica;"  // the rows are consistent; their checks add nothing here
            "insert into cmn_department.department(id, s_caption, id_parent, type, s_type)"
            " select 1000 + w, 'Склад ' || w, 0, 2, 'Склад сырья' from generate_series(1, 10) w;"
            "insert into cmn_contractor.jur_person(id, s_caption, s_full_caption) values (900, 'Поставщик', "
            "'ООО «Поставщик»');"
            "insert into cmn_inventory_items.inventory_items(id, marka, id_nom, id_type, massa, massa_kg, width, thick,"
            " ral, ral_cons, id_msm, cost_price)"
            " select 10000 + i, 'Материал ' || i, 0, 0, 0, 1, 0, 0, false, 0, 1, 5 from generate_series(1, " +
            items + ") i;"
            "select stk_stocks.set_move_cause('correction', null, null);"
            "insert into stk_stocks.stock(id_stock, id_ii, id_ral, count, reserve, price)"
            " select 1000 + w, 10000 + i, 0, 100 + i % 7, i % 3, 5 + w % 3"
            " from generate_series(1, " + items + ") i, generate_series(1, 10) w;"
            "insert into stk_purchase.purchase_doc(id, id_jur_person, id_person, d_in) values (1, 900, 0, '2026-01-01');"
            "insert into stk_purchase.purchase_spec(id, id_purchase_doc, id_gds, id_item, cnt, cnt_need, gds_price,"
            " state) select g, 1, 10000 + 1 + g % " + items + ", 10000 + 1 + g % " + items +
            ", 10, 10, 6, 2 from generate_series(1, " + std::to_string(rows) + ") g;"
            "insert into stk_stocks.stock_in(id, date_in, id_accomp_doc, id_jur_pers, id_department)"
            " select o, date '2026-01-01' + o % 365, o::text, 900, 1001 + o % 10 from generate_series(1, " + items +
            ") o;"
            "insert into stk_stocks.spec_in(id, id_stock_in, id_gds, id_msm, cnt_gds, price, accept, id_purchase_spec)"
            " select g, 1 + (g - 1) / 10, 10000 + 1 + g % " + items + ", 1, 10, 6, false, g"
            " from generate_series(1, " + std::to_string(rows) + ") g;"
            "select setval('stk_stocks.stocks_id_seq', " + items + ");"
            "select setval('stk_stocks.spec_in_id_seq', " + std::to_string(rows) + ");"
            "select setval('stk_purchase.purchase_spec_id_seq', " + std::to_string(rows) + ");"
            "set session_replication_role = origin;"
            "analyze");
}

// A warehouse to accept lines in, as a storekeeper's login does, each time a line not
// accepted before.
struct Warehouse {
    explicit Warehouse(int rows) {
        fillWarehouse(db, rows);
        connection.connect(db.params("velt_test", "velt-test"));
    }
    void acceptNext() {
        if (AcceptReceiptLine(connection, next++, ".").outcome != Acceptance::Accepted)
            throw std::runtime_error("a receipt line was not accepted");
    }
    test::TestDatabase db;
    Connection connection;
    long long next = 1;
};

} // namespace

void fillReceiptPlant(test::TestDatabase& db, int rows) { fillWarehouse(db, rows); }

void stockBenchmarks() {
    Warehouse small(1000), large(100000);
    for (int i = 0; i < 5; ++i) {  // warms the server's caches for both
        small.acceptNext();
        large.acceptNext();
    }
    auto [largeTime, smallTime] = inTurn(41, [&] { large.acceptNext(); }, [&] { small.acceptNext(); });
    report("accept_receipt_100k", largeTime, smallTime);
}

} // namespace velt::bench
