#pragma once
#include <optional>

#include "data/connection.h"
#include "ui/printout.h"

namespace velt {

// The purchase request as the buyer takes it to the supplier: contractor, executor,
// delivery date, its lines with quantity, price and sum, the total and the signatures.
// Read afresh from the database; nothing when the request is gone.
std::optional<ui::Printout> PurchaseRequestPrintout(Connection& connection, long long purchaseDocId);

} // namespace velt
