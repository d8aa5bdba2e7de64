#pragma once
#include <string>
#include <vector>

namespace velt::ui {

class Grid;

// Writes what a grid shows to an .xlsx workbook of one sheet: the visible columns in order,
// row 1 their titles (bold, kept in view), then every row. Numbers stay numbers with the
// digits the grid shows, dates are dates, check-box columns are true or false, empty values
// empty cells; column widths fit the longest text (up to a limit). A file that cannot be
// written is an error naming it, in words for the person who chose it.
// `heading` (the report's title and parameters) stands in bold above the table, a blank row
// between; money has two decimals; columns that hold only buttons are left out.
void exportGrid(const Grid& grid, const std::string& path, const std::string& sheetName,
                const std::vector<std::string>& heading = {});

// The sheet name a window caption gives: what Excel refuses in a sheet name replaced, at most
// 31 characters.
std::string sheetNameFor(const std::string& caption);
// A window caption without the window's number at its end: "Сводные отчеты (74)" → "Сводные отчеты".
std::string withoutWindowNumber(const std::string& caption);
// The file name offered when exporting from a window: its caption without the window's
// number, made a valid file name, plus ".xlsx".
std::string spreadsheetFileNameFor(const std::string& caption);

} // namespace velt::ui
