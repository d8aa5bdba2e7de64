#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "bench/bench.h"

int main(int argc, char** argv) {
    try {
        // "demand" times the demand list alone, for its window's developer.
        if (argc > 1 && std::string(argv[1]) == "demand") {
            velt::bench::demandBenchmarks();
            return 0;
        }
        // "grid" times the grid over 100k rows alone, for the Qt front's developer.
        const bool gridOnly = argc > 1 && std::string(argv[1]) == "grid";
        if (!gridOnly) {
            velt::bench::productionBenchmarks();
            velt::bench::registerActionBenchmarks();
            velt::bench::dataBenchmarks();
            velt::bench::stockBenchmarks();
            velt::bench::shiftBenchmarks();
            velt::bench::demandBenchmarks();
        }
        // The Qt figures draw offscreen; no display is needed.
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        int qtArgc = 1;
        char name[] = "velt-erp-bench";
        char* qtArgv[] = {name, nullptr};
        QApplication app(qtArgc, qtArgv);
        if (!gridOnly) velt::bench::startupBenchmark(VELT_BINARY_DIR);
        velt::bench::gridBenchmark();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "benchmark failed: %s\n", e.what());
        return 1;
    }
    return 0;
}
