/*
 * Drives the process-step editor and the operation-type directory through their forms against a
 * test database, then checks the SQL the forms send and the rows left behind. The Operations
 * fixture adds process 203 on top of the items data and offers helpers that nest form actions.
 * Each helper calls whenShown before the click that shows a form, so the handler is already in
 * place when that form appears. Parameterised suites cover the position offered for a new step,
 * how a typed price is stored and which incomplete steps are refused. Further tests cover the type
 * directory's add, change, delete, empty-name refusal and word-start search.
 */
#include <gtest/gtest.h>

#include "reference/operation_editor.h"
#include "reference/operation_type_editor.h"
#include "reference/operation_type_list.h"
#include "reference/process_editor.h"
#include "reference/process_list.h"
#include "tests/reference/items_fixture.h"

namespace velt {
namespace {

using test::Rows;

class Operations : public test::ItemsData {
protected:
    // Calls the base SetUp first so that the new row sits on top of its data. Tests use 203
    // wherever max(orderby) must be null and a first step gets position 1.
    void SetUp() override {
        ItemsData::SetUp();
        // A process without steps.
        db->exec("insert into mnf_proc_tech.proc_tech(id, s_caption, id_inventory_items, id_gds) values"
                 " (203, 'Кронштейн гнутый', 105, 101)");
    }
    // These accessors return the same form objects on every call. Text or TypeId set on a form
    // while it is hidden is therefore still there when it is next shown, and several tests rely on
    // that.
    TForm8& types() { return *forms->Form8; }
    TForm9& typeEditor() { return *forms->Form9; }
    TForm10& step() { return *forms->Form10; }
    TForm33& process() { return *forms->Form33; }

    // Opens an existing process from "Техпроцессы" and acts in its editor.
    void inProcess(const std::string& id, const std::function<void()>& body) {
        // The process list comes from the menu, and the row is picked by its id column. Button2
        // then opens the process editor, and body runs while that editor shows.
        fromMenu("N4", "TForm4", [&] {
            pick(forms->Form4->DBGrid1, "id", id);
            whenShown("TForm33", body);
            forms->Form4->Button2.click();
        });
    }
    // "Добавить" of the process editor; `body` acts in the operation editor.
    void addStep(const std::function<void()>& body) {
        // Registering first is required, because body must act inside the operation editor that
        // Button1 opens.
        whenShown("TForm10", body);
        process().Button1.click();
    }
    // The type chooser: picks the named type in the type list.
    void chooseType(const std::string& name) {
        // Inside the chooser, the row is picked by caption and Button2 confirms it. The step
        // editor's Edit2 and TypeId then take that type, as the type-chooser test checks.
        whenShown("TForm8", [&] {
            pick(types().DBGrid1, "s_caption", name);
            types().Button2.click();
        });
        // Button4 of the step editor opens the type list, so this helper only works while the step
        // editor is showing.
        step().Button4.click();
    }
};

// process is the process id as text and is also the bound parameter. offered is the position
// expected in Edit1.
struct PositionCase {
    const char* what;
    const char* process;
    const char* offered;
};

class NextPosition : public Operations, public ::testing::WithParamInterface<PositionCase> {};

// Adding a step must clear text left in the editor, set Tag 1 and leave the state box without a
// key. The offered position is max(orderby)+1 of that process. For 201, whose steps are 1, 2 and
// 5, it is 6. For 203 the max is null, the case yields 0, and the result is 1.
TEST_P(NextPosition, IsOneMoreThanTheHighestOfTheProcess) {
    const PositionCase& c = GetParam();
    inProcess(c.process, [&] {
        // This stale text is set while the editor is hidden, so the add has to wipe it.
        step().Edit2.setText("прежняя");
        step().Edit3.setText("9");
        // Dropping earlier statements makes statements[0] the position query that the add sends.
        clearStatements();
        addStep([&] {
            EXPECT_EQ(step().Tag, 1);
            EXPECT_EQ(step().Edit1.text(), c.offered);
            EXPECT_EQ(step().Edit2.text(), "");
            EXPECT_EQ(step().Edit3.text(), "");
            EXPECT_FALSE(step().cb_operation_state.hasKey());
            EXPECT_EQ(step().focused(), &step().Button3);
        });
    });
    ASSERT_FALSE(statements.empty());
    EXPECT_EQ(statements[0].text,
              "select (case when max(o.orderby) is null then 0 else max(o.orderby)::bigint end) +1 as orderby from "
              "mnf_operation.operation o \nwhere o.id_proc_tech=$1");
    // The process id is sent as a bound text parameter, not spliced into the query.
    EXPECT_EQ(statements[0].params, (ParamValues{std::string(c.process)}));
    // Both datasets the editor opened are closed again once it is done.
    EXPECT_FALSE(step().max_num.isActive());
    EXPECT_FALSE(step().operation_state.isActive());
}

INSTANTIATE_TEST_SUITE_P(Processes, NextPosition, ::testing::Values(
    PositionCase{"EmptyProcess", "203", "1"},
    PositionCase{"AfterSteps1And2And5", "201", "6"}),
    [](const auto& info) { return std::string(info.param.what); });

// typed is Edit3's text and sql is the price literal in the insert. stored is the numeric column
// read back as text, and total is the process editor's sum display.
struct PriceCase {
    const char* what;
    const char* typed;
    const char* sql;
    const char* stored;
    const char* total;
};

class StepPrice : public Operations, public ::testing::WithParamInterface<PriceCase> {};

// Both decimal separators become 1.5 in SQL, and an empty box becomes 0. The total is shown with
// two decimals and a comma.
TEST_P(StepPrice, CommaFullStopAndEmptyAreStoredAsNumbers) {
    const PriceCase& c = GetParam();
    inProcess("203", [&] {
        // Process 203 has no steps, so its total shows as empty rather than 0,00.
        EXPECT_EQ(process().price.shownText(), "");
        addStep([&] {
            chooseType("Резка");
            step().cb_operation_state.choose("Заготовки");
            step().Edit3.replaceText(c.typed);
            step().Button3.click();
        });
        EXPECT_EQ(columnByField(process().DBGrid1, "orderby"), (Rows{"1"}));
        EXPECT_EQ(column(process().DBGrid1, "Операция"), (Rows{"Резка"}));
        EXPECT_EQ(process().price.shownText(), c.total);
    });
    // id_type 301 comes from the chosen type and id_state 1 from the chosen state. 105 and 203 are
    // the process's inventory item and id, and the final 1 is the offered position.
    EXPECT_EQ(writes(), (Rows{std::string("INSERT INTO mnf_operation.operation(id_type, id_state, price, "
                                          "id_inventory_items, id_proc_tech, orderby)VALUES(301,1 ,") +
                              c.sql + ", 105, 203, 1)"}));
    // The price is read as text so that the stored scale of four decimals is checked too.
    EXPECT_EQ(db->rows("select price::text from mnf_operation.operation where id_proc_tech = 203"),
              (std::vector<Rows>{{c.stored}}));
}

INSTANTIATE_TEST_SUITE_P(Prices, StepPrice, ::testing::Values(
    PriceCase{"Comma", "1,5", "1.5", "1.5000", "1,50"},
    PriceCase{"FullStop", "1.5", "1.5", "1.5000", "1,50"},
    PriceCase{"Empty", "", "0", "0.0000", "0,00"}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(Operations, StateBoxOffersOnlyStatesZeroAndOne) {
    // States 2 and 3 are seeded to prove that the box filters by id rather than just listing the
    // whole table.
    db->exec("insert into mnf_operation.operation_state(id, s_caption) values (2, 'Брак'), (3, 'Возврат')");
    inProcess("203", [&] {
        addStep([&] {
            using Entries = std::vector<std::pair<std::string, std::string>>;
            // The pairs are key and caption, in key order.
            EXPECT_EQ(step().cb_operation_state.entries(),
                      (Entries{{"0", "Готовая продукция"}, {"1", "Заготовки"}}));
        });
    });
}

// Opening an existing step sets Tag 0 and makes the type box read-only, so the type can change
// only through the chooser. Exit from the chooser keeps the last type, and a save writes only that
// step.
TEST_F(Operations, TypeChooserFillsTheBoxAndExitKeepsThePreviousType) {
    inProcess("201", [&] {
        // In process 201, position 1 is step 401, of type 301 at price 12,50.
        pick(process().DBGrid1, "orderby", "1");
        whenShown("TForm10", [&] {
            EXPECT_EQ(step().Tag, 0);
            EXPECT_EQ((Rows{step().Edit1.text(), step().Edit2.text(), step().Edit3.text(),
                            step().cb_operation_state.text()}),
                      (Rows{"1", "Резка", "12,50", "Заготовки"}));
            EXPECT_EQ(step().TypeId, 301);
            EXPECT_FALSE(step().Edit2.isEnabled());

            whenShown("TForm8", [&] {
                // Tag 1 puts the list into chooser mode. Add and delete are hidden, Button2 is the
                // default, and the search box is shown empty.
                EXPECT_EQ(types().Tag, 1);
                EXPECT_FALSE(types().Button1.isVisible());
                EXPECT_FALSE(types().Button3.isVisible());
                EXPECT_EQ(types().defaultButton, &types().Button2);
                EXPECT_TRUE(types().Edit1.isVisible());
                EXPECT_EQ(types().Edit1.text(), "");
                pick(types().DBGrid1, "s_caption", "Сварка");
                // Enter on the grid chooses the row just as Button2 does, and it closes the list.
                types().DBGrid1.pressKey(ui::Key::Enter);
                EXPECT_FALSE(types().isShowing());
            });
            step().Button4.click();
            EXPECT_EQ(step().Edit2.text(), "Сварка");
            EXPECT_EQ(step().TypeId, 302);

            whenShown("TForm8", [&] {
                pick(types().DBGrid1, "s_caption", "Покраска");
                // Button4 leaves without choosing, so the editor keeps type 302 from the earlier
                // choice.
                types().Button4.click();
            });
            step().Button4.click();
            EXPECT_EQ(step().Edit2.text(), "Сварка");
            EXPECT_EQ(step().TypeId, 302);
            // After the chooser closes, the list is left with its search hidden and Button1 as
            // default. The menu opening further down shows that these are set again for directory
            // use.
            EXPECT_FALSE(types().Edit1.isVisible());
            EXPECT_EQ(types().defaultButton, &types().Button1);
            EXPECT_FALSE(forms->DataModule6->operation_type.isActive());
            step().Button3.click();
        });
        // The double click reopens step 1 for change, and the handler registered above runs in it.
        process().DBGrid1.dblClick();
        EXPECT_EQ(column(process().DBGrid1, "Операция"), (Rows{"Сварка", "Сварка", "Покраска"}));
        // The total is unchanged because the saved step keeps its price of 12.50.
        EXPECT_EQ(process().price.shownText(), "50,00");
    });
    // Only the opened step is written. Its fields not touched in the editor are sent as they were
    // loaded.
    EXPECT_EQ(writes(), (Rows{"UPDATE mnf_operation.operation SET id_type=302, id_state=1, price=12.50, "
                              "id_inventory_items=102, orderby=1 WHERE id=401"}));
    // The directory still offers its search after the list served as a chooser.
    fromMenu("N6", "TForm8", [&] {
        EXPECT_TRUE(types().Edit1.isVisible());
        EXPECT_EQ(types().focused(), &types().Edit1);
        EXPECT_TRUE(types().Button1.isVisible());
    });
}

struct RefusedStepCase {
    const char* what;
    // fill prepares the editor for one case and receives the fixture so that it can use
    // chooseType.
    std::function<void(Operations&, TForm10&)> fill;
    const char* message;
};

// Makes chooseType public, so the case lambdas, which only get an Operations&, can call it after a
// cast.
class RefusedStep : public Operations, public ::testing::WithParamInterface<RefusedStepCase> {
public:
    using Operations::chooseType;
};

// Each case leaves one box unfilled. Button3 must show exactly one stop-icon error, keep the
// editor open and send nothing. Button5 then closes the editor, and 201 still has its 3 steps.
TEST_P(RefusedStep, SendsNothingAndKeepsTheEditorOpen) {
    const RefusedStepCase& c = GetParam();
    // The editor still holds the type of an earlier step.
    step().TypeId = 302;
    inProcess("201", [&] {
        addStep([&] {
            c.fill(*this, step());
            // Clearing here means writes() can only show something that Button3 sent.
            clearStatements();
            step().Button3.click();
            EXPECT_TRUE(step().isShowing());
            step().Button5.click();
        });
    });
    EXPECT_EQ(writes(), Rows{});
    ASSERT_EQ(driver.messages.size(), 1u);
    EXPECT_EQ(driver.messages[0].text, c.message);
    EXPECT_EQ(driver.messages[0].caption, "Ошибка");
    EXPECT_EQ(driver.messages[0].icon, ui::Icon::Stop);
    EXPECT_EQ(db->value("select count(*) from mnf_operation.operation where id_proc_tech = 201"), "3");
}

INSTANTIATE_TEST_SUITE_P(Boxes, RefusedStep, ::testing::Values(
    RefusedStepCase{"NoPosition", [](Operations& t, TForm10& e) {
        // Wipes the position that the add offered.
        e.Edit1.replaceText("");
        static_cast<RefusedStep&>(t).chooseType("Резка");
        e.cb_operation_state.choose("Заготовки");
    }, "Все поля должны быть заполнены!"},
    RefusedStepCase{"NoType", [](Operations&, TForm10& e) {
        e.cb_operation_state.choose("Заготовки");
        e.Edit3.replaceText("3");
    }, "Все поля должны быть заполнены!"},
    RefusedStepCase{"NoState", [](Operations& t, TForm10&) {
        static_cast<RefusedStep&>(t).chooseType("Резка");
    }, "'' не является целым числом (поле «Вид»)"}),
    [](const auto& info) { return std::string(info.param.what); });

// ---- The operation-type directory ----

TEST_F(Operations, TypesAreAddedChangedAndDeletedFromTheDirectory) {
    // From the menu the list opens with focus in its search box. A new name is trimmed, a change
    // rewrites the caption and description, and a type no step uses is deleted after a Yes answer.
    fromMenu("N6", "TForm8", [&] {
        EXPECT_EQ(types().focused(), &types().Edit1);
        // Stale text that the add must clear.
        typeEditor().Edit1.setText("старое");
        whenShown("TForm9", [&] {
            EXPECT_EQ(typeEditor().Tag, 1);
            EXPECT_EQ(typeEditor().Edit1.text(), "");
            EXPECT_EQ(typeEditor().focused(), &typeEditor().Edit1);
            // The blanks around the name are trimmed, so the insert holds 'Гибка'.
            typeEditor().Edit1.replaceText(" Гибка ");
            typeEditor().Edit2.replaceText("Листогиб");
            typeEditor().Button1.click();
        });
        types().Button1.click();
        // The grid is ordered by caption.
        EXPECT_EQ(column(types().DBGrid1, "Операции"), (Rows{"Гибка", "Покраска", "Резка", "Сварка"}));

        pick(types().DBGrid1, "s_caption", "Гибка");
        whenShown("TForm9", [&] {
            // Tag 2 marks a change, and the boxes are filled from the selected row.
            EXPECT_EQ(typeEditor().Tag, 2);
            EXPECT_EQ((Rows{typeEditor().Edit1.text(), typeEditor().Edit2.text()}), (Rows{"Гибка", "Листогиб"}));
            typeEditor().Edit2.replaceText("Листогиб ЛГ-1");
            typeEditor().Button1.click();
        });
        types().Button2.click();
        EXPECT_EQ(column(types().DBGrid1, "Описание")[0], "Листогиб ЛГ-1");
        // The added type received id 351.
        EXPECT_EQ(db->value("select s_description from mnf_operation.operation_type where id = 351"), "Листогиб ЛГ-1");

        // A name with quotes is stored as typed.
        whenShown("TForm9", [&] {
            typeEditor().Edit1.replaceText("Зачистка \"под покраску\" O'Neil");
            typeEditor().Button1.click();
        });
        types().Button1.click();

        // A type no step uses.
        pick(types().DBGrid1, "s_caption", "Гибка");
        // The answer is queued before the delete asks, so the confirmation question gets Yes.
        driver.answer(ui::Answer::Yes);
        types().Button3.click();
    });
    Rows w = writes();
    // Four writes are expected: insert, update, the insert of the quoted name and the delete. The
    // text of w[2] is not compared, only its stored result below.
    ASSERT_EQ(w.size(), 4u);
    EXPECT_EQ(w[0], "insert into mnf_operation.operation_type(s_caption, s_description)VALUES('Гибка' ,'Листогиб')");
    EXPECT_EQ(w[1], "UPDATE mnf_operation.operation_type SET s_caption='Гибка', s_description='Листогиб ЛГ-1' where "
                    "id=351");
    EXPECT_EQ(w[3], "delete from mnf_operation.operation_type where id=351");
    // In id order, the three seeded types come first and then the quoted name, which is stored
    // unchanged. 351 is gone.
    EXPECT_EQ(db->rows("select s_caption, s_description from mnf_operation.operation_type order by id"),
              (std::vector<Rows>{{"Резка", "Гильотина"},
                                 {"Сварка", ""},
                                 {"Покраска", "Камера"},
                                 {"Зачистка \"под покраску\" O'Neil", ""}}));
    ASSERT_EQ(driver.messages.size(), 1u);
    EXPECT_EQ(driver.messages[0].text, "Удалить строку?");
    EXPECT_EQ(driver.messages[0].caption, "Удаление");
}

// With only a description filled in, the save stops before any statement is sent, and the editor
// stays open.
TEST_F(Operations, TypeWithoutNameIsRefused) {
    fromMenu("N6", "TForm8", [&] {
        clearStatements();
        whenShown("TForm9", [&] {
            typeEditor().Edit2.replaceText("Без названия");
            typeEditor().Button1.click();
            EXPECT_TRUE(typeEditor().isShowing());
        });
        types().Button1.click();
    });
    EXPECT_EQ(writes(), Rows{});
    ASSERT_EQ(driver.messages.size(), 1u);
    EXPECT_EQ(driver.messages[0].text, "Все поля должны быть заполнены!");
}

// Matching works at word starts: "св" finds the second word of the seeded two-word name and the
// start of another caption. An empty search shows every type in caption order.
TEST_F(Operations, TypeSearchMatchesTheBeginningOfAnyWordOfTheName) {
    // Adds a two-word caption whose second word starts with the search text.
    db->exec("insert into mnf_operation.operation_type(id, s_caption, s_description) values (304, 'Ручная сварка', '')");
    fromMenu("N6", "TForm8", [&] {
        types().Edit1.replaceText("св");
        EXPECT_EQ(column(types().DBGrid1, "Операции"), (Rows{"Ручная сварка", "Сварка"}));
        types().Edit1.replaceText("арка");
        // "арка" occurs only inside words, so nothing matches.
        EXPECT_EQ(column(types().DBGrid1, "Операции"), Rows{}) << "only the start of a word";
        types().Edit1.replaceText("");
        EXPECT_EQ(column(types().DBGrid1, "Операции"), (Rows{"Покраска", "Резка", "Ручная сварка", "Сварка"}));
    });
}

} // namespace
} // namespace velt
