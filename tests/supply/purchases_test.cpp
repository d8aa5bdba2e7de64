/*
 * Drives the purchasing forms as a user would: the request list TForm60 from the main menu, its
 * editor TForm61, a request's lines TForm62, the new-line editor TForm63, the price and quantity
 * dialog TForm66, and the chooser TForm65 through which a receipt order takes purchasing lines. A
 * line's state runs 0 drafting, 1 purchasing, 2 in the warehouse. The fixture nests whenShown
 * handlers so that each body runs while its form is up, and it reads back grids, messages, writes
 * and stored lines. Several tests change a line on a second connection while a dialog is open, to
 * check that the forms judge the line as it is when they write.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "data/row_access.h"
#include "orders/raw_stock.h"
#include "orders/receipt_lines.h"
#include "orders/receipt_orders.h"
#include "reference/contractor_list.h"
#include "reference/item_list.h"
#include "reference/person_list.h"
#include "supply/price_dialog.h"
#include "supply/purchase_actions.h"
#include "supply/purchase_line_chooser.h"
#include "supply/purchase_line_editor.h"
#include "supply/purchase_lines.h"
#include "supply/purchase_request_editor.h"
#include "supply/purchase_requests.h"
#include "tests/support/app_fixture.h"
#include "tests/supply/supply_fixture.h"

namespace velt {
namespace {

using Rows = std::vector<std::string>;

// The forms' texts are compared verbatim, so any change of wording fails these tests. kEmptyBox,
// without the final "!", is what the price dialog shows for an empty box; kZeroPrice is what a
// double click shows on a line with no price.
constexpr const char* kNeedContractor = "Необходимо указать контрагента!";
constexpr const char* kAllFields = "Все поля должны быть заполнены!";
constexpr const char* kDuplicate = "Такая позиция есть в спецификации!";
constexpr const char* kZeroPrice = "Цена не может быть 0!";
constexpr const char* kEmptyBox = "Цена не может быть 0";
constexpr const char* kBelowNeed = "Количество не может быть меньше потребности";
constexpr const char* kLineAccepted = "Невозможно удалить принятую строку спецификации!";
constexpr const char* kAskRequest = "Удалить заявку (будут удалены все строки спецификации)?";
constexpr const char* kAskLine = "Удалить строку?";

class Purchases : public test::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        db->exec(test::kSupplyPlant);
        // The plant data is written first; the forms then run on the user's connection.
        connectAsUser();
    }

    TForm60& list() { return *forms->Form60; }
    TForm61& editor() { return *forms->Form61; }
    TForm62& lines() { return *forms->Form62; }
    TForm63& lineEditor() { return *forms->Form63; }
    TForm66& priceDialog() { return *forms->Form66; }
    TForm65& chooser() { return *forms->Form65; }

    // "Закупка" of the main menu; `body` acts in the request list.
    void requests(const std::function<void()>& body) {
        // The handler is registered before the click that shows the form, so body runs while the
        // form is up. The checks written after a call run once the form has closed.
        inForm(*forms->Form1, [&] {
            whenShown("TForm60", body);
            forms->Form1->N31.click();
        });
    }
    // The lines of request `id`, opened by a double click on it.
    void linesOf(const std::string& id, const std::function<void()>& body) {
        // Moves the grid's cursor onto the request, so that the double click opens that request's
        // lines.
        pick(list().DBGridEh1, "id", id);
        whenShown("TForm62", body);
        list().DBGridEh1.dblClick();
    }
    // Both of the above.
    void inLines(const std::string& id, const std::function<void()>& body) {
        requests([&] { linesOf(id, body); });
    }
    // "..." of a chooser-opening box, then "Выбрать" on the row that shows `shown` in `field`.
    void choose(const std::function<void()>& open, const std::string& list, ui::Grid& grid, const std::string& field,
                const std::string& shown, ui::Button& pick) {
        // The handler finds the wanted row in the chooser and presses its pick button. The box
        // that opened the chooser is then expected to show the chosen value.
        whenShown(list, [&, field, shown] {
            ASSERT_TRUE(grid.findRow(field, shown)) << shown;
            pick.click();
        });
        open();
    }
    static void pick(ui::Grid& grid, const std::string& field, const std::string& shown) {
        // An ASSERT here returns only from the enclosing function or lambda, so a missing row
        // stops the current step while the outer forms still close.
        ASSERT_TRUE(grid.findRow(field, shown)) << shown;
    }
    // Only columns bound to a field are read, so columns without a field add no empty cells. Empty
    // cells in the results are fields with no value.
    static Rows shown(const ui::Grid& grid) {
        Rows out;
        for (int r = 0; r < grid.rowCount(); ++r) {
            std::string line;
            for (int c = 0; c < int(grid.columns.size()); ++c)
                if (!grid.columns[c].field.empty()) line += (line.empty() ? "" : " | ") + grid.cellText(r, c);
            out.push_back(line);
        }
        return out;
    }
    Rows messages() const {
        Rows out;
        // Every message the driver saw, in order, as caption: text, so one test's messages
        // accumulate across all of its forms.
        for (auto& m : driver.messages) out.push_back(m.caption + ": " + m.text);
        return out;
    }
    // A purchase line as stored: quantity, need, price, state.
    std::string line(int id) const {
        return db->value("select trim_scale(cnt)::text || '|' || trim_scale(cnt_need)::text || '|' || "
                         "coalesce(trim_scale(gds_price)::text, '') || '|' || state from stk_purchase.purchase_spec "
                         "where id=" + std::to_string(id));
    }
    std::string sumOf(const ui::Grid& grid, const std::string& id) {
        for (int r = 0; r < grid.rowCount(); ++r)
            if (grid.cellText(r, grid.columnByField("id")) == id) return grid.cellText(r, grid.columnByField("all_price"));
        // "?" makes a missing request show up in the failed comparison instead of matching an
        // empty sum.
        return "?";
    }
    // Another buyer or storekeeper at another workstation.
    std::unique_ptr<Connection> another() {
        // A separate login and connection, so its writes and locks are independent of the forms'
        // connection.
        auto c = std::make_unique<Connection>();
        c->connect(db->params("vestra", "velt-test"));
        return c;
    }
};

// ---- The request list and its dialog ----

TEST_F(Purchases, TheMenuListsTheRequestsNewestFirstWithTheSumsOfTheirLines) {
    // Requests are ordered by creation time, newest first, not by id. The sum column stays empty
    // for request 301, whose only line has no price.
    requests([&] {
        EXPECT_EQ(list().caption(), "Завки на закупку (60)");
        EXPECT_EQ(shown(list().DBGridEh1),
                  (Rows{"301 | Иванов Пётр Сергеевич |  | 10.03.2026 | 05.03.2026 11:00:00 |  | 60",
                        "300 | Иванов Пётр Сергеевич | ООО «Металлбаза» | 10.03.2026 | 01.03.2026 09:00:00 | 750 | ",
                        "302 | Петров Иван Ильич | АО «Краски» | 25.02.2026 | 20.02.2026 15:00:00 | 1400 | "}));
    });
    // The list is read afresh at each opening and let go afterwards.
    EXPECT_FALSE(list().purchase_doc.isActive());
}

TEST_F(Purchases, ARequestRaisedByProductionOpensOnceItsContractorIsChosenInItsColumn) {
    // Request 301 has no contractor, so the double click refuses with a Stop message and opens no
    // lines. Choosing one through the column's cell button writes only id_jur_person and updates
    // the shown row in place. The contractor list is closed again afterwards.
    requests([&] {
        pick(list().DBGridEh1, "id", "301");
        list().DBGridEh1.dblClick();
        EXPECT_EQ(messages(), Rows{std::string("Ошибка: ") + kNeedContractor});
        EXPECT_EQ(driver.lastMessage().icon, ui::Icon::Stop);

        clearStatements();
        TForm34& contractors = *forms->Form34;
        choose([&] { list().DBGridEh1.clickCellButton(list().DBGridEh1.columnByTitle("Контрагент")); }, "TForm34",
               contractors.DBGrid1, "s_caption", "Металлбаза", contractors.Button2);
        EXPECT_EQ(writes(), Rows{"UPDATE stk_purchase.purchase_doc SET id_jur_person=50 where id=301"});
        EXPECT_EQ(list().DBGridEh1.cellText(list().DBGridEh1.currentRow(), 2), "ООО «Металлбаза»");
        EXPECT_FALSE(dm().jur_person.isActive());

        linesOf("301", [&] {
            EXPECT_EQ(lines().PurchaseDocId, 301);
            EXPECT_EQ(lines().DBText2.shownText(), "ООО «Металлбаза»");
            EXPECT_EQ(shown(lines().DBGridEh1), Rows{"Лист 2 мм | 8 | кг |  | Оформление"});
            // Production left it without a price: it cannot be bought yet.
            lines().DBGridEh1.dblClick();
        });
        EXPECT_FALSE(lines().purchase_spec.isActive());
    });
    EXPECT_EQ(messages(), (Rows{std::string("Ошибка: ") + kNeedContractor, std::string("Ошибка: ") + kZeroPrice}));
    EXPECT_EQ(line(313), "8|8||0");
}

TEST_F(Purchases, ARequestNeedsAContractorAndAnExecutorAndIsChangedInPlace) {
    TForm34& contractors = *forms->Form34;
    TForm5& people = *forms->Form5;
    requests([&] {
        // Tag 1 marks a new request and 0 an existing one. Saving with empty boxes refuses with
        // kAllFields and leaves the editor open; once the contractor, the executor and a date are
        // chosen, saving closes it.
        whenShown("TForm61", [&] {
            EXPECT_EQ(editor().Tag, 1);
            editor().Button1.click();
            EXPECT_EQ(messages(), Rows{std::string("Ошибка: ") + kAllFields});
            choose([&] { editor().Button3.click(); }, "TForm34", contractors.DBGrid1, "s_caption", "Краски",
                   contractors.Button2);
            choose([&] { editor().Button5.click(); }, "TForm5", people.DBGrid1, "s_caption", "Петров Иван Ильич",
                   people.Button2);
            EXPECT_EQ(editor().Edit1.text(), "АО «Краски»");
            EXPECT_EQ(editor().Edit2.text(), "Петров Иван Ильич");
            editor().DateTimePicker1.chooseDate(DateTime::fromYmd(2026, 4, 1));
            clearStatements();
            editor().Button1.click();
            EXPECT_FALSE(editor().isShowing());
        });
        list().Button1.click();
        // The insert carries the ids of the chosen contractor and executor and the date as
        // day.month.year text; the list then shows four requests.
        EXPECT_EQ(writes(), Rows{"INSERT INTO stk_purchase.purchase_doc( id_jur_person, id_person, d_in)VALUES(51, 41, "
                                 "'01.04.2026')"});
        EXPECT_EQ(list().DBGridEh1.rowCount(), 4);

        pick(list().DBGridEh1, "id", "300");
        whenShown("TForm61", [&] {
            EXPECT_EQ(editor().Tag, 0);
            EXPECT_EQ(editor().Edit1.text(), "ООО «Металлбаза»");
            EXPECT_EQ(editor().Edit2.text(), "Иванов Пётр Сергеевич");
            EXPECT_EQ(editor().DateTimePicker1.date(), DateTime::fromYmd(2026, 3, 10));
            choose([&] { editor().Button5.click(); }, "TForm5", people.DBGrid1, "s_caption", "Петров Иван Ильич",
                   people.Button2);
            clearStatements();
            editor().Button1.click();
        });
        list().Button2.click();
        // The update rewrites all three fields, including the contractor and date that were left
        // as they were.
        EXPECT_EQ(writes(), Rows{"UPDATE stk_purchase.purchase_doc SET id_jur_person=50, id_person=41, "
                                 "d_in='10.03.2026' where id=300"});
    });
    EXPECT_EQ(db->value("select id_jur_person || '|' || id_person || '|' || d_in from stk_purchase.purchase_doc "
                        "where id=400"),
              "51|41|2026-04-01");
}

TEST_F(Purchases, DeletingARequestTakesItsLinesWithIt) {
    requests([&] {
        pick(list().DBGridEh1, "id", "300");
        // Answering No deletes nothing. Answering Yes writes only the purchase_doc delete, yet the
        // request's lines are gone afterwards, so they are removed by the database and not by the
        // form.
        driver.answer(ui::Answer::No);
        list().Button3.click();
        EXPECT_EQ(list().DBGridEh1.rowCount(), 3);
        driver.answer(ui::Answer::Yes);
        clearStatements();
        list().Button3.click();
        EXPECT_EQ(writes(), Rows{"delete from stk_purchase.purchase_doc where id=300"});
        EXPECT_EQ(shown(list().DBGridEh1).size(), 2u);
        // The list was 301, 300, 302; after 300 goes, the cursor is on record 2, which is 302, the
        // row that followed.
        EXPECT_EQ(list().purchase_doc.recNo(), 2);
    });
    EXPECT_EQ(messages(), (Rows{std::string("Удаление: ") + kAskRequest, std::string("Удаление: ") + kAskRequest}));
    EXPECT_EQ(db->value("select count(*) from stk_purchase.purchase_spec where id_purchase_doc=300"), "0");
}

// ---- New lines ----

struct NewLineCase {
    const char* name;
    const char* item;  // chosen on the item list; "" for none
    const char* quantity;
    const char* price;
    Rows messages;
    Rows writes;
    // stays means the editor refused the line and is still open, ready for another try.
    bool stays;  // the dialog is still open after "Записать"
};

class NewLine : public Purchases, public ::testing::WithParamInterface<NewLineCase> {};

TEST_P(NewLine, IsWrittenOnlyComplete_Unique_AndPriced) {
    const NewLineCase& c = GetParam();
    TForm3& items = *forms->Form3;
    std::string sumAfter;
    inLines("300", [&] {
        whenShown("TForm63", [&] {
            EXPECT_EQ(lineEditor().GroupBox1.caption(), "Заявка на закупку № 300");
            // An empty item skips the chooser, which leaves the line without an item.
            if (*c.item)
                choose([&] { lineEditor().Button5.click(); }, "TForm3", items.DBGridEh1, "marka", c.item,
                       items.Button2);
            lineEditor().Edit3.typeText(c.quantity);
            lineEditor().Edit1.typeText(c.price);
            clearStatements();
            lineEditor().Button1.click();
            EXPECT_EQ(lineEditor().isShowing(), c.stays);
        });
        lines().Button1.click();
    });
    EXPECT_EQ(messages(), c.messages);
    EXPECT_EQ(writes(), c.writes);
    // The item list is a directory again.
    EXPECT_EQ(items.Button2.caption(), "Изменить");
    EXPECT_TRUE(items.Button1.isVisible());
}

// In Written, "12,5" with a comma reaches SQL as 12.5 and cnt_need starts equal to cnt. PriceZero
// keeps the editor open without any message or write. In PriceLongerThanTheColumn, twelve typed
// digits 123456789012 are stored as the eleven digits 12345678901.
INSTANTIATE_TEST_SUITE_P(Cases, NewLine, ::testing::Values(
    NewLineCase{"Written", "Уголок 40х40", "2.5", "12,5", {},
                {"INSERT INTO stk_purchase.purchase_spec(id_gds, cnt, id_purchase_doc, gds_price, cnt_need)VALUES(103, "
                 "2.5, 300, 12.5, 2.5)"},
                false},
    NewLineCase{"SameItemTwice", "Лист 2 мм", "1", "5", {std::string("Ошибка: ") + kDuplicate}, {}, true},
    NewLineCase{"PriceZero", "Уголок 40х40", "1", "0", {}, {}, true},
    NewLineCase{"NoItem", "", "1", "5", {std::string("Ошибка: ") + kAllFields}, {}, true},
    NewLineCase{"NoQuantity", "Уголок 40х40", "", "5", {std::string("Ошибка: ") + kAllFields}, {}, true},
    // The box takes no more whole digits than the column holds.
    NewLineCase{"PriceLongerThanTheColumn", "Уголок 40х40", "1", "123456789012", {},
                {"INSERT INTO stk_purchase.purchase_spec(id_gds, cnt, id_purchase_doc, gds_price, cnt_need)VALUES(103, "
                 "1, 300, 12345678901, 1)"},
                false},
    NewLineCase{"NotANumber", "Уголок 40х40", "1,2,3", "5", {"Ошибка: '1,2,3' не является числом"}, {}, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Request 300 sums to 750 at the start. Adding Уголок 3 × 10 makes it 780, shown in the list while
// the lines are still open. Raising Лист's price from 5 to 6 on 10 adds 10, giving 790 once the
// lines close, with the cursor still on request 300.
TEST_F(Purchases, TheRequestsSumFollowsItsLines) {
    TForm3& items = *forms->Form3;
    requests([&] {
        linesOf("300", [&] {
            whenShown("TForm63", [&] {
                choose([&] { lineEditor().Button5.click(); }, "TForm3", items.DBGridEh1, "marka", "Уголок 40х40",
                       items.Button2);
                lineEditor().Edit3.typeText("3");
                lineEditor().Edit1.typeText("10");
                lineEditor().Button1.click();
            });
            lines().Button1.click();
            EXPECT_EQ(sumOf(list().DBGridEh1, "300"), "780");
            pick(lines().DBGridEh1, "ii_s_caption", "Лист 2 мм");
            whenShown("TForm66", [&] {
                priceDialog().Edit1.replaceText("6");
                priceDialog().Button1.click();
            });
            lines().DBGridEh1.clickCellButton(lines().DBGridEh1.columnByTitle("Цена"));
        });
        // Closing the lines shows the request's new sum on the same row.
        EXPECT_EQ(sumOf(list().DBGridEh1, "300"), "790");
        EXPECT_EQ(list().purchase_doc.field("id").asString(), "300");
    });
}

// ---- Drafting and purchasing ----

struct SwitchCase {
    const char* name;
    const char* marka;
    int clicks;
    Rows writes;
    Rows messages;
    const char* stored;  // the line afterwards
    int lineId;
};

class Switching : public Purchases, public ::testing::WithParamInterface<SwitchCase> {};

// A double click on a priced line toggles its state between 0 and 1. A line in state 2, such as
// Эмаль (312), is left as it is, with no message and no write.
TEST_P(Switching, ADoubleClickMovesAPricedLineBetweenDraftingAndPurchasing) {
    const SwitchCase& c = GetParam();
    inLines("300", [&] {
        pick(lines().DBGridEh1, "ii_s_caption", c.marka);
        clearStatements();
        // After every click the cursor must still be on the same line, or the next click would act
        // on another one.
        for (int i = 0; i < c.clicks; ++i) lines().DBGridEh1.dblClick();
        EXPECT_EQ(lines().purchase_spec.field("ii_s_caption").asString(), c.marka);
    });
    EXPECT_EQ(writes(), c.writes);
    EXPECT_EQ(messages(), c.messages);
    EXPECT_EQ(line(c.lineId), c.stored);
}

INSTANTIATE_TEST_SUITE_P(Cases, Switching, ::testing::Values(
    SwitchCase{"DraftingToPurchasing", "Лист 2 мм", 1, {"UPDATE stk_purchase.purchase_spec SET state=1 WHERE id=310"},
               {}, "10|10|5|1", 310},
    SwitchCase{"AndBack", "Лист 2 мм", 2,
               {"UPDATE stk_purchase.purchase_spec SET state=1 WHERE id=310",
                "UPDATE stk_purchase.purchase_spec SET state=0 WHERE id=310"},
               {}, "10|10|5|0", 310},
    SwitchCase{"InStockStays", "Эмаль RAL 5005", 1, {}, {}, "2|2|300|2", 312}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Purchases, ALineThatReachedTheWarehouseMeanwhileIsNotMovedBack) {
    inLines("300", [&] {
        pick(lines().DBGridEh1, "ii_s_caption", "Труба 20х20");
        // A storekeeper takes it into a receipt order while the buyer looks at it.
        auto other = another();
        TakePurchaseLines(*other, 160, {311}, ".");
        clearStatements();
        lines().DBGridEh1.dblClick();
        EXPECT_EQ(lines().purchase_spec.field("s_state").asString(), "На складе");
    });
    EXPECT_EQ(writes(), Rows{});
    EXPECT_EQ(line(311), "4|4|25|2");
}

// ---- Price and quantity ----

struct AmendCase {
    const char* name;
    const char* column;  // "Цена" or "Количество"
    const char* typed;
    const char* meanwhile;  // run by another user while the dialog is open
    Rows writes;
    Rows messages;
    bool stays;
    const char* stored;  // line 310 afterwards
};

class Amending : public Purchases, public ::testing::WithParamInterface<AmendCase> {};

// The dialog opens from the column's cell button with the line's current value, the price as
// "5,00" or the quantity as "10". It is checked against the line as stored at the moment of
// confirming.
TEST_P(Amending, PriceAndQuantityAreCheckedOnTheLineAsItIsNow) {
    const AmendCase& c = GetParam();
    inLines("300", [&] {
        pick(lines().DBGridEh1, "ii_s_caption", "Лист 2 мм");
        whenShown("TForm66", [&] {
            EXPECT_EQ(priceDialog().GroupBox1.caption(), "Лист 2 мм");
            EXPECT_EQ(priceDialog().Label7.caption(), std::string(c.column) == "Цена" ? "Цена:" : "Кол-во:");
            EXPECT_EQ(priceDialog().Edit1.text(), std::string(c.column) == "Цена" ? "5,00" : "10");
            priceDialog().Edit1.replaceText(c.typed);
            // The other user's change runs after typing and before the confirmation, so only a
            // check made at confirmation can see it.
            if (*c.meanwhile) db->exec(c.meanwhile);
            clearStatements();
            priceDialog().Button1.click();
            EXPECT_EQ(priceDialog().isShowing(), c.stays);
        });
        lines().DBGridEh1.clickCellButton(lines().DBGridEh1.columnByTitle(c.column));
        EXPECT_EQ(lines().purchase_spec.field("ii_s_caption").asString(), "Лист 2 мм");
    });
    EXPECT_EQ(writes(), c.writes);
    EXPECT_EQ(messages(), c.messages);
    EXPECT_EQ(line(310), c.stored);
}

// Raising the quantity to 12.5 changes cnt and leaves the need of 10 as it was, while 9.5 is below
// the need and is refused with the dialog left open. A line that reached the warehouse meanwhile
// closes the dialog with a message and keeps its values.
INSTANTIATE_TEST_SUITE_P(Cases, Amending, ::testing::Values(
    AmendCase{"Price", "Цена", "5,75", "", {"UPDATE stk_purchase.purchase_spec SET gds_price=5.75 where id=310"}, {},
              false, "10|10|5.75|0"},
    AmendCase{"QuantityRaised", "Количество", "12,5", "",
              {"UPDATE stk_purchase.purchase_spec SET cnt=12.5 where id=310"}, {}, false, "12.5|10|5|0"},
    AmendCase{"QuantityBelowNeed", "Количество", "9,5", "", {}, {std::string("Ошибка: ") + kBelowNeed}, true,
              "10|10|5|0"},
    AmendCase{"EmptyBox", "Цена", "", "", {}, {std::string("Ошибка: ") + kEmptyBox}, true, "10|10|5|0"},
    AmendCase{"ReachedTheWarehouseMeanwhile", "Цена", "7", "update stk_purchase.purchase_spec set state=2 where id=310",
              {}, {"Ошибка: Строка уже на складе: её цена и количество не меняются."}, false, "10|10|5|2"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Purchases, ALineInTheWarehouseOpensNoPriceDialog) {
    // Эмаль is in state 2, so neither the price nor the quantity button may open TForm66;
    // driver.shownForms records every form shown.
    inLines("300", [&] {
        pick(lines().DBGridEh1, "ii_s_caption", "Эмаль RAL 5005");
        lines().DBGridEh1.clickCellButton(lines().DBGridEh1.columnByTitle("Цена"));
        lines().DBGridEh1.clickCellButton(lines().DBGridEh1.columnByTitle("Количество"));
    });
    EXPECT_EQ(std::count(driver.shownForms.begin(), driver.shownForms.end(), "TForm66"), 0);
}

// ---- Deleting lines ----

struct LineDeletionCase {
    const char* name;
    const char* marka;
    std::optional<ui::Answer> answer;
    const char* meanwhile;  // run by another user while the question is open
    Rows messages;
    Rows writes;
    const char* left;  // lines of request 300
};

class LineDeletion : public Purchases, public ::testing::WithParamInterface<LineDeletionCase> {};

// The change runs from inside the deletion question, between the ask and the delete, so the form
// must check the state again after the answer. An answer is set only for the cases that expect the
// question, and the count left is compared as text with the database's count.
TEST_P(LineDeletion, OnlyADraftedLineGoes) {
    const LineDeletionCase& c = GetParam();
    if (*c.meanwhile)
        driver.onMessage = [&](const ui::TestDriver::Message& m) {
            if (m.caption == "Удаление") db->exec(c.meanwhile);
        };
    inLines("300", [&] {
        pick(lines().DBGridEh1, "ii_s_caption", c.marka);
        if (c.answer) driver.answer(*c.answer);
        clearStatements();
        lines().Button3.click();
        EXPECT_EQ(std::to_string(lines().DBGridEh1.rowCount()), c.left);
    });
    EXPECT_EQ(messages(), c.messages);
    EXPECT_EQ(writes(), c.writes);
    EXPECT_EQ(db->value("select count(*) from stk_purchase.purchase_spec where id_purchase_doc=300"), c.left);
}

// A purchasing line is refused without a question, and a line in the warehouse gets neither a
// message nor a write. MovedToPurchasingMeanwhile is asked, answered Yes, and is then refused
// because the line reached state 1 in between.
INSTANTIATE_TEST_SUITE_P(Cases, LineDeletion, ::testing::Values(
    LineDeletionCase{"Drafted", "Лист 2 мм", ui::Answer::Yes, "", {std::string("Удаление: ") + kAskLine},
                     {"delete from stk_purchase.purchase_spec where id=310"}, "2"},
    LineDeletionCase{"DraftedKept", "Лист 2 мм", ui::Answer::No, "", {std::string("Удаление: ") + kAskLine}, {}, "3"},
    LineDeletionCase{"Purchasing", "Труба 20х20", std::nullopt, "", {std::string("Ошибка: ") + kLineAccepted}, {},
                     "3"},
    LineDeletionCase{"InStock", "Эмаль RAL 5005", std::nullopt, "", {}, {}, "3"},
    LineDeletionCase{"MovedToPurchasingMeanwhile", "Лист 2 мм", ui::Answer::Yes,
                     "update stk_purchase.purchase_spec set state=1 where id=310",
                     {std::string("Удаление: ") + kAskLine, std::string("Ошибка: ") + kLineAccepted}, {}, "3"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Into a receipt order ----

class IntoReceipt : public Purchases {
protected:
    // "Склад сырья и заготовок", "Приход", the lines of order `order`, "Заявка" there.
    void inChooser(const std::string& order, const std::function<void()>& body) {
        // The handlers are registered outermost first, each before the action that shows its form.
        // receiptLines is read after the chooser closes, while the order's lines form is still up.
        inForm(*forms->Form1, [&] {
            whenShown("TForm36", [&] {
                whenShown("TForm37", [&] {
                    pick(forms->Form37->DBGridEh1, "id", order);
                    whenShown("TForm38", [&] {
                        EXPECT_TRUE(forms->Form38->Button3.isEnabled());
                        whenShown("TForm65", body);
                        forms->Form38->Button3.click();
                        receiptLines = shown(forms->Form38->DBGridEh1);
                    });
                    forms->Form37->DBGridEh1.dblClick();
                });
                forms->Form36->Button1.click();
            });
            forms->Form1->N15.click();
        });
    }
    Rows receiptLines;
    std::vector<Rows> receiptRows(int order) {
        std::vector<Rows> out;
        // Sorted by id, so the rows come back in the order they were inserted.
        for (auto& r : db->rows("select id_gds::text, id_msm::text, trim_scale(cnt_gds)::text, trim_scale(price)::text, "
                                "id_purchase_spec::text from stk_stocks.spec_in where id_stock_in=" +
                                std::to_string(order) + " order by id"))
            out.push_back(r);
        return out;
    }
};

TEST_F(IntoReceipt, TwoSelectedLinesBecomeReceiptLinesAndLeaveTheChooser) {
    inChooser("160", [&] {
        // Only the two purchasing lines, 311 and 314, are offered in the chooser.
        EXPECT_EQ(shown(chooser().DBGridEh1).size(), 2u);
        pick(chooser().DBGridEh1, "ii_s_caption", "Труба 20х20");
        int tube = chooser().DBGridEh1.currentRow();
        pick(chooser().DBGridEh1, "ii_s_caption", "Эмаль RAL 5005");
        int paint = chooser().DBGridEh1.currentRow();
        chooser().DBGridEh1.selectRows({tube, paint});
        clearStatements();
        chooser().Button2.click();
        EXPECT_FALSE(chooser().isShowing());
    });
    Rows w = writes();
    // Each taken line gets its spec_in row (item, unit, quantity, price, line id) and then its
    // state 2, one line after the other. Only these first four writes are compared.
    ASSERT_GE(w.size(), 4u);
    EXPECT_EQ(Rows(w.begin(), w.begin() + 4),
              (Rows{"INSERT INTO stk_stocks.spec_in(id_gds, id_stock_in, id_msm, cnt_gds, price, id_purchase_spec) "
                    "VALUES(102, 160, 2, 4, 25, 311)",
                    "UPDATE stk_purchase.purchase_spec SET state=2 WHERE id=311",
                    "INSERT INTO stk_stocks.spec_in(id_gds, id_stock_in, id_msm, cnt_gds, price, id_purchase_spec) "
                    "VALUES(104, 160, 3, 5, 280, 314)",
                    "UPDATE stk_purchase.purchase_spec SET state=2 WHERE id=314"}));
    EXPECT_EQ(receiptLines.size(), 2u);
    EXPECT_EQ(receiptRows(160), (std::vector<Rows>{{"102", "2", "4", "25", "311"}, {"104", "3", "5", "280", "314"}}));
    // No line is left in purchasing, and order 161's chooser is empty afterwards.
    EXPECT_EQ(db->value("select count(*) from stk_purchase.purchase_spec where state=1"), "0");
    EXPECT_TRUE(driver.messages.empty());
    // Nothing is left to choose.
    inChooser("161", [&] { EXPECT_EQ(chooser().DBGridEh1.rowCount(), 0); });
}

// With nothing selected "Выбрать" takes nothing, not even the line under the cursor; the lines
// selected go into the order in the order they were picked.
TEST_F(IntoReceipt, NothingSelectedTakesNothingAndTheSelectedComeInThePickedOrder) {
    // With rows only under the cursor, Выбрать writes nothing and the chooser stays open. The
    // later selection picks paint before tube, so 314 goes in before 311 even though its id is
    // higher.
    inChooser("160", [&] {
        pick(chooser().DBGridEh1, "ii_s_caption", "Эмаль RAL 5005");
        int paint = chooser().DBGridEh1.currentRow();
        pick(chooser().DBGridEh1, "ii_s_caption", "Труба 20х20");
        int tube = chooser().DBGridEh1.currentRow();
        clearStatements();
        chooser().Button2.click();
        EXPECT_TRUE(chooser().isShowing());
        EXPECT_EQ(writes(), Rows{});
        chooser().DBGridEh1.selectRows({paint});
        chooser().DBGridEh1.selectRows({paint, tube});
        chooser().Button2.click();
        EXPECT_FALSE(chooser().isShowing());
    });
    EXPECT_EQ(receiptRows(160), (std::vector<Rows>{{"104", "3", "5", "280", "314"}, {"102", "2", "4", "25", "311"}}));
    EXPECT_TRUE(driver.messages.empty());
}

TEST_F(IntoReceipt, ALineTakenAtAnotherWorkstationAfterTheListLoadedIsNotTakenTwice) {
    // The other connection takes 311 into order 161 after the chooser's list has loaded and both
    // rows are selected. The chooser then puts only 314 into order 160 and explains, in one
    // message, why it could not take the other line.
    auto other = another();
    inChooser("160", [&] {
        pick(chooser().DBGridEh1, "ii_s_caption", "Труба 20х20");
        int tube = chooser().DBGridEh1.currentRow();
        pick(chooser().DBGridEh1, "ii_s_caption", "Эмаль RAL 5005");
        int paint = chooser().DBGridEh1.currentRow();
        chooser().DBGridEh1.selectRows({tube, paint});
        // The second storekeeper takes the tube into his order first.
        TakenPurchaseLines there = TakePurchaseLines(*other, 161, {311}, ".");
        EXPECT_EQ(there.taken, 1);
        chooser().Button2.click();
    });
    EXPECT_EQ(receiptRows(161), (std::vector<Rows>{{"102", "2", "4", "25", "311"}}));
    EXPECT_EQ(receiptRows(160), (std::vector<Rows>{{"104", "3", "5", "280", "314"}}));
    EXPECT_EQ(messages(), Rows{"Ошибка: Строка заявки уже не в закупке: её взяли в другой ордер, вернули в "
                               "оформление или удалили."});
}

TEST_F(IntoReceipt, TwoStorekeepersPickingTheSameLineAtOnceTakeItOnce) {
    auto first = another();
    auto second = another();
    // The first one's transaction holds the line while the second one's choice arrives.
    Transaction tx(*first);
    TakenPurchaseLines a = TakePurchaseLines(*first, 160, {314, 311}, ".");
    auto b = std::async(std::launch::async, [&] { return TakePurchaseLines(*second, 161, {311, 314}, "."); });
    EXPECT_EQ(b.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
    tx.commit();
    TakenPurchaseLines late = b.get();
    EXPECT_EQ(a.taken, 2);
    EXPECT_EQ(late.taken, 0);
    EXPECT_EQ(late.missed, 2);
    EXPECT_EQ(db->value("select count(*) from stk_stocks.spec_in"), "2");
    EXPECT_EQ(db->value("select string_agg(id_stock_in::text, ',') from stk_stocks.spec_in"), "160,160");
}

} // namespace
} // namespace velt
