#pragma once
#include <optional>

#include "data/connection.h"
#include "ui/printout.h"

namespace velt {

// The receipt order as it is handed over with the goods: supplier, warehouse, its lines
// with quantity, price and sum, the total and the signatures. Read afresh from the database;
// nothing when the order is gone.
std::optional<ui::Printout> ReceiptOrderPrintout(Connection& connection, long long stockInId);

} // namespace velt
