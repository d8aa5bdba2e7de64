/*
 * Shows a ui::Grid as a table. A person's row moves, selections, clicks, double-clicks and keys go
 * to the grid, and followToolkit takes the grid's answer back; syncing_ and forwarding_ keep the
 * two directions from echoing each other. Column widths are measured from titles until the window
 * is placed, then from the first rows, and widths a person drags override them per field and are
 * written after a pause. Frozen columns and a totals row are extra table views sharing the model
 * and selection, laid over this one by arrangeOverlays whenever geometry, widths or structure
 * change.
 */
#include "qt/grid_view.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <algorithm>

#include "qt/user_action.h"
#include "ui/column_widths.h"
#include "ui/form.h"

namespace velt::qt {

namespace {

// The screen's room for windows; a fixed size when there is no screen.
QRect screenArea(const QWidget& widget) {
    // The widget's own screen first, then the primary screen.
    if (QScreen* s = widget.screen()) return s->availableGeometry();
    if (QScreen* s = QGuiApplication::primaryScreen()) return s->availableGeometry();
    return QRect(0, 0, 1280, 1024);
}

// One column takes at most this share of the screen's width; a list at most this share.
constexpr double kColumnShare = 0.5;
constexpr double kListShare = 0.96;
// fittedSize shares these rows among a window's visible grids: one grid gets 20, two get 10 each,
// three get max(8, 6) = 8.
constexpr int kRowsShown = 20;

} // namespace

GridView::GridView(ui::Grid& grid)
    : ControlView(grid, *this), grid_(grid), model_(new GridModel(grid, this)), keepTimer_(new QTimer(this)) {
    setModel(model_);
    // The delegate draws cell buttons and takes their clicks; it is parented to the view.
    setItemDelegate(new CellButtonDelegate(*this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false);
    setWordWrap(false);
    setSortingEnabled(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The window's extra room goes to its lists.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // One fixed row height: the view never measures rows, whatever their number.
    QHeaderView* rows = verticalHeader();
    rows->hide();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    // Font height plus 6 pixels; with Fixed sections Qt never asks the model for row sizes.
    rows->setDefaultSectionSize(fontMetrics().height() + 6);
    QHeaderView* titles = horizontalHeader();
    titles->setSectionResizeMode(QHeaderView::Interactive);
    titles->setSectionsClickable(true);
    titles->setHighlightSections(false);
    // The last column keeps its width: the slack is the window's, not one column's.
    titles->setStretchLastSection(false);
    keepTimer_->setSingleShot(true);
    // Each resize restarts the timer, so widths are written 500 ms after the last change.
    keepTimer_->setInterval(500);
    connect(keepTimer_, &QTimer::timeout, this, [this] { keepDraggedWidths(); });
    connect(titles, &QHeaderView::sectionResized, this, [this](int section, int, int width) {
        sectionDragged(section, width);
        // The overlays copy the main columns' widths, so they are laid out again after any resize.
        if (isAttached() && (grid_.frozenColumns > 0 || grid_.totalsRowAtBottom)) arrangeOverlays();
    });
    // Qt lays the sections out anew on a reset: that is not the person's doing.
    connect(model_, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        // sizing_ stays set until applyColumnWidths in the structureReset handler, so Qt's
        // relayout is not kept as a drag; the scroll position is saved only for a reset that
        // rereads the same list.
        sizing_ = true;
        if (model_->isKeepingPlace()) keptScroll_ = verticalScrollBar()->value();
    });

    // selectionModel() exists only after setModel, so these connections must follow it.
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { userMovedCurrent(current); });
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { userChangedSelection(); });
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        // On a tick that is its own button both clicks have acted already.
        if (index.isValid() && !isTickButton(index.column())) forward([this] { grid_.dblClick(); });
    });
    connect(titles, &QHeaderView::sectionClicked, this, [this](int section) {
        int column = model_->gridColumn(section);
        // Hidden or out-of-range sections map to -1 and are not forwarded.
        if (column >= 0) forward([this, column] { grid_.clickTitle(column); });
    });
    connect(model_, &GridModel::currentMoved, this, [this] { followToolkit(); });
    connect(model_, &GridModel::structureReset, this, [this] {
        // A list on screen measures its new rows and keeps its columns from jumping narrower;
        // a hidden one waits for its window to be placed.
        if (isVisible()) measureColumns(Measure::RowsGrowing);
        else measureColumns(Measure::Titles);
        applyColumnWidths();
        followToolkit();
        if (grid_.frozenColumns > 0 || grid_.totalsRowAtBottom) arrangeOverlays();
        // Restored after widths and overlays are set, so the saved position lands on the final
        // geometry; -1 means none was saved.
        if (keptScroll_ >= 0) verticalScrollBar()->setValue(keptScroll_);
        keptScroll_ = -1;
    });
    // Building the view reads no rows; placing its window measures them.
    measureColumns(Measure::Titles);
    applyColumnWidths();
    addExportCommand();
    // arrangeOverlays does nothing until this is set, as geometry updates can call it while the
    // view is still being built.
    built_ = true;
}

void GridView::addExportCommand() {
    // Every grid offers it; the text after the tab is the key shown beside the command.
    exportCommand_ = new QAction(QString::fromUtf8("Экспорт в Excel…\tCtrl+E"), this);
    connect(exportCommand_, &QAction::triggered, this, [this] { forward([this] { grid_.exportToSpreadsheet(); }); });
    // With ActionsContextMenu a right click shows this action; the overlays add the same action,
    // and Ctrl+E reaches it through keyPressEvent.
    addAction(exportCommand_);
    setContextMenuPolicy(Qt::ActionsContextMenu);
}

void GridView::detach() {
    // Pending widths are written while still attached, since keepDraggedWidths writes nothing
    // afterwards.
    keepDraggedWidths();
    ControlView::detach();
    model_->detach();
}

bool GridView::hasCellButton(int viewColumn) const {
    int c = model_->gridColumn(viewColumn);
    // The view column is mapped to the grid column; -1 and indexes past the grid's columns give
    // false.
    return c >= 0 && c < int(grid_.columns.size()) && grid_.columns[c].cellButton;
}

bool GridView::isTickButton(int viewColumn) const {
    int c = model_->gridColumn(viewColumn);
    return hasCellButton(viewColumn) && grid_.isTickColumn(c);
}

void GridView::clickCellButton(int viewColumn) {
    int c = model_->gridColumn(viewColumn);
    if (c >= 0) forward([this, c] { grid_.clickCellButton(c); });
}

void GridView::syncOwn() {
    // The model catches up first, so followToolkit sees a model in step with the grid's rows.
    model_->refresh();
    // The selection mode follows the grid's multiSelect on every sync.
    auto mode = grid_.multiSelect ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection;
    if (selectionMode() != mode) setSelectionMode(mode);
    followToolkit();
}

void GridView::followToolkit() {
    // Skipped while a person's own change is being forwarded, while the model lags the dataset
    // (rows could be out of range), and with no columns (no valid index).
    if (!isAttached() || forwarding_ || !model_->isInStep() || model_->columnCount() == 0) return;
    QItemSelectionModel* sm = selectionModel();
    // The outer value is restored at the end, so nested calls leave syncing_ as they found it.
    const bool wasSyncing = syncing_;
    syncing_ = true;
    const int row = grid_.currentRow();
    if (row < 0) {
        if (sm->hasSelection() || sm->currentIndex().isValid()) sm->clear();
    } else {
        const bool moved = sm->currentIndex().row() != row;
        // Keeps the current column; with no current index the column is -1, which becomes 0.
        QModelIndex at = model_->index(row, std::max(0, sm->currentIndex().column()));
        if (grid_.multiSelect) {
            QItemSelection chosen;
            auto rows = grid_.selectedRows();
            std::sort(rows.begin(), rows.end());
            const int last = model_->columnCount() - 1;
            // Consecutive rows merge into one range across every column: rows {2, 3, 4, 7} give
            // ranges 2–4 and 7–7.
            for (size_t i = 0; i < rows.size(); ++i) {
                int from = rows[i];
                while (i + 1 < rows.size() && rows[i + 1] == rows[i] + 1) ++i;
                chosen.select(model_->index(from, 0), model_->index(rows[i], last));
            }
            sm->select(chosen, QItemSelectionModel::ClearAndSelect);
            // NoUpdate moves the current index without disturbing the selection just set.
            if (moved) sm->setCurrentIndex(at, QItemSelectionModel::NoUpdate);
        } else if (moved || !sm->isRowSelected(row, {})) {
            sm->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        }
        // Scrolls only when the row changed, so a sync leaves a person's own scroll position
        // alone.
        if (moved) scrollTo(at);
    }
    syncing_ = wasSyncing;
}

void GridView::userMovedCurrent(const QModelIndex& current) {
    // Ignored for the view's own changes, in multi-select (userChangedSelection handles it), and
    // when the grid is already on that row.
    if (syncing_ || grid_.multiSelect || !current.isValid() || current.row() == grid_.currentRow()) return;
    // While forwarding_ is set, followToolkit ignores notices the action causes; the sync()
    // afterwards takes the grid's final answer, which may keep the old row.
    forwarding_ = true;
    runUserAction([this, row = current.row()] { grid_.chooseRow(row); });
    forwarding_ = false;
    sync();
}

void GridView::userChangedSelection() {
    if (syncing_ || !grid_.multiSelect) return;
    std::vector<int> rows;
    for (const QModelIndex& i : selectionModel()->selectedRows()) rows.push_back(i.row());
    std::sort(rows.begin(), rows.end());
    // The toolkit makes the last row it gets the current one: that is the row clicked.
    int current = selectionModel()->currentIndex().row();
    // Rotation moves the current row to the end and keeps the rest sorted: rows {1, 3, 5} with
    // current 3 give {1, 5, 3}.
    if (auto it = std::find(rows.begin(), rows.end(), current); it != rows.end()) std::rotate(it, it + 1, rows.end());
    forwarding_ = true;
    runUserAction([this, &rows] { grid_.selectRows(rows); });
    forwarding_ = false;
    sync();
}

void GridView::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape: return event->ignore();  // the dialog hands them to the toolkit
    case Qt::Key_Up:
    case Qt::Key_Down:
        // Plain Up and Down in single select go to the grid as keys instead of moving the view's
        // cursor; with Shift or Ctrl, or in multi-select, the table handles them.
        if (!grid_.multiSelect && !(event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier))) {
            ui::Key key = event->key() == Qt::Key_Up ? ui::Key::Up : ui::Key::Down;
            forward([this, key] { grid_.pressKey(key); });
            return event->accept();
        }
        break;
    case Qt::Key_E:
        // Only Ctrl alone; Ctrl+Shift+E and the like fall through to the table.
        if (event->modifiers() == Qt::ControlModifier) {
            exportCommand_->trigger();
            return event->accept();
        }
        break;
    default: break;
    }
    QTableView::keyPressEvent(event);
}

// The title in the header font (bold when titles are bold) plus 20, at least 6 average characters
// plus 10 and at least the column's declared width in characters. Then comes the tick indicator
// for tick columns, or the widest of the first kMeasuredRows texts when rows is true, plus any
// cell button, capped at half the screen (960 on a 1920-pixel screen).
int GridView::contentWidth(int gridColumn, bool rows) const {
    const ui::GridColumn& column = grid_.columns[gridColumn];
    QFontMetrics cells(font());
    QFont f = horizontalHeader()->font();
    if (grid_.titlesBold) f.setBold(true);
    const int padding = 2 * style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 12;
    int w = std::max(QFontMetrics(f).horizontalAdvance(QString::fromStdString(column.title)) + 20,
                     cells.averageCharWidth() * 6 + 10);
    if (column.width > 0) w = std::max(w, cells.averageCharWidth() * column.width + 10);
    if (isAttached() && grid_.isTickColumn(gridColumn)) {
        w = std::max(w, style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, this) + padding);
    } else if (isAttached() && rows) {
        const int measured = std::min(grid_.rowCount(), kMeasuredRows);
        for (int r = 0; r < measured; ++r)
            w = std::max(w, cells.horizontalAdvance(QString::fromStdString(grid_.displayText(r, gridColumn))) + padding);
    }
    // The button's width is taken from a cell of the row height: at 20 pixels, min(24, 26) = 24
    // pixels are added.
    if (column.cellButton && !grid_.isTickColumn(gridColumn)) w += CellButtonDelegate::buttonRect(QRect(0, 0, w, verticalHeader()->defaultSectionSize())).width();
    return std::min(w, int(screenArea(*this).width() * kColumnShare));
}

// Hidden columns stay at 0. In RowsGrowing a column never narrows: 120 before and 90 now keeps
// 120. Titles reads no rows.
void GridView::measureColumns(Measure measure) {
    if (!isAttached()) return;
    std::vector<int> now(grid_.columns.size(), 0);
    for (int c = 0; c < int(now.size()); ++c) {
        if (!grid_.columns[c].visible) continue;
        now[c] = contentWidth(c, measure != Measure::Titles);
        if (measure == Measure::RowsGrowing && c < int(measured_.size())) now[c] = std::max(now[c], measured_[c]);
    }
    measured_ = std::move(now);
}

void GridView::applyColumnWidths() {
    // sizing_ stops the sectionResized signals of these resizes from being kept as drags.
    sizing_ = true;
    for (int i = 0; i < model_->columnCount(); ++i) {
        int c = model_->gridColumn(i);
        if (c < 0 || c >= int(grid_.columns.size()) || c >= int(measured_.size())) continue;
        auto kept = kept_.find(grid_.columns[c].field);
        // A dragged width, looked up by field name, takes precedence over the measured one.
        horizontalHeader()->resizeSection(i, kept != kept_.end() ? kept->second : measured_[c]);
    }
    sizing_ = false;
}

void GridView::sectionDragged(int viewColumn, int width) {
    if (sizing_ || !isAttached()) return;
    int c = model_->gridColumn(viewColumn);
    // Zero and negative widths are not kept.
    if (c < 0 || c >= int(grid_.columns.size()) || width <= 0) return;
    const std::string& field = grid_.columns[c].field;
    // kept_ is what applyColumnWidths uses; unwritten_ holds only the widths not yet written.
    kept_[field] = width;
    unwritten_[field] = width;
    // A drag resizes many times a second; the file is written once it rests.
    keepTimer_->start();
}

void GridView::keepDraggedWidths() {
    keepTimer_->stop();
    // Nothing is written after detach, nor when nothing changed.
    if (unwritten_.empty() || !isAttached()) return;
    ui::keepColumnWidths(grid_, unwritten_);
    unwritten_.clear();
}

void GridView::hideEvent(QHideEvent* event) {
    // A window closed within the timer's pause still writes its widths.
    keepDraggedWidths();
    QTableView::hideEvent(event);
}

// FormView::place calls this before showing. Pending widths are written first, so the kept widths
// reread next include them. Columns are then measured from rows, the width is applied and the size
// is fixed in fitted_. updateGeometry tells the layout the hint changed.
void GridView::fitContent() {
    if (!isAttached()) return;
    keepDraggedWidths();
    kept_ = ui::keptColumnWidths(grid_);
    measureColumns(Measure::Rows);
    applyColumnWidths();
    fitted_ = fittedSize();
    updateGeometry();
}

QSize GridView::fittedSize() const {
    const QRect area = screenArea(*this);
    // Column widths plus the frame and a vertical scroll bar, at least the grid's declared width
    // in characters.
    int w = 2 * frameWidth() + verticalScrollBar()->sizeHint().width();
    for (int i = 0; i < model_->columnCount(); ++i) w += horizontalHeader()->sectionSize(i);
    if (grid_.width() > 0) w = std::max(w, charsToPixels(*this, grid_.width()));
    // On a 1920-pixel screen widest is 1843 - 40 = 1803; a wider list scrolls and gets room for a
    // horizontal scroll bar.
    const int widest = int(area.width() * kListShare) - 40;
    const bool scrolls = w > widest;
    w = std::clamp(w, 320, std::max(320, widest));
    // Grids of one window share the twenty rows, each keeping a useful few.
    int grids = 0;
    if (isAttached())
        for (auto& c : grid_.form().controls())
            if (c->kind() == ui::ControlKind::Grid && c->isVisible()) ++grids;
    grids = std::max(grids, 1);
    // Each visible grid of the form gets an equal share of kRowsShown, never fewer than 8 rows.
    const int rows = std::max(8, kRowsShown / grids);
    int h = 2 * frameWidth() + horizontalHeader()->sizeHint().height() + rows * verticalHeader()->defaultSectionSize();
    if (scrolls) h += horizontalScrollBar()->sizeHint().height();
    // At most 70% of the screen height split among the grids, never below 200: 1080 high with two
    // grids gives 756 / 2 = 378.
    h = std::min(h, std::max(200, int(area.height() * 0.7) / grids));
    return {w, h};
}

QSize GridView::sizeHint() const {
    // Fixed once the window is placed: a dragged column scrolls the grid, not the window.
    return fitted_.isValid() ? fitted_ : fittedSize();
}

// A person may make the window smaller than the list: the grid scrolls.
QSize GridView::minimumSizeHint() const {
    // At most 240 by 120, or the fitted size when that is smaller.
    QSize fitted = sizeHint();
    return {std::min(fitted.width(), 240), std::min(fitted.height(), 120)};
}

// ---- frozen columns and the totals row ----

QTableView* GridView::makeOverlay() {
    // Sharing the model and selection model keeps overlay cells and highlights identical to the
    // main view's, and the shared delegate draws cell buttons the same way.
    auto* v = new QTableView(this);
    v->setModel(model_);
    v->setSelectionModel(selectionModel());
    v->setItemDelegate(itemDelegate());
    // Focus stays in the main view; the overlays' scroll bars are off because the main view drives
    // their positions.
    v->setFocusPolicy(Qt::NoFocus);
    v->setSelectionBehavior(QAbstractItemView::SelectRows);
    v->setSelectionMode(selectionMode());
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->setWordWrap(false);
    v->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    v->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    v->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    v->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    v->verticalHeader()->hide();
    v->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    v->verticalHeader()->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
    v->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    v->setContextMenuPolicy(Qt::ActionsContextMenu);
    v->addAction(exportCommand_);
    v->setStyleSheet(QStringLiteral("QTableView { border: none; }"));
    connect(v, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid()) forward([this] { grid_.dblClick(); });
    });
    connect(v->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        int column = model_->gridColumn(section);
        if (column >= 0) forward([this, column] { grid_.clickTitle(column); });
    });
    return v;
}

int GridView::frozenWidth() const {
    int w = 0;
    // Clamped to the columns shown; 0 after detach.
    const int n = std::min(isAttached() ? grid_.frozenColumns : 0, model_->columnCount());
    for (int i = 0; i < n; ++i) w += columnWidth(i);
    return w;
}

void GridView::arrangeOverlays() {
    if (!isAttached() || !built_) return;
    const int columns = model_->columnCount(), rows = model_->rowCount();
    const int frozen = std::min(grid_.frozenColumns, columns);
    // The last row is drawn as the totals row, so totals need at least two rows.
    const bool totals = grid_.totalsRowAtBottom && rows > 1;
    // The naming columns over the left of the list, scrolling up and down with it.
    if (frozen > 0 && !frozen_) {
        // Each overlay is created once, on first need; afterwards it is only shown, hidden and
        // placed.
        frozen_ = makeOverlay();
        // The two-way link keeps both vertical positions equal whichever view scrolls.
        connect(frozen_->verticalScrollBar(), &QAbstractSlider::valueChanged, verticalScrollBar(), &QAbstractSlider::setValue);
        connect(verticalScrollBar(), &QAbstractSlider::valueChanged, frozen_->verticalScrollBar(), &QAbstractSlider::setValue);
    }
    if (frozen_) {
        frozen_->setVisible(frozen > 0);
        // The totals row is hidden here too, since frozenTotals_ shows it.
        for (int r = 0; r < rows; ++r) frozen_->setRowHidden(r, totals && r == rows - 1);
        for (int i = 0; i < columns; ++i) {
            frozen_->setColumnHidden(i, i >= frozen);
            if (i < frozen) frozen_->setColumnWidth(i, columnWidth(i));
        }
        frozen_->horizontalHeader()->setFixedHeight(horizontalHeader()->height());
        // Covers the titles and rows from the frame's inner corner, as wide as the frozen columns.
        frozen_->setGeometry(frameWidth(), frameWidth(), frozenWidth(),
                             viewport()->height() + horizontalHeader()->height());
        frozen_->verticalScrollBar()->setValue(verticalScrollBar()->value());
        frozen_->raise();
    }
    // The totals row below the rows, always in view; the list itself stops above it.
    if (totals && !totals_) {
        totals_ = makeOverlay();
        totals_->horizontalHeader()->hide();
        // One-way: the totals row has no scroll bar of its own and follows the list sideways.
        connect(horizontalScrollBar(), &QAbstractSlider::valueChanged, totals_->horizontalScrollBar(), &QAbstractSlider::setValue);
    }
    if (totals_) {
        totals_->setVisible(totals);
        for (int i = 0; i < columns; ++i) totals_->setColumnWidth(i, columnWidth(i));
        for (int r = 0; r < rows; ++r) totals_->setRowHidden(r, totals && r != rows - 1);
        // While totals show, the main view hides its last row; when totals go off the row is shown
        // again.
        for (int r = 0; r < rows; ++r) setRowHidden(r, totals && r == rows - 1);
        const int h = verticalHeader()->defaultSectionSize() + 1;
        const QRect rowsArea = viewport()->geometry();
        // Placed just below the viewport, in the bottom margin updateGeometries reserves with the
        // same height.
        totals_->setGeometry(rowsArea.left(), rowsArea.bottom() + 1, rowsArea.width(), h);
        // The range is copied first so setValue is not clamped by an empty range.
        totals_->horizontalScrollBar()->setRange(horizontalScrollBar()->minimum(), horizontalScrollBar()->maximum());
        totals_->horizontalScrollBar()->setValue(horizontalScrollBar()->value());
        totals_->raise();
    }
    if (totals && frozen > 0 && !frozenTotals_) {
        frozenTotals_ = makeOverlay();
        frozenTotals_->horizontalHeader()->hide();
    }
    if (frozenTotals_) {
        frozenTotals_->setVisible(totals && frozen > 0);
        for (int i = 0; i < columns; ++i) {
            frozenTotals_->setColumnHidden(i, i >= frozen);
            if (i < frozen) frozenTotals_->setColumnWidth(i, columnWidth(i));
        }
        for (int r = 0; r < rows; ++r) frozenTotals_->setRowHidden(r, r != rows - 1);
        // At the left end of the totals row, over its frozen columns.
        if (totals_) frozenTotals_->setGeometry(totals_->x(), totals_->y(), frozenWidth(), totals_->height());
    }
    // Frozen columns sit above the list, and the frozen totals sit above both where they overlap.
    if (frozen_) frozen_->raise();
    if (frozenTotals_ && frozenTotals_->isVisible()) frozenTotals_->raise();
}

void GridView::updateGeometries() {
    QTableView::updateGeometries();
    // Room under the rows for the totals row, beside the titles' room the table keeps on top.
    const bool totals = isAttached() && totals_ && totals_->isVisible();
    QMargins margins = viewportMargins();
    // The same height as the totals row, one pixel more than a row.
    const int bottom = totals ? verticalHeader()->defaultSectionSize() + 1 : 0;
    if (margins.bottom() != bottom) {
        margins.setBottom(bottom);
        setViewportMargins(margins);
    }
    // After the base class has laid out the viewport, so the overlays read current geometry.
    if (isAttached() && (grid_.frozenColumns > 0 || grid_.totalsRowAtBottom)) arrangeOverlays();
}

void GridView::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    if (isAttached() && (grid_.frozenColumns > 0 || grid_.totalsRowAtBottom)) arrangeOverlays();
}

QModelIndex GridView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    QModelIndex current = QTableView::moveCursor(action, modifiers);
    // A cell moved to under the frozen columns comes out from under them.
    if (frozen_ && frozen_->isVisible() && action == MoveLeft && current.column() >= grid_.frozenColumns &&
        visualRect(current).topLeft().x() < frozenWidth()) {
        // A negative shift scrolls left: a cell at x 50 under 120 pixels of frozen columns scrolls
        // by -70.
        const int shift = visualRect(current).topLeft().x() - frozenWidth();
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() + shift);
    }
    return current;
}

void GridView::scrollTo(const QModelIndex& index, ScrollHint hint) {
    // Columns under the frozen ones need not scroll into view: they are shown there.
    if (frozen_ && frozen_->isVisible() && index.column() < grid_.frozenColumns) {
        // Scrolls to the first unfrozen column instead (or the last column when all are frozen),
        // so the list does not jump left under the overlay.
        QTableView::scrollTo(model_->index(index.row(), std::min(grid_.frozenColumns, model_->columnCount() - 1)), hint);
        return;
    }
    QTableView::scrollTo(index, hint);
}

// ---- CellButtonDelegate ----

CellButtonDelegate::CellButtonDelegate(GridView& view) : QStyledItemDelegate(&view), view_(view) {}

QRect CellButtonDelegate::buttonRect(const QRect& cell) {
    // Right-aligned, one pixel inside top and bottom, the row height plus 4 wide but never more
    // than 26: a 20-pixel row gives 24.
    int w = std::min(cell.height() + 4, 26);
    return QRect(cell.right() - w, cell.top() + 1, w, cell.height() - 2);
}

void CellButtonDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // A tick that is its own button: the tick is drawn, a click anywhere on it acts.
    if (!view_.hasCellButton(index.column()) || view_.isTickButton(index.column()))
        return QStyledItemDelegate::paint(painter, option, index);
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    // The cell's background across the whole cell, its text left of the button.
    QStyleOptionViewItem back = option;
    initStyleOption(&back, index);
    // The background is drawn without text, then the text is drawn in a rect narrowed to end
    // before the button.
    back.text.clear();
    style->drawControl(QStyle::CE_ItemViewItem, &back, painter, widget);
    QRect button = buttonRect(option.rect);
    QStyleOptionViewItem text = option;
    text.rect.setRight(button.left() - 1);
    QStyledItemDelegate::paint(painter, text, index);
    QStyleOptionButton b;
    b.rect = button;
    b.text = "...";
    b.state = QStyle::State_Raised | (view_.isEnabled() ? QStyle::State_Enabled : QStyle::State_None);
    b.palette = option.palette;
    b.fontMetrics = option.fontMetrics;
    style->drawControl(QStyle::CE_PushButton, &b, painter, widget);
}

bool CellButtonDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) {
    // Acts only on a left-button release. A tick button acts anywhere in its cell, any other
    // button only inside its rect; returning true consumes the event.
    if (event->type() != QEvent::MouseButtonRelease || !view_.hasCellButton(index.column())) return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton) return false;
    if (!view_.isTickButton(index.column()) && !buttonRect(option.rect).contains(mouse->position().toPoint()))
        return false;
    view_.clickCellButton(index.column());
    return true;
}

} // namespace velt::qt
