/*
 * Lays a ui::Printout out on pages and paints it to a paged device such as a PDF writer or
 * printer. A Layout measures everything in its constructor (the table's column widths and row
 * heights, the title and heading above it, the footer below) and then splits the table into pages,
 * band of columns by band; paint draws those pages afterwards. paintParts builds one Layout per
 * part (the printout, then each section) before painting any, so every page number can carry the
 * total. setUpPage fixes the page size and margins, which the Layout reads from the device, so it
 * comes first.
 */
#include "qt/print_layout.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <stdexcept>
#include <memory>
#include <vector>

#include "ui/printout.h"

namespace velt::qt {

namespace {

// DejaVu is installed with the client and covers Cyrillic; a PDF embeds it, so the text
// stays readable (and searchable) wherever the file goes.
constexpr const char* kFamily = "DejaVu Sans";
constexpr double kTitlePt = 14, kHeadingPt = 10, kCellPt = 9, kPageNumberPt = 8;
constexpr double kGridLinePt = 0.5;
// A text column sized by its content wraps beyond this many characters.
constexpr double kMaxTextColumnChars = 40;
// Background of the columns listed in the printout's shadedColumns.
const QColor kShade(225, 225, 225);

QString qs(const std::string& s) { return QString::fromStdString(s); }

QFont makeFont(double points, bool bold = false) {
    QFont f(QString::fromLatin1(kFamily));
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

int horizontalFlags(ui::Align align) {
    switch (align) {
    case ui::Align::Right: return Qt::AlignRight;
    case ui::Align::Center: return Qt::AlignHCenter;
    case ui::Align::Left: break;
    }
    return Qt::AlignLeft;
}

// The widest single word, the narrowest a column can be without breaking a word; 0 for empty or
// all-blank text.
double widestWord(const QFontMetricsF& fm, const QString& text) {
    double w = 0;
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) w = std::max(w, fm.horizontalAdvance(word));
    return w;
}

double wrappedHeight(const QFontMetricsF& fm, double width, const QString& text, int flags) {
    // Most cells hold one line; measuring the wrap is the dear part of laying a page out.
    if (text.isEmpty() || fm.horizontalAdvance(text) <= width) return fm.height();
    // Wider than the width: Qt wraps at word breaks inside a rectangle of that width and a
    // practically endless height, and the rectangle's height is that of all the lines.
    return fm.boundingRect(QRectF(0, 0, std::max(width, 1.0), 1e9), flags | Qt::TextWordWrap, text).height();
}

// The table in its own units (device pixels before the fit-to-width scale).
struct Table {
    // Fit-to-width factor applied by paintTable; below 1 only when fitToWidth shrinks a too-wide
    // table, e.g. 1200 px of columns on a 1000 px page gives 0.833.
    double scale = 1;
    // Cell padding (half the width of '0', 15% of a line's height) and the grid pen width, in
    // table units.
    double padX = 0, padY = 0, line = 0;
    std::vector<double> widths;
    std::vector<int> cellFlags;    // per column
    double headerHeight = 0;
    std::vector<double> heights;   // the rows, then the total row when there is one
    std::vector<std::vector<int>> bands;  // columns printed side by side, band after band
};

// What one page holds; the rows [first, end) of a band (end may take in the total row).
struct Page {
    // Only the first page starts with the title and heading.
    bool intro = false;
    // Index into Table::bands; -1 on a page holding only the footer.
    int band = -1;
    int first = 0, end = 0;
    // In device units: below the intro on the first page, 0 on later ones.
    double tableTop = 0;
    bool footer = false;
    double footerTop = 0;
};

// Keeps a reference to the printout, which must outlive it; measuring runs in the order table,
// intro and footer, pagination, since paginate reads what the first two compute.
class Layout {
public:
    Layout(QPaintDevice& device, const ui::Printout& printout)
        : p_(printout), cell_(makeFont(kCellPt)), bold_(makeFont(kCellPt, true)), title_(makeFont(kTitlePt, true)),
          heading_(makeFont(kHeadingPt)), pageNo_(makeFont(kPageNumberPt)), cellFm_(cell_, &device),
          boldFm_(bold_, &device), titleFm_(title_, &device), headingFm_(heading_, &device),
          pageNoFm_(pageNo_, &device), width_(device.width()), height_(device.height()),
          pointPx_(device.logicalDpiY() / 72.0) {
        measureTable();
        measureIntroAndFooter();
        paginate();
    }

    int pageCount() const { return int(pages_.size()); }

    // Pages numbered from `before` + 1 of `total`; a section after another starts a new page.
    void paint(QPainter& painter, QPagedPaintDevice& device, int before, int total) {
        for (size_t i = 0; i < pages_.size(); ++i) {
            // A part after another (before > 0) starts on a fresh page as well; the device is
            // already on its first page when painting begins.
            if (i > 0 || before > 0) device.newPage();
            const Page& page = pages_[i];
            if (page.intro) paintIntro(painter);
            if (page.band >= 0) paintTable(painter, page);
            if (page.footer) paintFooter(painter, page.footerTop);
            painter.setFont(pageNo_);
            painter.setPen(Qt::black);
            // Numbered across all parts: page i of this part is before + i + 1, e.g. the second
            // page of a section after a 3-page document is 5.
            QString number = QStringLiteral("Стр. %1 из %2").arg(before + int(i) + 1).arg(total);
            painter.drawText(QRectF(0, height_ - pageNoFm_.height(), width_, pageNoFm_.height()),
                             Qt::AlignRight | Qt::AlignVCenter, number);
        }
    }

private:
    int columnCount() const { return int(p_.columns.size()); }
    // The total row, when the printout has one, counts as the last row.
    int rowCount() const { return int(p_.rows.size()) + (p_.total.empty() ? 0 : 1); }
    const std::vector<std::string>& rowAt(int r) const { return r < int(p_.rows.size()) ? p_.rows[r] : p_.total; }
    bool isTotal(int r) const { return r >= int(p_.rows.size()); }
    QString cellText(int r, int c) const {
        const auto& row = rowAt(r);
        // A row shorter than the column list gives empty cells.
        return c < int(row.size()) ? qs(row[c]) : QString();
    }

    void measureTable() {
        Table& t = table_;
        int n = columnCount();
        // Widths are counted in widths of '0' in the cell font: padding, a column's declared width
        // and the text cap all use it.
        double charWidth = cellFm_.horizontalAdvance(QLatin1Char('0'));
        t.padX = charWidth * 0.5;
        t.padY = cellFm_.height() * 0.15;
        t.widths.assign(n, 0);
        t.cellFlags.assign(n, 0);
        for (int c = 0; c < n; ++c) {
            const ui::PrintColumn& col = p_.columns[c];
            t.cellFlags[c] = horizontalFlags(col.align) | Qt::AlignVCenter;
            // A short title stays on one line; a long one wraps at its blanks.
            QString title = qs(col.title);
            // The widest word, or the whole title capped at ten characters, e.g. word 40 px, title
            // 90 px, ten characters 70 px gives max(40, min(90, 70)) = 70.
            double w = std::max(widestWord(boldFm_, title), std::min(boldFm_.horizontalAdvance(title), 10 * charWidth));
            // A declared width in characters is a minimum; the title may still widen it.
            if (col.width > 0) {
                w = std::max(w, col.width * charWidth);
            } else {
                double content = 0;
                // Otherwise the widest cell over all rows, the total row measured in bold.
                for (int r = 0; r < rowCount(); ++r)
                    content = std::max(content, (isTotal(r) ? boldFm_ : cellFm_).horizontalAdvance(cellText(r, c)));
                // Long names wrap rather than push the numbers off the page.
                if (col.align == ui::Align::Left) content = std::min(content, kMaxTextColumnChars * charWidth);
                w = std::max(w, content);
            }
            t.widths[c] = w + 2 * t.padX;
        }
        double natural = 0;
        for (double w : t.widths) natural += w;
        t.bands.clear();
        // Fits, or asked to fit: one band of all columns, shrunk by scale when it is too wide.
        if (natural <= width_ || p_.fitToWidth) {
            t.scale = natural > width_ ? width_ / natural : 1.0;
            t.bands.push_back({});
            for (int c = 0; c < n; ++c) t.bands.back().push_back(c);
            // A document's table spans the page: its widest text column sized by content takes the rest.
            if (natural < width_) {
                int widest = -1;
                for (int c = 0; c < n; ++c)
                    if (p_.columns[c].width == 0 && p_.columns[c].align == ui::Align::Left &&
                        (widest < 0 || t.widths[c] > t.widths[widest]))
                        widest = c;
                // The spare width goes to the widest left-aligned column without a declared width;
                // with none such, the table stays narrower than the page.
                if (widest >= 0) t.widths[widest] += width_ - natural;
            }
        } else {
            // Too wide to shrink: bands of columns that fit, each led by the first column.
            bool repeatFirst = n > 1 && t.widths[0] <= width_ / 2;
            std::vector<int> band;
            double used = 0;
            for (int c = 0; c < n; ++c) {
                // A band closes when the next column would overflow it, unless it holds only the
                // repeated first column, so each band gets at least one other column; a column
                // wider than the page still goes into a band.
                if (!band.empty() && used + t.widths[c] > width_ && !(repeatFirst && band.size() == 1 && band[0] == 0)) {
                    t.bands.push_back(band);
                    band.clear();
                    used = 0;
                    if (repeatFirst) {
                        band.push_back(0);
                        used = t.widths[0];
                    }
                }
                band.push_back(c);
                used += t.widths[c];
            }
            t.bands.push_back(band);
        }
        // Half a point on paper: dividing by scale keeps the line that thin after paintTable
        // scales the table.
        t.line = kGridLinePt * pointPx_ / t.scale;
        t.headerHeight = 0;
        for (int c = 0; c < n; ++c)
            t.headerHeight = std::max(t.headerHeight, wrappedHeight(boldFm_, t.widths[c] - 2 * t.padX,
                                                                     qs(p_.columns[c].title), Qt::AlignHCenter));
        t.headerHeight += 2 * t.padY;
        t.heights.assign(rowCount(), 0);
        // Each row is as tall as its tallest wrapped cell, at least one line, plus padding; widths
        // include the spare width added above.
        for (int r = 0; r < rowCount(); ++r) {
            const QFontMetricsF& fm = isTotal(r) ? boldFm_ : cellFm_;
            double h = fm.height();
            for (int c = 0; c < n; ++c)
                h = std::max(h, wrappedHeight(fm, t.widths[c] - 2 * t.padX, cellText(r, c), t.cellFlags[c]));
            t.heights[r] = h + 2 * t.padY;
        }
    }

    // The title with a 0.6-line gap, the heading lines, then 0.8 line, counted even with neither;
    // the footer is each line plus 0.8 line, as paintFooter draws it.
    void measureIntroAndFooter() {
        intro_ = 0;
        if (!p_.title.empty())
            intro_ += wrappedHeight(titleFm_, width_, qs(p_.title), Qt::AlignHCenter) + headingFm_.height() * 0.6;
        for (const std::string& line : p_.heading) intro_ += wrappedHeight(headingFm_, width_, qs(line), Qt::AlignLeft);
        intro_ += headingFm_.height() * 0.8;
        footer_ = 0;
        for (const std::string& line : p_.footer)
            footer_ += wrappedHeight(headingFm_, width_, qs(line), Qt::AlignLeft) + headingFm_.height() * 0.8;
    }

    void paginate() {
        const Table& t = table_;
        // Leaves 1.5 page-number lines at the bottom for the number.
        double bottom = height_ - pageNoFm_.height() * 1.5;
        Page page;
        page.intro = true;
        double y = intro_;
        for (int b = 0; b < int(t.bands.size()); ++b) {
            // Each band after the first starts a page without intro, its rows counted from the top
            // again.
            if (b > 0) {
                pages_.push_back(page);
                page = Page{};
                y = 0;
            }
            page.band = b;
            page.tableTop = y;
            page.first = 0;
            // Every page of a band repeats the header; y is in device units, table heights times
            // scale.
            y += t.headerHeight * t.scale;
            for (int r = 0; r < rowCount(); ++r) {
                double h = t.heights[r] * t.scale;
                // A row that would cross bottom goes to a new page, but a page is never left
                // rowless: a single row taller than the space stays and runs past bottom.
                if (y + h > bottom && r > page.first) {
                    page.end = r;
                    pages_.push_back(page);
                    page = Page{};
                    page.band = b;
                    page.first = r;
                    page.tableTop = 0;
                    y = t.headerHeight * t.scale;
                }
                y += h;
            }
            // The band's last page ends at rowCount, taking in the total row.
            page.end = rowCount();
        }
        if (!p_.footer.empty()) {
            double gap = headingFm_.height() * 1.2;
            // A footer crossing bottom goes to a page of its own, at the top with no gap;
            // otherwise it sits 1.2 heading lines under the table.
            if (y + gap + footer_ > bottom && (page.band >= 0 || page.intro)) {
                pages_.push_back(page);
                page = Page{};
                y = 0;
                gap = 0;
            }
            page.footer = true;
            page.footerTop = y + gap;
        }
        // The last page is pushed here, so there is always at least one.
        pages_.push_back(page);
    }

    void paintIntro(QPainter& painter) {
        double y = 0;
        painter.setPen(Qt::black);
        if (!p_.title.empty()) {
            painter.setFont(title_);
            QString title = qs(p_.title);
            double h = wrappedHeight(titleFm_, width_, title, Qt::AlignHCenter);
            painter.drawText(QRectF(0, y, width_, h), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, title);
            y += h + headingFm_.height() * 0.6;
        }
        painter.setFont(heading_);
        for (const std::string& line : p_.heading) {
            QString text = qs(line);
            double h = wrappedHeight(headingFm_, width_, text, Qt::AlignLeft);
            painter.drawText(QRectF(0, y, width_, h), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
            y += h;
        }
    }

    // One row of a band at the painter's origin; for the header the titles are drawn centered and
    // r is not read. Shading goes under the text and the frame.
    void paintRow(QPainter& painter, const std::vector<int>& band, double height, bool header, int r) {
        const Table& t = table_;
        painter.setFont(header || isTotal(r) ? bold_ : cell_);
        double x = 0;
        for (int c : band) {
            QRectF box(x, 0, t.widths[c], height);
            if (p_.shadedColumns.count(c)) painter.fillRect(box, kShade);
            QString text = header ? qs(p_.columns[c].title) : cellText(r, c);
            int flags = header ? int(Qt::AlignHCenter | Qt::AlignVCenter) : t.cellFlags[c];
            painter.drawText(box.adjusted(t.padX, t.padY, -t.padX, -t.padY), flags | Qt::TextWordWrap, text);
            painter.drawRect(box);
            x += t.widths[c];
        }
    }

    void paintTable(QPainter& painter, const Page& page) {
        const Table& t = table_;
        const std::vector<int>& band = t.bands[page.band];
        // save and restore undo the translate and scale, so the footer and page number drawn next
        // are in page coordinates.
        painter.save();
        painter.translate(0, page.tableTop);
        painter.scale(t.scale, t.scale);
        QPen pen(Qt::black);
        pen.setWidthF(t.line);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        paintRow(painter, band, t.headerHeight, true, 0);
        painter.translate(0, t.headerHeight);
        // Rows [first, end) of this page, the origin moving down by each row's height.
        for (int r = page.first; r < page.end; ++r) {
            paintRow(painter, band, t.heights[r], false, r);
            painter.translate(0, t.heights[r]);
        }
        painter.restore();
    }

    void paintFooter(QPainter& painter, double y) {
        painter.setFont(heading_);
        painter.setPen(Qt::black);
        for (const std::string& line : p_.footer) {
            QString text = qs(line);
            double h = wrappedHeight(headingFm_, width_, text, Qt::AlignLeft);
            painter.drawText(QRectF(0, y, width_, h), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
            y += h + headingFm_.height() * 0.8;
        }
    }

    const ui::Printout& p_;
    QFont cell_, bold_, title_, heading_, pageNo_;
    QFontMetricsF cellFm_, boldFm_, titleFm_, headingFm_, pageNoFm_;
    double width_, height_;
    double pointPx_;
    Table table_;
    double intro_ = 0, footer_ = 0;
    std::vector<Page> pages_;
};

} // namespace

// Margins are 15 mm on the left and 10 mm elsewhere on A4.
void setUpPage(QPagedPaintDevice& device, const ui::Printout& printout) {
    auto orientation = printout.orientation == ui::Printout::Orientation::Landscape ? QPageLayout::Landscape
                                                                                    : QPageLayout::Portrait;
    device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), orientation, QMarginsF(15, 10, 10, 10),
                                     QPageLayout::Millimeter));
}

namespace {

// The document, then each further table of it from a page of its own, the pages numbered
// through. Returns the number of pages.
int paintParts(QPainter& painter, QPagedPaintDevice& device, const ui::Printout& printout) {
    // The printout is the first part; its sections follow, each laid out from its own title,
    // columns and rows.
    std::vector<const ui::Printout*> parts{&printout};
    for (const ui::Printout& section : printout.sections) parts.push_back(&section);
    std::vector<std::unique_ptr<Layout>> layouts;
    int total = 0;
    for (const ui::Printout* part : parts) {
        layouts.push_back(std::make_unique<Layout>(device, *part));
        total += layouts.back()->pageCount();
    }
    int before = 0;
    for (auto& layout : layouts) {
        layout->paint(painter, device, before, total);
        before += layout->pageCount();
    }
    return total;
}

} // namespace

int paintPrintout(QPagedPaintDevice& device, const ui::Printout& printout) {
    QPainter painter;
    // The device's page must already be set up; a painter that cannot begin raises runtime_error.
    if (!painter.begin(&device)) throw std::runtime_error("the printer cannot be written to");
    int pages = paintParts(painter, device, printout);
    painter.end();
    return pages;
}

int writePdfFile(const ui::Printout& printout, const QString& path) {
    QPdfWriter writer(path);
    writer.setTitle(qs(printout.title));
    writer.setCreator(QStringLiteral("VELT.ERP"));
    // Set before painter.begin, so the first page already has this layout.
    setUpPage(writer, printout);
    QPainter painter;
    if (!painter.begin(&writer)) throw std::runtime_error("cannot write the file " + path.toStdString());
    int pages = paintParts(painter, writer, printout);
    if (!painter.end()) throw std::runtime_error("cannot write the file " + path.toStdString());
    return pages;
}

} // namespace velt::qt
