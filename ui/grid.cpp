/*
 * Binds a grid to a dataset and derives everything the grid shows from its columns and the
 * dataset's fields, which it always finds by name through fieldIndex. setDataset subscribes to the
 * dataset's changes; each change is passed first to the row listeners and then to the grid's own
 * changed notification, and any change other than a cursor move also clears the multi-selection.
 * The text, tick, alignment and colour methods all treat an unbound or inactive dataset, or an
 * unknown field, as empty. The user-action methods check their arguments first and then run
 * through userAction. The export action takes its heading from the window's printout.
 */
#include "ui/grid.h"

#include <algorithm>
#include <cstdio>

#include "data/db_error.h"
#include "data/values.h"
#include "ui/application.h"
#include "ui/form.h"
#include "ui/number_format.h"
#include "ui/spreadsheet.h"

namespace velt::ui {

// A field the dataset does not have reads as empty text instead of failing.
std::string RowView::text(std::string_view field) const {
    int c = ds_.fieldIndex(field);
    return c < 0 ? std::string() : ds_.textAt(row_, c);
}

// An unknown field, a null or an unparsable value all read as 0. A boolean field gives 1 only for
// the raw value "t", so "f" gives 0.
double RowView::number(std::string_view field) const {
    int c = ds_.fieldIndex(field);
    if (c < 0 || ds_.isNullAt(row_, c)) return 0;
    auto raw = ds_.rawAt(row_, c);
    if (ds_.fieldKind(c) == FieldKind::Boolean) return raw == "t" ? 1 : 0;
    auto n = parseNumber(raw);
    return n ? *n : 0;
}

// An unknown field counts as null, so callers treat it as an empty value.
bool RowView::isNull(std::string_view field) const {
    int c = ds_.fieldIndex(field);
    return c < 0 || ds_.isNullAt(row_, c);
}

Grid::Grid(Form& form, std::string name) : Control(form, std::move(name), ControlKind::Grid) {}

// Unsubscribes so the dataset never calls a listener that captured this grid. After Destroyed,
// dataset_ is already null and this step is skipped.
Grid::~Grid() {
    if (dataset_) dataset_->unsubscribe(token_);
}

// Unsubscribes from the old dataset before taking the new one. The selection is cleared because
// its row indices belong to the old rows.
void Grid::setDataset(Dataset* dataset) {
    if (dataset_) dataset_->unsubscribe(token_);
    dataset_ = dataset;
    selected_.clear();
    if (dataset_)
        token_ = dataset_->subscribe([this](Dataset::Change c) {
            // The dataset is going away: the pointer is dropped so that no later call or the
            // destructor touches it, and views are told the rows are Closed.
            if (c == Dataset::Change::Destroyed) {
                dataset_ = nullptr;
                selected_.clear();
                notifyRows(Dataset::Change::Closed);
                return;
            }
            // A move keeps the row order, so the chosen rows stay valid. Any other change, such as
            // a reopen or a refilter, may reorder the rows.
            if (c != Dataset::Change::Moved) selected_.clear();
            notifyRows(c);
            changed();
        });
    notifyRows(Dataset::Change::Opened);
    changed();
}

int Grid::subscribeRows(std::function<void(Dataset::Change)> listener) {
    return rowListeners_.subscribe(std::move(listener));
}

void Grid::unsubscribeRows(int token) { rowListeners_.unsubscribe(token); }

void Grid::notifyRows(Dataset::Change change) { rowListeners_.notify(change); }

void Grid::setColumns(std::vector<GridColumn> cols) {
    columns = std::move(cols);
    changed();
}

// Gives 0 for an unbound or inactive dataset, so the loops and bounds checks elsewhere work on an
// empty grid.
int Grid::rowCount() const { return dataset_ && dataset_->isActive() ? dataset_->recordCount() : 0; }

// recNo counts from 1, so recNo 1 gives row 0.
int Grid::currentRow() const { return rowCount() ? dataset_->recNo() - 1 : -1; }

namespace {

// A number with a fixed count of fractional digits, the comma as the grids show it.
std::string fixedDigits(double value, int decimals) {
    // Example: 1234.5 with 2 decimals prints "1234.50" and becomes "1234,50". -0.001 prints
    // "-0.00", then "-0,00", and the sign is dropped to give "0,00".
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    std::string text = buffer;
    for (char& ch : text)
        if (ch == '.') ch = ',';
    // A value that rounds to nothing shows no sign.
    if (text.starts_with('-') && text.find_first_not_of("-0,") == std::string::npos) text.erase(0, 1);
    return text;
}

} // namespace

// Order of checks: range, unknown field (empty), tick column ("[x]"/"[ ]"; a null flag shows "[
// ]"), null (empty), fixed decimals when the text parses, else the dataset's text. Precondition:
// column is an index into columns.
std::string Grid::cellText(int row, int column) const {
    if (!dataset_ || !dataset_->isActive() || row < 0 || row >= rowCount()) return {};
    int c = dataset_->fieldIndex(columns[column].field);
    if (c < 0) return {};
    if (isTickColumn(column)) return cellChecked(row, column) ? "[x]" : "[ ]";
    if (dataset_->isNullAt(row, c)) return {};
    int decimals = columns[column].decimals;
    if (decimals >= 0)
        if (auto value = parseNumber(dataset_->textAt(row, c))) return fixedDigits(*value, decimals);
    return dataset_->textAt(row, c);
}

// Fixed-decimal columns, tick columns and rows out of range all take cellText's form. A field with
// scale but no shown decimals keeps its own digits through ownDigits.
std::string Grid::displayText(int row, int column) const {
    if (!dataset_ || !dataset_->isActive() || row < 0 || row >= rowCount() || columns[column].decimals >= 0 ||
        isTickColumn(column))
        return cellText(row, column);
    int c = dataset_->fieldIndex(columns[column].field);
    if (c < 0 || dataset_->isNullAt(row, c)) return {};
    // Money with two decimals; other numbers (quantities, weights) with the digits they have.
    if (int decimals = shownDecimals(*this, column); decimals >= 0) return roundedDecimal(dataset_->rawAt(row, c), decimals);
    if (dataset_->fieldScale(c) > 0) return ownDigits(dataset_->rawAt(row, c));
    return dataset_->textAt(row, c);
}

// A column marked checkBox shows ticks even with no dataset. Otherwise only a boolean field does.
bool Grid::isTickColumn(int column) const {
    if (columns[column].checkBox) return true;
    if (!dataset_ || !dataset_->isActive()) return false;
    int c = dataset_->fieldIndex(columns[column].field);
    return c >= 0 && dataset_->fieldKind(c) == FieldKind::Boolean;
}

// Order of precedence: the column's own alignment, centred ticks, right for integer, decimal and
// float fields, left for everything else, including an unknown field.
Align Grid::cellAlign(int column) const {
    if (columns[column].align) return *columns[column].align;
    if (isTickColumn(column)) return Align::Center;
    if (!dataset_ || !dataset_->isActive()) return Align::Left;
    int c = dataset_->fieldIndex(columns[column].field);
    if (c < 0) return Align::Left;
    switch (dataset_->fieldKind(c)) {
    case FieldKind::Integer:
    case FieldKind::Decimal:
    case FieldKind::Float: return Align::Right;
    default: return Align::Left;
    }
}

// Null and unknown fields are unticked. Example: "t", "true", "1" and "ok" tick; "", "0", "f",
// "false" and "no" do not.
bool Grid::cellChecked(int row, int column) const {
    if (!dataset_ || !dataset_->isActive()) return false;
    int c = dataset_->fieldIndex(columns[column].field);
    if (c < 0 || dataset_->isNullAt(row, c)) return false;
    auto raw = dataset_->rawAt(row, c);
    // Text flags of older tables ("ok"/"no") tick as booleans do.
    return raw == "t" || raw == "true" ||
           (!raw.empty() && raw != "0" && raw != "f" && raw != "false" && raw != "no");
}

// The fresh check comes first and needs no rowColor, so the fresh highlight overrides the window's
// own row colouring.
std::optional<Color> Grid::rowBackground(int row) const {
    // a row another workstation has just added or changed stands out for a moment
    if (dataset_ && dataset_->isActive() && dataset_->isFreshAt(row)) return kFreshColor;
    if (!rowColor || !dataset_ || !dataset_->isActive() || row < 0 || row >= rowCount()) return std::nullopt;
    return rowColor(RowView(*dataset_, row));
}

// A row colour beats the column's shade. A column out of range has none.
std::optional<Color> Grid::cellBackground(int row, int column) const {
    if (auto c = rowBackground(row)) return c;
    if (column < 0 || column >= int(columns.size())) return std::nullopt;
    return columns[column].background;
}

std::optional<Color> Grid::rowForeground(int row) const {
    if (!rowTextColor || !dataset_ || !dataset_->isActive() || row < 0 || row >= rowCount()) return std::nullopt;
    return rowTextColor(RowView(*dataset_, row));
}

// A single-select grid reports its current row, or nothing when there are no rows.
std::vector<int> Grid::selectedRows() const {
    if (multiSelect) return selected_;
    int r = currentRow();
    return r < 0 ? std::vector<int>{} : std::vector<int>{r};
}

// Keeps the earlier picks that are still wanted in their old order, then adds the new ones.
// Example: selected_ {3,1} and rows {1,5,3} give {3,1,5}. Repeated rows are taken once.
void Grid::setSelectedRows(std::vector<int> rows) {
    std::vector<int> chosen;
    for (int r : selected_)
        if (std::find(rows.begin(), rows.end(), r) != rows.end()) chosen.push_back(r);
    for (int r : rows)
        if (std::find(chosen.begin(), chosen.end(), r) == chosen.end()) chosen.push_back(r);
    selected_ = std::move(chosen);
    changed();
}

// Both lookups return the first column that matches, or -1.
int Grid::columnByTitle(const std::string& title) const {
    for (int i = 0; i < int(columns.size()); ++i)
        if (columns[i].title == title) return i;
    return -1;
}

int Grid::columnByField(const std::string& field) const {
    for (int i = 0; i < int(columns.size()); ++i)
        if (columns[i].field == field) return i;
    return -1;
}

// Every line ends in '\n', so an empty grid yields only the title line.
std::string Grid::printout() const {
    std::string out;
    bool first = true;
    for (auto& c : columns) {
        if (!c.visible) continue;
        if (!first) out += '\t';
        out += c.title;
        first = false;
    }
    out += '\n';
    for (int r = 0; r < rowCount(); ++r) {
        first = true;
        for (int i = 0; i < int(columns.size()); ++i) {
            if (!columns[i].visible) continue;
            if (!first) out += '\t';
            out += displayText(r, i);
            first = false;
        }
        out += '\n';
    }
    return out;
}

// The check comes before userAction, so the error names the row counting from 1. Row 0 moves the
// cursor to recNo 1.
void Grid::chooseRow(int row) {
    if (row < 0 || row >= rowCount())
        throw UiError(form().name() + "." + name() + " has no row " + std::to_string(row + 1));
    userAction("choose a row of", [this, row] { dataset_->setRecNo(row + 1); });
}

// Compares the dataset's text exactly and chooses the first row that matches through chooseRow, so
// the choice counts as a user action. An inactive list finds nothing; an unknown field throws.
bool Grid::findRow(const std::string& field, const std::string& shown) {
    if (!dataset_ || !dataset_->isActive()) return false;
    int c = dataset_->fieldIndex(field);
    if (c < 0) throw UiError(form().name() + "." + name() + ": no field " + field);
    for (int r = 0; r < rowCount(); ++r)
        if (dataset_->textAt(r, c) == shown) {
            chooseRow(r);
            return true;
        }
    return false;
}

// Every row is checked before anything changes, so a bad index leaves the cursor and the selection
// as they were. The last row given becomes current, and the selection is set after that move.
void Grid::selectRows(const std::vector<int>& rows) {
    if (!multiSelect) throw UiError(form().name() + "." + name() + " does not select several rows");
    for (int r : rows)
        if (r < 0 || r >= rowCount()) throw UiError(form().name() + "." + name() + " has no row " + std::to_string(r + 1));
    userAction("select rows of", [this, rows] {
        if (!rows.empty()) dataset_->setRecNo(rows.back() + 1);
        setSelectedRows(rows);
    });
}

void Grid::dblClick() {
    userAction("double-click", [this] {
        if (onDblClick) onDblClick();
    });
}

// The column is checked before the action, so an unknown column throws and no handler runs.
void Grid::clickTitle(int column) {
    if (column < 0 || column >= int(columns.size())) throw UiError(form().name() + "." + name() + ": no such column");
    userAction("click a title of", [this, column] {
        if (onTitleClick) onTitleClick(column);
    });
}

// Only a column marked cellButton accepts the click.
void Grid::clickCellButton(int column) {
    if (column < 0 || column >= int(columns.size()) || !columns[column].cellButton)
        throw UiError(form().name() + "." + name() + ": column " + std::to_string(column) + " has no cell button");
    userAction("click a cell button of", [this, column] {
        if (onCellButton) onCellButton(column);
    });
}

namespace {

// What an exported table covers: the title and heading of its window's printout; a list that
// prints nothing, or prints no parameters, has none.
std::vector<std::string> exportHeading(const Form& form) {
    // The heading is the printout's title followed by its heading lines.
    Printout paper;
    if (!form.printout(paper) || paper.heading.empty()) return {};
    std::vector<std::string> out{paper.title};
    out.insert(out.end(), paper.heading.begin(), paper.heading.end());
    return out;
}

} // namespace

// A cancelled dialog (an empty path) does nothing. The busy state is cleared on failure before the
// error is rethrown, and on success after the write.
void Grid::exportToSpreadsheet() {
    userAction("export", [this] {
        auto& app = Application::instance();
        std::string path =
            app.askSaveFile("Экспорт в Excel", spreadsheetFileNameFor(form().caption()), "Книга Excel (*.xlsx)");
        if (path.empty()) return;
        app.setBusy(true);
        try {
            exportGrid(*this, path, form().caption(), exportHeading(form()));
        } catch (...) {
            app.setBusy(false);
            throw;
        }
        app.setBusy(false);
    });
}

// Moving down past the last row leaves eof set, so the cursor goes back to the last row. An empty
// list is left alone.
void Grid::defaultKey(Key key) {
    if (!dataset_ || !dataset_->isActive()) return;
    if (key == Key::Down) dataset_->next();
    if (key == Key::Up) dataset_->prior();
    if (dataset_->eof() && !dataset_->isEmpty()) dataset_->last();
}

} // namespace velt::ui
