// Shared by the storage tests: a fresh folder per test, captured log lines, and
// running a piece of code in a child process that may die on purpose.
#pragma once

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/testing/log_capture.h"
#include "engine/testing/temp_folder.h"

namespace storage_test {

using engine::testing::TempFolder;
using engine::testing::LogCapture;
using engine::testing::LogLine;

// Runs `body` in a forked child and returns its wait status. The child ends with
// the body's return value as exit code, unless the body kills it first.
inline int InChild(const std::function<int()>& body) {
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(body());
  int status = 0;
  ::waitpid(pid, &status, 0);
  return status;
}

inline bool KilledBySigkill(int status) { return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL; }

}  // namespace storage_test
