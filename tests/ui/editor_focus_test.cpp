/*
 * Checks which control holds the focus just after an application window opens, for each window
 * name and Tag. SetUp builds the application's windows and connects as a user. form looks a window
 * up by name, and focusOnOpening sets its Tag, opens it and reads the focused control's name
 * inside inForm. A parameterized table gives the expected control for each case with a reason. Two
 * more tests check that focus moved by a person is not carried to the next opening and that
 * disabled or hidden boxes are passed.
 */
#include <gtest/gtest.h>

#include "tests/support/app_fixture.h"
#include "ui/application.h"

namespace velt {
namespace {

// Where the focus stands when a window opens: the first box a person types into, unless the
// window's own code puts it elsewhere.
class OpeningFocus : public test::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        makeForms();
        connectAsUser();
    }
    ui::Form& form(const std::string& name) {
        ui::Form* f = ui::Application::instance().findForm(name);
        // Throwing with the name makes a mistyped window in the table fail that case clearly
        // instead of dereferencing null.
        if (!f) throw std::runtime_error("no window " + name);
        return *f;
    }
    // Opens the window with this Tag; returns the name of the focused control ("" for none).
    std::string focusOnOpening(ui::Form& f, int tag) {
        // Tag is set before opening because a window picks its focus by Tag. TForm11 expects
        // LCB_id_doc for Tag 1 and Edit6 for Tag 2.
        f.Tag = tag;
        // "-" shows the callback never ran, unlike "", which means it ran and no control had the
        // focus.
        std::string focused = "-";
        inForm(f, [&] { focused = f.focused() ? f.focused()->name() : ""; });
        return focused;
    }
};

struct FocusCase {
    const char* form;
    int tag;
    const char* focused;
    const char* why;
};

// gtest finds this PrintTo by argument lookup and prints each case with its reason instead of raw
// bytes.
void PrintTo(const FocusCase& c, std::ostream* os) { *os << c.form << " Tag " << c.tag << ": " << c.why; }

class OpeningFocusOf : public OpeningFocus, public ::testing::WithParamInterface<FocusCase> {};

TEST_P(OpeningFocusOf, Window) {
    const FocusCase& c = GetParam();
    EXPECT_EQ(focusOnOpening(form(c.form), c.tag), c.focused) << c.why;
}

// The name generator yields names like TForm27_Tag1. Each form and Tag pair appears once, so the
// names stay unique, as gtest requires.
INSTANTIATE_TEST_SUITE_P(Windows, OpeningFocusOf, ::testing::Values(
    FocusCase{"TForm27", 1, "Edit1", "position, new: its name box"},
    FocusCase{"TForm27", 2, "Edit1", "position, change"},
    FocusCase{"TForm14", 1, "Edit2", "contractor, new: the short name stands first in the layout"},
    FocusCase{"TForm14", 0, "Edit2", "contractor, change"},
    FocusCase{"TForm58", 0, "Edit2", "role, new: the caption box above the name box"},
    FocusCase{"TForm29", 1, "Edit1", "nomenclature group, new"},
    FocusCase{"TForm39", 1, "DBLookupComboBox1", "receipt order, new: the number is read-only, the contractor next"},
    FocusCase{"TForm43", 1, "Button1", "production request: the customer's box is filled by its chooser"},
    FocusCase{"TForm23", 0, "Edit1", "login: the login name"},
    FocusCase{"TForm36", 0, "DBGridEh1", "a list keeps the focus on its grid"},
    FocusCase{"TForm9", 1, "Edit1", "operation type: the window's own choice"},
    FocusCase{"TForm10", 1, "Button3", "operation: the window puts it on \"Записать\" itself"},
    FocusCase{"TForm11", 1, "LCB_id_doc", "shift record, new: the product comes first"},
    FocusCase{"TForm11", 2, "Edit6", "shift record, change: the window's own choice"}),
    [](const auto& info) { return std::string(info.param.form) + "_Tag" + std::to_string(info.param.tag); });

TEST_F(OpeningFocus, AFocusMovedByAPersonIsNotKeptForTheNextOpening) {
    ui::Form& editor = form("TForm27");
    editor.Tag = 1;
    inForm(editor, [&] {
        auto* note = editor.findControl("Edit2");
        // focusByUser moves the focus to Edit2 the way a person would, and the reopening with Tag
        // 2 must still start on Edit1.
        ASSERT_TRUE(editor.focusByUser(note));
        EXPECT_EQ(editor.focused(), note);
    });
    EXPECT_EQ(focusOnOpening(editor, 2), "Edit1");
}

TEST_F(OpeningFocus, ADisabledOrHiddenBoxIsPassed) {
    ui::Form& editor = form("TForm27");
    editor.findControl("Edit1")->setEnabled(false);
    EXPECT_EQ(focusOnOpening(editor, 1), "Edit2");
    // Enabled again before hiding, so the second check tests hiding alone.
    editor.findControl("Edit1")->setEnabled(true);
    editor.findControl("Edit1")->setVisible(false);
    EXPECT_EQ(focusOnOpening(editor, 1), "Edit2");
    editor.findControl("Edit1")->setVisible(true);
}

} // namespace
} // namespace velt
