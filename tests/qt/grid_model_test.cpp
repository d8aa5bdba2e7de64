/*
 * Tests qt::GridModel and qt::GridView against two in-memory datasets that a sample form's grid is
 * bound to. The model turns the grid's visible columns and the dataset's rows into Qt roles:
 * texts, ticks, alignment, header font and row colours. The view turns clicks, keys and selection
 * back into dataset moves and form callbacks. Each test opens both datasets, then changes the
 * dataset (sort, filter, close, reopen, refresh) or the grid's column list, and checks what the
 * model or the shown view reports. Where QAbstractItemModelTester watches, its warnings are
 * gathered in a log and checked once at the end.
 */
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QHeaderView>
#include <QTest>

#include "qt/colors.h"
#include "qt/grid_model.h"
#include "qt/grid_view.h"
#include "tests/qt/qt_fixture.h"

namespace velt::test {
namespace {

class QtGridModel : public QtFixture {
protected:
    // Opens both datasets after the base setup, so every test starts with rows. A closed dataset
    // leaves the model with no rows, as the first test shows.
    void SetUp() override {
        QtFixture::SetUp();
        rows.open();
        list.open();
    }
    // An invalid QVariant turns into an empty string here, so an expected "" cannot tell an empty
    // cell from a cell with no display value.
    QString cell(const qt::GridModel& m, int row, int column, int role = Qt::DisplayRole) {
        return m.data(m.index(row, column), role).toString();
    }
    MemoryDataset rows{"rows", sampleColumns(), sampleRows()};
    MemoryDataset list{"list", listColumns(), listRows()};
    // Members are built in declaration order, so both datasets exist before the form binds its
    // grid to them.
    SampleForm form{rows, list};
};

// Every kind of dataset and column change happens while the tester watches. The filter leaves 2 of
// the 5 rows, closing gives 0 rows and reopening gives 5 again.
TEST_F(QtGridModel, PassesTheModelTesterThroughEveryDatasetChange) {
    ModelTesterLog log;
    qt::GridModel model(form.DBGridEh1);
    // Warning mode turns each tester failure into a warning instead of aborting. The log made
    // above collects these warnings for the final assertion.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    rows.setRecNo(3);
    rows.setSort("name DESC");
    rows.setFilter("state = 1");
    rows.setFiltered(true);
    EXPECT_EQ(model.rowCount(), 2);
    rows.setFiltered(false);
    rows.close();
    EXPECT_EQ(model.rowCount(), 0);
    rows.open();
    EXPECT_EQ(model.rowCount(), 5);
    auto columns = form.DBGridEh1.columns;
    // The grid shows five of its columns. Hiding one more leaves four, and setColumns is what
    // makes the model see the change.
    columns[1].visible = false;
    form.DBGridEh1.setColumns(columns);
    EXPECT_EQ(model.columnCount(), 4);
    // Switching to the other dataset and back must keep the model consistent under the tester.
    form.DBGridEh1.setDataset(&list);
    form.DBGridEh1.setDataset(&rows);
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join("\n").toStdString();
}

TEST_F(QtGridModel, ShowsVisibleColumnsWithTheirTitles) {
    qt::GridModel model(form.DBGridEh1);
    ASSERT_EQ(model.columnCount(), 5) << "the hidden state column is left out";
    const char* titles[] = {"№", "Наименование", "Цена", "Готово", "Выбор"};
    for (int c = 0; c < 5; ++c)
        EXPECT_EQ(model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(), QString::fromUtf8(titles[c]));
    // View column 4 maps to grid column 5, because grid column 4 is the hidden one. viewColumn
    // gives -1 for that hidden grid column.
    EXPECT_EQ(model.gridColumn(4), 5);
    EXPECT_EQ(model.viewColumn(4), -1);
    EXPECT_TRUE(model.headerData(0, Qt::Horizontal, Qt::FontRole).value<QFont>().bold());
    EXPECT_EQ(model.headerData(0, Qt::Horizontal, Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
    form.DBGridEh1.titlesBold = false;
    form.DBGridEh1.titlesCentered = false;
    // Passing the same columns again is what makes the header reread the bold and centred flags.
    // With bold off, the font role is invalid, so the view's own header font applies.
    form.DBGridEh1.setColumns(form.DBGridEh1.columns);
    EXPECT_FALSE(model.headerData(0, Qt::Horizontal, Qt::FontRole).isValid());
    EXPECT_EQ(model.headerData(0, Qt::Horizontal, Qt::TextAlignmentRole).toInt() & Qt::AlignHorizontal_Mask,
              int(Qt::AlignLeft));
}

// A title change may only rename the header. The reset counter must stay at 0, so views keep their
// rows and current position.
TEST_F(QtGridModel, TitleChangeKeepsTheRowsAndRenamesTheHeader) {
    qt::GridModel model(form.DBGridEh1);
    int resets = 0;
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&] { ++resets; });
    auto columns = form.DBGridEh1.columns;
    columns[0].title = "Код";
    form.DBGridEh1.setColumns(columns);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QString::fromUtf8("Код"));
    EXPECT_EQ(resets, 0);
}

// One expected display text at a view row and column.
struct CellCase {
    int row, column;
    const char* text;
};

TEST_F(QtGridModel, CellsShowTheGridsTexts) {
    qt::GridModel model(form.DBGridEh1);
    // Money cells have two decimals and a comma separator. Row 4's price shows as an empty string.
    const CellCase cases[] = {
        {0, 0, "1"}, {0, 1, "Заготовка"}, {0, 2, "12,50"}, {1, 1, "Краска RAL 5005"}, {1, 2, "3,25"},
        {2, 2, "0,40"}, {3, 2, "150,00"}, {4, 2, ""}, {4, 4, "Лист 2 мм"},  // "Цена": money, two decimals
    };
    for (const auto& c : cases)
        EXPECT_EQ(cell(model, c.row, c.column), QString::fromUtf8(c.text)) << c.row << "," << c.column;
    EXPECT_EQ(model.rowCount(), 5);
}

// Column 3 shows its boolean only as a check state, with no display text. Its flags allow neither
// checking nor editing, so a tick cannot change the data. Columns without ticks have no
// check-state value.
TEST_F(QtGridModel, CheckBoxColumnsShowATickThatCannotBeEdited) {
    qt::GridModel model(form.DBGridEh1);
    const Qt::CheckState expected[] = {Qt::Checked, Qt::Unchecked, Qt::Unchecked, Qt::Checked, Qt::Unchecked};
    for (int r = 0; r < 5; ++r) {
        QModelIndex i = model.index(r, 3);
        EXPECT_EQ(model.data(i, Qt::CheckStateRole).toInt(), int(expected[r])) << r;
        EXPECT_FALSE(model.data(i, Qt::DisplayRole).isValid()) << "no [x] text beside the tick";
        EXPECT_FALSE(model.flags(i) & (Qt::ItemIsUserCheckable | Qt::ItemIsEditable));
    }
    EXPECT_FALSE(model.data(model.index(0, 1), Qt::CheckStateRole).isValid());
}

TEST_F(QtGridModel, AlignmentFollowsTheColumn) {
    qt::GridModel model(form.DBGridEh1);
    // The mask drops the vertical alignment bits, so only the horizontal part is compared.
    auto align = [&](int c) { return model.data(model.index(0, c), Qt::TextAlignmentRole).toInt() & Qt::AlignHorizontal_Mask; };
    EXPECT_EQ(align(0), int(Qt::AlignRight));
    EXPECT_EQ(align(1), int(Qt::AlignLeft));
    EXPECT_EQ(align(3), int(Qt::AlignHCenter));
}

// Row 0 has no colour of its own and gets no background. The text colour is picked from how light
// the background is: dark on the light pink row, light on the blue row.
TEST_F(QtGridModel, RowColoursAreReadBlueGreenRed) {
    qt::GridModel model(form.DBGridEh1);
    auto background = [&](int r) { return model.data(model.index(r, 1), Qt::BackgroundRole); };
    EXPECT_FALSE(background(0).isValid()) << "standard rows keep the style's colour";
    EXPECT_EQ(background(1).value<QBrush>().color(), QColor(255, 238, 238));
    EXPECT_EQ(background(2).value<QBrush>().color(), QColor(0, 0, 255)) << "0x00FF0000 is blue";
    QColor onPink = model.data(model.index(1, 1), Qt::ForegroundRole).value<QBrush>().color();
    QColor onBlue = model.data(model.index(2, 1), Qt::ForegroundRole).value<QBrush>().color();
    EXPECT_LT(onPink.lightness(), 80) << "dark text on a light row";
    EXPECT_GT(onBlue.lightness(), 180) << "light text on a dark row";
    // A grid that names its text colour gets it, whatever the background.
    form.DBGridEh1.rowTextColor = [](const ui::RowView& row) -> std::optional<ui::Color> {
        if (row.row() == 1) return ui::Color(128);
        return std::nullopt;
    };
    EXPECT_EQ(model.data(model.index(1, 1), Qt::ForegroundRole).value<QBrush>().color(), QColor(128, 0, 0));
    EXPECT_GT(model.data(model.index(2, 1), Qt::ForegroundRole).value<QBrush>().color().lightness(), 180);
}

TEST_F(QtGridModel, AShadedColumnKeepsItsColourUnderStandardRowsOnly) {
    std::vector<ui::GridColumn> cols = form.DBGridEh1.columns;
    // The column colour is set before the model is built. Only rows without a colour of their own
    // show it, and column 0's text stays dark on it.
    cols[0].background = ui::Color(0xE6E6E6);
    form.DBGridEh1.setColumns(cols);
    qt::GridModel model(form.DBGridEh1);
    auto background = [&](int r, int c) { return model.data(model.index(r, c), Qt::BackgroundRole); };
    EXPECT_EQ(background(0, 0).value<QBrush>().color(), QColor(230, 230, 230));
    EXPECT_FALSE(background(0, 1).isValid()) << "the other columns keep the style's colour";
    EXPECT_EQ(background(1, 0).value<QBrush>().color(), QColor(255, 238, 238)) << "a row's own colour comes first";
    EXPECT_LT(model.data(model.index(0, 0), Qt::ForegroundRole).value<QBrush>().color().lightness(), 80);
}

// Sorting and reopening both reset the model. Rows given while the dataset is closed take effect
// on the next open, so the model then shows the single new row.
TEST_F(QtGridModel, ResetsWhenTheDatasetIsSortedOrReopened) {
    qt::GridModel model(form.DBGridEh1);
    rows.setSort("name ASC");
    EXPECT_EQ(cell(model, 0, 1), QString::fromUtf8("Болт М8"));
    rows.close();
    rows.setRows({{"9", "Новая", "1", "t", "0"}});
    rows.open();
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_EQ(cell(model, 0, 1), QString::fromUtf8("Новая"));
}

TEST_F(QtGridModel, ARereadInPlaceRepaintsAndShadesWhatIsNew) {
    ModelTesterLog log;
    qt::GridModel model(form.DBGridEh1);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    int resets = 0;
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&] { ++resets; });
    // recNo counts from 1, so record 4 is view row 3. Setting it here lets the test check that a
    // refresh which adds a row keeps it.
    rows.setRecNo(4);
    auto changed = sampleRows();
    changed[1][1] = "Краска RAL 9010";
    // Only row 1's name changes and the row count stays the same. The refresh must repaint that
    // row without a reset and mark it with the fresh colour, while the unchanged row 0 keeps no
    // background.
    rows.setRows(changed);
    rows.refresh();
    EXPECT_EQ(resets, 0) << "as many rows: repainted, the view keeps its place";
    EXPECT_EQ(cell(model, 1, 1), QString::fromUtf8("Краска RAL 9010"));
    EXPECT_EQ(model.data(model.index(1, 1), Qt::BackgroundRole).value<QBrush>().color(), qt::toQColor(ui::kFreshColor));
    EXPECT_FALSE(model.data(model.index(0, 1), Qt::BackgroundRole).isValid());
    // A sixth row changes the count, so the refresh resets the model exactly once. The model must
    // still be in step with the dataset afterwards.
    changed.push_back({"6", "Уголок", "7", "t", "0"});
    rows.setRows(changed);
    rows.refresh();
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(model.rowCount(), 6);
    EXPECT_EQ(rows.recNo(), 4) << "the current row stays";
    EXPECT_TRUE(model.isInStep());
    // clearFresh removes the fresh shading, so the added row 5 goes back to no background.
    rows.clearFresh();
    EXPECT_FALSE(model.data(model.index(5, 1), Qt::BackgroundRole).isValid());
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join("\n").toStdString();
}

// ---- the grid's view ----

class QtGridView : public QtGridModel {
protected:
    // Returns the centre of a cell in viewport coordinates, which is what QTest needs when it
    // clicks on the viewport.
    static QPoint centreOf(qt::GridView* g, int row, int column) {
        return g->visualRect(g->model()->index(row, column)).center();
    }
};

// View rows count from 0 and recNo from 1. Record 4 is row 3, a click on row 1 gives record 2, and
// Ctrl+End moves to the last of the 5 records. The bound text control shows the record the click
// chose.
TEST_F(QtGridView, CurrentRowFollowsTheDatasetBothWays) {
    whileShown(form, [&](qt::FormView& view) {
        auto* g = dynamic_cast<qt::GridView*>(view.widgetFor(form.DBGridEh1));
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->currentIndex().row(), 0);
        rows.setRecNo(4);
        EXPECT_EQ(g->currentIndex().row(), 3);
        EXPECT_TRUE(g->selectionModel()->isRowSelected(3, {}));
        EXPECT_EQ(g->selectionModel()->selectedRows().size(), 1);

        // Clicking the second row moves the dataset to record 2, and the form's text control bound
        // to the same dataset shows that record's name.
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, centreOf(g, 1, 1));
        EXPECT_EQ(rows.recNo(), 2) << "a click chooses the row in the dataset";
        EXPECT_EQ(form.DBText1.shownText(), "Краска RAL 5005");

        QTest::keyClick(g, Qt::Key_Down);
        EXPECT_EQ(rows.recNo(), 3);
        EXPECT_EQ(g->currentIndex().row(), 2);
        QTest::keyClick(g, Qt::Key_End, Qt::ControlModifier);
        EXPECT_EQ(rows.recNo(), 5);

        rows.setSort("id DESC");  // a reset keeps showing the dataset's record
        EXPECT_EQ(g->currentIndex().row(), rows.recNo() - 1);
    });
}

TEST_F(QtGridView, DoubleClickTitleClickAndCellButtonReachTheGrid) {
    whileShown(form, [&](qt::FormView& view) {
        auto* g = dynamic_cast<qt::GridView*>(view.widgetFor(form.DBGridEh1));
        // A person's double click: a click, then the double-click event.
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, centreOf(g, 2, 1));
        // The model's column 1 at row 2 is record 3. The preceding single click has already made
        // it current, and the double click is counted once.
        QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, centreOf(g, 2, 1));
        EXPECT_EQ(form.dblClicks, 1);
        EXPECT_EQ(rows.recNo(), 3);

        QHeaderView* h = g->horizontalHeader();
        // Five pixels into the view's section 4 hits that header. The grid reports its own index
        // 5, because the hidden grid column 4 is skipped.
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(4) + 5, h->height() / 2));
        EXPECT_EQ(form.titleClicks, std::vector<int>{5}) << "the grid's own column index, past the hidden one";

        QRect r = g->visualRect(g->model()->index(1, 4));
        // buttonRect gives the button's part of the cell. A click on it makes that row current
        // first, then reports grid column 5. A click at the left edge of the same cell only
        // chooses the row.
        QRect button = qt::CellButtonDelegate::buttonRect(r);
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, button.center());
        EXPECT_EQ(form.cellButtons, std::vector<int>{5});
        EXPECT_EQ(rows.recNo(), 2) << "the button's row became current first";
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, QPoint(r.left() + 3, r.center().y()));
        EXPECT_EQ(form.cellButtons.size(), 1u) << "a click beside the button is a row click";
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, centreOf(g, 0, 1));
        EXPECT_EQ(form.cellButtons.size(), 1u) << "columns without a button have none";
    });
}

// A tick column with a cell button: the tick is the button, a click anywhere on it acts and no
// "..." is drawn; the double click's two clicks act as two.
TEST_F(QtGridView, AClickOnATickThatIsAButtonActs) {
    // The flag is set before the form is shown. sync makes the view reread the grid's settings.
    form.DBGridEh1.columns[3].cellButton = true;
    whileShown(form, [&](qt::FormView& view) {
        auto* g = dynamic_cast<qt::GridView*>(view.widgetFor(form.DBGridEh1));
        g->sync();
        ASSERT_TRUE(g->isTickButton(3));
        EXPECT_FALSE(g->isTickButton(4)) << "a button beside a text stays a button";
        QRect r = g->visualRect(g->model()->index(2, 3));
        // A click near the left edge of the tick cell still acts, because the whole tick is the
        // button. View column 3 is grid column 3, since the hidden column comes after it.
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, QPoint(r.left() + 4, r.center().y()));
        EXPECT_EQ(form.cellButtons, std::vector<int>{3});
        EXPECT_EQ(rows.recNo(), 3);
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, r.center());
        EXPECT_EQ(form.cellButtons, (std::vector<int>{3, 3}));
        // Each of the double click's clicks would act as a button press. The double click itself
        // must not reach the form as a row double click.
        QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, r.center());
        EXPECT_EQ(form.dblClicks, 0) << "a double click on the tick is no row double click";
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, centreOf(g, 2, 1));
        EXPECT_EQ(form.cellButtons.size(), 2u) << "another column's click is a row click";
    });
}

// With multi-select on, selection becomes extended. A Ctrl-click adds row 2 to row 0. A
// Shift-click then spans from the last clicked row 2 to row 4 and replaces the earlier choice.
TEST_F(QtGridView, MultiSelectForwardsTheChosenRowsAndShowsTheToolkits) {
    form.DBGridEh1.multiSelect = true;
    whileShown(form, [&](qt::FormView& view) {
        auto* g = dynamic_cast<qt::GridView*>(view.widgetFor(form.DBGridEh1));
        g->sync();
        EXPECT_EQ(g->selectionMode(), QAbstractItemView::ExtendedSelection);
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, centreOf(g, 0, 1));
        QTest::mouseClick(g->viewport(), Qt::LeftButton, Qt::ControlModifier, centreOf(g, 2, 1));
        EXPECT_EQ(form.DBGridEh1.selectedRows(), (std::vector<int>{0, 2}));
        EXPECT_EQ(rows.recNo(), 3) << "the row clicked last is current";
        QTest::mouseClick(g->viewport(), Qt::LeftButton, Qt::ShiftModifier, centreOf(g, 4, 1));
        EXPECT_EQ(form.DBGridEh1.selectedRows(), (std::vector<int>{2, 3, 4}));

        // Rows set from the grid side must appear in the view's selection model. Turning
        // multi-select off and syncing goes back to single selection.
        form.DBGridEh1.setSelectedRows({1, 3});
        EXPECT_EQ(g->selectionModel()->selectedRows().size(), 2);
        EXPECT_TRUE(g->selectionModel()->isRowSelected(1, {}));
        EXPECT_TRUE(g->selectionModel()->isRowSelected(3, {}));
        form.DBGridEh1.multiSelect = false;
        g->sync();
        EXPECT_EQ(g->selectionMode(), QAbstractItemView::SingleSelection);
    });
}

TEST_F(QtGridView, RowsHaveOneFixedHeightAndColumnsTheirDeclaredWidth) {
    // Rows share one fixed height and the row header is hidden. Clicks select whole rows, one at a
    // time.
    auto* g = widget<qt::GridView>(form, form.DBGridEh1);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->verticalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
    EXPECT_TRUE(g->verticalHeader()->isHidden());
    EXPECT_EQ(g->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(g->selectionMode(), QAbstractItemView::SingleSelection);
    int avg = g->fontMetrics().averageCharWidth();
    // Column 4 is declared 12 characters wide and also holds a cell button, so only a lower bound
    // can be checked.
    EXPECT_GE(g->columnWidth(4), avg * 12) << "Выбор is 12 characters wide, plus its button";
    QFont bold = g->horizontalHeader()->font();
    bold.setBold(true);
    // A column without a declared width is made at least as wide as its title in the bold header
    // font.
    EXPECT_GE(g->columnWidth(1), QFontMetrics(bold).horizontalAdvance(QString::fromUtf8("Наименование")))
        << "a column without a width fits its title";
}

// After setEnabled(false), two clicks and a double click on row 3 leave the dataset on record 1
// and count no double click.
TEST_F(QtGridView, ADisabledGridTakesNoClicks) {
    whileShown(form, [&](qt::FormView& view) {
        auto* g = dynamic_cast<qt::GridView*>(view.widgetFor(form.DBGridEh1));
        form.DBGridEh1.setEnabled(false);
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, centreOf(g, 3, 1));
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, centreOf(g, 3, 1));
        QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, centreOf(g, 3, 1));
        EXPECT_EQ(rows.recNo(), 1);
        EXPECT_EQ(form.dblClicks, 0);
    });
}

} // namespace
} // namespace velt::test
