/*
 * Drives the raw-materials stock windows through the UI test driver: the stock window reached from
 * the main menu, the receipt order list, the lines of an order, the order editor and the line
 * editor. StockWindows loads the plant from test::kStockPlant and connects as a user. Its helpers
 * open each window by registering a whenShown callback before the click that shows it, so every
 * body acts inside its window and nested helpers reach deeper windows. Checks compare grid text,
 * the rows painted for attention, the statements returned by writes(), the database rows and the
 * messages shown. Parameterised suites cover sorting, new orders, order and line deletion, screens
 * gone stale and refused line entry.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "data/row_access.h"
#include "orders/material_issue.h"
#include "orders/raw_stock.h"
#include "orders/receipt_line_editor.h"
#include "orders/receipt_lines.h"
#include "orders/receipt_order_editor.h"
#include "orders/receipt_orders.h"
#include "orders/stock_actions.h"
#include "reference/item_list.h"
#include "tests/orders/stock_fixture.h"
#include "tests/support/app_fixture.h"
#include "ui/application.h"

namespace velt {
namespace {

using Rows = std::vector<std::string>;

// Expected whole text when an order with accepted lines is deleted, in both of its forms.
// OrderDeletion also uses it to tell this refusal from the deletion question, whose caption and
// icon it checks.
constexpr const char* kHasAcceptedLines = "У ордера есть принятые строки спецификации!\nУдаление невозможно.";
// Expected text when an accepted line is deleted; it is shown with no question asked first.
constexpr const char* kLineAccepted = "Невозможно удалить принятую строку спецификации!";

// Base fixture for the windows of this file; the parameterised suites below derive from it.
class StockWindows : public test::AppTest {
protected:
    // The base SetUp runs first because the next line already uses db. The plant rows are in place
    // before the user connects.
    void SetUp() override {
        AppTest::SetUp();
        db->exec(test::kStockPlant);
        connectAsUser();
    }

    // Each accessor returns the application's own instance, so state left by one window stays
    // visible to later checks.
    TForm36& stock() { return *forms->Form36; }
    TForm37& orders() { return *forms->Form37; }
    TForm38& lines() { return *forms->Form38; }
    TForm39& orderEditor() { return *forms->Form39; }
    TForm40& lineEditor() { return *forms->Form40; }
    TDataModule6& data() { return *forms->DataModule6; }

    // "Склад сырья и заготовок" of the main menu; `body` acts in the stock window.
    void fromMenu(const std::function<void()>& body) {
        // The main-window callback is registered before showModal, and the stock callback before
        // N15 is clicked, so each is in place when its window appears.
        whenShown("TForm1", [&] { forms->Form1->N15.click(); });
        whenShown("TForm36", body);
        forms->Form1->showModal();
    }
    // … and "Приход" there; `body` acts in the receipt orders.
    void inOrders(const std::function<void()>& body) {
        // Nests two windows: the receipt order list is opened from inside the stock window with
        // its Button1.
        fromMenu([&] {
            whenShown("TForm37", body);
            stock().Button1.click();
        });
    }
    // The lines of an order, opened by a double click on it in the order list.
    void inLines(const std::string& order, const std::function<void()>& body) {
        // pick makes the order the current row first, because the double click opens the lines of
        // whichever row is current.
        pick(orders().DBGridEh1, "id", order);
        whenShown("TForm38", body);
        orders().DBGridEh1.dblClick();
    }

    // ASSERT_TRUE inside a void helper only returns from this helper on failure, so the caller
    // carries on; the streamed value names the row that was not found.
    static void pick(ui::Grid& grid, const std::string& field, const std::string& shown) {
        ASSERT_TRUE(grid.findRow(field, shown)) << shown;
    }
    // What a grid shows, one text per row with the cells joined by " | ".
    static Rows shown(const ui::Grid& grid) {
        Rows out;
        for (int r = 0; r < grid.rowCount(); ++r) {
            std::string line;
            for (size_t c = 0; c < grid.columns.size(); ++c) {
                // Columns with no field are left out and add no separator, so the expected rows
                // list only bound cells.
                if (grid.columns[c].field.empty()) continue;
                line += (line.empty() ? "" : " | ") + grid.cellText(r, int(c));
            }
            out.push_back(line);
        }
        return out;
    }
    // Collects the text of one field, top to bottom. The column index is looked up again for every
    // row.
    static Rows column(const ui::Grid& grid, const std::string& field) {
        Rows out;
        for (int r = 0; r < grid.rowCount(); ++r) out.push_back(grid.cellText(r, grid.columnByField(field)));
        return out;
    }
    // Which rows are painted as still needing attention.
    static std::vector<bool> red(const ui::Grid& grid) {
        std::vector<bool> out;
        for (int r = 0; r < grid.rowCount(); ++r) out.push_back(grid.rowBackground(r) == ui::kAttentionColor);
        return out;
    }
    // Keeps only the texts, in the order the driver recorded them. Caption and icon are checked
    // separately where they matter.
    std::vector<std::string> messageTexts() const {
        std::vector<std::string> out;
        for (auto& m : driver.messages) out.push_back(m.text);
        return out;
    }
    // The stock rows of an item: warehouse, count, price.
    std::vector<Rows> stockOf(int item) const {
        return db->rows("select id_stock::text, trim_scale(count)::text, trim_scale(price)::text"
                        " from stk_stocks.stock where id_ii=" + std::to_string(item) + " order by id_stock");
    }
    // Another storekeeper at another workstation.
    std::unique_ptr<Connection> otherStorekeeper() {
        // A separate Connection, so its statements run outside the application's own session and
        // show what another workstation would cause.
        auto c = std::make_unique<Connection>();
        c->connect(db->params("vestra", "velt-test"));
        return c;
    }
};

// ---- The stock window ----

TEST_F(StockWindows, TheMenuShowsWhatTheWarehousesHoldByItem) {
    // The menu item must be enabled for the user connected in SetUp before the stock window can be
    // opened from it.
    EXPECT_TRUE(forms->Form1->N15.isEnabled());
    fromMenu([&] {
        EXPECT_EQ(stock().caption(), "Склад ТМЦ (36)");
        // Rows come in item-name order. In each row the fourth cell is the second minus the third:
        // 6 − 0 = 6, 40 − 0 = 40, 3 − 1 = 2.
        EXPECT_EQ(shown(stock().DBGridEh1), (Rows{"Заготовка рамы | 6 | 0 | 6 | Склад заготовок | 20",
                                                  "Лист 2 мм | 40 | 0 | 40 | Склад сырья | 4",
                                                  "Эмаль RAL 5005 | 3 | 1 | 2 | Склад сырья №2 | 300"}));
        EXPECT_EQ(stock().DBGridEh1.columns[0].title, "ТМЦ");
        // Column indices start at 0, so "Остаток" is the fourth column, the one that holds the
        // difference.
        EXPECT_EQ(stock().DBGridEh1.columnByTitle("Остаток"), 3);
        // Materials going out to production: "Расход" opens the issue window over the shared
        // issue rows, with "Отгрузить" shown, and closes them after it.
        bool issueRowsOpen = false, issueButtonShown = false;
        // Registered before Button2 is clicked. The callback records the state while the issue
        // window is open and then closes it with its Button2.
        whenShown("TForm47", [&] {
            issueRowsOpen = data().spec_out.isActive();
            issueButtonShown = forms->Form47->Button1.isVisible();
            forms->Form47->Button2.click();
        });
        stock().Button2.click();
        EXPECT_TRUE(issueRowsOpen);
        EXPECT_TRUE(issueButtonShown);
        // Checked after the click returns, once the issue window has gone, so it proves the issue
        // rows are closed again.
        EXPECT_FALSE(data().spec_out.isActive());
        EXPECT_TRUE(stock().Button1.isEnabled());
        // Button3 closes the stock window; once the menu call returns the stock dataset must be
        // closed as well.
        stock().Button3.click();
        EXPECT_FALSE(stock().isShowing());
    });
    EXPECT_FALSE(data().stock.isActive());
}

// ---- The receipt orders ----

TEST_F(StockWindows, OrdersComeNewestFirstAndThoseWithLinesToAcceptAreRed) {
    inOrders([&] {
        // The list opens with the newest date first; the sort cases below start from this state.
        EXPECT_EQ(data().stock_in.sort(), "date_in DESC");
        // The finished-goods receipt 163 is not the raw-materials warehouse's.
        EXPECT_EQ(shown(orders().DBGridEh1), (Rows{"05.03.2026 | 161 | 77 | АО «Краски» | Склад сырья №2",
                                                   "02.03.2026 | 160 | 123 | ООО «Металлбаза» | Склад сырья",
                                                   "01.03.2026 | 162 | 5 | ООО «Металлбаза» | Склад заготовок"}));
        // Only order 160 has lines still to accept. Its row is 1 in the newest-first order.
        EXPECT_EQ(red(orders().DBGridEh1), (std::vector<bool>{false, true, false}));
        // Also pins the attention colour to a fixed numeric value, so a change to
        // ui::kAttentionColor shows up here too.
        EXPECT_EQ(orders().DBGridEh1.rowBackground(1), ui::Color(15658751));
        // Button4 closes the order list; the order dataset must be inactive afterwards.
        orders().Button4.click();
    });
    EXPECT_FALSE(data().stock_in.isActive());
}

// One sorting case: the titles clicked one after another, the sort text the order dataset must
// then hold, and the order ids from top to bottom.
struct SortCase {
    const char* name;
    Rows titles;  // clicked in this order
    const char* sort;
    Rows ids;     // the orders then, top to bottom
};

// The same fixture, run once for each SortCase.
class OrderTitleClicks : public StockWindows, public ::testing::WithParamInterface<SortCase> {};

TEST_P(OrderTitleClicks, SortTheList) {
    const SortCase& c = GetParam();
    inOrders([&] {
        ui::Grid& g = orders().DBGridEh1;
        // The column is looked up by its title for every click, so the cases do not depend on
        // column positions.
        for (const std::string& title : c.titles) g.clickTitle(g.columnByTitle(title));
        EXPECT_EQ(data().stock_in.sort(), c.sort);
        EXPECT_EQ(column(g, "id"), c.ids);
    });
}

// From the default "date_in DESC" one click on "Дата" turns ascending: 01.03 (162), 02.03 (160),
// 05.03 (161); a second click turns descending. In these cases only date and number toggle: a
// second click on contractor or warehouse still gives ASC. The double space in the document case
// is part of the expected text.
INSTANTIATE_TEST_SUITE_P(Cases, OrderTitleClicks, ::testing::Values(
    SortCase{"DateOnce", {"Дата"}, "date_in, id ASC", {"162", "160", "161"}},
    SortCase{"DateTwice", {"Дата", "Дата"}, "date_in DESC, id ASC", {"161", "160", "162"}},
    SortCase{"NumberOnce", {"№ ордера"}, "id ASC", {"160", "161", "162"}},
    SortCase{"NumberTwice", {"№ ордера", "№ ордера"}, "id DESC", {"162", "161", "160"}},
    // The toggle reads the sort in force, whichever column set it.
    SortCase{"NumberThenDate", {"№ ордера", "Дата"}, "date_in DESC, id ASC", {"161", "160", "162"}},
    SortCase{"DocumentOnce", {"№ сопр. док-та"}, "id_accomp_doc  ASC, date_in DESC", {"160", "162", "161"}},
    SortCase{"ContractorTwice", {"Контрагент", "Контрагент"}, "jp_caption ASC, date_in DESC", {"161", "160", "162"}},
    SortCase{"WarehouseTwice", {"Склад", "Склад"}, "dep_caption ASC, date_in DESC", {"162", "160", "161"}}),
    [](const auto& info) { return std::string(info.param.name); });

// One new-order case: what is typed into the accompanying-document box, and the text that must be
// stored.
struct NewOrderCase {
    const char* name;
    const char* typed;   // into the accompanying document
    const char* stored;
};

// The same fixture, run once for each NewOrderCase.
class NewOrder : public StockWindows, public ::testing::WithParamInterface<NewOrderCase> {};

TEST_P(NewOrder, IsWrittenWithItsAccompanyingDocument) {
    const NewOrderCase& c = GetParam();
    // Taken before the editor opens, because the editor's default date and the inserted date_in
    // are both compared with it.
    std::string today = DateTime::today().toDateText();
    inOrders([&] {
        // Clears the statement log so that writes() holds only what saving the order sends.
        clearStatements();
        whenShown("TForm39", [&] {
            TForm39& e = orderEditor();
            // A new order starts with all four boxes empty; only the date has a default.
            EXPECT_EQ((Rows{e.Edit1.text(), e.Edit2.text(), e.DBLookupComboBox1.text(), e.DBLookupComboBox2.text()}),
                      (Rows{"", "", "", ""}));
            EXPECT_EQ(e.DateTimePicker1.date().toDateText(), today);
            // Only raw-materials warehouses receive here.
            auto warehouses = e.DBLookupComboBox2.entries();
            // ASSERT stops this callback before the indexing below if the warehouse count is
            // wrong.
            ASSERT_EQ(warehouses.size(), 2u);
            EXPECT_EQ(warehouses[0].second, "Склад сырья");
            EXPECT_EQ(warehouses[1].second, "Склад сырья №2");
            e.DBLookupComboBox1.choose("АО «Краски»");
            e.DBLookupComboBox2.choose("Склад сырья");
            e.Edit2.replaceText(c.typed);
            e.Button1.click();
            // A valid save closes the editor by itself; no Button2 click is needed.
            EXPECT_FALSE(e.isShowing());
        });
        orders().Button1.click();
        // The contractor lookup of the editor is closed once the editor has gone.
        EXPECT_FALSE(orderEditor().jur_person.isActive());
        // The three seeded orders plus the new one.
        EXPECT_EQ(column(orders().DBGridEh1, "id").size(), 4u);
    });
    // The exact statement text, with no space before VALUES. The ids 51 and 10 are the contractor
    // and warehouse chosen above.
    EXPECT_EQ(writes(), (Rows{"INSERT INTO stk_stocks.stock_in (date_in, id_accomp_doc, id_jur_pers, "
                              "id_department)VALUES('" + today + "', '" + c.stored + "', 51, 10)"}));
    // The new order gets id 200; its stored document, contractor and warehouse are read back.
    EXPECT_EQ(db->rows("select id_accomp_doc, id_jur_pers::text, id_department::text from stk_stocks.stock_in "
                       "where id = 200"),
              (std::vector<Rows>{{c.stored, "51", "10"}}));
    EXPECT_TRUE(driver.messages.empty());
}

// An empty box stores "0", leading zeros stay because the value is stored as text, and any
// non-digit is dropped while typing: "12a-3 б" becomes "123".
INSTANTIATE_TEST_SUITE_P(Documents, NewOrder, ::testing::Values(
    NewOrderCase{"EmptyStoresZero", "", "0"},
    NewOrderCase{"LeadingZerosStay", "00123", "00123"},
    NewOrderCase{"OnlyDigitsCanBeTyped", "12a-3 б", "123"}),
    [](const auto& info) { return std::string(info.param.name); });

// Clicking save with nothing chosen, and again with only the supplier, keeps the editor open each
// time; two messages and no statement result.
TEST_F(StockWindows, AnOrderNeedsASupplierAndAWarehouse) {
    inOrders([&] {
        clearStatements();
        whenShown("TForm39", [&] {
            TForm39& e = orderEditor();
            e.Button1.click();
            EXPECT_TRUE(e.isShowing());
            e.DBLookupComboBox1.choose("АО «Краски»");
            e.Button1.click();
            EXPECT_TRUE(e.isShowing());
            e.Button2.click();
        });
        orders().Button1.click();
    });
    EXPECT_EQ(writes(), Rows{});
    EXPECT_EQ(messageTexts(), (Rows{"Все поля должны быть заполнены!", "Все поля должны быть заполнены!"}));
    EXPECT_EQ(driver.messages[0].caption, "Ошибка");
    EXPECT_EQ(driver.messages[0].icon, ui::Icon::Stop);
}

// Editing an order: the editor is filled from the current row and the id box cannot be edited.
TEST_F(StockWindows, ChangingAnOrderFillsTheEditorAndReturnsToTheRow) {
    inOrders([&] {
        pick(orders().DBGridEh1, "id", "160");
        clearStatements();
        whenShown("TForm39", [&] {
            TForm39& e = orderEditor();
            EXPECT_EQ((Rows{e.Edit1.text(), e.Edit2.text(), e.DateTimePicker1.date().toDateText(),
                            e.DBLookupComboBox1.text(), e.DBLookupComboBox2.text()}),
                      (Rows{"160", "123", "02.03.2026", "ООО «Металлбаза»", "Склад сырья"}));
            EXPECT_TRUE(e.Edit1.isReadOnly());
            // An emptied document box is stored as '0', as for a new order.
            e.Edit2.replaceText("");
            e.DBLookupComboBox2.choose("Склад сырья №2");
            e.Button1.click();
        });
        orders().Button2.click();
        // Column 1 of the order list holds the id, so after saving the current row is back on
        // order 160.
        EXPECT_EQ(orders().DBGridEh1.cellText(orders().DBGridEh1.currentRow(), 1), "160");

        // An order somebody deleted meanwhile is not saved as if it were there.
        pick(orders().DBGridEh1, "id", "162");
        whenShown("TForm39", [&] {
            // Deletes order 162 directly in the database while its editor is open. The save must
            // then report the row as gone; Button2 closes the editor afterwards.
            db->exec("delete from stk_stocks.stock_in where id = 162");
            orderEditor().Button1.click();
            orderEditor().Button2.click();
        });
        orders().Button2.click();
    });
    Rows w = writes();
    // Two statements were written, one for each save; only the first, for order 160, is compared
    // by text.
    ASSERT_EQ(w.size(), 2u);
    EXPECT_EQ(w[0], "UPDATE stk_stocks.stock_in SET id_jur_pers=50, id_accomp_doc='0', date_in='02.03.2026', "
                    "id_department=11 where id=160");
    EXPECT_EQ(db->value("select id_department::text || ' ' || id_accomp_doc from stk_stocks.stock_in where id = 160"),
              "11 0");
    // The save of the deleted order shows kRowDeletedMessage and no other error.
    expectOnlyError(kRowDeletedMessage);
}

// One order-deletion case. answer is empty when no question is expected, meanwhile is SQL run when
// the question appears, and linesOf160 is the count of lines left on order 160.
struct OrderDeletionCase {
    const char* name;
    const char* order;
    std::optional<ui::Answer> answer;
    const char* meanwhile;  // what another user does while the question is open ("" nothing)
    Rows messages;
    Rows ordersLeft;  // in the list afterwards
    const char* linesOf160;
};

// The same fixture, run once for each OrderDeletionCase.
class OrderDeletion : public StockWindows, public ::testing::WithParamInterface<OrderDeletionCase> {};

TEST_P(OrderDeletion, TakesNothingThatIsInStock) {
    const OrderDeletionCase& c = GetParam();
    // The hook runs the SQL when the "Удаление" question is shown, that is after the first check
    // and before the answer is acted on.
    if (*c.meanwhile)
        driver.onMessage = [&](const ui::TestDriver::Message& m) {
            if (m.caption == "Удаление") db->exec(c.meanwhile);
        };
    inOrders([&] {
        pick(orders().DBGridEh1, "id", c.order);
        // Queues the answer before the click so the question does not wait for one.
        if (c.answer) driver.answer(*c.answer);
        orders().Button3.click();
        EXPECT_EQ(column(orders().DBGridEh1, "id"), c.ordersLeft);
    });
    EXPECT_EQ(messageTexts(), c.messages);
    // Caption and icon are checked only when the first message is the question; the accepted-lines
    // refusal comes first only when it is shown without a question.
    if (!c.messages.empty() && c.messages[0] != kHasAcceptedLines) {
        EXPECT_EQ(driver.messages[0].caption, "Удаление");
        EXPECT_EQ(driver.messages[0].icon, ui::Icon::Question);
    }
    // Counts the lines of order 160 to show whether a deletion took them with the order.
    EXPECT_EQ(db->value("select count(*) from stk_stocks.spec_in where id_stock_in = 160"), c.linesOf160);
}

const char* const kAskOrder = "Удалить ордер (будут удалены все строки спецификации)?";

// Order 161 has an accepted line and is refused without a question. "No" keeps everything. "Yes"
// removes order 160 and both of its lines. A line accepted while the question is open is seen
// after the answer, so nothing is deleted.
INSTANTIATE_TEST_SUITE_P(Cases, OrderDeletion, ::testing::Values(
    OrderDeletionCase{"WithAnAcceptedLineIsRefused", "161", std::nullopt, "", {kHasAcceptedLines},
                      {"161", "160", "162"}, "2"},
    OrderDeletionCase{"AnsweredNo", "160", ui::Answer::No, "", {kAskOrder}, {"161", "160", "162"}, "2"},
    OrderDeletionCase{"AnsweredYesGoesWithItsLines", "160", ui::Answer::Yes, "", {kAskOrder}, {"161", "162"}, "0"},
    OrderDeletionCase{"ALineWentIntoStockMeanwhile", "160", ui::Answer::Yes,
                      "update stk_stocks.spec_in set accept = true where id = 171", {kAskOrder, kHasAcceptedLines},
                      {"161", "160", "162"}, "2"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- The lines of an order ----

TEST_F(StockWindows, LinesShowTheOrderAndPaintThoseNotInStock) {
    inOrders([&] {
        inLines("160", [&] {
            TForm38& w = lines();
            // The header texts come from the current order: id, date, document, contractor and
            // warehouse.
            EXPECT_EQ((Rows{w.DBText1.shownText(), w.DBText2.shownText(), w.DBText3.shownText(),
                            w.DBText4.shownText(), w.DBText5.shownText()}),
                      (Rows{"160", "02.03.2026", "123", "ООО «Металлбаза»", "Склад сырья"}));
            // The fifth cell is count times price: 10 × 5 = 50 and 4 × 25 = 100. "[ ]" marks a
            // line not yet accepted.
            EXPECT_EQ(shown(w.DBGridEh1), (Rows{"Лист 2 мм | 10 | кг | 5 | 50 | [ ]", "Труба 20х20 | 4 | м | 25 | 100 | [ ]"}));
            // Both lines of order 160 are unaccepted, so both are painted for attention.
            EXPECT_EQ(red(w.DBGridEh1), (std::vector<bool>{true, true}));
            // Lines from purchasing are taken through their own window.
            EXPECT_TRUE(w.Button3.isEnabled());
            // Button4 closes the lines; the lines dataset must be closed afterwards.
            w.Button4.click();
        });
        EXPECT_FALSE(lines().spec_in.isActive());
        // The ellipsis button opens them too.
        pick(orders().DBGridEh1, "id", "161");
        whenShown("TForm38", [&] {
            // Order 161 has one accepted line: 3 × 300 = 900, shown as "[x]" and not painted.
            EXPECT_EQ(shown(lines().DBGridEh1), (Rows{"Эмаль RAL 5005 | 3 | л | 300 | 900 | [x]"}));
            EXPECT_EQ(red(lines().DBGridEh1), (std::vector<bool>{false}));
        });
        // The cell button of column 5 opens the lines of the current order, 161, just as a double
        // click would.
        orders().DBGridEh1.clickCellButton(5);
    });
}

TEST_F(StockWindows, ADoubleClickPutsTheLineIntoStock) {
    // Uses the stock window directly so that the stock grid can be checked while the lines are
    // open.
    fromMenu([&] {
        whenShown("TForm37", [&] {
            inLines("160", [&] {
                ui::Grid& g = lines().DBGridEh1;
                pick(g, "marka", "Лист 2 мм");
                clearStatements();
                g.dblClick();
                // Accepting one line: a move cause is set for the line, 10 is added to the
                // existing stock row or a new one is inserted, the line and its purchase line are
                // marked accepted, and the price is set on every stock row of the item and on the
                // item's cost price.
                EXPECT_EQ(writes(), (Rows{
                    "select stk_stocks.set_move_cause('receipt', '170'::bigint, null::bigint, null)",
                    "INSERT INTO stk_stocks.stock (id_stock, id_ii, count, price)VALUES(10, 101, 10, 4.2) ON CONFLICT "
                    "(id_stock, id_ii, id_ral) DO UPDATE SET count = stock.count + EXCLUDED.count, price = "
                    "EXCLUDED.price",
                    "UPDATE stk_stocks.spec_in SET accept=true WHERE id=170",
                    "UPDATE stk_purchase.purchase_spec SET accept=true WHERE id=210",
                    "UPDATE stk_stocks.stock SET price=4.2 WHERE id_ii=101",
                    "UPDATE cmn_inventory_items.inventory_items set cost_price = 4.2 WHERE id=101"}));
                EXPECT_EQ(shown(g), (Rows{"Лист 2 мм | 10 | кг | 5 | 50 | [x]", "Труба 20х20 | 4 | м | 25 | 100 | [ ]"}));
                EXPECT_EQ(red(g), (std::vector<bool>{false, true}));
                // The current row stays on the accepted line after the grid reloads.
                EXPECT_EQ(g.currentRow(), 0);
                // The stock window beneath shows it at once.
                EXPECT_EQ(shown(stock().DBGridEh1)[1], "Лист 2 мм | 50 | 0 | 50 | Склад сырья | 4,2");

                // An accepted line stays as it is, without a word.
                clearStatements();
                g.dblClick();
                // A second double click on an accepted line sends no statement at all.
                EXPECT_TRUE(statements.empty());

                pick(g, "marka", "Труба 20х20");
                // Accepting the pipe adds 4 at a price of 25 to warehouse 10, which the checks
                // after the menu call confirm.
                g.dblClick();
                lines().Button4.click();
            });
            // Back in the list: the order has nothing left to accept, the sort and the row stay.
            EXPECT_EQ(red(orders().DBGridEh1), (std::vector<bool>{false, false, false}));
            EXPECT_EQ(data().stock_in.sort(), "date_in DESC");
            // Order 160 stays row 1 in the newest-first order after the lines close.
            EXPECT_EQ(orders().DBGridEh1.currentRow(), 1);
        });
        stock().Button1.click();
    });
    EXPECT_TRUE(driver.messages.empty());
    EXPECT_EQ(stockOf(101), (std::vector<Rows>{{"10", "50", "4.2"}}));
    EXPECT_EQ(stockOf(102), (std::vector<Rows>{{"10", "4", "25"}}));
    EXPECT_EQ(db->value("select trim_scale(cost_price)::text from cmn_inventory_items.inventory_items where id=102"),
              "25");
}

struct StaleCase {
    const char* name;
    std::function<void(Connection&)> meanwhile;  // another storekeeper, on the same line
    Rows messages;
    Rows linesAfter;
    const char* stockOfSheet;  // count of Лист in Склад сырья
};

// The same fixture, run once for each StaleCase.
class StaleScreen : public StockWindows, public ::testing::WithParamInterface<StaleCase> {};

// The double click must decide on the line as it is in the database, not as it was when the grid
// was loaded.
TEST_P(StaleScreen, AcceptsNothingTwice) {
    const StaleCase& c = GetParam();
    auto other = otherStorekeeper();
    inOrders([&] {
        inLines("160", [&] {
            pick(lines().DBGridEh1, "marka", "Лист 2 мм");
            c.meanwhile(*other);
            lines().DBGridEh1.dblClick();
            EXPECT_EQ(shown(lines().DBGridEh1), c.linesAfter);
        });
    });
    EXPECT_EQ(messageTexts(), c.messages);
    EXPECT_EQ(db->value("select trim_scale(count)::text from stk_stocks.stock where id_stock = 10 and id_ii = 101"),
              c.stockOfSheet);
}

// Accepted elsewhere: no message, the line reloads as "[x]" and the sheet count is 40 + 10 = 50,
// counted once. Deleted elsewhere: kRowDeletedMessage, the line disappears and the count stays at
// 40.
INSTANTIATE_TEST_SUITE_P(Cases, StaleScreen, ::testing::Values(
    StaleCase{"AcceptedAtAnotherWorkstation",
              [](Connection& c) { AcceptReceiptLine(c, 170, "."); }, {},
              {"Лист 2 мм | 10 | кг | 5 | 50 | [x]", "Труба 20х20 | 4 | м | 25 | 100 | [ ]"}, "50"},
    StaleCase{"DeletedAtAnotherWorkstation",
              [](Connection& c) { DeleteReceiptLine(c, 170); }, {kRowDeletedMessage},
              {"Труба 20х20 | 4 | м | 25 | 100 | [ ]"}, "40"}),
    [](const auto& info) { return std::string(info.param.name); });

// One line-deletion case. line is the marka to pick, answer is empty when no question is expected,
// meanwhile is SQL run at the question, and left is the expected line count as text.
struct LineDeletionCase {
    const char* name;
    const char* order;
    const char* line;  // marka
    std::optional<ui::Answer> answer;
    const char* meanwhile;
    Rows messages;
    const char* left;  // lines of the order
};

// The same fixture, run once for each LineDeletionCase.
class LineDeletion : public StockWindows, public ::testing::WithParamInterface<LineDeletionCase> {};

TEST_P(LineDeletion, TakesNoAcceptedLine) {
    const LineDeletionCase& c = GetParam();
    // As in OrderDeletion, the SQL runs when the "Удаление" question is shown, before the answer
    // is acted on.
    if (*c.meanwhile)
        driver.onMessage = [&](const ui::TestDriver::Message& m) {
            if (m.caption == "Удаление") db->exec(c.meanwhile);
        };
    inOrders([&] {
        inLines(c.order, [&] {
            pick(lines().DBGridEh1, "marka", c.line);
            if (c.answer) driver.answer(*c.answer);
            lines().Button2.click();
            // The count is compared as text, so it can match the database count below.
            EXPECT_EQ(std::to_string(lines().DBGridEh1.rowCount()), c.left);
        });
    });
    EXPECT_EQ(messageTexts(), c.messages);
    // The grid and the database must agree on how many lines the order kept.
    EXPECT_EQ(db->value(std::string("select count(*) from stk_stocks.spec_in where id_stock_in = ") + c.order), c.left);
}

// An accepted line is refused without a question. "No" keeps both lines, "Yes" leaves one, and a
// line accepted during the question is refused after it.
INSTANTIATE_TEST_SUITE_P(Cases, LineDeletion, ::testing::Values(
    LineDeletionCase{"AcceptedIsRefused", "161", "Эмаль RAL 5005", std::nullopt, "", {kLineAccepted}, "1"},
    LineDeletionCase{"AnsweredNo", "160", "Труба 20х20", ui::Answer::No, "", {"Удалить строку?"}, "2"},
    LineDeletionCase{"AnsweredYes", "160", "Труба 20х20", ui::Answer::Yes, "", {"Удалить строку?"}, "1"},
    LineDeletionCase{"AcceptedMeanwhile", "160", "Труба 20х20", ui::Answer::Yes,
                     "update stk_stocks.spec_in set accept = true where id = 171", {"Удалить строку?", kLineAccepted},
                     "2"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Entering a line ----

class LineEntry : public StockWindows {
protected:
    // "..." of the line editor and the choice of `marka` on the item list.
    void chooseItem(const std::string& marka) {
        // Registered before Button1 of the line editor, which opens the item list.
        whenShown("TForm3", [&] {
            TForm3& list = *forms->Form3;
            pick(list.DBGridEh1, "marka", marka);
            list.Button2.click();
        });
        lineEditor().Button1.click();
    }
    // "Добавить" in the lines of order 160; `body` acts in the line editor.
    void addLine(const std::function<void()>& body) {
        // Always uses order 160, which starts with two unaccepted lines.
        inOrders([&] {
            inLines("160", [&] {
                whenShown("TForm40", body);
                lines().Button1.click();
            });
        });
    }
};

TEST_F(LineEntry, AnItemChosenOnTheItemListGoesInWithQuantityAndPrice) {
    addLine([&] {
        TForm40& e = lineEditor();
        // The group caption carries the number of the order being added to.
        EXPECT_EQ(e.GroupBox1.caption(), "Приходный ордер № 160");
        // The units dataset is open while the editor is shown; it must be closed again once the
        // editor is gone.
        EXPECT_TRUE(data().msm.isActive());
        // The item box is read-only; it is filled only by choosing on the item list.
        EXPECT_TRUE(e.Edit1.isReadOnly());
        whenShown("TForm3", [&] {
            TForm3& list = *forms->Form3;
            // The item list comes up in picking mode: Tag 4, Button2 reads "Выбрать" and is the
            // default, and the other two buttons are hidden.
            EXPECT_EQ(list.Tag, 4);
            EXPECT_EQ(list.Button2.caption(), "Выбрать");
            EXPECT_EQ(list.defaultButton, &list.Button2);
            EXPECT_FALSE(list.Button1.isVisible());
            EXPECT_FALSE(list.Button3.isVisible());
            // Everything but the blanks.
            Rows names;
            for (int r = 0; r < list.DBGridEh1.rowCount(); ++r)
                names.push_back(list.DBGridEh1.cellText(r, list.DBGridEh1.columnByField("marka")));
            EXPECT_EQ(names, (Rows{"Лист 2 мм", "Труба 20х20", "Эмаль RAL 5005"}));
            pick(list.DBGridEh1, "marka", "Эмаль RAL 5005");
            list.Button2.click();
        });
        e.Button1.click();
        // Choosing an item fills its name and its unit label.
        EXPECT_EQ((Rows{e.Edit1.text(), e.Label_msm.caption()}), (Rows{"Эмаль RAL 5005", "л"}));
        // Neither a minus nor a letter can be typed.
        e.Edit2.replaceText("-2a,5");
        e.Edit3.replaceText("1 0 0.5-");
        // "-2a,5" keeps "2,5" and "1 0 0.5-" keeps "100.5"; a comma and a point are both accepted
        // as the decimal mark.
        EXPECT_EQ((Rows{e.Edit2.text(), e.Edit3.text()}), (Rows{"2,5", "100.5"}));
        clearStatements();
        e.Button2.click();
        // A valid line closes the editor and clears the unit label.
        EXPECT_FALSE(e.isShowing());
        EXPECT_EQ(e.Label_msm.caption(), "");
        // The new line's sum is 2,5 × 100,5 = 251,25.
        EXPECT_EQ(shown(lines().DBGridEh1), (Rows{"Лист 2 мм | 10 | кг | 5 | 50 | [ ]",
                                                  "Труба 20х20 | 4 | м | 25 | 100 | [ ]",
                                                  "Эмаль RAL 5005 | 2,5 | л | 100,5 | 251,25 | [ ]"}));
    });
    // Stored with points as 2.5 and 100.5; 104 is the chosen item and 3 is its unit.
    EXPECT_EQ(writes(), (Rows{"INSERT INTO stk_stocks.spec_in(id_gds, id_stock_in, id_msm, cnt_gds, price) "
                              "VALUES(104, 160, 3, 2.5, 100.5)"}));
    // A line entered by hand is not accepted and has no purchase line.
    EXPECT_EQ(db->rows("select accept::text, coalesce(id_purchase_spec::text, 'none') from stk_stocks.spec_in "
                       "where id = 200"),
              (std::vector<Rows>{{"false", "none"}}));
    // The item list is itself again.
    TForm3& list = *forms->Form3;
    // After the editor closes, the item list is back in its ordinary mode, with its SQL text reset
    // and its datasets closed.
    EXPECT_EQ(list.Button2.caption(), "Изменить");
    EXPECT_TRUE(list.Button1.isVisible());
    EXPECT_TRUE(list.Button3.isVisible());
    EXPECT_EQ(data().inventory_items.sql(), TDataModule6::inventoryItemsText());
    EXPECT_FALSE(data().inventory_items.isActive());
    EXPECT_FALSE(data().msm.isActive());
    EXPECT_TRUE(driver.messages.empty());
}

// One refused-line case: the item to choose first ("" chooses none), the quantity and price typed,
// and the single error expected.
struct RefusedLineCase {
    const char* name;
    const char* item;  // chosen first, or ""
    const char* quantity;
    const char* price;
    const char* message;
};

// Uses LineEntry so each case starts in the line editor of order 160.
class RefusedLine : public LineEntry, public ::testing::WithParamInterface<RefusedLineCase> {};

TEST_P(RefusedLine, KeepsTheEditorOpenAndWritesNothing) {
    const RefusedLineCase& c = GetParam();
    addLine([&] {
        TForm40& e = lineEditor();
        if (*c.item) chooseItem(c.item);
        // Typed text passes through the same filters as in the previous test before it is checked.
        e.Edit2.replaceText(c.quantity);
        e.Edit3.replaceText(c.price);
        clearStatements();
        e.Button2.click();
        EXPECT_TRUE(e.isShowing());
        // After a refused save the editor stays open; Button3 closes it without writing.
        e.Button3.click();
    });
    EXPECT_EQ(writes(), Rows{});
    expectOnlyError(c.message);
    // Order 160 still has its two seeded lines.
    EXPECT_EQ(db->value("select count(*) from stk_stocks.spec_in where id_stock_in = 160"), "2");
}

// Any empty box gives the same message. "," alone and "1.2.3" pass the typing filter but are not
// numbers, which is reported for the quantity and the price box respectively.
INSTANTIATE_TEST_SUITE_P(Boxes, RefusedLine, ::testing::Values(
    RefusedLineCase{"NoItem", "", "1", "1", "Все поля должны быть заполнены!"},
    RefusedLineCase{"NoQuantity", "Лист 2 мм", "", "1", "Все поля должны быть заполнены!"},
    RefusedLineCase{"NoPrice", "Лист 2 мм", "1", "", "Все поля должны быть заполнены!"},
    RefusedLineCase{"QuantityNoNumber", "Лист 2 мм", ",", "1", "В поле «Количество» должно быть число."},
    RefusedLineCase{"PriceNoNumber", "Лист 2 мм", "1", "1.2.3", "В поле «Цена» должно быть число."}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace velt
