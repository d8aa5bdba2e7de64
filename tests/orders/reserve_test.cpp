/*
 * Exercises the current-production list, the reserve window and the register against a small
 * seeded plant with one customer request, 501. Reserve seeds departments, items, processes and
 * stock, and sets the sequences so new ids are known: the next request is 601 and the next
 * purchase document 801. line() adds request lines, and inReserve opens a product's reserve window
 * by a double click in the list. Checks compare the statements written, the lists re-opened, the
 * messages shown and the reserve and state columns. Differences runs each of its cases once in the
 * register and once in the reserve window.
 */
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "data/query.h"
#include "orders/current_production.h"
#include "orders/production_requests.h"
#include "orders/request_actions.h"
#include "orders/reserve.h"
#include "tests/reference/reference_fixture.h"

namespace velt {
namespace {

using Rows = std::vector<std::string>;
using Table = std::vector<Rows>;

// The exact text that re-opens the current-production list; listOf compares whole texts against
// it.
const char* const kProductionList = "select * from mnf_app.v_app_spec vas where cnt_done >0";
const char* const kSpecOut =
    "INSERT INTO stk_stocks.spec_out(id_gds, id_stock_out, cnt_gds, price, d_datetime, accept, id_app_doc, "
    "id_app_spec) VALUES(";
const char* const kPurchaseDoc =
    "INSERT INTO stk_purchase.purchase_doc(id_person, d_in, id_app_doc, id_app_spec)VALUES(30, '10.03.2026',501,701) "
    "returning id";
const char* const kBlanksDoc =
    "INSERT INTO mnf_app.app_doc(id_jur_person, id_person, d_mnf, d_out, id_app_doc, id_app_spec)VALUES(20, 30, "
    "'10.03.2026', '20.03.2026',501,701) returning id";
// Written in the form said() produces: caption, icon, then text.
const char* const kMaterialCreated = "Сообщение (information): Создана заявка на закупку МТР";
const char* const kPaintCreated = "Сообщение (information): Создана заявка на закупку краски";
const char* const kBlanksCreated = "Сообщение (information): Создана заявка на производство заготовок";

// Values in the order id_gds, cnt, id_purchase_doc, cnt_need, so spec("101, 10, 801, 10") means 10
// sheets needed and 10 bought on document 801.
std::string spec(const std::string& values) {
    return "INSERT INTO stk_purchase.purchase_spec(id_gds, cnt, id_purchase_doc, cnt_need)VALUES(" + values + ")";
}
std::string blankLine(const std::string& values) {
    return "INSERT INTO mnf_app.app_spec(id_ii, cnt, id_app_doc, id_ral, id_gds, price, cost_price)VALUES(" + values +
           ")";
}
std::string issueRow(const std::string& values) {
    return std::string(kSpecOut) + values + ", now()::t_datetime, false, 501, 701)";
}

// The lists a statement re-opens, by name; other statements are none of them.
std::string listOf(const std::string& text) {
    if (text == kProductionList) return "current production";
    if (text == "select * from mnf_app.v_app_spec55") return "register";
    if (text.starts_with("SELECT as1.id, as1.cnt-as1.done")) return "lines of the product";
    if (text.starts_with("SELECT distinct pd.*")) return "purchase requests";
    return {};
}

// A plant with a raw-materials and a blanks warehouse, a bought sheet, a blank made of a
// bought pipe, a paint, the products made of them, stock and one request from a customer.
class Reserve : public test::ReferenceTest {
protected:
    void SetUp() override {
        ReferenceTest::SetUp();
        // Department 10 is the raw-materials warehouse and 11 the blanks warehouse.
        db->exec("insert into cmn_department.department(id, s_caption, s_description, id_parent, type, s_type) values"
                 " (10, 'Склад сырья', '', 0, 2, 'Склад сырья'), (11, 'Склад заготовок', '', 0, 1, 'Склад заготовок')");
        db->exec("insert into cmn_contractor.jur_person(id, s_caption, s_full_caption) values"
                 " (20, 'Заказчик', 'ООО «Заказчик»')");
        db->exec("insert into cmn_contractor.person(id, s_caption) values (30, 'Петров П. П.')");
        // massa is what one product needs of its material and ral_cons the paint per piece: a Рама
        // takes 2.5 sheets and 0.3 paint, and a Кронштейн takes 0.4 blanks and 0.05 paint.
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
                 " (109, 'Бак', 0, 2, 1, 1, 0, 0, false, 0, 4, 0)");
        // Стойка (107) has no process.
        db->exec("insert into mnf_proc_tech.proc_tech(id, s_caption, id_inventory_items, id_gds) values"
                 " (201, 'Рама', 104, 101), (202, 'Кронштейн', 105, 102), (203, 'Полка', 106, 101),"
                 " (204, 'Заготовка', 102, 108), (205, 'Бак', 109, 101)");
        // The sheet lies in both warehouses: 30 and 20 free, 50 in all.
        db->exec("select stk_stocks.set_move_cause('correction', null, null);"
                 "insert into stk_stocks.stock(id, id_stock, id_ii, id_ral, count, reserve, price) values"
                 " (1, 10, 101, 0, 40, 10, 80), (2, 11, 101, 0, 20, 0, 80), (3, 10, 103, 0, 10, 0, 300),"
                 " (4, 11, 102, 0, 5, 0, 95)");
        // The request all lines belong to, for contractor 20 and person 30.
        db->exec("insert into mnf_app.app_doc(id, id_jur_person, id_person, d_mnf, d_out) values"
                 " (501, 20, 30, '2026-03-10', '2026-03-20')");
        // With setval to 600 the next id taken is 601, and likewise 901 and 801 below.
        db->exec("select setval('mnf_app.app_doc_id_seq', 600)");
        db->exec("select setval('mnf_app.app_spec_id_seq', 900)");
        db->exec("select setval('stk_purchase.purchase_doc_id_seq', 800)");
    }

    TForm46& f46() { return *forms->Form46; }
    TForm48& f48() { return *forms->Form48; }
    TForm55& f55() { return *forms->Form55; }
    // The request-lines query the reserve window filters; the tests check whether it is open and
    // filtered.
    Query& lines() { return forms->DataModule6->app_spec; }

    // A line of request 501 as sales enter it.
    void line(long long id, long long product, const std::string& cnt, long long paint, const std::string& done = "0") {
        // The process material comes from the product's first process by id, or 0 when it has none
        // (Стойка). cnt and done are placed into the SQL as written.
        db->exec("insert into mnf_app.app_spec(id, id_app_doc, id_ii, cnt, done, id_ral, id_gds, price, cost_price)"
                 " select " + std::to_string(id) + ", 501, " + std::to_string(product) + ", " + cnt + ", " + done +
                 ", " + std::to_string(paint) +
                 ", coalesce((select id_gds from mnf_proc_tech.proc_tech where id_inventory_items = " +
                 std::to_string(product) + " order by id limit 1), 0), 100, 0");
    }

    // The current-production list from the main menu; `inReserve` acts in the reserve window
    // of `product`, opened by a double click on its row.
    void inReserve(long long product, const std::function<void()>& inReserve,
                   const std::function<void()>& inList = {}) {
        // inList runs after the reserve window has closed, still inside the list, so it sees the
        // list as it was reloaded.
        fromMenu(forms->Form1->N25, "TForm46", [&] {
            ASSERT_TRUE(f46().DBGridEh1.findRow("id_ii", std::to_string(product))) << product;
            whenShown("TForm48", inReserve);
            f46().DBGridEh1.dblClick();
            if (inList) inList();
        });
    }
    // Reads the current row only, by column title.
    std::string cell(const ui::Grid& grid, const std::string& title) {
        return grid.cellText(grid.currentRow(), grid.columnByTitle(title));
    }
    Rows column(const ui::Grid& grid, const std::string& title) {
        Rows out;
        for (int r = 0; r < grid.rowCount(); ++r) out.push_back(grid.cellText(r, grid.columnByTitle(title)));
        return out;
    }
    Rows titles(const ui::Grid& grid) {
        Rows out;
        for (auto& c : grid.columns) out.push_back(c.title);
        return out;
    }
    // The messages shown: "caption (icon): text".
    Rows said() const {
        Rows out;
        for (auto& m : driver.messages)
            out.push_back(m.caption +
                          (m.icon == ui::Icon::Stop ? " (stop): "
                                                    : m.icon == ui::Icon::Information ? " (information): " : " (other): ") +
                          m.text);
        return out;
    }
    // Keeps the order in which the statements ran, so two re-opens of one list appear twice.
    Rows reopened() const {
        Rows out;
        for (auto& s : statements)
            if (auto name = listOf(s.text); !name.empty()) out.push_back(name);
        return out;
    }
    Table lineState(long long id) {
        return db->rows("select accept::text, state::text from mnf_app.app_spec where id = " + std::to_string(id));
    }
    // One row per stock row, in id order, with trailing zeros dropped.
    Table reserves() {
        return db->rows("select id::text, trim_scale(reserve)::text from stk_stocks.stock order by id");
    }
    // A second connection, for work done at another workstation while a window is open.
    std::unique_ptr<Connection> otherClient() {
        auto c = std::make_unique<Connection>();
        c->connect(db->params("velt_test", "velt-test"));
        return c;
    }
};

// The seeded reserves: only stock row 1 holds 10, and the other rows hold none.
const Table kNoReserve{{"1", "10"}, {"2", "0"}, {"3", "0"}, {"4", "0"}};

TEST_F(Reserve, CurrentProductionListsProductsLeftToMakeAndOpensTheReserveOfOne) {
    line(701, 104, "4", 103);
    line(702, 104, "6", 103, "2");
    line(703, 104, "3", 103, "3");  // made
    line(704, 105, "20", 103);
    line(705, 106, "5", 0, "5");  // Полка: everything made
    EXPECT_TRUE(forms->Form1->N25.isEnabled());
    EXPECT_FALSE(lines().isFiltered());
    fromMenu(forms->Form1->N25, "TForm46", [&] {
        const ui::Grid& g = f46().DBGridEh1;
        EXPECT_EQ(f46().caption(), "Текущее производство (46)");
        EXPECT_EQ(titles(g), (Rows{"Продукция", "Цвет", "ТМЦ", "Всего", "Готово", "Сделать", "Ед. изм.",
                                   "Потребность", "Склад"}));
        EXPECT_EQ(column(g, "Продукция"), (Rows{"Кронштейн", "Рама сварная"}));
        EXPECT_EQ(column(g, "Цвет"), (Rows{"Эмаль RAL 5005", "Эмаль RAL 5005"}));
        EXPECT_EQ(column(g, "ТМЦ"), (Rows{"Заготовка кронштейна", "Лист 2 мм"}));
        // Рама totals its open lines, 4 + 6 = 10, with 2 done and 8 left to make.
        EXPECT_EQ(column(g, "Всего"), (Rows{"20", "10"}));  // over the open lines
        EXPECT_EQ(column(g, "Готово"), (Rows{"0", "2"}));
        EXPECT_EQ(column(g, "Сделать"), (Rows{"20", "8"}));
        EXPECT_EQ(column(g, "Ед. изм."), (Rows{"шт", "шт"}));
        // The need is left to make times massa: 8 × 2.5 = 20 sheets for Рама and 20 × 0.4 = 8
        // blanks for Кронштейн.
        EXPECT_EQ(column(g, "Потребность"), (Rows{"8", "20"}));
        // Free stock: sheets (40 − 10) + 20 = 50; blanks 5.
        EXPECT_EQ(column(g, "Склад"), (Rows{"5", "50"}));

        clearStatements();
        f46().Button1.click();  // "Краска" does nothing
        EXPECT_EQ(statementTexts(), Rows{});

        ASSERT_TRUE(f46().DBGridEh1.findRow("ii_s_caption", "Рама сварная"));
        whenShown("TForm48", [&] {
            const ui::Grid& r = f48().DBGridEh1;
            EXPECT_EQ(f48().caption(), "Резерв ТМЦ (48)");
            EXPECT_EQ(titles(r), (Rows{"Заявка", "Готово", "Сделать", "Ед. изм.", "Резерв", "Краска", "Потреб. краски",
                                       "Склад краска", "Потреб. ТМЦ", "Склад ТМЦ", "Основание"}));
            EXPECT_TRUE(lines().isFiltered());
            // Only the lines of the product with something left to make.
            EXPECT_EQ(column(r, "Сделать"), (Rows{"4", "4"}));
            EXPECT_EQ(column(r, "Готово"), (Rows{"2", "0"}));
            // Per line the need uses the line's whole count: 6 × 2.5 = 15 and 4 × 2.5 = 10, and
            // for paint 6 × 0.3 = 1.8 and 4 × 0.3 = 1.2.
            EXPECT_EQ(column(r, "Потреб. ТМЦ"), (Rows{"15", "10"}));
            EXPECT_EQ(column(r, "Склад ТМЦ"), (Rows{"50", "50"}));
            EXPECT_EQ(column(r, "Потреб. краски"), (Rows{"1,8", "1,2"}));
            EXPECT_EQ(column(r, "Склад краска"), (Rows{"10", "10"}));
            EXPECT_EQ(column(r, "Резерв"), (Rows{"Нет", "Нет"}));
            EXPECT_EQ(f48().DBEdit1.shownText(), "Рама сварная");
            EXPECT_EQ(f48().DBEdit2.shownText(), "Лист 2 мм");
            EXPECT_EQ(f48().defaultButton, &f48().Button1);
            f48().Button4.click();
            EXPECT_FALSE(f48().isShowing());
        });
        clearStatements();
        f46().DBGridEh1.dblClick();
        ASSERT_EQ(statements.size(), 1u);
        EXPECT_EQ(listOf(statements[0].text), "lines of the product");
        // The product id is bound twice into the lines statement.
        EXPECT_EQ(statements[0].params, (ParamValues{"104", "104"}));
        // Closed and unfiltered once the reserve window is gone.
        EXPECT_FALSE(lines().isActive());
        EXPECT_FALSE(lines().isFiltered());
    });
    // The list's own query is closed once the list has gone, and nothing was written.
    EXPECT_FALSE(f46().app_spec.isActive());
    EXPECT_EQ(writes(), Rows{});
}

// With every line made the list is empty, and a double click with no row opens no window and runs
// no statement.
TEST_F(Reserve, NothingLeftToMakeListsNothingAndTheDoubleClickOpensNothing) {
    line(705, 106, "5", 0, "5");
    fromMenu(forms->Form1->N25, "TForm46", [&] {
        EXPECT_EQ(f46().DBGridEh1.rowCount(), 0);
        clearStatements();
        f46().DBGridEh1.dblClick();
        EXPECT_FALSE(f48().isShowing());
    });
    EXPECT_EQ(statementTexts(), Rows{});
    EXPECT_FALSE(lines().isActive());
}

TEST_F(Reserve, CoveredLineIsReservedAndTheLinesComeBackAtTheirRecord) {
    line(701, 104, "4", 103);
    line(702, 104, "2", 103);
    inReserve(104, [&] {
        ASSERT_TRUE(f48().DBGridEh1.findRow("id", "701"));
        int row = f48().DBGridEh1.currentRow();
        EXPECT_EQ(row, 1);
        clearStatements();
        f48().DBGridEh1.dblClick();
        // Reserving reloads the lines but keeps the current row and the record on 701.
        EXPECT_EQ(f48().DBGridEh1.currentRow(), row);
        EXPECT_EQ(lines().field("id").asInteger(), 701);
        EXPECT_EQ(cell(f48().DBGridEh1, "Резерв"), "Да");
        EXPECT_EQ(cell(f48().DBGridEh1, "Склад ТМЦ"), "40");  // 20 free in each warehouse now
        EXPECT_TRUE(lines().isFiltered());
    });
    EXPECT_EQ(reopened(), Rows{"lines of the product"});
    EXPECT_EQ(said(), Rows{});
    EXPECT_EQ(lineState(701), (Table{{"true", "1"}}));
    EXPECT_EQ(lineState(702), (Table{{"false", "0"}}));
    // Held on the raw-materials warehouse's row alone.
    EXPECT_EQ(reserves(), (Table{{"1", "20"}, {"2", "0"}, {"3", "1.2"}, {"4", "0"}}));
    // One issue row for the sheet and one for the paint.
    EXPECT_EQ(db->value("select count(*) from stk_stocks.spec_out where id_app_spec = 701"), "2");
}

TEST_F(Reserve, RequestForBlanksReopensTheCurrentProductionListAtItsRecord) {
    line(700, 109, "2", 0);
    line(701, 105, "20", 0);
    line(702, 104, "4", 103);
    inReserve(
        105,
        [&] {
            EXPECT_EQ(f46().app_spec.recNo(), 2);
            clearStatements();
            f48().Button1.click();
            // The new blank line is a product of its own now, listed before Кронштейн.
            EXPECT_EQ(column(f46().DBGridEh1, "Продукция"),
                      (Rows{"Бак", "Заготовка кронштейна", "Кронштейн", "Рама сварная"}));
            // After the list re-opens with the new blank product in it, the record number is 2
            // again.
            EXPECT_EQ(f46().app_spec.recNo(), 2);
        },
        [&] { EXPECT_EQ(f46().DBGridEh1.rowCount(), 4); });
    EXPECT_EQ(reopened(), Rows{"current production"});
    // 20 × 0.4 = 8 blanks are requested in full, although 5 are in stock; 108 is the blank's own
    // process material and 95 its cost.
    EXPECT_EQ(writes(), (Rows{kBlanksDoc, blankLine("102, 8, 601, 0,108, 0, 95")}));
    EXPECT_EQ(said(), Rows{kBlanksCreated});
    EXPECT_EQ(lineState(701), (Table{{"false", "0"}}));
    // Requesting blanks reserves nothing.
    EXPECT_EQ(reserves(), kNoReserve);
}

// Another workstation acts between the reserve window's load and the click; the click
// decides on the rows as they are then.
TEST_F(Reserve, WorkOfAnotherUserAfterOpeningIsSeen) {
    line(701, 104, "4", 103);
    line(702, 106, "5", 0);
    inReserve(104, [&] {
        EXPECT_EQ(cell(f48().DBGridEh1, "Резерв"), "Нет");
        auto other = otherClient();
        other->begin();
        // The other client takes 701 into work and commits before the click, so the app finds it
        // already taken.
        EXPECT_TRUE(TakeIntoWork(*other, TakeIntoWorkOptions::reserveWindow(), 701, ".").reserved);
        other->commit();
        clearStatements();
        f48().Button1.click();
        EXPECT_EQ(said(), Rows{"Ошибка (stop): Позиция уже в работе!"});
        EXPECT_EQ(writes(), Rows{});
    });
    driver.messages.clear();
    inReserve(106, [&] {
        // After Рама the sheet rows hold 20 each free, 40 in all.
        EXPECT_EQ(cell(f48().DBGridEh1, "Склад ТМЦ"), "40");  // 20 and 20 free after Рама
        // Raises the reserve of both sheet rows by 28 after the window loaded, so fewer than the 6
        // needed remain free at the click.
        db->exec(test::stockCorrection("update stk_stocks.stock set reserve = reserve + 28 where id_ii = 101"));
        clearStatements();
        f48().Button1.click();
    });
    // Shown covered (6 of 40 free), short now: the whole need is bought.
    EXPECT_EQ(writes(), (Rows{"INSERT INTO stk_purchase.purchase_doc(id_person, d_in, id_app_doc, id_app_spec)VALUES(30, "
                              "'10.03.2026',501,702) returning id",
                              spec("101, 6, 801, 6")}));
    EXPECT_EQ(said(), Rows{kMaterialCreated});
    EXPECT_EQ(lineState(702), (Table{{"false", "0"}}));
    // Only the other client's two issue rows exist; the click added none.
    EXPECT_EQ(db->value("select count(*) from stk_stocks.spec_out"), "2");  // the other user's two rows
}

// Where the two windows differ, on one plant: each case runs in the register and in the
// reserve window.
struct Outcome {
    Rows writes;
    Rows reopened;
    Rows said;
};
struct DifferenceCase {
    const char* name;
    long long product;
    const char* cnt;
    long long paint;
    const char* before;
    Outcome inRegister, inReserve;
};
enum class Window { Register, Reserve };

// Lets gtest print a case by its name in failure messages.
void PrintTo(const DifferenceCase& c, std::ostream* os) { *os << c.name; }

// Each value pairs a case with the window it runs in, so every case runs twice.
class Differences : public Reserve, public ::testing::WithParamInterface<std::tuple<DifferenceCase, Window>> {};

TEST_P(Differences, TakingLine701) {
    const auto& [c, window] = GetParam();
    line(701, c.product, c.cnt, c.paint);
    if (*c.before) db->exec(test::stockCorrection(c.before));
    if (window == Window::Register) {
        fromMenu(forms->Form1->N26, "TForm55", [&] {
            ASSERT_TRUE(f55().DBGridEh1.findRow("id", "701"));
            clearStatements();
            f55().DBGridEh1.dblClick();
        });
    } else {
        inReserve(c.product, [&] {
            // The reserve window may list no line, as for Стойка; Button1 is then clicked with no
            // row picked.
            if (f48().DBGridEh1.rowCount() > 0) {
                ASSERT_TRUE(f48().DBGridEh1.findRow("id", "701"));
            }
            clearStatements();
            f48().Button1.click();
        });
    }
    // Picks the expectations that belong to the window just used.
    const Outcome& o = window == Window::Register ? c.inRegister : c.inReserve;
    EXPECT_EQ(writes(), o.writes);
    EXPECT_EQ(reopened(), o.reopened);
    EXPECT_EQ(said(), o.said);
    // Whichever window ran, the lines query ends closed and unfiltered.
    EXPECT_FALSE(lines().isActive());
    EXPECT_FALSE(lines().isFiltered());
}

const Rows kReserveRama{issueRow("101, 0, 10, 80"), issueRow("103, 0, 1.2, 300"),
                        "UPDATE mnf_app.app_spec SET accept=true, state=1 WHERE id=701",
                        "select stk_stocks.reserve('app_spec:701', '101'::numeric, '0'::numeric, '10.0000'::numeric, "
                        "'material', 'take', '701'::bigint, '701'::bigint)",
                        "select stk_stocks.reserve('app_spec:701', '103'::numeric, '0'::numeric, '1.2000'::numeric, "
                        "'material', 'take', '701'::bigint, '701'::bigint)"};

// Combine crosses every case with both windows.
INSTANTIATE_TEST_SUITE_P(
    BothWindows, Differences,
    ::testing::Combine(
        ::testing::Values(
            // Рама, 10 of 50 sheets and 1,2 of 10 paint: reserved in both; each re-opens its lines.
            DifferenceCase{"Covered", 104, "4", 103, "", {kReserveRama, {"register"}, {}},
                           {kReserveRama, {"lines of the product"}, {}}},
            // Стойка has no process: the register shows the line, the reserve window none.
            DifferenceCase{"NoLineShown",
                           107,
                           "5",
                           0,
                           "",
                           {{}, {}, {"Ошибка (stop): Техпроцесс не найден!"}},
                           {{}, {}, {"Ошибка (stop): Потребность ТМЦ не может быть 0"}}},
            // Полка, 60 needed, 50 free: the shortage, or the whole need.
            DifferenceCase{"MaterialShort",
                           106,
                           "50",
                           0,
                           "",
                           {{kPurchaseDoc, spec("101, 10, 801, 10")}, {"purchase requests"}, {kMaterialCreated}},
                           {{kPurchaseDoc, spec("101, 60, 801, 60")}, {"current production"}, {kMaterialCreated}}},
            // 60 needed, 59,99996 free: the shortage rounds to 0; the whole need does not.
            DifferenceCase{"ShortageBelowHalfATenThousandth",
                           106,
                           "50",
                           0,
                           "update stk_stocks.stock set count = 29.99996 where id = 2",
                           {{}, {}, {}},
                           {{kPurchaseDoc, spec("101, 60, 801, 60")}, {"current production"}, {kMaterialCreated}}},
            // Рама with the sheet covered and 1 of 1,2 paint: the reserve window buys the sheet too.
            DifferenceCase{"OnlyPaintShort",
                           104,
                           "4",
                           103,
                           "update stk_stocks.stock set count = 1 where id_ii = 103",
                           {{kPurchaseDoc, spec("103, 0.2, 801, 0.2")}, {"purchase requests"}, {kPaintCreated}},
                           {{kPurchaseDoc, spec("101, 10, 801, 10"), spec("103, 1.2, 801, 1.2")},
                            {"current production", "current production"},
                            {kMaterialCreated, kPaintCreated}}},
            // Кронштейн, 8 of 5 blanks, 1 of 10 paint: the reserve window buys the paint too.
            DifferenceCase{"OnlyBlankShort",
                           105,
                           "20",
                           103,
                           "",
                           {{kBlanksDoc, blankLine("102, 3, 601, 0,108, 0, 95")}, {"register"}, {kBlanksCreated}},
                           {{kBlanksDoc, blankLine("102, 8, 601, 0,108, 0, 95"), kPurchaseDoc, spec("103, 1, 801, 1")},
                            {"current production", "current production"},
                            {kBlanksCreated, kPaintCreated}}},
            // A purchase of the sheet raised before: refused in both, per item.
            DifferenceCase{"MaterialPurchaseExists",
                           106,
                           "50",
                           0,
                           "insert into stk_purchase.purchase_doc(id, id_person, d_in, id_app_doc, id_app_spec) values"
                           " (790, 30, '2026-03-01', 501, 701);"
                           "insert into stk_purchase.purchase_spec(id_purchase_doc, id_gds, cnt, cnt_need) values"
                           " (790, 101, 10, 10)",
                           {{}, {}, {"Ошибка (stop): Заявка на закупку МТР уже создана"}},
                           {{}, {}, {"Ошибка (stop): Заявка на закупку МТР уже создана"}}}),
        ::testing::Values(Window::Register, Window::Reserve)),
    [](const auto& info) {
        // Names each run after its case, with the window as a suffix, such as "Covered_Register".
        return std::string(std::get<0>(info.param).name) +
               (std::get<1>(info.param) == Window::Register ? "_Register" : "_Reserve");
    });

} // namespace
} // namespace velt
