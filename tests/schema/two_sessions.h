#pragma once
// Two users at once: a statement sent on one connection and left waiting for a lock the
// other holds, then finished once the other has committed.
#include <libpq-fe.h>

#include <chrono>
#include <string>
#include <thread>

#include "data/connection.h"
#include "tests/support/test_db.h"

namespace velt::test {

// What a statement sent with send() ended in.
struct Finished {
    std::string state;    // SQLSTATE; "" when it went through
    std::string message;
    std::string value;    // first column of the first row, if any
};

// Sends a statement without waiting for its result.
inline bool send(Connection& c, const std::string& sql) { return PQsendQuery(c.handle(), sql.c_str()) == 1; }

// Waits for the result of what send() sent.
inline Finished finish(Connection& c) {
    Finished out;
    while (PGresult* r = PQgetResult(c.handle())) {
        auto status = PQresultStatus(r);
        if (status == PGRES_FATAL_ERROR) {
            if (out.state.empty()) {
                const char* s = PQresultErrorField(r, PG_DIAG_SQLSTATE);
                out.state = s ? s : "(no state)";
                out.message = PQresultErrorMessage(r);
            }
        } else if (status == PGRES_TUPLES_OK && PQntuples(r) > 0 && out.value.empty()) {
            out.value = PQgetvalue(r, 0, 0);
        }
        PQclear(r);
    }
    return out;
}

// Whether the connection's server process waits for a lock, looked at from outside until
// it does or ten seconds have passed.
inline bool waitsForALock(const TestDatabase& db, Connection& c) {
    const std::string pid = std::to_string(PQbackendPID(c.handle()));
    for (int i = 0; i < 1000; ++i) {
        if (db.value("select count(*) from pg_locks where not granted and pid = " + pid) != "0") return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

} // namespace velt::test
