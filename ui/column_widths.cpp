#include "ui/column_widths.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "data/installation_config.h"
#include "ui/application.h"
#include "ui/form.h"
#include "ui/grid.h"

namespace velt::ui {

namespace {

// One line: user, window.grid.field and pixels, tab-separated.
struct Line {
    std::string user, key;
    int width = 0;
};

std::vector<Line> readLines() {
    std::vector<Line> out;
    // A missing file gives no lines, so nothing is kept yet.
    std::ifstream in(columnWidthsPath());
    std::string text;
    while (std::getline(in, text)) {
        std::istringstream fields(text);
        Line l;
        std::string width;
        // Lines with fewer than three tab-separated fields are skipped; the width takes the rest
        // of the line.
        if (!std::getline(fields, l.user, '\t') || !std::getline(fields, l.key, '\t') || !std::getline(fields, width))
            continue;
        try {
            // stoi reads leading digits, so "120px" gives 120; text that does not start with a
            // number throws.
            l.width = std::stoi(width);
        } catch (const std::exception&) {
            continue;  // a damaged line costs its width only
        }
        out.push_back(std::move(l));
    }
    return out;
}

// Example: form "Orders" and grid "list" give "Orders.list.", and each column's field name follows
// it.
std::string prefixOf(const Grid& grid) { return grid.form().name() + "." + grid.name() + "."; }
// A window's own place beside its grids' columns: no grid is named so.
std::string prefixOf(const Form& form) { return form.name() + ".@window."; }

std::map<std::string, int> keptValues(const std::string& prefix) {
    std::map<std::string, int> out;
    const std::string& user = Application::instance().userName();
    for (auto& l : readLines())
        if (l.user == user && l.key.starts_with(prefix)) out[l.key.substr(prefix.size())] = l.width;
    return out;
}

void keepValues(const std::string& prefix, const std::map<std::string, int>& values) {
    // An empty map leaves the file untouched.
    if (values.empty()) return;
    const std::string& user = Application::instance().userName();
    std::vector<Line> lines = readLines();
    std::erase_if(lines, [&](const Line& l) {
        // Example: keeping only "price" under a prefix replaces that line but leaves this user's
        // "qty" line under the same prefix.
        return l.user == user && l.key.starts_with(prefix) && values.count(l.key.substr(prefix.size()));
    });
    for (auto& [name, value] : values) lines.push_back({user, prefix + name, value});
    std::error_code ec;
    // A failure to create the folder is ignored; the write below then fails on its own.
    std::filesystem::create_directories(InstallationConfig::userConfigDir(), ec);
    // Written beside and renamed over, so a client reading it at the same time never sees half a file.
    const std::string path = columnWidthsPath(), temporary = path + ".new";
    {
        std::ofstream out(temporary, std::ios::trunc);
        for (auto& l : lines) out << l.user << '\t' << l.key << '\t' << l.width << '\n';
        // On a failed write the function returns before the rename, so the existing file stays as
        // it was.
        if (!out) return;
    }
    // A failed rename is ignored and leaves the old file in place.
    std::filesystem::rename(temporary, path, ec);
}

} // namespace

std::string columnWidthsPath() { return InstallationConfig::userConfigDir() + "/column_widths.txt"; }

std::map<std::string, int> keptColumnWidths(const Grid& grid) {
    auto out = keptValues(prefixOf(grid));
    // Values of 0 or less are treated as not kept.
    std::erase_if(out, [](const auto& kept) { return kept.second <= 0; });
    return out;
}

void keepColumnWidths(const Grid& grid, const std::map<std::string, int>& widths) {
    std::map<std::string, int> positive;
    for (auto& [field, width] : widths)
        if (width > 0) positive[field] = width;
    keepValues(prefixOf(grid), positive);
}

std::optional<WindowPlace> keptWindowPlace(const Form& form) {
    auto kept = keptValues(prefixOf(form));
    // Looking up a missing "width" or "height" through operator[] yields 0 and rejects the place;
    // a missing "maximized" reads as 0, that is, not maximized.
    if (!kept.count("x") || !kept.count("y") || kept["width"] <= 0 || kept["height"] <= 0) return std::nullopt;
    return WindowPlace{kept["x"], kept["y"], kept["width"], kept["height"], kept["maximized"] != 0};
}

void keepWindowPlace(const Form& form, const WindowPlace& place) {
    // A place with no positive size is not stored at all.
    if (place.width <= 0 || place.height <= 0) return;
    keepValues(prefixOf(form), {{"x", place.x},
                                {"y", place.y},
                                {"width", place.width},
                                {"height", place.height},
                                {"maximized", place.maximized ? 1 : 0}});
}

} // namespace velt::ui
