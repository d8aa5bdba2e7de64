#pragma once
#include <map>
#include <string>

namespace velt::ui {

class Grid;

// Column widths a person set by dragging a column's edge, kept per login user, window, grid
// and field in column_widths.txt of the configuration folder ($XDG_CONFIG_HOME/velt-erp), so
// that a list opens the way he left it, also in a later run.
std::string columnWidthsPath();
// The kept widths of a grid's columns for the present user: field → width in pixels.
std::map<std::string, int> keptColumnWidths(const Grid& grid);
// Keeps these widths, leaving every other line of the file as it is (another user's, another
// window's, another client's of the same user).
void keepColumnWidths(const Grid& grid, const std::map<std::string, int>& widths);

} // namespace velt::ui
