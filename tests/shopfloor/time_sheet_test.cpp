/*
 * Checks that each day cell of the time sheet (accounts_dep.h_tabel) holds the sum of that day's
 * hours in accounts_dep.smena for one worker, shift, month and year. A parameterised test replays
 * saves, deletes and worker changes. It calls UpdateTimeSheetDay after each save and
 * RepairTimeSheetDay after each delete, then compares timeSheet() with rows written as
 * worker|shift|month|year|cells. Two further tests pin the statements UpdateTimeSheetDay sends and
 * show that a repair adds no row. A two-connection test shows that simultaneous first saves wait
 * on one locked row and both get counted.
 */
#include <gtest/gtest.h>

#include <thread>

#include "data/row_access.h"
#include "shopfloor/shift_actions.h"
#include "shopfloor/time_sheet.h"
#include "tests/schema/two_sessions.h"
#include "tests/shopfloor/shopfloor_fixture.h"

namespace velt {
namespace {

using test::Rows;

// What happens to shift records, one step after another, each followed by its time-sheet upkeep.
struct SheetStep {
    // The defaults below let a step be written as {S::Save, n}: eight hours of shift 1 for worker
    // 40 on the default day.
    enum Kind { Save, Delete, ChangeWorker } kind;
    int record;       // Save: the number this record gets (0, 1, …); otherwise the record acted on
    int worker = 40;  // Save: its worker; ChangeWorker: the new one
    int hours = 8;
    // The shift is the second column of a sheet row, so a step with another shift, such as 4 in
    // OvertimeHasARowOfItsOwn, gets a row of its own beside shift 1.
    int shift = 1;
    const char* date = "2026-03-05";
};

struct SheetCase {
    const char* name;
    std::vector<SheetStep> steps;
    Rows sheet;  // timeSheet() afterwards
};
// Lets gtest name a failing case by its name rather than dumping the struct's bytes.
void PrintTo(const SheetCase& c, std::ostream* os) { *os << c.name; }

class TimeSheet : public test::ShopfloorData {
protected:
    void SetUp() override {
        // Each test starts logged in, after the shop-floor data is in place.
        ShopfloorData::SetUp();
        logIn();
    }
};

class TimeSheetDay : public TimeSheet, public ::testing::WithParamInterface<SheetCase> {};

TEST_P(TimeSheetDay, CellIsTheSumOfTheDaysHours) {
    Connection& c = forms->DataModule6->ADO_DB;
    // ids[i] is the database id of the i-th Save, so a Delete or ChangeWorker step may only name a
    // record saved earlier in the same case.
    std::vector<long long> ids;
    for (const SheetStep& s : GetParam().steps) {
        DateTime date = *DateTime::parse(s.date);
        switch (s.kind) {
        case SheetStep::Save:
            ids.push_back(insertRecord(s.worker, 401, "1", s.hours, s.shift, s.date));
            UpdateTimeSheetDay(c, s.worker, s.shift, date);
            break;
        case SheetStep::Delete: {
            // The worker and shift are read before the delete because the row is gone afterwards
            // and RepairTimeSheetDay needs them to find the sheet row.
            auto row = db->rows("select w_id, smena from accounts_dep.smena where id=" + std::to_string(ids[s.record]));
            db->exec("delete from accounts_dep.smena where id=" + std::to_string(ids[s.record]));
            // The date comes from the step, not from the deleted row, so a Delete step must carry
            // the same date as the save it undoes.
            RepairTimeSheetDay(c, std::stoi(row[0][0]), std::stoi(row[0][1]), date);
            break;
        }
        case SheetStep::ChangeWorker: {
            // Only the table and id of the shown row are filled in. changeShiftRecord must keep
            // the old and the new worker's days in line itself: in
            // ChangingTheWorkerBringsBothDaysInLine worker 40's cell empties and worker 41's goes
            // from 2 to 2 + 8 = 10.
            RowImage shown;
            shown.table = "accounts_dep.smena";
            shown.id = ids[s.record];
            ShiftRefusal refused = changeShiftRecord(c, {shown, s.worker, s.hours, 0});
            EXPECT_FALSE(refused) << refused.message;
            break;
        }
        }
    }
    EXPECT_EQ(timeSheet(), GetParam().sheet);
}

using S = SheetStep;
// A row whose cells are all zero or empty prints with nothing after the last bar, as
// "40|1|3|2026|". Worked through RecordWithoutHoursKeepsTheSum: worker 40's zero-hour save still
// makes its row, and worker 41 gets 3 + 0 = 3. In DeletingOneOfTwoLeavesTheOther, 8 + 4 on day 5
// drops to 4 while day 6 keeps 6.
INSTANTIATE_TEST_SUITE_P(Cases, TimeSheetDay, ::testing::Values(
    SheetCase{"FirstRecordOfTheMonthCreatesTheRowWithThatDayOnly", {{S::Save, 0}}, {"40|1|3|2026|d5=8"}},
    SheetCase{"SecondRecordOfTheDayAddsItsHours", {{S::Save, 0}, {S::Save, 1, 40, 4}}, {"40|1|3|2026|d5=12"}},
    SheetCase{"RecordWithoutHoursKeepsTheSum",
              {{S::Save, 0, 40, 0}, {S::Save, 1, 41, 3}, {S::Save, 2, 41, 0}}, {"40|1|3|2026|", "41|1|3|2026|d5=3"}},
    SheetCase{"OvertimeHasARowOfItsOwn",
              {{S::Save, 0}, {S::Save, 1, 40, 3, 4}}, {"40|1|3|2026|d5=8", "40|4|3|2026|d5=3"}},
    SheetCase{"DeletingOneOfTwoLeavesTheOther",
              {{S::Save, 0}, {S::Save, 1, 40, 4}, {S::Save, 2, 40, 6, 1, "2026-03-06"}, {S::Delete, 0}},
              {"40|1|3|2026|d5=4 d6=6"}},
    SheetCase{"DeletingTheLastLeavesZeroAndTheOtherDays",
              {{S::Save, 0}, {S::Save, 1, 40, 6, 1, "2026-03-06"}, {S::Delete, 0}}, {"40|1|3|2026|d6=6"}},
    SheetCase{"ChangingTheWorkerBringsBothDaysInLine",
              {{S::Save, 0}, {S::Save, 1, 41, 2}, {S::ChangeWorker, 0, 41, 8}}, {"40|1|3|2026|", "41|1|3|2026|d5=10"}},
    SheetCase{"LastDaysOfTheMonths",
              {{S::Save, 0, 40, 7, 1, "2026-02-28"}, {S::Save, 1, 40, 5, 1, "2026-03-31"}},
              {"40|1|2|2026|d28=7", "40|1|3|2026|d31=5"}},
    SheetCase{"MonthsOfTwoYearsApart",
              {{S::Save, 0, 40, 7, 1, "2025-03-05"}, {S::Save, 1, 40, 5}},
              {"40|1|3|2025|d5=7", "40|1|3|2026|d5=5"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TimeSheet, RepairCreatesNoRow) {
    // The record is deleted before any sheet row exists, so the repair has nothing to update. It
    // must insert no row and write nothing.
    long long id = insertRecord(40, 401, "1", 8);
    db->exec("delete from accounts_dep.smena where id=" + std::to_string(id));
    clearStatements();
    RepairTimeSheetDay(forms->DataModule6->ADO_DB, 40, 1, day());
    EXPECT_EQ(timeSheet(), Rows{});
    EXPECT_EQ(writes(), Rows{});
}

TEST_F(TimeSheet, UpdateSendsTheDaySumAndWritesTheLockedRow) {
    // The expected order matters. The row is inserted with "do nothing" on conflict, so an
    // existing row raises no error. It is locked "for update" before the day's hours are summed,
    // then updated with that sum, so no other save can change the day between the sum and the
    // update.
    insertRecord(40, 401, "1", 8);
    clearStatements();
    UpdateTimeSheetDay(forms->DataModule6->ADO_DB, 40, 1, day());
    // The id is read only after the update so that the expected update text can name the row
    // actually created.
    std::string id = db->value("select id from accounts_dep.h_tabel");
    EXPECT_EQ(statementTexts(),
              (Rows{"insert into accounts_dep.h_tabel(smena, w_id, month, year) values(1, 40, 3, 2026) on conflict "
                    "(w_id, smena, month, year) do nothing",
                    "select id from accounts_dep.h_tabel where w_id=40 and smena=1 and month=3 and year=2026 for update",
                    "select sum(time) as tim from accounts_dep.smena where w_id=40 and smena=1 and "
                    "data=to_date('05.03.2026', 'DD.MM.YYYY') group by w_id, smena, data",
                    "update accounts_dep.h_tabel set d5=8 where id=" + id}));
}

// Two workstations save the first records of one worker's month at the same moment: the second
// waits for the first's row and then counts both records.
TEST_F(TimeSheet, TwoFirstSavesAtOnceMakeOneRowWithBothRecords) {
    // Two separate connections give two independent transactions, as two workstations would have.
    Connection first, second;
    first.connect(db->params("velt_test", "velt-test"));
    second.connect(db->params("velt_test", "velt-test"));
    // Inserts the record and updates the sheet inside whatever transaction the connection has
    // open.
    auto save = [this](Connection& c, int hours) {
        c.run("insert into accounts_dep.smena(w_id, i_id, o_id, kol_vo, brak, data, smena, time, ok, id_doc,"
              " id_doc_item) values(40, 102, 401, 1, 0, '2026-03-05', 1, " + std::to_string(hours) + ", 'no', 60, 70)");
        UpdateTimeSheetDay(c, 40, 1, day());
    };
    // First begins and saves, which leaves it holding the lock on the new sheet row until it
    // commits.
    first.begin();
    save(first, 8);
    second.begin();
    std::exception_ptr failed;
    // Second runs on its own thread because its UpdateTimeSheetDay is expected to block on that
    // lock. Its exception is carried back through failed, since it cannot fail the test from that
    // thread.
    std::thread other([&] {
        try {
            save(second, 4);
            second.commit();
        } catch (...) {
            failed = std::current_exception();
        }
    });
    // Committing only after second is seen waiting ensures the test exercises the wait rather than
    // two saves that happen one after the other.
    EXPECT_TRUE(test::waitsForALock(*db, second));
    first.commit();
    other.join();
    if (failed) std::rethrow_exception(failed);
    // One row with 8 + 4 = 12: second's insert found the row already there, and its sum, taken
    // after the lock was released, counted first's committed record too.
    EXPECT_EQ(timeSheet(), Rows{"40|1|3|2026|d5=12"});
}

} // namespace
} // namespace velt
