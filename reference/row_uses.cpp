/*
 * Finds, under a lock on the reference row, the places that still use it, and builds the refusal
 * text that names them.
 */
#include "reference/row_uses.h"

#include <algorithm>

#include "data/row_access.h"

namespace velt {

std::vector<std::string> lockedUses(Connection& connection, std::string_view table, long long id,
                                    const std::vector<RowUse>& uses) {
    lockExistingRow(connection, table, id);
    std::vector<std::string> places;
    for (const RowUse& use : uses) {
        // A place already found is not queried again: with two uses named "заявки", a hit in the
        // first skips the second count.
        if (std::find(places.begin(), places.end(), use.place) != places.end()) continue;
        if (countUses(connection, use.table, use.column, id) > 0) places.emplace_back(use.place);
    }
    return places;
}

std::string inUseMessage(const std::string& what, const std::vector<std::string>& places) {
    std::string list;
    // Joined with ", ": {"техпроцессы", "заявки"} gives "техпроцессы, заявки".
    for (const std::string& place : places) list += (list.empty() ? "" : ", ") + place;
    return what + " используется (" + list + "), удаление невозможно!";
}

} // namespace velt
