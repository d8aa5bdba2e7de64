#pragma once
#include <string>

namespace velt::test {

// What a shell command printed (its output and its errors) and the status it exited with;
// -1 when it could not run or did not exit.
struct CommandOutput {
    std::string text;
    int status = -1;
};
CommandOutput runCommand(const std::string& command);
// tools/velt-db on the test run's cluster: `args` follow --pgdata; `environment` ("NAME=value …")
// goes before the command.
CommandOutput veltDb(const std::string& args, const std::string& environment = {});

} // namespace velt::test
