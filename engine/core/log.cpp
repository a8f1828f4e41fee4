#include "engine/core/log.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace engine {
namespace {

LogSink& Sink() {
  static LogSink sink;
  return sink;
}

LogLevel& MinLevel() {
  static LogLevel level = [] {
    const char* env = std::getenv("TESSEL_LOG");
    return env && std::strcmp(env, "debug") == 0 ? LogLevel::Debug : LogLevel::Info;
  }();
  return level;
}

const char* Prefix(LogLevel level) {
  switch (level) {
    case LogLevel::Debug: return "debug";
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "?";
}

}  // namespace

void Log(LogLevel level, std::string_view message) {
  if (Sink()) {
    Sink()(level, message);
    return;
  }
  if (level < MinLevel()) return;
  std::fprintf(stderr, "[%s] %.*s\n", Prefix(level), int(message.size()), message.data());
}

LogSink SetLogSink(LogSink sink) {
  LogSink old = std::move(Sink());
  Sink() = std::move(sink);
  return old;
}

void SetLogLevel(LogLevel level) { MinLevel() = level; }

}  // namespace engine
