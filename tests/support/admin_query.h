#pragma once
#include <libpq-fe.h>

#include <stdexcept>
#include <string>

namespace velt::test {

// Runs `sql` over a connection of its own to `conninfo` and gives the first column of the
// first row ("" when there is none); a failure throws with the server's message, naming `who`.
inline std::string firstValueAsAdmin(const std::string& conninfo, const std::string& sql, const std::string& who) {
    PGconn* c = PQconnectdb(conninfo.c_str());
    PGresult* r = PQexec(c, sql.c_str());
    bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
    std::string message = ok ? "" : std::string(PQerrorMessage(c));
    std::string value = ok && PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0 ? PQgetvalue(r, 0, 0) : "";
    PQclear(r);
    PQfinish(c);
    if (!ok) throw std::runtime_error(who + ": " + message + " in: " + sql);
    return value;
}

} // namespace velt::test
