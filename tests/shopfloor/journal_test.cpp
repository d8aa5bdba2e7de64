/*
 * Tests the shop-floor production journal form (TForm45) end to end against the shared shop-floor
 * database fixture. Each test seeds shift records, opens the journal through the fixture's
 * inJournal helper and drives its controls: the shift radio buttons, the date picker, the day-off
 * box, the refresh and delete buttons and the grid. The tests then check what the grid lists,
 * which SQL writes were sent and what state the books are left in. Parameterised suites cover
 * weekdays, three delete scenarios and the two limited logins that reach the journal through the
 * login window.
 */
#include <gtest/gtest.h>

#include "app/login.h"
#include "shopfloor/shift_actions.h"
#include "shopfloor/time_sheet.h"
#include "tests/shopfloor/shopfloor_fixture.h"
#include "ui/application.h"

namespace velt {
namespace {

using test::Rows;

// Fixture shared by most journal tests: logs in once, then gives short accessors to the journal's
// grid, its rows and its shift selectors.
class Journal : public test::ShopfloorData {
protected:
    void SetUp() override {
        ShopfloorData::SetUp();
        // Logging in needs the data and forms the base SetUp prepares, so it must come after it.
        logIn();
    }
    ui::Grid& grid() { return journal().DBGrid2; }
    // The workers the grid lists, top to bottom.
    Rows workers() {
        Rows out;
        // Column 0 holds the worker's full name, so each grid row contributes one name.
        for (int r = 0; r < grid().rowCount(); ++r) out.push_back(grid().cellText(r, 0));
        return out;
    }
    // Maps a 1-based shift number to its radio button; only shifts 1 to 4 are valid, since the
    // array has four entries.
    ui::RadioButton& radio(int shift) {
        ui::RadioButton* r[] = {&journal().RadioButton1, &journal().RadioButton2, &journal().RadioButton3,
                                &journal().RadioButton4};
        return *r[shift - 1];
    }
};

TEST_F(Journal, ShowsTheRecordsOfTheDayAndShiftWithTheirPay) {
    insertRecord(40, 401, "4", 8);
    // The update has no where clause, but only the first record exists at this point, so the
    // second record keeps its own defaults.
    db->exec("update accounts_dep.smena set brak=1, cena=12.3456");
    // Worker 41 on shift 2 must not appear while shift 1 is selected, which is why the grid is
    // expected to hold a single row.
    insertRecord(41, 402, "2.5", 6, 2);
    inJournal([&] {
        EXPECT_EQ(journal().caption(), "Производство (45)");
        EXPECT_TRUE(journal().RadioButton1.isChecked());
        EXPECT_TRUE(journal().Button7.isEnabled());  // the production-request register
        Rows titles;
        for (auto& c : grid().columns) titles.push_back(std::string(c.title) + (c.visible ? "" : " (hidden)"));
        EXPECT_EQ(titles, (Rows{"Фамилия И.О.", "Марка изделия", "Операция", "Вид", "Цвет", "Часы", "Кол-во", "Брак",
                                "Итого (р.)", "Премия (%) (hidden)", "OK", "Заведен", "№ ЗВП"}));
        ASSERT_EQ(grid().rowCount(), 1);
        Rows cells;
        // Only the first nine columns are compared as text, from the name up to the total; the
        // tick column and the request number are checked separately below.
        for (int c = 0; c < 9; ++c) cells.push_back(grid().cellText(0, c));
        // (4 − 1) × 12.3456, to two places
        EXPECT_EQ(cells, (Rows{"Иванов Пётр Сергеевич", "Рама сварная", "Резка", "Заготовки", "Эмаль RAL 5005", "8",
                               "4", "1", "37,04"}));
        EXPECT_FALSE(grid().cellChecked(0, 10)) << "\"no\" shows as an empty tick";
        EXPECT_EQ(grid().cellText(0, 10), "[ ]");
        EXPECT_EQ(grid().cellText(0, 12), "60");
    });
}

// One weekday case: the date to pick and whether the day-off box should end up ticked.
struct DayOffCase {
    const char* name;
    DateTime date;
    bool dayOff;
};
// Lets gtest print a case by its name in failure messages.
void PrintTo(const DayOffCase& c, std::ostream* os) { *os << c.name; }

class JournalDayOff : public Journal, public ::testing::WithParamInterface<DayOffCase> {};

TEST_P(JournalDayOff, FollowsTheWeekdayOfTheChosenDate) {
    inJournal([&] {
        journal().DateT.chooseDate(DateTime::fromYmd(2020, 1, 1));  // so that the date below is a change
        journal().DateT.chooseDate(GetParam().date);
        EXPECT_EQ(journal().CBox1.isChecked(), GetParam().dayOff);
        EXPECT_EQ(journal().focused(), &grid());
    }, false);
}

// The case name becomes the test-name suffix, so a failure reads as, for example,
// Days/JournalDayOff.FollowsTheWeekdayOfTheChosenDate/Saturday.
INSTANTIATE_TEST_SUITE_P(Days, JournalDayOff, ::testing::Values(
    DayOffCase{"Monday", DateTime::fromYmd(2026, 3, 2), false},
    DayOffCase{"Friday", DateTime::fromYmd(2026, 3, 6), false},
    DayOffCase{"Saturday", DateTime::fromYmd(2026, 3, 7), true},
    DayOffCase{"Sunday", DateTime::fromYmd(2026, 3, 8), true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Journal, ActivationTakesTodayAndTicksAWeekendButClearsNothing) {
    DateTime today = DateTime::today();
    // Days 6 and 7 are the weekend, matching the Saturday and Sunday cases above.
    bool weekend = today.dayOfWeek() >= 6;
    // A tick set before activation must survive even on a weekday; activation may only add the
    // tick, never clear it.
    journal().CBox1.setChecked(true);  // left from a Saturday
    inJournal([&] {
        EXPECT_EQ(journal().DateT.date(), today);
        EXPECT_TRUE(journal().CBox1.isChecked());
    }, false);
    journal().CBox1.setChecked(false);
    inJournal([&] { EXPECT_EQ(journal().CBox1.isChecked(), weekend); }, false);
}

// On the second day each shift gets a different worker than on the first, so a stale grid would
// show the wrong name.
TEST_F(Journal, ADateChangeReloadsAllFourShifts) {
    for (int shift = 1; shift <= 4; ++shift) {
        // On 2026-03-06 shift s gets worker 40 + s % 4: shift 1 gets 41, shift 2 gets 42, shift 3
        // gets 43 and shift 4 gets 40.
        insertRecord(40 + shift - 1, 401, "1", 8, shift, "2026-03-05");
        insertRecord(40 + (shift % 4), 401, "1", 8, shift, "2026-03-06");
    }
    inJournal([&] {
        // Visiting the shifts in reverse first loads every shift's view for the old day and leaves
        // shift 1 current, before the date changes.
        for (int shift : {4, 3, 2, 1}) {
            radio(shift).select();
            EXPECT_EQ(workers().size(), 1u);
        }
        journal().DateT.chooseDate(DateTime::fromYmd(2026, 3, 6));
        Rows shown;
        for (int shift = 1; shift <= 4; ++shift) {
            radio(shift).select();
            EXPECT_EQ(journal().CurrentShift, shift);
            EXPECT_TRUE(radio(shift).isBold());
            EXPECT_EQ(radio(shift).color(), std::optional<ui::Color>(ui::kGreen));
            // Another shift's button (2 when shift 1 is current, otherwise 1) must lose the bold
            // face and the green color.
            EXPECT_FALSE(radio(shift == 1 ? 2 : 1).isBold());
            EXPECT_EQ(radio(shift == 1 ? 2 : 1).color(), std::nullopt);
            for (auto& w : workers()) shown.push_back(std::to_string(shift) + " " + w);
        }
        EXPECT_EQ(shown, (Rows{"1 Петров Иван Ильич", "2 Сидорова Анна Ивановна", "3 Козлов Олег Петрович",
                               "4 Иванов Пётр Сергеевич"}));
    });
    // The shift stays chosen for the next showing.
    EXPECT_EQ(journal().CurrentShift, 4);
    EXPECT_TRUE(journal().RadioButton4.isChecked());
}

// The grid does not poll: a record written after the journal opened stays hidden until the refresh
// button is pressed.
TEST_F(Journal, RefreshShowsWhatOthersEnteredMeanwhile) {
    inJournal([&] {
        EXPECT_EQ(grid().rowCount(), 0);
        insertRecord(42, 401, "1", 8);
        EXPECT_EQ(grid().rowCount(), 0);
        int busyBefore = driver.busyChanges;
        journal().Button8.click();
        EXPECT_EQ(workers(), Rows{"Сидорова Анна Ивановна"});
        // Exactly two busy-state changes are expected, so the refresh must turn the wait cursor
        // off again after loading.
        EXPECT_EQ(driver.busyChanges, busyBefore + 2);  // the hourglass on and off again
        EXPECT_FALSE(driver.busy);
    });
}

// Selecting shift 4 before adding makes the editor save the record under that shift, and shifts 1
// to 3 then list nothing.
TEST_F(Journal, OvertimeRecordCarriesShiftFourAndShowsOnlyThere) {
    inJournal([&] {
        radio(4).select();
        addRecord([&] {
            fillIn({});
            editor().Button1.click();
            editor().Button2.click();
        });
        EXPECT_EQ(workers(), Rows{"Иванов Пётр Сергеевич"});
        for (int shift = 1; shift <= 3; ++shift) {
            radio(shift).select();
            EXPECT_EQ(grid().rowCount(), 0) << shift;
        }
    });
    EXPECT_EQ(records(), Rows{"40 4.00/0 8h 4"});
    EXPECT_EQ(timeSheet(), Rows{"40|4|3|2026|d5=8"});
}

// ---- Deleting a record takes back what its save did ----

// The line, its operation rows, the stock and the time sheet, all together.
struct Books {
    // The journal's counter summary, as the fixture's counters() returns it.
    std::string counters;
    Rows stock, sheet;
    // The defaulted comparison lets EXPECT_EQ check all three books at once, and the PrintTo below
    // shows each part when they differ.
    bool operator==(const Books&) const = default;
};
void PrintTo(const Books& b, std::ostream* os) {
    *os << b.counters << " / stock";
    for (auto& s : b.stock) *os << " " << s;
    *os << " / sheet";
    for (auto& s : b.sheet) *os << " " << s;
}

struct UndoCase {
    const char* name;
    // Parsed as four integers: the line's done value, then the done values of the operations
    // ordered 1, 2 and 3.
    const char* before;  // the line's state before the record: app_spec done, then each row's done
    int operation;       // where the record is saved
    const char* pieces;
    const char* saved;   // counters() once saved
    Rows stockSaved;     // stock() once saved
};
void PrintTo(const UndoCase& c, std::ostream* os) { *os << c.name; }

class JournalDelete : public Journal, public ::testing::WithParamInterface<UndoCase> {
protected:
    Books books() { return {counters(), stock(), timeSheet()}; }
};

TEST_P(JournalDelete, UndoesTheSavesBookkeeping) {
    const UndoCase& c = GetParam();
    int line, op1, op2, op3;
    // Stops the test early if a case string does not hold exactly four numbers.
    ASSERT_EQ(std::sscanf(c.before, "%d %d %d %d", &line, &op1, &op2, &op3), 4);
    // The case expression sets every operation row: orderby 1 takes op1, orderby 2 takes op2 and
    // any other takes op3.
    db->exec("update mnf_app.app_spec set done=" + std::to_string(line) + " where id=70;"
             "update mnf_proc_tech.tp_operation set done=case orderby when 1 then " + std::to_string(op1) +
             " when 2 then " + std::to_string(op2) + " else " + std::to_string(op3) + " end");
    // Another day of the same worker keeps its hours.
    insertRecord(40, 401, "0", 5, 1, "2026-03-04");
    // The time sheet is rebuilt for that other day, so the snapshot already holds its 5 hours and
    // the delete must leave them.
    UpdateTimeSheetDay(forms->DataModule6->ADO_DB, 40, 1, DateTime::fromYmd(2026, 3, 4));
    Books before = books();

    NewShiftRecord r;
    r.workerId = 40;
    r.itemId = 102;
    r.requestId = 60;
    r.requestLineId = 70;
    r.processId = 201;
    r.operationId = c.operation;
    r.date = day();
    r.quantity = c.pieces;
    r.hours = 8;
    // Saving goes through saveNewShiftRecord rather than the editor form, so the counters and
    // stock can be checked before the journal opens.
    SavedShiftRecord saved = saveNewShiftRecord(forms->DataModule6->ADO_DB, r);
    ASSERT_FALSE(saved.refusal) << saved.refusal.message;
    ASSERT_EQ(counters(), c.saved);
    ASSERT_EQ(stock(), c.stockSaved);

    inJournal([&] {
        // The row is found by its operation-type caption, which comes from the saved operation's
        // type.
        ASSERT_TRUE(grid().findRow("vid_oper", db->value("select s_caption from mnf_operation.operation_type t join"
                                                         " mnf_operation.operation o on o.id_type=t.id where o.id=" +
                                                         std::to_string(c.operation))));
        // Answering No first proves the prompt guards the delete: no writes are sent and the row
        // stays.
        driver.answer(ui::Answer::No);
        clearStatements();
        journal().Button3.click();
        EXPECT_EQ(writes(), Rows{});
        EXPECT_EQ(grid().rowCount(), 1);
        driver.answer(ui::Answer::Yes);
        journal().Button3.click();
        EXPECT_EQ(grid().rowCount(), 0);
    });
    ASSERT_EQ(driver.messages.size(), 2u);
    for (auto& m : driver.messages) {
        EXPECT_EQ(m.text, "Будут удалены все работы по данной номенклатуре!!!");
        EXPECT_EQ(m.caption, "Удаление");
        EXPECT_EQ(m.icon, ui::Icon::Question);
        EXPECT_EQ(m.buttons, ui::Buttons::YesNo);
    }
    // Only one delete is sent, and it targets the saved record by its id; the other-day record is
    // not deleted.
    EXPECT_EQ(sentStarting("delete from accounts_dep.smena"),
              Rows{"delete from accounts_dep.smena where id=" + std::to_string(saved.recordId)});
    EXPECT_EQ(books(), before);
    // The one remaining row is the record from 2026-03-04.
    EXPECT_EQ(db->value("select count(*) from accounts_dep.smena"), "1");
}

// In the first case the line and operation 401 start at 3, saving 4 pieces raises both to 7, and
// the delete must bring them back to 3.
INSTANTIATE_TEST_SUITE_P(Records, JournalDelete, ::testing::Values(
    // the first operation wrote off 4 × 2.5 of sheet on both of its stock rows
    UndoCase{"FirstOperationGivesTheMaterialBack", "3 3 0 0", 401, "4", "7.00 2 | 401:7 402:0 403:0",
             {"1:90.00/15.00", "2:50.00/0.00", "3:20.00/3.00"}},
    // the last pieces of the last operation had finished the line and written off 4 × 0.3 of paint
    UndoCase{"FinishedLineReturnsToProductionWithItsPaint", "6 10 10 6", 403, "4", "10.00 3 | 401:10 402:10 403:10",
             {"1:100.00/25.00", "2:50.00/0.00", "3:18.80/1.80"}},
    // the last pieces of the welding had moved the line on to the painting
    UndoCase{"CompletedOperationIsPendingAgain", "8 10 8 0", 402, "2", "0.00 2 | 401:10 402:10 403:0",
             {"1:100.00/25.00", "2:50.00/0.00", "3:20.00/3.00"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A record marked ok ignores both the delete and the edit button: no prompt, no editor form and no
// SQL write.
TEST_F(Journal, ReceivedRecordsAreNeitherChangedNorDeleted) {
    insertRecord(40, 401, "4", 8, 1, "2026-03-05", "ok");
    inJournal([&] {
        ASSERT_EQ(grid().rowCount(), 1);
        clearStatements();
        journal().Button3.click();
        journal().Button2.click();
        EXPECT_EQ(writes(), Rows{});
    });
    EXPECT_TRUE(driver.messages.empty());
    // Only the main form and the journal were shown, so the edit button opened no editor.
    EXPECT_EQ(driver.shownForms, (Rows{"TForm1", "TForm45"}));
    EXPECT_EQ(db->value("select count(*) from accounts_dep.smena"), "1");
}

// The line is received into the finished-goods warehouse while the master answers the question:
// the delete says the line is received.
TEST_F(Journal, ARecordReceivedWhileAskedStays) {
    long long id = insertRecord(40, 401, "4", 8);
    db->exec("update mnf_app.app_spec set done=4 where id=70;"
             "update mnf_proc_tech.tp_operation set done=4 where operation_id=401");
    inJournal([&] {
        // Only the Question prompt triggers the receipt, so the mark lands between the
        // confirmation and the delete itself.
        driver.onMessage = [&](const ui::TestDriver::Message& m) {
            if (m.icon == ui::Icon::Question)
                db->exec("update mnf_app.app_spec set accept_stock=2 where id=70;"
                         "update accounts_dep.smena set ok='ok' where id=" + std::to_string(id));
        };
        driver.answer(ui::Answer::Yes);
        journal().Button3.click();
        // The hook is cleared so that later messages do not repeat the receipt.
        driver.onMessage = nullptr;
    });
    ASSERT_EQ(errors(), Rows{kLineReceivedMessage});
    EXPECT_EQ(db->value("select ok from accounts_dep.smena where id=" + std::to_string(id)), "ok");
    // Counters keep the done value of 4 set above, so nothing was taken back for the refused
    // delete.
    EXPECT_EQ(counters(), "4.00 2 | 401:4 402:0 403:0");
}

// ---- The journal of the limited logins, reached through the login window ----

struct LoginCase {
    const char* login;
    // Whether the browsing controls listed after the colon are enabled for this login.
    bool browsing;  // shift selectors, date, grid, "Обновить"
};
void PrintTo(const LoginCase& c, std::ostream* os) { *os << c.login; }

class JournalOfLogin : public test::ShopfloorData, public ::testing::WithParamInterface<LoginCase> {};

TEST_P(JournalOfLogin, ShowsTodaysFirstShiftAndChangesNothing) {
    const LoginCase& c = GetParam();
    std::string today = DateTime::today().toIso();
    insertRecord(41, 401, "1", 8, 1, today);
    insertRecord(42, 401, "1", 8, 2, today);
    // Forms are created here, not in SetUp, because this suite logs in through the login window
    // rather than through the fixture.
    makeForms();
    bool shown = false;
    // Handlers are registered before showModal so each one runs as its form appears: the login
    // window, then the main menu, then the journal.
    whenShown("TForm23", [&] {
        forms->Form23->Edit1.replaceText(c.login);
        forms->Form23->Edit2.replaceText("velt-test");
        forms->Form23->Button1.click();
    });
    whenShown("TForm1", [&] { forms->Form1->N27.click(); });
    whenShown("TForm45", [&] {
        shown = true;
        TForm45& j = journal();
        EXPECT_EQ(j.CurrentShift, 1);
        EXPECT_EQ(j.DBGrid2.rowCount(), 1);
        EXPECT_EQ(j.DBGrid2.cellText(0, 0), "Петров Иван Ильич");
        for (ui::Control* b : std::initializer_list<ui::Control*>{&j.Button1, &j.Button2, &j.Button3})
            EXPECT_FALSE(b->isEnabled()) << b->name();
        EXPECT_TRUE(j.Button7.isEnabled());  // the register may be looked at
        for (ui::Control* b : std::initializer_list<ui::Control*>{&j.Button8, &j.RadioButton1, &j.RadioButton2,
                                                                  &j.RadioButton3, &j.RadioButton4, &j.CBox1,
                                                                  &j.DBGrid2, &j.DateT})
            EXPECT_EQ(b->isEnabled(), c.browsing) << b->name();
        EXPECT_TRUE(j.Button4.isEnabled());
        EXPECT_THROW(j.Button3.click(), ui::UiError);
        if (c.browsing) {
            j.RadioButton2.select();
            EXPECT_EQ(j.DBGrid2.cellText(0, 0), "Сидорова Анна Ивановна");
        } else {
            // Without browsing, even changing the shift is refused.
            EXPECT_THROW(j.RadioButton2.select(), ui::UiError);
        }
    });
    forms->Form23->showModal();
    EXPECT_TRUE(shown);
    // Both seeded records remain, so none of the clicks wrote anything.
    EXPECT_EQ(db->value("select count(*) from accounts_dep.smena"), "2");
}

INSTANTIATE_TEST_SUITE_P(Logins, JournalOfLogin, ::testing::Values(LoginCase{"vestra", true}, LoginCase{"econom", false}),
                         [](const auto& info) { return std::string(info.param.login); });

// What the disabled buttons stand for: the server refuses the limited logins' writes to shift
// records, all but the mark a finished-goods receipt sets once the record's line is received.
TEST_F(Journal, ServerRefusesTheLimitedLoginsShiftRecords) {
    long long id = insertRecord(40, 401, "4", 8);
    Connection limited;
    limited.connect(db->params("econom", "velt-test"));
    // Each refusal surfaces as a DbError on the limited connection.
    EXPECT_THROW(limited.run("delete from accounts_dep.smena where id=" + std::to_string(id)), DbError);
    EXPECT_THROW(limited.run("update accounts_dep.smena set time=1 where id=" + std::to_string(id)), DbError);
    EXPECT_THROW(limited.run("update accounts_dep.smena set ok='ok' where id=" + std::to_string(id)), DbError);
    EXPECT_THROW(limited.run("update accounts_dep.smena set ok='ta' where id=" + std::to_string(id)), DbError);
    // The concatenation still reads no and 8, so none of the four refused statements changed the
    // row.
    EXPECT_EQ(db->value("select ok || time from accounts_dep.smena"), "no8");
    // Once the line's accept_stock is 2, the same login may set ok on the line's records.
    limited.run("update mnf_app.app_spec set accept_stock=2 where id=70;"
                "update accounts_dep.smena set ok='ok' where id_doc_item=70");
    EXPECT_EQ(db->value("select ok || time from accounts_dep.smena"), "ok8");
}

} // namespace
} // namespace velt
