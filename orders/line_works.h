#pragma once
#include "data/connection.h"

namespace velt {

enum class LineWorks {
    Cleared,    // the line's shift records are gone and their bookkeeping undone
    Unchanged,  // not in production or finished, or already received: nothing was done
};

// Clears the works of a request line in production or finished and not yet received into
// the finished-goods warehouse: every shift record of the line is deleted with its bookkeeping
// undone (exactly the stock movements it caused reversed as a clearing, its worker's day of the time
// sheet repaired), every operation row of the line, in all its processes, starts over at 0,
// and the line goes back to production with nothing done and no mark for a receipt. Decided
// on the line as it is now, under its lock.
LineWorks ClearLineWorks(Connection& connection, long long lineId);

} // namespace velt
