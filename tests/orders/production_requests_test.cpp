/*
 * Tests taking a production request line into work, both from register 55 and by calling
 * TakeIntoWork directly. When material and paint are free, the line gets issue rows and
 * reservations and moves to state 1. When it is short, a purchase request or a request for blanks
 * is raised and the line stays as it was. The fixture seeds warehouses, items, processes, stock
 * and request 501, and sets the id sequences so new documents get ids that can be predicted. Tests
 * compare the statements sent, the messages shown, the documents raised (kFollowUps) and stock
 * reserves. Some use other connections to act between the register's read and the click, or at the
 * same moment under row locks.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "data/query.h"
#include "orders/production_requests.h"
#include "orders/request_actions.h"
#include "supply/purchase_requests.h"
#include "tests/reference/other_user.h"
#include "tests/reference/reference_fixture.h"
#include "tests/support/stock_books.h"

namespace velt {
namespace {

using Rows = std::vector<std::string>;
using Table = std::vector<Rows>;
namespace q = request_queries;

// The register's re-read, expected last after a line is taken.
const char* const kRegister = "select * from mnf_app.v_app_spec55";
// Prefix of the issue-row insert; tests append the values in the text the app sends them as.
const char* const kSpecOut =
    "INSERT INTO stk_stocks.spec_out(id_gds, id_stock_out, cnt_gds, price, d_datetime, accept, id_app_doc, "
    "id_app_spec) VALUES(";
const char* const kPurchaseDoc =
    "INSERT INTO stk_purchase.purchase_doc(id_person, d_in, id_app_doc, id_app_spec)VALUES(30, '10.03.2026',501,701) "
    "returning id";
// Columns in order: item, quantity, document and need. spec() closes the parenthesis.
const char* const kPurchaseSpec = "INSERT INTO stk_purchase.purchase_spec(id_gds, cnt, id_purchase_doc, cnt_need)VALUES(";
const char* const kBlanksDoc =
    "INSERT INTO mnf_app.app_doc(id_jur_person, id_person, d_mnf, d_out, id_app_doc, id_app_spec)VALUES(20, 30, "
    "'10.03.2026', '20.03.2026',501,701) returning id";
// Columns in order: item, quantity, request, paint, material, price and cost price. blankLine()
// closes the parenthesis.
const char* const kBlanksLine =
    "INSERT INTO mnf_app.app_spec(id_ii, cnt, id_app_doc, id_ral, id_gds, price, cost_price)VALUES(";
// The purchase register's query, sent after a purchase is raised.
const char* const kPurchaseList =
    "SELECT distinct pd.*, jp.s_full_caption s_jp_caption, p.s_caption s_person_caption,\n"
    "(select sum(ps.gds_price*ps.cnt) from stk_purchase.purchase_spec ps  where ps.id_purchase_doc = pd.id) as "
    "all_price\n"
    "FROM stk_purchase.purchase_doc pd\n"
    "left join cmn_contractor.jur_person jp on pd.id_jur_person = jp.id \n"
    "left join cmn_contractor.person p on pd.id_person = p.id  \n"
    "order by d_date desc";

// The text a lookup with named parameters is sent as.
std::string sentAs(const char* named) {
    // The collected names are thrown away; only the rewritten text is compared with what was sent.
    std::vector<std::string> names;
    return translateNamedParameters(named, names);
}

// Every document raised for a line, with its lines: requests for blanks and purchase requests.
const char* const kFollowUps =
    "select 'заготовки ' || d.id || ' по строке ' || d.id_app_spec || ' заявки ' || d.id_app_doc || ': ' || s.id_ii "
    "|| ' x ' || trim_scale(s.cnt) || ', материал ' || s.id_gds || ', себест. ' || trim_scale(s.cost_price) || ', "
    "краска ' || s.id_ral || ', клиент ' || d.id_jur_person || ', отв. ' || d.id_person || ', ' || d.d_mnf || ' - ' "
    "|| d.d_out from mnf_app.app_doc d join mnf_app.app_spec s on s.id_app_doc = d.id where d.id_app_spec is not null "
    "union all "
    "select 'закупка ' || d.id || ' по строке ' || d.id_app_spec || ': ' || s.id_gds || ' x ' || trim_scale(s.cnt) || "
    "'/' || trim_scale(s.cnt_need) || ', исп. ' || coalesce(d.id_person::text, '-') || ', к ' || "
    "coalesce(d.d_in::text, '-') from stk_purchase.purchase_doc d join stk_purchase.purchase_spec s on "
    "s.id_purchase_doc = d.id order by 1";

// A plant with a raw-materials and a blanks warehouse, bought materials, a blank, a paint and
// the products made of them, stock, and one request from a customer.
class ProductionRequests : public test::ReferenceTest {
protected:
    void SetUp() override {
        ReferenceTest::SetUp();
        db->exec("insert into cmn_department.department(id, s_caption, s_description, id_parent, type, s_type) values"
                 " (10, 'Склад сырья', '', 0, 2, 'Склад сырья'), (11, 'Склад заготовок', '', 0, 1, 'Склад заготовок')");
        db->exec("insert into cmn_contractor.jur_person(id, s_caption, s_full_caption) values"
                 " (20, 'Заказчик', 'ООО «Заказчик»')");
        db->exec("insert into cmn_contractor.person(id, s_caption) values (30, 'Петров П. П.')");
        db->exec("insert into cmn_inventory_items.inventory_items"
                 " (id, marka, id_nom, id_type, massa, massa_kg, width, thick, ral, ral_cons, id_msm, cost_price) values"
                 " (101, 'Лист 2 мм', 0, 0, 0, 15.7, 0, 2, false, 0, 1, 80),"
                 " (102, 'Заготовка кронштейна', 0, 1, 1.5, 2, 0, 0, false, 0, 4, 95),"
                 " (103, 'Эмаль RAL 5005', 0, 3, 0, 1, 0, 0, false, 0, 3, 300),"
                 " (104, 'Рама сварная', 0, 2, 2.5, 3.2, 0, 0, true, 0.3, 4, 0),"
                 " (105, 'Кронштейн', 0, 2, 0.4, 0.5, 0, 4, true, 0.05, 4, 0),"
                 " (106, 'Полка', 0, 2, 1.2, 1.2, 0, 0, false, 0, 4, 0),"
                 " (107, 'Стойка', 0, 2, 1, 1, 0, 0, false, 0, 4, 0),"
                 " (108, 'Труба 20х20', 0, 0, 0, 1.1, 0, 1.5, false, 0, 2, 60),"
                 " (109, 'Заготовка опоры', 0, 1, 1, 1, 0, 0, false, 0, 4, 0),"
                 " (110, 'Опора', 0, 2, 1, 1, 0, 0, false, 0, 4, 0),"
                 " (111, 'Полка малая', 0, 2, 1, 1, 0, 0, false, 0, 4, 0),"
                 " (112, 'Наклейка', 0, 2, 0, 0, 0, 0, false, 0, 4, 0),"
                 " (113, 'Труба 40х20', 0, 0, 0, 1.7, 0, 2, false, 0, 2, 140),"
                 " (114, 'Ограда', 0, 2, 1, 1, 0, 0, false, 0, 4, 0)");
        // Стойка (107) and the blank Заготовка опоры (109) have no process.
        db->exec("insert into mnf_proc_tech.proc_tech(id, s_caption, id_inventory_items, id_gds) values"
                 " (201, 'Рама', 104, 101), (202, 'Кронштейн', 105, 102), (203, 'Полка', 106, 101),"
                 " (204, 'Заготовка', 102, 108), (205, 'Опора', 110, 109), (206, 'Полка малая', 111, 101),"
                 " (207, 'Наклейка', 112, 101), (208, 'Ограда', 114, 113)");
        // The sheet lies in both warehouses: 30 and 20 free, 50 in all; its second process
        // row in warehouse 11 carries the same price, as every receipt sets it.
        db->exec("select stk_stocks.set_move_cause('correction', null, null);"
                 "insert into stk_stocks.stock(id, id_stock, id_ii, id_ral, count, reserve, price) values"
                 " (1, 10, 101, 0, 40, 10, 80), (2, 11, 101, 0, 20, 0, 80), (3, 10, 103, 0, 10, 0, 300),"
                 " (4, 11, 102, 0, 5, 0, 95), (5, 10, 113, 0, 10, 0, 140)");
        // Request 501, whose customer, person and dates the raised documents copy.
        db->exec("insert into mnf_app.app_doc(id, id_jur_person, id_person, d_mnf, d_out) values"
                 " (501, 20, 30, '2026-03-10', '2026-03-20')");
        db->exec("select setval('mnf_app.app_doc_id_seq', 600)");
        db->exec("select setval('mnf_app.app_spec_id_seq', 900)");
        db->exec("select setval('stk_purchase.purchase_doc_id_seq', 800)");
    }

    TForm55& f55() { return *forms->Form55; }

    // A line of request 501 as sales enter it.
    void line(long long id, long long product, const std::string& cnt, long long paint, const std::string& done = "0") {
        // Takes the material from the product's first process by id, or 0 when the product has
        // none. done defaults to 0, so the whole quantity is left to make.
        db->exec("insert into mnf_app.app_spec(id, id_app_doc, id_ii, cnt, done, id_ral, id_gds, price, cost_price)"
                 " select " + std::to_string(id) + ", 501, " + std::to_string(product) + ", " + cnt + ", " + done +
                 ", " + std::to_string(paint) +
                 ", coalesce((select id_gds from mnf_proc_tech.proc_tech where id_inventory_items = " +
                 std::to_string(product) + " order by id limit 1), 0), 100, 0");
    }

    // Opens register 55 through the main form's menu, as a user would; body runs while the
    // register is shown.
    void inRegister(const std::function<void()>& body) { fromMenu(forms->Form1->N26, "TForm55", body); }
    // On a miss the ASSERT ends only this helper, and the failure names the id.
    void pickLine(long long id) { ASSERT_TRUE(f55().DBGridEh1.findRow("id", std::to_string(id))) << id; }
    // Opens the register, double-clicks the line and closes the register.
    void takeIntoWork(long long id) {
        inRegister([&] {
            pickLine(id);
            // Cleared right before the double click, so the checks see only what the click sends.
            clearStatements();
            f55().DBGridEh1.dblClick();
        });
    }

    // The messages shown: "caption (icon): text".
    Rows said() const {
        Rows out;
        for (auto& m : driver.messages)
            out.push_back(m.caption + (m.icon == ui::Icon::Stop ? " (stop): " : m.icon == ui::Icon::Information
                                                                                     ? " (information): "
                                                                                     : " (other): ") +
                          m.text);
        return out;
    }
    std::string shown(long long id, const std::string& title) {
        // Picks the line first, so the cell is read from that line's row. It also makes that line
        // current, which the double clicks after it rely on.
        pickLine(id);
        return f55().DBGridEh1.cellText(f55().DBGridEh1.currentRow(), f55().DBGridEh1.columnByTitle(title));
    }
    Table lineState(long long id) {
        // Compared as ("true", "1") for a line taken into work and ("false", "0") for one left as
        // entered.
        return db->rows("select accept::text, state::text from mnf_app.app_spec where id = " + std::to_string(id));
    }
    Table reserves() {
        // trim_scale drops trailing zeros, so reserves compare as "10" or "1.2".
        return db->rows("select id::text, id_ii::text, trim_scale(count)::text, trim_scale(reserve)::text"
                        " from stk_stocks.stock order by id");
    }
    Table issueRows() {
        // The last column is true when the row has a timestamp; the time itself is not compared.
        return db->rows("select id_gds::text, id_stock_out::text, trim_scale(cnt_gds)::text, trim_scale(price)::text,"
                        " accept::text, id_app_doc::text, id_app_spec::text, (d_datetime is not null)::text"
                        " from stk_stocks.spec_out order by id");
    }
    Rows followUps() {
        Rows out;
        // kFollowUps yields one text column, ordered by that text.
        for (auto& r : db->rows(kFollowUps)) out.push_back(r[0]);
        return out;
    }
    // A client of another workstation, logged in as the ordinary test user.
    std::unique_ptr<Connection> otherClient() {
        // A second client with the app's test credentials, for work done as another workstation.
        // The caller owns the returned connection.
        auto c = std::make_unique<Connection>();
        c->connect(db->params("velt_test", "velt-test"));
        return c;
    }
};

// Reserving for a line on definite stock rows.
const char* const kReserveCall =
    "select stk_stocks.reserve($1, $2::numeric, $3::numeric, $4::numeric, $5, $6, $7::bigint, $8::bigint)";

// Stock as seeded: only row 1 has a reserve, 10 held before any line is entered.
const Table kUntouchedStock{{"1", "101", "40", "10"}, {"2", "101", "20", "0"}, {"3", "103", "10", "0"},
                            {"4", "102", "5", "0"},   {"5", "113", "10", "0"}};

TEST_F(ProductionRequests, CoveredLineReservesMaterialAndPaintForItselfOnDefiniteRows) {
    line(700, 106, "5", 0);
    line(701, 104, "4", 103);  // 10 of the sheet (50 free), 1,2 of the paint (10 free)
    line(702, 111, "3", 0);
    // The register's menu item is enabled for the default login.
    EXPECT_TRUE(forms->Form1->N26.isEnabled());
    inRegister([&] {
        EXPECT_EQ(shown(701, "Потреб. ТМЦ"), "10");
        EXPECT_EQ(shown(701, "Склад ТМЦ"), "50");
        EXPECT_EQ(shown(701, "Потреб. краски"), "1,2");
        EXPECT_EQ(shown(701, "Склад краска"), "10");
        EXPECT_EQ(shown(701, "Резерв"), "Нет");
        // The current row index is kept to check that the register returns to the same place after
        // its re-read.
        int row = f55().DBGridEh1.currentRow();
        clearStatements();
        f55().DBGridEh1.dblClick();

        // The line is back in view where it was, taken into work, and the stock shows the reserve.
        EXPECT_EQ(f55().DBGridEh1.currentRow(), row);
        EXPECT_EQ(f55().app_spec.field("id").asInteger(), 701);
        EXPECT_EQ(shown(701, "Резерв"), "Да");
        EXPECT_EQ(shown(701, "Склад ТМЦ"), "40");  // 20 free in each warehouse now
        // 10 − 1,2 = 8,8 of the paint left free.
        EXPECT_EQ(shown(701, "Склад краска"), "8,8");
    });
    // In order: lock the line, lock both items' stock, read the process, insert the material issue
    // row, read the paint price and insert the paint row. Then mark the line taken, reserve
    // material and paint, and re-read the register.
    EXPECT_EQ(statementTexts(),
              (Rows{q::lockLine, q::lockStock, sentAs(q::proc_tech),
                    std::string(kSpecOut) + "101, 0, 10, 80, now()::t_datetime, false, 501, 701)", sentAs(q::price_ral),
                    std::string(kSpecOut) + "103, 0, 1.2, 300, now()::t_datetime, false, 501, 701)",
                    "UPDATE mnf_app.app_spec SET accept=true, state=1 WHERE id=701",
                    kReserveCall, kReserveCall, kRegister}));
    EXPECT_EQ(statements[0].params, (ParamValues{"701"}));
    // One stock lock covers the sheet and the paint together, by item id.
    EXPECT_EQ(statements[1].params, (ParamValues{"101", "103"}));
    // The reservation is keyed app_spec:701 and carries 10.0000 of item 101, the quantity sent as
    // text with four decimals.
    EXPECT_EQ(statements[7].params,
              (ParamValues{"app_spec:701", "101", "0", "10.0000", "material", "take", "701", "701"}));
    EXPECT_EQ(statements[8].params,
              (ParamValues{"app_spec:701", "103", "0", "1.2000", "material", "take", "701", "701"}));
    EXPECT_EQ(said(), Rows{});
    EXPECT_EQ(lineState(701), (Table{{"true", "1"}}));
    EXPECT_EQ(lineState(700), (Table{{"false", "0"}}));
    // The sheet from the raw-materials warehouse only, where it lies free; the blanks'
    // warehouse keeps its 20 free.
    EXPECT_EQ(reserves(), (Table{{"1", "101", "40", "20"}, {"2", "101", "20", "0"}, {"3", "103", "10", "1.2"},
                                 {"4", "102", "5", "0"},   {"5", "113", "10", "0"}}));
    EXPECT_EQ(test::reservationRows(*db, "app_spec:701"), (Rows{"1:10.00", "3:1.20"}));
    EXPECT_EQ(test::rowsOffTheirMovements(*db), Rows{});
    EXPECT_EQ(issueRows(), (Table{{"101", "0", "10", "80", "false", "501", "701", "true"},
                                  {"103", "0", "1.2", "300", "false", "501", "701", "true"}}));
    // A covered line raises no purchase and no request for blanks.
    EXPECT_EQ(followUps(), Rows{});
    // The menu closes the register it opened.
    EXPECT_FALSE(f55().app_spec.isActive());
}

TEST_F(ProductionRequests, LimitedLoginTakesALineIntoWork) {
    // A limited login can take a line into work too: both issue rows get written.
    connectAsUser("vestra");
    line(701, 104, "4", 103);
    takeIntoWork(701);
    EXPECT_EQ(said(), Rows{});
    EXPECT_EQ(lineState(701), (Table{{"true", "1"}}));
    // One issue row for the material and one for the paint.
    EXPECT_EQ(issueRows().size(), 2u);
}

// One double click on line 701, from the register, on a plant set up by `before`.
struct DoubleClickCase {
    const char* name;
    long long product;
    const char* cnt;
    long long paint;
    const char* before;  // another user's work, after the line is entered
    // Compared with writes(), so reads such as locks and lookups are left out.
    Rows writes;         // statements other than reads, in order
    // Each message as said() formats it.
    Rows said;
    Rows followUps;      // documents raised for lines, afterwards
    bool taken = false;  // the line in state 1 afterwards
};

// Named by the case alone in test lists.
void PrintTo(const DoubleClickCase& c, std::ostream* os) { *os << c.name; }

// Three instantiations below share this test: lines left short, lines covered, and clicks refused.
class DoubleClick : public ProductionRequests, public ::testing::WithParamInterface<DoubleClickCase> {};

TEST_P(DoubleClick, SendsItsStatementsAndSaysWhatHappened) {
    const DoubleClickCase& c = GetParam();
    line(701, c.product, c.cnt, c.paint);
    if (*c.before) db->exec(test::stockCorrection(c.before));
    // The follow-ups present before the click are printed on failure, to tell documents the case
    // set up apart from those the click raised.
    Rows before = followUps();
    takeIntoWork(701);
    EXPECT_EQ(writes(), c.writes);
    EXPECT_EQ(said(), c.said);
    EXPECT_EQ(followUps(), c.followUps) << "before: " << ::testing::PrintToString(before);
    EXPECT_EQ(lineState(701), (Table{{c.taken ? "true" : "false", c.taken ? "1" : "0"}}));
    // A line that is not taken must have no issue row, and only the seeded reserve of 10 on row 1.
    if (!c.taken) {
        EXPECT_EQ(issueRows(), Table{});
        Table stock = db->rows("select trim_scale(reserve)::text from stk_stocks.stock order by id");
        EXPECT_EQ(stock, (Table{{"10"}, {"0"}, {"0"}, {"0"}, {"0"}}));
    }
}

const char* const kMaterialCreated = "Сообщение (information): Создана заявка на закупку МТР";
const char* const kPaintCreated = "Сообщение (information): Создана заявка на закупку краски";
const char* const kBlanksCreated = "Сообщение (information): Создана заявка на производство заготовок";
// Leaves 1 of the paint, 0,2 short of the 1,2 that Рама × 4 needs.
const char* const kPaintOnly = "update stk_stocks.stock set count = 1 where id_ii = 103";

// Values go in kPurchaseSpec's column order: item, quantity, document, need.
std::string spec(const std::string& values) { return std::string(kPurchaseSpec) + values + ")"; }
std::string blankLine(const std::string& values) { return std::string(kBlanksLine) + values + ")"; }

// Each shortage is need minus free. MaterialAndPaintShort needs 100 of the sheet against 50 free
// and 12 of the paint against 10. BlankAndPaintShort needs 1 of the paint against 0,5. The last
// case raises the sheet's purchase and still reports the earlier paint purchase as an error, in
// that order, with the line left as entered.
INSTANTIATE_TEST_SUITE_P(
    NotCovered, DoubleClick,
    ::testing::Values(
        // Полка: 60 of the sheet needed, 50 free.
        DoubleClickCase{"BoughtMaterialShort", 106, "50", 0, "", {kPurchaseDoc, spec("101, 10, 801, 10")},
                        {kMaterialCreated}, {"закупка 801 по строке 701: 101 x 10/10, исп. 30, к 2026-03-10"}},
        // Кронштейн: 8 blanks needed, 5 free; its paint (1 of 10) is there.
        DoubleClickCase{"BlankShort", 105, "20", 103, "", {kBlanksDoc, blankLine("102, 3, 601, 0,108, 0, 95")},
                        {kBlanksCreated},
                        {"заготовки 601 по строке 701 заявки 501: 102 x 3, материал 108, себест. 95, краска 0, "
                         "клиент 20, отв. 30, 2026-03-10 - 2026-03-20"}},
        DoubleClickCase{"PaintShort", 104, "4", 103, kPaintOnly, {kPurchaseDoc, spec("103, 0.2, 801, 0.2")},
                        {kPaintCreated}, {"закупка 801 по строке 701: 103 x 0.2/0.2, исп. 30, к 2026-03-10"}},
        // Both short: one purchase request with a line for each.
        DoubleClickCase{"MaterialAndPaintShort",
                        104,
                        "40",
                        103,
                        "",
                        {kPurchaseDoc, spec("101, 50, 801, 50"), spec("103, 2, 801, 2")},
                        {kMaterialCreated, kPaintCreated},
                        {"закупка 801 по строке 701: 101 x 50/50, исп. 30, к 2026-03-10",
                         "закупка 801 по строке 701: 103 x 2/2, исп. 30, к 2026-03-10"}},
        DoubleClickCase{"BlankAndPaintShort",
                        105,
                        "20",
                        103,
                        "update stk_stocks.stock set count = 0.5 where id_ii = 103",
                        {kBlanksDoc, blankLine("102, 3, 601, 0,108, 0, 95"), kPurchaseDoc, spec("103, 0.5, 801, 0.5")},
                        {kBlanksCreated, kPaintCreated},
                        {"заготовки 601 по строке 701 заявки 501: 102 x 3, материал 108, себест. 95, краска 0, "
                         "клиент 20, отв. 30, 2026-03-10 - 2026-03-20",
                         "закупка 801 по строке 701: 103 x 0.5/0.5, исп. 30, к 2026-03-10"}},
        // 50 needed, 49,99996 free: the shortage rounds to 0.
        DoubleClickCase{"ShortageBelowHalfATenThousandth", 111, "50", 0,
                        "update stk_stocks.stock set count = 19.99996 where id = 2", {}, {}, {}},
        // Рама would take paint, but the line has none: only the sheet is bought.
        DoubleClickCase{"LineWithoutPaintMaterialShort", 104, "40", 0, "", {kPurchaseDoc, spec("101, 50, 801, 50")},
                        {kMaterialCreated}, {"закупка 801 по строке 701: 101 x 50/50, исп. 30, к 2026-03-10"}},
        // A paint purchase raised for the line earlier holds no sheet.
        DoubleClickCase{"EarlierPaintPurchaseDoesNotBlockTheMaterial",
                        104,
                        "40",
                        103,
                        "insert into stk_purchase.purchase_doc(id, id_person, d_in, id_app_doc, id_app_spec) values"
                        " (790, 30, '2026-03-01', 501, 701);"
                        "insert into stk_purchase.purchase_spec(id_purchase_doc, id_gds, cnt, cnt_need) values"
                        " (790, 103, 2, 2)",
                        {kPurchaseDoc, spec("101, 50, 801, 50")},
                        {kMaterialCreated, "Ошибка (stop): Заявка на закупку краски уже создана"},
                        {"закупка 790 по строке 701: 103 x 2/2, исп. 30, к 2026-03-01",
                         "закупка 801 по строке 701: 101 x 50/50, исп. 30, к 2026-03-10"}}),
    [](const auto& info) { return std::string(info.param.name); });

// With paint 0 the click sends no price_ral read and writes no paint row: only the sheet's issue
// row, the line's update and one reserve.
INSTANTIATE_TEST_SUITE_P(
    Covered, DoubleClick,
    ::testing::Values(
        // Рама without paint: no paint issue row, the paint side counts as covered.
        DoubleClickCase{"LineWithoutPaint",
                        104,
                        "4",
                        0,
                        "",
                        {std::string(kSpecOut) + "101, 0, 10, 80, now()::t_datetime, false, 501, 701)",
                         "UPDATE mnf_app.app_spec SET accept=true, state=1 WHERE id=701",
                         "select stk_stocks.reserve('app_spec:701', '101'::numeric, '0'::numeric, "
                         "'10.0000'::numeric, 'material', 'take', '701'::bigint, '701'::bigint)"},
                        {},
                        {},
                        true}),
    [](const auto& info) { return std::string(info.param.name); });

// Each refused case writes nothing. AlreadyInWork counts as taken only because its setup had
// already marked the line.
INSTANTIATE_TEST_SUITE_P(
    Refused, DoubleClick,
    ::testing::Values(
        DoubleClickCase{"AlreadyInWork", 104, "4", 103, "update mnf_app.app_spec set accept = true, state = 1 where id = 701",
                        {}, {"Ошибка (stop): Позиция уже в работе!"}, {}, true},
        // Наклейка takes no material: 0 needed, and 50 free "cover" it.
        DoubleClickCase{"ZeroMaterialNeed", 112, "3", 0, "", {}, {"Ошибка (stop): Потребность ТМЦ не может быть 0"}, {}},
        // Полка is not painted, yet the line names a paint.
        DoubleClickCase{"ZeroPaintNeed", 106, "5", 103, "", {}, {"Ошибка (stop): Потребность краски не может быть 0"},
                        {}},
        // Стойка has no technological process, so no material to reserve or to raise.
        DoubleClickCase{"NoProcess", 107, "5", 0, "", {}, {"Ошибка (stop): Техпроцесс не найден!"}, {}},
        DoubleClickCase{"BlanksAlreadyRequested",
                        105,
                        "20",
                        103,
                        "insert into mnf_app.app_doc(id, id_jur_person, id_person, d_mnf, d_out, id_app_doc,"
                        " id_app_spec) values (590, 20, 30, '2026-03-01', '2026-03-05', 501, 701)",
                        {},
                        {"Ошибка (stop): Заявка на производство заготовок уже создана"},
                        {}},
        DoubleClickCase{"NoProcessForTheBlank", 110, "2", 0, "", {},
                        {"Ошибка (stop): Нет ТП для производства заготовок"}, {}},
        DoubleClickCase{"MaterialPurchaseExists",
                        106,
                        "50",
                        0,
                        "insert into stk_purchase.purchase_doc(id, id_person, d_in, id_app_doc, id_app_spec) values"
                        " (790, 30, '2026-03-01', 501, 701);"
                        "insert into stk_purchase.purchase_spec(id_purchase_doc, id_gds, cnt, cnt_need) values"
                        " (790, 101, 10, 10)",
                        {},
                        {"Ошибка (stop): Заявка на закупку МТР уже создана"},
                        {"закупка 790 по строке 701: 101 x 10/10, исп. 30, к 2026-03-01"}},
        DoubleClickCase{"PaintPurchaseExists",
                        104,
                        "4",
                        103,
                        "update stk_stocks.stock set count = 1 where id_ii = 103;"
                        "insert into stk_purchase.purchase_doc(id, id_person, d_in, id_app_doc, id_app_spec) values"
                        " (790, 30, '2026-03-01', 501, 701);"
                        "insert into stk_purchase.purchase_spec(id_purchase_doc, id_gds, cnt, cnt_need) values"
                        " (790, 103, 0.2, 0.2)",
                        {},
                        {"Ошибка (stop): Заявка на закупку краски уже создана"},
                        {"закупка 790 по строке 701: 103 x 0.2/0.2, исп. 30, к 2026-03-01"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProductionRequests, BothShortRaisesOnePurchaseAndASecondClickRefusesBoth) {
    line(701, 104, "40", 103);
    inRegister([&] {
        pickLine(701);
        clearStatements();
        // Both sides are short, so the click locks line and stock, and looks up an existing
        // purchase before raising each side. The material side raises document 801 with its line,
        // and the paint side adds its line to that same document. The purchase register is then
        // read once per message.
        f55().DBGridEh1.dblClick();
        // The writes first, then each step's list and message.
        EXPECT_EQ(statementTexts(), (Rows{q::lockLine, q::lockStock, q::purchaseFor, kPurchaseDoc,
                                          spec("101, 50, 801, 50"), q::purchaseFor, spec("103, 2, 801, 2"),
                                          kPurchaseList, kPurchaseList}));
        EXPECT_EQ(statements[5].params, (ParamValues{"701", "103"}));
        EXPECT_EQ(said(), (Rows{kMaterialCreated, kPaintCreated}));
        // The purchase register shows the new request.
        EXPECT_EQ(forms->Form60->purchase_doc.recordCount(), 1);

        // Cleared so the second click's messages stand alone.
        driver.messages.clear();
        clearStatements();
        f55().DBGridEh1.dblClick();
        // Both lookups now find purchase 801, so nothing is written and each side reports that its
        // request exists.
        EXPECT_EQ(writes(), Rows{});
        EXPECT_EQ(said(), (Rows{"Ошибка (stop): Заявка на закупку МТР уже создана",
                                "Ошибка (stop): Заявка на закупку краски уже создана"}));
    });
    EXPECT_EQ(followUps(), (Rows{"закупка 801 по строке 701: 101 x 50/50, исп. 30, к 2026-03-10",
                                 "закупка 801 по строке 701: 103 x 2/2, исп. 30, к 2026-03-10"}));
}

TEST_F(ProductionRequests, RegisterShowsLinesLeftToMakeUnlessAllIsTicked) {
    line(701, 104, "4", 103);
    line(702, 106, "5", 0, "5");  // made
    // 1 of 3 made, so "Сделать" shows 2.
    line(703, 111, "3", 0, "1");
    // Reads ids from the dataset row by row, in the grid's order.
    auto ids = [&] {
        Rows out;
        const ui::Grid& g = f55().DBGridEh1;
        for (int r = 0; r < g.rowCount(); ++r) out.push_back(f55().app_spec.textAt(r, f55().app_spec.fieldIndex("id")));
        return out;
    };
    inRegister([&] {
        EXPECT_EQ(f55().caption(), "Заявки в производство (55)");
        Rows titles;
        for (auto& col : f55().DBGridEh1.columns) titles.push_back(col.title);
        EXPECT_EQ(titles, (Rows{"Изделие", "Заявка", "Основание", "Готово", "Сделать", "Ед. изм.", "Резерв", "Краска",
                                "Потреб. краски", "Склад краска", "ТМЦ", "Потреб. ТМЦ", "Склад ТМЦ", "Принято"}));
        EXPECT_FALSE(f55().Button1.isVisible());
        EXPECT_FALSE(f55().CheckBox1.isChecked());
        EXPECT_EQ(ids(), (Rows{"703", "701"}));
        EXPECT_EQ(shown(703, "Сделать"), "2");
        EXPECT_EQ(shown(703, "ТМЦ"), "Лист 2 мм");
        EXPECT_EQ(shown(703, "Изделие"), "Полка малая");
        EXPECT_EQ(shown(703, "Ед. изм."), "шт");
        EXPECT_EQ(shown(701, "Краска"), "Эмаль RAL 5005");
        EXPECT_EQ(shown(701, "Принято"), "Нет");
        // Ticking shows fully made lines too and unticking hides them again. The last tick is left
        // on for the next opening.
        f55().CheckBox1.toggle();
        EXPECT_EQ(ids(), (Rows{"703", "702", "701"}));
        f55().CheckBox1.toggle();
        EXPECT_EQ(ids(), (Rows{"703", "701"}));
        f55().CheckBox1.toggle();
    });
    // Shown again, the register keeps the box as it was left.
    inRegister([&] {
        EXPECT_TRUE(f55().CheckBox1.isChecked());
        EXPECT_EQ(ids(), (Rows{"703", "702", "701"}));
        // Button4 closes the register.
        f55().Button4.click();
        EXPECT_FALSE(f55().isShowing());
    });
    EXPECT_EQ(writes(), Rows{});
}

TEST_F(ProductionRequests, DoubleClickOnAnEmptyRegisterDoesNothing) {
    line(702, 106, "5", 0, "5");
    inRegister([&] {
        // The only line is fully made, so nothing is listed.
        EXPECT_EQ(f55().DBGridEh1.rowCount(), 0);
        clearStatements();
        f55().DBGridEh1.dblClick();
    });
    // With no current line, the double click sends nothing at all.
    EXPECT_EQ(statementTexts(), Rows{});
    EXPECT_EQ(said(), Rows{});
}

// Another workstation acts after the register was opened; the double click decides on
// the rows as they are then.
TEST_F(ProductionRequests, StockReservedByAnotherUserAfterOpeningIsSeen) {
    line(701, 104, "4", 103);
    inRegister([&] {
        EXPECT_EQ(shown(701, "Склад ТМЦ"), "50");
        // Adds 28 to the reserve of both sheet rows: row 1 goes from 30 free to 2 and row 2 from
        // 20 to −8.
        db->exec(test::stockCorrection("update stk_stocks.stock set reserve = reserve + 28 where id_ii = 101"));  // 2 and -8 free
        pickLine(701);
        clearStatements();
        f55().DBGridEh1.dblClick();
    });
    // The register showed 50 free; 10 needed against -6 free now.
    EXPECT_EQ(writes(), (Rows{kPurchaseDoc, spec("101, 16, 801, 16")}));
    EXPECT_EQ(said(), Rows{kMaterialCreated});
    // Short, so the line is not taken and no issue row is written.
    EXPECT_EQ(lineState(701), (Table{{"false", "0"}}));
    EXPECT_EQ(issueRows(), Table{});
}

TEST_F(ProductionRequests, LineTakenOrRemovedByAnotherUserAfterOpeningIsRefused) {
    line(701, 104, "4", 103);
    line(702, 106, "5", 0);
    inRegister([&] {
        EXPECT_EQ(shown(701, "Резерв"), "Нет");
        auto other = otherClient();
        other->begin();
        TakeIntoWork(*other, TakeIntoWorkOptions::productionRequests(), 701, ".");
        other->commit();
        db->exec("delete from mnf_app.app_spec where id = 702");
        // The register has not been re-read, so it still shows the line as not reserved.
        EXPECT_EQ(shown(701, "Резерв"), "Нет");
        clearStatements();
        f55().DBGridEh1.dblClick();
        EXPECT_EQ(said(), Rows{"Ошибка (stop): Позиция уже в работе!"});

        driver.messages.clear();
        pickLine(702);
        f55().DBGridEh1.dblClick();
        EXPECT_EQ(said(), Rows{"Ошибка (stop): Запись удалена другим пользователем. Откройте список заново."});
    });
    // Neither refused click writes anything.
    EXPECT_EQ(writes(), Rows{});
    // Reserved once: by the other user.
    // The sheet from the raw-materials warehouse only, where it lies free; the blanks'
    // warehouse keeps its 20 free.
    EXPECT_EQ(reserves(), (Table{{"1", "101", "40", "20"}, {"2", "101", "20", "0"}, {"3", "103", "10", "1.2"},
                                 {"4", "102", "5", "0"},   {"5", "113", "10", "0"}}));
    EXPECT_EQ(test::reservationRows(*db, "app_spec:701"), (Rows{"1:10.00", "3:1.20"}));
    EXPECT_EQ(test::rowsOffTheirMovements(*db), Rows{});
    EXPECT_EQ(issueRows().size(), 2u);
}

// Another workstation holds the line (its own action on it, still running): the double click
// does not freeze the register until the other one is done, it says so and writes nothing;
// repeated once the other has finished, it takes the line.
TEST_F(ProductionRequests, ALineAnotherWorkstationHoldsIsRefusedAtOnceAndTakenWhenRepeated) {
    line(701, 104, "4", 103);
    // A short lock timeout makes the click on a locked line fail within 300 ms instead of waiting
    // for the other user.
    forms->DataModule6->ADO_DB.setLockTimeout(std::chrono::milliseconds(300));
    test::OtherUser other(*db);
    inRegister([&] {
        pickLine(701);
        other.hold("select * from mnf_app.app_spec where id = 701 for update");
        clearStatements();
        f55().DBGridEh1.dblClick();
        EXPECT_EQ(said(), Rows{"Ошибка (stop): Запись занята другим пользователем. Повторите действие позже."});
        EXPECT_EQ(writes(), Rows{});
        EXPECT_EQ(lineState(701), (Table{{"false", "0"}}));
        EXPECT_EQ(issueRows(), Table{});
        EXPECT_EQ(reserves(), kUntouchedStock);
        EXPECT_EQ(f55().app_spec.field("id").asInteger(), 701);  // still on the line, ready to repeat

        other.release();
        driver.messages.clear();
        // Repeated on the same current line once the lock is gone, the click takes the line.
        f55().DBGridEh1.dblClick();
        EXPECT_EQ(said(), Rows{});
        EXPECT_EQ(shown(701, "Резерв"), "Да");
    });
    EXPECT_EQ(lineState(701), (Table{{"true", "1"}}));
    EXPECT_EQ(issueRows().size(), 2u);
}

TEST_F(ProductionRequests, TwoLinesNeverReserveTogetherMoreThanIsFree) {
    // Ограда takes one pipe a piece; 10 pipes are free, each line wants 6.
    line(701, 114, "6", 0);
    line(702, 114, "6", 0);
    inRegister([&] {
        EXPECT_EQ(shown(701, "Склад ТМЦ"), "10");
        EXPECT_EQ(shown(702, "Склад ТМЦ"), "10");
        auto other = otherClient();
        other->begin();
        TakeIntoWorkResult theirs = TakeIntoWork(*other, TakeIntoWorkOptions::productionRequests(), 701, ".");
        other->commit();
        // The other client reserved 6 of the 10 pipes, leaving 4.
        EXPECT_TRUE(theirs.reserved);
        pickLine(702);
        clearStatements();
        f55().DBGridEh1.dblClick();
    });
    EXPECT_EQ(writes(), (Rows{"INSERT INTO stk_purchase.purchase_doc(id_person, d_in, id_app_doc, id_app_spec)VALUES(30, "
                              "'10.03.2026',501,702) returning id",
                              spec("113, 2, 801, 2")}));
    EXPECT_EQ(said(), Rows{kMaterialCreated});
    EXPECT_EQ(db->rows("select id::text, accept::text from mnf_app.app_spec order by id"),
              (Table{{"701", "true"}, {"702", "false"}}));
    // Only the first line's 6 is reserved on the pipe row.
    EXPECT_EQ(db->value("select trim_scale(reserve)::text from stk_stocks.stock where id = 5"), "6");
}

// Two workstations at the same moment: the second waits for the first's locks and then
// decides on what the first left.
class TakingAtOnce : public ProductionRequests {
protected:
    // Runs `second` on another connection while `first` holds its transaction open, lets
    // `first` commit once the second is seen waiting for a lock, and returns the second's result.
    TakeIntoWorkResult whileFirstHolds(long long first, long long second, TakeIntoWorkResult& firstResult) {
        // Two fresh clients: a keeps the first take's transaction open while b runs the second
        // take on another thread.
        auto a = otherClient(), b = otherClient();
        a->begin();
        firstResult = TakeIntoWork(*a, TakeIntoWorkOptions::productionRequests(), first, ".");
        auto pending = std::async(std::launch::async, [&] {
            b->begin();
            TakeIntoWorkResult r = TakeIntoWork(*b, TakeIntoWorkOptions::productionRequests(), second, ".");
            b->commit();
            return r;
        });
        bool waited = false;
        // Polls every 10 ms, for up to 500 tries (5 s), until exactly one session of the database
        // waits on a lock, taken as b blocked behind a.
        for (int i = 0; i < 500 && !waited; ++i) {
            waited = db->value("select count(*) from pg_stat_activity where datname = current_database() and"
                               " wait_event_type = 'Lock'") == "1";
            if (!waited) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_TRUE(waited) << "the second workstation did not wait for the first";
        // b must still be running when the wait is seen, so it is a's commit that lets it go on.
        EXPECT_NE(pending.wait_for(std::chrono::milliseconds(0)), std::future_status::ready);
        a->commit();
        // Any exception thrown on b's thread is rethrown here by get().
        return pending.get();
    }
};

TEST_F(TakingAtOnce, SecondLineSeesTheStockTheFirstReserved) {
    line(701, 114, "6", 0);
    line(702, 114, "6", 0);
    TakeIntoWorkResult first;
    TakeIntoWorkResult second = whileFirstHolds(701, 702, first);
    EXPECT_TRUE(first.reserved);
    // After the first line's 6, b sees 4 pipes left and raises a purchase of 2 instead of
    // reserving.
    EXPECT_FALSE(second.reserved);
    EXPECT_TRUE(second.materialPurchased);
    EXPECT_EQ(db->value("select trim_scale(reserve)::text from stk_stocks.stock where id = 5"), "6");
    EXPECT_EQ(followUps(), Rows{"закупка 801 по строке 702: 113 x 2/2, исп. 30, к 2026-03-10"});
}

TEST_F(TakingAtOnce, SameLineIsReservedOnce) {
    line(701, 114, "6", 0);
    TakeIntoWorkResult first;
    TakeIntoWorkResult second = whileFirstHolds(701, 701, first);
    EXPECT_TRUE(first.reserved);
    EXPECT_FALSE(second.reserved);
    // The same line, read after the first commit, is refused as already in work with a single
    // error step.
    ASSERT_EQ(second.steps.size(), 1u);
    EXPECT_EQ(second.steps[0].message, "Позиция уже в работе!");
    EXPECT_TRUE(second.steps[0].isError);
    EXPECT_EQ(db->value("select trim_scale(reserve)::text from stk_stocks.stock where id = 5"), "6");
    // Only the first take wrote an issue row.
    EXPECT_EQ(db->value("select count(*) from stk_stocks.spec_out"), "1");
}

// The reserve window takes lines into work with the same action: whole needs instead of
// shortages, its own empty-list case and lists to re-open.
TEST_F(ProductionRequests, ReserveWindowOptionsRaiseWholeNeedsAndNameTheirLists) {
    const TakeIntoWorkOptions reserve = TakeIntoWorkOptions::reserveWindow();
    // After a reserve the window re-opens its lines list, while the purchase and blanks steps
    // below re-open current production.
    EXPECT_EQ(reserve.afterReserve, RequestList::Lines);
    line(701, 104, "4", 103);   // sheet covered (10 of 50), paint short below
    line(702, 105, "20", 103);  // blanks short (8 of 5), paint covered
    db->exec(test::stockCorrection("update stk_stocks.stock set count = 1 where id_ii = 103"));
    Connection& c = forms->DataModule6->ADO_DB;
    // Each step as its list to re-open, then "!" for an error, then its message.
    auto steps = [](const TakeIntoWorkResult& r) {
        Rows out;
        for (auto& s : r.steps)
            out.push_back(std::to_string(int(s.reopen)) + (s.isError ? " ! " : " ") + s.message);
        return out;
    };
    const std::string production = std::to_string(int(RequestList::CurrentProduction));

    c.begin();
    // With no line, the reserve window reports a zero need, while the register's options report
    // nothing.
    EXPECT_EQ(steps(TakeIntoWork(c, reserve, 0, ".")), Rows{"0 ! Потребность ТМЦ не может быть 0"});
    EXPECT_EQ(steps(TakeIntoWork(c, TakeIntoWorkOptions::productionRequests(), 0, ".")), Rows{});
    // The covered sheet and the short paint are both raised in full: 10 of the sheet and 1,2 of
    // the paint.
    EXPECT_EQ(steps(TakeIntoWork(c, reserve, 701, ".")),
              (Rows{production + " Создана заявка на закупку МТР", production + " Создана заявка на закупку краски"}));
    // The blanks are raised as the whole 8, not the 3 short, and the paint as 1 although 1 is
    // free.
    EXPECT_EQ(steps(TakeIntoWork(c, reserve, 702, ".")),
              (Rows{production + " Создана заявка на производство заготовок", production + " Создана заявка на закупку краски"}));
    c.commit();
    // One purchase per line, 801 and 802, both in one transaction; the blanks request takes 601.
    EXPECT_EQ(followUps(),
              (Rows{"заготовки 601 по строке 702 заявки 501: 102 x 8, материал 108, себест. 95, краска 0, клиент 20, "
                    "отв. 30, 2026-03-10 - 2026-03-20",
                    "закупка 801 по строке 701: 101 x 10/10, исп. 30, к 2026-03-10",
                    "закупка 801 по строке 701: 103 x 1.2/1.2, исп. 30, к 2026-03-10",
                    "закупка 802 по строке 702: 103 x 1/1, исп. 30, к 2026-03-10"}));
    // Raising requests does not take either line into work.
    EXPECT_EQ(db->rows("select accept::text from mnf_app.app_spec where id in (701, 702) order by id"),
              (Table{{"false"}, {"false"}}));
}

TEST(RequestAmounts, ShortagesAreRoundedToTenThousandthsTiesToEven) {
    using namespace request_amounts;
    struct Case {
        const char* need;
        const char* free;
        const char* shortage;
    };
    // Amounts are held as integer millionths. The difference is rounded to four decimals with ties
    // to even, and shown with a comma and no trailing zeros.
    for (const Case& c : std::vector<Case>{{"10.0000", "9.999960", "0"},
                                           {"10.0000", "9.999950", "0"},  // 0,00005: to the even 0
                                           {"10.0000", "9.999850", "0,0002"},  // 0,00015: to the even 0,0002
                                           {"10.0000", "9.999940", "0,0001"},
                                           {"12.5000", "", "12,5"},
                                           {"1.2000", "-8.000000", "9,2"},
                                           {"3.0000", "5.000000", "-2"}}) {
        // Each case's operands appear in the failure output, since the loop shares one assertion.
        SCOPED_TRACE(std::string(c.need) + " - " + c.free);
        EXPECT_EQ(shownAmount(roundToTenThousandths(parseMillionths(c.need) - parseMillionths(c.free))), c.shortage);
    }
}

} // namespace
} // namespace velt
