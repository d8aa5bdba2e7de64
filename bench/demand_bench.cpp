// The demand list (what open request lines need of each bought material against what the
// warehouses hold) opened at 100k open request lines against the same plant at 10k.
#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/bench.h"
#include "data/connection.h"
#include "data/query.h"
#include "supply/demand.h"
#include "tests/support/test_db.h"

namespace velt::bench {

namespace {

// `lines` open request lines (and a tenth as many accepted ones) of 50 products over
// lines / 20 bought materials, each material held in two warehouses.
void fillDemand(test::TestDatabase& db, int lines) {
    const std::string materials = std::to_string(lines / 20), open = std::to_string(lines),
                      accepted = std::to_string(lines / 10);
    db.exec("set session_replication_role = replica;"  // the rows are consistent; their checks add nothing here
            "insert into cmn_department.department(id, s_caption, id_parent, type, s_type)"
            " select 1000 + w, 'Склад ' || w, 0, 2, 'Склад сырья' from generate_series(1, 2) w;"
            "insert into cmn_inventory_items.inventory_items(id, marka, id_nom, id_type, massa, massa_kg, width, thick,"
            " ral, ral_cons, id_msm, cost_price)"
            " select 10000 + i, 'Материал ' || i, 0, 0, 0, 1, 0, 0, false, 0, 1, 5 from generate_series(1, " +
            materials + ") i;"
            "insert into cmn_inventory_items.inventory_items(id, marka, id_nom, id_type, massa, massa_kg, width, thick,"
            " ral, ral_cons, id_msm, cost_price)"
            " select 500000 + p, 'Изделие ' || p, 0, 2, 0.5 + p % 4, 1, 0, 0, false, 0, 4, 50"
            " from generate_series(1, 50) p;"
            "select stk_stocks.set_move_cause('correction', null, null);"
            "insert into stk_stocks.stock(id_stock, id_ii, id_ral, count, reserve, price)"
            " select 1000 + w, 10000 + i, 0, 10 + i % 30, i % 3, 5 from generate_series(1, " + materials +
            ") i, generate_series(1, 2) w;"
            "insert into mnf_app.app_doc(id, id_jur_person, id_person, d_mnf, d_out) values (1, 0, 0, '2026-03-01', "
            "'2026-03-10');"
            "insert into mnf_app.app_spec(id_app_doc, id_ii, cnt, id_ral, id_gds, price, cost_price, master_id, accept)"
            " select 1, 500000 + 1 + g % 50, 1 + g % 9, 0, 10000 + 1 + g % " + materials + ", 100, 60, 0, false"
            " from generate_series(1, " + open + ") g;"
            "insert into mnf_app.app_spec(id_app_doc, id_ii, cnt, id_ral, id_gds, price, cost_price, master_id, accept)"
            " select 1, 500000 + 1 + g % 50, 2, 0, 10000 + 1 + g % " + materials + ", 100, 60, 0, true"
            " from generate_series(1, " + accepted + ") g;"
            "set session_replication_role = origin;"
            "analyze");
}

// The window's own query on a buyer's login, as the main menu opens it.
struct DemandList {
    explicit DemandList(int lines) : query(connection, "gds_needed") {
        fillDemand(db, lines);
        connection.connect(db.params("velt_test", "velt-test"));
        query.setSql(demandQueryText());
    }
    void open() {
        query.close();
        query.open();
        if (query.isEmpty()) throw std::runtime_error("the demand list is empty");
    }
    test::TestDatabase db;
    Connection connection;
    Query query;
};

} // namespace

void demandBenchmarks() {
    DemandList small(10000), large(100000);
    for (int i = 0; i < 3; ++i) {  // warms the server's caches for both
        small.open();
        large.open();
    }
    // Taken in turns, so that whatever else the machine does weighs on both alike.
    std::vector<double> smallTimes, largeTimes;
    for (int i = 0; i < 31; ++i) {
        smallTimes.push_back(millis([&] { small.open(); }));
        largeTimes.push_back(millis([&] { large.open(); }));
    }
    auto medianOf = [](std::vector<double>& t) {
        std::sort(t.begin(), t.end());
        return t[t.size() / 2];
    };
    report("demand_100k", medianOf(largeTimes), medianOf(smallTimes));
}

} // namespace velt::bench
