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

} // namespace velt::test
