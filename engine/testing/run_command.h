// Runs a shell command for the tests of the executables.
#pragma once

#include <string>
#include <utility>

namespace engine::testing {

// The command's exit code (-1 when it could not run or did not exit) and what
// it wrote to stdout; redirect stderr in `command` to keep it too.
[[nodiscard]] std::pair<int, std::string> RunCommand(const std::string& command);

}  // namespace engine::testing
