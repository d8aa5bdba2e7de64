#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "bench/bench.h"

int main(int argc, char** argv) {
    try {
        // "demand" and "export" time the demand list or the spreadsheet export alone.
        if (argc > 1 && std::string(argv[1]) == "demand") {
            velt::bench::demandBenchmarks();
            return 0;
        }
        if (argc > 1 && std::string(argv[1]) == "export") {
            velt::bench::exportBenchmark();
            return 0;
        }
        velt::bench::productionBenchmarks();
        velt::bench::registerActionBenchmarks();
        velt::bench::dataBenchmarks();
        velt::bench::stockBenchmarks();
        velt::bench::shiftBenchmarks();
        velt::bench::demandBenchmarks();
        velt::bench::exportBenchmark();
        // The Qt figures draw offscreen; no display is needed.
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        int qtArgc = 1;
        char name[] = "velt-erp-bench";
        char* qtArgv[] = {name, nullptr};
        QApplication app(qtArgc, qtArgv);
        velt::bench::startupBenchmark(VELT_BINARY_DIR);
        velt::bench::gridBenchmark();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "benchmark failed: %s\n", e.what());
        return 1;
    }
    return 0;
}
