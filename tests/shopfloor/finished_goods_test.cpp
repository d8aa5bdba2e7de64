/*
 * Tests the way finished products get from the shop floor into stock: the finished-goods stock
 * window, the list of receipt orders, a new order, deleting an order, marking finished request
 * lines, receiving them with averaged prices, two storekeepers saving at once, and the shift
 * journal after a receipt. The FinishedGoods fixture adds departments, request lines, orders, a
 * stock row and shift records to the ShopfloorData plant. Its helpers open the windows in a chain
 * (main menu, stock window, orders, receipt), and each step registers its whenShown handler before
 * the click that opens the next window. Results are read back through SQL helpers, the statements
 * written and the messages the driver shows. A second connection stands in for another workstation
 * that acts between the loading of a window and its save.
 */
#include <gtest/gtest.h>

#include "sales/shipping_requests.h"
#include <libpq-fe.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "app/main_window.h"
#include "data/row_access.h"
#include "shopfloor/finished_goods_actions.h"
#include "shopfloor/finished_receipt_lines.h"
#include "shopfloor/finished_receipt_order.h"
#include "shopfloor/finished_receipts.h"
#include "shopfloor/finished_stock.h"
#include "shopfloor/shift_actions.h"
#include "tests/shopfloor/shopfloor_fixture.h"
#include "ui/application.h"

namespace velt {
namespace {

using test::Rows;
using Table = std::vector<std::vector<std::string>>;

// These must be exactly the texts the application shows, because messageTexts() and errors() are
// compared to them with plain equality.
constexpr const char* kHasAcceptedLines = "У ордера есть принятые строки спецификации!\nУдаление невозможно.";
constexpr const char* kNoLongerCandidate = "Позиция уже принята на склад или снова в производстве.";
constexpr const char* kOrderFilled = "Ордер уже заполнен другим пользователем.";
constexpr const char* kLinesSkipped =
    "Часть отмеченных позиций не принята: их приняли, сняли с отметки или вернули в производство "
    "другие пользователи.";

// The shop floor's plant with its output finished: departments "Цех №1" (10) and "Цех №2" (14)
// produce, "Склад ГП" (12) holds finished goods and "Склад заготовок" (13) blanks. Request lines:
//   70  Рама сварная ×10, paint Эмаль RAL 5005, request 60, finished; labour 125 + 300 + 75 = 500,
//       material 300: cost 800, 80 a piece
//   71  Рама сварная ×5, the same paint, request 61, finished; labour 250, material 200
//   72  Кронштейн ×4, no paint, request 60, finished; labour 40, material 20
//   73  Рама сварная, 3 of 6 made, still in production
//   74  Кронштейн, finished with nothing made
//   75  Кронштейн ×2, received by order 202 and shipped
// Receipt orders: 200 (Цех №1 → Склад ГП) and 201 (Цех №2 → Склад заготовок) are empty, 202 holds
// line 75. Склад ГП holds 2 Кронштейн at 12 (labour 8, material 4).
class FinishedGoods : public test::ShopfloorData {
protected:
    void SetUp() override {
        ShopfloorData::SetUp();
        // The set_move_cause('correction') call comes before the direct insert into
        // stk_stocks.stock in the same batch. The three setval calls to 299 make the next order
        // and spec_in ids 300 and then 301, which the statement texts and list rows further down
        // expect.
        db->exec(
            "insert into cmn_department.department(id, s_caption, s_description, id_parent, type, s_type) values"
            " (12, 'Склад ГП', '', 0, 0, 'Склад ГП'), (13, 'Склад заготовок', '', 0, 1, 'Склад заготовок'),"
            " (14, 'Цех №2', '', 0, -1, '');"
            "insert into cmn_inventory_items.inventory_items"
            " (id, marka, id_nom, id_type, massa, massa_kg, width, thick, ral, ral_cons, id_msm, cost_price) values"
            " (105, 'Кронштейн', 5, 2, 0.4, 0.5, 100, 0, false, 0, 4, 0),"
            " (106, 'Эмаль RAL 3020', 5, 3, 0, 1, 0, 0, false, 0, 3, 280);"
            "insert into mnf_app.app_doc(id, d_date, id_jur_person, id_person, d_mnf, d_out) values"
            " (61, '2026-03-03 10:00', 50, 41, '2026-03-20', '2026-03-25');"
            "update mnf_app.app_spec set state=3, done=10, gds_price=300 where id=70;"
            "update mnf_proc_tech.tp_operation set done=10 where app_spec_id=70;"
            "insert into mnf_app.app_spec(id, id_app_doc, id_ii, cnt, done, id_ral, id_gds, price, state, accept,"
            " gds_price, accept_stock, shipped) values"
            " (71, 61, 102, 5, 5, 104, 101, 1500, 3, true, 200, 0, 0),"
            " (72, 60, 105, 4, 4, 0, 101, 90, 3, true, 20, 0, 0),"
            " (73, 60, 102, 6, 3, 104, 101, 1500, 2, true, 90, 0, 0),"
            " (74, 60, 105, 2, 0, 0, 101, 90, 3, true, 0, 0, 0),"
            " (75, 60, 105, 2, 2, 0, 101, 90, 5, true, 10, 2, 2);"
            "insert into stk_stocks.stock_in(id, date_in, id_accomp_doc, id_jur_pers, id_department) values"
            " (200, '2026-03-06', '0', 10, 12), (201, '2026-03-06', '0', 14, 13), (202, '2026-03-02', '0', 10, 12);"
            "insert into stk_stocks.spec_in(id, id_stock_in, id_gds, id_msm, cnt_gds, price, accept, id_app_spec)"
            " values (210, 202, 105, 4, 2, 30, true, 75);"
            "update mnf_app.app_spec set id_stock_in=202 where id=75;"
            "select stk_stocks.set_move_cause('correction', null, null);"
            "insert into stk_stocks.stock(id, id_stock, id_ii, id_ral, count, reserve, price, job_price, gds_price)"
            " values (20, 12, 105, 0, 2, 0, 12, 8, 4);"
            "select setval('stk_stocks.stocks_id_seq', 299);"
            "select setval('stk_stocks.spec_in_id_seq', 299);"
            "select setval('stk_stocks.stock_id_seq', 299);");
        for (int op : {401, 402, 403}) {
            const char* rate = op == 401 ? "12.5" : op == 402 ? "30" : "7.5";
            record(70, 102, 40 + (op - 401), op, rate, "10");
            record(71, 102, 40 + (op - 401), op, rate, "5");
        }
        record(72, 105, 43, 401, "10", "4");
        record(73, 102, 40, 401, "12.5", "3");
        logIn();
    }

    // A shift record of a line on the journal's day, shift 1.
    long long record(int line, int item, int worker, int operation, const std::string& rate,
                     const std::string& pieces, const std::string& ok = "no") {
        // Every record is dated 2026-03-05, shift 1, with 8 hours and id_doc 60. The returned id
        // is parsed with stoll, so a failed insert throws here instead of going on quietly.
        return std::stoll(db->value(
            "insert into accounts_dep.smena(w_id, i_id, o_id, cena, kol_vo, brak, data, smena, color, time, vvod, ok,"
            " prize, id_doc, id_doc_item, f_gds_qty_use, id_gds_use, id_cons_use) values(" +
            std::to_string(worker) + ", " + std::to_string(item) + ", " + std::to_string(operation) + ", " + rate +
            ", " + pieces + ", 0, '2026-03-05', 1, 0, 8, now(), '" + ok + "', 0, 60, " + std::to_string(line) +
            ", 0, 101, 0) returning id"));
    }

    // The connection the forms themselves use. The fixture's statement capture and its
    // transactions (see TwoStorekeepers) work through this one, not through otherStorekeeper().
    Connection& connection() { return forms->DataModule6->ADO_DB; }
    Marking mark(long long line, bool on = true) { return MarkFinishedLine(connection(), line, on, "."); }
    FinishedReceipt receive(long long order, std::vector<long long> lines) {
        return ReceiveFinishedGoods(connection(), order, lines, ".");
    }

    // Shorthands for the windows of the chain: the stock window (50), the receipt order list (51),
    // the receipt of one order (53) and the new-order editor (54).
    TForm50& stockWindow() { return *forms->Form50; }
    TForm51& orders() { return *forms->Form51; }
    TForm53& receipt() { return *forms->Form53; }
    TForm54& newOrder() { return *forms->Form54; }

    // "Склад ГП и заготовок" of the main menu; `body` acts in the stock window.
    void fromMenu(const std::function<void()>& body) {
        // The handlers are registered before showModal opens the main window. Clicking N14 there
        // opens the stock window, and its handler runs `body` while the stock window is modal.
        whenShown("TForm1", [&] { forms->Form1->N14.click(); });
        whenShown("TForm50", body);
        forms->Form1->showModal();
    }
    // … and "Приход" there; `body` acts in the receipt orders.
    void inOrders(const std::function<void()>& body) {
        // The TForm51 handler is registered before Button1 opens the list, so `body` runs with the
        // order list open inside the stock window.
        fromMenu([&] {
            whenShown("TForm51", body);
            stockWindow().Button1.click();
        });
    }
    // The receipt of an order, opened by a double click on it in the order list.
    void inReceipt(const std::string& order, const std::function<void()>& body) {
        // If the order is not in the list, the ASSERT leaves only this helper. No handler is
        // registered and no double click happens, so the caller's `body` never runs.
        ASSERT_TRUE(orders().DBGridEh1.findRow("id", order)) << order;
        whenShown("TForm53", body);
        orders().DBGridEh1.dblClick();
    }
    // A candidate of the receipt, by its request line.
    void pickLine(long long line) {
        // Makes the line's row current by its "id" cell. Button1 and the double click in the
        // receipt then act on that row.
        ASSERT_TRUE(receipt().DBGridEh1.findRow("id", std::to_string(line))) << line;
    }

    // What a grid shows, one text per row with the cells joined by " | ".
    static Rows shown(const ui::Grid& grid) {
        // An empty cell still gets its separator. An unpainted line therefore reads "Кронштейн | 4
        // |  | 40", with two spaces where the paint would be.
        Rows out;
        for (int r = 0; r < grid.rowCount(); ++r) {
            std::string line;
            for (size_t c = 0; c < grid.columns.size(); ++c)
                line += (c ? " | " : "") + grid.cellText(r, int(c));
            out.push_back(line);
        }
        return out;
    }
    // Texts in the order the driver showed them, so a test can check both which messages came up
    // and their sequence.
    std::vector<std::string> messageTexts() const {
        std::vector<std::string> out;
        for (auto& m : driver.messages) out.push_back(m.text);
        return out;
    }

    // The stock rows of a product: "warehouse:paint count @ price/labour/material".
    Rows stockOf(int item) const {
        // The order is price/labour/material, which is price, job_price and gds_price. trim_scale
        // drops trailing zeros, so 80.0000 prints as 80. Rows are sorted by warehouse and then
        // paint.
        Rows out;
        for (auto& r : db->rows("select id_stock || ':' || id_ral || ' ' || trim_scale(count) || ' @ ' ||"
                                " trim_scale(price) || '/' || trim_scale(job_price) || '/' || trim_scale(gds_price)"
                                " from stk_stocks.stock where id_ii = " + std::to_string(item) +
                                " order by id_stock, id_ral"))
            out.push_back(r[0]);
        return out;
    }
    std::string costPrice(int item) const {
        return db->value("select trim_scale(cost_price) from cmn_inventory_items.inventory_items where id = " +
                         std::to_string(item));
    }
    // A request line's receipt columns: "accept_stock job_price id_stock_in".
    std::string lineState(int line) const {
        // "-" stands for a line not yet in any order. For example, "1 500 -" is marked with labour
        // 500, and "2 500 200" is received into order 200.
        return db->value("select accept_stock || ' ' || trim_scale(job_price) || ' ' || coalesce(id_stock_in::text, '-')"
                         " from mnf_app.app_spec where id = " + std::to_string(line));
    }
    // The marks of a line's shift records, in the order of their ids.
    std::string recordMarks(int line) const {
        return db->value("select string_agg(ok, ' ' order by id) from accounts_dep.smena where id_doc_item = " +
                         std::to_string(line));
    }
    // The receipt lines of an order: "product quantity price line accepted unit".
    Rows receiptLines(int order) const {
        Rows out;
        // A line with no request line gets an empty field, so a raw-materials line prints with a
        // double space, as in "101 5 120  false 1".
        for (auto& r : db->rows("select id_gds || ' ' || trim_scale(cnt_gds) || ' ' || trim_scale(price) || ' ' ||"
                                " coalesce(id_app_spec::text, '') || ' ' || accept || ' ' || id_msm from stk_stocks.spec_in"
                                " where id_stock_in = " + std::to_string(order) + " order by id"))
            out.push_back(r[0]);
        return out;
    }
    // Another storekeeper at another workstation.
    std::unique_ptr<Connection> otherStorekeeper() {
        // A separate session logged in as "vestra". Whatever it runs is its own work, so a window
        // loaded earlier on the fixture's connection still holds the old rows.
        auto c = std::make_unique<Connection>();
        c->connect(db->params("vestra", "velt-test"));
        return c;
    }
};

// ---- The stock window ----

TEST_F(FinishedGoods, TheMenuShowsWhatTheWarehousesOfFinishedGoodsAndBlanksHold) {
    // Count 5 with reserve 1 shows as 5 | 1 | 4 (count, reserve, free). The grid lists price,
    // material and labour in that order, so the row at 12/4/8 has price 12, material 4 and labour
    // 8, unlike stockOf's order.
    db->exec(test::stockCorrection(
        "insert into stk_stocks.stock(id_stock, id_ii, id_ral, count, reserve, price, job_price, gds_price)"
        " values (13, 102, 104, 5, 1, 80, 50, 30)"));
    EXPECT_TRUE(forms->Form1->N14.isEnabled());
    fromMenu([&] {
        TForm50& w = stockWindow();
        EXPECT_EQ(w.caption(), "Склад ГП (50)");
        EXPECT_TRUE(w.stock.isActive());
        // The raw materials are not here.
        EXPECT_EQ(shown(w.DBGridEh1), (Rows{"Кронштейн | Склад ГП | 2 | 0 | 2 | 12 | 4 | 8",
                                            "Рама сварная | Склад заготовок | 5 | 1 | 4 | 80 | 30 | 50"}));
        EXPECT_EQ(w.DBGridEh1.columns[5].title, "Себестоимость");
        EXPECT_EQ(w.defaultButton, &w.Button1);
        EXPECT_EQ(w.cancelButton, &w.Button4);
        // "Отгрузка": the shipping requests as the warehouse sees them, over their own list.
        bool listOpen = false, addShown = true;
        // The handler reads the shipping list while it is open and then closes it. That is why the
        // checks after the click can compare both its open state and its closed state.
        whenShown("TForm67", [&] {
            listOpen = forms->Form67->stock_out.isActive();
            addShown = forms->Form67->Button1.isVisible();
            forms->Form67->close();
        });
        w.Button3.click();
        // The stock window opens the shipping list with Tag 50, the same mode value the screens
        // program uses for the warehouse's view of shipping rows.
        EXPECT_EQ(forms->Form67->Tag, 50);
        EXPECT_TRUE(listOpen);
        EXPECT_FALSE(addShown);  // sales add requests, the warehouse ships them
        EXPECT_FALSE(forms->Form67->stock_out.isActive());
        // Neither moving goods nor the search box does anything.
        clearStatements();
        w.Button2.click();
        w.Edit1.typeText("Рама");
        EXPECT_TRUE(statements.empty());
        EXPECT_EQ(w.DBGridEh1.rowCount(), 2);
        w.Button4.click();
        EXPECT_FALSE(w.isShowing());
    });
    // Closing the stock window with Button4 also closes its dataset.
    EXPECT_FALSE(stockWindow().stock.isActive());
    EXPECT_TRUE(driver.messages.empty());
}

// ---- The receipt orders ----

TEST_F(FinishedGoods, OrdersComeNewestFirstWithTheProducingDepartment) {
    // Rows come by descending order id: 202 is listed first even though its date, 02.03, is the
    // earliest. Tag 0 is the list's plain mode, with "add" and "delete" visible.
    inOrders([&] {
        TForm51& w = orders();
        EXPECT_EQ(w.Tag, 0);
        EXPECT_TRUE(w.Button1.isVisible());
        EXPECT_TRUE(w.Button3.isVisible());
        EXPECT_EQ(shown(w.DBGridEh1), (Rows{"02.03.2026 | 202 | Цех №1 | Склад ГП",
                                            "06.03.2026 | 201 | Цех №2 | Склад заготовок",
                                            "06.03.2026 | 200 | Цех №1 | Склад ГП"}));
        // Column 3 has a cell button. Clicking it opens the same receipt a double click does, here
        // on order 201, which goes to the blanks warehouse.
        EXPECT_TRUE(w.DBGridEh1.columns[3].cellButton);
        // The ellipsis opens the receipt of its order.
        ASSERT_TRUE(w.DBGridEh1.findRow("id", "201"));
        whenShown("TForm53", [&] { EXPECT_EQ(receipt().DBText3.shownText(), "Склад заготовок"); });
        w.DBGridEh1.clickCellButton(3);
        EXPECT_EQ(driver.shownForms.back(), "TForm53");
        w.Button4.click();
    });
    EXPECT_FALSE(orders().stock_in.isActive());
}

// Today's date is taken before the window opens, so the date box's default can be compared to it.
TEST_F(FinishedGoods, ANewOrderNamesTheProducingDepartmentAndTheWarehouse) {
    std::string today = DateTime::today().toDateText();
    inOrders([&] {
        clearStatements();
        // The editor refuses to save twice: first with both lookups empty, then with only the
        // department chosen. Each refusal adds one "Все поля должны быть заполнены!" message,
        // which is why messageTexts() later holds that text twice.
        whenShown("TForm54", [&] {
            TForm54& e = newOrder();
            EXPECT_EQ(e.Tag, 1);
            EXPECT_EQ(e.caption(), "Приход (54)");
            EXPECT_EQ(e.DateT.date().toDateText(), today);
            Rows from, to;
            for (auto& [key, text] : e.lcb_dep_from.entries()) from.push_back(text);
            for (auto& [key, text] : e.lcb_stock.entries()) to.push_back(text);
            EXPECT_EQ(from, (Rows{"Цех №1", "Цех №2"}));
            EXPECT_EQ(to, (Rows{"Склад ГП", "Склад заготовок"}));
            // Both are needed.
            e.Button1.click();
            EXPECT_TRUE(e.isShowing());
            e.lcb_dep_from.choose("Цех №2");
            e.Button1.click();
            EXPECT_TRUE(e.isShowing());
            e.lcb_stock.choose("Склад ГП");
            e.DateT.chooseDate(DateTime::fromYmd(2026, 3, 7));
            e.Button1.click();
            EXPECT_FALSE(e.isShowing());
        });
        orders().Button1.click();
        // Both lookup datasets must be closed once the editor is gone.
        EXPECT_FALSE(newOrder().dep_from.isActive());
        EXPECT_FALSE(newOrder().dep_stock.isActive());
        // The list is read again and starts at the new order.
        EXPECT_EQ(shown(orders().DBGridEh1)[0], "07.03.2026 | 300 | Цех №2 | Склад ГП");
        EXPECT_EQ(orders().DBGridEh1.currentRow(), 0);
    });
    // id_jur_pers holds the producing department (14, Цех №2) and id_department the warehouse (12,
    // Склад ГП). id_accomp_doc is 0.
    EXPECT_EQ(writes(), (Rows{"INSERT INTO stk_stocks.stock_in (date_in, id_accomp_doc, id_jur_pers, "
                              "id_department)VALUES('07.03.2026', 0, 14, 12)"}));
    EXPECT_EQ(db->rows("select id_accomp_doc, id_jur_pers::text, id_department::text from stk_stocks.stock_in "
                       "where id = 300"),
              (Table{{"0", "14", "12"}}));
    EXPECT_EQ(messageTexts(), (Rows{"Все поля должны быть заполнены!", "Все поля должны быть заполнены!"}));
    EXPECT_EQ(driver.messages[0].caption, "Ошибка");
    EXPECT_EQ(driver.messages[0].icon, ui::Icon::Stop);
}

// A case with no answer expects no question at all. ordersLeft lists the ids in column 1 of the
// list after the click.
struct OrderDeletionCase {
    const char* name;
    const char* order;
    std::optional<ui::Answer> answer;
    // The change lands between the question and the deletion, so the deletion has to check the
    // order again after the answer.
    bool filledMeanwhile;  // another storekeeper receives line 72 into it while the question is open
    Rows messages;
    Rows ordersLeft;
    int currentRow;  // of the list afterwards
};
// Gives gtest the case's name to print when a check fails.
void PrintTo(const OrderDeletionCase& c, std::ostream* os) { *os << c.name; }

class OrderDeletion : public FinishedGoods, public ::testing::WithParamInterface<OrderDeletionCase> {};

TEST_P(OrderDeletion, TakesNothingThatWasReceived) {
    const OrderDeletionCase& c = GetParam();
    auto other = otherStorekeeper();
    if (c.filledMeanwhile)
        driver.onMessage = [&](const ui::TestDriver::Message& m) {
            if (m.caption != "Удаление") return;
            MarkFinishedLine(*other, 72, true, ".");
            ReceiveFinishedGoods(*other, std::stoll(c.order), {72}, ".");
        };
    inOrders([&] {
        ASSERT_TRUE(orders().DBGridEh1.findRow("id", c.order));
        // The answer is queued before the click, so the question raised by Button3 gets it.
        if (c.answer) driver.answer(*c.answer);
        orders().Button3.click();
        Rows ids;
        for (int r = 0; r < orders().DBGridEh1.rowCount(); ++r) ids.push_back(orders().DBGridEh1.cellText(r, 1));
        EXPECT_EQ(ids, c.ordersLeft);
        EXPECT_EQ(orders().DBGridEh1.currentRow(), c.currentRow);
    });
    EXPECT_EQ(messageTexts(), c.messages);
    if (c.answer) {
        EXPECT_EQ(driver.messages[0].caption, "Удаление");
        EXPECT_EQ(driver.messages[0].icon, ui::Icon::Question);
    }
    EXPECT_EQ(lineState(75), "2 0 202");
}

// Order 202 holds an accepted line and is refused without a question. For "No", order 201 and its
// row (1) stay. For "Yes", 201 goes and row 1 is now 200. In the last case, the line received
// while the question was open makes the deletion refused after "Yes".
INSTANTIATE_TEST_SUITE_P(Cases, OrderDeletion, ::testing::Values(
    OrderDeletionCase{"ReceivedIsRefused", "202", std::nullopt, false, {kHasAcceptedLines}, {"202", "201", "200"}, 0},
    OrderDeletionCase{"AnsweredNo", "201", ui::Answer::No, false, {"Удалить заявку?"}, {"202", "201", "200"}, 1},
    OrderDeletionCase{"AnsweredYes", "201", ui::Answer::Yes, false, {"Удалить заявку?"}, {"202", "200"}, 1},
    OrderDeletionCase{"FilledWhileAsked", "201", ui::Answer::Yes, true, {"Удалить заявку?", kHasAcceptedLines},
                      {"202", "201", "200"}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Marking ----

TEST_F(FinishedGoods, TheCandidatesAreTheFinishedLinesNotYetReceived) {
    // Order 200 has no lines yet, so it opens in its editing mode (Tag 1) with the candidate grid
    // and the three action buttons. The columns are product, count, paint, labour, request and
    // mark. The rows are sorted by product name.
    inOrders([&] {
        inReceipt("200", [&] {
            TForm53& w = receipt();
            EXPECT_EQ(w.Tag, 1);
            EXPECT_EQ(w.caption(), "Приход готовой продукци (53)");
            EXPECT_EQ((Rows{w.DBText1.shownText(), w.DBText2.shownText(), w.DBText3.shownText()}),
                      (Rows{"06.03.2026", "Цех №1", "Склад ГП"}));
            EXPECT_FALSE(w.DBText1.isEnabled());
            EXPECT_TRUE(w.DBGridEh1.isVisible());
            EXPECT_FALSE(w.DBGridEh2.isVisible());
            for (ui::Button* b : {&w.Button1, &w.Button2, &w.Button3}) EXPECT_TRUE(b->isVisible());
            // Unpainted lines show an empty paint; 73 is in production, 74 made nothing, 75 is
            // received.
            EXPECT_EQ(shown(w.DBGridEh1), (Rows{"Кронштейн | 4 |  | 40 | 60 | -",
                                                "Рама сварная | 10 | Эмаль RAL 5005 | 500 | 60 | -",
                                                "Рама сварная | 5 | Эмаль RAL 5005 | 250 | 61 | -"}));
            w.Button4.click();
            EXPECT_FALSE(w.isShowing());
        });
        // Closing the receipt closes both the candidate dataset and the order-lines dataset.
        EXPECT_FALSE(receipt().app_spec_in.isActive());
        EXPECT_FALSE(receipt().spec_in.isActive());
    });
}

TEST_F(FinishedGoods, MarkingWritesTheLabourAndUnmarkingTakesItBack) {
    inOrders([&] {
        inReceipt("200", [&] {
            TForm53& w = receipt();
            pickLine(70);
            clearStatements();
            w.DBGridEh1.dblClick();
            EXPECT_EQ(writes(), (Rows{"UPDATE mnf_app.app_spec SET accept_stock=1, job_price=500 where id=70"}));
            EXPECT_EQ(w.DBGridEh1.currentRow(), 1);
            EXPECT_EQ(shown(w.DBGridEh1)[1], "Рама сварная | 10 | Эмаль RAL 5005 | 500 | 60 | +");
            EXPECT_EQ(lineState(70), "1 500 -");

            clearStatements();
            // Button1 on the marked row unmarks it and sets job_price back to 0.
            w.Button1.click();
            EXPECT_EQ(writes(), (Rows{"UPDATE mnf_app.app_spec SET accept_stock=0, job_price=0 where id=70"}));
            EXPECT_EQ(shown(w.DBGridEh1)[1], "Рама сварная | 10 | Эмаль RAL 5005 | 500 | 60 | -");
            EXPECT_EQ(w.DBGridEh1.currentRow(), 1);
        });
    });
    EXPECT_EQ(lineState(70), "0 0 -");
    EXPECT_TRUE(driver.messages.empty());
}

TEST_F(FinishedGoods, MarkingAllLeavesTheLinesThatAreNoCandidatesAlone) {
    // 71 is marked already: it stays marked with the labour it was marked with.
    db->exec("update mnf_app.app_spec set accept_stock=1, job_price=250 where id=71");
    // A snapshot of the lines that are no candidates, to show afterwards that not even an
    // unchanged value was written to them.
    Table before = db->rows("select id::text, accept_stock::text, trim_scale(job_price)::text from mnf_app.app_spec "
                            "where id in (73, 74, 75) order by id");
    inOrders([&] {
        inReceipt("200", [&] {
            TForm53& w = receipt();
            pickLine(71);
            clearStatements();
            w.Button2.click();
            EXPECT_EQ(writes(), (Rows{"UPDATE mnf_app.app_spec SET accept_stock=1, job_price=500 where id=70",
                                      "UPDATE mnf_app.app_spec SET accept_stock=1, job_price=40 where id=72"}));
            EXPECT_EQ(w.DBGridEh1.currentRow(), 2);
            EXPECT_EQ(shown(w.DBGridEh1), (Rows{"Кронштейн | 4 |  | 40 | 60 | +",
                                                "Рама сварная | 10 | Эмаль RAL 5005 | 500 | 60 | +",
                                                "Рама сварная | 5 | Эмаль RAL 5005 | 250 | 61 | +"}));
        });
    });
    for (int line : {70, 71, 72}) EXPECT_EQ(lineState(line).substr(0, 1), "1") << line;
    EXPECT_EQ(db->rows("select id::text, accept_stock::text, trim_scale(job_price)::text from mnf_app.app_spec "
                       "where id in (73, 74, 75) order by id"),
              before);
}

struct StaleMarkCase {
    const char* name;
    std::function<void(Connection&)> meanwhile;  // another storekeeper, after the list was read
    Rows messages;
    const char* lineAfter;  // lineState(70)
};
void PrintTo(const StaleMarkCase& c, std::ostream* os) { *os << c.name; }

class StaleMark : public FinishedGoods, public ::testing::WithParamInterface<StaleMarkCase> {};

TEST_P(StaleMark, DecidesOnTheLineAsItIsNow) {
    const StaleMarkCase& c = GetParam();
    auto other = otherStorekeeper();
    inOrders([&] {
        inReceipt("200", [&] {
            pickLine(70);
            c.meanwhile(*other);
            receipt().Button1.click();
        });
    });
    EXPECT_EQ(messageTexts(), c.messages);
    EXPECT_EQ(lineState(70), c.lineAfter);
}

// Marked elsewhere: the click leaves "1 500 -" with no message. Received into 201: the line stays
// received. Back in production: the line is unmarked with labour 0. The last two are refused with
// kNoLongerCandidate.
INSTANTIATE_TEST_SUITE_P(Cases, StaleMark, ::testing::Values(
    // Marked at the other workstation as well: it stays marked, once.
    StaleMarkCase{"MarkedAtAnotherWorkstation", [](Connection& c) { MarkFinishedLine(c, 70, true, "."); }, {},
                  "1 500 -"},
    StaleMarkCase{"ReceivedAtAnotherWorkstation",
                  [](Connection& c) {
                      MarkFinishedLine(c, 70, true, ".");
                      ReceiveFinishedGoods(c, 201, {70}, ".");
                  },
                  {kNoLongerCandidate}, "2 500 201"},
    // A record deleted: the line is back in production.
    StaleMarkCase{"BackInProduction",
                  [](Connection& c) {
                      c.run("update mnf_app.app_spec set state=2, done=0 where id=70");
                  },
                  {kNoLongerCandidate}, "0 0 -"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Receiving ----

struct ReceiptCase {
    const char* name;
    const char* stock;  // rows of the product before: "(warehouse, product, paint, count, price, labour, material)"
    // The line is marked and received into the order. `product` names the item whose stock rows
    // and cost price are checked.
    int line;
    int order;
    int product;
    Rows after;  // stockOf(product)
    const char* cost;
};
void PrintTo(const ReceiptCase& c, std::ostream* os) { *os << c.name; }

class Receipts : public FinishedGoods, public ::testing::WithParamInterface<ReceiptCase> {};

// Receives one line through the actions directly, with no windows. Each case's stock rows are put
// in beforehand, if the case has any, so the receipt's averaging over them can be checked.
TEST_P(Receipts, AverageOverTheRowsOfTheProductAndPaint) {
    const ReceiptCase& c = GetParam();
    if (*c.stock)
        db->exec(test::stockCorrection("insert into stk_stocks.stock(id_stock, id_ii, id_ral, count, price, job_price, "
                                       "gds_price) values " + std::string(c.stock)));
    // The line must be marked before a receipt takes it; unmarked lines are skipped (see
    // AReceiptWritesTheseStatements).
    ASSERT_EQ(mark(c.line), Marking::Done);
    FinishedReceipt r = receive(c.order, {c.line});
    EXPECT_EQ(r.outcome, FinishedReceipt::Outcome::Received);
    EXPECT_EQ(r.received, std::vector<long long>{c.line});
    EXPECT_TRUE(r.skipped.empty());
    EXPECT_EQ(stockOf(c.product), c.after);
    EXPECT_EQ(costPrice(c.product), c.cost);
    // accept_stock 2 means received. The last field of lineState is the order the line went into.
    EXPECT_EQ(lineState(c.line).substr(0, 1), "2");
    EXPECT_EQ(lineState(c.line).substr(lineState(c.line).rfind(' ') + 1), std::to_string(c.order));
    EXPECT_EQ(recordMarks(c.line), c.line == 72 ? "ok" : "ok ok ok");
    // The line in production keeps its record open.
    EXPECT_EQ(recordMarks(73), "no");
}

INSTANTIATE_TEST_SUITE_P(Cases, Receipts, ::testing::Values(
    // Nothing of the product anywhere: the row holds the line, at its cost over its quantity.
    ReceiptCase{"FirstReceiptAnywhere", "", 70, 200, 102, {"12:104 10 @ 80/50/30"}, "80"},
    // Added once to the warehouse's row; every row of the product and paint is re-priced:
    // (1200 + 450) / 20, (750 + 250) / 20, (450 + 200) / 20.
    ReceiptCase{"SecondLineOfTheProductAndPaint", "(12, 102, 104, 10, 80, 50, 30), (13, 102, 104, 5, 80, 50, 30)",
                71, 200, 102, {"12:104 15 @ 82.5/50/32.5", "13:104 5 @ 82.5/50/32.5"}, "82.5"},
    // Rows at two prices count each at its own: (600 + 3000 + 800) / 50, (400 + 1800 + 500) / 50,
    // (200 + 1200 + 300) / 50, whichever row comes first.
    ReceiptCase{"RowsAtTwoPrices", "(12, 102, 104, 10, 60, 40, 20), (13, 102, 104, 30, 100, 60, 40)", 70, 201, 102,
                {"12:104 10 @ 88/54/34", "13:104 40 @ 88/54/34"}, "88"},
    // The product unpainted and in another paint is another stock: neither priced in nor re-priced.
    ReceiptCase{"OtherPaintsStayApart", "(12, 102, 0, 100, 1, 1, 0), (12, 102, 106, 100, 1, 1, 0)", 70, 200, 102,
                {"12:0 100 @ 1/1/0", "12:104 10 @ 80/50/30", "12:106 100 @ 1/1/0"}, "80"},
    // Less than nothing held: the line's own prices.
    ReceiptCase{"LessThanNothingHeld", "(12, 102, 104, -3, 20, 10, 10)", 70, 200, 102, {"12:104 7 @ 80/50/30"}, "80"},
    ReceiptCase{"NothingHeldInAnEmptyRow", "(13, 102, 104, 0, 20, 10, 10)", 71, 200, 102,
                {"12:104 5 @ 90/50/40", "13:104 0 @ 90/50/40"}, "90"},
    // (2 + 800) / 12, (2 + 500) / 12, 300 / 12, to four decimal places.
    ReceiptCase{"FourDecimalPlaces", "(12, 102, 104, 2, 1, 1, 0)", 70, 200, 102, {"12:104 12 @ 66.8333/41.8333/25"},
                "66.8333"},
    // An unpainted line into the blanks warehouse: (24 + 60) / 6, (16 + 40) / 6, (8 + 20) / 6.
    ReceiptCase{"UnpaintedIntoTheBlanksWarehouse", "", 72, 201, 105,
                {"12:0 2 @ 14/9.3333/4.6667", "13:0 4 @ 14/9.3333/4.6667"}, "14"}),
    [](const auto& info) { return std::string(info.param.name); });

// Lines are received in the order given (72, then 70), and the unmarked 71 is skipped. Each
// received line writes seven statements in a fixed sequence: the receipt line, the move cause
// naming its new id (300, then 301), the stock upsert, the re-pricing of every row of that product
// and paint, the item's cost price, the request line and its shift records.
TEST_F(FinishedGoods, AReceiptWritesTheseStatements) {
    ASSERT_EQ(mark(70), Marking::Done);
    ASSERT_EQ(mark(72), Marking::Done);
    clearStatements();
    FinishedReceipt r = receive(200, {72, 70, 71});
    EXPECT_EQ(r.received, (std::vector<long long>{72, 70}));
    // 71 was not marked.
    EXPECT_EQ(r.skipped, std::vector<long long>{71});
    // The receipt line's price is the line's whole cost: 60 = 40 labour + 20 material for 4
    // brackets, and 800 for 10 frames. The stock prices are per piece: 80 = 800 / 10.
    EXPECT_EQ(writes(), (Rows{
        "INSERT INTO stk_stocks.spec_in(id_gds, id_stock_in, id_msm, cnt_gds, price, id_app_spec, accept) "
        "VALUES(105, 200, 4, 4, 60, 72, true) returning id",
        "select stk_stocks.set_move_cause('fg_receipt', '300'::bigint, '72'::bigint, null)",
        "INSERT INTO stk_stocks.stock (id_stock, id_ii, id_ral, count, price, job_price, gds_price)VALUES(12, 105, 0, "
        "4, 14, 9.3333, 4.6667) ON CONFLICT (id_stock, id_ii, id_ral) DO UPDATE SET count = stock.count + EXCLUDED.count",
        "UPDATE stk_stocks.stock SET price=14, job_price=9.3333, gds_price=4.6667 WHERE id_ii=105 AND id_ral=0",
        "UPDATE cmn_inventory_items.inventory_items set cost_price = 14 WHERE id=105",
        "UPDATE mnf_app.app_spec SET accept_stock=2, id_stock_in=200 where id=72",
        "UPDATE accounts_dep.smena SET ok='ok' where id_doc_item=72",
        "INSERT INTO stk_stocks.spec_in(id_gds, id_stock_in, id_msm, cnt_gds, price, id_app_spec, accept) "
        "VALUES(102, 200, 4, 10, 800, 70, true) returning id",
        "select stk_stocks.set_move_cause('fg_receipt', '301'::bigint, '70'::bigint, null)",
        "INSERT INTO stk_stocks.stock (id_stock, id_ii, id_ral, count, price, job_price, gds_price)VALUES(12, 102, "
        "104, 10, 80, 50, 30) ON CONFLICT (id_stock, id_ii, id_ral) DO UPDATE SET count = stock.count + "
        "EXCLUDED.count",
        "UPDATE stk_stocks.stock SET price=80, job_price=50, gds_price=30 WHERE id_ii=102 AND id_ral=104",
        "UPDATE cmn_inventory_items.inventory_items set cost_price = 80 WHERE id=102",
        "UPDATE mnf_app.app_spec SET accept_stock=2, id_stock_in=200 where id=70",
        "UPDATE accounts_dep.smena SET ok='ok' where id_doc_item=70"}));
    // One row per warehouse, product and paint.
    EXPECT_EQ(stockOf(105), (Rows{"12:0 6 @ 14/9.3333/4.6667"}));
    EXPECT_EQ(receiptLines(200), (Rows{"105 4 60 72 true 4", "102 10 800 70 true 4"}));
    EXPECT_EQ(lineState(71), "0 0 -");
    EXPECT_EQ(recordMarks(71), "no no no");

    // Received once: the order is filled, and the lines are no candidates any more.
    clearStatements();
    // Once an order has lines, any later receipt into it is refused as OrderFilled and writes
    // nothing.
    EXPECT_EQ(receive(200, {70}).outcome, FinishedReceipt::Outcome::OrderFilled);
    // Receiving into 201 still succeeds as an outcome, but both lines are skipped as already
    // received, so no statement is written.
    FinishedReceipt again = receive(201, {70, 72});
    EXPECT_EQ(again.outcome, FinishedReceipt::Outcome::Received);
    EXPECT_TRUE(again.received.empty());
    EXPECT_EQ(again.skipped, (std::vector<long long>{70, 72}));
    EXPECT_EQ(writes(), Rows{});
    // A received line can no longer be unmarked, and a missing order (999) gives OrderGone before
    // any line is looked at.
    EXPECT_EQ(mark(70, false), Marking::NotCandidate);
    EXPECT_EQ(receive(999, {71}).outcome, FinishedReceipt::Outcome::OrderGone);
}

// The TForm51 handler is registered first. It only runs when the stock window's Button1 is clicked
// further down, after the handler has been set.
TEST_F(FinishedGoods, TheWholeReceiptThroughTheWindows) {
    fromMenu([&] {
        whenShown("TForm51", [&] {
            inReceipt("200", [&] {
                TForm53& w = receipt();
                pickLine(70);
                w.DBGridEh1.dblClick();
                pickLine(72);
                w.Button1.click();
                clearStatements();
                w.Button3.click();
                EXPECT_FALSE(w.isShowing());
            });
            EXPECT_FALSE(receipt().app_spec_in.isActive());
            // The order list is read again.
            EXPECT_EQ(orders().DBGridEh1.rowCount(), 3);
            // Received, the order opens read-only with its lines, each at its cost over its quantity.
            inReceipt("200", [&] {
                TForm53& w = receipt();
                EXPECT_FALSE(w.DBGridEh1.isVisible());
                EXPECT_TRUE(w.DBGridEh2.isVisible());
                for (ui::Button* b : {&w.Button1, &w.Button2, &w.Button3}) EXPECT_FALSE(b->isVisible());
                EXPECT_FALSE(w.app_spec_in.isActive());
                // A received order shows its receipt lines instead of candidates. For the
                // brackets, the per-piece price is 15 (60 / 4) next to the line total of 60.
                EXPECT_EQ(shown(w.DBGridEh2), (Rows{"Кронштейн | 4 | шт | 15 | 60 | 60",
                                                    "Рама сварная | 10 | шт | 80 | 800 | 60"}));
                w.Button4.click();
            });
            orders().Button4.click();
        });
        // Opens the order list, which runs the TForm51 handler above. When it closes, the stock
        // window's grid shows the new stock.
        stockWindow().Button1.click();
        // The stock window shows what came in.
        EXPECT_EQ(shown(stockWindow().DBGridEh1), (Rows{"Кронштейн | Склад ГП | 6 | 0 | 6 | 14 | 4,6667 | 9,3333",
                                                        "Рама сварная | Склад ГП | 10 | 0 | 10 | 80 | 30 | 50"}));
    });
    EXPECT_TRUE(driver.messages.empty());
    EXPECT_EQ(receiptLines(200), (Rows{"105 4 60 72 true 4", "102 10 800 70 true 4"}));
    EXPECT_EQ(lineState(70), "2 500 200");
    EXPECT_EQ(lineState(72), "2 40 200");
    EXPECT_EQ(recordMarks(70), "ok ok ok");
}

// Order 203 comes from contractor 50, and the inserted department 50 has the same id. The list
// joins the order to that department, so this raw-materials receipt appears among the
// finished-goods orders.
TEST_F(FinishedGoods, AnOrderOfRawMaterialsShownHereOpensReadOnly) {
    // A department and a contractor that share an id: the raw-materials receipt of the contractor
    // into the blanks warehouse lists here, as from the department.
    db->exec("insert into cmn_department.department(id, s_caption, s_description, id_parent, type, s_type) values"
             " (50, 'Участок покраски', '', 0, -1, '');"
             "insert into stk_stocks.stock_in(id, date_in, id_accomp_doc, id_jur_pers, id_department) values"
             " (203, '2026-03-07', '15', 50, 13);"
             "insert into stk_stocks.spec_in(id, id_stock_in, id_gds, id_msm, cnt_gds, price, accept) values"
             " (211, 203, 101, 1, 5, 120, false)");
    inOrders([&] {
        inReceipt("203", [&] {
            TForm53& w = receipt();
            EXPECT_EQ(w.DBText2.shownText(), "Участок покраски");
            EXPECT_FALSE(w.DBGridEh1.isVisible());
            EXPECT_TRUE(w.DBGridEh2.isVisible());
            EXPECT_FALSE(w.Button3.isVisible());
        });
    });
    // The raw-materials line stays unaccepted, with no request line.
    EXPECT_EQ(receiptLines(203), (Rows{"101 5 120  false 1"}));
}

// ---- Two storekeepers ----

struct StaleSaveCase {
    const char* name;
    // What another storekeeper does between the loading of the receipt and "Сохранить".
    std::function<void(Connection&)> meanwhile;
    Rows messages;
    Rows linesOf200;
    Rows stockOfFrames;
};
void PrintTo(const StaleSaveCase& c, std::ostream* os) { *os << c.name; }

class StaleSave : public FinishedGoods, public ::testing::WithParamInterface<StaleSaveCase> {};

TEST_P(StaleSave, ReceivesALineOnce) {
    const StaleSaveCase& c = GetParam();
    ASSERT_EQ(mark(70), Marking::Done);
    auto other = otherStorekeeper();
    inOrders([&] {
        inReceipt("200", [&] {
            EXPECT_EQ(shown(receipt().DBGridEh1)[1], "Рама сварная | 10 | Эмаль RAL 5005 | 500 | 60 | +");
            c.meanwhile(*other);
            receipt().Button3.click();
            EXPECT_FALSE(receipt().isShowing());
        });
    });
    EXPECT_EQ(messageTexts(), c.messages);
    EXPECT_EQ(receiptLines(200), c.linesOf200);
    EXPECT_EQ(stockOf(102), c.stockOfFrames);
}

INSTANTIATE_TEST_SUITE_P(Cases, StaleSave, ::testing::Values(
    StaleSaveCase{"ReceivedIntoAnotherOrder", [](Connection& c) { ReceiveFinishedGoods(c, 201, {70}, "."); },
                  {kLinesSkipped}, {}, {"13:104 10 @ 80/50/30"}},
    StaleSaveCase{"TheSameOrderFilled", [](Connection& c) { ReceiveFinishedGoods(c, 200, {70}, "."); },
                  {kOrderFilled}, {"102 10 800 70 true 4"}, {"12:104 10 @ 80/50/30"}},
    StaleSaveCase{"Unmarked", [](Connection& c) { MarkFinishedLine(c, 70, false, "."); }, {kLinesSkipped}, {}, {}},
    StaleSaveCase{"TheOrderDeleted", [](Connection& c) { c.run("delete from stk_stocks.stock_in where id = 200"); },
                  {kRowDeletedMessage}, {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Whether a server process waits for a lock, looked at until it does or ten seconds passed.
bool waitsForALock(const test::TestDatabase& db, int pid) {
    // Up to 1000 polls 10 ms apart, about ten seconds. A lock that was never granted for the pid
    // means the session is blocked.
    for (int i = 0; i < 1000; ++i) {
        if (db.value("select count(*) from pg_locks where not granted and pid = " + std::to_string(pid)) != "0")
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

struct RaceCase {
    const char* name;
    int secondOrder;
    std::vector<long long> secondLines;
    // The second storekeeper's expected outcome and the lines it actually receives.
    FinishedReceipt::Outcome outcome;
    std::vector<long long> received;
    Rows stockOfFrames;
};
void PrintTo(const RaceCase& c, std::ostream* os) { *os << c.name; }

class TwoStorekeepers : public FinishedGoods, public ::testing::WithParamInterface<RaceCase> {};

// The first storekeeper receives 70 and 71 into order 200; the second saves while the first has
// not yet committed, waits, and decides on what the first left.
TEST_P(TwoStorekeepers, SavingAtOnceReceiveEachLineOnce) {
    // All three lines are marked. The fixture's connection receives 70 and 71 inside an open
    // transaction, so the second session, on its own thread, has to wait for those locks.
    const RaceCase& c = GetParam();
    for (int line : {70, 71, 72}) ASSERT_EQ(mark(line), Marking::Done);
    auto other = otherStorekeeper();
    int otherPid = PQbackendPID(other->handle());

    Transaction first(connection());
    receive(200, {70, 71});
    auto second = std::async(std::launch::async,
                             [&] { return ReceiveFinishedGoods(*other, c.secondOrder, c.secondLines, "."); });
    // Checked before the commit: without this wait, the second receipt might run before the first
    // and the case would test nothing.
    ASSERT_TRUE(waitsForALock(*db, otherPid)) << "the second storekeeper did not wait";
    first.commit();
    FinishedReceipt r = second.get();
    EXPECT_EQ(r.outcome, c.outcome);
    EXPECT_EQ(r.received, c.received);
    EXPECT_EQ(stockOf(102), c.stockOfFrames);
    EXPECT_EQ(db->value("select count(*) from stk_stocks.spec_in where id_app_spec in (70, 71)"), "2");
}

INSTANTIATE_TEST_SUITE_P(Cases, TwoStorekeepers, ::testing::Values(
    // (800 + 450) / 15, (500 + 250) / 15, (300 + 200) / 15
    RaceCase{"TheSameLinesIntoAnotherOrder", 201, {70, 71, 72}, FinishedReceipt::Outcome::Received, {72},
             {"12:104 15 @ 83.3333/50/33.3333"}},
    RaceCase{"IntoTheSameOrder", 200, {72}, FinishedReceipt::Outcome::OrderFilled, {},
             {"12:104 15 @ 83.3333/50/33.3333"}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- The shift journal after a receipt ----

TEST_F(FinishedGoods, AfterTheReceiptTheJournalNeitherChangesNorDeletesTheLinesRecords) {
    ASSERT_EQ(mark(70), Marking::Done);
    receive(200, {70});
    inJournal([&] {
        ui::Grid& g = journal().DBGrid2;
        int ok = g.columnByField("ok");
        // The three of line 70 among the eight of the day.
        int received = 0;
        // A checked cell in the "ok" column marks a received record.
        for (int r = 0; r < g.rowCount(); ++r) received += g.cellChecked(r, ok);
        EXPECT_EQ(g.rowCount(), 8);
        EXPECT_EQ(received, 3);
        for (int r = 0; r < g.rowCount(); ++r) {
            if (!g.cellChecked(r, ok)) continue;
            g.chooseRow(r);
            clearStatements();
            // "Изменить" and "Удалить" on a received record must open nothing and write nothing,
            // which is why clearStatements comes before them.
            journal().Button2.click();
            journal().Button3.click();
            EXPECT_EQ(writes(), Rows{});
        }
    });
    EXPECT_TRUE(driver.messages.empty());
    // Neither the editor nor a question came up.
    EXPECT_EQ(driver.shownForms, (Rows{"TForm1", "TForm45"}));
    EXPECT_EQ(recordMarks(70), "ok ok ok");
    EXPECT_EQ(db->value("select count(*) from accounts_dep.smena"), "8");
}

// The editor was opened on a record before its line was received at another workstation.
TEST_F(FinishedGoods, AChangeSavedAfterTheLineWasReceivedIsRefused) {
    auto other = otherStorekeeper();
    inJournal([&] {
        ASSERT_TRUE(journal().DBGrid2.findRow("id_doc_item", "70"));
        whenShown("TForm11", [&] {
            editor().Edit6.replaceText("7");
            MarkFinishedLine(*other, 70, true, ".");
            ReceiveFinishedGoods(*other, 200, {70}, ".");
            // The save is refused with kLineReceivedMessage and the editor stays open; Button2
            // then closes it unsaved. The hours remain 8.
            editor().Button1.click();
            EXPECT_TRUE(editor().isShowing());
            editor().Button2.click();
        });
        journal().Button2.click();
    });
    EXPECT_EQ(errors(), (Rows{kLineReceivedMessage}));
    EXPECT_EQ(db->value("select string_agg(time::text, ' ' order by id) from accounts_dep.smena where id_doc_item=70"),
              "8 8 8");
}

// The journal was read before the line was received at another workstation.
TEST_F(FinishedGoods, ARecordReceivedAfterTheJournalWasReadStays) {
    auto other = otherStorekeeper();
    inJournal([&] {
        ui::Grid& g = journal().DBGrid2;
        // Иванов's cutting for line 70.
        ASSERT_TRUE(g.findRow("id_doc_item", "70"));
        ASSERT_EQ(g.cellText(g.currentRow(), 0), "Иванов Пётр Сергеевич");
        MarkFinishedLine(*other, 70, true, ".");
        ReceiveFinishedGoods(*other, 200, {70}, ".");
        // A deletion is refused on the line, received now…
        driver.answer(ui::Answer::Yes);
        journal().Button3.click();
        // … and the list, read again, shows the record received: "Изменить" opens nothing.
        ASSERT_TRUE(g.findRow("id_doc_item", "70"));
        // The re-read row shows the "ok" mark, so "Изменить" opens no editor: TForm11 never
        // appears among the shown forms.
        EXPECT_EQ(trimmed(journal().currentList().field("ok").asString()), "ok");
        journal().Button2.click();
    });
    EXPECT_EQ(errors(), (Rows{kLineReceivedMessage}));
    EXPECT_EQ(std::count(driver.shownForms.begin(), driver.shownForms.end(), "TForm11"), 0);
    EXPECT_EQ(recordMarks(70), "ok ok ok");
    EXPECT_EQ(db->value("select string_agg(time::text, ' ' order by id) from accounts_dep.smena where id_doc_item=70"),
              "8 8 8");
    EXPECT_EQ(db->value("select count(*) from accounts_dep.smena"), "8");
    EXPECT_EQ(lineState(70), "2 500 200");
}

} // namespace
} // namespace velt
