/*
 * Parameterized tests that open each reference editor as for a new row and check how its boxes
 * respect their database columns. Text boxes stop at the column length, and number boxes drop a
 * digit that would not fit. Text set from code that is too long is refused at save: an error names
 * the box, nothing is sent to the database and the box gets the focus. A person's full name built
 * from three parts must also fit its own column. openEditor drives the app from a main-menu
 * command through a list window into the editor and runs the test body inside it. Values are
 * captured into locals there and checked after the windows close.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "app/main_window.h"
#include "reference/contractor_editor.h"
#include "reference/contractor_list.h"
#include "reference/department_editor.h"
#include "reference/department_list.h"
#include "reference/item_editor.h"
#include "reference/item_list.h"
#include "reference/nomenclature_editor.h"
#include "reference/nomenclature_list.h"
#include "reference/operation_editor.h"
#include "reference/operation_type_editor.h"
#include "reference/operation_type_list.h"
#include "reference/person_editor.h"
#include "reference/person_list.h"
#include "reference/process_editor.h"
#include "reference/process_list.h"
#include "reference/role_admin.h"
#include "reference/role_editor.h"
#include "reference/staffpos_editor.h"
#include "reference/staffpos_list.h"
#include "tests/reference/concurrency_fixture.h"

namespace velt {
namespace {

using test::Rows;
using test::SharedReferenceData;
using Body = std::function<void()>;

// Characters, not bytes.
size_t characters(const std::string& s) {
    // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), so each code point
    // counts once. "жж" is four bytes but two characters.
    size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}
// The repeated unit may be several bytes, so repeated("ж", 3) is six bytes long.
std::string repeated(const std::string& character, size_t times) {
    std::string out;
    for (size_t i = 0; i < times; ++i) out += character;
    return out;
}

// Each editor opened as a person opens it for a new row (a step: in process 201).
enum class Window { Item, Department, Position, Person, Contractor, Group, Role, OperationType, Process, Step };

void openEditor(SharedReferenceData& t, Window w, const Body& body) {
    Forms& f = t.app();
    // whenShown is registered before the click, because the click opens the editor and the body
    // must already be waiting for it.
    auto add = [&](const char* menu, const char* list, ui::Button& button, const char* editor) {
        t.fromMenu(menu, list, [&] {
            t.whenShown(editor, body);
            button.click();
        });
    };
    switch (w) {
    case Window::Item: add("N3", "TForm3", f.Form3->Button1, "TForm7"); break;
    case Window::Department: add("N19", "TForm30", f.Form30->Button5, "TForm31"); break;
    case Window::Position: add("N8", "TForm26", f.Form26->Button1, "TForm27"); break;
    case Window::Person: add("N1", "TForm5", f.Form5->Button1, "TForm2"); break;
    case Window::Contractor: add("N24", "TForm34", f.Form34->Button1, "TForm14"); break;
    case Window::Group: add("N9", "TForm28", f.Form28->Button5, "TForm29"); break;
    case Window::Role: add("N20", "TForm35", f.Form35->Button1, "TForm58"); break;
    case Window::OperationType: add("N6", "TForm8", f.Form8->Button1, "TForm9"); break;
    case Window::Process: add("N4", "TForm4", f.Form4->Button1, "TForm33"); break;
    // The step editor is opened on an existing process. The list row with id 201 is made current,
    // Button2 opens that process in TForm33, and TForm33's Button1 opens the step window TForm10,
    // where the body runs.
    case Window::Step:
        t.fromList("N4", "TForm4", f.Form4->DBGrid1, "id", "201", f.Form4->Button2, "TForm33", [&] {
            t.whenShown("TForm10", body);
            f.Form33->Button1.click();
        });
        break;
    }
}

// ---- Text boxes take no more characters than their column holds ----

struct TextBox {
    const char* label;
    Window window;
    // A function rather than a reference, because the forms exist only once the app is running
    // inside openEditor.
    ui::Edit& (*box)(Forms&);
    // Both the expected maxLength and the number of characters the box keeps.
    int limit;
};
// gtest prints the parameter by its label instead of raw bytes.
void PrintTo(const TextBox& c, std::ostream* os) { *os << c.label; }

class TextLimit : public SharedReferenceData, public ::testing::WithParamInterface<TextBox> {};

TEST_P(TextLimit, TypingStopsAtTheColumnsLength) {
    const TextBox& c = GetParam();
    std::string text;
    int limit = 0;
    // limit starts at 0 and text starts empty, so if the body never runs, the checks after the
    // call fail. The box gets limit + 100 characters; for 254, it gets 354 characters and should
    // keep 254 of them (508 bytes).
    openEditor(*this, c.window, [&] {
        ui::Edit& box = c.box(*forms);
        limit = box.maxLength();
        box.replaceText(repeated("ж", c.limit + 100));
        text = box.text();
        // Typing on at the end adds nothing.
        box.typeText("ы");
        EXPECT_EQ(box.text(), text);
    });
    EXPECT_EQ(limit, c.limit);
    EXPECT_EQ(characters(text), size_t(c.limit));
}

// The last lambda turns each label into the test's name suffix.
INSTANTIATE_TEST_SUITE_P(Boxes, TextLimit, ::testing::Values(
    TextBox{"ItemName", Window::Item, [](Forms& f) -> ui::Edit& { return f.Form7->Edit1; }, 254},
    TextBox{"DepartmentName", Window::Department, [](Forms& f) -> ui::Edit& { return f.Form31->Edit1; }, 254},
    TextBox{"DepartmentNote", Window::Department, [](Forms& f) -> ui::Edit& { return f.Form31->Edit2; }, 4000},
    TextBox{"PositionName", Window::Position, [](Forms& f) -> ui::Edit& { return f.Form27->Edit1; }, 254},
    TextBox{"PositionNote", Window::Position, [](Forms& f) -> ui::Edit& { return f.Form27->Edit2; }, 4000},
    TextBox{"Surname", Window::Person, [](Forms& f) -> ui::Edit& { return f.Form2->Edit1; }, 254},
    TextBox{"FirstName", Window::Person, [](Forms& f) -> ui::Edit& { return f.Form2->Edit2; }, 254},
    TextBox{"Patronymic", Window::Person, [](Forms& f) -> ui::Edit& { return f.Form2->Edit3; }, 254},
    TextBox{"ContractorName", Window::Contractor, [](Forms& f) -> ui::Edit& { return f.Form14->Edit2; }, 254},
    TextBox{"ContractorFullName", Window::Contractor, [](Forms& f) -> ui::Edit& { return f.Form14->Edit1; }, 254},
    TextBox{"ContractorInn", Window::Contractor, [](Forms& f) -> ui::Edit& { return f.Form14->Edit3; }, 254},
    TextBox{"ContractorOgrn", Window::Contractor, [](Forms& f) -> ui::Edit& { return f.Form14->Edit4; }, 254},
    TextBox{"GroupName", Window::Group, [](Forms& f) -> ui::Edit& { return f.Form29->Edit1; }, 254},
    TextBox{"RoleName", Window::Role, [](Forms& f) -> ui::Edit& { return f.Form58->Edit2; }, 254},
    TextBox{"RoleSystemName", Window::Role, [](Forms& f) -> ui::Edit& { return f.Form58->Edit1; }, 30},
    TextBox{"OperationTypeName", Window::OperationType, [](Forms& f) -> ui::Edit& { return f.Form9->Edit1; }, 254},
    TextBox{"OperationTypeNote", Window::OperationType, [](Forms& f) -> ui::Edit& { return f.Form9->Edit2; }, 4000},
    TextBox{"ProcessName", Window::Process, [](Forms& f) -> ui::Edit& { return f.Form33->Edit3; }, 254}),
    [](const auto& info) { return std::string(info.param.label); });

class BoxLimits : public SharedReferenceData {};

TEST_F(BoxLimits, TenThousandCharacterItemNameIsCutByTheBoxAndStoredWhole) {
    const std::string typed = repeated("Ж", 10000);
    openEditor(*this, Window::Item, [&] {
        forms->Form7->Edit1.replaceText(typed);
        forms->Form7->cb_operation_state.choose("Изделие");
        forms->Form7->cb_msm.choose("шт");
        // Statements are cleared just before the save, so writes() sees only what the save sent.
        clearStatements();
        forms->Form7->Button1.click();
        EXPECT_FALSE(forms->Form7->isShowing());
    });
    EXPECT_EQ(errors(), Rows{});
    ASSERT_EQ(writes().size(), 1u);
    // Exactly one write, holding the quoted literal of 254 characters, so the box cut the 10000
    // typed characters and the save stored all that was kept.
    EXPECT_NE(writes()[0].find("'" + repeated("Ж", 254) + "'"), std::string::npos);
    // The like pattern finds the new row, and char_length counts characters, not bytes.
    EXPECT_EQ(db->value("select char_length(marka) from cmn_inventory_items.inventory_items where marka like 'ЖЖ%'"),
              "254");
}

// ---- Number boxes refuse what their column cannot hold ----

struct NumberBox {
    const char* label;
    Window window;
    ui::Edit& (*box)(Forms&);
    const char* typed;
    const char* kept;
};
void PrintTo(const NumberBox& c, std::ostream* os) { *os << c.label; }

class NumberLimit : public SharedReferenceData, public ::testing::WithParamInterface<NumberBox> {};

// The whole string goes in at once, and what the box kept shows which digits it refused.
TEST_P(NumberLimit, RefusesTheDigitThatWouldNotFit) {
    const NumberBox& c = GetParam();
    std::string kept;
    openEditor(*this, c.window, [&] {
        c.box(*forms).replaceText(c.typed);
        kept = c.box(*forms).text();
    });
    EXPECT_EQ(kept, c.kept);
}

// The largest int 2147483647 is kept whole. With "2147483648", the last 8 would pass that maximum,
// so "214748364" stays; eleven nines keep only nine, since ten nines already exceed it. The price
// keeps 11 of 12 digits before the comma and then ",5"; the item length keeps 22 of 23. The mass
// takes a dot as its separator.
INSTANTIATE_TEST_SUITE_P(Boxes, NumberLimit, ::testing::Values(
    NumberBox{"StepPositionLargest", Window::Step, [](Forms& f) -> ui::Edit& { return f.Form10->Edit1; },
              "2147483647", "2147483647"},
    NumberBox{"StepPositionOneMore", Window::Step, [](Forms& f) -> ui::Edit& { return f.Form10->Edit1; },
              "2147483648", "214748364"},
    NumberBox{"StepPositionEleven", Window::Step, [](Forms& f) -> ui::Edit& { return f.Form10->Edit1; },
              "99999999999", "999999999"},
    NumberBox{"StepPrice", Window::Step, [](Forms& f) -> ui::Edit& { return f.Form10->Edit3; },
              "123456789012,5", "12345678901,5"},
    NumberBox{"ItemLength", Window::Item, [](Forms& f) -> ui::Edit& { return f.Form7->Edit3; },
              "12345678901234567890123,5", "1234567890123456789012,5"},
    NumberBox{"ItemMass", Window::Item, [](Forms& f) -> ui::Edit& { return f.Form7->Edit6; },
              "123456789012.25", "12345678901.25"},
    NumberBox{"ItemPaintConsumptionFits", Window::Item, [](Forms& f) -> ui::Edit& { return f.Form7->Edit5; },
              "0,125", "0,125"}),
    [](const auto& info) { return std::string(info.param.label); });

// ---- A text set from code that does not fit is refused at save, naming its box ----

struct TooLong {
    const char* label;
    Window window;
    ui::Edit& (*box)(Forms&);
    // The rest of the editor's boxes, set so that only the long box can stop the save.
    std::function<void(Forms&)> fill;   // the rest the save needs
    std::string text;                   // set into the box from code
    std::function<void(SharedReferenceData&)> save;
    const char* message;
    // The editor whose state is checked after the save: still showing, with focus on the box.
    ui::Form& (*editor)(Forms&);
};
void PrintTo(const TooLong& c, std::ostream* os) { *os << c.label; }

class TooLongForItsBox : public SharedReferenceData, public ::testing::WithParamInterface<TooLong> {};

TEST_P(TooLongForItsBox, IsRefusedBeforeAnythingIsSentAndTheBoxHasTheFocus) {
    const TooLong& c = GetParam();
    bool showing = false, focused = false;
    // These start as values the checks reject, so a body that never runs fails the test.
    Rows sentBySave{"?"};
    openEditor(*this, c.window, [&] {
        c.fill(*forms);
        // setText bypasses the typing limit that TextLimit checks, which is how a text too long
        // for its box gets in.
        c.box(*forms).setText(c.text);
        clearStatements();
        // Statements are cleared just before, so sentBySave holds only what the save itself sent
        // and must be empty.
        c.save(*this);
        sentBySave = statementTexts();
        showing = c.editor(*forms).isShowing();
        focused = c.editor(*forms).focused() == &c.box(*forms);
    });
    EXPECT_EQ(errors(), Rows{c.message});
    EXPECT_EQ(sentBySave, Rows{});
    EXPECT_TRUE(showing);
    EXPECT_TRUE(focused);
}

INSTANTIATE_TEST_SUITE_P(Boxes, TooLongForItsBox, ::testing::Values(
    TooLong{"ItemName", Window::Item, [](Forms& f) -> ui::Edit& { return f.Form7->Edit1; },
            [](Forms& f) {
                f.Form7->cb_operation_state.choose("Изделие");
                f.Form7->cb_msm.choose("шт");
            },
            repeated("ж", 255), [](SharedReferenceData& t) { t.app().Form7->Button1.click(); },
            "В поле «Наименование» можно ввести не более 254 символов.",
            [](Forms& f) -> ui::Form& { return *f.Form7; }},
    TooLong{"ItemLength", Window::Item, [](Forms& f) -> ui::Edit& { return f.Form7->Edit3; },
            [](Forms& f) {
                f.Form7->Edit1.replaceText("Швеллер");
                f.Form7->cb_operation_state.choose("Покупное");
                f.Form7->cb_msm.choose("м");
            },
            repeated("9", 23), [](SharedReferenceData& t) { t.app().Form7->Button1.click(); },
            "В поле «Длина (мм)» можно ввести не более 22 цифр до запятой.",
            [](Forms& f) -> ui::Form& { return *f.Form7; }},
    TooLong{"DepartmentNote", Window::Department, [](Forms& f) -> ui::Edit& { return f.Form31->Edit2; },
            [](Forms& f) { f.Form31->Edit1.replaceText("Цех №3"); }, repeated("ж", 4001),
            [](SharedReferenceData& t) { t.app().Form31->Button1.click(); },
            "В поле «Описание» можно ввести не более 4000 символов.",
            [](Forms& f) -> ui::Form& { return *f.Form31; }},
    TooLong{"PositionName", Window::Position, [](Forms& f) -> ui::Edit& { return f.Form27->Edit1; },
            [](Forms&) {}, repeated("ж", 300), [](SharedReferenceData& t) { t.app().Form27->Button1.click(); },
            "В поле «Наименование» можно ввести не более 254 символов.",
            [](Forms& f) -> ui::Form& { return *f.Form27; }},
    TooLong{"Patronymic", Window::Person, [](Forms& f) -> ui::Edit& { return f.Form2->Edit3; },
            [](Forms& f) {
                f.Form2->Edit1.replaceText("Петров");
                f.Form2->Edit2.replaceText("Пётр");
            },
            repeated("ж", 255), [](SharedReferenceData& t) { t.app().Form2->Button1.click(); },
            "В поле «Отчество» можно ввести не более 254 символов.",
            [](Forms& f) -> ui::Form& { return *f.Form2; }},
    TooLong{"ContractorInn", Window::Contractor, [](Forms& f) -> ui::Edit& { return f.Form14->Edit3; },
            [](Forms& f) { f.Form14->Edit1.replaceText("ООО Лютик"); }, repeated("7", 255),
            [](SharedReferenceData& t) { t.app().Form14->Button5.click(); },
            "В поле «ИНН» можно ввести не более 254 символов.", [](Forms& f) -> ui::Form& { return *f.Form14; }},
    TooLong{"GroupName", Window::Group, [](Forms& f) -> ui::Edit& { return f.Form29->Edit1; }, [](Forms&) {},
            repeated("ж", 255), [](SharedReferenceData& t) { t.app().Form29->Button1.click(); },
            "В поле «Наименование» можно ввести не более 254 символов.",
            [](Forms& f) -> ui::Form& { return *f.Form29; }},
    TooLong{"RoleSystemName", Window::Role, [](Forms& f) -> ui::Edit& { return f.Form58->Edit1; },
            [](Forms& f) { f.Form58->Edit2.replaceText("Бухгалтер"); }, repeated("b", 31),
            [](SharedReferenceData& t) { t.app().Form58->Button5.click(); },
            "В поле «Ситемное имя» можно ввести не более 30 символов.",
            [](Forms& f) -> ui::Form& { return *f.Form58; }},
    TooLong{"OperationTypeName", Window::OperationType, [](Forms& f) -> ui::Edit& { return f.Form9->Edit1; },
            [](Forms&) {}, repeated("ж", 255), [](SharedReferenceData& t) { t.app().Form9->Button1.click(); },
            "В поле «Операция» можно ввести не более 254 символов.",
            [](Forms& f) -> ui::Form& { return *f.Form9; }},
    TooLong{"ProcessName", Window::Process, [](Forms& f) -> ui::Edit& { return f.Form33->Edit3; }, [](Forms&) {},
            repeated("ж", 255),
            [](SharedReferenceData& t) {
                // Saving a process first asks a question, so the answer is queued before the
                // click.
                t.answer(ui::Answer::Yes);
                t.app().Form33->Button6.click();
            },
            "В поле «Наименование ТП» можно ввести не более 254 символов.",
            [](Forms& f) -> ui::Form& { return *f.Form33; }},
    TooLong{"StepPosition", Window::Step, [](Forms& f) -> ui::Edit& { return f.Form10->Edit1; }, [](Forms&) {},
            "3000000000", [](SharedReferenceData& t) { t.app().Form10->Button3.click(); },
            "В поле «№ по порядку» можно ввести число не больше 2147483647.",
            [](Forms& f) -> ui::Form& { return *f.Form10; }},
    TooLong{"StepPrice", Window::Step, [](Forms& f) -> ui::Edit& { return f.Form10->Edit3; }, [](Forms&) {},
            "123456789012", [](SharedReferenceData& t) { t.app().Form10->Button3.click(); },
            "В поле «Цена» можно ввести не более 11 цифр до запятой.",
            [](Forms& f) -> ui::Form& { return *f.Form10; }}),
    [](const auto& info) { return std::string(info.param.label); });

// Each part of a name fits its own column, yet the full name built of the three has one of
// the same length.
struct FullName {
    const char* label;
    size_t part;   // characters of each of the three parts
    bool saved;
};
void PrintTo(const FullName& c, std::ostream* os) { *os << c.label; }

class PersonFullName : public SharedReferenceData, public ::testing::WithParamInterface<FullName> {};

TEST_P(PersonFullName, IsSavedOnlyWhenItFitsItsColumn) {
    const FullName& c = GetParam();
    bool showing = false;
    // The parts are joined with two separating characters, so the full name is 3 × part + 2
    // characters long.
    openEditor(*this, Window::Person, [&] {
        forms->Form2->Edit1.replaceText(repeated("ф", c.part));
        forms->Form2->Edit2.replaceText(repeated("и", c.part));
        forms->Form2->Edit3.replaceText(repeated("о", c.part));
        forms->Form2->LCB_department.choose("Цех сборки");
        forms->Form2->LCB_staffpos.choose("Слесарь");
        forms->Form2->LCB_roles.choose("Рабочий");
        clearStatements();
        forms->Form2->Button1.click();
        showing = forms->Form2->isShowing();
    });
    EXPECT_EQ(showing, !c.saved);
    // Person 40 is the seeded one, so the row with any other id is the one just saved.
    if (c.saved) {
        EXPECT_EQ(errors(), Rows{});
        EXPECT_EQ(db->value("select char_length(s_caption) from cmn_contractor.person where id<>40"),
                  std::to_string(3 * c.part + 2));
    } else {
        // When refused, nothing is written and the table still holds only the seeded person.
        EXPECT_EQ(errors(), Rows{"Фамилия, имя и отчество вместе длиннее 254 символов: сократите их."});
        EXPECT_EQ(writes(), Rows{});
        EXPECT_EQ(db->value("select count(*) from cmn_contractor.person"), "1");
    }
}

// With 84 characters per part, the full name is 3 × 84 + 2 = 254 characters and fits. With 85, it
// is 257 characters and is refused.
INSTANTIATE_TEST_SUITE_P(Boxes, PersonFullName, ::testing::Values(
    FullName{"JustFits", 84, true},
    FullName{"OneTooMany", 85, false}),
    [](const auto& info) { return std::string(info.param.label); });

} // namespace
} // namespace velt
