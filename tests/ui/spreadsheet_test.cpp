/*
 * Tests the grid's export to an xlsx workbook. exportToSpreadsheet asks the driver for a file name
 * and writes the visible columns and the rows the grid shows, in its order and filter. Each cell
 * is typed and formatted by its column, and a file that cannot be written is reported by its name.
 * The export scenario command does the same with the file given in the script. Each test reads the
 * result back with test::readSpreadsheet from a TempFolder that the fixture deletes.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "data/query.h"
#include "tests/support/dispatch_fixture.h"
#include "tests/support/spreadsheet_reader.h"
#include "ui/script_driver.h"
#include "ui/spreadsheet.h"

namespace velt {
namespace {

namespace fs = std::filesystem;

// A folder of the test's own, gone with it.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "velt-export-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in place, so it needs the string's writable buffer. On
        // failure the constructor throws and no folder exists.
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    // Removes the folder together with whatever the test wrote into it.
    ~TempFolder() { fs::remove_all(path_); }
    // folder / "" gives the folder itself with a trailing separator, which the emptiness and
    // listing checks use.
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }

private:
    fs::path path_;
};

// A 100-character note, so the width cap of 60 can be checked.
const std::string kLongNote(100, 'x');

// Every kind of value a list shows, with a hidden column and one without a field.
class StockSheet : public ui::Form {
public:
    // Row 1 fills every kind of value. Row 2 mixes nulls with characters that need escaping. Row 3
    // holds a date before the spreadsheet calendar and 1e-7. Besides these, there is a hidden
    // column and a column whose field does not exist.
    explicit StockSheet(Connection& c)
        : Form("TSheet", "Остатки: склад/цех"),
          rows(c, "rows",
               "select * from (values"
               " (1, 'Лист стальной «Ст3» 2 мм', 1234.5::numeric(15,4), 3.125::numeric(15,4), date '2026-03-05',"
               "  timestamp '2026-03-05 14:30:15', true, 0.1::float8, 'коротко', 'скрытое'),"
               " (2, 'Краска & лак <синяя>', -0.004, null, null, timestamp '2026-03-06 00:00:00', false, null,"
               "  '" + kLongNote + "', 'x'),"
               " (3, null, 7, 10, date '1899-12-31', null, null, 1e-7, null, 'y')"
               ") as t(id, marka, price, qty, d_in, d_time, flag, f, note, hidden) order by id") {
        Grid.setDataset(&rows);
        Grid.setColumns({
            {.title = "№", .field = "id"},
            {.title = "Марка", .field = "marka"},
            {.title = "Цена", .field = "price", .align = ui::Align::Right, .decimals = 2},
            {.title = "Кол-во", .field = "qty"},
            {.title = "Дата", .field = "d_in"},
            {.title = "Время", .field = "d_time"},
            {.title = "Готово", .field = "flag", .align = ui::Align::Center, .checkBox = true},
            {.title = "f", .field = "f"},
            {.title = "Скрыто", .field = "hidden", .visible = false},
            {.title = "Примечание", .field = "note"},
            {.title = "Нет поля", .field = "no_such"},
        });
        rows.open();
    }
    Query rows;
    ui::Grid& Grid = add<ui::Grid>("DBGridEh1");
};

class Spreadsheet : public test::DispatchTest {
protected:
    // Exports through the grid's own command, the driver answering `path`.
    void exportTo(StockSheet& form, const std::string& path) {
        // The queued path is what the driver returns to the save question. An empty path is taken
        // as a cancelled question.
        driver.answerSaveFile(path);
        shown(form, [&] { form.Grid.exportToSpreadsheet(); });
    }
    TempFolder folder;
};

TEST_F(Spreadsheet, EachColumnIsWrittenAsTheKindOfValueItShows) {
    StockSheet form(dm->ADO_DB);
    std::string path = folder / "остатки.xlsx";
    exportTo(form, path);
    EXPECT_TRUE(driver.messages.empty()) << driver.lastMessage().text;
    ASSERT_EQ(driver.saveFileQuestions.size(), 1u);
    EXPECT_EQ(driver.saveFileQuestions[0].caption, "Экспорт в Excel");
    // The suggested name is the caption with ':' and '/' replaced by '_'.
    EXPECT_EQ(driver.saveFileQuestions[0].suggestedName, "Остатки_ склад_цех.xlsx");
    EXPECT_EQ(driver.saveFileQuestions[0].filter, "Книга Excel (*.xlsx)");
    EXPECT_FALSE(driver.busy);
    // Two changes: the busy cursor goes on before writing and off afterwards.
    EXPECT_EQ(driver.busyChanges, 2) << "the busy cursor while writing";

    auto sheet = test::readSpreadsheet(path);
    EXPECT_EQ(sheet.title, "Остатки_ склад_цех");
    EXPECT_EQ(sheet.frozen, "A2") << "the titles stay in view";
    // One title row plus three data rows. Of the 11 columns the hidden one is dropped, which
    // leaves 10, with "Нет поля" in J holding only its title.
    EXPECT_EQ(sheet.maxRow, 4);
    EXPECT_EQ(sheet.maxColumn, 10) << "the hidden column is left out";

    const std::vector<std::string> titles = {"№", "Марка", "Цена", "Кол-во", "Дата", "Время", "Готово", "f", "Примечание", "Нет поля"};
    for (size_t i = 0; i < titles.size(); ++i) {
        // 'A' + i gives the right letter for up to 26 columns; ten are checked here.
        std::string at = std::string(1, char('A' + i)) + "1";
        EXPECT_EQ(sheet.cells[at].value, titles[i]) << at;
        EXPECT_EQ(sheet.cells[at].type, "s") << at;
        EXPECT_TRUE(sheet.cells[at].bold) << at;
    }

    struct Expected {
        const char* at;
        const char* type;
        const char* format;
        std::string value;
    };
    // The format follows the column: C has decimals = 2, so 0.00, and the value stays 1234.5. D
    // declares no decimals, so 3.125 gets 0.000 and 10 gets 0, and H gets 0.0 for 0.1 but General
    // for 1e-07. A midnight timestamp in F3 is formatted as a date alone, and a null flag in G4 is
    // written as False.
    const Expected cells[] = {
        {"A2", "n", "General", "1"},               // whole numbers as they are
        {"B2", "s", "General", "Лист стальной «Ст3» 2 мм"},
        {"C2", "n", "0.00", "1234.5"},              // the column's two decimals, the value in full
        {"D2", "n", "0.000", "3.125"},              // no decimals declared: as many as the value has
        {"E2", "d", "dd.mm.yyyy", "2026-03-05 00:00:00"},
        {"F2", "d", "dd.mm.yyyy hh:mm:ss", "2026-03-05 14:30:15"},
        {"G2", "b", "General", "True"},
        {"H2", "n", "0.0", "0.1"},
        {"I2", "s", "General", "коротко"},
        {"B3", "s", "General", "Краска & лак <синяя>"},
        {"C3", "n", "0.00", "-0.004"},
        {"F3", "d", "dd.mm.yyyy", "2026-03-06 00:00:00"},  // midnight shows as a date alone
        {"G3", "b", "General", "False"},
        {"I3", "s", "General", kLongNote},
        {"C4", "n", "0.00", "7"},
        {"D4", "n", "0", "10"},
        {"E4", "s", "General", "31.12.1899"},       // before Excel's calendar: the shown text
        {"G4", "b", "General", "False"},            // no value: the box shows no tick
        {"H4", "n", "General", "1e-07"},
    };
    for (const auto& c : cells) {
        auto it = sheet.cells.find(c.at);
        ASSERT_NE(it, sheet.cells.end()) << c.at;
        EXPECT_EQ(it->second.type, c.type) << c.at;
        EXPECT_EQ(it->second.format, c.format) << c.at;
        EXPECT_EQ(it->second.value, c.value) << c.at;
        EXPECT_FALSE(it->second.bold) << c.at;
    }
    // Nulls and the field that does not exist leave no cell at all.
    for (const char* empty : {"D3", "E3", "H3", "B4", "F4", "I4", "J2", "J3", "J4"})
        EXPECT_EQ(sheet.cells.count(empty), 0u) << empty << " has no value";

    // Widths follow the content: 24 characters plus a margin give 26, the 100-character note is
    // capped at 60, A is raised to a least width of 6, and J fits its bold title.
    EXPECT_NEAR(sheet.widths["B"], 26, 1) << "the longest name, 24 characters, and a margin";
    EXPECT_NEAR(sheet.widths["I"], 60, 1) << "a long note is capped";
    EXPECT_NEAR(sheet.widths["A"], 6, 1) << "a narrow column keeps a least width";
    EXPECT_NEAR(sheet.widths["J"], 11, 1) << "an empty column fits its bold title";
}

// A report's export: what it covers above the table, money with two decimals whatever the
// field, no column of buttons alone.
class ReportSheet : public ui::Form {
public:
    // A printout's title and heading go into A1 to A3, then a blank row, titles in A5 and data
    // from A6. The cellButton column is dropped.
    explicit ReportSheet(Connection& c)
        : Form("TReport", "Сводные отчеты (73)"),
          rows(c, "rows", "select * from (values ('Рама', 8700, 168.5176::numeric(15,4), 5.00::numeric(15,2)))"
                          " as t(marka, summa, cost, qty)") {
        Grid.setDataset(&rows);
        Grid.setColumns({{.title = "Марка", .field = "marka"},
                         {.title = "Сумма", .field = "summa"},
                         {.title = "Себес.", .field = "cost"},
                         {.title = "Кол-во", .field = "qty"},
                         {.title = "", .field = "", .cellButton = true}});
        rows.open();
    }
    bool printout(ui::Printout& out) const override {
        out.title = "Сводный отчет за период с 01.03.2026 по 31.03.2026";
        out.heading = {"Подразделение: Цех №1", "Работник: Все"};
        return true;
    }
    Query rows;
    ui::Grid& Grid = add<ui::Grid>("DBGridEh1");
};

TEST_F(Spreadsheet, AReportCarriesItsParametersAndMoneyItsTwoDecimals) {
    ReportSheet form(dm->ADO_DB);
    std::string path = folder / "отчет.xlsx";
    driver.answerSaveFile(path);
    shown(form, [&] { form.Grid.exportToSpreadsheet(); });
    ASSERT_EQ(driver.saveFileQuestions.size(), 1u);
    // The trailing "(73)" is removed from the suggested file name.
    EXPECT_EQ(driver.saveFileQuestions[0].suggestedName, "Сводные отчеты.xlsx");
    auto sheet = test::readSpreadsheet(path);
    EXPECT_EQ(sheet.cells["A1"].value, "Сводный отчет за период с 01.03.2026 по 31.03.2026");
    EXPECT_EQ(sheet.cells["A2"].value, "Подразделение: Цех №1");
    EXPECT_EQ(sheet.cells["A3"].value, "Работник: Все");
    EXPECT_EQ(sheet.cells.count("A4"), 0u) << "a blank row before the table";
    EXPECT_EQ(sheet.cells["A5"].value, "Марка");
    EXPECT_EQ(sheet.frozen, "A6") << "the titles stay in view";
    EXPECT_EQ(sheet.maxColumn, 4) << "the column of buttons is left out";
    // summa is an integer and cost has four decimals, yet both get 0.00, while qty, numeric(15,2)
    // holding 5.00, gets 0.
    EXPECT_EQ(sheet.cells["B6"].format, "0.00") << "a sum in whole roubles still shows kopecks";
    EXPECT_EQ(sheet.cells["B6"].value, "8700");
    EXPECT_EQ(sheet.cells["C6"].format, "0.00");
    EXPECT_EQ(sheet.cells["C6"].value, "168.5176") << "the value in full, shown rounded";
    EXPECT_EQ(sheet.cells["D6"].format, "0") << "pieces whole";
}

TEST_F(Spreadsheet, RowsGoInTheOrderAndSelectionTheGridShows) {
    StockSheet form(dm->ADO_DB);
    // A descending sort with id < 3 leaves rows 2 and 1 in that order, so maxRow is 3.
    form.rows.setSort("id DESC");
    form.rows.setFilter("id < 3");
    form.rows.setFiltered(true);
    std::string path = folder / "sorted.xlsx";
    exportTo(form, path);
    auto sheet = test::readSpreadsheet(path);
    EXPECT_EQ(sheet.maxRow, 3);
    EXPECT_EQ(sheet.cells["A2"].value, "2");
    EXPECT_EQ(sheet.cells["A3"].value, "1");
}

TEST_F(Spreadsheet, CancellingTheFileQuestionWritesNothing) {
    StockSheet form(dm->ADO_DB);
    // A cancelled question writes no file, shows no message and never turns on the busy cursor.
    exportTo(form, "");
    EXPECT_EQ(driver.saveFileQuestions.size(), 1u);
    EXPECT_TRUE(driver.messages.empty());
    EXPECT_EQ(driver.busyChanges, 0);
    EXPECT_TRUE(fs::is_empty(folder / ""));
}

TEST_F(Spreadsheet, AFileThatCannotBeWrittenIsReportedByItsName) {
    std::ofstream(folder / "file.txt") << "text";
    fs::create_directory(folder / "папка.xlsx");
    // A missing folder, a file used as a folder, and a folder already under the name. Each must
    // give one Stop message naming the path and the reason.
    const std::pair<std::string, std::string> cases[] = {
        {folder / "нет такой/список.xlsx", "папка не найдена"},
        {folder / "file.txt/список.xlsx", "часть пути не является папкой"},
        {folder / "папка.xlsx", "под этим именем находится папка"},
    };
    for (const auto& [path, why] : cases) {
        StockSheet form(dm->ADO_DB);
        driver.messages.clear();
        exportTo(form, path);
        ASSERT_EQ(driver.messages.size(), 1u) << path;
        EXPECT_EQ(driver.messages[0].caption, "Ошибка");
        EXPECT_EQ(driver.messages[0].icon, ui::Icon::Stop);
        EXPECT_EQ(driver.messages[0].text, "Не удалось записать файл \"" + path + "\": " + why);
        EXPECT_FALSE(driver.busy);
    }
    EXPECT_TRUE(fs::is_directory(folder / "папка.xlsx"));
    // Only file.txt and the folder made before the loop remain, so no failed export left a file
    // behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder / ""), fs::directory_iterator()), 2)
        << "nothing was left behind";
}

TEST_F(Spreadsheet, AScenarioExportsAGridToTheFileItNames) {
    StockSheet form(dm->ADO_DB);
    std::string path = folder / "из сценария.xlsx";
    // The export command gives the path directly and echoes a SAVE line with the question's
    // caption and suggested name.
    std::istringstream script("export TSheet.DBGridEh1 \"" + path + "\"\nclose TSheet\n");
    std::ostringstream out;
    ui::ScriptDriver scenario(script, out, "export.scn");
    ui::Application::instance().setDriver(&scenario);
    form.showModal();
    scenario.finish();
    EXPECT_EQ(out.str(), "SAVE Экспорт в Excel \"Остатки_ склад_цех.xlsx\": " + path + "\n");
    EXPECT_EQ(test::readSpreadsheet(path).cells["B2"].value, "Лист стальной «Ст3» 2 мм");

    std::istringstream missing("export TSheet.DBGridEh1\n");
    ui::ScriptDriver incomplete(missing, out, "export.scn");
    ui::Application::instance().setDriver(&incomplete);
    try {
        form.showModal();
        FAIL() << "an export without a file name runs";
    } catch (const ui::UiError& e) {
        EXPECT_EQ(std::string(e.what()), "export.scn:1: export TSheet.DBGridEh1: expected 2 argument(s)");
    }
}

TEST(SpreadsheetNames, CaptionsBecomeSheetAndFileNames) {
    struct Case {
        std::string caption, sheet, file;
    };
    const Case cases[] = {
        {"Потребность ТМЦ (59)", "Потребность ТМЦ (59)", "Потребность ТМЦ.xlsx"},  // without the window's number
        {"Отчёт (за год)", "Отчёт (за год)", "Отчёт (за год).xlsx"},
        {"Приход/расход: [цех]*?", "Приход_расход_ _цех___", "Приход_расход_ [цех]__.xlsx"},
        {"'Заявки'", "Заявки", "'Заявки'.xlsx"},
        {"Журнал сменных заданий по участкам цеха", "Журнал сменных заданий по участ", "Журнал сменных заданий по участкам цеха.xlsx"},
        {"", "Лист1", "Таблица.xlsx"},
        {"Отчёт \"А\" <B>|C.", "Отчёт \"А\" <B>|C.", "Отчёт _А_ _B__C.xlsx"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ui::sheetNameFor(c.caption), c.sheet) << c.caption;
        EXPECT_EQ(ui::spreadsheetFileNameFor(c.caption), c.file) << c.caption;
    }
}

} // namespace
} // namespace velt
