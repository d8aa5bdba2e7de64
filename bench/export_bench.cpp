// Figures of the spreadsheet export: a large grid written to .xlsx against the same values
// written as CSV with plain fprintf, the least a program can do to hand the rows on. Most of
// the export's time is the deflating of the sheet's XML (about 36 MB for these rows) at the
// compression level libxlsxwriter fixes; the CSV is written as it is.
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/bench.h"
#include "data/connection.h"
#include "data/query.h"
#include "tests/support/test_db.h"
#include "ui/form.h"
#include "ui/spreadsheet.h"

namespace velt::bench {

void exportBenchmark() {
    test::TestDatabase db;
    Connection c;
    c.connect(db.adminParams());
    db.exec("create table bench_rows as select g as id, 'Изделие ' || g as marka, (g * 1.25)::numeric(15,4) as price,"
            " date '2026-01-01' + (g % 365) as d, g % 2 = 0 as flag, g * 0.5::float8 as f, md5(g::text) as s,"
            " g % 100 as n from generate_series(1, 100000) g");
    Query q(c, "bench_rows", "select * from bench_rows");
    q.open();
    ui::Form form("TBench", "Сетка");
    ui::Grid& grid = form.add<ui::Grid>("DBGrid1");
    grid.setColumns({{"№", "id"}, {"Марка", "marka"}, {.title = "Цена", .field = "price", .decimals = 2}, {"Дата", "d"},
                     {"Флаг", "flag", ui::Align::Center, true}, {"f", "f"}, {"Код", "s"}, {"n", "n"}});
    grid.setDataset(&q);

    auto folder = std::filesystem::temp_directory_path();
    std::string xlsx = (folder / "velt-bench-export.xlsx").string();
    std::string csv = (folder / "velt-bench-export.csv").string();
    auto plain = [&] {
        FILE* f = std::fopen(csv.c_str(), "w");
        if (!f) throw std::runtime_error("cannot write " + csv);
        std::vector<int> fields;
        for (auto& column : grid.columns) fields.push_back(q.fieldIndex(column.field));
        for (int r = 0; r < q.recordCount(); ++r) {
            for (size_t i = 0; i < fields.size(); ++i)
                std::fprintf(f, i ? ";%s" : "%s", q.textAt(r, fields[i]).c_str());
            std::fputc('\n', f);
        }
        std::fclose(f);
    };
    auto ours = [&] { ui::exportGrid(grid, xlsx, form.caption()); };
    plain();
    ours();
    double base = median(5, plain), spreadsheet = median(5, ours);
    report("export_100k", spreadsheet, base);
    grid.setDataset(nullptr);
    std::filesystem::remove(xlsx);
    std::filesystem::remove(csv);
}

} // namespace velt::bench
