#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "data/connection.h"

namespace velt {

// A column of another table that names a reference row by its id, and what the person
// calls the place it belongs to ("техпроцессы", "заявки").
struct RowUse {
    const char* table;   // schema.table
    const char* column;
    const char* place;
};

// Locks the reference row about to be deleted and names the places that still use it,
// each once, in the order of `uses`; empty when nothing does. A row another user deleted
// meanwhile raises StaleRowError. Called after the last question of the delete, in the
// handler that then deletes: nobody can add a use between the count and the delete, since
// every write of a reference waits for this lock.
std::vector<std::string> lockedUses(Connection& connection, std::string_view table, long long id,
                                    const std::vector<RowUse>& uses);

// "<what> используется (<places>), удаление невозможно!"
std::string inUseMessage(const std::string& what, const std::vector<std::string>& places);

} // namespace velt
