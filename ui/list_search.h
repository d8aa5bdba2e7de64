#pragma once
#include <string>

#include "data/dataset.h"

namespace velt::ui {

class Grid;

// The search of a list: the field the window names (as `searchFilter` matches it), or the
// start of any word of a text the list shows, after a blank, a quote or a bracket: "Сев" finds
// ООО «Север», "Торг" finds ТД Торговый. A search that matches anywhere needs no more.
std::string listSearchFilter(const Grid& grid, const std::string& field, const std::string& typed, bool contains);
// Filters the dataset so; an empty text switches the filter off.
void applyListSearch(Dataset& dataset, const Grid& grid, const std::string& field, const std::string& typed,
                     bool contains);

} // namespace velt::ui
