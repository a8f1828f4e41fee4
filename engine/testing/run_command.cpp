/*
 * Runs a command through the shell and collects its output.
 */
#include "engine/testing/run_command.h"

#include <sys/wait.h>

#include <cstdio>

namespace engine::testing {

std::pair<int, std::string> RunCommand(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return {-1, out};
  char buffer[4096];
  // Reads to the end of the output before pclose, so a command that writes a lot is not cut off.
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  const int status = ::pclose(pipe);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

}  // namespace engine::testing
