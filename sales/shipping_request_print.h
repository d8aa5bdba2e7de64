#pragma once
#include <optional>

#include "data/connection.h"
#include "ui/printout.h"

namespace velt {

// The shipping request as the warehouse hands it over with the products: customer, person
// responsible, its rows with paint, quantity, price and sum, the total and the signatures.
// Read afresh from the database; nothing when the request is gone.
std::optional<ui::Printout> ShippingRequestPrintout(Connection& connection, long long stockOutId);

} // namespace velt
