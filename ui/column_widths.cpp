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
    std::ifstream in(columnWidthsPath());
    std::string text;
    while (std::getline(in, text)) {
        std::istringstream fields(text);
        Line l;
        std::string width;
        if (!std::getline(fields, l.user, '\t') || !std::getline(fields, l.key, '\t') || !std::getline(fields, width))
            continue;
        try {
            l.width = std::stoi(width);
        } catch (const std::exception&) {
            continue;  // a damaged line costs its width only
        }
        if (l.width > 0) out.push_back(std::move(l));
    }
    return out;
}

std::string prefixOf(const Grid& grid) { return grid.form().name() + "." + grid.name() + "."; }

} // namespace

std::string columnWidthsPath() { return InstallationConfig::userConfigDir() + "/column_widths.txt"; }

std::map<std::string, int> keptColumnWidths(const Grid& grid) {
    std::map<std::string, int> out;
    const std::string& user = Application::instance().userName();
    const std::string prefix = prefixOf(grid);
    for (auto& l : readLines())
        if (l.user == user && l.key.starts_with(prefix)) out[l.key.substr(prefix.size())] = l.width;
    return out;
}

void keepColumnWidths(const Grid& grid, const std::map<std::string, int>& widths) {
    if (widths.empty()) return;
    const std::string& user = Application::instance().userName();
    const std::string prefix = prefixOf(grid);
    std::vector<Line> lines = readLines();
    std::erase_if(lines, [&](const Line& l) {
        return l.user == user && l.key.starts_with(prefix) && widths.count(l.key.substr(prefix.size()));
    });
    for (auto& [field, width] : widths)
        if (width > 0) lines.push_back({user, prefix + field, width});
    std::error_code ec;
    std::filesystem::create_directories(InstallationConfig::userConfigDir(), ec);
    // Written beside and renamed over, so a client reading it at the same time never sees half a file.
    const std::string path = columnWidthsPath(), temporary = path + ".new";
    {
        std::ofstream out(temporary, std::ios::trunc);
        for (auto& l : lines) out << l.user << '\t' << l.key << '\t' << l.width << '\n';
        if (!out) return;
    }
    std::filesystem::rename(temporary, path, ec);
}

} // namespace velt::ui
