#pragma once
// Logins the program's routines make in a test. Roles belong to the whole cluster and tests run
// side by side, so every name carries the test database's name, and each is dropped when the
// test ends (its sessions first ended).
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "data/connection.h"
#include "data/db_error.h"
#include "tests/support/test_db.h"

namespace velt::test {

class LoginRoles {
public:
    explicit LoginRoles(const TestDatabase& db) : db_(db) {}
    ~LoginRoles() {
        for (auto& name : names_) {
            try {
                TestCluster::instance().adminExec(
                    "postgres", "set client_min_messages = warning; select pg_terminate_backend(pid, 5000) from"
                                " pg_stat_activity where usename = '" + name + "'; drop role if exists " + name);
            } catch (const std::exception& e) {
                std::fprintf(stderr, "%s\n", e.what());
            }
        }
    }
    LoginRoles(const LoginRoles&) = delete;
    LoginRoles& operator=(const LoginRoles&) = delete;

    // A login name of this test: `stem`, then the database's name ("boss_t_4711_3").
    std::string name(const std::string& stem) {
        std::string n = stem + "_" + db_.name();
        names_.push_back(n);
        return n;
    }

    // Connects as `login`; nullptr, with libpq's reason in *reason, when the server refuses.
    std::unique_ptr<Connection> connect(const std::string& login, const std::string& password,
                                        std::string* reason = nullptr) const {
        auto c = std::make_unique<Connection>();
        try {
            c->connect(db_.params(login, password));
        } catch (const DbError& e) {
            if (reason) *reason = e.what();
            return nullptr;
        }
        return c;
    }
    bool canConnect(const std::string& login, const std::string& password) const {
        return connect(login, password) != nullptr;
    }

    // The groups of the program `login` is a direct member of, by name.
    std::string groupsOf(const std::string& login) const {
        return db_.value("select coalesce(string_agg(g.rolname, ',' order by g.rolname), '')"
                         " from pg_auth_members am join pg_roles g on g.oid = am.roleid"
                         " join pg_roles r on r.oid = am.member where r.rolname = '" + login + "'");
    }

private:
    const TestDatabase& db_;
    std::vector<std::string> names_;
};

// The SQLSTATE a call ends in, "" when it went through; the server's message goes to *message.
inline std::string stateOfCall(Connection& c, const std::string& text, const ParamValues& params,
                               std::string* message = nullptr) {
    try {
        c.run(text, params);
        return {};
    } catch (const DbError& e) {
        if (message) *message = e.what();
        return e.sqlState().empty() ? "(no state)" : e.sqlState();
    }
}

} // namespace velt::test
