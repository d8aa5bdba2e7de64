#pragma once
// The test cluster's logins on a test database, and what a statement sent on one of them
// ends in.
#include <map>
#include <memory>
#include <string>

#include "data/connection.h"
#include "data/db_error.h"
#include "tests/support/test_db.h"

namespace velt::test {

// The SQLSTATE a text ends in, "" when it went through; the server's message goes to *message.
inline std::string stateOf(Connection& c, const std::string& sql, std::string* message = nullptr) {
    try {
        c.run(sql);
        return {};
    } catch (const DbError& e) {
        if (message) *message = e.what();
        return e.sqlState().empty() ? "(no state)" : e.sqlState();
    }
}

// A test database holding a plant, and the test cluster's logins on it: one connection per
// login, opened at its first use and kept for the test.
class PlantTest : public DbTest {
protected:
    explicit PlantTest(const char* plant) : plant_(plant) {}
    void SetUp() override {
        DbTest::SetUp();
        db->exec(plant_);
    }
    Connection& as(const std::string& login) {
        auto& c = connections_[login];
        if (!c) {
            c = std::make_unique<Connection>();
            c->connect(db->params(login, "velt-test"));
        }
        return *c;
    }

private:
    const char* plant_;
    std::map<std::string, std::unique_ptr<Connection>> connections_;
};

} // namespace velt::test
