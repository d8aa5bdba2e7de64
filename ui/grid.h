#pragma once
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ui/control.h"
#include "data/signal.h"

namespace velt::ui {

struct GridColumn {
    std::string title;
    std::string field;
    std::optional<Align> align = std::nullopt;  // nothing: numbers to the right, ticks centred, the rest left
    bool checkBox = false;    // shows the field as a tick (a flag field always shows as one)
    bool cellButton = false;  // an ellipsis button in the cell
    bool visible = true;
    int width = 0;            // characters; 0: the renderer decides
    int decimals = -1;        // a number shown with this many fractional digits; -1: as the field has them on screen
    std::optional<Color> background = std::nullopt;  // the whole column shaded (weekend days); nothing: standard
};

// One visible row of a grid's dataset, read without moving the dataset's cursor.
class RowView {
public:
    RowView(const Dataset& dataset, int row) : ds_(dataset), row_(row) {}
    int row() const { return row_; }
    std::string text(std::string_view field) const;
    double number(std::string_view field) const;
    bool isNull(std::string_view field) const;

private:
    const Dataset& ds_;
    int row_;
};

class Grid : public Control {
public:
    Grid(Form& form, std::string name);
    ~Grid() override;

    void setDataset(Dataset* dataset);
    Dataset* dataset() const { return dataset_; }
    std::vector<GridColumn> columns;
    void setColumns(std::vector<GridColumn> cols);
    bool titlesBold = false;
    bool titlesCentered = false;
    bool multiSelect = false;
    bool readOnly = true;
    // The first visible columns that name a row stay in view while the rest scroll sideways.
    int frozenColumns = 0;
    // The last row holds the totals: it stays at the bottom of the list while the rows scroll.
    bool totalsRowAtBottom = false;

    std::function<void()> onDblClick;
    std::function<void(int column)> onTitleClick;
    std::function<void(int column)> onCellButton;
    // Background of a row; nothing for the standard colour.
    std::function<std::optional<Color>(const RowView&)> rowColor;
    // Text colour of a row; nothing for a colour that reads well on its background.
    std::function<std::optional<Color>(const RowView&)> rowTextColor;

    // The shown text of a cell (visible row, column of `columns`), as printouts and scenario
    // prints read it.
    std::string cellText(int row, int column) const;
    // The same as the screen paints it: a decimal field with the digits it is declared with,
    // at least two ("12,50"), more only where the value has them.
    std::string displayText(int row, int column) const;
    bool cellChecked(int row, int column) const;
    // Whether a column shows ticks: marked so, or over a flag field.
    bool isTickColumn(int column) const;
    // Where a column's cells sit: as the window says, else by the kind of its field.
    Align cellAlign(int column) const;
    std::optional<Color> rowBackground(int row) const;
    // A row's colour, else its column's.
    std::optional<Color> cellBackground(int row, int column) const;
    std::optional<Color> rowForeground(int row) const;
    int rowCount() const;
    int currentRow() const;  // 0-based, -1 when none
    // Rows chosen in a multi-select grid (0-based visible rows), in the order they were chosen,
    // none when nothing is; the current row in a grid of single rows.
    std::vector<int> selectedRows() const;
    void setSelectedRows(std::vector<int> rows);
    int columnByTitle(const std::string& title) const;
    int columnByField(const std::string& field) const;
    // Titles, then each row, tab-separated, as the screen shows them (visible columns).
    std::string printout() const;

    // Changes of the bound dataset with their kind, before the grid's own notification; a
    // newly bound dataset arrives as Opened. A view follows its rows and current row here
    // without subscribing to a dataset that may outlive it.
    int subscribeRows(std::function<void(Dataset::Change)> listener);
    void unsubscribeRows(int token);

    // User actions.
    void chooseRow(int row);                       // 0-based
    bool findRow(const std::string& field, const std::string& shown);
    // 0-based; rows chosen before and still in `rows` keep their place, the others follow in
    // the order given, so a grid remembers the order a person picked rows in.
    void selectRows(const std::vector<int>& rows);
    void dblClick();
    void clickTitle(int column);
    void clickCellButton(int column);
    // Asks for a file and writes the rows there as a spreadsheet (the context menu, Ctrl+E).
    void exportToSpreadsheet();

protected:
    void defaultKey(Key key) override;

private:
    void notifyRows(Dataset::Change change);
    Dataset* dataset_ = nullptr;
    int token_ = 0;
    std::vector<int> selected_;  // in the order chosen
    Signal<Dataset::Change> rowListeners_;
};

} // namespace velt::ui
