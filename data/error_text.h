#pragma once
#include <string>

#include "data/db_error.h"

namespace velt {

// What a person is shown for a database error: the common server errors in Russian, with the
// server's own detail where it helps; the client's own (Russian) messages as they are.
std::string describeError(const DbError& error);

// Serialization failures and deadlocks: the action's transaction may simply be run again.
bool isRetryable(const DbError& error);

} // namespace velt
