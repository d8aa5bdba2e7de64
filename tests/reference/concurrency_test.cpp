/*
 * Checks that the desktop client's reference editors refuse a save when another workstation
 * changed or deleted the row after it was opened, and that a new process step gets its position
 * under the process's row lock. Each test drives forms through the shared fixture. It opens a list
 * from the main menu, reaches an editor, and in a callback that runs while the editor is showing
 * it changes the database directly to act as the other user. It then calls clearStatements so that
 * only the save's own SQL is recorded, and clicks the save button. Afterwards it compares the
 * error messages shown, the recorded writes and the rows left in the database.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <tuple>

#include "app/main_window.h"
#include "data/row_access.h"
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
#include "tests/reference/other_user.h"

namespace velt {
namespace {

using test::Rows;
using test::SharedReferenceData;

using Body = std::function<void()>;

// ---- No lost update: an editor saves only the row it was opened on ----

// One editor of a reference row, reached through its list as a person does.
struct EditorCase {
    // Used only for printing a parameter and as the first part of each LostUpdate test name, e.g.
    // "Item_ChangedByAnother".
    const char* label;
    // Returns the editor form so that the test can read whether it is still showing right after
    // the save.
    ui::Form& (*window)(Forms&);                               // the editor
    bool closesOnSave;                                         // (the process editor stays open)
    std::function<void(SharedReferenceData&, const Body&)> open;  // from the main menu into the editor
    std::function<void(SharedReferenceData&)> change;          // what this person changes there
    std::function<void(SharedReferenceData&)> save;            // "Записать" and whatever it asks
    // table and id are pasted as they are into the SQL text that acts as the other user and reads
    // the row back, so id must be the row that open picks, e.g. item 105 picked by marka
    // "Кронштейн".
    const char* table;
    const char* id;
    const char* theirUpdate;  // another user's change of another column, "column=value"
    const char* theirColumn;
    // Compared with the column read through a ::text cast, so numeric columns need the database's
    // text form, e.g. "175.000000" rather than "175".
    const char* theirs;       // that column as the other user left it
    const char* ourColumn;
    const char* before;       // the column this person changes, as it was
    const char* ours;         // and as this person's save writes it
};
// Lets gtest print just the label when a parameter appears in a failure message or in a test
// listing.
void PrintTo(const EditorCase& c, std::ostream* os) { *os << c.label; }

const EditorCase kEditors[] = {
    {"Item", [](Forms& f) -> ui::Form& { return *f.Form7; }, true,
     [](SharedReferenceData& t, const Body& body) {
         // Opens the list from the menu item, picks the row whose marka is "Кронштейн", clicks the
         // list's Button2 and runs body once a TForm7 is shown.
         t.fromList("N3", "TForm3", t.app().Form3->DBGridEh1, "marka", "Кронштейн", t.app().Form3->Button2, "TForm7",
                    body);
     },
     [](SharedReferenceData& t) { t.app().Form7->Edit4.replaceText("6"); },
     [](SharedReferenceData& t) { t.app().Form7->Button1.click(); },
     "cmn_inventory_items.inventory_items", "105", "width=175", "width", "175.000000", "thick", "4.000000",
     "6.000000"},
    {"Department", [](Forms& f) -> ui::Form& { return *f.Form31; }, true,
     [](SharedReferenceData& t, const Body& body) {
         t.fromList("N19", "TForm30", t.app().Form30->DBGrid1, "s_caption", "Цех сборки", t.app().Form30->Button2,
                    "TForm31", body);
     },
     [](SharedReferenceData& t) { t.app().Form31->Edit2.replaceText("Сборка узлов"); },
     [](SharedReferenceData& t) { t.app().Form31->Button1.click(); },
     "cmn_department.department", "11", "s_caption='Цех сборки №2'", "s_caption", "Цех сборки №2", "s_description",
     "", "Сборка узлов"},
    {"Position", [](Forms& f) -> ui::Form& { return *f.Form27; }, true,
     [](SharedReferenceData& t, const Body& body) {
         t.fromList("N8", "TForm26", t.app().Form26->DBGrid1, "s_caption", "Слесарь", t.app().Form26->Button2,
                    "TForm27", body);
     },
     [](SharedReferenceData& t) { t.app().Form27->Edit2.replaceText("Слесарь-сборщик"); },
     [](SharedReferenceData& t) { t.app().Form27->Button1.click(); },
     "hrms_staffpos.staffpos", "20", "id_department=10", "id_department", "10", "s_description", "",
     "Слесарь-сборщик"},
    {"Person", [](Forms& f) -> ui::Form& { return *f.Form2; }, true,
     [](SharedReferenceData& t, const Body& body) {
         t.fromList("N1", "TForm5", t.app().Form5->DBGrid1, "s_caption", "Иванов Пётр Сергеевич",
                    t.app().Form5->Button2, "TForm2", body);
     },
     [](SharedReferenceData& t) { t.app().Form2->Edit2.replaceText("Павел"); },
     [](SharedReferenceData& t) { t.app().Form2->Button1.click(); },
     "cmn_contractor.person", "40", "s_third_name='Семёнович'", "s_third_name", "Семёнович", "s_first_name", "Пётр",
     "Павел"},
    {"Contractor", [](Forms& f) -> ui::Form& { return *f.Form14; }, true,
     [](SharedReferenceData& t, const Body& body) {
         t.fromList("N24", "TForm34", t.app().Form34->DBGrid1, "s_full_caption", "ООО Ромашка",
                    t.app().Form34->Button2, "TForm14", body);
     },
     [](SharedReferenceData& t) { t.app().Form14->Edit3.replaceText("7711111111"); },
     [](SharedReferenceData& t) { t.app().Form14->Button5.click(); },
     "cmn_contractor.jur_person", "50", "s_ogrn='1027700000001'", "s_ogrn", "1027700000001", "s_inn", "7700000000",
     "7711111111"},
    {"NomenclatureGroup", [](Forms& f) -> ui::Form& { return *f.Form29; }, true,
     [](SharedReferenceData& t, const Body& body) {
         t.fromList("N9", "TForm28", t.app().Form28->DBGridEh1, "s_caption", "Металл", t.app().Form28->Button2,
                    "TForm29", body);
     },
     [](SharedReferenceData& t) { t.app().Form29->Edit1.replaceText("Металлопрокат"); },
     [](SharedReferenceData& t) { t.app().Form29->Button1.click(); },
     "cmn_inventory_items.nomenclature", "5", "id_department=11", "id_department", "11", "s_caption", "Металл",
     "Металлопрокат"},
    {"Role", [](Forms& f) -> ui::Form& { return *f.Form58; }, true,
     [](SharedReferenceData& t, const Body& body) {
         t.fromList("N20", "TForm35", t.app().Form35->DBGridEh1, "s_caption", "Рабочий", t.app().Form35->Button2,
                    "TForm58", body);
     },
     [](SharedReferenceData& t) { t.app().Form58->Edit2.replaceText("Рабочий цеха"); },
     [](SharedReferenceData& t) { t.app().Form58->Button5.click(); },
     "adm_role.roles", "30", "s_name='worker2'", "s_name", "worker2", "s_caption", "Рабочий", "Рабочий цеха"},
    {"OperationType", [](Forms& f) -> ui::Form& { return *f.Form9; }, true,
     [](SharedReferenceData& t, const Body& body) {
         t.fromList("N6", "TForm8", t.app().Form8->DBGrid1, "s_caption", "Сварка", t.app().Form8->Button2, "TForm9",
                    body);
     },
     [](SharedReferenceData& t) { t.app().Form9->Edit2.replaceText("Полуавтомат"); },
     [](SharedReferenceData& t) { t.app().Form9->Button1.click(); },
     "mnf_operation.operation_type", "302", "s_caption='Сварка MIG'", "s_caption", "Сварка MIG", "s_description", "",
     "Полуавтомат"},
    {"Operation", [](Forms& f) -> ui::Form& { return *f.Form10; }, true,
     [](SharedReferenceData& t, const Body& body) {
         // This editor sits two levels down: process 201 is opened in TForm33, and there the step
         // whose orderby is 2 is picked and opened. whenShown is registered before Button2 is
         // clicked, so body is waiting when TForm10 appears while TForm33 stays open beneath it.
         t.fromList("N4", "TForm4", t.app().Form4->DBGrid1, "id", "201", t.app().Form4->Button2, "TForm33", [&] {
             t.pick(t.app().Form33->DBGrid1, "orderby", "2");
             t.whenShown("TForm10", body);
             t.app().Form33->Button2.click();
         });
     },
     [](SharedReferenceData& t) { t.app().Form10->Edit3.replaceText("35"); },
     [](SharedReferenceData& t) { t.app().Form10->Button3.click(); },
     "mnf_operation.operation", "402", "orderby=3", "orderby", "3", "price", "30.0000", "35.0000"},
    {"Process", [](Forms& f) -> ui::Form& { return *f.Form33; }, false,
     [](SharedReferenceData& t, const Body& body) {
         // The process editor is itself the edited window, so body runs directly in TForm33, and
         // closesOnSave is false for this case.
         t.fromList("N4", "TForm4", t.app().Form4->DBGrid1, "id", "201", t.app().Form4->Button2, "TForm33", body);
     },
     [](SharedReferenceData& t) { t.app().Form33->Edit3.replaceText("Рама из листа 2 мм"); },
     [](SharedReferenceData& t) {
         // The answer is queued before the click, so the question that Button6 raises before
         // saving is answered Yes.
         t.answer(ui::Answer::Yes);
         t.app().Form33->Button6.click();
     },
     "mnf_proc_tech.proc_tech", "201", "id_gds=106", "id_gds", "106", "s_caption", "Рама из листа",
     "Рама из листа 2 мм"},
};

// What the other workstation does to the same row between this person's opening and saving.
enum class Meanwhile { Nothing, Changed, Deleted };
// Gives the second part of each test name. The final return is reached only for a value outside
// the three enumerators.
const char* nameOf(Meanwhile m) {
    switch (m) {
    case Meanwhile::Nothing: return "NobodyElse";
    case Meanwhile::Changed: return "ChangedByAnother";
    case Meanwhile::Deleted: return "DeletedByAnother";
    }
    return "";
}

// Each test instance gets one editor from kEditors paired with one Meanwhile value.
class LostUpdate : public SharedReferenceData, public ::testing::WithParamInterface<std::tuple<EditorCase, Meanwhile>> {
protected:
    // Reads one column of the case's row as text, so that it compares directly with the strings
    // held in EditorCase.
    std::string column(const EditorCase& c, const char* name) {
        return db->value(std::string("select ") + name + "::text from " + c.table + " where id=" + c.id);
    }
};

// Trace for Item with Changed: this person types thickness 6, the other user sets width=175, and
// the save is refused with kRowChangedMessage. The editor stays open with no write sent, width
// stays 175.000000 and thick stays 4.000000.
TEST_P(LostUpdate, EditorSavesOnlyTheRowAsItWasOpened) {
    const auto& [c, meanwhile] = GetParam();
    bool showingAfterSave = false;
    // Everything between opening and saving happens inside this callback, while the editor is the
    // active form. That is why showingAfterSave is captured there.
    c.open(*this, [&] {
        c.change(*this);
        // Another workstation, after this person opened the row.
        if (meanwhile == Meanwhile::Changed)
            db->exec(std::string("update ") + c.table + " set " + c.theirUpdate + " where id=" + c.id);
        // The row goes, past the server's refusal of a row still in use: what matters here is
        // the editor finding its row gone.
        if (meanwhile == Meanwhile::Deleted)
            db->exec(std::string("set session_replication_role = replica; delete from ") + c.table + " where id=" +
                     c.id);
        // Clearing here makes writes() and sentAt() count only the statements sent by the save,
        // not those sent while loading the list and the editor.
        clearStatements();
        c.save(*this);
        // Read right after the save, because a save that succeeds closes every editor except the
        // process editor.
        showingAfterSave = c.window(*forms).isShowing();
    });
    switch (meanwhile) {
    // With nobody else involved, the save sends exactly one statement that changes data, and it
    // starts with "UPDATE " (rfind at position 0 is a prefix test).
    case Meanwhile::Nothing:
        EXPECT_EQ(errors(), Rows{});
        EXPECT_EQ(showingAfterSave, !c.closesOnSave);
        EXPECT_EQ(column(c, c.ourColumn), c.ours);
        ASSERT_EQ(writes().size(), 1u);
        EXPECT_EQ(writes()[0].rfind("UPDATE ", 0), 0u) << writes()[0];
        // The row is locked and compared before it is written.
        EXPECT_GE(sentAt(" for update"), 0);
        EXPECT_LT(sentAt(" for update"), sentAt("UPDATE "));
        break;
    // Neither change is lost: the other user's column keeps their value, and this person's column
    // still holds its old value because nothing was written.
    case Meanwhile::Changed:
        EXPECT_EQ(errors(), Rows{kRowChangedMessage});
        EXPECT_TRUE(showingAfterSave);
        EXPECT_EQ(writes(), Rows{});
        EXPECT_EQ(column(c, c.theirColumn), c.theirs);
        EXPECT_EQ(column(c, c.ourColumn), c.before);
        break;
    // The save must neither re-insert the row nor write anything else, so the count of rows with
    // that id stays 0.
    case Meanwhile::Deleted:
        EXPECT_EQ(errors(), Rows{kRowDeletedMessage});
        EXPECT_TRUE(showingAfterSave);
        EXPECT_EQ(writes(), Rows{});
        EXPECT_EQ(db->value(std::string("select count(*) from ") + c.table + " where id=" + c.id), "0");
        break;
    }
}

// Combine gives ten editors times three Meanwhile values, 30 tests, each named from its label and
// nameOf, e.g. "Process_DeletedByAnother".
INSTANTIATE_TEST_SUITE_P(Editors, LostUpdate,
                         ::testing::Combine(::testing::ValuesIn(kEditors),
                                            ::testing::Values(Meanwhile::Nothing, Meanwhile::Changed,
                                                              Meanwhile::Deleted)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).label) + "_" +
                                    nameOf(std::get<1>(info.param));
                         });

// Adds helpers that walk through the process editor to its steps, shared by the single tests and
// by StepPosition.
class Concurrency : public SharedReferenceData {
protected:
    TForm3& items() { return *forms->Form3; }
    TForm7& itemEditor() { return *forms->Form7; }
    TForm4& processes() { return *forms->Form4; }
    TForm33& process() { return *forms->Form33; }
    TForm10& step() { return *forms->Form10; }

    // Opens the process list from the menu, picks the row with the given id and runs body in the
    // process editor TForm33.
    void inProcess(const std::string& id, const Body& body) {
        fromList("N4", "TForm4", processes().DBGrid1, "id", id, processes().Button2, "TForm33", body);
    }
    // "Добавить" of the process editor; `body` acts in the operation editor.
    void addStep(const Body& body) {
        whenShown("TForm10", body);
        process().Button1.click();
    }
    // The type list is opened from the step editor's Button4. The handler is registered first, so
    // it picks the type by caption and confirms with the list's Button2.
    void chooseType(const std::string& name) {
        whenShown("TForm8", [&] {
            pick(forms->Form8->DBGrid1, "s_caption", name);
            forms->Form8->Button2.click();
        });
        step().Button4.click();
    }
    // Returns the orderby values of the process's steps in ascending order as text, so tests
    // compare the full set of positions at once.
    Rows positions(const std::string& process) {
        Rows out;
        for (auto& r : db->rows("select orderby from mnf_operation.operation where id_proc_tech=" + process +
                                " order by orderby"))
            out.push_back(r[0]);
        return out;
    }
};

// Two people open the same item; one saves a new length, the other a new thickness. The
// second save would have put back the old length: it is refused, and once the item is opened
// again both changes are kept.
TEST_F(Concurrency, SecondOfTwoPeopleEditingOneItemIsRefusedAndKeepsTheFirstOnesLength) {
    // Trace: the other client writes width 175 and thick 4, and this person's thick 6 is refused.
    // Reopening shows 175 and 4. The second attempt then stores 175 and 6, so the first person's
    // width survives.
    bool showing = false;
    Rows reopened;
    fromMenu("N3", "TForm3", [&] {
        pick(items().DBGridEh1, "marka", "Кронштейн");
        whenShown("TForm7", [&] {
            itemEditor().Edit4.replaceText("6");
            // The first person's client saves its change of the length meanwhile.
            db->exec("UPDATE cmn_inventory_items.inventory_items SET marka='Кронштейн', massa=0.4, id_nom=6, "
                     "id_type=2, width=175, thick=4, ral=0::t_boolean, id_msm=4, ral_cons=0, massa_kg=0.5 "
                     "where id=105");
            clearStatements();
            itemEditor().Button1.click();
            showing = itemEditor().isShowing();
            // Closes the editor that stayed open after the refusal, so the list can open the row
            // again.
            itemEditor().Button2.click();
        });
        items().Button2.click();
        // The list shows the row as it is now; opened again, the change goes through.
        pick(items().DBGridEh1, "marka", "Кронштейн");
        whenShown("TForm7", [&] {
            // Both boxes show the row as the other client left it, not as it was at the first
            // opening.
            reopened = {itemEditor().Edit3.text(), itemEditor().Edit4.text()};
            itemEditor().Edit4.replaceText("6");
            itemEditor().Button1.click();
        });
        items().Button2.click();
    });
    EXPECT_TRUE(showing);
    EXPECT_EQ(errors(), Rows{kRowChangedMessage});
    EXPECT_EQ(reopened, (Rows{"175", "4"}));
    EXPECT_EQ(db->rows("select width::text, thick::text from cmn_inventory_items.inventory_items where id=105"),
              (std::vector<Rows>{{"175.000000", "6.000000"}}));
}

// The other user's update runs inside the message hook, after Button6 has asked its question and
// before the answer returns. So the comparison has to happen after the question, not only when the
// editor was opened.
TEST_F(Concurrency, ProcessChangedWhileSaveIsAskedIsRefused) {
    bool showing = false;
    inProcess("201", [&] {
        process().Edit3.replaceText("Рама из листа 2 мм");
        // Another user saves the process while this person reads the question.
        driver.onMessage = [&](const ui::TestDriver::Message& m) {
            if (m.text == "Сохранить изменения?")
                db->exec("update mnf_proc_tech.proc_tech set id_gds=106 where id=201");
        };
        driver.answer(ui::Answer::Yes);
        clearStatements();
        process().Button6.click();
        // The hook is cleared so that no later message repeats the update.
        driver.onMessage = nullptr;
        showing = process().isShowing();
    });
    EXPECT_TRUE(showing);
    EXPECT_EQ(errors(), Rows{kRowChangedMessage});
    EXPECT_EQ(writes(), Rows{});
    EXPECT_EQ(db->rows("select s_caption, id_gds::text from mnf_proc_tech.proc_tech where id=201"),
              (std::vector<Rows>{{"Рама из листа", "106"}}));
}

// Trace: "Рама А" and then "Рама Б" both save, because the second save compares with what the
// first one wrote. After the other user writes "Рама В", "Рама Г" is refused, giving exactly one
// error, and "Рама В" stays in the table.
TEST_F(Concurrency, ProcessHeaderSavesAgainAfterItsOwnSaveAndRefusesAfterAnothers) {
    Rows messages;
    inProcess("201", [&] {
        process().Edit3.replaceText("Рама А");
        driver.answer(ui::Answer::Yes);
        process().Button6.click();
        // Its own save is no change by another user.
        process().Edit3.replaceText("Рама Б");
        driver.answer(ui::Answer::Yes);
        process().Button6.click();
        db->exec("update mnf_proc_tech.proc_tech set s_caption='Рама В' where id=201");
        process().Edit3.replaceText("Рама Г");
        driver.answer(ui::Answer::Yes);
        // "Сохранить и выйти" refused: the window stays with what was typed.
        process().Button4.click();
        EXPECT_TRUE(process().isShowing());
        EXPECT_EQ(process().Edit3.text(), "Рама Г");
    });
    EXPECT_EQ(errors(), Rows{kRowChangedMessage});
    EXPECT_EQ(db->value("select s_caption from mnf_proc_tech.proc_tech where id=201"), "Рама В");
}

// A new process is added with the list's Button1. Button5 and Button7 each open the item list,
// choosing "Кронштейн" (105) and "Лист 2 мм" (101). Saving twice must change the inserted row 251
// rather than refuse or add a second row, so no error is shown.
TEST_F(Concurrency, NewProcessSavesItsHeaderAgain) {
    fromMenu("N4", "TForm4", [&] {
        whenShown("TForm33", [&] {
            // Each whenShown is registered just before the button that opens the item list, and
            // each handler serves only the next list that appears.
            whenShown("TForm3", [&] {
                pick(items().DBGridEh1, "marka", "Кронштейн");
                items().Button2.click();
            });
            process().Button5.click();
            whenShown("TForm3", [&] {
                pick(items().DBGridEh1, "marka", "Лист 2 мм");
                items().Button2.click();
            });
            process().Button7.click();
            driver.answer(ui::Answer::Yes);
            process().Button6.click();
            process().Edit3.replaceText("Кронштейн гнутый");
            driver.answer(ui::Answer::Yes);
            process().Button6.click();
        });
        processes().Button1.click();
    });
    EXPECT_EQ(errors(), Rows{});
    EXPECT_EQ(db->rows("select s_caption, id_inventory_items::text, id_gds::text from mnf_proc_tech.proc_tech"
                       " where id=251"),
              (std::vector<Rows>{{"Кронштейн гнутый", "105", "101"}}));
}

// ---- The next position of a step ----

struct NextStep {
    const char* label;
    const char* typed;     // the position box as the person leaves it ("" as offered)
    bool otherWaits;       // the other user still holds the process when this save starts
    const char* ours;      // the position this step is saved with
    Rows positions;        // of the process afterwards
};
void PrintTo(const NextStep& c, std::ostream* os) { *os << c.label; }

// Inherits the Concurrency helpers and takes one NextStep case per test.
class StepPosition : public Concurrency, public ::testing::WithParamInterface<NextStep> {};

// Process 201 starts with positions 1, 2 and 5, so 6 is offered. The other user then inserts
// position 6 under the process lock. The save counts again while holding that lock, so an offered
// position becomes 7 whether the other commit came before the save or while it waited.
TEST_P(StepPosition, TakenMeanwhileIsCountedAgainUnderTheProcessLock) {
    const NextStep& c = GetParam();
    // A second database connection whose transaction can stay open while this person's client
    // saves.
    test::OtherUser other(*db);
    bool waited = false;
    std::string offered;
    inProcess("201", [&] {
        addStep([&] {
            offered = step().Edit1.text();
            chooseType("Сварка");
            step().cb_operation_state.choose("Заготовки");
            if (*c.typed) step().Edit1.replaceText(c.typed);
            // Another person adds a step to the same process, as the client does: under the process's lock.
            other.exec("begin; select 1 from mnf_proc_tech.proc_tech where id=201 for update;"
                       "insert into mnf_operation.operation(id_type, id_state, price, id_inventory_items, id_proc_tech,"
                       " orderby) values (301, 1, 5, 102, 201, 6)");
            // In the waiting case the other transaction is still open when Button3 is clicked;
            // finishCommit then reports whether the save actually waited for it.
            if (c.otherWaits) other.commitWhenWaitedFor();
            else other.exec("commit");
            clearStatements();
            step().Button3.click();
            waited = other.finishCommit();
            EXPECT_FALSE(step().isShowing());
        });
    });
    EXPECT_EQ(offered, "6");
    EXPECT_EQ(waited, c.otherWaits);
    EXPECT_EQ(errors(), Rows{});
    // Exactly one INSERT is sent, with the expected position at its end. The text matches the
    // client's SQL as sent, spacing included.
    EXPECT_EQ(writes(), (Rows{std::string("INSERT INTO mnf_operation.operation(id_type, id_state, price, "
                                          "id_inventory_items, id_proc_tech, orderby)VALUES(302,1 ,0, 102, 201, ") +
                              c.ours + ")"}));
    EXPECT_EQ(positions("201"), c.positions);
    // Step 402 already has type 302, so the new step is the only other row of that type.
    EXPECT_EQ(db->value("select orderby from mnf_operation.operation where id_type=302 and id<>402"), c.ours);
}

INSTANTIATE_TEST_SUITE_P(Processes, StepPosition, ::testing::Values(
    NextStep{"AddedAndCommittedBeforeTheSave", "", false, "7", {"1", "2", "5", "6", "7"}},
    NextStep{"CommittedWhileTheSaveWaits", "", true, "7", {"1", "2", "5", "6", "7"}},
    // A position the person typed is his choice: positions may repeat.
    NextStep{"TypedByThePerson", "3", false, "3", {"1", "2", "3", "5", "6"}},
    // Typed as offered, it is the offer.
    NextStep{"RetypedAsOffered", "6", true, "7", {"1", "2", "5", "6", "7"}}),
    [](const auto& info) { return std::string(info.param.label); });

// The process row is deleted while its new step is being typed. The save is refused with
// kRowDeletedMessage, the step editor stays open, and no step refers to process 201 afterwards.
TEST_F(Concurrency, StepOfAProcessDeletedMeanwhileIsNotAdded) {
    inProcess("201", [&] {
        addStep([&] {
            chooseType("Сварка");
            step().cb_operation_state.choose("Заготовки");
            db->exec("delete from mnf_proc_tech.proc_tech where id=201");
            clearStatements();
            step().Button3.click();
            EXPECT_TRUE(step().isShowing());
        });
    });
    EXPECT_EQ(errors(), Rows{kRowDeletedMessage});
    EXPECT_EQ(writes(), Rows{});
    EXPECT_EQ(db->value("select count(*) from mnf_operation.operation where id_proc_tech=201"), "0");
}

TEST_F(Concurrency, LastPossiblePositionLeavesTheEditorWorkingAndOffersNoNextOne) {
    // 2147483647 is the largest 32-bit signed int, so adding 1 to the highest position cannot give
    // a next position.
    db->exec("update mnf_operation.operation set orderby=2147483647 where id=403");
    Rows shown;
    std::string price;
    bool stepEditorShown = false;
    inProcess("201", [&] {
        shown = column(process().DBGrid1, "Номер п.п.");
        price = process().price.shownText();
        clearStatements();
        // Counting shown forms before and after the click shows whether "Добавить" opened any form
        // at all.
        size_t shownBefore = driver.shownForms.size();
        process().Button1.click();
        stepEditorShown = driver.shownForms.size() != shownBefore;
        EXPECT_EQ(writes(), Rows{});
        // The steps can still be changed: the highest one gets a smaller number.
        pick(process().DBGrid1, "orderby", "2147483647");
        // The handler is registered before Button2 on the process editor opens the picked step, a
        // few lines below.
        whenShown("TForm10", [&] {
            EXPECT_EQ(step().Edit1.text(), "2147483647");
            step().Edit1.replaceText("9");
            step().Button3.click();
        });
        process().Button2.click();
        addStep([&] {
            // With the highest position now 9, the offer is 9 + 1 = 10, so one renumbered step is
            // enough to make the editor usable again.
            EXPECT_EQ(step().Edit1.text(), "10");
            step().Button5.click();
        });
    });
    EXPECT_EQ(shown, (Rows{"1", "2", "2147483647"}));
    EXPECT_EQ(price, "50,00");
    EXPECT_FALSE(stepEditorShown);
    EXPECT_EQ(errors(), Rows{TForm10::kNoNextPositionMessage});
    EXPECT_EQ(positions("201"), (Rows{"1", "2", "9"}));
}

// Another user inserts position 2147483647 while position 6 is being offered. Counting again would
// need 2147483648, so the offered position is refused with kNoNextPositionMessage. A position
// typed by the person, 7, is still stored, giving 1, 2, 5, 7, 2147483647.
TEST_F(Concurrency, LastPossiblePositionTakenWhileTheStepIsTypedRefusesTheOfferedOneOnly) {
    inProcess("201", [&] {
        addStep([&] {
            EXPECT_EQ(step().Edit1.text(), "6");
            chooseType("Сварка");
            step().cb_operation_state.choose("Заготовки");
            db->exec("insert into mnf_operation.operation(id_type, id_state, price, id_inventory_items, id_proc_tech,"
                     " orderby) values (301, 1, 5, 102, 201, 2147483647)");
            clearStatements();
            step().Button3.click();
            EXPECT_TRUE(step().isShowing());
            EXPECT_EQ(writes(), Rows{});
            // A position the person types himself still goes in.
            step().Edit1.replaceText("7");
            step().Button3.click();
            EXPECT_FALSE(step().isShowing());
        });
    });
    EXPECT_EQ(errors(), Rows{TForm10::kNoNextPositionMessage});
    EXPECT_EQ(positions("201"), (Rows{"1", "2", "5", "7", "2147483647"}));
}

} // namespace
} // namespace velt
