/*
 * Runs shell commands through popen, with errors merged into the output, and keeps the exit
 * status. veltDb aims tools/velt-db at the shared cluster's pgdata folder.
 */
#include "tests/support/run_command.h"

#include <sys/wait.h>

#include <cstdio>

#include "tests/support/test_db.h"

namespace velt::test {

CommandOutput runCommand(const std::string& command) {
    CommandOutput out;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return out;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.text.append(buffer, n);
    int status = pclose(pipe);
    // A command ended by a signal, or a failed pclose, reports -1.
    out.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
}

CommandOutput veltDb(const std::string& args, const std::string& environment) {
    return runCommand(environment + (environment.empty() ? "" : " ") + std::string(VELT_SOURCE_DIR) +
                      "/tools/velt-db --pgdata '" + TestCluster::instance().root() + "/pgdata' " + args);
}

} // namespace velt::test
