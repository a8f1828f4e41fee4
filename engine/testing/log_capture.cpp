/*
 * Swaps in a log sink that copies each line into a list, which the queries then scan in the order
 * written.
 */
#include "engine/testing/log_capture.h"

#include <utility>

namespace engine::testing {

LogCapture::LogCapture() {
  // The sink holds this object's address, so the object must stay in place until the destructor
  // restores the old sink.
  old_ = SetLogSink([this](LogLevel level, std::string_view text) { lines.push_back({level, std::string(text)}); });
}

LogCapture::~LogCapture() { SetLogSink(std::move(old_)); }

int LogCapture::Count(LogLevel level, std::string_view part) const { return int(Matching(level, part).size()); }

std::vector<std::string> LogCapture::Matching(LogLevel level, std::string_view part) const {
  std::vector<std::string> out;
  for (const LogLine& l : lines) {
    // An empty part matches every line at the level.
    if (l.level == level && l.text.find(part) != std::string::npos) out.push_back(l.text);
  }
  return out;
}

std::vector<std::string> LogCapture::AtLeast(LogLevel level) const {
  std::vector<std::string> out;
  for (const LogLine& l : lines) {
    // Relies on LogLevel's values rising with severity.
    if (l.level >= level) out.push_back(l.text);
  }
  return out;
}

}  // namespace engine::testing
