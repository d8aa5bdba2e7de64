// Figures of the production-request register's action: taking one line into work (its
// locks, re-checks and statements) at two sizes of the register.
#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/bench.h"
#include "data/connection.h"
#include "orders/request_actions.h"
#include "tests/support/test_db.h"

namespace velt::bench {

namespace {

// 2k items (1k bought materials, 200 blanks, 600 products, 200 paints), a process per
// product and blank, 5k stock rows in two warehouses; `lines` request lines in requests of
// ten, with requests for blanks and purchase requests raised for some of them, as a
// register that has lived a while holds them. The database is a fresh one.
void fillLines(test::TestDatabase& db, int lines) {
    db.exec("insert into cmn_department.department(id, s_caption, s_description, id_parent, type, s_type) values"
            " (1, 'Склад сырья', '', 0, 2, 'Склад сырья'), (2, 'Склад заготовок', '', 0, 1, 'Склад заготовок')");
    db.exec("insert into cmn_contractor.jur_person(id, s_caption, s_full_caption) values (1, 'Заказчик', 'Заказчик')");
    db.exec("insert into cmn_contractor.person(id, s_caption) values (1, 'Мастер')");
    db.exec("insert into cmn_inventory_items.inventory_items(id, marka, id_nom, id_type, id_msm, massa, ral, ral_cons,"
            " cost_price) select g, 'ТМЦ ' || g, 0, case when g <= 1000 then 0 when g <= 1200 then 1"
            " when g <= 1800 then 2 else 3 end, 4, 1.5, g % 3 = 0, case when g % 3 = 0 then 0.2 else 0 end, 10"
            " from generate_series(1, 2000) g");
    // Products 1201…1800: those up to 1500 made of a bought material, the rest of a blank;
    // blanks 1001…1200 made of a bought material.
    db.exec("insert into mnf_proc_tech.proc_tech(s_caption, id_inventory_items, id_gds)"
            " select 'ТП ' || g, g, case when g <= 1200 then g - 1000 when g <= 1500 then g - 1000"
            " else 1001 + g % 200 end from generate_series(1001, 1800) g");
    db.exec("select stk_stocks.set_move_cause('correction', null, null);"
            "insert into stk_stocks.stock(id_stock, id_ii, id_ral, count, reserve, price)"
            " select 1 + (g - 1) / 2000, 1 + (g - 1) % 2000, 0, 1000000 + g % 50, g % 10, 10"
            " from generate_series(1, 4000) g");  // one row per warehouse and item
    const std::string n = std::to_string(lines);
    db.exec("insert into mnf_app.app_doc(id_jur_person, id_person, d_mnf, d_out)"
            " select 1, 1, date '2026-01-01', date '2026-02-01' from generate_series(1, " + std::to_string(lines / 10) +
            ")");
    db.exec("insert into mnf_app.app_spec(id_app_doc, id_ii, cnt, id_ral, id_gds, price)"
            " select 1 + g % " + std::to_string(lines / 10) + ", 1201 + g % 600, 10,"
            " case when g % 2 = 0 then 1801 + g % 200 else 0 end, 1, 100 from generate_series(1, " + n + ") g");
    db.exec("insert into mnf_app.app_doc(id_jur_person, id_person, d_mnf, d_out, id_app_doc, id_app_spec)"
            " select 1, 1, date '2026-01-01', date '2026-02-01', s.id_app_doc, s.id from mnf_app.app_spec s"
            " where s.id % 20 = 0");
    db.exec("insert into stk_purchase.purchase_doc(id_person, d_in, id_app_doc, id_app_spec)"
            " select 1, date '2026-01-01', s.id_app_doc, s.id from mnf_app.app_spec s where s.id % 10 = 5");
    db.exec("insert into stk_purchase.purchase_spec(id_purchase_doc, id_gds, cnt, cnt_need)"
            " select d.id, 1, 1, 1 from stk_purchase.purchase_doc d");
    db.exec("analyze");
}

// One register of `lines` lines on a database of its own, with three fresh lines, one per
// path: covered (reserve), a bought material and its paint short (purchase request with
// two lines), a blank short (request for blanks).
struct Register {
    test::TestDatabase db;
    Connection c;
    long long covered = 0, bought = 0, blank = 0;

    explicit Register(int lines) {
        fillLines(db, lines);
        c.connect(db.adminParams());
        covered = lineOf(1203, 1803, "10");
        bought = lineOf(1206, 1806, "10000000");
        blank = lineOf(1600, 0, "10000000");
    }
    long long lineOf(long long product, long long paint, const char* cnt) {
        return std::stoll(db.value("insert into mnf_app.app_spec(id_app_doc, id_ii, cnt, id_ral, id_gds, price)"
                                   " values (1, " + std::to_string(product) + ", " + cnt + ", " +
                                   std::to_string(paint) + ", 1, 100) returning id"));
    }
    // Takes the three lines into work and leaves nothing behind.
    void takeAll() {
        const TakeIntoWorkOptions options = TakeIntoWorkOptions::productionRequests();
        c.begin();
        auto a = TakeIntoWork(c, options, covered, ".");
        auto b = TakeIntoWork(c, options, bought, ".");
        auto d = TakeIntoWork(c, options, blank, ".");
        c.rollback();
        if (!a.reserved || !b.materialPurchased || !b.paintPurchased || !d.blanksRequestId)
            throw std::runtime_error("take_into_work: a path was not taken");
    }
};

void takeIntoWorkBenchmark() {
    Register small(2000), large(20000);
    // The two sizes take turns, each going first every other time, so that whatever else the
    // machine does weighs on both alike.
    std::vector<double> smallTimes, largeTimes;
    for (int i = 0; i < 65; ++i) {
        double s = 0, l = 0;
        if (i % 2) {
            s = millis([&] { small.takeAll(); });
            l = millis([&] { large.takeAll(); });
        } else {
            l = millis([&] { large.takeAll(); });
            s = millis([&] { small.takeAll(); });
        }
        if (i < 5) continue;  // warms the server's caches
        smallTimes.push_back(s);
        largeTimes.push_back(l);
    }
    auto median = [](std::vector<double>& t) {
        std::sort(t.begin(), t.end());
        return t[t.size() / 2];
    };
    double base = median(smallTimes);
    double ours = median(largeTimes);
    report("take_into_work_20k", ours, base);
}

} // namespace

void registerActionBenchmarks() { takeIntoWorkBenchmark(); }

} // namespace velt::bench
