#pragma once
#include <set>
#include <string>
#include <vector>

#include "ui/types.h"

namespace velt::ui {

// A column of a printed table.
struct PrintColumn {
    std::string title;
    Align align = Align::Left;
    int width = 0;  // share of the page width in characters; 0: from the column's content
};

// A document as a window hands it to paper: a title, lines under it, one table, a total row
// and lines under the table. The Qt front lays it out on pages (preview, printer, PDF).
struct Printout {
    enum class Orientation { Portrait, Landscape };
    std::string title;                         // "Приходный ордер № 12 от 05.12.2026"
    std::vector<std::string> heading;          // under the title: contractor, warehouse, period
    std::vector<PrintColumn> columns;
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> total;            // a last row in bold; empty for none
    std::vector<std::string> footer;           // under the table: signatures, notes
    std::set<int> shadedColumns;               // columns printed on grey (weekends)
    Orientation orientation = Orientation::Portrait;
    // Shrinks the table to the page width rather than breaking it across pages.
    bool fitToWidth = true;
    // Further tables of the same document, each with its own title and heading, printed after
    // this one's footer (a report's second table).
    std::vector<Printout> sections;
};

} // namespace velt::ui
