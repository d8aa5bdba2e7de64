/*
 * Drives the hours time sheet from the main menu and checks what its grid and printout show for
 * seeded sheet rows. Each test seeds rows with sheetRow, then inSheet shows the main form, whose
 * shown-handler clicks the menu item; the sheet's own shown-handler runs the checks, so every
 * check on the open window must sit inside that body. brief and shadedDays flatten the grid into
 * strings and day numbers so whole rows can be compared at once.
 */
#include <gtest/gtest.h>

#include "app/main_window.h"
#include "reports/report_choices.h"
#include "tests/reports/reports_fixture.h"

namespace velt {
namespace {

using test::Rows;

class HoursSheet : public test::ReportsData {
protected:
    // "Табель по времени" of the main menu; `body` acts in the time sheet.
    void inSheet(const std::function<void()>& body) {
        // Both handlers are registered before showModal, which does not return until the windows
        // close; registered after it, they would never see the forms appear.
        whenShown("TForm1", [&] { forms->Form1->N11.click(); });
        whenShown("TForm72", body);
        forms->Form1->showModal();
    }
    // Both boxes are matched by their shown text, so month must be the name as the month box lists
    // it, such as "Март".
    void choose(int year, const char* month) {
        sheet().ComboBox2.choose(std::to_string(year));
        sheet().ComboBox1.choose(month);
    }
    // Each row: name, shift, the days that hold hours ("day=hours") and the total.
    Rows brief() {
        // Column 0 is the name, 1 the shift, the last the total, and every column between is a day
        // titled with its number; empty day cells are skipped, so 8 hours on days 2 and 3 read
        // "Иванов Пётр Сергеевич|Смена №1|2=8 3=8|16".
        ui::Grid& g = sheet().DBGridEh1;
        Rows out;
        for (int r = 0; r < g.rowCount(); ++r) {
            std::string days;
            for (size_t c = 2; c + 1 < g.columns.size(); ++c)
                if (!g.cellText(r, int(c)).empty())
                    days += (days.empty() ? "" : " ") + g.columns[c].title + "=" + g.cellText(r, int(c));
            out.push_back(g.cellText(r, 0) + "|" + g.cellText(r, 1) + "|" + days + "|" +
                          g.cellText(r, int(g.columns.size()) - 1));
        }
        return out;
    }
    // The days whose columns are shaded.
    std::vector<int> shadedDays() {
        std::vector<int> out;
        for (auto& c : sheet().DBGridEh1.columns)
            if (c.background) out.push_back(std::stoi(c.title));
        return out;
    }
};

TEST_F(HoursSheet, OpensFromTheMenuAtThisMonthForEveryDepartment) {
    DateTime today = DateTime::today();
    sheetRow(40, 1, today.month, today.year, {{today.day, 8}});
    inSheet([&] {
        EXPECT_EQ(sheet().caption(), "Табель по времени (72)");
        EXPECT_EQ(sheet().month(), today.month);
        EXPECT_EQ(sheet().year(), today.year);
        EXPECT_EQ(sheet().LCB_department.text(), "Все");
        // Three fixed columns (name, shift, total) plus one per day: 34 for a 31-day month.
        EXPECT_EQ(sheet().DBGridEh1.columns.size(), 3u + daysInMonth(today.year, today.month));
        EXPECT_EQ(brief(), (Rows{"Иванов Пётр Сергеевич|Смена №1|" + std::to_string(today.day) + "=8|8",
                                 "Итого||" + std::to_string(today.day) + "=8|8"}));
    });
    // Checked after showModal returns: closing the sheet must also close its query.
    EXPECT_FALSE(sheet().h_tabel.isActive());
}

struct MonthCase {
    const char* name;
    int year, month;
    int days;
    std::vector<int> weekends;
    // Of a row with 1 hour on day 1, 2 on the last day and 4 in d31 (6 there when d31 is the
    // last day).
    const char* total;
};
// Lets gtest name a case by its name instead of a byte dump of the struct.
void PrintTo(const MonthCase& c, std::ostream* os) { *os << c.name; }

class HoursSheetMonth : public HoursSheet, public ::testing::WithParamInterface<MonthCase> {};

TEST_P(HoursSheetMonth, HasAColumnADayWithTheWeekendsShaded) {
    const MonthCase& m = GetParam();
    // d31 of a shorter month is a cell nobody should have written: it is neither shown nor counted.
    if (m.days < 31)
        sheetRow(40, 1, m.month, m.year, {{1, 1}, {m.days, 2}, {31, 4}});
    else
        sheetRow(40, 1, m.month, m.year, {{1, 1}, {31, 6}});
    inSheet([&] {
        choose(m.year, monthName(m.month).c_str());
        Rows expected{"Фамилия И.О.", "Смена"};
        for (int d = 1; d <= m.days; ++d) expected.push_back(std::to_string(d));
        expected.push_back("Итого");
        EXPECT_EQ(titles(sheet().DBGridEh1), expected);
        EXPECT_EQ(shadedDays(), m.weekends);
        ASSERT_EQ(sheet().DBGridEh1.rowCount(), 2);
        EXPECT_EQ(brief().front(), "Иванов Пётр Сергеевич|Смена №1|1=1 " + std::to_string(m.days) +
                                       (m.days == 31 ? "=6|" : "=2|") + m.total);
    });
}

INSTANTIATE_TEST_SUITE_P(Months, HoursSheetMonth, ::testing::Values(
    MonthCase{"February2026", 2026, 2, 28, {1, 7, 8, 14, 15, 21, 22, 28}, "3"},
    MonthCase{"LeapFebruary2024", 2024, 2, 29, {3, 4, 10, 11, 17, 18, 24, 25}, "3"},
    MonthCase{"April2026", 2026, 4, 30, {4, 5, 11, 12, 18, 19, 25, 26}, "3"},
    MonthCase{"March2026", 2026, 3, 31, {1, 7, 8, 14, 15, 21, 22, 28, 29}, "7"}),
    [](const auto& info) { return std::string(info.param.name); });

// Six March 2026 rows over five workers and three shifts, plus a February row and a 2025 row that
// the chosen month and year must keep out.
TEST_F(HoursSheet, ARowPerWorkerAndShiftInRussianOrderWithDayTotals) {
    sheetRow(40, 1, 3, 2026, {{2, 8}, {3, 8}});
    sheetRow(40, 4, 3, 2026, {{3, 2}});
    sheetRow(41, 2, 3, 2026, {{2, 7}});
    sheetRow(42, 1, 3, 2026, {{5, 8}});
    sheetRow(44, 1, 3, 2026, {{4, 6}});
    sheetRow(45, 3, 3, 2026, {{31, 4}});
    sheetRow(41, 1, 2, 2026, {{2, 5}});  // another month
    sheetRow(40, 1, 3, 2025, {{2, 9}});  // another year
    inSheet([&] {
        choose(2026, "Март");
        // Rows sort in Russian alphabetical order, Ёлкин between Белов and Иванов, although Ё
        // precedes every other capital in Unicode. The total row sums per day: day 2 is 8 + 7 =
        // 15, day 3 is 8 + 2 = 10, and 4 + 6 + 16 + 2 + 7 + 8 = 43.
        EXPECT_EQ(brief(), (Rows{"Белов Денис Олегович|Смена №3|31=4|4",
                                 "Ёлкин Павел Андреевич|Смена №1|4=6|6",
                                 "Иванов Пётр Сергеевич|Смена №1|2=8 3=8|16",
                                 "Иванов Пётр Сергеевич|Переработка|3=2|2",
                                 "Петров Иван Ильич|Смена №2|2=7|7",
                                 "Сидорова Анна Ивановна|Смена №1|5=8|8",
                                 "Итого||2=15 3=10 4=6 5=8 31=4|43"}));

        sheet().LCB_department.choose("Цех №2");
        EXPECT_EQ(brief(), (Rows{"Сидорова Анна Ивановна|Смена №1|5=8|8", "Итого||5=8|8"}));
        sheet().LCB_department.choose("Склад сырья");  // nobody works there: no rows, no total
        EXPECT_EQ(sheet().DBGridEh1.rowCount(), 0);
        sheet().LCB_department.choose("Все");
        EXPECT_EQ(sheet().DBGridEh1.rowCount(), 7);

        // Only the year changes; the month stays March, so just the March 2025 row is left.
        sheet().ComboBox2.choose("2025");
        EXPECT_EQ(brief(), (Rows{"Иванов Пётр Сергеевич|Смена №1|2=9|9", "Итого||2=9|9"}));
    });
}

// Both changes happen after the sheet has loaded; Button1 must re-read the edited hours and the
// new worker's row.
TEST_F(HoursSheet, ShowAgainReadsWhatOthersSavedMeanwhile) {
    sheetRow(40, 1, 3, 2026, {{2, 8}});
    inSheet([&] {
        choose(2026, "Март");
        db->exec("update accounts_dep.h_tabel set d2 = 10");
        sheetRow(41, 1, 3, 2026, {{6, 3}});
        sheet().Button1.click();
        EXPECT_EQ(brief(), (Rows{"Иванов Пётр Сергеевич|Смена №1|2=10|10", "Петров Иван Ильич|Смена №1|6=3|3",
                                 "Итого||2=10 6=3|13"}));
    });
}

TEST_F(HoursSheet, PrintsTheMonthOnALandscapePageWithTheWeekendsGrey) {
    sheetRow(40, 1, 3, 2026, {{2, 8}, {7, 4}});
    sheetRow(41, 4, 3, 2026, {{2, 3}});
    inSheet([&] {
        choose(2026, "Март");
        sheet().LCB_department.choose("Цех №1");
        ui::Printout p;
        ASSERT_TRUE(sheet().printout(p));
        EXPECT_EQ(p.title, "Табель по времени за март 2026 г.");
        EXPECT_EQ(p.heading, (Rows{"Подразделение: Цех №1"}));
        // Two fixed columns, 31 days and the total make 34.
        ASSERT_EQ(p.columns.size(), 34u);
        EXPECT_EQ(p.columns[0].title, "Фамилия И.О.");
        EXPECT_EQ(p.columns[2].title, "1");
        EXPECT_EQ(p.columns[33].title, "Итого");
        // 1, 7, 8, … March; day d is column d + 1
        EXPECT_EQ(p.shadedColumns, (std::set<int>{2, 8, 9, 15, 16, 22, 23, 29, 30}));
        EXPECT_EQ(p.orientation, ui::Printout::Orientation::Landscape);
        EXPECT_TRUE(p.fitToWidth);
        ASSERT_EQ(p.rows.size(), 2u);
        // The first row in full: empty strings on days without hours and 12 = 8 + 4 as its total.
        Rows first(p.rows[0].begin(), p.rows[0].end());
        Rows expected{"Иванов Пётр Сергеевич", "Смена №1"};
        for (int d = 1; d <= 31; ++d) expected.push_back(d == 2 ? "8" : d == 7 ? "4" : "");
        expected.push_back("12");
        EXPECT_EQ(first, expected);
        EXPECT_EQ(p.rows[1][1], "Переработка");
        ASSERT_EQ(p.total.size(), 34u);
        EXPECT_EQ(p.total[0], "Итого");
        // Total index d + 1 is day d: index 3 is day 2, 8 + 3 = 11, and index 33 is 12 + 3 = 15.
        EXPECT_EQ(p.total[3], "11");
        EXPECT_EQ(p.total[33], "15");
    });
}

} // namespace
} // namespace velt
