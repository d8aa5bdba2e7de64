/*
 * Builds the filter a list's search box applies. It matches either the window's own field or the
 * start of any word in the list's visible text columns, and an empty search clears the filter.
 */
#include "ui/list_search.h"

#include "ui/directory_list.h"
#include "ui/grid.h"

namespace velt::ui {

// A contains search or an inactive dataset keeps the plain field filter. Otherwise, for each
// visible text column, typed "Сев" adds matches at the start of the text and after a blank, «, "
// or ( behind a leading %. The result is wrapped in brackets so the ors stay together.
std::string listSearchFilter(const Grid& grid, const std::string& field, const std::string& typed, bool contains) {
    std::string filter = searchFilter(field, typed, contains);
    const Dataset* ds = grid.dataset();
    if (contains || !ds || !ds->isActive()) return filter;
    for (const GridColumn& c : grid.columns) {
        int at = ds->fieldIndex(c.field);
        if (!c.visible || at < 0 || ds->fieldKind(at) != FieldKind::Text) continue;
        filter += " or " + searchFilter(c.field, typed, false);
        for (const char* before : {" ", "«", "\"", "("})
            filter += " or " + searchFilter(c.field, std::string("%") + before + typed, false);
    }
    return "(" + filter + ")";
}

void applyListSearch(Dataset& dataset, const Grid& grid, const std::string& field, const std::string& typed,
                     bool contains) {
    if (typed.empty()) return applySearch(dataset, field, typed, contains);
    dataset.setFilter(listSearchFilter(grid, field, typed, contains));
    dataset.setFiltered(true);
}

} // namespace velt::ui
