/*
 * Tests the positions reference list (TForm26) and its editor (TForm27) against a seeded database.
 * The fixture seeds two departments and five positions, one of which points to a department that
 * no longer exists. Each test opens the list from the main window's menu and acts on it through
 * callbacks registered with whenShown. The tests then check the grid text, the SQL captured by
 * writes() and the messages. The add and change helpers register the editor's callback before
 * clicking the list button that opens the editor.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <ostream>

#include "app/main_window.h"
#include "reference/staffpos_editor.h"
#include "reference/staffpos_list.h"
#include "tests/support/app_fixture.h"

namespace velt {
namespace {

using Rows = std::vector<std::string>;

// Two departments with three positions, and one position whose department is gone.
class Positions : public test::AppTest {
protected:
    // All rows are inserted before connectAsUser. The department delete runs with
    // session_replication_role set to replica, so PostgreSQL fires no foreign-key triggers and
    // position 23 is left pointing at department 999.
    void SetUp() override {
        AppTest::SetUp();
        // Department 999 existed when "Призрак" was saved and has been deleted since (the
        // server refuses that now; an older database may still hold such a row).
        db->exec("insert into cmn_department.department(id, s_caption, s_description, id_parent, type, s_type) values"
                 " (10, 'Цех №1', '', 0, -1, ''), (11, 'Склад сырья', '', 0, 2, 'Склад сырья'),"
                 " (999, 'Закрытый цех', '', 0, -1, '');"
                 "insert into hrms_staffpos.staffpos(id, s_caption, s_description, id_department) values"
                 " (20, 'Слесарь', 'Сборка узлов', 10), (21, 'Кладовщик', '', 11), (22, 'Токарь', '', 10),"
                 " (23, 'Призрак', '', 999), (24, 'Старший кладовщик', '', 11);"
                 "set session_replication_role = replica;"
                 "delete from cmn_department.department where id = 999");
        connectAsUser();
    }

    TForm26& list() { return *forms->Form26; }
    TForm27& editor() { return *forms->Form27; }

    // Opens the list through "Справочники" → "Должности"; `body` acts in it.
    void positions(const std::function<void()>& body) {
        // The TForm1 handler clicks menu item N8, which is what opens the list. Both handlers must
        // be registered before showModal, because the callback only runs while its form is shown.
        whenShown("TForm1", [&] { forms->Form1->N8.click(); });
        whenShown("TForm26", body);
        forms->Form1->showModal();
    }
    void change(const std::string& name, const std::function<void()>& inEditor) {
        // A failed ASSERT returns only from this helper, not from the test, so in that case the
        // editor is never opened.
        ASSERT_TRUE(list().DBGrid1.findRow("s_caption", name)) << name;
        whenShown("TForm27", inEditor);
        // Button2 opens the editor on the current row, which findRow has just moved to.
        list().Button2.click();
    }
    void add(const std::function<void()>& inEditor) {
        whenShown("TForm27", inEditor);
        // Button1 opens the editor for a new row; the tests see Tag 1 here, against Tag 0 for a
        // change.
        list().Button1.click();
    }

    // Each row as shown: name | description | department.
    Rows shown() const {
        Rows out;
        const ui::Grid& g = forms->Form26->DBGrid1;
        for (int r = 0; r < g.rowCount(); ++r)
            out.push_back(g.cellText(r, 0) + " | " + g.cellText(r, 1) + " | " + g.cellText(r, 2));
        return out;
    }
    Rows names() const {
        Rows out;
        const ui::Grid& g = forms->Form26->DBGrid1;
        for (int r = 0; r < g.rowCount(); ++r) out.push_back(g.cellText(r, 0));
        return out;
    }
};

// Only four of the five seeded positions appear, in caption order, because "Призрак" has no
// department to join. The list's staffpos dataset is closed again once the window is gone.
TEST_F(Positions, ListShowsPositionsWithTheirDepartmentOnly) {
    Rows rows;
    std::vector<std::string> titles;
    positions([&] {
        for (auto& c : list().DBGrid1.columns) titles.push_back(c.title);
        rows = shown();
    });
    EXPECT_EQ(titles, (Rows{"Наименование", "Описание", "Подразделение"}));
    EXPECT_EQ(rows, (Rows{"Кладовщик |  | Склад сырья", "Слесарь | Сборка узлов | Цех №1",
                          "Старший кладовщик |  | Склад сырья", "Токарь |  | Цех №1"}));
    EXPECT_FALSE(forms->DataModule6->staffpos.isActive());
}

// With no department chosen, the insert stores 0. The spaces around " Уборщик " are trimmed before
// the statement is built.
TEST_F(Positions, SavedWithoutDepartmentStoresZeroAndIsListed) {
    Rows rows;
    positions([&] {
        add([&] {
            EXPECT_EQ(editor().Tag, 1);
            EXPECT_FALSE(editor().p_department.hasKey());
            editor().Edit1.replaceText(" Уборщик ");
            clearStatements();
            editor().Button1.click();
            EXPECT_FALSE(editor().isShowing());
        });
        rows = shown();
    });
    EXPECT_EQ(writes(), (Rows{"insert into hrms_staffpos.staffpos(s_caption, s_description, id_department)"
                              "VALUES('Уборщик' ,'', 0)"}));
    EXPECT_EQ(db->value("select id_department from hrms_staffpos.staffpos where s_caption = 'Уборщик'"), "0");
    // Listed through the fixed department 0, whose caption is empty.
    EXPECT_NE(std::find(rows.begin(), rows.end(), "Уборщик |  | "), rows.end());
}

// Cancelling the editor on "Кладовщик" still leaves its department "Склад сырья" as the one the
// next add offers. The name and description boxes start empty.
TEST_F(Positions, AddOffersTheDepartmentLastShownAndClearsTheRest) {
    Rows rows;
    positions([&] {
        change("Кладовщик", [&] { editor().Button2.click(); });
        add([&] {
            EXPECT_EQ(editor().Edit1.text(), "");
            EXPECT_EQ(editor().Edit2.text(), "");
            EXPECT_EQ(editor().p_department.text(), "Склад сырья");
            editor().Edit1.replaceText("Грузчик");
            editor().Edit2.replaceText("Погрузка");
            clearStatements();
            editor().Button1.click();
        });
        rows = shown();
    });
    EXPECT_EQ(writes(), (Rows{"insert into hrms_staffpos.staffpos(s_caption, s_description, id_department)"
                              "VALUES('Грузчик' ,'Погрузка', 11)"}));
    EXPECT_NE(std::find(rows.begin(), rows.end(), "Грузчик | Погрузка | Склад сырья"), rows.end());
}

// The editor opens with Tag 0 and the row's values. The trailing space of the new name is trimmed.
// After saving, the grid's current row index equals the one before the change.
TEST_F(Positions, ChangeStoresTheBoxesAndReturnsToTheRow) {
    int before = -1, after = -1;
    Rows rows;
    positions([&] {
        ASSERT_TRUE(list().DBGrid1.findRow("s_caption", "Слесарь"));
        before = list().DBGrid1.currentRow();
        change("Слесарь", [&] {
            EXPECT_EQ(editor().Tag, 0);
            EXPECT_EQ(editor().Edit1.text(), "Слесарь");
            EXPECT_EQ(editor().Edit2.text(), "Сборка узлов");
            EXPECT_EQ(editor().p_department.text(), "Цех №1");
            editor().Edit1.replaceText("Слесарь-сборщик ");
            editor().p_department.choose("Склад сырья");
            clearStatements();
            editor().Button1.click();
        });
        after = list().DBGrid1.currentRow();
        rows = shown();
    });
    EXPECT_EQ(writes(), (Rows{"UPDATE hrms_staffpos.staffpos SET s_caption='Слесарь-сборщик', s_description='Сборка узлов', "
                              "id_department=11 where id=20"}));
    EXPECT_EQ(db->rows("select s_caption, id_department from hrms_staffpos.staffpos where id = 20"),
              (std::vector<Rows>{{"Слесарь-сборщик", "11"}}));
    EXPECT_EQ(after, before);
    // rows[before] relies on the renamed "Слесарь-сборщик" sorting into the same place as
    // "Слесарь".
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[before], "Слесарь-сборщик | Сборка узлов | Склад сырья");
    // The editor's own department list is closed again.
    EXPECT_FALSE(editor().cb_department.isActive());
}

// In the UPDATE the single quote is doubled ("Д''Артаньян") and the double quotes pass unchanged.
// Both are stored as typed, and a search text that contains a double quote still finds the row.
TEST_F(Positions, QuotesAreStoredAsTypedAndListed) {
    Rows found;
    positions([&] {
        change("Токарь", [&] {
            editor().Edit1.replaceText("Токарь \"6 разряда\"");
            editor().Edit2.replaceText("Д'Артаньян");
            clearStatements();
            editor().Button1.click();
        });
        list().Edit1.replaceText("Токарь \"");
        found = shown();
    });
    EXPECT_EQ(writes(), (Rows{"UPDATE hrms_staffpos.staffpos SET s_caption='Токарь \"6 разряда\"', "
                              "s_description='Д''Артаньян', id_department=10 where id=22"}));
    EXPECT_EQ(db->rows("select s_caption, s_description from hrms_staffpos.staffpos where id = 22"),
              (std::vector<Rows>{{"Токарь \"6 разряда\"", "Д'Артаньян"}}));
    EXPECT_EQ(found, (Rows{"Токарь \"6 разряда\" | Д'Артаньян | Цех №1"}));
}

// A name of only spaces counts as empty. The error is shown, the editor stays open and no
// statement is written.
TEST_F(Positions, BlankNameIsRefusedAndNothingIsWritten) {
    positions([&] {
        add([&] {
            editor().Edit1.replaceText("  ");
            editor().Edit2.replaceText("Без имени");
            clearStatements();
            editor().Button1.click();
            EXPECT_TRUE(editor().isShowing());
        });
    });
    expectOnlyError("Все поля должны быть заполнены!");
    EXPECT_TRUE(writes().empty());
    // Five rows are the seeded ones, "Призрак" included.
    EXPECT_EQ(db->value("select count(*) from hrms_staffpos.staffpos"), "5");
}

// One search case: the text typed into the list's search box and the names the grid must then
// show.
struct Search {
    const char* typed;
    Rows names;
};
// Test output identifies each case by its typed text in quotes.
void PrintTo(const Search& c, std::ostream* os) { *os << '"' << c.typed << '"'; }

class PositionSearch : public Positions, public ::testing::WithParamInterface<Search> {};

// The search is applied as the text is typed. Clearing the box brings back all four listed
// positions. "Призрак" is never found, because it is not listed at all.
TEST_P(PositionSearch, NarrowsToNamesWithAWordBeginningWithTheText) {
    Rows found, afterClearing;
    positions([&] {
        list().Edit1.replaceText(GetParam().typed);
        found = names();
        list().Edit1.replaceText("");
        afterClearing = names();
    });
    EXPECT_EQ(found, GetParam().names);
    EXPECT_EQ(afterClearing.size(), 4u);
}

INSTANTIATE_TEST_SUITE_P(Positions, PositionSearch, ::testing::Values(
    Search{"Кладовщик", {"Кладовщик", "Старший кладовщик"}},
    // "Кладовщик" works in "Склад сырья", a name the list shows too.
    Search{"С", {"Кладовщик", "Слесарь", "Старший кладовщик"}},
    Search{"Призрак", {}},
    Search{"", {"Кладовщик", "Слесарь", "Старший кладовщик", "Токарь"}}));

// The second opening shows all four rows and an empty search box, so the filter typed in the first
// opening is not kept.
TEST_F(Positions, SearchIsGoneWhenTheListIsOpenedAgain) {
    positions([&] { list().Edit1.replaceText("Токарь"); });
    Rows again;
    positions([&] { again = names(); });
    EXPECT_EQ(again.size(), 4u);
    EXPECT_EQ(list().Edit1.text(), "");
}

// One delete case: the answer to the confirmation, whether a person holds position 21, and the
// expected statements, messages and names afterwards.
struct DeleteCase {
    const char* label;
    ui::Answer answer;
    bool held;  // a person holds the position
    Rows writes;
    Rows messages;
    Rows namesAfter;
};
void PrintTo(const DeleteCase& c, std::ostream* os) { *os << '"' << c.label << '"'; }

class PositionDelete : public Positions, public ::testing::WithParamInterface<DeleteCase> {};

// Every case selects "Кладовщик" (id 21) and clicks Button3. Only "Yes" on a free position writes
// the delete. A held position shows the question and then a refusal.
TEST_P(PositionDelete, AsksAndActsOnlyOnYesForAFreePosition) {
    const DeleteCase& c = GetParam();
    if (c.held)
        db->exec("insert into cmn_contractor.person(s_caption, id_staffpos, id_department, id_role)"
                 " values ('Иванов', 21, 11, 0)");
    Rows after;
    std::string current;
    positions([&] {
        ASSERT_TRUE(list().DBGrid1.findRow("s_caption", "Кладовщик"));
        clearStatements();
        // The answer is queued before the click, so the confirmation dialog receives it.
        driver.answer(c.answer);
        list().Button3.click();
        after = names();
        current = list().DBGrid1.cellText(list().DBGrid1.currentRow(), 0);
    });
    Rows messages;
    for (auto& m : driver.messages) messages.push_back(m.caption + ": " + m.text);
    EXPECT_EQ(messages, c.messages);
    // Each case expects at least the question, so messages[0] always exists here.
    EXPECT_EQ(driver.messages[0].buttons, ui::Buttons::YesNo);
    EXPECT_EQ(driver.messages[0].icon, ui::Icon::Question);
    EXPECT_EQ(writes(), c.writes);
    EXPECT_EQ(after, c.namesAfter);
    // Whether the row is deleted, kept or refused, the grid ends on its first row.
    EXPECT_EQ(current, after[0]);  // the first row stays current
}

// The lambda turns each case's label into the test name suffix, such as "HeldByAPerson".
INSTANTIATE_TEST_SUITE_P(Positions, PositionDelete, ::testing::Values(
    DeleteCase{"Yes", ui::Answer::Yes, false, {"delete from hrms_staffpos.staffpos where id=21"},
               {"Удаление: Удалить строку?"}, {"Слесарь", "Старший кладовщик", "Токарь"}},
    DeleteCase{"No", ui::Answer::No, false, {}, {"Удаление: Удалить строку?"},
               {"Кладовщик", "Слесарь", "Старший кладовщик", "Токарь"}},
    DeleteCase{"HeldByAPerson", ui::Answer::Yes, true, {},
               {"Удаление: Удалить строку?", "Ошибка: Должность занята сотрудниками, удаление невозможно!"},
               {"Кладовщик", "Слесарь", "Старший кладовщик", "Токарь"}}),
    [](const auto& info) { return std::string(info.param.label); });

} // namespace
} // namespace velt
