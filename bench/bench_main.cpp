/*
 * Runs the benchmark groups in a fixed order, or only the group named by the first argument. A
 * QApplication is created just before the first group that draws, so data-only runs need no Qt.
 * main returns 0 after a run, 1 if a group threw, and 2 if the name matches no group.
 */
#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench.h"

namespace {

struct Group {
    const char* name;
    // Marks the groups that need a QApplication before they run.
    bool needsQt;  // draws offscreen; no display is needed
    void (*run)();
};

// Wraps startupBenchmark with the build directory, so that it fits the group's function-pointer
// type.
void startup() { velt::bench::startupBenchmark(VELT_BINARY_DIR); }

// In the order of a full run; a name on the command line runs that group alone.
const std::vector<Group> kGroups = {
    {"production", false, velt::bench::productionBenchmarks},
    {"register", false, velt::bench::registerActionBenchmarks},
    {"data", false, velt::bench::dataBenchmarks},
    {"stock", false, velt::bench::stockBenchmarks},
    {"shift", false, velt::bench::shiftBenchmarks},
    {"ledger", false, velt::bench::ledgerBenchmarks},
    {"demand", false, velt::bench::demandBenchmarks},
    {"reports", false, velt::bench::reportBenchmarks},
    {"export", false, velt::bench::exportBenchmark},
    {"standby", false, velt::bench::standbyBenchmarks},
    {"round_trips", false, velt::bench::roundTripBenchmarks},
    {"live", false, velt::bench::liveListBenchmarks},
    {"startup", true, startup},
    {"grid", true, velt::bench::gridBenchmark},
    {"print", true, velt::bench::printBenchmarks},
};

} // namespace

int main(int argc, char** argv) {
    // An empty name runs every group.
    const std::string only = argc > 1 ? argv[1] : "";
    std::unique_ptr<QApplication> app;
    // QApplication keeps references to argc and argv, so both live in main for as long as the
    // application object does.
    int qtArgc = 1;
    char name[] = "velt-erp-bench";
    char* qtArgv[] = {name, nullptr};
    bool ran = false;
    try {
        for (const Group& g : kGroups) {
            if (!only.empty() && only != g.name) continue;
            if (g.needsQt && !app) {
                // An overwrite flag of 0 keeps any platform already set in the environment.
                setenv("QT_QPA_PLATFORM", "offscreen", 0);
                app = std::make_unique<QApplication>(qtArgc, qtArgv);
            }
            g.run();
            ran = true;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "benchmark failed: %s\n", e.what());
        return 1;
    }
    // ran stays false only when a name was given and no group matched it.
    if (!ran) {
        std::fprintf(stderr, "no benchmark group named %s\n", only.c_str());
        return 2;
    }
    return 0;
}
