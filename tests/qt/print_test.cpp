// Printouts on paper: PDF files written by the renderer and read back with poppler's
// pdftotext and pdfinfo, as anyone opening the file would read them.
#include <gtest/gtest.h>

#include <QAction>
#include <QGuiApplication>
#include <QPrintPreviewWidget>
#include <QScreen>
#include <QApplication>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/forms.h"
#include "data/data_module.h"
#include "orders/receipt_order_print.h"
#include "qt/print_layout.h"
#include "qt/print_preview.h"
#include "qt/qt_driver.h"
#include "sales/shipping_request_print.h"
#include "supply/purchase_request_print.h"
#include "tests/orders/stock_fixture.h"
#include "tests/sales/shipping_fixture.h"
#include "tests/supply/supply_fixture.h"
#include "tests/support/app_fixture.h"
#include "ui/application.h"

namespace velt {
namespace {

// Runs the command through the shell and returns its standard output, read in chunks until fread
// returns 0. If popen fails the result is empty, so callers see missing text or -1 pages instead
// of an exception. The exit status is ignored.
std::string output(const std::string& command) {
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return out;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    ::pclose(pipe);
    return out;
}

// Single quotes keep a path with spaces as one shell word.
std::string quoted(const QString& path) { return "'" + path.toStdString() + "'"; }

// The text of pages first…last (0: to the end).
std::string pdfText(const QString& path, int first = 1, int last = 0) {
    // -f is always given, and -l only when last is positive, so 0 reads to the end. For example,
    // first 3 and last 3 give " -f 3 -l 3". -layout keeps a row's cells on one line. stderr is
    // merged into the output so tool errors show in failure messages.
    std::string range = " -f " + std::to_string(first) + (last > 0 ? " -l " + std::to_string(last) : "");
    return output("pdftotext -layout" + range + " " + quoted(path) + " - 2>&1");
}

int pdfPages(const QString& path) {
    std::string info = output("pdfinfo " + quoted(path) + " 2>&1");
    // Gives -1 when pdfinfo prints no "Pages:" line, for example when the file is missing.
    auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(QString::fromStdString(info));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// A word as pdftotext places it on a page (points).
struct Word {
    // Page number counted from 1 in the order the page tags appear.
    int page;
    double pageWidth, xMin, xMax;
    std::string text;
};

std::vector<Word> pdfWords(const QString& path) {
    // -bbox prints markup with page tags and one box per word. stderr is dropped so warnings do
    // not mix into the parsed text.
    QString html = QString::fromStdString(output("pdftotext -bbox " + quoted(path) + " - 2>/dev/null"));
    std::vector<Word> words;
    // Group 1 matches a page tag's width. Groups 2 to 4 match a word's xMin, xMax and text. The y
    // values are matched but not kept.
    static const QRegularExpression tag(
        QStringLiteral("<page width=\"([\\d.]+)\"|<word xMin=\"([\\d.]+)\" yMin=\"[\\d.]+\" xMax=\"([\\d.]+)\""
                       " yMax=\"[\\d.]+\">([^<]*)</word>"));
    int page = 0;
    double width = 0;
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        auto m = it.next();
        // A page tag moves the counter and width on, so each following word is given that page.
        // The text is kept raw from the markup, without entity decoding.
        if (!m.captured(1).isEmpty()) {
            ++page;
            width = m.captured(1).toDouble();
        } else {
            words.push_back({page, width, m.captured(2).toDouble(), m.captured(3).toDouble(), m.captured(4).toStdString()});
        }
    }
    return words;
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// ---- The documents, from a test database to a PDF ----

struct DocumentCase {
    // The fixture's SQL is run before connecting. The three strings must appear in the printed
    // text.
    const char* name;
    const char* fixture;
    std::function<std::optional<ui::Printout>(Connection&)> printout;
    const char* title;
    const char* product;
    const char* total;
};

// gtest finds PrintTo through argument-dependent lookup, so failures name the case instead of
// dumping its bytes.
void PrintTo(const DocumentCase& c, std::ostream* os) { *os << c.name; }

class DocumentPdf : public test::AppTest, public ::testing::WithParamInterface<DocumentCase> {};

// Each document is built from its fixture data through the data module's connection. It must fit
// one page, numbered 1 of 1, with its title, a product line and the total.
TEST_P(DocumentPdf, ShowsTitleLinesAndTotalInReadableCyrillic) {
    const DocumentCase& c = GetParam();
    db->exec(c.fixture);
    connectAsUser();
    auto printout = c.printout(forms->DataModule6->ADO_DB);
    ASSERT_TRUE(printout);
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("document.pdf"));
    EXPECT_EQ(qt::writePdfFile(*printout, path), 1);
    EXPECT_EQ(pdfPages(path), 1);
    std::string text = pdfText(path);
    EXPECT_TRUE(contains(text, c.title)) << text;
    EXPECT_TRUE(contains(text, c.product)) << text;
    EXPECT_TRUE(contains(text, c.total)) << text;
    EXPECT_TRUE(contains(text, "Итого")) << text;
    EXPECT_TRUE(contains(text, "Стр. 1 из 1")) << text;
}

// The last argument uses each case's name as the test name suffix.
INSTANTIATE_TEST_SUITE_P(
    Documents, DocumentPdf,
    ::testing::Values(
        DocumentCase{"receipt_order", test::kStockPlant,
                     [](Connection& c) { return ReceiptOrderPrintout(c, 160); },
                     "Приходный ордер № 160 от 02.03.2026", "Труба 20х20", "150,00"},
        DocumentCase{"purchase_request", test::kSupplyPlant,
                     [](Connection& c) { return PurchaseRequestPrintout(c, 300); },
                     "Заявка на закупку № 300 от 01.03.2026", "Эмаль RAL 5005", "750,00"},
        DocumentCase{"shipping_request", test::kShippingRequests,
                     [](Connection& c) { return ShippingRequestPrintout(c, 90); },
                     "Заявка на отгрузку № 90 от 02.03.2026", "Рама сварная", "1952,00"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Layout ----

std::string sheetTotal(int people) { return QString::number(people * 356.5).replace('.', ',').toStdString(); }

// A month's time sheet: name, shift, 31 days and the total, weekends shaded.
ui::Printout monthSheet(int people, bool fit) {
    ui::Printout p;
    p.title = "Табель учёта рабочего времени за март 2026";
    p.heading = {"Подразделение: Цех №1"};
    p.orientation = ui::Printout::Orientation::Landscape;
    p.fitToWidth = fit;
    p.columns.push_back({"Ф.И.О.", ui::Align::Left, 0});
    p.columns.push_back({"Смена", ui::Align::Center, 0});
    // Columns are: name at 0, shift at 1, day d at d + 1, and the total at 33. A day is shaded
    // when (d + 6) % 7 is 5 or 6. Day 6 gives 12 % 7 = 5 and day 7 gives 6, so they are shaded;
    // day 8 gives 0 and is not. This shades days 6, 7, 13, 14, 20, 21, 27 and 28.
    for (int d = 1; d <= 31; ++d) {
        p.columns.push_back({std::to_string(d), ui::Align::Right, 0});
        if ((d + 6) % 7 >= 5) p.shadedColumns.insert(int(p.columns.size()) - 1);
    }
    p.columns.push_back({"Итого", ui::Align::Right, 0});
    for (int i = 0; i < people; ++i) {
        // Long names make the first column wide, so 35 columns need shrinking or bands to fit.
        std::vector<std::string> row{"Работникова-Сменная Александра " + std::to_string(i + 1), "1"};
        for (int d = 1; d <= 31; ++d) row.push_back("11,5");
        row.push_back("356,5");
        p.rows.push_back(row);
    }
    // The total row has one cell per column. All are empty except the label and the sum, which is
    // 356.5 per person: 20 people give "7130" and 3 give "1069,5".
    p.total = std::vector<std::string>(p.columns.size());
    p.total[0] = "Итого";
    p.total.back() = sheetTotal(people);
    p.footer = {"Табельщик ______________________"};
    return p;
}

class Printing : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString file(const char* name) { return dir.filePath(QString::fromLatin1(name)); }
};

TEST_F(Printing, AMonthOfDaysFitsOneLandscapePageWidth) {
    QString path = file("sheet.pdf");
    // writePdfFile returns the number of pages it wrote, which the tests compare with pdfinfo.
    EXPECT_EQ(qt::writePdfFile(monthSheet(20, true), path), 1);
    EXPECT_EQ(pdfPages(path), 1);
    std::string text = pdfText(path, 1, 1);
    EXPECT_TRUE(contains(text, sheetTotal(20))) << text;
    // Every word lies on the page, the last day's column and the total included.
    bool day31 = false, total = false;
    for (const Word& w : pdfWords(path)) {
        ASSERT_EQ(w.page, 1);
        // A width over 800 points marks landscape without assuming a paper size.
        EXPECT_GT(w.pageWidth, 800) << "landscape";
        // A word whose right edge stays within the page width was not cut off at the right.
        EXPECT_LE(w.xMax, w.pageWidth) << w.text;
        day31 = day31 || w.text == "31";
        total = total || w.text == sheetTotal(20);
    }
    EXPECT_TRUE(day31);
    EXPECT_TRUE(total);
}

TEST_F(Printing, ATableTooWideToShrinkGoesOnInBandsLedByItsFirstColumn) {
    QString path = file("bands.pdf");
    // With no shrinking and a portrait page, the 35 columns cannot fit. Each page band must repeat
    // the name column, and the total column, which is last, ends up on the last page.
    ui::Printout sheet = monthSheet(3, false);
    sheet.orientation = ui::Printout::Orientation::Portrait;
    int pages = qt::writePdfFile(sheet, path);
    ASSERT_GT(pages, 1);
    EXPECT_EQ(pdfPages(path), pages);
    for (int page = 1; page <= pages; ++page) {
        std::string text = pdfText(path, page, page);
        EXPECT_TRUE(contains(text, "Ф.И.О.")) << page;
        EXPECT_TRUE(contains(text, "Работникова-Сменная")) << page;
    }
    for (const Word& w : pdfWords(path)) EXPECT_LE(w.xMax, w.pageWidth) << w.text << " on page " << w.page;
    EXPECT_TRUE(contains(pdfText(path, pages, pages), sheetTotal(3)));
}

TEST_F(Printing, ALongTableRepeatsItsTitlesAndNumbersItsPages) {
    ui::Printout p;
    p.title = "Приходный ордер № 7 от 01.12.2026";
    p.columns = {{"№ п/п", ui::Align::Right}, {"ТМЦ", ui::Align::Left}, {"Кол-во", ui::Align::Right}};
    // 150 rows force at least three pages. The title must print only on page 1 and the signature
    // footer only on the last page.
    for (int i = 1; i <= 150; ++i) p.rows.push_back({std::to_string(i), "Позиция " + std::to_string(i), "1"});
    p.total = {"", "Итого", "150"};
    p.footer = {"Сдал ______________________            Принял ______________________"};
    QString path = file("long.pdf");
    int pages = qt::writePdfFile(p, path);
    ASSERT_GE(pages, 3);
    ASSERT_EQ(pdfPages(path), pages);
    std::string of = " из " + std::to_string(pages);
    for (int page = 1; page <= pages; ++page) {
        std::string text = pdfText(path, page, page);
        EXPECT_TRUE(contains(text, "Кол-во")) << page;
        EXPECT_TRUE(contains(text, "Стр. " + std::to_string(page) + of)) << text;
        EXPECT_EQ(contains(text, "Приходный ордер № 7"), page == 1) << page;
        EXPECT_EQ(contains(text, "Сдал"), page == pages) << page;
    }
    // Every line printed once, in order.
    std::string all = pdfText(path);
    size_t at = 0;
    for (int i = 1; i <= 150; ++i) {
        // Each search starts at the previous match, which checks the order. The trailing space
        // stops "Позиция 15" from matching inside "Позиция 150".
        size_t next = all.find("Позиция " + std::to_string(i) + " ", at);
        ASSERT_NE(next, std::string::npos) << i;
        at = next;
    }
}

TEST_F(Printing, AFileThatCannotBeWrittenIsAnError) {
    ui::Printout p;
    p.title = "Заявка на закупку № 1 от 01.12.2026";
    // The parent folder does not exist, so the write must throw instead of returning a page count.
    EXPECT_THROW(qt::writePdfFile(p, file("no-such-folder/x.pdf")), std::runtime_error);
}

// A report of two tables (the summary: the workers, then the chosen worker's products) prints
// both, each with what it covers, its pages numbered through the document.
TEST_F(Printing, AReportPrintsEachOfItsTablesWithItsParameters) {
    ui::Printout p;
    p.title = "Сводный отчет за период с 01.03.2026 по 31.03.2026";
    p.heading = {"Подразделение: Цех №1", "Работник: Все"};
    p.columns = {{"Фамилия И.О."}, {"Итого (р.)", ui::Align::Right}};
    p.rows = {{"Кузнецов А. П.", "250,00"}};
    ui::Printout items;
    items.title = "Изделия за период с 01.03.2026 по 31.03.2026";
    items.heading = {"Работник: Кузнецов А. П."};
    items.columns = {{"Марка изделия"}, {"Расценка", ui::Align::Right}};
    items.rows = {{"Кронштейн", "12,50"}};
    p.sections.push_back(items);
    QString path = file("summary.pdf");
    // The added section prints on its own page after the main table, with its own title and
    // heading. Page numbers run through both.
    EXPECT_EQ(qt::writePdfFile(p, path), 2);
    std::string first = pdfText(path, 1, 1), second = pdfText(path, 2, 2);
    EXPECT_TRUE(contains(first, "Подразделение: Цех №1")) << first;
    EXPECT_TRUE(contains(first, "Кузнецов А. П.")) << first;
    EXPECT_TRUE(contains(first, "Стр. 1 из 2")) << first;
    EXPECT_TRUE(contains(second, "Изделия за период с 01.03.2026 по 31.03.2026")) << second;
    EXPECT_TRUE(contains(second, "Работник: Кузнецов А. П.")) << second;
    EXPECT_TRUE(contains(second, "Кронштейн")) << second;
    EXPECT_TRUE(contains(second, "12,50")) << second;
    EXPECT_TRUE(contains(second, "Стр. 2 из 2")) << second;
}

// ---- The preview ----

TEST_F(Printing, ThePreviewOpensTallAndFittedToThePageWidth) {
    qt::PrintPreview preview(monthSheet(2, true));
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // The preview opens at between three quarters and all of the available screen height, zoomed
    // to fit the page width.
    EXPECT_GE(preview.height(), area.height() * 3 / 4);
    EXPECT_LE(preview.height(), area.height());
    auto* pages = preview.findChild<QPrintPreviewWidget*>();
    ASSERT_NE(pages, nullptr);
    EXPECT_EQ(pages->zoomMode(), QPrintPreviewWidget::FitToWidth);
}

TEST_F(Printing, ThePreviewIsTitledByThePrintoutAndSavesAPdf) {
    ui::Printout p = monthSheet(2, true);
    qt::PrintPreview preview(p);
    EXPECT_EQ(preview.windowTitle(), QString::fromStdString(p.title));
    // Save to PDF is offered in the toolbar, and savePdf writes a file with the printout's title
    // in it.
    ASSERT_NE(preview.savePdfAction(), nullptr);
    EXPECT_EQ(preview.savePdfAction()->text(), QStringLiteral("Сохранить в PDF…"));
    auto* bar = preview.findChild<QToolBar*>();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->actions().contains(preview.savePdfAction()));
    QString path = file("saved.pdf");
    EXPECT_TRUE(preview.savePdf(path));
    EXPECT_TRUE(contains(pdfText(path), "Табель учёта рабочего времени за март 2026"));
}

class Sheet : public ui::Form {
public:
    Sheet() : Form("TSheet", "Табель") {}
    // Always fills out with a one-person sheet and returns true.
    bool printout(ui::Printout& out) const override {
        out = monthSheet(1, true);
        return true;
    }
};

TEST_F(Printing, TheQtDriverShowsThePreviewOverTheWindow) {
    // The application is reset before and after, and the driver is cleared before the local driver
    // is destroyed, so no driver is left behind for later tests.
    ui::Application::instance().reset();
    qt::QtDriver driver;
    ui::Application::instance().setDriver(&driver);
    Sheet sheet;
    QString shown;
    // printPreview shows a modal dialog and does not return until it closes. The zero-delay timer
    // fires inside that dialog's event loop, reads its title and rejects it, which lets
    // printPreview return.
    QTimer::singleShot(0, [&] {
        if (auto* preview = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget())) {
            shown = preview->windowTitle();
            preview->reject();
        }
    });
    ui::Application::instance().printPreview(sheet);
    ui::Application::instance().setDriver(nullptr);
    ui::Application::instance().reset();
    EXPECT_EQ(shown, QStringLiteral("Табель учёта рабочего времени за март 2026"));
}

} // namespace
} // namespace velt
