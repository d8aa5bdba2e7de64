#include <gtest/gtest.h>

#include "app/main_window.h"
#include "reports/report_choices.h"
#include "shopfloor/time_sheet.h"
#include "tests/reports/reports_fixture.h"

namespace velt {
namespace {

using test::Rows;

// A shift record of the fixture's line: worker, pieces, defects, hours, shift, date, piece
// rate, and the brigade its worker shared it with ("Сохранить" in the editor divides it).
struct Rec {
    int worker;
    const char* pieces;
    int defects = 0;
    int hours = 8;
    int shift = 1;
    const char* date = "2026-03-05";
    const char* cena = "12.5";
    std::vector<int> brigade = {};
    int operation = 401;
};

class Summary : public test::ReportsData {
protected:
    void write(const std::vector<Rec>& recs) {
        for (const Rec& r : recs) {
            long long id = insertRecord(r.worker, r.operation, r.pieces, r.hours, r.shift, r.date);
            db->exec("update accounts_dep.smena set brak = " + std::to_string(r.defects) + ", cena = " + r.cena +
                     " where id = " + std::to_string(id));
            // The time sheet kept in step, as the editor's save does.
            UpdateTimeSheetDay(forms->DataModule6->ADO_DB, r.worker, r.shift, *DateTime::parse(r.date));
            for (int member : r.brigade)
                db->exec("insert into accounts_dep.person_temp(id_smena, id_person) values(" + std::to_string(id) +
                         ", " + std::to_string(member) + ")");
            if (!r.brigade.empty()) db->exec("select accounts_dep.divide_between_person(" + std::to_string(id) + ")");
        }
    }
    // "Сводные отчеты" under "Отчеты" of the main menu, for March 2026; `body` acts in it.
    void inSummary(const std::function<void()>& body) {
        whenShown("TForm1", [&] { forms->Form1->N10.click(); });
        whenShown("TForm73", [&] {
            summary().DateTimePicker1.chooseDate(DateTime::fromYmd(2026, 3, 1));
            summary().DateTimePicker2.chooseDate(DateTime::fromYmd(2026, 3, 31));
            summary().Button1.click();
            body();
        });
        forms->Form1->showModal();
    }
    Rows workers() { return shown(summary().DBGridEh1); }
    // The total of the time sheet of March 2026 as its window shows it ("" when it is empty).
    std::string sheetTotal() {
        std::string total;
        whenShown("TForm1", [&] { forms->Form1->N11.click(); });
        whenShown("TForm72", [&] {
            sheet().ComboBox2.choose("2026");
            sheet().ComboBox1.choose("Март");
            ui::Grid& g = sheet().DBGridEh1;
            if (g.rowCount()) total = g.cellText(g.rowCount() - 1, int(g.columns.size()) - 1);
        });
        forms->Form1->showModal();
        return total;
    }
    Rows items() { return shown(summary().DBGridEh2); }
};

struct SumCase {
    const char* name;
    std::vector<Rec> records;
    Rows workers;  // "name|pieces|defects|good|hours|pay", then the total
};
void PrintTo(const SumCase& c, std::ostream* os) { *os << c.name; }

class SummaryOfRecords : public Summary, public ::testing::WithParamInterface<SumCase> {};

TEST_P(SummaryOfRecords, EqualsTheSumsOverTheShiftRecords) {
    write(GetParam().records);
    inSummary([&] {
        EXPECT_EQ(workers(), GetParam().workers);
        // With the row "Итого" chosen, the second grid is of every worker and ends with the same total.
        summary().DBGridEh1.chooseRow(summary().DBGridEh1.rowCount() - 1);
        ASSERT_FALSE(items().empty());
        std::string total = GetParam().workers.back();
        EXPECT_EQ(items().back(), "Итого||" + total.substr(total.find('|')));
    });
    // The hours are those the time sheet keeps for the same days.
    std::string total = GetParam().workers.back();
    std::string hours = total.substr(0, total.rfind('|'));
    EXPECT_EQ(sheetTotal(), hours.substr(hours.rfind('|') + 1));
}

INSTANTIATE_TEST_SUITE_P(Cases, SummaryOfRecords, ::testing::Values(
    SumCase{"DefectsAreNotPaid",
            {{40, "4", 1}, {40, "2", 0, 4, 1, "2026-03-06"}},
            {"Иванов Пётр Сергеевич|6|1|5|12|62,50", "Итого|6|1|5|12|62,50"}},
    // 10 pieces and 3 defects among three: each member takes a third rounded down, the
    // worker the rest; every one of them worked the record's hours.
    SumCase{"BrigadeDividedRecord",
            {{.worker = 40, .pieces = "10", .defects = 3, .brigade = {41, 42}}},
            {"Иванов Пётр Сергеевич|4|1|3|8|37,50", "Петров Иван Ильич|3|1|2|8|25,00",
             "Сидорова Анна Ивановна|3|1|2|8|25,00", "Итого|10|3|7|24|87,50"}},
    SumCase{"RecordsOutsideThePeriodDoNotCount",
            {{40, "4", 0, 8, 1, "2026-03-31"}, {40, "5", 0, 8, 1, "2026-04-01"}, {41, "3", 0, 8, 1, "2026-02-28"},
             {41, "1", 0, 2, 1, "2026-03-01"}},
            {"Иванов Пётр Сергеевич|4|0|4|8|50,00", "Петров Иван Ильич|1|0|1|2|12,50", "Итого|5|0|5|10|62,50"}},
    SumCase{"OvertimeCountsWithTheShifts",
            {{40, "4", 0, 8, 1}, {40, "2", 0, 3, 4}, {41, "1", 0, 2, 4}},
            {"Иванов Пётр Сергеевич|6|0|6|11|75,00", "Петров Иван Ильич|1|0|1|2|12,50", "Итого|7|0|7|13|87,50"}},
    // The journal shows 0,01 for each half piece at 0,01 and 30,86 for 2,5 at 12,3456: the
    // summary adds what it shows (30,88), not the pay of the whole rounded once (30,87).
    SumCase{"PayIsTheSumOfTheJournalsPays",
            {{.worker = 40, .pieces = "0.5", .cena = "0.01"}, {.worker = 40, .pieces = "0.5", .cena = "0.01"},
             {.worker = 40, .pieces = "2.5", .cena = "12.3456"}},
            {"Иванов Пётр Сергеевич|3,5|0|3,5|24|30,88", "Итого|3,5|0|3,5|24|30,88"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Summary, TheSecondGridShowsTheWorkerChosenInTheFirst) {
    write({{40, "4"}, {.worker = 40, .pieces = "2", .hours = 3, .operation = 402}, {41, "3"}});
    inSummary([&] {
        // Opened, the first grid stands on its first worker.
        Rows first{"Рама сварная|Резка|12,5|4|0|4|8|50,00", "Рама сварная|Сварка|12,5|2|0|2|3|25,00",
                   "Итого|||6|0|6|11|75,00"};
        EXPECT_EQ(items(), first);
        summary().DBGridEh1.chooseRow(1);
        EXPECT_EQ(items(), (Rows{"Рама сварная|Резка|12,5|3|0|3|8|37,50", "Итого|||3|0|3|8|37,50"}));
        summary().DBGridEh1.chooseRow(2);  // "Итого": every worker
        EXPECT_EQ(items(), (Rows{"Рама сварная|Резка|12,5|7|0|7|16|87,50", "Рама сварная|Сварка|12,5|2|0|2|3|25,00",
                                 "Итого|||9|0|9|19|112,50"}));
        summary().DBGridEh1.chooseRow(0);
        EXPECT_EQ(items(), first);
    });
}

TEST_F(Summary, NarrowsToADepartmentOrOneWorker) {
    write({{40, "4"}, {41, "3"}, {42, "2"}});
    inSummary([&] {
        TForm73& s = summary();
        EXPECT_EQ(s.caption(), "Сводные отчеты (73)");
        EXPECT_EQ(s.LCB_department.text(), "Все");
        EXPECT_EQ(s.LCB_person.text(), "Все");
        s.LCB_person.choose("Петров Иван Ильич");
        s.Button1.click();
        EXPECT_EQ(workers(), (Rows{"Петров Иван Ильич|3|0|3|8|37,50", "Итого|3|0|3|8|37,50"}));
        // Another department offers its own workers; Петров is not one of them.
        s.LCB_department.choose("Цех №2");
        Rows offered;
        for (auto& [key, name] : s.LCB_person.entries()) offered.push_back(name);
        EXPECT_EQ(offered, (Rows{"Все", "Сидорова Анна Ивановна"}));
        EXPECT_EQ(s.LCB_person.text(), "Все");
        s.Button1.click();
        EXPECT_EQ(workers(), (Rows{"Сидорова Анна Ивановна|2|0|2|8|25,00", "Итого|2|0|2|8|25,00"}));
        s.LCB_department.choose("Склад сырья");
        s.Button1.click();
        EXPECT_TRUE(workers().empty());
        EXPECT_TRUE(items().empty());
    });
}

TEST_F(Summary, OpensAtThisMonth) {
    DateTime today = DateTime::today();
    whenShown("TForm1", [&] { forms->Form1->N10.click(); });
    whenShown("TForm73", [&] {
        EXPECT_EQ(summary().DateTimePicker1.date(), DateTime::fromYmd(today.year, today.month, 1));
        EXPECT_EQ(summary().DateTimePicker2.date(),
                  DateTime::fromYmd(today.year, today.month, daysInMonth(today.year, today.month)));
        EXPECT_TRUE(summary().svod.isActive());
    });
    forms->Form1->showModal();
    EXPECT_FALSE(summary().svod.isActive());
}

TEST_F(Summary, PrintsThePeriodPerWorkerWithTheTotal) {
    write({{40, "4", 1}, {41, "3"}});
    inSummary([&] {
        ui::Printout p;
        ASSERT_TRUE(summary().printout(p));
        EXPECT_EQ(p.title, "Сводный отчет за период с 01.03.2026 по 31.03.2026");
        EXPECT_EQ(p.heading, (Rows{"Подразделение: Все", "Работник: Все"}));
        Rows cols;
        for (auto& c : p.columns) cols.push_back(c.title);
        EXPECT_EQ(cols, (Rows{"Фамилия И.О.", "Кол-во", "Брак", "Годных", "Часы", "Итого (р.)"}));
        ASSERT_EQ(p.rows.size(), 2u);
        EXPECT_EQ(p.rows[0], (std::vector<std::string>{"Иванов Пётр Сергеевич", "4", "1", "3", "8", "37,50"}));
        EXPECT_EQ(p.total, (std::vector<std::string>{"Итого", "7", "1", "6", "16", "75,00"}));
        EXPECT_EQ(p.orientation, ui::Printout::Orientation::Portrait);
    });
}

} // namespace
} // namespace velt
