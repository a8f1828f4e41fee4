// The engine log: plain lines on stderr. Tests can capture lines with a sink.
// Secrets (tokens, codes, replies that carry them) never go here.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace engine {

enum class LogLevel { Debug, Info, Warning, Error };

void Log(LogLevel level, std::string_view message);
inline void LogDebug(std::string_view m) { Log(LogLevel::Debug, m); }
inline void LogInfo(std::string_view m) { Log(LogLevel::Info, m); }
inline void LogWarning(std::string_view m) { Log(LogLevel::Warning, m); }
inline void LogError(std::string_view m) { Log(LogLevel::Error, m); }

using LogSink = std::function<void(LogLevel, std::string_view)>;
// Replaces the sink (nullptr restores stderr). Returns the previous one.
LogSink SetLogSink(LogSink sink);
// Lines below this level are dropped (default Info; TESSEL_LOG=debug lowers it).
void SetLogLevel(LogLevel level);

}  // namespace engine
