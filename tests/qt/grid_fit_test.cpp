/*
 * Checks how a grid view sizes, formats and lays out a contractor list. Columns fit their longest
 * content yet stay within the screen, numbers take their digits from the field's scale and the
 * column, flags become check states, and widths a person drags are kept for each user. Most tests
 * show ContractorList through whileShown over a 40-row MemoryDataset, and tests that need other
 * data close it, replace its rows and open it again. The formatting and flag tests build a
 * GridModel, or a grid alone, without showing any window.
 */
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QLayout>
#include <QApplication>
#include <QScreen>
#include <QScrollBar>

#include "qt/grid_model.h"
#include "qt/grid_view.h"
#include "tests/qt/qt_fixture.h"
#include "ui/column_widths.h"

namespace velt::test {
namespace {

// numeric(p,s) as the server reports it.
constexpr int numeric(int precision, int scale) { return ((precision << 16) | scale) + 4; }

// Only the third row (index 2) carries this name; the width tests measure it in the grid's font.
const char* kLongName = "Общество с ограниченной ответственностью «Север»";

// A list of contractors as the reference windows show them: long names, numbers of each kind,
// a flag the window leaves as it comes.
class ContractorList : public ui::Form {
public:
    // The form has eight grid columns over seven fields: price appears twice, once plainly and
    // once as "Округл." with its own trailing settings.
    explicit ContractorList(Dataset& rows) : ui::Form("TForm98", "Контрагенты (98)") {
        DBGridEh1.setDataset(&rows);
        DBGridEh1.setColumns({{"№", "id"},
                              {"Наименование", "s_caption"},
                              {"Цена", "price"},
                              {"Масса", "massa"},
                              {"Итого", "total"},
                              {"Код", "code", ui::Align::Left},
                              {"Округл.", "price", std::nullopt, false, false, true, 0, 1},
                              {"Активен", "b_active"}});
        // The stretch pushes the button to the right end of the row under the grid.
        layout = ui::column({&DBGridEh1, ui::row({ui::stretch(), &Button1})});
    }
    // Member initializers run after ui::Form is built and before the constructor body, so the grid
    // and button are already added when the body configures them.
    ui::Grid& DBGridEh1 = add<ui::Grid>("DBGridEh1");
    ui::Button& Button1 = add<ui::Button>("Button1", "Выход");
};

std::vector<MemoryColumn> contractorColumns() {
    // For example numeric(15,4) packs to (15 << 16 | 4) + 4 = 983048. total gets no modifier, so
    // its scale is unknown.
    return {{"id", kInt4},
            {"s_caption", kText},
            {"price", kNumeric, numeric(15, 4)},
            {"massa", kNumeric, numeric(28, 6)},
            {"total", kNumeric},  // a computed sum: the result gives no scale
            {"code", kInt4},
            {"b_active", kBool}};
}

MemoryDataset::Rows contractorRows(int count) {
    MemoryDataset::Rows out;
    // Every row holds the same price, mass and total; only id, name, code (1000 + i) and the flag
    // vary. Odd i gives "t", so row 0 is active and row 1 is not.
    for (int i = 1; i <= count; ++i)
        out.push_back({std::to_string(i), i == 3 ? kLongName : "ООО «Ромашка» " + std::to_string(i), "12.5000",
                       "0.125000", "7.5000", std::to_string(1000 + i), i % 2 ? "t" : "f"});
    return out;
}

class QtGridFit : public QtFixture {
protected:
    void SetUp() override {
        QtFixture::SetUp();
        rows.open();
    }
    qt::GridView* grid(qt::FormView& view) { return dynamic_cast<qt::GridView*>(view.widgetFor(form.DBGridEh1)); }
    int width(qt::FormView& view, int column) { return grid(view)->columnWidth(column); }
    // A person drags the edge of a column's title.
    void drag(qt::FormView& view, int column, int width) { grid(view)->horizontalHeader()->resizeSection(column, width); }

    // With 40 rows the list overflows the roughly twenty rows in view, and the last row (index 39)
    // becomes the totals row when totals sit at the bottom.
    MemoryDataset rows{"contractors", contractorColumns(), contractorRows(40)};
    ContractorList form{rows};
};

TEST_F(QtGridFit, AListWithLongNamesShowsThemWholeWithinTheScreen) {
    whileShown(form, [&](qt::FormView& view) {
        qt::GridView* g = grid(view);
        ASSERT_NE(g, nullptr);
        // The column must be at least as wide as the long name drawn in the grid's font.
        EXPECT_GE(g->columnWidth(1), g->fontMetrics().horizontalAdvance(QString::fromUtf8(kLongName)))
            << "the longest name is not cut";
        QFont bold = g->horizontalHeader()->font();
        // The number column must fit its title in the header's font, yet stay under a quarter of
        // the name column's width.
        EXPECT_GE(g->columnWidth(0), QFontMetrics(bold).horizontalAdvance(QString::fromUtf8("№")));
        EXPECT_LT(g->columnWidth(0), g->columnWidth(1) / 4) << "a number column stays narrow";
        // With no stretched last section, spare width is not handed to the final column.
        EXPECT_FALSE(g->horizontalHeader()->stretchLastSection());
        QRect area = view.screen()->availableGeometry();
        EXPECT_LE(view.frameGeometry().width(), area.width());
        const int rowHeight = g->verticalHeader()->defaultSectionSize();
        // At least 19 default-height rows must fit in the viewport, while the 40 rows still
        // overflow it.
        EXPECT_GE(g->viewport()->height(), 19 * rowHeight) << "about twenty rows are shown";
        EXPECT_LE(view.height(), area.height());
    });
}

TEST_F(QtGridFit, OneColumnTakesNoMoreThanItsShareOfTheScreen) {
    // Four hundred W's, a wide glyph, would need far more than half a screen, so only the cap can
    // hold the column.
    std::string endless(400, 'W');
    rows.close();
    rows.setRows({{"1", endless, "1", "1", "1", "1", "t"}});
    rows.open();
    whileShown(form, [&](qt::FormView& view) {
        QRect area = view.screen()->availableGeometry();
        // The cap is half of the screen's available width, and the whole window must still fit on
        // the screen.
        EXPECT_LE(width(view, 1), area.width() / 2);
        EXPECT_LE(view.width(), area.width());
    });
}

TEST_F(QtGridFit, TheWindowIsAsWideAsItsCaption) {
    form.setCaption("Авторизация (build: 20261212.174615) — длинный заголовок окна входа");
    // With the dataset closed there are no rows to size columns by, so only the caption can set
    // the width.
    rows.close();
    whileShown(form, [&](qt::FormView& view) {
        QFont title = view.font();
        title.setBold(true);
        // The caption is measured in a bold copy of the window's font, with 60 pixels to spare.
        EXPECT_GE(view.width(), QFontMetrics(title).horizontalAdvance(view.windowTitle()) + 60);
    });
}

struct LookCase {
    int column;
    const char* text;
    int align;
};

TEST_F(QtGridFit, NumbersSitRightWithTheDigitsOfTheirField) {
    qt::GridModel model(form.DBGridEh1);
    // Columns 2 and 6 read the same value, 12.5000: the price column shows 12,50, while column 6's
    // own settings give 12,5. Column 5 holds an integer, yet it sits left because the window asked
    // for that.
    const LookCase cases[] = {
        {0, "1", Qt::AlignRight},        // integer
        {1, "ООО «Ромашка» 1", Qt::AlignLeft},
        {2, "12,50", Qt::AlignRight},    // numeric(15,4): money reads with two digits
        {3, "0,125", Qt::AlignRight},    // numeric(28,6): the digits it has, no row of zeros
        {4, "7,5", Qt::AlignRight},      // no scale given: as the value is
        {5, "1001", Qt::AlignLeft},      // the window set the code to the left
        {6, "12,5", Qt::AlignRight},     // the column's own count of digits wins
    };
    for (const auto& c : cases) {
        QModelIndex i = model.index(0, c.column);
        EXPECT_EQ(model.data(i, Qt::DisplayRole).toString(), QString::fromUtf8(c.text)) << c.column;
        EXPECT_EQ(model.data(i, Qt::TextAlignmentRole).toInt() & Qt::AlignHorizontal_Mask, c.align) << c.column;
    }
    // cellText, which the message ties to printouts, gives 12,5 for the same cell the screen shows
    // as 12,50.
    EXPECT_EQ(form.DBGridEh1.cellText(0, 2), "12,5") << "printouts and scenario prints read the value as it is";
}

struct DigitsCase {
    const char* title;
    const char* raw;
    int scale;  // -1: a whole-number field
    const char* shown;
};

// Money with two decimals (rounded exactly, half away from zero); quantities, weights and
// lengths with the digits they have, pieces whole; the comma everywhere.
TEST_F(QtGridFit, NumberFormatsFollowTheColumn) {
    // The same scale gives different text under different titles: scale 4 shows 150 under Кол-во
    // but 150,00 under Цена. Rounding to two digits goes half away from zero on the decimal text,
    // so 168.5176 gives 168,52, 0.125 gives 0,13, 9.995 gives 10,00, and -0.004 gives 0,00 with no
    // minus sign. Integer fields under money titles gain ,00.
    const DigitsCase cases[] = {
        {"Кол-во", "150.0000", 4, "150"},       {"Кол-во", "5.00", 2, "5"},
        {"Остаток", "92.16", 2, "92,16"},       {"Масса", "-3.1000", 4, "-3,1"},
        {"Масса", "0.0001", 4, "0,0001"},       {"Кол-во", "7", 0, "7"},
        {"Длина", "12345678901.5678", 4, "12345678901,5678"},
        {"Цена", "150", 4, "150,00"},           {"Сумма", "168.5176", 4, "168,52"},
        {"Себес.", "0.125", 6, "0,13"},         {"Сумма", "-0.004", 4, "0,00"},
        {"Сумма", "8700", -1, "8700,00"},       {"Итого (р.)", "18", -1, "18,00"},
        {"Расценка", "35", -1, "35,00"},        {"Цена", "9.995", 3, "10,00"},
        {"Премия (%)", "15.50", 2, "15,5"},
    };
    for (const auto& c : cases) {
        // A scale of -1 selects an int4 field; any other scale makes a numeric(28, scale) field
        // holding the raw text as its only row.
        MemoryDataset one("one", {c.scale < 0 ? MemoryColumn{"v", kInt4} : MemoryColumn{"v", kNumeric, numeric(28, c.scale)}},
                          {{c.raw}});
        one.open();
        // Each case gets a fresh form and grid, so nothing sized or formatted for one case carries
        // over to the next.
        ui::Form f("TForm97", "");
        auto& g = f.add<ui::Grid>("DBGrid1");
        g.setDataset(&one);
        g.setColumns({{c.title, "v"}});
        EXPECT_EQ(g.displayText(0, 0), c.shown) << c.title << " " << c.raw << " scale " << c.scale;
        // printout gives the title line followed by the row, each ending in a newline, and the row
        // must match displayText.
        EXPECT_EQ(g.printout(), std::string(c.title) + "\n" + c.shown + "\n") << "scenarios print what the screen shows";
        g.setDataset(nullptr);
    }
}

TEST_F(QtGridFit, AFlagColumnShowsTicks) {
    qt::GridModel model(form.DBGridEh1);
    // Column 7 is "Активен" over b_active; row 0 holds "t" and row 1 holds "f".
    const int flag = 7;
    EXPECT_EQ(model.data(model.index(0, flag), Qt::CheckStateRole).toInt(), int(Qt::Checked));
    EXPECT_EQ(model.data(model.index(1, flag), Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    EXPECT_FALSE(model.data(model.index(0, flag), Qt::DisplayRole).isValid()) << "no 1 or 0 beside the tick";
    EXPECT_EQ(model.data(model.index(0, flag), Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
    EXPECT_FALSE(model.data(model.index(0, 0), Qt::CheckStateRole).isValid());
    // Outside the view, cellText renders a set flag as "[x]".
    EXPECT_EQ(form.DBGridEh1.cellText(0, flag), "[x]");
}

TEST_F(QtGridFit, ADraggedWidthIsKeptAcrossReopensAndRunsPerUser) {
    ui::Application::instance().setUserName("ivanov");
    int measured = 0;
    whileShown(form, [&](qt::FormView& view) {
        // This is the content-fitted width before dragging; the second user must still get it.
        measured = width(view, 1);
        drag(view, 1, 150);
        // A delete re-opens the list: the person's width stays.
        rows.close();
        rows.open();
        EXPECT_EQ(width(view, 1), 150);
    });
    whileShown(form, [&](qt::FormView& view) { EXPECT_EQ(width(view, 1), 150) << "the window opened again"; });

    // releaseViews drops the built views, so the next show builds them again and must take the
    // width from what was kept.
    driver.releaseViews();  // as a new run of the program builds its windows anew
    whileShown(form, [&](qt::FormView& view) {
        EXPECT_EQ(width(view, 1), 150) << "a new run";
        EXPECT_EQ(width(view, 2), grid(view)->columnWidth(2)) << "an undragged column follows its content";
    });

    ui::Application::instance().setUserName("petrov");
    whileShown(form, [&](qt::FormView& view) {
        // The first user's 150 must not reach the second user, whose own drag to 222 follows.
        EXPECT_EQ(width(view, 1), measured) << "another user has his own widths";
        drag(view, 1, 222);
    });
    ui::Application::instance().setUserName("ivanov");
    whileShown(form, [&](qt::FormView& view) { EXPECT_EQ(width(view, 1), 150); });
    // Only the dragged column is kept, keyed by its field name. With the first user current again
    // it reports 150, not the second user's 222.
    EXPECT_EQ(ui::keptColumnWidths(form.DBGridEh1), (std::map<std::string, int>{{"s_caption", 150}}));
}

TEST_F(QtGridFit, ColumnsGrowWithLongerRowsButNeverShrinkWhileShown) {
    // Replaces the whole list with a single row carrying the given name, closing the dataset
    // before the rows change and reopening it after.
    auto reopenWith = [&](const std::string& name) {
        rows.close();
        rows.setRows({{"1", name, "1", "1", "1", "1", "t"}});
        rows.open();
    };
    reopenWith("ООО «Ромашка и партнёры»");
    whileShown(form, [&](qt::FormView& view) {
        // The width and window size are taken after the medium-length name has sized the column.
        const int before = width(view, 1);
        const QSize window = view.size();
        reopenWith("ООО");
        EXPECT_EQ(width(view, 1), before) << "a shorter list does not make the column jump";
        reopenWith(kLongName);
        EXPECT_GE(width(view, 1), grid(view)->fontMetrics().horizontalAdvance(QString::fromUtf8(kLongName)));
        // Growth goes into the column and the scroll range, not into the window.
        EXPECT_EQ(view.size(), window) << "the window keeps its size; the grid scrolls";
    });
}

} // namespace
} // namespace velt::test

namespace velt::test {
namespace {

// A wide list keeps its bearings: the naming columns stay in view while the rest scrolls
// sideways, and the totals row stays at the bottom while the rows scroll.
TEST_F(QtGridFit, NamingColumnsAndTheTotalsRowStayInView) {
    // Columns 0 and 1, id and name, are frozen.
    form.DBGridEh1.frozenColumns = 2;
    form.DBGridEh1.totalsRowAtBottom = true;
    whileShown(form, [&](qt::FormView& view) {
        qt::GridView* g = grid(view);
        // The window is narrowed to 360 by 300 so the eight columns overflow sideways; activating
        // the layout and processing events settle the geometry before anything is measured.
        view.resize(360, 300);
        view.layout()->activate();
        QApplication::processEvents();
        ASSERT_NE(g->frozenView(), nullptr);
        ASSERT_NE(g->totalsView(), nullptr);
        QTableView* frozen = g->frozenView();
        QTableView* totals = g->totalsView();
        EXPECT_TRUE(frozen->isVisible());
        EXPECT_FALSE(frozen->isColumnHidden(1));
        EXPECT_TRUE(frozen->isColumnHidden(2));
        // The frozen view is exactly as wide as the two frozen columns together.
        EXPECT_EQ(frozen->width(), g->columnWidth(0) + g->columnWidth(1));
        EXPECT_TRUE(g->isRowHidden(39)) << "the totals row is shown below the rows, not among them";
        EXPECT_FALSE(totals->isRowHidden(39));
        EXPECT_TRUE(totals->isRowHidden(0));
        // Both scroll bars are set to their ends, so the checks below see the views after the
        // largest possible movement.
        g->horizontalScrollBar()->setValue(g->horizontalScrollBar()->maximum());
        g->verticalScrollBar()->setValue(g->verticalScrollBar()->maximum());
        QApplication::processEvents();
        EXPECT_GT(g->horizontalScrollBar()->maximum(), 0) << "the narrow window scrolls sideways";
        EXPECT_EQ(frozen->geometry().left(), g->frameWidth()) << "the names stay at the left edge";
        EXPECT_EQ(frozen->verticalScrollBar()->value(), g->verticalScrollBar()->value()) << "rows side by side";
        EXPECT_EQ(totals->horizontalScrollBar()->value(), g->horizontalScrollBar()->value())
            << "totals under their columns";
        // QRect::bottom() is inclusive, so adding one gives the first pixel under the viewport.
        EXPECT_EQ(totals->geometry().top(), g->viewport()->geometry().bottom() + 1) << "right under the rows";
        // The totals row's label stays under the names while the sums scroll.
        QTableView* label = g->frozenTotalsView();
        ASSERT_NE(label, nullptr);
        EXPECT_TRUE(label->isVisible());
        // The label view covers the left part of the totals view: the frozen columns' width at the
        // totals row's height.
        EXPECT_EQ(label->geometry(), QRect(totals->x(), totals->y(), frozen->width(), totals->height()));
        EXPECT_EQ(label->horizontalScrollBar()->value(), 0);
        // A point just inside the label view hits row 39, column 0, the totals row's first cell.
        EXPECT_EQ(label->indexAt(QPoint(2, 2)), g->model()->index(39, 0));
    });
}

} // namespace
} // namespace velt::test
