#pragma once
#include <memory>
#include <string>

#include "tests/support/test_db.h"

namespace velt::test {

// A fresh database reached through a libpq service of its own, over the cluster's socket or
// over TCP at the address given (a delaying proxy, say).
class ServiceDatabase {
public:
    ServiceDatabase(const std::string& host = {}, const std::string& port = {});
    ~ServiceDatabase();
    ServiceDatabase(const ServiceDatabase&) = delete;
    ServiceDatabase& operator=(const ServiceDatabase&) = delete;
    const std::string& service() const { return service_; }
    TestDatabase& database() { return *db_; }

private:
    std::unique_ptr<TestDatabase> db_;
    std::string service_;
    std::string file_;
};

// What a scenario run through the whole client cost its connection: the statements sent
// (each needs the server once; transaction control is not among them), those of them that
// read data, and the round trips made for them all.
struct ScenarioCount {
    long long statements = 0;
    long long reads = 0;
    long long roundTrips = 0;
    std::string failure;  // empty when the scenario ran through
    std::string output;   // what the script driver printed
};

// Runs the scenario file through the client on the service's database, as the scenario
// tests do; the driver in place before is put back afterwards.
ScenarioCount countScenario(const std::string& scenarioPath, const std::string& service);

} // namespace velt::test
