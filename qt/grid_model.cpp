/*
 * Adapts a ui::Grid to Qt's table model. It caches the row count, the map from view columns to
 * visible grid columns, and a snapshot of each column's shape and title looks. data() asks the
 * grid for one cell at a time. Control changes call refresh(), which repaints in place or resets
 * against that snapshot. Dataset changes call datasetChanged(), which picks a repaint, a reset or
 * the currentMoved signal by the kind of change. Every reset ends with structureReset so the view
 * can remeasure, and detach() stops every read of the grid.
 */
#include "qt/grid_model.h"

#include <QBrush>
#include <QFont>

#include "qt/colors.h"

namespace velt::qt {

namespace {
// Every alignment is vertically centred; Left and any value the switch does not name end up
// left-aligned.
Qt::Alignment alignmentOf(ui::Align a) {
    switch (a) {
    case ui::Align::Center: return Qt::AlignHCenter | Qt::AlignVCenter;
    case ui::Align::Right: return Qt::AlignRight | Qt::AlignVCenter;
    case ui::Align::Left: break;
    }
    return Qt::AlignLeft | Qt::AlignVCenter;
}
} // namespace

// Takes the same snapshot reset() takes, so the first refresh() has something to compare with;
// subscribing last means no notice arrives before the caches are filled.
GridModel::GridModel(ui::Grid& grid, QObject* parent) : QAbstractTableModel(parent), grid_(grid) {
    rows_ = grid_.rowCount();
    columns_ = visibleColumns();
    shape_ = shape();
    titlesBold_ = grid_.titlesBold;
    titlesCentered_ = grid_.titlesCentered;
    controlToken_ = grid_.subscribe([this] { refresh(); });
    rowsToken_ = grid_.subscribeRows([this](Dataset::Change c) { datasetChanged(c); });
}

// Unsubscribes only while attached: after detach() the grid may already be destroyed.
GridModel::~GridModel() {
    if (!attached_) return;
    grid_.unsubscribe(controlToken_);
    grid_.unsubscribeRows(rowsToken_);
}

void GridModel::detach() { attached_ = false; }

std::vector<int> GridModel::visibleColumns() const {
    std::vector<int> out;
    for (int i = 0; i < int(grid_.columns.size()); ++i)
        if (grid_.columns[i].visible) out.push_back(i);
    return out;
}

std::vector<GridModel::ColumnShape> GridModel::shape() const {
    std::vector<ColumnShape> out;
    for (auto& c : grid_.columns)
        out.push_back({c.title, c.field, c.align, c.checkBox, c.cellButton, c.width});
    return out;
}

// With columns_ {0, 2, 3} (grid column 1 hidden), view column 1 gives grid column 2 and view
// column 3 gives -1.
int GridModel::gridColumn(int viewColumn) const {
    return viewColumn >= 0 && viewColumn < int(columns_.size()) ? columns_[viewColumn] : -1;
}

// A linear search of the map; a hidden grid column is absent from it, so it gives -1.
int GridModel::viewColumn(int gridColumn) const {
    for (int i = 0; i < int(columns_.size()); ++i)
        if (columns_[i] == gridColumn) return i;
    return -1;
}

int GridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }
int GridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(columns_.size()); }

QVariant GridModel::data(const QModelIndex& index, int role) const {
    // After detach() every cell reads empty, so a repaint during teardown never reaches the grid.
    if (!attached_ || !checkIndex(index, CheckIndexOption::IndexIsValid)) return {};
    const int row = index.row();
    const int col = columns_[index.column()];
    // Guards against a map that lags behind a grid whose column list shrank.
    if (col >= int(grid_.columns.size())) return {};
    switch (role) {
    case Qt::DisplayRole:
        // A tick column shows only a check state and no text; any other column shows text and no
        // check state.
        if (grid_.isTickColumn(col)) return {};
        return QString::fromStdString(grid_.displayText(row, col));
    case Qt::CheckStateRole:
        if (!grid_.isTickColumn(col)) return {};
        return grid_.cellChecked(row, col) ? Qt::Checked : Qt::Unchecked;
    case Qt::TextAlignmentRole: return int(grid_.isTickColumn(col) ? Qt::AlignCenter : alignmentOf(grid_.cellAlign(col)));
    case Qt::BackgroundRole:
        if (auto c = grid_.cellBackground(row, col)) return QBrush(toQColor(*c));
        return {};
    case Qt::ForegroundRole:
        if (auto c = grid_.rowForeground(row)) return QBrush(toQColor(*c));
        // Without a row colour, the text colour is derived from the cell's background by textOn,
        // so coloured cells keep readable text.
        if (auto c = grid_.cellBackground(row, col)) return QBrush(textOn(toQColor(*c)));
        return {};
    default: return {};
    }
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Vertical) {
        // Row numbers count from 1: section 0 shows 1.
        if (role == Qt::DisplayRole && section >= 0 && section < rows_) return section + 1;
        return {};
    }
    int col = gridColumn(section);
    if (col < 0 || col >= int(grid_.columns.size())) return {};
    switch (role) {
    case Qt::DisplayRole: return QString::fromStdString(grid_.columns[col].title);
    case Qt::FontRole:
        if (grid_.titlesBold) {
            QFont f;
            f.setBold(true);
            return f;
        }
        return {};
    case Qt::TextAlignmentRole:
        return int(grid_.titlesCentered ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter);
    default: return {};
    }
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    // Check-box cells show a tick; ticking happens in the windows' own handlers, not here.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

// The caches change between begin and end, so attached views never see counts that disagree with
// the model; structureReset follows modelReset.
void GridModel::reset() {
    beginResetModel();
    rows_ = grid_.rowCount();
    columns_ = visibleColumns();
    shape_ = shape();
    titlesBold_ = grid_.titlesBold;
    titlesCentered_ = grid_.titlesCentered;
    endResetModel();
    emit structureReset();
}

void GridModel::refresh() {
    if (!attached_) return;
    // A changed row count or set of visible columns moves indexes, which only a reset handles.
    if (rows_ != grid_.rowCount() || columns_ != visibleColumns()) return reset();
    auto now = shape();
    if (now == shape_ && titlesBold_ == grid_.titlesBold && titlesCentered_ == grid_.titlesCentered) return;
    // A changed field or check-box flag changes what a cell shows (text or tick), so it resets;
    // changes limited to titles, alignment, cell buttons or widths repaint instead.
    bool sameFields = now.size() == shape_.size();
    for (size_t i = 0; sameFields && i < now.size(); ++i)
        sameFields = now[i].field == shape_[i].field && now[i].checkBox == shape_[i].checkBox;
    if (!sameFields) return reset();
    // Only titles or looks changed: repaint without losing the position.
    shape_ = std::move(now);
    titlesBold_ = grid_.titlesBold;
    titlesCentered_ = grid_.titlesCentered;
    // With zero rows or columns index(rows_ - 1, …) would be invalid, so no range is emitted.
    if (!columns_.empty()) {
        emit headerDataChanged(Qt::Horizontal, 0, int(columns_.size()) - 1);
        if (rows_ > 0) emit dataChanged(index(0, 0), index(rows_ - 1, int(columns_.size()) - 1));
    }
    // Emitted without a model reset as well, so the view remeasures widths after a title change.
    emit structureReset();
}

void GridModel::datasetChanged(Dataset::Change change) {
    if (!attached_) return;
    switch (change) {
    case Dataset::Change::Moved:
        // A move may come with a new row count; the reset comes first so the currentMoved handler
        // finds the row in range.
        if (rows_ != grid_.rowCount()) reset();
        emit currentMoved();
        break;
    case Dataset::Change::Edited:
        if (rows_ != grid_.rowCount()) return reset();
        // Every cell is marked changed, but data() is only asked for cells on screen.
        if (rows_ > 0 && !columns_.empty()) emit dataChanged(index(0, 0), index(rows_ - 1, int(columns_.size()) - 1));
        break;
    case Dataset::Change::Refreshed:
        // rows read again in place: the view keeps its place
        if (rows_ == grid_.rowCount() && columns_ == visibleColumns()) {
            if (rows_ > 0 && !columns_.empty()) emit dataChanged(index(0, 0), index(rows_ - 1, int(columns_.size()) - 1));
            emit currentMoved();
            break;
        }
        // keepingPlace_ is true only inside this reset, so the view's modelAboutToBeReset handler
        // saves its scroll position for restoring after structureReset.
        keepingPlace_ = true;
        reset();
        keepingPlace_ = false;
        break;
    case Dataset::Change::Opened:
    case Dataset::Change::Closed:
    case Dataset::Change::Destroyed:
    // These changes replace the rows as a whole, so they always reset.
    case Dataset::Change::Reordered: reset(); break;
    }
}

} // namespace velt::qt
