// The books check: stk_stocks.check_books() names every bookkeeping rule that does not hold,
// and `velt-db check` prints what it found. A plant whose books agree, and each rule broken
// on it in turn.
#include <gtest/gtest.h>

#include <libpq-fe.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "data/connection.h"
#include "tests/support/run_command.h"
#include "tests/support/test_db.h"

namespace velt {
namespace {

using Rows = std::vector<std::vector<std::string>>;

// A raw-materials warehouse (10), a finished-goods warehouse (13) and the shop (14); a worker;
// a material, a product and a paint; a process of two operations (100, then painting 101).
// Line 130 is made (10 of 10), received (receipt line 170) and 4 of it shipped (shipping row
// 190); line 131 is in production, 2 of 5 at its first operation, its material waiting at
// the warehouse (issue row 191). Four shift records and the time sheet that follows from them.
const char* const kPlant = R"SQL(
insert into cmn_department.department(id, s_caption, id_parent, type, s_type) values
    (10, 'Склад сырья', 0, 2, 'Склад сырья'), (13, 'Склад ГП', 0, 0, 'Склад ГП'), (14, 'Цех', 0, -1, '');
insert into cmn_contractor.person(id, s_caption) values (40, 'Иванов И.И.');
insert into cmn_contractor.jur_person(id, s_caption, s_full_caption) values (50, 'Альфа', 'ООО Альфа');
insert into cmn_inventory_items.inventory_items(id, marka, id_type, massa, ral, ral_cons, id_msm, cost_price) values
    (101, 'Лист 2 мм', 0, 1, false, 0, 1, 10), (102, 'Кронштейн', 2, 1.5, true, 0.2, 4, 0),
    (104, 'RAL 9005', 3, 1, false, 0, 3, 300);
insert into mnf_operation.operation_type(id, s_caption) values (80, 'РЕЗКА'), (81, 'ПОКРАСКА');
insert into mnf_proc_tech.proc_tech(id, s_caption, id_inventory_items, id_gds) values (90, 'ТП кронштейна', 102, 101);
insert into mnf_operation.operation(id, id_type, id_state, price, id_inventory_items, id_proc_tech, orderby)
    values (100, 80, 0, 12.5, 102, 90, 1), (101, 81, 0, 4, 102, 90, 2);
insert into mnf_app.app_doc(id, id_jur_person, id_person, d_mnf, d_out) values (120, 50, 40, '2024-03-10', '2024-03-15');
-- the records first: once line 130 is received its records take no more changes
insert into accounts_dep.smena(id, data, smena, w_id, i_id, o_id, cena, kol_vo, brak, time, ok, vvod, id_doc,
                               id_doc_item) values
    (230, '2024-03-05', 1, 40, 102, 100, 12.5, 10, 0, 8, 'no', now(), 120, 130),
    (231, '2024-03-06', 1, 40, 102, 101, 4, 6, 0, 4, 'no', now(), 120, 130),
    (232, '2024-03-06', 1, 40, 102, 101, 4, 4, 0, 3, 'no', now(), 120, 130),
    (233, '2024-03-06', 2, 40, 102, 100, 12.5, 2, 0, 2, 'no', now(), 120, 131);
insert into mnf_app.app_spec(id, id_app_doc, id_ii, cnt, done, shipped, id_ral, id_gds, price, accept, accept_stock,
                             state) values
    (130, 120, 102, 10, 10, 4, 104, 101, 100, true, 2, 4),
    (131, 120, 102, 5, 2, 0, 104, 101, 100, true, 0, 2);
-- as the receipt closes them: a record is entered unaccepted, and marked once its line is in stock
update accounts_dep.smena set ok = 'ok' where id_doc_item = 130;
insert into mnf_proc_tech.tp_operation(id, app_spec_id, tp_id, operation_id, orderby, cnt, done) values
    (140, 130, 90, 100, 1, 10, 10), (141, 130, 90, 101, 2, 10, 10),
    (142, 131, 90, 100, 1, 5, 2), (143, 131, 90, 101, 2, 5, 0);
insert into accounts_dep.h_tabel(w_id, smena, month, year, d5, d6) values (40, 1, 3, 2024, 8, 7);
insert into accounts_dep.h_tabel(w_id, smena, month, year, d6) values (40, 2, 3, 2024, 2);

select stk_stocks.set_move_cause('correction', null, null);
insert into stk_stocks.stock(id, id_stock, id_ii, id_ral, count, reserve, price) values (150, 10, 101, 0, 100, 0, 10);
select stk_stocks.reserve('app_spec:131', 101, 0, 7.5, 'material', 'take', 131, 131);
select stk_stocks.consume('app_spec:131', 101, 0, 3, 'shift', 233, 131);
insert into stk_stocks.spec_out(id, id_stock_out, id_gds, id_stock, cnt_gds, price, accept, id_app_doc, id_app_spec)
    values (191, 0, 101, 10, 7.5, 10, true, 120, 131);

insert into stk_stocks.stock_in(id, date_in, id_jur_pers, id_department, id_accomp_doc) values (160, '2024-03-07', 14, 13, '0');
insert into stk_stocks.spec_in(id, id_stock_in, id_gds, id_msm, cnt_gds, price, accept, id_app_spec)
    values (170, 160, 102, 4, 10, 500, true, 130);
select stk_stocks.set_move_cause('fg_receipt', 170, 130);
insert into stk_stocks.stock(id, id_stock, id_ii, id_ral, count, reserve, price) values (151, 13, 102, 104, 10, 0, 50);

insert into stk_stocks.stock_out(id, id_person, id_jur_pers, id_accomp_doc, date_out) values (180, 40, 50, '0', '2024-03-08');
insert into stk_stocks.spec_out(id, id_stock_out, id_gds, id_stock, cnt_gds, price, accept, so_state, id_app_doc,
                                id_app_spec) values (190, 180, 102, 50, 4, 100, true, 1, 120, 130);
select stk_stocks.reserve('spec_out:190', 102, 104, 4, 'goods', 'hold', 190, 130);
select stk_stocks.consume('spec_out:190', 102, 104, 4, 'ship', 190, 130);
)SQL";

// Fixture for every books test: each test starts from the plant in kPlant, in which all
// bookkeeping rules hold, so any finding comes only from what the test itself changes.
class BooksCheck : public test::DbTest {
protected:
    void SetUp() override {
        // Must run before the plant script, because db is only usable once the base fixture has
        // set it up.
        DbTest::SetUp();
        // Runs the whole plant script as one batch. Its order matters: each set_move_cause call
        // comes before the stock changes it labels, and the shift records are written before their
        // request lines and marked 'ok' afterwards, as the script's own comments explain.
        db->exec(kPlant);
    }
    // What the check finds, as "rule: message", sorted.
    std::vector<std::string> found() {
        // Each row of check_books() becomes one string such as "shipped: Строка заявки 130: …", so
        // the rule name and its message are compared together.
        std::vector<std::string> out;
        for (auto& r : db->rows("select rule || ': ' || message from stk_stocks.check_books()")) out.push_back(r[0]);
        // Sorting makes the comparison independent of the order in which check_books() returns its
        // rows; a clean plant gives an empty vector.
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST_F(BooksCheck, ThePlantsBooksAgree) {
    // Six matches the six stock-changing statements in kPlant: two stock inserts (rows 150 and
    // 151), two reserve calls and two consume calls.
    EXPECT_EQ(db->value("select count(*) from stk_stocks.stock_move"), "6");
    // The untouched plant must give no findings at all.
    EXPECT_EQ(found(), std::vector<std::string>{});
    // and every group may ask
    for (const char* login : {"velt_test", "vestra"}) {
        Connection c;
        c.connect(db->params(login, "velt-test"));
        // A count of "0" shows that the function ran for this login and returned no rows.
        ResultPtr r = c.run("select count(*) from stk_stocks.check_books()");
        // The login is streamed into the failure message, so a failure shows which group was
        // refused or got findings.
        EXPECT_EQ(std::string(PQgetvalue(r.get(), 0, 0)), "0") << login;
    }
}

// One way to break the plant. The test name is taken from name; sql is applied on top of kPlant;
// found lists the expected "rule: message" strings in any order.
struct BreakCase {
    const char* name;
    const char* sql;  // run as administrator on the plant
    // Left unsorted here and sorted in the test, so each case can list its findings in whatever
    // order reads best.
    std::vector<std::string> found;
};

// Lets gtest print a failing case by its name rather than as raw bytes.
void PrintTo(const BreakCase& c, std::ostream* os) { *os << c.name; }

// Each parameter gets a fresh BooksCheck setup, so every case breaks a plant whose books agreed.
class BrokenRule : public BooksCheck, public ::testing::WithParamInterface<BreakCase> {};

TEST_P(BrokenRule, IsNamedWithItsRows) {
    const BreakCase& c = GetParam();
    // The breaking SQL may hold several statements; they run on the same connection that loaded
    // the plant.
    db->exec(c.sql);
    std::vector<std::string> expected = c.found;
    // Sorted the same way as found(), so only the set of findings matters.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(found(), expected);
}

// A stock change that passes the ledger by: only an administrator can do that, with its
// trigger off.
#define BEHIND_THE_LEDGER(sql)                                                                       \
    "alter table stk_stocks.stock disable trigger stock_move_write;" sql                              \
    ";alter table stk_stocks.stock enable trigger stock_move_write"

INSTANTIATE_TEST_SUITE_P(Rules, BrokenRule, ::testing::Values(
    BreakCase{"StockChangedBehindTheLedger",
              BEHIND_THE_LEDGER("update stk_stocks.stock set count = count + 1, reserve = 2 where id = 150"),
              {"stock_moves: Строка остатка 150 (склад 10, ТМЦ 101 «Лист 2 мм», краска 0): количество 98 и резерв 2, "
               "а по движениям 97 и 4.5"}},
    BreakCase{"StockRowDeletedBehindTheLedger", BEHIND_THE_LEDGER("delete from stk_stocks.stock where id = 151"),
              {"stock_moves: Строки остатка 151 нет, а её движения оставляют количество 6 и резерв 0",
               "finished_goods: Склад ГП: ТМЦ 102 «Кронштейн», краска 104: на складе 0, а пришло 10 и отгружено 4"}},
    BreakCase{"OperationCountedTooFar",
              "update mnf_proc_tech.tp_operation set done = 3 where id = 142",
              {"operation_done: Операция 100 строки заявки 131 (строка операций 142): сделано 3, а по записям смен 2"}},
    BreakCase{"RecordNotCounted",
              "insert into accounts_dep.smena(data, smena, w_id, i_id, o_id, kol_vo, time, id_doc, id_doc_item)"
              " values ('2024-03-07', 1, 40, 102, 100, 1, 0, 120, 131)",
              {"operation_done: Операция 100 строки заявки 131 (строка операций 142): сделано 2, а по записям смен 3"}},
    BreakCase{"FinishedLineWithOperationsLeft", "update mnf_app.app_spec set state = 3 where id = 131",
              {"line_state: Строка заявки 131 в состоянии 3, но операция 100 (строка операций 142) не выполнена: "
               "сделано 2 из 5",
               "line_state: Строка заявки 131 в состоянии 3, но операция 101 (строка операций 143) не выполнена: "
               "сделано 0 из 5"}},
    BreakCase{"LineInProductionWithNothingLeft", "update mnf_app.app_spec set state = 2 where id = 130",
              {"line_state: Строка заявки 130 в производстве (состояние 2), но у неё не осталось невыполненных "
               "операций"}},
    BreakCase{"DayCellOffItsRecords",
              "update accounts_dep.h_tabel set d6 = 6, d7 = 4 where smena = 1",
              {"time_sheet: Табель: работник 40, смена 1, 06.03.2024: 6 ч, а по записям смен 7 ч",
               "time_sheet: Табель: работник 40, смена 1, 07.03.2024: 4 ч, а по записям смен 0 ч"}},
    BreakCase{"RecordsWithoutATimeSheetRow", "delete from accounts_dep.h_tabel where smena = 2",
              {"time_sheet: Табель: работник 40, смена 2, 06.03.2024: 0 ч, а по записям смен 2 ч"}},
    BreakCase{"HoursOnADayTheMonthHasNot",
              "insert into accounts_dep.h_tabel(w_id, smena, month, year, d30) values (40, 1, 2, 2024, 3)",
              {"time_sheet: Табель: работник 40, смена 1: день 30 месяца 2.2024, которого нет, хранит 3 ч"}},
    BreakCase{"HoursInAMonthThatIsNot",
              "insert into accounts_dep.h_tabel(id, w_id, smena, month, year, d1) values (99, 40, 1, 13, 2024, 3)",
              {"time_sheet: Табель: строка 99 (работник 40, смена 1) за месяц 13.2024, которого нет, хранит часы"}},
    BreakCase{"ShippedMoreThanMade", "update mnf_app.app_spec set shipped = 11 where id = 130",
              {"shipped: Строка заявки 130: в отгрузке 11, а сделано только 10"}},
    BreakCase{"ReceiptLineThatBroughtNothing",
              "insert into stk_stocks.spec_in(id_stock_in, id_gds, id_msm, cnt_gds, price, accept, id_app_spec)"
              " values (160, 102, 4, 2, 100, true, 131)",
              {"finished_goods: Склад ГП: ТМЦ 102 «Кронштейн», краска 104: на складе 6, а пришло 12 и отгружено 4"}},
    BreakCase{"ShippedRowThatTookNothing",
              "insert into stk_stocks.spec_out(id_stock_out, id_gds, cnt_gds, price, so_state, id_app_doc, id_app_spec)"
              " values (180, 102, 1, 100, 1, 120, 130)",
              {"finished_goods: Склад ГП: ТМЦ 102 «Кронштейн», краска 104: на складе 6, а пришло 10 и отгружено 5"}},
    BreakCase{"FinishedGoodsNoReceiptBrought",
              "select stk_stocks.set_move_cause('fg_receipt', 999, 131);"
              "update stk_stocks.stock set count = count + 1 where id = 151",
              {"finished_goods: Склад ГП: ТМЦ 102 «Кронштейн», краска 104: на складе 7, а пришло 10 и отгружено 4"}},
    // Stock found by a stocktaking and written in by hand has come in.
    BreakCase{"FinishedGoodsCorrectedByHandAgree",
              "select stk_stocks.set_move_cause('correction', null, null);"
              "update stk_stocks.stock set count = count + 1 where id = 151",
              {}},
    BreakCase{"RequestLineGone", "delete from mnf_app.app_spec where id = 131",
              {"orphans: Запись смены 233 ссылается на строку заявки 131, которой нет",
               "orphans: Строка операций 142 ссылается на строку заявки 131, которой нет",
               "orphans: Строка операций 143 ссылается на строку заявки 131, которой нет",
               "orphans: Строка выдачи 191 ссылается на строку заявки 131, которой нет"}},
    BreakCase{"ShippingRowOfAGoneLine",
              "update stk_stocks.spec_out set id_app_spec = 139 where id = 190",
              {"orphans: Строка отгрузки 190 ссылается на строку заявки 139, которой нет",
               // without its line the row is of no paint
               "finished_goods: Склад ГП: ТМЦ 102 «Кронштейн», краска 0: на складе 0, а пришло 0 и отгружено 4",
               "finished_goods: Склад ГП: ТМЦ 102 «Кронштейн», краска 104: на складе 6, а пришло 10 и отгружено 0"}},
    // The database's own reference keeps receipt lines with their order; only an
    // administrator bypassing it leaves one behind.
    BreakCase{"ReceiptOrderGone",
              "set session_replication_role = replica;"
              "insert into stk_stocks.spec_in(id, id_stock_in, id_gds, id_msm, cnt_gds, price) values"
              " (171, 169, 101, 1, 5, 10)",
              {"orphans: Строка приходного ордера 171 ссылается на ордер 169, которого нет"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Documents from before the ledger began are in its opening stock, not counted again.
TEST_F(BooksCheck, DocumentsFromBeforeTheLedgerAreInTheOpeningStock) {
    // Marks spec_in 170 and spec_out 190 as the last documents before the ledger began. The
    // truncate leaves ledger_start with only this row, so no earlier setting is left in force.
    db->exec("truncate stk_stocks.ledger_start;"
             "insert into stk_stocks.ledger_start(last_spec_in, last_spec_out) values (170, 190)");
    // Receipt 170 and shipment 190 are now outside the count, so finished goods show 0 in and 0
    // out against the 6 in stock. Stock row 151 still agrees with its own moves, so stock_moves
    // reports nothing.
    EXPECT_EQ(found(), (std::vector<std::string>{
                           "finished_goods: Склад ГП: ТМЦ 102 «Кронштейн», краска 104: на складе 6, а пришло 0 и "
                           "отгружено 0"}));
    // Replaces row 151's history with a single 'opening' move of 6, which is the stock those early
    // documents left. stock_move_keep must be off for the delete and is switched back on at once.
    db->exec("alter table stk_stocks.stock_move disable trigger stock_move_keep;"
             "delete from stk_stocks.stock_move where id_stock_row = 151;"
             "alter table stk_stocks.stock_move enable trigger stock_move_keep;"
             "insert into stk_stocks.stock_move(id_stock_row, id_stock, id_ii, id_ral, d_count, count_after, cause)"
             " values (151, 13, 102, 104, 6, 6, 'opening')");
    // With the opening move in place, the books agree again.
    EXPECT_EQ(found(), std::vector<std::string>{});
}

// ---- velt-db check ----

TEST_F(BooksCheck, TheCommandSaysTheBooksAgree) {
    // Runs the velt-db binary against this test's own database, through the command line rather
    // than the SQL function.
    test::CommandOutput r = test::veltDb("check " + db->name());
    // On failure, the command's output is shown to explain the status.
    EXPECT_EQ(r.status, 0) << r.text;
    // A clean plant prints exactly this one line and nothing else.
    EXPECT_EQ(r.text, "Книги сходятся.\n");
}

TEST_F(BooksCheck, TheCommandPrintsEachDisagreementAndFails) {
    // Breaks two rules at once, the same two as the OperationCountedTooFar and ShippedMoreThanMade
    // cases, so the command has more than one finding to list.
    db->exec("update mnf_app.app_spec set shipped = 11 where id = 130;"
             "update mnf_proc_tech.tp_operation set done = 3 where id = 142");
    test::CommandOutput r = test::veltDb("check " + db->name());
    // Exit status 1 means findings were printed, unlike the nonzero status for a missing database.
    EXPECT_EQ(r.status, 1);
    // The command prints each message without its rule name, one per line in this order, then the
    // number of findings.
    EXPECT_EQ(r.text,
              "Операция 100 строки заявки 131 (строка операций 142): сделано 3, а по записям смен 2\n"
              "Строка заявки 130: в отгрузке 11, а сделано только 10\n"
              "Расхождений: 2.\n");
}

// Needs a database named velt_demo to exist where the tests run, and its books must agree as well.
TEST(BooksCheckCommand, TheDemoPlantsBooksAgree) {
    // Takes a database name rather than a fixture, so nothing from kPlant is involved.
    test::CommandOutput r = test::veltDb("check velt_demo");
    EXPECT_EQ(r.status, 0) << r.text;
    EXPECT_EQ(r.text, "Книги сходятся.\n");
}

TEST(BooksCheckCommand, ADatabaseThatIsNotThereIsAnError) {
    test::CommandOutput r = test::veltDb("check velt_no_such_database");
    // Only a nonzero status is required, not a particular code.
    EXPECT_NE(r.status, 0);
    // The error is matched as a substring, so any other text the command prints around it is
    // allowed.
    EXPECT_NE(r.text.find("no database velt_no_such_database"), std::string::npos) << r.text;
}

} // namespace
} // namespace velt
