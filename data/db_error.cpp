/*
 * Builds DbError from a message and an optional SQLSTATE, statement and broken-link flag, and
 * sorts SQLSTATEs into session-ending codes and interruptions.
 */
#include "data/db_error.h"

namespace velt {

DbError::DbError(const std::string& message, std::string sqlState, std::string statement,
                 bool connectionBroken)
    : std::runtime_error(message), sqlState_(std::move(sqlState)), statement_(std::move(statement)),
      connectionBroken_(connectionBroken) {}

bool endsSession(const std::string& s) {
    // rfind at position 0 is a prefix test, so every code of class 08 matches.
    return s.rfind("08", 0) == 0 || s == "57P01" || s == "57P02" || s == "57P03" || s == "57P05" || s == "25P03";
}

bool isInterruption(const DbError& e) {
    return e.isConnectionBroken() || e.sqlState() == "55P03" || e.sqlState() == "57014";
}

} // namespace velt
