// Figures of the shop floor: opening the journal's four shift lists of one date, and the whole
// save of a new shift record, with 1M shift records in the database against 10k. The records of
// one date are as many at both sizes (400, 100 a shift); the larger database has more dates.
#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "bench/bench.h"
#include "bench/plants.h"
#include "data/connection.h"
#include "data/data_module.h"
#include "shopfloor/shift_actions.h"
#include "tests/support/test_db.h"

namespace velt::bench {

namespace {

constexpr int kWorkers = 200;
constexpr int kLines = 1000;
constexpr int kProducts = 50;
constexpr int kPerDay = 400;
// The journal's date, the 20th day of the records at either size, and the date the saves go to
// (the next day, so that the journal's lists stay as they are).
const DateTime kDay = DateTime::fromYmd(2020, 1, 21);
const DateTime kSaveDay = DateTime::fromYmd(2020, 1, 22);

// The plant every size shares: workers, products with a three-step process each, a material
// and a paint in stock, request lines in production with their operation rows.
void fillPlant(test::TestDatabase& db) {
    db.exec("insert into cmn_contractor.person(id, s_caption) select g, 'Работник ' || g"
            " from generate_series(1, " + std::to_string(kWorkers) + ") g");
    db.exec("insert into cmn_inventory_items.inventory_items(id, marka, id_type, id_msm, massa, ral, ral_cons)"
            " select 1000 + g, case when g <= 50 then 'Изделие ' || g when g = 51 then 'Лист' else 'Эмаль' end,"
            " case when g <= 50 then 2 when g = 51 then 0 else 3 end, 4, 1.5, g <= 50, 0.2"
            " from generate_series(1, 52) g");
    db.exec("insert into mnf_proc_tech.proc_tech(id, s_caption, id_inventory_items, id_gds)"
            " select 2000 + g, 'ТП ' || g, 1001 + g, 1051 from generate_series(0, 49) g");
    db.exec("insert into mnf_operation.operation_type(id, s_caption) values (1, 'Резка'), (2, 'Сварка'),"
            " (3, 'ПОКРАСКА')");
    db.exec("insert into mnf_operation.operation(id, id_type, id_state, price, id_inventory_items, id_proc_tech,"
            " orderby) select 3000 + p * 3 + k, k + 1, case when k = 2 then 0 else 1 end, 10 + k, 1001 + p, 2000 + p,"
            " k + 1 from generate_series(0, 49) p, generate_series(0, 2) k");
    db.exec("insert into cmn_contractor.jur_person(id, s_caption) values (1, 'Заказчик')");
    db.exec("insert into mnf_app.app_doc(id, id_jur_person, id_person, d_mnf, d_out)"
            " select g, 1, 1, date '2020-02-01', date '2020-03-01' from generate_series(1, 100) g");
    db.exec("insert into mnf_app.app_spec(id, id_app_doc, id_ii, cnt, done, id_ral, id_gds, price, state, accept)"
            " select g, 1 + g % 100, 1001 + g % " + std::to_string(kProducts) + ", 1000000000, 0, 1052, 1051, 100, 2,"
            " true from generate_series(1, " + std::to_string(kLines) + ") g");
    db.exec("insert into mnf_proc_tech.tp_operation(app_spec_id, tp_id, operation_id, orderby, cnt, done)"
            " select g, 2000 + g % 50, 3000 + (g % 50) * 3 + k, k + 1, 2000000000, 0"
            " from generate_series(1, " + std::to_string(kLines) + ") g, generate_series(0, 2) k");
    db.exec("insert into cmn_department.department(id, s_caption, type) values (1, 'Склад сырья', 2),"
            " (2, 'Склад заготовок', 1)");
    db.exec("select stk_stocks.set_move_cause('correction', null, null);"
            "insert into stk_stocks.stock(id_stock, id_ii, count, reserve, price)"
            " values (1, 1051, 1e12, 1e12, 10), (2, 1051, 1e12, 1e12, 10), (1, 1052, 1e12, 1e12, 30)");
}

// `records` shift records, kPerDay a date from 1 January 2020 on, and the time sheet they make.
void fillRecords(test::TestDatabase& db, int records) {
    // Filled as the administrator, without the reference triggers: every row names a worker and
    // an operation made above.
    db.exec("alter table accounts_dep.smena disable trigger user");
    db.exec("insert into accounts_dep.smena(data, smena, w_id, i_id, o_id, cena, kol_vo, brak, time, prize, color,"
            " ok, vvod, id_doc, id_doc_item, f_gds_qty_use, id_gds_use, id_cons_use)"
            " select date '2020-01-01' + g / " + std::to_string(kPerDay) + ", 1 + g % 4, 1 + g % " +
            std::to_string(kWorkers) + ", 1001 + l % " + std::to_string(kProducts) + ", 3000 + (l % 50) * 3 + g % 3,"
            " 10, 1 + g % 7, 0, 8, 0, 0, 'no', now(), 1 + l % 100, l, 0, 1051, 0"
            " from (select g, 1 + g % " + std::to_string(kLines) + " as l from generate_series(0, " +
            std::to_string(records - 1) + ") g) s");
    db.exec("alter table accounts_dep.smena enable trigger user");
    if (db.value("select count(*) from accounts_dep.smena") != std::to_string(records))
        throw std::runtime_error("shift records: not " + std::to_string(records));
    db.exec("insert into accounts_dep.h_tabel(w_id, smena, month, year, d1)"
            " select distinct w_id, smena, extract(month from data)::int, extract(year from data)::int, 8"
            " from accounts_dep.smena");
    db.exec("vacuum analyze accounts_dep.smena");
    db.exec("analyze accounts_dep.h_tabel");
}

// Loads the four lists of kDay as the journal does on a date change.
void openLists(TDataModule6& d) {
    for (int shift = 1; shift <= 4; ++shift) {
        Query& list = d.smena(shift);
        list.close();
        list.setParam("data", kDay);
        list.open();
    }
}

// One database of the plant with its records, and the client's data module on it.
struct Plant {
    test::TestDatabase db;
    TDataModule6 d;
    int saves = 0;

    explicit Plant(int records) {
        fillPlant(db);
        fillRecords(db, records);
        d.ADO_DB.connect(db.params("velt_test", "velt-test"));
        d.DbDecimalSeparator = ".";
        for (int shift = 1; shift <= 4; ++shift) d.smena(shift).setParam("OK", std::string("ta"));
    }

    void openJournal() {
        openLists(d);
        int rows = 0;
        for (int shift = 1; shift <= 4; ++shift) rows += d.smena(shift).recordCount();
        if (rows != kPerDay) throw std::runtime_error("journal: " + std::to_string(rows) + " records of the day");
    }

    // A new record, as the editor's "Запись" saves it: in a transaction of its own.
    void saveRecord() { saveShiftPlantRecord(d.ADO_DB, saves++); }
};

} // namespace

void fillShiftPlant(test::TestDatabase& db) { fillPlant(db); }

void saveShiftPlantRecord(Connection& c, int n) {
    c.begin();
    SavedShiftRecord saved = saveNewShiftRecord(c, shiftPlantRecord(n));
    c.commit();
    if (saved.refusal || saved.recordId == 0) throw std::runtime_error("save refused: " + saved.refusal.message);
}

NewShiftRecord shiftPlantRecord(int n) {
    NewShiftRecord r;
    r.workerId = 1 + n % kWorkers;
    r.itemId = 1001 + 1 % kProducts;
    r.requestId = 2;
    r.requestLineId = 1;
    r.processId = 2001;
    r.operationId = 3003;
    r.shift = 1 + n % 4;
    r.date = kSaveDay;
    r.quantity = "2";
    r.hours = 4;
    r.price = 10;
    return r;
}

void shiftBenchmarks() {
    Plant small(10000), large(1000000);
    for (Plant* p : {&small, &large})
        for (int i = 0; i < 5; ++i) {  // warms the server's cache
            p->openJournal();
            p->saveRecord();
        }
    auto [journalLarge, journalSmall] = inTurn(21, [&] { large.openJournal(); }, [&] { small.openJournal(); });
    report("journal_1m", journalLarge, journalSmall);
    auto [saveLarge, saveSmall] = inTurn(61, [&] { large.saveRecord(); }, [&] { small.saveRecord(); });
    report("shift_save_1m", saveLarge, saveSmall);
}

} // namespace velt::bench
