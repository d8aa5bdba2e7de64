/*
 * Holds the single PDF writer in a function-local static, so it exists before first use. Also
 * turns database values and grid rows into a Printout's text rows. printedValue picks the text for
 * each column kind. addNumberedRows runs a document's line query with :id bound and numbers its
 * rows from 1. addGridRows copies a grid's columns and shown cells, setting the flagged row aside
 * as the total.
 */
#include "ui/printing.h"

#include <algorithm>
#include <utility>

#include "data/connection.h"
#include "data/query.h"
#include "data/values.h"
#include "ui/grid.h"
#include "ui/types.h"

namespace velt::ui {

namespace {
PdfWriter& installed() {
    static PdfWriter writer;
    return writer;
}
} // namespace

void setPdfWriter(PdfWriter writer) { installed() = std::move(writer); }

bool hasPdfWriter() { return static_cast<bool>(installed()); }

void writePdf(const Printout& printout, const std::string& path) {
    if (!installed()) throw UiError("this program writes no PDF");
    installed()(printout, path);
}

std::string printedValue(const std::optional<std::string>& serverText, Printed as) {
    switch (as) {
    // A null quantity prints blank. A null sum reaches printedMoney as empty text and prints
    // "0,00".
    case Printed::Quantity: return serverText ? formatNumberText(*serverText) : std::string();
    case Printed::Money: return printedMoney(serverText.value_or(std::string()));
    case Printed::Text: break;
    }
    return serverText ? trimmed(*serverText) : std::string();
}

void addNumberedRows(Printout& out, Connection& connection, const std::string& sql, long long documentId,
                     const std::vector<Printed>& as) {
    Query lines(connection, "printout", sql);
    lines.setParam("id", documentId);
    lines.open();
    // Query columns beyond `as`, and entries of `as` beyond the query's columns, are both left
    // out.
    int columns = std::min(lines.fieldCount(), int(as.size()));
    for (int i = 0; i < lines.recordCount(); ++i) {
        std::vector<std::string> row{std::to_string(i + 1)};
        for (int c = 0; c < columns; ++c) {
            std::optional<std::string> value;
            // Null cells become an absent value, so printedValue can tell null from empty text.
            if (!lines.isNullAt(i, c)) value.emplace(lines.rawAt(i, c));
            row.push_back(printedValue(value, as[c]));
        }
        out.rows.push_back(std::move(row));
    }
}

std::string printedMoney(std::string_view serverText) {
    return serverText.empty() ? "0,00" : formatScaledNumber(serverText, 2);
}

void addGridRows(Printout& out, const Grid& grid, std::string_view totalFlag) {
    const auto& cols = grid.columns;
    for (size_t c = 0; c < cols.size(); ++c) {
        out.columns.push_back({cols[c].title, grid.cellAlign(int(c)), cols[c].width});
        if (cols[c].background) out.shadedColumns.insert(int(c));
    }
    const Dataset* ds = grid.dataset();
    const int flag = ds ? ds->fieldIndex(totalFlag) : -1;
    for (int r = 0; r < grid.rowCount(); ++r) {
        std::vector<std::string> cells;
        for (size_t c = 0; c < cols.size(); ++c) cells.push_back(grid.displayText(r, int(c)));
        // The flag field's raw text must read exactly "1". When several rows carry the flag, the
        // last becomes the total and the earlier ones are dropped, not printed as rows.
        if (flag >= 0 && ds->textAt(r, flag) == "1")
            out.total = std::move(cells);
        else
            out.rows.push_back(std::move(cells));
    }
}

} // namespace velt::ui
