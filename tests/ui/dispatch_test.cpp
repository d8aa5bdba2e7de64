/*
 * Tests how a shown window runs event handlers and what a person sees when one fails. SampleForm
 * supplies the controls, and each test attaches its own handlers. It then acts only inside
 * shown(...) while the window is displayed, and afterwards checks the database through db and the
 * messages the test driver recorded. A handler's statements are undone together when one fails, a
 * question box commits what came before it, and an exit handler that throws keeps the focus in its
 * box. Clicks on controls a person could not reach are refused with UiError.
 */
#include <gtest/gtest.h>

#include "data/db_error.h"
#include "data/query.h"
#include "data/values.h"
#include "tests/support/dispatch_fixture.h"
#include "ui/application.h"
#include "ui/directory_list.h"
#include "ui/form.h"
#include "ui/test_driver.h"

namespace velt {
namespace {

// A small window of the kind every screen is.
class SampleForm : public ui::Form {
public:
    SampleForm() : Form("TSample", "Образец") {
        defaultButton = &Save;
        cancelButton = &Exit;
        Exit.onClick = [this] { close(); };
    }
    // In-class initializers run before the constructor body, so Save and Exit already exist when
    // the body takes their addresses.
    ui::Edit& Edit1 = add<ui::Edit>("Edit1");
    ui::Button& Save = add<ui::Button>("Button1", "Записать");
    ui::Button& Exit = add<ui::Button>("Button2", "Выход");
    ui::CheckBox& Check = add<ui::CheckBox>("CheckBox1", "Склад");
    ui::RadioButton& R1 = add<ui::RadioButton>("RadioButton1", "Смена №1");
    ui::RadioButton& R2 = add<ui::RadioButton>("RadioButton2", "Смена №2");
    ui::Grid& Grid = add<ui::Grid>("DBGrid1");
};

class Dispatch : public test::DispatchTest {};

// The second insert gives three values for two columns, so it fails after the first insert has
// already succeeded.
TEST_F(Dispatch, FailingSecondStatementLeavesTheFirstUnwrittenAndTheWindowOpen) {
    SampleForm f;
    f.Save.onClick = [&] {
        dm->cmd_all.setText("insert into cmn_msm.msm(id, s_caption) values (200, 'первый')");
        dm->cmd_all.execute();
        dm->cmd_all.setText("insert into cmn_msm.msm(id, s_caption) values (201, 'второй', 'лишний')");
        dm->cmd_all.execute();
    };
    // Read inside shown's callback, while the window is still up; after the failure the window
    // must still be open.
    bool stillShown = false;
    shown(f, [&] {
        f.Save.click();
        stillShown = f.isShowing();
    });
    EXPECT_TRUE(stillShown);
    // A count of "0" means row 200 was undone too, although its own statement succeeded.
    EXPECT_EQ(db->value("select count(*) from cmn_msm.msm where id in (200, 201)"), "0");
    ASSERT_EQ(driver.messages.size(), 1u);
    EXPECT_EQ(driver.messages[0].caption, "Ошибка");
    EXPECT_EQ(driver.messages[0].icon, ui::Icon::Stop);
    EXPECT_EQ(driver.messages[0].text, "Ошибка в запросе программы к базе данных (код 42601). Сообщите разработчику.");
    // Rollback ends the transaction, so nothing stays open after the error message.
    EXPECT_FALSE(dm->ADO_DB.inTransaction());
}

TEST_F(Dispatch, SuccessfulHandlerCommits) {
    SampleForm f;
    f.Save.onClick = [&] {
        dm->cmd_all.setText("insert into cmn_msm.msm(id, s_caption) values (202, 'a')");
        dm->cmd_all.execute();
    };
    shown(f, [&] { f.Save.click(); });
    EXPECT_EQ(db->value("select count(*) from cmn_msm.msm where id = 202"), "1");
}

// driver.answer(Yes) is queued before the click, so the question box returns Yes without a person.
TEST_F(Dispatch, WorkBeforeAQuestionIsCommittedAndAFailureAfterItKeepsIt) {
    SampleForm f;
    std::string seenByOthersMeanwhile;
    struct Peek : ui::TestDriver {};
    f.Save.onClick = [&] {
        dm->cmd_all.setText("insert into cmn_msm.msm(id, s_caption) values (203, 'до вопроса')");
        dm->cmd_all.execute();
        // Stays "asked" only if the Yes branch never runs, and then the check against "1" fails.
        seenByOthersMeanwhile = "asked";
        if (ui::MessageBox("Продолжить?", "Вопрос", ui::Icon::Question, ui::Buttons::YesNo) == ui::Answer::Yes) {
            // db asks while the handler is still running, so "1" means the insert before the
            // question was already committed.
            seenByOthersMeanwhile = db->value("select count(*) from cmn_msm.msm where id = 203");
            dm->cmd_all.setText("insert into no_such_table values (1)");
            dm->cmd_all.execute();
        }
    };
    driver.answer(ui::Answer::Yes);
    shown(f, [&] { f.Save.click(); });
    EXPECT_EQ(seenByOthersMeanwhile, "1");  // nobody waits on a person inside a transaction
    EXPECT_EQ(db->value("select count(*) from cmn_msm.msm where id = 203"), "1");
    EXPECT_EQ(driver.messages.back().caption, "Ошибка");
}

TEST_F(Dispatch, ActionsAPersonCannotTakeAreRefused) {
    SampleForm f;
    int clicks = 0;
    f.Save.onClick = [&] { ++clicks; };
    EXPECT_THROW(f.Save.click(), ui::UiError);  // the window is not shown
    shown(f, [&] {
        f.Save.setEnabled(false);
        EXPECT_THROW(f.Save.click(), ui::UiError);
        f.Save.setEnabled(true);
        f.Save.setVisible(false);
        EXPECT_THROW(f.Save.click(), ui::UiError);
        f.Save.setVisible(true);
        f.Save.click();
        SampleForm other;
        other.Save.onClick = [] {};
        EXPECT_THROW(other.Save.click(), ui::UiError);
    });
    EXPECT_EQ(clicks, 1);
}

TEST_F(Dispatch, EnterAndEscapeGoToTheDefaultAndCancelButtons) {
    SampleForm f;
    int saves = 0;
    std::vector<ui::Key> seen;
    f.Save.onClick = [&] { ++saves; };
    // Setting the key to None consumes it in the box's key-down handler.
    f.Edit1.onKeyDown = [&](ui::Key& k) {
        seen.push_back(k);
        k = ui::Key::None;  // consumed
    };
    bool closedByEscape = false;
    shown(f, [&] {
        // Enter goes to the default button (saves becomes 1) and never reaches onKeyDown, which is
        // why seen holds only Down and Backspace.
        f.Edit1.pressKey(ui::Key::Enter);
        f.Edit1.pressKey(ui::Key::Down);
        f.Edit1.replaceText("abc");
        f.Edit1.pressKey(ui::Key::Backspace);  // a consumed key-down does not stop typing
        EXPECT_EQ(f.Edit1.text(), "ab");
        // Escape goes to the cancel button, whose handler closes the window.
        f.Edit1.pressKey(ui::Key::Escape);
        closedByEscape = !f.isShowing();
    });
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(seen, (std::vector<ui::Key>{ui::Key::Down, ui::Key::Backspace}));
    EXPECT_TRUE(closedByEscape);
}

struct FilterCase {
    ui::KeyFilter filter;
    const char* typed;
    const char* result;
};

class KeyFilters : public Dispatch, public ::testing::WithParamInterface<FilterCase> {};

// Each accepted character fires onChange once and dropped ones fire none. For Digits, "1a2.3,-4"
// becomes "1234" with four changes.
TEST_P(KeyFilters, DropOrTurnKeys) {
    const auto& c = GetParam();
    SampleForm f;
    f.Edit1.setKeyFilter(c.filter);
    int changes = 0;
    f.Edit1.onChange = [&] { ++changes; };
    shown(f, [&] { f.Edit1.typeText(c.typed); });
    EXPECT_EQ(f.Edit1.text(), c.result);
    EXPECT_EQ(changes, int(std::string(c.result).size()));
}

// Decimal keeps '.' and ',' but drops letters and '-'. DecimalComma also turns '.' into ',', so
// "12.5" becomes "12,5".
INSTANTIATE_TEST_SUITE_P(Filters, KeyFilters, ::testing::Values(
    FilterCase{ui::KeyFilter::Any, "a1.5", "a1.5"},
    FilterCase{ui::KeyFilter::Digits, "1a2.3,-4", "1234"},
    FilterCase{ui::KeyFilter::Decimal, "1a2.3,-4", "12.3,4"},
    FilterCase{ui::KeyFilter::DecimalComma, "1a2.3,-4", "12,3,4"},
    FilterCase{ui::KeyFilter::DecimalComma, "12.5", "12,5"}));

TEST_F(Dispatch, LeavingABoxRunsItsExitHandlerBeforeTheNextAction) {
    SampleForm f;
    std::vector<std::string> happened;
    f.Edit1.onExit = [&] {
        happened.push_back("exit " + f.Edit1.text());
        // The thrown text becomes the message the person sees, and leaving the box is refused.
        if (f.Edit1.text() == "x") throw ConversionError("'x' не является числом");
    };
    f.Save.onClick = [&] { happened.push_back("save"); };
    shown(f, [&] {
        // Focus moved by code fires no exit, so "exit 5" never appears.
        f.Edit1.setFocus();
        f.Check.setFocus();  // moved by code: no exit
        f.Edit1.replaceText("5");
        // Typing "0" after "5" makes "50", the value the exit handler records at the next click.
        f.Edit1.typeText("0");  // still in the box
        f.Save.click();
        f.Save.click();  // the focus is on the button already
        f.Edit1.replaceText("x");
        f.Save.click();  // the box refuses to be left: no save, the focus stays
        EXPECT_EQ(f.focused(), &f.Edit1);
    });
    EXPECT_EQ(happened, (std::vector<std::string>{"exit 50", "save", "save", "exit x"}));
    ASSERT_EQ(driver.messages.size(), 1u);
    EXPECT_EQ(driver.messages[0].text, "'x' не является числом");
}

// "1,2,3" in a number box: the person is told once, the window keeps the focus in the box,
// and the cancel button closes the window without asking the box again.
TEST_F(Dispatch, ABoxThatRefusesItsTextSaysSoOnceAndTheCancelButtonStillCloses) {
    SampleForm f;
    int saves = 0, exits = 0;
    // Decimal lets "1,2,3" in character by character, so only the exit handler can refuse it.
    f.Edit1.setKeyFilter(ui::KeyFilter::Decimal);
    f.Edit1.onExit = [&] {
        ++exits;
        if (!parseNumber(f.Edit1.text())) throw ConversionError("'" + f.Edit1.text() + "' не является числом");
    };
    f.Save.onClick = [&] { ++saves; };
    int notices = 0;
    bool closedByExit = false;
    shown(f, [&] {
        f.Edit1.replaceText("1,2,3");
        // The token is unsubscribed before the Exit click, so notices counts only what the refused
        // Save click sends.
        int token = f.subscribe([&] { ++notices; });
        f.Save.click();
        f.unsubscribe(token);
        EXPECT_EQ(f.focused(), &f.Edit1);
        // exits stays 1, so the cancel button closes without running the box's exit handler again.
        f.Exit.click();
        closedByExit = !f.isShowing();
    });
    EXPECT_EQ(saves, 0);
    EXPECT_EQ(exits, 1);
    ASSERT_EQ(driver.messages.size(), 1u);
    EXPECT_EQ(driver.messages[0].text, "'1,2,3' не является числом");
    EXPECT_TRUE(closedByExit);
    EXPECT_GE(notices, 1) << "views are told to put the focus back in the box";
}

// setChecked by code fires nothing, and R1 is already selected, so selecting it again fires
// nothing. Only R2's select counts, and it unchecks R1.
TEST_F(Dispatch, RadioButtonsExcludeEachOtherAndFireOnlyWhenSelected) {
    SampleForm f;
    int clicks = 0;
    f.R1.onClick = [&] { ++clicks; };
    f.R2.onClick = [&] { ++clicks; };
    f.R1.setChecked(true);
    shown(f, [&] {
        f.R1.select();
        f.R2.select();
    });
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(f.R1.isChecked());
    EXPECT_TRUE(f.R2.isChecked());
}

TEST_F(Dispatch, SearchBoxFiltersAndMovesTheGrid) {
    SampleForm f;
    Query q(dm->ADO_DB, "q", "select * from (values (1, 'Цех №1'), (2, 'цех №2'), (3, 'Склад')) t(id, s_caption) order by id");
    f.Grid.setDataset(&q);
    f.Grid.setColumns({{"Наименование", "s_caption"}});
    // The search box is Edit1, Save runs on a grid double click, and s_caption is the searched
    // field.
    ui::setUpDirectoryList(f, {&f.Grid, nullptr, &f.Save, nullptr, &f.Edit1, &f.Exit, "s_caption"});
    int edits = 0;
    f.Save.onClick = [&] { ++edits; };
    q.open();
    shown(f, [&] {
        // "ЦЕХ" matches both "Цех" rows regardless of case, so 2 of the 3 rows remain.
        f.Edit1.replaceText("ЦЕХ");
        EXPECT_EQ(q.recordCount(), 2);
        f.Edit1.pressKey(ui::Key::Down);
        EXPECT_EQ(q.field("id").asInt(), 2);
        // The second Down is already on the last of the two filtered rows, so recNo stays 2.
        f.Edit1.pressKey(ui::Key::Down);
        EXPECT_EQ(q.recNo(), 2);
        f.Edit1.pressKey(ui::Key::Up);
        EXPECT_EQ(q.field("id").asInt(), 1);
        f.Edit1.replaceText("O'N");  // a quote never breaks the filter
        EXPECT_EQ(q.recordCount(), 0);
        f.Edit1.replaceText("");
        EXPECT_EQ(q.recordCount(), 3);
        f.Grid.dblClick();
    });
    EXPECT_EQ(edits, 1);
    // Clearing the search brought back all three rows, so the printout lists them in id order
    // under the column title.
    EXPECT_EQ(f.Grid.printout(), "Наименование\nЦех №1\nцех №2\nСклад\n");
}

} // namespace
} // namespace velt
