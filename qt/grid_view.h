#pragma once
#include <QStyledItemDelegate>
#include <QTableView>
#include <map>
#include <string>
#include <vector>

#include "qt/control_views.h"
#include "qt/grid_model.h"
#include "ui/grid.h"

class QTimer;

namespace velt::qt {

// A grid: whole-row selection, the current row in step with the dataset's record, clicks,
// double clicks, title clicks and cell buttons forwarded to the toolkit. Its columns are as
// wide as their titles and the text of the first rows, or as wide as the person last dragged
// them (kept per user across runs); it asks for room for about twenty rows.
class GridView : public QTableView, public ControlView {
public:
    explicit GridView(ui::Grid& grid);

    ui::Grid& grid() const { return grid_; }
    GridModel& gridModel() const { return *model_; }
    // A tick column with a cell button: the tick is the button.
    bool isTickButton(int viewColumn) const;
    bool hasCellButton(int viewColumn) const;
    void clickCellButton(int viewColumn);
    void detach() override;
    // "Экспорт в Excel…" of the context menu, also run by Ctrl+E.
    QAction* exportCommand() const { return exportCommand_; }

    // Measures the columns afresh and the size the window gives the grid (before it is placed).
    void fitContent() override;
    // The person's widths not yet written to the configuration folder go there now.
    void keepDraggedWidths();
    // Rows measured for a column's width: the first ones stand for a list of any length.
    static constexpr int kMeasuredRows = 200;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The view that keeps the naming columns in view (nullptr without such columns) and the
    // one that keeps the totals row at the bottom (nullptr without one).
    QTableView* frozenView() const { return frozen_; }
    QTableView* totalsView() const { return totals_; }
    QTableView* frozenTotalsView() const { return frozenTotals_; }

protected:
    void syncOwn() override;
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void updateGeometries() override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

private:
    void followToolkit();
    void addExportCommand();
    // Titles only; titles and the first rows; the same, never narrower than before.
    enum class Measure { Titles, Rows, RowsGrowing };
    void measureColumns(Measure measure);
    void applyColumnWidths();
    int contentWidth(int gridColumn, bool rows) const;
    QSize fittedSize() const;
    void sectionDragged(int viewColumn, int width);
    void userMovedCurrent(const QModelIndex& current);
    void userChangedSelection();
    // The overlays of frozen columns and the totals row follow the grid's columns and rows.
    void arrangeOverlays();
    QTableView* makeOverlay();
    int frozenWidth() const;

    ui::Grid& grid_;
    GridModel* model_;
    QAction* exportCommand_ = nullptr;
    bool syncing_ = false;     // the view is being set from the toolkit
    bool forwarding_ = false;  // the toolkit is taking a person's choice
    bool sizing_ = false;      // column widths are being set from here, not by the person
    int keptScroll_ = -1;      // where a list read again in place was scrolled
    std::vector<int> measured_;             // by grid column
    std::map<std::string, int> kept_;       // field → width the person set
    std::map<std::string, int> unwritten_;  // dragged since the last write
    QTimer* keepTimer_;
    QSize fitted_;
    QTableView* frozen_ = nullptr;
    QTableView* totals_ = nullptr;
    // the totals row's label under the naming columns, not scrolled sideways
    QTableView* frozenTotals_ = nullptr;
    bool built_ = false;  // the constructor is through: overlays may be made
};

// Paints an ellipsis button at the right of cells of columns with a cell button and
// reports clicks on it.
class CellButtonDelegate : public QStyledItemDelegate {
public:
    explicit CellButtonDelegate(GridView& view);
    static QRect buttonRect(const QRect& cell);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    GridView& view_;
};

} // namespace velt::qt
