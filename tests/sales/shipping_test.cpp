/*
 * Exercises the shipping-request screens end to end against a seeded database: the list of
 * requests, the request editor, the rows window of one request, the chooser of made production
 * lines and the quantity entry. The helpers nest these windows. Each one registers a body for the
 * next form and then clicks the control that opens it, so one call such as putOn drives the whole
 * path from the list to an accepted quantity. Tests then check the spec_out rows, each line's
 * state and shipped count, the stock count and reserve, the statements written and the messages
 * shown.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "data/connection.h"
#include "data/row_access.h"
#include "reference/contractor_list.h"
#include "reference/person_list.h"
#include "sales/quantity_dialog.h"
#include "sales/shipping_actions.h"
#include "sales/shipping_lines.h"
#include "sales/shipping_products.h"
#include "sales/shipping_request_editor.h"
#include "sales/shipping_requests.h"
#include "tests/support/app_fixture.h"
#include "tests/support/stock_books.h"

namespace velt {
namespace {

using Rows = std::vector<std::string>;
using Table = std::vector<Rows>;

// Texts the application shows on refusal. messages() prefixes each with the caption, so tests
// compare against "Ошибка: " plus one of these.
const char* const kAlreadyOn = "Такая позиция есть в спецификации!";
const char* const kTooMuch = "Количество не может быть меньше потребности";
const char* const kShipped = "Невозможно удалить принятую в работу строку спецификации!";

// A finished-goods warehouse holding what production made and received for two requests
// to production: request 60 (Альфа, Иванов) with 10 brackets (line 70) and 4 frames painted
// RAL 5005 (line 71), both made and received, and a third frame line still in production
// (73); request 61 (Бета, Петров) with 5 more brackets (72), made and received. Two
// shipping requests exist: 90 of Иванов for Альфа, 91 of Петров for Бета.
class Shipping : public test::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        db->exec("insert into cmn_department.department(id, s_caption, s_description, id_parent, type, s_type) values"
                 " (10, 'Отдел продаж', '', 0, -1, ''), (11, 'Склад ГП', '', 0, 0, ''), (12, 'Цех', '', 0, -1, '');"
                 "insert into hrms_staffpos.staffpos(id, s_caption, s_description, id_department) values"
                 " (20, 'Менеджер', '', 10);"
                 "insert into adm_role.roles(id, s_name, s_caption, b_active) values (30, 'sales', 'Продажи', true);"
                 "insert into cmn_contractor.person(id, s_caption, s_second_name, s_first_name, s_third_name,"
                 " id_staffpos, id_department, id_role) values"
                 " (40, 'Иванов Пётр Сергеевич', 'Иванов', 'Пётр', 'Сергеевич', 20, 10, 30),"
                 " (41, 'Петров Иван Ильич ', 'Петров', 'Иван', 'Ильич', 20, 10, 30);"
                 "insert into cmn_contractor.jur_person(id, s_caption, s_full_caption, s_ogrn, s_inn) values"
                 " (50, 'Альфа', 'ООО \"Альфа\"', '', ''), (51, 'Бета', ' АО Бета ', '', '');"
                 "insert into cmn_inventory_items.inventory_items"
                 " (id, marka, id_nom, id_type, massa, massa_kg, width, thick, ral, ral_cons, id_msm, cost_price) values"
                 " (101, 'Лист 2 мм', 0, 0, 0, 15.7, 2000, 2, false, 0, 1, 120),"
                 " (102, 'Рама сварная', 0, 2, 2.5, 3.2, 1200, 0, true, 0.3, 4, 100),"
                 " (104, 'Эмаль RAL 5005', 0, 3, 0, 1, 0, 0, false, 0, 3, 300),"
                 " (105, 'Кронштейн', 0, 2, 0.4, 0.5, 150, 4, false, 0, 4, 50);"
                 "insert into mnf_app.app_doc(id, d_date, id_jur_person, id_person, d_mnf, d_out) values"
                 " (60, '2026-01-15 10:00', 50, 40, '2026-02-10', '2026-02-20'),"
                 " (61, '2026-01-16 09:30', 51, 41, '2026-03-01', '2026-03-05');"
                 "insert into mnf_app.app_spec(id, id_app_doc, id_ii, cnt, done, id_ral, id_gds, price, cost_price,"
                 " master_id, accept, accept_stock, state) values"
                 " (70, 60, 105, 10, 10, 0, 101, 75, 50, 0, true, 2, 3),"
                 " (71, 60, 102, 4, 4, 104, 101, 300.5, 100, 0, true, 2, 3),"
                 " (72, 61, 105, 5, 5, 0, 101, 80, 50, 0, true, 2, 3),"
                 " (73, 60, 102, 2, 1, 104, 101, 300, 100, 0, true, 0, 2);"
                 "insert into stk_stocks.stock_in(id, date_in, id_jur_pers, id_department, id_accomp_doc) values"
                 " (80, '2026-02-25', 12, 11, '0');"
                 "insert into stk_stocks.spec_in(id_stock_in, id_gds, id_msm, cnt_gds, price, id_app_spec, accept)"
                 " values (80, 105, 4, 10, 500, 70, true), (80, 102, 4, 4, 400, 71, true),"
                 " (80, 105, 4, 5, 250, 72, true);"
                 "select stk_stocks.set_move_cause('correction', null, null);"
                 "insert into stk_stocks.stock(id_stock, id_ii, id_ral, count, reserve, price) values"
                 " (11, 105, 0, 15, 0, 50), (11, 102, 104, 4, 0, 100);"
                 "insert into stk_stocks.stock_out(id, id_person, id_jur_pers, id_accomp_doc, date_out) values"
                 " (90, 40, 50, '0', '2026-03-02'), (91, 41, 51, '0', '2026-03-06');"
                 "select setval('stk_stocks.stock_out_id_seq', 100); select setval('stk_stocks.spec_out_id_seq', 200)");
        connectAsUser();
    }

    // Short handles on the five forms these tests drive: list, request editor, rows window, line
    // chooser and quantity entry.
    TForm67& list() { return *forms->Form67; }
    TForm68& editor() { return *forms->Form68; }
    TForm69& rows() { return *forms->Form69; }
    TForm70& chooser() { return *forms->Form70; }
    TForm71& entry() { return *forms->Form71; }

    // The shipping requests as sales (mode 32, the main menu) or the finished-goods warehouse
    // (mode 50, its "Отгрузка") open them; `body` acts in the list.
    void shipping(int mode, const std::function<void()>& body) {
        // Sales reach the list through the main form's menu item N32. Its body runs while the list
        // is shown, and afterwards the list's dataset must be closed again.
        if (mode == 32) {
            inForm(*forms->Form1, [&] {
                whenShown("TForm67", body);
                forms->Form1->N32.click();
            });
            EXPECT_FALSE(list().stock_out.isActive());
            return;
        }
        // The warehouse path sets the list's Tag to 50 and opens and closes the dataset itself
        // around the body. The rows window later copies this Tag, as the first test checks.
        list().Tag = 50;
        list().stock_out.open();
        inForm(list(), body);
        list().stock_out.close();
    }
    // The rows of a shipping request (90 or 91), opened by a double click on it.
    void rowsOf(long long request, const std::function<void()>& body) {
        // ASSERT here returns only from this helper, so a missing request skips the double click
        // and its body.
        ASSERT_TRUE(list().DBGridEh1.findRow("id", std::to_string(request)));
        whenShown("TForm69", body);
        list().DBGridEh1.dblClick();
        EXPECT_FALSE(rows().app_spec.isActive());
    }
    // Both together: `body` acts in the rows window of `request`.
    void inRows(int mode, long long request, const std::function<void()>& body) {
        shipping(mode, [&] { rowsOf(request, body); });
    }
    // "Добавить" of the rows window; `body` acts in the line chooser.
    void inChooser(const std::function<void()>& body) {
        // The chooser's dataset must be closed once the chooser is gone, whether a line was
        // written or Button2 cancelled.
        whenShown("TForm70", body);
        rows().Button1.click();
        EXPECT_FALSE(chooser().app_spec.isActive());
    }
    // "Выбрать" on line `line`; `body` acts in the quantity entry.
    void pick(long long line, const std::function<void()>& body) {
        // The streamed line id names the failing case when the row is not found.
        ASSERT_TRUE(chooser().DBGridEh1.findRow("id", std::to_string(line))) << line;
        whenShown("TForm71", body);
        chooser().Button1.click();
    }
    // Sales put `typed` of line `line` on `request` and accept it in the quantity entry.
    void putOn(long long request, long long line, const std::string& typed, bool all = false) {
        inRows(32, request, [&] {
            inChooser([&] {
                if (all) chooser().CheckBox1.toggle();
                pick(line, [&] {
                    entry().Edit1.replaceText(typed);
                    entry().Button1.click();
                    // If the entry is still showing after Button1, the quantity was refused.
                    // Button2 then closes it so the nested windows unwind.
                    if (entry().isShowing()) entry().Button2.click();
                });
            });
        });
    }

    // The casts to float8 make quantities and prices read as "10", "2.5" or "300.5", so Table
    // comparisons can use plain text.
    Table shippingRows() {
        return db->rows("select id_stock_out, id_gds, cnt_gds::float8, price::float8, id_app_spec, id_app_doc, "
                        "id_stock, accept, so_state from stk_stocks.spec_out order by id");
    }
    // state | shipped of a line.
    std::string line(long long id) {
        return db->value("select state || '|' || shipped::float8 from mnf_app.app_spec where id=" +
                         std::to_string(id));
    }
    // count | reserve of the finished-goods stock row of a product.
    std::string stock(long long item) {
        // This reads the stock row of the item. Tests call it only for items that have a single
        // stock row.
        return db->value("select count::float8 || '|' || reserve::float8 from stk_stocks.stock where id_ii=" +
                         std::to_string(item));
    }
    // Each message becomes "caption: text", for example "Удаление: Удалить строку?".
    Rows messages() const {
        Rows out;
        for (auto& m : driver.messages) out.push_back(m.caption + ": " + m.text);
        return out;
    }
    // Ids are taken in the grid's current order, which the list test relies on when it expects
    // "91" before "90".
    Rows shownIds(ui::Grid& grid) {
        Rows out;
        for (int r = 0; r < grid.rowCount(); ++r) out.push_back(grid.cellText(r, grid.columnByField("id")));
        return out;
    }
    // The chooser's lines by id: its query leaves the order to the server.
    Rows offeredLines() {
        // The sort compares strings, which matches numeric order here because every line id has
        // two digits.
        Rows out = shownIds(chooser().DBGridEh1);
        std::sort(out.begin(), out.end());
        return out;
    }
    // What a row put on a request leaves (as the warehouse would after sales' work), with its
    // hold on the stock when it is not shipped.
    void shippingRow(long long id, long long request, long long line, long long item, double q, bool accept,
                     int state) {
        // An unshipped row (state 0) first gets a hold keyed 'spec_out:<id>' on the item with
        // paint 0, so this helper fits only unpainted products such as the bracket. For example,
        // shippingRow(201, 90, 70, 105, 6, false, 0) holds 6 brackets and raises their reserve
        // from 0 to 6.
        if (state == 0)
            db->exec("select stk_stocks.reserve('spec_out:" + std::to_string(id) + "', " + std::to_string(item) +
                     ", 0, " + std::to_string(q) + ", 'goods', 'hold', " + std::to_string(id) + ", " +
                     std::to_string(line) + ")");
        // Price, line and production request are copied from the line. The customer of that
        // request goes into id_stock, which is the same 50 the application writes for request 90.
        db->exec("insert into stk_stocks.spec_out(id, id_stock_out, id_gds, id_stock, cnt_gds, price, id_app_spec,"
                 " id_app_doc, accept, so_state) select " +
                 std::to_string(id) + ", " + std::to_string(request) + ", " + std::to_string(item) +
                 ", d.id_jur_person, " + std::to_string(q) + ", l.price, l.id, l.id_app_doc, " +
                 (accept ? "true" : "false") + ", " + std::to_string(state) +
                 " from mnf_app.app_spec l join mnf_app.app_doc d on d.id = l.id_app_doc where l.id=" +
                 std::to_string(line));
    }
};

// ---- The list and its modes ----

TEST_F(Shipping, SalesAndTheWarehouseSeeTheirOwnButtons) {
    // The buttons each mode expects: Add on the list, and Put, Remove and Ship in the rows window.
    struct Case {
        int mode;
        bool add, put, remove, ship;
    };
    // Sales (32) may add, put and remove but not ship. The warehouse (50) may only ship.
    for (Case c : {Case{32, true, true, true, false}, Case{50, false, false, false, true}}) {
        SCOPED_TRACE(c.mode);
        shipping(c.mode, [&] {
            EXPECT_EQ(list().Button1.isVisible(), c.add);
            EXPECT_EQ(shownIds(list().DBGridEh1), (Rows{"91", "90"}));
            // Row 1 is request 90, and its customer column shows the full caption, not the short
            // name.
            EXPECT_EQ(list().DBGridEh1.cellText(1, list().DBGridEh1.columnByField("jp_caption")), "ООО \"Альфа\"");
            rowsOf(90, [&] {
                EXPECT_EQ(rows().Tag, c.mode);
                EXPECT_EQ(rows().DBText1.shownText(), "90");
                EXPECT_EQ(rows().DBText3.shownText(), "ООО \"Альфа\"");
                EXPECT_EQ(rows().DBText4.shownText(), "Иванов Пётр Сергеевич");
                EXPECT_EQ(rows().Button1.isEnabled(), c.put);
                EXPECT_EQ(rows().Button2.isEnabled(), c.remove);
                EXPECT_EQ(rows().Button3.isEnabled(), c.ship);
                // The rows window takes the person and customer ids of request 90 from its header:
                // 40 and 50.
                EXPECT_EQ(rows().PersonId, 40);
                EXPECT_EQ(rows().ContractorId, 50);
            });
        });
    }
    EXPECT_TRUE(driver.messages.empty());
}

// This traces the editor's checks. Saving with an empty customer or person is refused each time.
// The chosen captions are shown trimmed, and a successful save closes the editor and refreshes the
// list.
TEST_F(Shipping, ANewShippingRequestNamesTheChosenCustomerPersonAndDate) {
    shipping(32, [&] {
        // The body is registered before list().Button1 is clicked, which opens the editor.
        whenShown("TForm68", [&] {
            EXPECT_EQ((Rows{editor().Edit1.text(), editor().Edit2.text()}), (Rows{"", ""}));
            editor().Button3.click();  // nobody chosen yet
            whenShown("TForm34", [&] {
                // The contractor list knows it was opened from the editor through Tag 68, and it
                // shows "Выбрать" instead of its usual action.
                EXPECT_EQ(forms->Form34->Tag, 68);
                EXPECT_EQ(forms->Form34->Button2.caption(), "Выбрать");
                // The customer is found by its full caption with spaces around it. The editor then
                // shows it trimmed as "АО Бета".
                ASSERT_TRUE(forms->Form34->DBGrid1.findRow("s_full_caption", " АО Бета "));
                forms->Form34->Button2.click();
            });
            editor().Button1.click();
            editor().Button3.click();  // still no person
            whenShown("TForm5", [&] {
                EXPECT_EQ(forms->Form5->Tag, 68);
                ASSERT_TRUE(forms->Form5->DBGrid1.findRow("s_caption", "Петров Иван Ильич "));
                forms->Form5->Button2.click();
            });
            editor().Button2.click();
            EXPECT_EQ((Rows{editor().Edit1.text(), editor().Edit2.text()}), (Rows{"АО Бета", "Петров Иван Ильич"}));
            editor().DateTimePicker1.chooseDate(DateTime::fromYmd(2026, 4, 7));
            // Clearing here makes writes().front() below the INSERT of the new request, not the
            // earlier reads.
            clearStatements();
            editor().Button3.click();
            EXPECT_FALSE(editor().isShowing());
        });
        list().Button1.click();
        // The new request takes id 101, the first value after the sequence was set to 100, and it
        // lists first.
        EXPECT_EQ(shownIds(list().DBGridEh1), (Rows{"101", "91", "90"}));
    });
    // There are two refusals, one for each save attempted before both fields were filled.
    EXPECT_EQ(messages(), (Rows{"Ошибка: Все поля должны быть заполнены!", "Ошибка: Все поля должны быть заполнены!"}));
    EXPECT_EQ(writes().front(), "INSERT INTO stk_stocks.stock_out(id_person, id_jur_pers, id_accomp_doc, "
                                "date_out)VALUES(41, 51, 0, '07.04.2026')");
    EXPECT_EQ(db->rows("select id_person, id_jur_pers, id_accomp_doc, date_out from stk_stocks.stock_out where id=101"),
              (Table{{"41", "51", "0", "2026-04-07"}}));
}

// ---- Putting lines on a shipping request ----

TEST_F(Shipping, TheChooserShowsThePersonsReadyLinesAndEveryReadyLineWithAll) {
    inRows(32, 90, [&] {
        inChooser([&] {
            EXPECT_FALSE(chooser().CheckBox1.isChecked());
            EXPECT_EQ(offeredLines(), (Rows{"70", "71"}));
            chooser().CheckBox1.toggle();
            EXPECT_EQ(offeredLines(), (Rows{"70", "71", "72"}));
            chooser().CheckBox1.toggle();
            EXPECT_EQ(offeredLines(), (Rows{"70", "71"}));
            chooser().Button2.click();
        });
    });
    // Петров's request offers Петров's line only, even after "Все" was last ticked elsewhere.
    inRows(32, 91, [&] {
        inChooser([&] {
            EXPECT_EQ(offeredLines(), (Rows{"72"}));
            chooser().Button2.click();
        });
    });
    EXPECT_TRUE(driver.messages.empty());
}

TEST_F(Shipping, TheQuantityEntryOffersWhatIsMadeAndNotYetOnAShippingRequest) {
    struct Case {
        const char* name;
        long long line;
        const char* typed;  // nullptr: accept what is offered
        Rows messages;
        Table rows;          // spec_out afterwards
        std::string state;   // of the line
        std::string stock;   // of its product
    };
    // Each case lists what the entry offers, what is typed and what follows. "Offered" accepts the
    // full 10, holding 10 of the 15 brackets. "Part" types "2,5" with a comma and gets 2.5. "Zero"
    // writes nothing and leaves the line in state 3. "Above" is refused with kTooMuch. "Empty" is
    // refused with the zero-price message.
    const Case cases[] = {
        {"Offered", 70, nullptr, {}, {{"90", "105", "10", "75", "70", "60", "50", "f", "0"}}, "4|10", "15|10"},
        {"Part", 71, "2,5", {}, {{"90", "102", "2.5", "300.5", "71", "60", "50", "f", "0"}}, "4|2.5", "4|2.5"},
        {"Zero", 70, "0", {}, {}, "3|0", "15|0"},
        {"Above", 70, "10.5", {std::string("Ошибка: ") + kTooMuch}, {}, "3|0", "15|0"},
        {"Empty", 70, "", {"Ошибка: Цена не может быть 0"}, {}, "3|0", "15|0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // TearDown and SetUp rebuild the database so each case starts from the seeded state with
        // ids 201 and on free.
        TearDown();
        SetUp();
        driver.messages.clear();
        bool chooserOpenAfter = false;
        inRows(32, 90, [&] {
            inChooser([&] {
                pick(c.line, [&] {
                    EXPECT_EQ(entry().Edit1.text(), c.line == 70 ? "10" : "4");
                    EXPECT_EQ(entry().GroupBox1.caption(), "Заявка на отгрузку № 90");
                    if (c.typed) entry().Edit1.replaceText(c.typed);
                    // Clearing here leaves only the statements caused by Button1 for later checks.
                    clearStatements();
                    entry().Button1.click();
                    if (entry().isShowing()) entry().Button2.click();
                });
                chooserOpenAfter = chooser().isShowing();
                if (chooserOpenAfter) chooser().Button2.click();
            });
            EXPECT_EQ(rows().app_spec.recordCount(), (int)c.rows.size());
        });
        EXPECT_EQ(messages(), c.messages);
        EXPECT_EQ(shippingRows(), c.rows);
        EXPECT_EQ(line(c.line), c.state);
        EXPECT_EQ(stock(c.line == 70 ? 105 : 102), c.stock);
        // Written: the chooser closed. Nothing written: it stayed open for another choice.
        EXPECT_EQ(chooserOpenAfter, c.rows.empty());
    }
}

TEST_F(Shipping, PuttingALineSendsTheRowTheLineAndTheHold) {
    putOn(90, 71, "3");
    EXPECT_EQ(writes(), (Rows{
                            "INSERT INTO stk_stocks.spec_out(id_gds, id_stock_out, cnt_gds, price, id_app_spec, "
                            "id_app_doc, id_stock)VALUES(102, 90, 3, 300.5, 71, 60, 50) returning id",
                            "UPDATE mnf_app.app_spec SET state=4, shipped=shipped+3 WHERE id=71",
                            "select stk_stocks.reserve('spec_out:201', '102'::numeric, '104'::numeric, '3'::numeric, "
                            "'goods', 'hold', '201'::bigint, '71'::bigint)",
                        }));
    // The rest of the line goes on the other request; the line stays in state 4.
    putOn(91, 71, "1", true);
    EXPECT_EQ(line(71), "4|4");
    EXPECT_EQ(stock(102), "4|4");
    EXPECT_TRUE(driver.messages.empty());
}

TEST_F(Shipping, AProductAlreadyOnTheRequestIsRefusedEvenFromAnotherLine) {
    putOn(90, 70, "6");
    clearStatements();
    putOn(90, 72, "5", true);
    EXPECT_EQ(messages(), (Rows{std::string("Ошибка: ") + kAlreadyOn}));
    EXPECT_TRUE(writes().empty());
    EXPECT_EQ(line(72), "3|0");
    EXPECT_EQ(stock(105), "15|6");
}

// The second connection commits its put while the entry still shows 10. The accept then sees
// nothing left and is refused with kTooMuch. Only the other request's row exists, and shipped and
// reserve count the 10 once.
TEST_F(Shipping, TwoShippingRequestsCannotTogetherTakeMoreThanWasMade) {
    // Both people see the brackets' last 10; Петров puts them on his request first.
    Connection other;
    other.connect(db->params("vestra", "velt-test"));
    inRows(32, 90, [&] {
        inChooser([&] {
            pick(70, [&] {
                EXPECT_EQ(entry().Edit1.text(), "10");
                other.run("begin");
                // The "." argument is passed as PutOnShippingRequest's last parameter. The entry
                // in this test accepts "2,5", so the two paths take different text.
                ASSERT_EQ(PutOnShippingRequest(other, 91, 70, 10, "."), PutOutcome::Put);
                other.run("commit");
                entry().Button1.click();
                // A refused quantity here closes the entry by itself, unlike the Button2 fallback
                // in putOn.
                EXPECT_FALSE(entry().isShowing());
            });
            EXPECT_TRUE(chooser().isShowing());
            // The list now shows what is left: nothing of line 70.
            EXPECT_EQ(offeredLines(), (Rows{"71"}));
            chooser().Button2.click();
        });
    });
    EXPECT_EQ(messages(), (Rows{std::string("Ошибка: ") + kTooMuch}));
    EXPECT_EQ(db->rows("select id_stock_out, cnt_gds::float8 from stk_stocks.spec_out"), (Table{{"91", "10"}}));
    EXPECT_EQ(line(70), "4|10");
    EXPECT_EQ(stock(105), "15|10");
}

// The brackets lie in two warehouses and in another paint too: every window lists a line and a
// row once, with the free stock of its product in its paint summed over the warehouses.
TEST_F(Shipping, ARowAndALineShowOnceWithTheStockOfEveryWarehouse) {
    // This adds 7 unpainted brackets in a second warehouse and 3 painted ones in the first.
    db->exec("insert into cmn_department.department(id, s_caption, s_description, id_parent, type, s_type) values"
             " (13, 'Склад заготовок', '', 0, 1, '');"
             "select stk_stocks.set_move_cause('correction', null, null);"
             "insert into stk_stocks.stock(id_stock, id_ii, id_ral, count, reserve, price) values"
             " (13, 105, 0, 7, 0, 50), (11, 105, 104, 3, 0, 55)");
    putOn(90, 70, "10");
    Rows chooserShows, rowsShow;
    inRows(32, 90, [&] {
        ui::Grid& g = rows().DBGridEh1;
        for (int r = 0; r < g.rowCount(); ++r)
            rowsShow.push_back(g.cellText(r, g.columnByTitle("Изделие")) + " " +
                               g.cellText(r, g.columnByTitle("На складе")));
        inChooser([&] {
            chooser().CheckBox1.toggle();
            ui::Grid& c = chooser().DBGridEh1;
            for (int r = 0; r < c.rowCount(); ++r)
                chooserShows.push_back(c.cellText(r, c.columnByField("id")) + " " +
                                       c.cellText(r, c.columnByTitle("Склад")));
            chooser().Button2.click();
        });
    });
    std::sort(chooserShows.begin(), chooserShows.end());
    // 15 + 7 held 10: 12 free; the painted brackets are another product's stock.
    EXPECT_EQ(rowsShow, Rows{"Кронштейн 12"});
    EXPECT_EQ(chooserShows, (Rows{"71 4", "72 12"}));
    // The hold of row 201 is a single entry for 10.
    EXPECT_EQ(test::reservationRows(*db, "spec_out:201"), Rows{"1:10.00"});
}

// ---- Picking and shipping ----

TEST_F(Shipping, TheWarehouseTicksRowsAndShipsALineDownToState5) {
    // Six brackets of line 70 on request 90, four on 91: everything made is on shipping requests.
    db->exec("update mnf_app.app_spec set state=4, shipped=10 where id=70");
    // Request 90's row holds 6 and request 91's row holds 4. Together they cover all 10 made, so
    // the bracket reserve is 10.
    shippingRow(201, 90, 70, 105, 6, false, 0);
    shippingRow(202, 91, 70, 105, 4, false, 0);
    // The column is looked up before the rows window opens, which assumes the grid's columns exist
    // while the form is hidden.
    const int pickColumn = rows().DBGridEh1.columnByTitle("!");
    inRows(50, 90, [&] {
        // A click on the "!" cell ticks the row. Each double click toggles the tick, so after two
        // the row is ticked again for shipping.
        rows().DBGridEh1.clickCellButton(pickColumn);
        EXPECT_TRUE(rows().DBGridEh1.cellChecked(0, pickColumn));
        rows().DBGridEh1.dblClick();
        EXPECT_FALSE(rows().DBGridEh1.cellChecked(0, pickColumn));
        rows().DBGridEh1.dblClick();
        clearStatements();
        rows().Button3.click();
        EXPECT_EQ(rows().DBGridEh1.cellText(0, rows().DBGridEh1.columnByField("s_state")), "Отгружено");
    });
    // Row 202 is still waiting unticked: the line ships on.
    EXPECT_EQ(writes(), (Rows{
                            "UPDATE stk_stocks.spec_out SET so_state=1 where id=201",
                            "select stk_stocks.consume('spec_out:201', '105'::numeric, '0'::numeric, '6'::numeric, "
                            "'ship', '201'::bigint, '70'::bigint)",
                        }));
    EXPECT_EQ(line(70), "4|10");
    EXPECT_EQ(stock(105), "9|4");
    inRows(50, 91, [&] {
        rows().DBGridEh1.dblClick();
        clearStatements();
        rows().Button3.click();
    });
    EXPECT_EQ(writes().front(), "UPDATE mnf_app.app_spec SET state=5 WHERE accept=true and id=70");
    EXPECT_EQ(line(70), "5|10");
    EXPECT_EQ(stock(105), "5|0");
    EXPECT_EQ(db->rows("select id, accept, so_state from stk_stocks.spec_out order by id"),
              (Table{{"201", "t", "1"}, {"202", "t", "1"}}));
    EXPECT_TRUE(driver.messages.empty());
}

TEST_F(Shipping, AShippedRowCannotBeTickedShippedOrRemovedAgain) {
    db->exec(test::stockCorrection("update mnf_app.app_spec set state=5, shipped=10 where id=70;"
                                   "update stk_stocks.stock set count=5 where id_ii=105"));
    shippingRow(201, 90, 70, 105, 10, true, 1);
    const int pickColumn = rows().DBGridEh1.columnByTitle("!");
    inRows(50, 90, [&] {
        clearStatements();
        rows().DBGridEh1.clickCellButton(pickColumn);
        rows().DBGridEh1.dblClick();
        rows().Button3.click();
        EXPECT_TRUE(rows().DBGridEh1.cellChecked(0, pickColumn));
    });
    // Nothing is written: the tick stays set and Ship does nothing for a row already shipped.
    EXPECT_TRUE(writes().empty());
    // Removing is refused before any question is asked, because the only message is the refusal.
    inRows(32, 90, [&] { rows().Button2.click(); });
    EXPECT_EQ(messages(), (Rows{std::string("Ошибка: ") + kShipped}));
    EXPECT_EQ(db->rows("select id, accept, so_state from stk_stocks.spec_out"), (Table{{"201", "t", "1"}}));
    EXPECT_EQ(line(70), "5|10");
    EXPECT_EQ(stock(105), "5|0");
}

// The other connection ships row 201 while the warehouse's rows window is open. Pressing Ship
// afterwards still takes the 10 out of stock once, to 5, with no message.
TEST_F(Shipping, ARowShippedWhileTheButtonWasPressedLateLeavesTheStockOnce) {
    db->exec("update mnf_app.app_spec set state=4, shipped=10 where id=70");
    shippingRow(201, 90, 70, 105, 10, true, 0);
    inRows(50, 90, [&] {
        // Another storekeeper ships the same row from his own screen.
        Connection other;
        other.connect(db->params("vestra", "velt-test"));
        other.run("begin");
        ASSERT_EQ(ShipRow(other, 201, "."), ShipOutcome::Shipped);
        other.run("commit");
        rows().Button3.click();
    });
    EXPECT_EQ(line(70), "5|10");
    EXPECT_EQ(stock(105), "5|0");
    EXPECT_TRUE(driver.messages.empty());
}

// ---- Removing a row ----

TEST_F(Shipping, RemovingARowUndoesWhatPuttingItThereDid) {
    struct Case {
        const char* name;
        bool otherRow;           // line 70 also stands on request 91
        const char* meanwhile;   // another user while the question is open ("" nothing)
        ui::Answer answer;
        Rows messages;
        std::string line;        // state|shipped of 70 afterwards
        std::string stock;       // count|reserve of the brackets
        std::string rowsLeft;    // spec_out rows afterwards
    };
    const std::string ask = "Удаление: Удалить строку?";
    const std::string refused = std::string("Ошибка: ") + kShipped;
    const Case cases[] = {
        {"OnlyRow", false, "", ui::Answer::Yes, {ask}, "3|0", "15|0", "0"},
        {"OtherRowStays", true, "", ui::Answer::Yes, {ask}, "4|4", "15|4", "1"},
        {"No", false, "", ui::Answer::No, {ask}, "4|6", "15|6", "1"},
        {"ShippedMeanwhile", false,
         "update stk_stocks.spec_out set so_state=1 where id=201;"
         "select stk_stocks.consume('spec_out:201', 105, 0, 6, 'ship', 201, 70)",
         ui::Answer::Yes, {ask, refused}, "4|6", "9|0", "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        driver.messages.clear();
        db->exec(std::string("update mnf_app.app_spec set state=4, shipped=") + (c.otherRow ? "10" : "6") +
                 " where id=70");
        shippingRow(201, 90, 70, 105, 6, true, 0);
        if (c.otherRow) shippingRow(202, 91, 70, 105, 4, false, 0);
        std::string meanwhile = c.meanwhile;
        // The hook runs `meanwhile` once, on the first message, which is the removal question.
        // This stands in for another user acting between the question and its answer. The mutable
        // `done` stops it from running again on the refusal message.
        driver.onMessage = [this, meanwhile, done = false](const ui::TestDriver::Message&) mutable {
            if (done || meanwhile.empty()) return;
            done = true;
            db->exec(test::stockCorrection(meanwhile));
        };
        driver.answer(c.answer);
        inRows(32, 90, [&] {
            rows().Button2.click();
            // The rows window of request 90 does not list row 202, which stands on request 91. For
            // example, "OtherRowStays" expects 1 − 1 = 0 rows shown.
            EXPECT_EQ(rows().app_spec.recordCount(), std::stoi(c.rowsLeft) - (c.otherRow ? 1 : 0));
        });
        EXPECT_EQ(messages(), c.messages);
        EXPECT_EQ(line(70), c.line);
        EXPECT_EQ(stock(105), c.stock);
        EXPECT_EQ(db->value("select count(*) from stk_stocks.spec_out"), c.rowsLeft);
    }
}

TEST_F(Shipping, ARemovedRowsLineIsOfferedAgain) {
    putOn(90, 70, "10");
    driver.answer(ui::Answer::Yes);
    inRows(32, 90, [&] {
        clearStatements();
        rows().Button2.click();
        // Removal undoes putting in four steps: delete the row, lower shipped by its 10, reverse
        // the hold, and return the line to state 3.
        EXPECT_EQ(writes(), (Rows{
                                "delete from  stk_stocks.spec_out where id=201",
                                "UPDATE mnf_app.app_spec SET shipped=shipped-10 WHERE id=70",
                                "select stk_stocks.reverse('hold', '201'::bigint, 'undo')",
                                "UPDATE mnf_app.app_spec SET state=3 WHERE id=70",
                            }));
        inChooser([&] {
            EXPECT_EQ(offeredLines(), (Rows{"70", "71"}));
            chooser().Button2.click();
        });
    });
    EXPECT_EQ(line(70), "3|0");
    EXPECT_EQ(stock(105), "15|0");
}

} // namespace
} // namespace velt
