// Figures of the current-production list: the list's own query opened at two sizes of the
// request-line table, the 540 product rows the same at both.
#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/bench.h"
#include "data/connection.h"
#include "data/query.h"
#include "tests/support/test_db.h"

namespace velt::bench {

namespace {

const char* const kList = "select * from mnf_app.v_app_spec vas where cnt_done >0";

// 2k items (1k bought materials, 200 blanks, 600 products, 200 paints), a process per
// product and blank, every item in stock in both warehouses, and `lines` request lines of the 600
// products in requests of ten, a tenth of them made: every line of
// 60 products, which the list leaves out.
void fillLines(test::TestDatabase& db, int lines) {
    db.exec("insert into cmn_department.department(id, s_caption, s_description, id_parent, type, s_type) values"
            " (1, 'Склад сырья', '', 0, 2, 'Склад сырья'), (2, 'Склад заготовок', '', 0, 1, 'Склад заготовок')");
    db.exec("insert into cmn_contractor.jur_person(id, s_caption, s_full_caption) values (1, 'Заказчик', 'Заказчик')");
    db.exec("insert into cmn_contractor.person(id, s_caption) values (1, 'Мастер')");
    db.exec("insert into cmn_inventory_items.inventory_items(id, marka, id_nom, id_type, id_msm, massa, ral, ral_cons,"
            " cost_price) select g, 'ТМЦ ' || g, 0, case when g <= 1000 then 0 when g <= 1200 then 1"
            " when g <= 1800 then 2 else 3 end, 4, 1.5, g % 3 = 0, case when g % 3 = 0 then 0.2 else 0 end, 10"
            " from generate_series(1, 2000) g");
    db.exec("insert into mnf_proc_tech.proc_tech(s_caption, id_inventory_items, id_gds)"
            " select 'ТП ' || g, g, case when g <= 1500 then g - 1000 else 1001 + g % 200 end"
            " from generate_series(1001, 1800) g");
    db.exec("select stk_stocks.set_move_cause('correction', null, null);"
            "insert into stk_stocks.stock(id_stock, id_ii, id_ral, count, reserve, price)"
            " select 1 + (g - 1) / 2000, 1 + g % 2000, 0, 1000 + g % 50, g % 10, 10 from generate_series(1, 4000) g");
    db.exec("insert into mnf_app.app_doc(id_jur_person, id_person, d_mnf, d_out)"
            " select 1, 1, date '2026-01-01', date '2026-02-01' from generate_series(1, " + std::to_string(lines / 10) +
            ")");
    db.exec("insert into mnf_app.app_spec(id_app_doc, id_ii, cnt, done, id_ral, id_gds, price)"
            " select 1 + g % " + std::to_string(lines / 10) + ", 1201 + g % 600, 10, case when g % 10 = 0 then 10"
            " else g % 5 end, case when g % 2 = 0 then 1801 + g % 200 else 0 end, 1, 100"
            " from generate_series(1, " + std::to_string(lines) + ") g");
    db.exec("analyze");
}

// Opens and closes the list as the main menu does, `runs` times; the median.
double openList(Connection& c, int runs) {
    Query list(c, "app_spec", kList);
    return median(runs, [&] {
        list.open();
        if (list.recordCount() != 540) throw std::runtime_error("current_production: " + std::to_string(list.recordCount()) + " products listed");
        list.close();
    });
}

void currentProductionBenchmark() {
    test::TestDatabase small, large;
    fillLines(small, 10000);
    fillLines(large, 100000);
    Connection a, b;
    a.connect(small.adminParams());
    b.connect(large.adminParams());
    openList(a, 3);  // warms the server's caches
    openList(b, 3);
    double base = 0, ours = 0;
    // Taking turns in rounds, so that whatever else the machine does weighs on both alike.
    std::vector<double> smallTimes, largeTimes;
    for (int i = 0; i < 6; ++i) {
        smallTimes.push_back(openList(a, 5));
        largeTimes.push_back(openList(b, 5));
    }
    std::sort(smallTimes.begin(), smallTimes.end());
    std::sort(largeTimes.begin(), largeTimes.end());
    base = smallTimes[smallTimes.size() / 2];
    ours = largeTimes[largeTimes.size() / 2];
    report("current_production_100k", ours, base);
}

} // namespace

void productionBenchmarks() { currentProductionBenchmark(); }

} // namespace velt::bench
