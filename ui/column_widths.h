#pragma once
#include <map>
#include <optional>
#include <string>

namespace velt::ui {

class Form;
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

// Where a person last left a window and how large, kept in the same file per login user and
// window: the window opens there again.
struct WindowPlace {
    int x = 0, y = 0, width = 0, height = 0;
    bool maximized = false;
};
std::optional<WindowPlace> keptWindowPlace(const Form& form);
void keepWindowPlace(const Form& form, const WindowPlace& place);

} // namespace velt::ui
