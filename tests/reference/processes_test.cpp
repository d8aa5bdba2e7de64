/*
 * Exercises the process list, the process editor and the item lists they open as choosers, all
 * through the fixture's simulated user and database. Every test registers a handler with whenShown
 * before the click that shows a form, so the handler acts while that form is open and then closes
 * it. Checks cover the SQL the screens send, the rows that reach the database, the messages asked
 * and the state the shared data module is left in. clearStatements is called just before the
 * action under test, so that writes() holds only that action's statements.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "reference/item_chooser.h"
#include "reference/item_list.h"
#include "reference/operation_editor.h"
#include "reference/process_editor.h"
#include "reference/process_list.h"
#include "tests/reference/items_fixture.h"

namespace velt {
namespace {

using test::Rows;

// The product chooser's item query; the three queries below differ in their final id_type
// condition, and this one also lacks the space after "s_identification,". The tests match sent()
// against each text as written.
const char* const kProductQuery =
    "select ii.*, (CASE ii.ral WHEN true THEN 'Да' END) as s_ral, it.s_caption as s_type, n.s_caption as s_nom, "
    "s_identification,(select count(pt.id) from  mnf_proc_tech.proc_tech pt where pt.id_inventory_items = ii.id) as "
    "tp_cnt, pt2.id_gds, ii2.marka as s_caption_gds  from cmn_inventory_items.inventory_items ii left join "
    "cmn_inventory_items.ii_type it on ii.id_type = it.id left join cmn_inventory_items.nomenclature n on ii.id_nom = "
    "n.id left join  cmn_msm.msm m on m.id = ii.id_msm left join mnf_proc_tech.proc_tech pt2 on "
    "ii.id=pt2.id_inventory_items left join cmn_inventory_items.inventory_items ii2 on ii2.id=pt2.id_gds where "
    "ii.id_type <> 0";
// The query sent when the material of a process is chosen from the menu-opened list, or when an
// existing process is reached from the item list.
const char* const kMaterialQuery =
    "select ii.*, (CASE ii.ral WHEN true THEN 'Да' END) as s_ral, it.s_caption as s_type, n.s_caption as s_nom, "
    "s_identification, (select count(pt.id) from  mnf_proc_tech.proc_tech pt where pt.id_inventory_items = ii.id) as "
    "tp_cnt, pt2.id_gds, ii2.marka as s_caption_gds  from cmn_inventory_items.inventory_items ii left join "
    "cmn_inventory_items.ii_type it on ii.id_type = it.id left join cmn_inventory_items.nomenclature n on ii.id_nom = "
    "n.id left join  cmn_msm.msm m on m.id = ii.id_msm left join mnf_proc_tech.proc_tech pt2 on "
    "ii.id=pt2.id_inventory_items left join cmn_inventory_items.inventory_items ii2 on ii2.id=pt2.id_gds where "
    "ii.id_type <> -1";
// The query sent for the material of a new process created from a row of the item list; it
// excludes two id_type values instead of one.
const char* const kRawMaterialQuery =
    "select ii.*, (CASE ii.ral WHEN true THEN 'Да' END) as s_ral, it.s_caption as s_type, n.s_caption as s_nom, "
    "s_identification, (select count(pt.id) from  mnf_proc_tech.proc_tech pt where pt.id_inventory_items = ii.id) as "
    "tp_cnt, pt2.id_gds, ii2.marka as s_caption_gds  from cmn_inventory_items.inventory_items ii left join "
    "cmn_inventory_items.ii_type it on ii.id_type = it.id left join cmn_inventory_items.nomenclature n on ii.id_nom = "
    "n.id left join  cmn_msm.msm m on m.id = ii.id_msm left join mnf_proc_tech.proc_tech pt2 on "
    "ii.id=pt2.id_inventory_items left join cmn_inventory_items.inventory_items ii2 on ii2.id=pt2.id_gds where "
    "ii.id_type <> 1 and ii.id_type <> 3";

// Fixture over the item data: the accessors return the shared forms from forms, and the helpers
// arrange modal handlers and canned answers before the click that needs them.
class Processes : public test::ItemsData {
protected:
    // The process list: Button1 opens the editor for a new process, Button2 the editor for the
    // picked row and Button3 deletes the picked row.
    TForm4& list() { return *forms->Form4; }
    // The process editor: Tag is 1 for a new unsaved process, 11 for one started from an item row
    // and 0 once it has a number. Button1 and Button3 add and delete steps, Button5 and Button7
    // choose the product and the material, and Button6 saves.
    TForm33& editor() { return *forms->Form33; }
    TForm3& items() { return *forms->Form3; }
    // The second item list, which opens as the chooser when the first item list is already open
    // beneath the editor.
    TForm303& second() { return *forms->Form303; }

    // Picks the row first so that Button2 opens the editor on process `id`; the handler is
    // registered before the click because the editor appears during it.
    void inProcess(const std::string& id, const std::function<void()>& body) {
        pick(list().DBGrid1, "id", id);
        whenShown("TForm33", body);
        list().Button2.click();
    }
    // A chooser button of the editor; `body` acts in the item list it opens.
    void choose(ui::Button& button, const std::string& formName, const std::function<void()>& body) {
        // The handler has to exist before the click, since the chooser is shown and closed inside
        // button.click().
        whenShown(formName, body);
        button.click();
    }
    // Picks the item by marka in the first item list and confirms it with Button2, which acts as
    // "Выбрать" while the list is a chooser.
    void chooseOnItemList(ui::Button& button, const std::string& marka) {
        choose(button, "TForm3", [&] {
            pick(items().DBGridEh1, "marka", marka);
            items().Button2.click();
        });
    }
    // Queues the answer to the "Сохранить изменения?" question before Button6 asks it. With
    // ui::Answer::No nothing is written, as the header test checks.
    void save(ui::Answer answer = ui::Answer::Yes) {
        driver.answer(answer);
        editor().Button6.click();
    }
    // The grid's "Номер" column, in its current sort and search order.
    Rows ids() { return column(list().DBGrid1, "Номер"); }
    // The four step buttons together. stepsEnabled and stepsDisabled are not opposites: if the
    // buttons are mixed, both return false.
    bool stepsEnabled() {
        return editor().Button1.isEnabled() && editor().Button2.isEnabled() && editor().Button3.isEnabled() &&
               editor().Button4.isEnabled();
    }
    bool stepsDisabled() {
        return !editor().Button1.isEnabled() && !editor().Button2.isEnabled() && !editor().Button3.isEnabled() &&
               !editor().Button4.isEnabled();
    }
};

TEST_F(Processes, NewProcessIsSavedOnceWithTheChosenProductAndMaterial) {
    fromMenu("N4", "TForm4", [&] {
        whenShown("TForm33", [&] {
            EXPECT_EQ(editor().Tag, 1);
            EXPECT_TRUE(stepsDisabled());
            EXPECT_EQ(editor().GroupBox1.caption(), "Техпроцесс № ");
            EXPECT_EQ(editor().price.shownText(), "");
            // A new process starts with no steps loaded in the operation dataset.
            EXPECT_EQ(forms->DataModule6->operation.recordCount(), 0);

            choose(editor().Button5, "TForm3", [&] {
                // Tag 33 marks the item list as the product chooser; it hides Button1 and Button3
                // and renames Button2.
                EXPECT_EQ(items().Tag, 33);
                EXPECT_FALSE(items().Button1.isVisible());
                EXPECT_FALSE(items().Button3.isVisible());
                EXPECT_EQ(items().Button2.caption(), "Выбрать");
                // Items made in-house only, and never the fixed item 0.
                EXPECT_EQ(column(items().DBGridEh1, "Наименование"),
                          (Rows{"Заготовка рамы", "Кронштейн", "Рама сварная", "Рама сварная", "Эмаль RAL 5005"}));
                pick(items().DBGridEh1, "marka", "Кронштейн");
                items().Button2.click();
            });
            // Choosing the product fills both the product field and the process name with the
            // item's marka.
            EXPECT_EQ((Rows{editor().Edit2.text(), editor().Edit3.text()}), (Rows{"Кронштейн", "Кронштейн"}));
            EXPECT_EQ(editor().ProductId, 105);
            // After the chooser closes, the item list is back in its normal mode: Button1 is
            // visible again, Button2 reads "Изменить", and the data module's item query is
            // restored and closed.
            EXPECT_TRUE(items().Button1.isVisible());
            EXPECT_EQ(items().Button2.caption(), "Изменить");
            EXPECT_EQ(forms->DataModule6->inventory_items.sql(), TDataModule6::inventoryItemsText());
            EXPECT_FALSE(forms->DataModule6->inventory_items.isActive());

            choose(editor().Button7, "TForm3", [&] {
                // Tag 3 marks the material chooser, which lists 7 items here against 5 for the
                // product chooser.
                EXPECT_EQ(items().Tag, 3);
                EXPECT_EQ(items().DBGridEh1.rowCount(), 7);
                pick(items().DBGridEh1, "marka", "Лист 2 мм");
                items().Button2.click();
            });
            EXPECT_EQ(editor().Edit4.text(), "Лист 2 мм");
            EXPECT_EQ(editor().MaterialId, 101);

            EXPECT_TRUE(sent(kProductQuery));
            EXPECT_TRUE(sent(kMaterialQuery));
            // The surrounding spaces are trimmed on save: the insert below carries 'Кронштейн
            // гнутый'.
            editor().Edit3.replaceText(" Кронштейн гнутый ");
            clearStatements();
            // The insert returns id 251, which becomes ProcessId and the header number. The editor
            // drops Tag to 0 and enables the step buttons.
            save();
            EXPECT_EQ(editor().GroupBox1.caption(), "Техпроцесс № 251");
            EXPECT_EQ(editor().ProcessId, 251);
            EXPECT_EQ(editor().Tag, 0);
            EXPECT_TRUE(stepsEnabled());
            EXPECT_EQ(editor().price.shownText(), "");
            // Nothing changed since: the second press asks nothing and sends nothing.
            editor().Button6.click();
            // Button8 closes the editor; control then goes back to list().Button1.click() below,
            // which opened it.
            editor().Button8.click();
        });
        list().Button1.click();
        pick(list().DBGrid1, "id", "251");
        int row = list().DBGrid1.currentRow();
        // A process without steps shows a price of "0" in the list.
        EXPECT_EQ(list().DBGrid1.cellText(row, list().DBGrid1.columnByTitle("Цена")), "0");
        EXPECT_EQ(list().DBGrid1.cellText(row, list().DBGrid1.columnByTitle("Материал")), "Лист 2 мм");
    });
    // Only one insert and one question, though Button6 was pressed twice.
    EXPECT_EQ(writes(), (Rows{"insert into mnf_proc_tech.proc_tech(s_caption, id_inventory_items, id_gds)VALUES("
                              "'Кронштейн гнутый' ,105 ,101) returning id"}));
    ASSERT_EQ(driver.messages.size(), 1u);
    EXPECT_EQ(driver.messages[0].text, "Сохранить изменения?");
    EXPECT_EQ(driver.messages[0].caption, "Сохраннение");
    EXPECT_EQ(driver.messages[0].icon, ui::Icon::Question);
    // Rows with ids above 250 are the ones the tests create.
    EXPECT_EQ(db->rows("select id::text, s_caption, id_inventory_items::text, id_gds::text from mnf_proc_tech.proc_tech"
                       " where id > 250"),
              (std::vector<Rows>{{"251", "Кронштейн гнутый", "105", "101"}}));
}

TEST_F(Processes, NewProcessGoesOnWithItsOwnIdWhenAnotherIsCreatedAtTheSameMoment) {
    // Another user's process is inserted right after ours.
    db->exec("create function other_user_process() returns trigger language plpgsql as $$ begin"
             " if new.s_caption <> 'Чужой' then insert into mnf_proc_tech.proc_tech(s_caption, id_inventory_items,"
             " id_gds) values ('Чужой', 103, 101); end if; return new; end $$");
    db->exec("create trigger other_user after insert on mnf_proc_tech.proc_tech for each row execute function"
             " other_user_process()");
    fromMenu("N4", "TForm4", [&] {
        whenShown("TForm33", [&] {
            chooseOnItemList(editor().Button5, "Кронштейн");
            chooseOnItemList(editor().Button7, "Лист 2 мм");
            save();
            // TForm10 is the step editor that Button1 opens; Button3 saves the step with price
            // "4,25", written with a decimal comma.
            whenShown("TForm10", [&] {
                forms->Form10->Edit2.setText("Резка");
                forms->Form10->TypeId = 301;
                forms->Form10->cb_operation_state.choose("Готовая продукция");
                forms->Form10->Edit3.replaceText("4,25");
                forms->Form10->Button3.click();
            });
            editor().Button1.click();
        });
        list().Button1.click();
        // The list shows the price its steps add up to.
        pick(list().DBGrid1, "s_caption", "Кронштейн");
        EXPECT_EQ(list().DBGrid1.cellText(list().DBGrid1.currentRow(), list().DBGrid1.columnByTitle("Цена")), "4,25");
    });
    std::string ours = db->value("select id from mnf_proc_tech.proc_tech where s_caption = 'Кронштейн'");
    // The editor has to keep the id returned by its own insert, not the other row's; the new step
    // (operation ids above 450) is filed under that id too.
    EXPECT_NE(ours, db->value("select id from mnf_proc_tech.proc_tech where s_caption = 'Чужой'"));
    EXPECT_EQ(std::to_string(editor().ProcessId), ours);
    EXPECT_EQ(editor().GroupBox1.caption(), "Техпроцесс № " + ours);
    EXPECT_EQ(db->rows("select id_proc_tech::text from mnf_operation.operation where id > 450"),
              (std::vector<Rows>{{ours}}));
}

TEST_F(Processes, SaveAndExitWithAnEmptyNameShowsTheMessageAndClosesWithoutSaving) {
    fromMenu("N4", "TForm4", [&] {
        // Process 201 already has steps totalling 50,00, so the editor opens with Tag 0 and
        // enabled step buttons.
        inProcess("201", [&] {
            EXPECT_EQ(editor().Tag, 0);
            EXPECT_EQ(editor().GroupBox1.caption(), "Техпроцесс № 201");
            EXPECT_EQ((Rows{editor().Edit2.text(), editor().Edit3.text(), editor().Edit4.text()}),
                      (Rows{"Рама сварная", "Рама из листа", "Лист 2 мм"}));
            EXPECT_TRUE(stepsEnabled());
            EXPECT_EQ(editor().price.shownText(), "50,00");
            // Whitespace-only text counts as empty. Button4 shows the error and still closes the
            // editor, leaving the stored name untouched.
            editor().Edit3.replaceText("  ");
            clearStatements();
            editor().Button4.click();
            EXPECT_FALSE(editor().isShowing());
        });
    });
    EXPECT_EQ(writes(), Rows{});
    expectOnlyError("Все поля должны быть заполнены.");
    EXPECT_EQ(db->value("select s_caption from mnf_proc_tech.proc_tech where id = 201"), "Рама из листа");
}

TEST_F(Processes, ChangedHeaderIsUpdatedOnceAndOnlyOnYes) {
    fromMenu("N4", "TForm4", [&] {
        inProcess("201", [&] {
            chooseOnItemList(editor().Button7, "Труба 20х20");
            editor().Edit3.replaceText("Рама из трубы 20");
            clearStatements();
            // Answering No writes nothing and keeps the changes, so the later Yes still has them
            // to write.
            save(ui::Answer::No);
            EXPECT_EQ(writes(), Rows{});
            save();
            // With nothing changed since the save, this press neither asks nor writes: only the
            // two answered questions are counted below.
            editor().Button6.click();
            editor().Button4.click();
            EXPECT_FALSE(editor().isShowing());
        });
        EXPECT_EQ(column(list().DBGrid1, "Наименование"), (Rows{"Рама из трубы 20", "Рама из трубы"}));
    });
    EXPECT_EQ(writes(), (Rows{"UPDATE mnf_proc_tech.proc_tech SET s_caption='Рама из трубы 20', "
                              "id_inventory_items=102, id_gds=106 where id=201"}));
    EXPECT_EQ(driver.messages.size(), 2u);
}

TEST_F(Processes, ProcessCreatedFromAnItemsRowHasItsProductAndARawMaterial) {
    // Process 203 belongs to another product, so the list bound to item 102 must not show it.
    db->exec("insert into mnf_proc_tech.proc_tech(id, s_caption, id_inventory_items, id_gds) values"
             " (203, 'Кронштейн гнутый', 105, 101)");
    fromMenu("N3", "TForm3", [&] {
        // The process list opens from the item row's cell button in the untitled column (clicked
        // at the end of this body), bound to that item: Tag 2 with ItemId and ItemMarka set.
        pick(items().DBGridEh1, "marka", "Рама сварная");
        whenShown("TForm4", [&] {
            EXPECT_EQ(list().Tag, 2);
            EXPECT_EQ(list().ItemId, 102);
            EXPECT_EQ(list().ItemMarka, "Рама сварная");
            EXPECT_EQ(ids(), (Rows{"201", "202"}));
            // The search looks among this item's processes only.
            list().Edit1.replaceText("Кр");
            EXPECT_EQ(ids(), Rows{});
            list().Edit1.replaceText("");
            EXPECT_EQ(ids(), (Rows{"201", "202"}));

            whenShown("TForm33", [&] {
                // A process started from an item row has its product already set and no material
                // (MaterialId 0).
                EXPECT_EQ(editor().Tag, 11);
                EXPECT_EQ(editor().Edit2.text(), "Рама сварная");
                EXPECT_EQ(editor().ProductId, 102);
                EXPECT_EQ(editor().MaterialId, 0);
                // The item list is open beneath: the second list offers the choices.
                choose(editor().Button7, "TForm303", [&] {
                    EXPECT_EQ(second().Tag, 3);
                    EXPECT_EQ(second().Button2.caption(), "Выбрать");
                    // The material chooser for such a process runs kRawMaterialQuery: it offers 5
                    // items and no "Заготовка" or "Краска" kinds.
                    Rows kinds = column(second().DBGridEh1, "Тип ТМЦ");
                    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), "Заготовка"), 0);
                    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), "Краска"), 0);
                    EXPECT_EQ(column(second().DBGridEh1, "Наименование"),
                              (Rows{"Кронштейн", "Лист 2 мм", "Рама сварная", "Рама сварная", "Труба 20х20"}));
                    pick(second().DBGridEh1, "marka", "Труба 20х20");
                    second().Button2.click();
                });
                EXPECT_EQ(editor().Edit4.text(), "Труба 20х20");
                EXPECT_EQ(editor().MaterialId, 106);
                choose(editor().Button5, "TForm303", [&] {
                    EXPECT_EQ(second().Tag, 33);
                    Rows kinds = column(second().DBGridEh1, "Тип ТМЦ");
                    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), "Покупное"), 0);
                    // Button8 closes the chooser without a choice, and the preset product stays.
                    second().Button8.click();
                });
                EXPECT_EQ(editor().ProductId, 102);
                editor().Edit3.replaceText("Рама из трубы 25");
                save();
            });
            list().Button1.click();
            EXPECT_EQ(ids(), (Rows{"201", "202", "251"}));
        });
        // Clicking the cell button opens the process list, which runs the handler registered
        // above. When it closes, the item list is still open.
        items().DBGridEh1.clickCellButton(items().DBGridEh1.columnByTitle(""));
        EXPECT_TRUE(items().isShowing());
    });
    EXPECT_TRUE(sent(kRawMaterialQuery));
    EXPECT_TRUE(sent(kProductQuery));
    EXPECT_EQ(writes(), (Rows{"insert into mnf_proc_tech.proc_tech(s_caption, id_inventory_items, id_gds)VALUES("
                              "'Рама из трубы 25' ,102 ,106) returning id"}));
    // Closing the bound list resets its Tag and leaves the shared proc_tech dataset unfiltered and
    // closed.
    EXPECT_EQ(list().Tag, 0);
    EXPECT_FALSE(forms->DataModule6->proc_tech.isFiltered());
    EXPECT_FALSE(forms->DataModule6->proc_tech.isActive());
}

TEST_F(Processes, ExistingProcessReachedFromTheItemListChoosesItsMaterialOnTheSecondList) {
    fromMenu("N3", "TForm3", [&] {
        pick(items().DBGridEh1, "marka", "Рама сварная");
        whenShown("TForm4", [&] {
            inProcess("201", [&] {
                choose(editor().Button7, "TForm303", [&] {
                    // An existing process reached the same way gets the plain material query, not
                    // the raw-material one.
                    EXPECT_EQ(second().Tag, 3);
                    // Every item but the fixed item 0.
                    EXPECT_EQ(second().DBGridEh1.rowCount(), 7);
                    pick(second().DBGridEh1, "marka", "Заготовка рамы");
                    second().Button2.click();
                });
                save();
            });
        });
        items().DBGridEh1.clickCellButton(items().DBGridEh1.columnByTitle(""));
    });
    EXPECT_TRUE(sent(kMaterialQuery));
    // The name and product are written unchanged; only id_gds moves to the chosen item 103.
    EXPECT_EQ(writes(), (Rows{"UPDATE mnf_proc_tech.proc_tech SET s_caption='Рама из листа', id_inventory_items=102, "
                              "id_gds=103 where id=201"}));
}

TEST_F(Processes, StepNeedsProductAndMaterial) {
    // A material id of 0 means none is chosen, so the step editor must not open.
    db->exec("insert into mnf_proc_tech.proc_tech(id, s_caption, id_inventory_items, id_gds) values"
             " (204, 'Без материала', 105, 0)");
    fromMenu("N4", "TForm4", [&] {
        inProcess("204", [&] { editor().Button1.click(); });
    });
    EXPECT_EQ(std::count(driver.shownForms.begin(), driver.shownForms.end(), "TForm10"), 0);
    expectOnlyError("Необходимо выбрать издение и материал.");
}

TEST_F(Processes, DeletingAStepLeavesAGapAndTheNextStepGoesAfterTheHighest) {
    fromMenu("N4", "TForm4", [&] {
        inProcess("201", [&] {
            // Removes the step whose orderby is 2. The first press is answered No and must write
            // nothing.
            pick(editor().DBGrid1, "orderby", "2");
            clearStatements();
            driver.answer(ui::Answer::No);
            editor().Button3.click();
            EXPECT_EQ(writes(), Rows{});
            driver.answer(ui::Answer::Yes);
            editor().Button3.click();
            // The remaining steps keep their numbers, leaving the gap from 2 to 5, and the price
            // drops from 50,00 to 20,00.
            EXPECT_EQ(columnByField(editor().DBGrid1, "orderby"), (Rows{"1", "5"}));
            EXPECT_EQ(editor().price.shownText(), "20,00");
            // The new step is numbered from the highest remaining number: 5 + 1 = 6.
            whenShown("TForm10", [&] { EXPECT_EQ(forms->Form10->Edit1.text(), "6"); });
            editor().Button1.click();
        });
    });
    EXPECT_EQ(writes(), (Rows{"delete from mnf_operation.operation where id=402"}));
    // The first message is the question that was answered No.
    ASSERT_EQ(driver.messages.size(), 2u);
    EXPECT_EQ(driver.messages[1].text, "Удалить строку (будет удалена вся спецификация ТП)?");
    EXPECT_EQ(driver.messages[1].caption, "Удаление");
}

TEST_F(Processes, TitleClicksSortByPriceWithTiesByProductAndNumber) {
    // Process 204 gets one step at price 50, and 203 has none. This gives two prices with a tie at
    // each, so the tie order can be seen.
    db->exec("insert into mnf_proc_tech.proc_tech(id, s_caption, id_inventory_items, id_gds) values"
             " (203, 'Кронштейн гнутый', 105, 101), (204, 'Заготовка', 103, 101)");
    db->exec("insert into mnf_operation.operation(id_type, id_state, price, id_inventory_items, id_proc_tech, orderby)"
             " values (301, 1, 50, 103, 204, 1)");
    fromMenu("N4", "TForm4", [&] {
        ui::Grid& g = list().DBGrid1;
        EXPECT_EQ(column(g, "Изделие"), (Rows{"Заготовка рамы", "Кронштейн", "Рама сварная", "Рама сварная"}));
        int price = g.columnByTitle("Цена");
        // First click: the 50s come first. Within each price the rows go by product name, so the
        // earlier product name comes first at both 50 and 0.
        g.clickTitle(price);
        EXPECT_EQ(ids(), (Rows{"204", "201", "203", "202"}));
        EXPECT_EQ(column(g, "Цена"), (Rows{"50", "50", "0", "0"}));
        // Second click reverses the price order, but the tie order by product stays as before.
        g.clickTitle(price);
        EXPECT_EQ(ids(), (Rows{"203", "202", "204", "201"}));
        g.clickTitle(g.columnByTitle("Номер"));
        EXPECT_EQ(ids(), (Rows{"204", "203", "202", "201"}));
        g.clickTitle(g.columnByTitle("Материал"));
        EXPECT_EQ(ids(), (Rows{"204", "203", "202", "201"}));
        g.clickTitle(g.columnByTitle("Номер"));
        EXPECT_EQ(ids(), (Rows{"201", "202", "203", "204"}));
        // Product names beginning with the search text.
        list().Edit1.replaceText("Ра");
        EXPECT_EQ(ids(), (Rows{"201", "202"}));
    });
    // The search is applied again when the list is next shown.
    fromMenu("N4", "TForm4", [&] { EXPECT_EQ(ids(), (Rows{"201", "202"})); });
}

TEST_F(Processes, DeletingAProcessDeletesItsSteps) {
    fromMenu("N4", "TForm4", [&] {
        pick(list().DBGrid1, "id", "201");
        clearStatements();
        driver.answer(ui::Answer::Yes);
        // One delete of the process is the only statement sent. The step rows of 201 are gone
        // afterwards without any delete of operation from the list.
        list().Button3.click();
        EXPECT_EQ(ids(), (Rows{"202"}));
    });
    EXPECT_EQ(writes(), (Rows{"delete from mnf_proc_tech.proc_tech where id=201"}));
    ASSERT_EQ(driver.messages.size(), 1u);
    EXPECT_EQ(driver.messages[0].text, "Удалить строку (будет удалена вся спецификация ТП)?");
    EXPECT_EQ(db->value("select count(*) from mnf_operation.operation where id_proc_tech = 201"), "0");
}

} // namespace
} // namespace velt
