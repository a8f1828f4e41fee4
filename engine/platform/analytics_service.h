// Analytics: events with one integer parameter, kept in a durable local queue and
// sent in batches when an upload address is configured.
//
// Sections: name cleaning · the sink and its static instance · recording sink for
// tests · the service.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/net/http_client.h"

namespace engine {

// ---- Name cleaning ---------------------------------------------------------------

// The service takes names of at most 40 ASCII letters, digits and underscores that
// start with a letter. Every event and parameter name goes through one rule:
//   1. each character other than an ASCII letter, digit or '_' becomes '_'
//      (a multi-byte UTF-8 character counts as one);
//   2. a name that does not start with a letter gets the prefix "e_";
//   3. the result is cut to its first 40 characters.
// A name that already fits passes unchanged.
inline constexpr std::size_t kAnalyticsNameMax = 40;
[[nodiscard]] std::string CleanAnalyticsName(std::string_view name);

// ---- The sink and its static instance -----------------------------------------

class AnalyticsSink {
 public:
  virtual ~AnalyticsSink() = default;
  virtual void LogEvent(std::string_view name, std::string_view parameter, std::int32_t value) = 0;

  // Where the game's reporter sends its events. Set by the app (or a test) and
  // cleared before the sink dies; null drops events.
  static void SetInstance(AnalyticsSink* sink);
  [[nodiscard]] static AnalyticsSink* Instance();
};

// Sends to the instance, if any.
void LogAnalyticsEvent(std::string_view name, std::string_view parameter, std::int32_t value);

// Installs a sink for one scope and puts the previous one back.
class ScopedAnalyticsSink {
 public:
  explicit ScopedAnalyticsSink(AnalyticsSink* sink) : previous_(AnalyticsSink::Instance()) {
    AnalyticsSink::SetInstance(sink);
  }
  ~ScopedAnalyticsSink() { AnalyticsSink::SetInstance(previous_); }
  ScopedAnalyticsSink(const ScopedAnalyticsSink&) = delete;
  ScopedAnalyticsSink& operator=(const ScopedAnalyticsSink&) = delete;

 private:
  AnalyticsSink* previous_;
};

// ---- Recording sink for tests -------------------------------------------------------

struct AnalyticsEvent {
  std::string name;
  std::string parameter;
  std::int32_t value = 0;
  bool operator==(const AnalyticsEvent&) const = default;
};

// Keeps what it was given, names as passed (uncleaned).
class RecordingAnalyticsSink final : public AnalyticsSink {
 public:
  void LogEvent(std::string_view name, std::string_view parameter, std::int32_t value) override {
    events.push_back({std::string(name), std::string(parameter), value});
  }
  std::vector<AnalyticsEvent> events;
};

// ---- The service -----------------------------------------------------------------

struct AnalyticsOptions {
  // http(s) address that takes a POST of a JSON array of events. Empty: events are
  // only queued. The app passes its flag's value if given, else the configuration's.
  std::string uploadUrl;
  std::size_t batchSize = 50;
  // Pause after the queue was emptied, so events go in batches, not one by one.
  std::chrono::milliseconds sendInterval{30000};
  // After a failed upload the pause doubles from the first value up to the second.
  std::chrono::milliseconds retryMin{5000};
  std::chrono::milliseconds retryMax{600000};
  std::chrono::milliseconds requestTimeout{20000};
  // Beyond this the oldest events are dropped (a long time without a server).
  std::size_t maxQueuedEvents = 20000;
  // Monotonic milliseconds for the pauses; tests drive it. Default: steady clock.
  std::function<std::int64_t()> clockMillis;
};

// One JSON object per line in <folder>/analytics_queue.jsonl:
//   {"time":"2024-05-01T12:00:00.250Z","epoch_ms":1714564800250,"run":"<uuid>",
//    "seq":1,"name":"level_start","param":"amount","value":1}
// `run` is random per service (the app opens one per start), `seq` counts from 1
// in it. Each event is written to the file as it is logged, so a crash of the
// game loses nothing already logged. Events leave the queue only after a 2xx reply
// to the POST that carried them; a reply lost on the way means the batch is sent
// again, so the server can drop repeats by (run, seq).
//
// Lifetime: the HTTP client (which the app polls every frame) must outlive the
// service; the destructor cancels an upload in flight and leaves its events queued.
class AnalyticsService final : public AnalyticsSink {
 public:
  // Opens or creates the queue in `folder` and reads what earlier runs left. Never
  // throws: a damaged line is moved to analytics_queue.damaged with a log line; an
  // unwritable folder keeps events in memory only. `http` null: no uploads.
  AnalyticsService(std::filesystem::path folder, AnalyticsOptions options, HttpClient* http);
  ~AnalyticsService() override;
  AnalyticsService(const AnalyticsService&) = delete;
  AnalyticsService& operator=(const AnalyticsService&) = delete;

  void LogEvent(std::string_view name, std::string_view parameter, std::int32_t value) override;

  // Once per frame: starts the next upload when one is due. Never blocks.
  void Poll();

  [[nodiscard]] std::size_t QueuedCount() const { return queue_.size(); }
  [[nodiscard]] bool UploadEnabled() const { return uploadEnabled_; }
  [[nodiscard]] bool UploadInFlight() const { return inFlight_ != 0; }
  // False when the queue file could not be written (events then live in memory).
  [[nodiscard]] bool Durable() const { return fd_ >= 0; }
  [[nodiscard]] const std::string& RunId() const { return runId_; }
  [[nodiscard]] const std::filesystem::path& QueuePath() const { return queuePath_; }

 private:
  struct Queued {
    std::uint64_t localId;  // order in this process, never stored
    std::string line;       // the stored JSON object, without the newline
  };

  void ReadQueue();
  bool RewriteQueue();
  void Append(const std::string& line);
  void TrimOldest();
  void StartUpload();
  void OnUploadDone(const HttpResponse& response, std::uint64_t lastId, std::size_t count);
  std::int64_t NowMillis() const;

  std::filesystem::path folder_;
  std::filesystem::path queuePath_;
  AnalyticsOptions options_;
  HttpClient* http_;
  bool uploadEnabled_ = false;
  int fd_ = -1;
  std::string runId_;
  std::uint64_t seq_ = 0;
  std::uint64_t nextLocalId_ = 1;
  std::deque<Queued> queue_;
  HttpRequestId inFlight_ = 0;
  std::int64_t nextAttemptAt_ = 0;
  std::chrono::milliseconds retryDelay_{0};
  bool warnedFull_ = false;
};

}  // namespace engine
