#pragma once
#include <string>

#include "data/db_error.h"

namespace velt {

// What a person is shown for a database error, always in Russian: the server's errors by
// their SQLSTATE (the objects they name as the plant calls them), the client's own (Russian)
// messages as they are. Names stand in «» where the server gives no other word for them.
std::string describeError(const DbError& error);

// Why a connection could not be made, in Russian, from libpq's reason (which carries no
// SQLSTATE): a wrong password, a server that does not answer, too many connections …
std::string describeConnectFailure(const std::string& libpqMessage);

// Serialization failures and deadlocks: the action's transaction may simply be run again.
bool isRetryable(const DbError& error);

} // namespace velt
