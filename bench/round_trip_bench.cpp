// What a workstation far from the server waits for: the round trips of a walk through the
// main menu and of the whole order path against the statements they need, and the order
// path's time over a link that holds every packet 15 ms each way.
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "bench/bench.h"
#include "bench/delay_proxy.h"
#include "tests/support/scenario_count.h"

namespace velt::bench {

namespace {

std::string scenario(const char* name) { return std::string(VELT_SOURCE_DIR) + "/tests/scenarios/" + name; }

test::ScenarioCount run(const std::string& path, const std::string& host = {}, const std::string& port = {}) {
    test::ServiceDatabase db(host, port);
    auto count = test::countScenario(path, db.service());
    if (!count.failure.empty()) throw std::runtime_error(path + ": " + count.failure);
    return count;
}

void reportCount(const char* name, const test::ScenarioCount& c, long long base, const char* baseName) {
    std::printf("%s ratio=%.2f round_trips=%lld %s=%lld statements=%lld\n", name, double(c.roundTrips) / double(base),
                c.roundTrips, baseName, base, c.statements);
    std::fflush(stdout);
}

} // namespace

void roundTripBenchmarks() {
    // Both over TCP on loopback, the plain link and the delayed one, so that only the delay differs.
    const std::string loopback = "127.0.0.1";
    const int serverPort = std::stoi(test::TestCluster::instance().port());

    auto walk = run(scenario("menu_walk.scn"), loopback, std::to_string(serverPort));
    reportCount("menu_walk_rt", walk, walk.reads, "reads");

    auto path = run(scenario("order_path.scn"), loopback, std::to_string(serverPort));
    reportCount("order_path_rt", path, path.statements, "needed");

    const auto delay = std::chrono::milliseconds(15);
    double plain = millis([&] { run(scenario("order_path.scn"), loopback, std::to_string(serverPort)); });
    DelayProxy proxy(loopback, serverPort, delay);
    double far = millis([&] { run(scenario("order_path.scn"), loopback, std::to_string(proxy.port())); });
    // Each needed round trip pays the link's 30 ms once; anything beyond is waiting that could go.
    double base = plain + 2.0 * double(delay.count()) * double(path.statements);
    report("order_path_30ms", far, base);
}

} // namespace velt::bench
