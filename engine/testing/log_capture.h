// Keeps every log line written while it lives, for tests that check what was
// said; the sink in place before is put back when it goes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/log.h"

namespace engine::testing {

struct LogLine {
  LogLevel level;
  std::string text;
};

class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  // The lines at `level` that hold `part`: how many, and their texts.
  [[nodiscard]] int Count(LogLevel level, std::string_view part) const;
  [[nodiscard]] std::vector<std::string> Matching(LogLevel level, std::string_view part) const;
  // The texts of the lines at `level` or above.
  [[nodiscard]] std::vector<std::string> AtLeast(LogLevel level) const;

  std::vector<LogLine> lines;

 private:
  LogSink old_;
};

}  // namespace engine::testing
