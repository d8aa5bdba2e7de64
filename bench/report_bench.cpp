// The time sheet by hours of one month, opened with 2,000 workers against 200, each with five
// years of history in the sheet: the month's rows grow tenfold, the history must not weigh.
#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/bench.h"
#include "data/connection.h"
#include "data/query.h"
#include "reports/time_sheet_hours.h"
#include "tests/support/test_db.h"

namespace velt::bench {

namespace {

constexpr int kFirstYear = 2022, kLastYear = 2026;

// `workers` employees in ten departments, each with a row of shift 1 in every month of five
// years, and every fifth worker a row of overtime too; the days hold a few hours each.
void fillSheet(test::TestDatabase& db, int workers) {
    const std::string n = std::to_string(workers);
    std::string days, values;
    for (int d = 1; d <= 31; ++d) {
        days += ", d" + std::to_string(d);
        values += ", (w + m + " + std::to_string(d) + ") % 9";
    }
    db.exec("set session_replication_role = replica;"  // the rows are consistent; their checks add nothing here
            "insert into cmn_department.department(id, s_caption, id_parent, type, s_type)"
            " select 100 + k, 'Цех ' || k, 0, -1, '' from generate_series(1, 10) k;"
            "insert into cmn_contractor.person(id, s_caption, id_department)"
            " select w, (array['Иванов','Ёлкин','Андреев','Жуков','Белов','Орлов','Яковлев','Щукин'])[1 + w % 8]"
            " || ' ' || w, 101 + w % 10 from generate_series(1, " + n + ") w;"
            "insert into accounts_dep.h_tabel(w_id, smena, month, year" + days + ")"
            " select w, s, m, y" + values + " from generate_series(1, " + n + ") w,"
            " generate_series(" + std::to_string(kFirstYear) + ", " + std::to_string(kLastYear) + ") y,"
            " generate_series(1, 12) m, generate_series(1, 4, 3) s where s = 1 or w % 5 = 0;"
            "set session_replication_role = origin;"
            "analyze");
}

// The window's own query on a master's login, as "Показать" opens it for December.
struct MonthSheet {
    explicit MonthSheet(int workers)
        : query(connection, "h_tabel", timeSheetQueryText()), rows(workers + workers / 5 + 1) {
        fillSheet(db, workers);
        connection.connect(db.params("velt_test", "velt-test"));
        query.setParam("year", (long long)kLastYear);
        query.setParam("month", 12LL);
        query.setParam("days", 31LL);
        query.setParam("id_department", -1LL);
    }
    void open() {
        query.close();
        query.open();
        if (query.recordCount() != rows)
            throw std::runtime_error("the time sheet shows " + std::to_string(query.recordCount()) + " rows");
    }
    test::TestDatabase db;
    Connection connection;
    Query query;
    int rows;
};

} // namespace

void reportBenchmarks() {
    MonthSheet small(200), large(2000);
    for (int i = 0; i < 3; ++i) {  // warms the server's caches for both
        small.open();
        large.open();
    }
    auto [largeTime, smallTime] = inTurn(21, [&] { large.open(); }, [&] { small.open(); });
    report("timesheet_month_2k", largeTime, smallTime);
}

} // namespace velt::bench
