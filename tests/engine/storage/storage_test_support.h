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

#include "engine/core/log.h"

namespace storage_test {

class TempFolder {
 public:
  TempFolder() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "tessel-storage-XXXXXX").string();
    if (char* made = ::mkdtemp(tmpl.data())) path_ = made;
  }
  ~TempFolder() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  [[nodiscard]] const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

struct LogLine {
  engine::LogLevel level;
  std::string text;
};

class LogCapture {
 public:
  LogCapture() {
    old_ = engine::SetLogSink([this](engine::LogLevel l, std::string_view m) { lines.push_back({l, std::string(m)}); });
  }
  ~LogCapture() { engine::SetLogSink(std::move(old_)); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  [[nodiscard]] std::vector<std::string> Matching(engine::LogLevel level, std::string_view part) const {
    std::vector<std::string> out;
    for (const auto& l : lines)
      if (l.level == level && l.text.find(part) != std::string::npos) out.push_back(l.text);
    return out;
  }
  [[nodiscard]] std::vector<std::string> AtLeast(engine::LogLevel level) const {
    std::vector<std::string> out;
    for (const auto& l : lines)
      if (l.level >= level) out.push_back(l.text);
    return out;
  }

  std::vector<LogLine> lines;

 private:
  engine::LogSink old_;
};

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
