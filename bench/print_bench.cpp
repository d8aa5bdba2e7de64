// Figures of printing: a printout laid out and written as PDF, against the bare cost of
// putting the same texts on a PDF page with no layout at all.
#include <QDir>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include "bench/bench.h"
#include "qt/print_layout.h"
#include "ui/printout.h"

namespace velt::bench {

namespace {

// A month's time sheet: name, shift, 31 days and the total for each person.
ui::Printout monthSheet(int people) {
    ui::Printout p;
    p.title = "Табель учёта рабочего времени за март 2026";
    p.orientation = ui::Printout::Orientation::Landscape;
    p.columns.push_back({"Ф.И.О.", ui::Align::Left, 0});
    p.columns.push_back({"Смена", ui::Align::Center, 0});
    for (int d = 1; d <= 31; ++d) p.columns.push_back({std::to_string(d), ui::Align::Right, 0});
    p.columns.push_back({"Итого", ui::Align::Right, 0});
    for (int i = 0; i < people; ++i) {
        std::vector<std::string> row{"Работник " + std::to_string(i + 1), "1"};
        for (int d = 1; d <= 31; ++d) row.push_back(d % 7 >= 5 ? "" : "11,5");
        row.push_back("264,5");
        p.rows.push_back(row);
    }
    p.total = std::vector<std::string>(p.columns.size());
    p.total[0] = "Итого";
    return p;
}

// A receipt order of many lines, over pages.
ui::Printout longOrder(int lines) {
    ui::Printout p;
    p.title = "Приходный ордер № 1 от 01.12.2026";
    p.columns = {{"№ п/п", ui::Align::Right}, {"ТМЦ", ui::Align::Left}, {"Ед. изм.", ui::Align::Left},
                 {"Кол-во", ui::Align::Right}, {"Цена", ui::Align::Right}, {"Сумма", ui::Align::Right}};
    for (int i = 1; i <= lines; ++i)
        p.rows.push_back({std::to_string(i), "Лист горячекатаный 2 мм № " + std::to_string(i), "кг", "10", "5,00", "50,00"});
    p.total = {"", "Итого", "", "", "", "0,00"};
    return p;
}

// Every text of the printout drawn once in a grid of fixed cells, pages cut every 40 rows.
void bareTexts(const ui::Printout& p, const QString& path) {
    QPdfWriter writer(path);
    QPainter painter(&writer);
    painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 7));
    double cellW = double(writer.width()) / double(p.columns.size()), cellH = writer.height() / 45.0;
    int onPage = 0;
    for (const auto& row : p.rows) {
        if (onPage == 40) {
            writer.newPage();
            onPage = 0;
        }
        for (size_t c = 0; c < row.size(); ++c)
            painter.drawText(QRectF(c * cellW, onPage * cellH, cellW, cellH), Qt::AlignLeft, QString::fromStdString(row[c]));
        ++onPage;
    }
}

void measure(const char* name, const ui::Printout& p, const QTemporaryDir& dir) {
    QString ours = dir.filePath(QStringLiteral("ours.pdf")), base = dir.filePath(QStringLiteral("base.pdf"));
    double oursMs = median(5, [&] { qt::writePdfFile(p, ours); });
    double baseMs = median(5, [&] { bareTexts(p, base); });
    report(name, oursMs, baseMs);
}

} // namespace

void printBenchmarks() {
    QTemporaryDir dir;
    measure("print_month_sheet_60", monthSheet(60), dir);
    measure("print_receipt_order_500", longOrder(500), dir);
}

} // namespace velt::bench
