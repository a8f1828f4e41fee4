/*
 * Queues analytics events in memory and in a file of JSON lines, and uploads them in batches
 * through HttpClient. The constructor reads back what earlier runs left and decides whether
 * uploads are on. LogEvent() builds a line and Append() stores it in both places. Poll() starts at
 * most one upload at a time; OnUploadDone() then either drops the delivered events and rewrites
 * the file, or keeps them and sets a growing delay. Local ids tie a batch to its events even if
 * the queue is trimmed meanwhile.
 */
#include "engine/platform/analytics_service.h"

#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>
#include <nlohmann/json.hpp>
#include <random>

#include "engine/core/log.h"
#include "engine/storage/durable_file.h"

namespace engine {
namespace {

constexpr const char* kQueueFile = "analytics_queue.jsonl";
constexpr const char* kDamagedFile = "analytics_queue.damaged";
constexpr std::size_t kMaxLineBytes = 4096;
constexpr int kMaxDamagedLogLines = 5;

// Holds a plain pointer and owns nothing: a sink must stay alive until another one, or null, takes
// its place.
AnalyticsSink*& InstanceSlot() {
  static AnalyticsSink* instance = nullptr;
  return instance;
}

bool IsAsciiLetter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsNameChar(unsigned char c) { return IsAsciiLetter(c) || (c >= '0' && c <= '9') || c == '_'; }

// Random per service, not from the seeded game generator (a fixed seed would repeat it).
std::string NewRunId() {
  std::random_device rd;
  unsigned char b[16];
  // Each draw gives 32 bits, so four rounds fill the 16 bytes.
  for (int i = 0; i < 16; i += 4) {
    std::uint32_t v = rd();
    std::memcpy(b + i, &v, 4);
  }
  // The masks replace only the marker bits and keep the random rest: 0xA7 becomes 0x47 here, and
  // 0xFF becomes 0xBF in the next line.
  b[6] = (b[6] & 0x0F) | 0x40;  // version 4
  b[8] = (b[8] & 0x3F) | 0x80;  // variant 1
  char out[37];
  std::snprintf(out, sizeof out, "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", b[0], b[1],
                b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
  return out;
}

std::string IsoUtc(std::int64_t epochMs) {
  std::time_t secs = std::time_t(epochMs / 1000);
  int ms = int(epochMs % 1000);
  // Division rounds toward zero, so times before the epoch need a borrow: -1 ms gives second 0 and
  // -1 ms, which becomes second -1 and 999 ms.
  if (ms < 0) {
    ms += 1000;
    --secs;
  }
  std::tm tm{};
  gmtime_r(&secs, &tm);
  char out[80];  // room for any int fields, so the compiler sees no truncation
  std::snprintf(out, sizeof out, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                tm.tm_hour, tm.tm_min, tm.tm_sec, ms);
  return out;
}

using DurableFile::WriteAll;

// A stored event has every field with the right type; anything else is damage.
bool IsValidEvent(std::string_view line) {
  if (line.size() > kMaxLineBytes) return false;
  // With exceptions turned off, bad JSON comes back as a discarded value, so a damaged line costs
  // a test and not a throw.
  nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return false;
  auto has = [&j](const char* key, auto test) {
    auto it = j.find(key);
    return it != j.end() && test(*it);
  };
  auto isText = [](const nlohmann::json& v) { return v.is_string() && !v.get_ref<const std::string&>().empty(); };
  auto isCount = [](const nlohmann::json& v) { return v.is_number_unsigned(); };
  auto isInt32 = [](const nlohmann::json& v) {
    // Unsigned values are compared as unsigned: the largest 64-bit number read as signed would be
    // -1 and pass the range test.
    if (v.is_number_unsigned())
      return v.get<std::uint64_t>() <= std::uint64_t(std::numeric_limits<std::int32_t>::max());
    if (!v.is_number_integer()) return false;
    std::int64_t x = v.get<std::int64_t>();
    return x >= std::numeric_limits<std::int32_t>::min() && x <= std::numeric_limits<std::int32_t>::max();
  };
  return has("time", isText) && has("epoch_ms", isCount) && has("run", isText) && has("seq", isCount) &&
         has("name", isText) && has("param", isText) && has("value", isInt32);
}

}  // namespace

// ---- Name cleaning -----------------------------------------------------------------

std::string CleanAnalyticsName(std::string_view name) {
  // Each character outside ASCII letters, digits and '_' becomes one '_', however many UTF-8 bytes
  // it has. "3 lives" turns into "3_lives" and, as it starts with no letter, into "e_3_lives"; an
  // empty name gives "e_".
  std::string out;
  out.reserve(std::min(name.size(), kAnalyticsNameMax) + 2);
  for (std::size_t i = 0; i < name.size() && out.size() <= kAnalyticsNameMax; ++i) {
    auto c = static_cast<unsigned char>(name[i]);
    if (IsNameChar(c)) {
      out += char(c);
      continue;
    }
    out += '_';
    if (c >= 0xC0)  // a UTF-8 lead byte: its continuation bytes belong to the same character
      while (i + 1 < name.size() && (static_cast<unsigned char>(name[i + 1]) & 0xC0) == 0x80) ++i;
  }
  if (out.empty() || !IsAsciiLetter(static_cast<unsigned char>(out[0]))) out.insert(0, "e_");
  // The cut comes after the prefix, which may have pushed the name over the limit. Everything is
  // ASCII by now, so no character is split.
  if (out.size() > kAnalyticsNameMax) out.resize(kAnalyticsNameMax);
  return out;
}

// ---- The sink and its static instance -----------------------------------------

void AnalyticsSink::SetInstance(AnalyticsSink* sink) { InstanceSlot() = sink; }
AnalyticsSink* AnalyticsSink::Instance() { return InstanceSlot(); }

// Without a registered sink the event is dropped silently, so callers need no check of their own.
void LogAnalyticsEvent(std::string_view name, std::string_view parameter, std::int32_t value) {
  if (AnalyticsSink* sink = InstanceSlot()) sink->LogEvent(name, parameter, value);
}

// ---- The service -----------------------------------------------------------------

AnalyticsService::AnalyticsService(std::filesystem::path folder, AnalyticsOptions options, HttpClient* http)
    : folder_(std::move(folder)),
      queuePath_(folder_ / kQueueFile),
      options_(std::move(options)),
      http_(http),
      runId_(NewRunId()) {
  // StartUpload() reads queue_[count - 1], so a batch needs at least one event. Both limits are
  // corrected before ReadQueue(), which may already trim.
  if (options_.batchSize == 0) options_.batchSize = 1;
  if (options_.maxQueuedEvents == 0) options_.maxQueuedEvents = 1;
  ReadQueue();

  const std::string& url = options_.uploadUrl;
  auto startsWith = [&url](std::string_view prefix) {
    if (url.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(url[i])) != prefix[i]) return false;
    return true;
  };
  if (url.empty()) {
    LogInfo("Analytics: no upload address; events stay in the local queue");
  } else if (!startsWith("http://") && !startsWith("https://")) {
    LogWarning("Analytics: upload address is not http or https; uploads are off");
  } else if (!http_) {
    LogWarning("Analytics: no HTTP client; uploads are off");
  } else {
    // Set only when an address and a client exist, which is why StartUpload() uses http_ without a
    // check.
    uploadEnabled_ = true;
    LogInfo("Analytics: uploading to " + RedactUrl(url));
  }
}

AnalyticsService::~AnalyticsService() {
  // The pending callback holds `this`; cancelling it keeps a later client Poll() from calling into
  // a destroyed service. The client must still be alive here.
  if (inFlight_ && http_) http_->Cancel(inFlight_);
  if (fd_ >= 0) ::close(fd_);
}

std::int64_t AnalyticsService::NowMillis() const {
  if (options_.clockMillis) return options_.clockMillis();
  // A steady clock keeps the upload schedule free of changes to the system time. Event timestamps
  // come from the system clock in LogEvent().
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void AnalyticsService::ReadQueue() {
  std::error_code ec;
  std::filesystem::create_directories(folder_, ec);
  if (ec) LogError("Analytics: cannot create " + folder_.string() + ": " + ec.message());

  std::optional<std::string> read = DurableFile::ReadAll(queuePath_);
  if (!read) LogError("Analytics: cannot read " + queuePath_.string() + "; starting with an empty queue");
  const std::string content = read ? std::move(*read) : std::string();

  bool needRewrite = !content.empty() && content.back() != '\n';  // a line cut short by a crash
  std::vector<std::string> damaged;
  DurableFile::ForEachLine(content, [&](std::string_view line, std::size_t lineNumber) {
    // Blank lines are no damage and are simply dropped; one that holds spaces or tabs also
    // triggers a rewrite.
    if (line.find_first_not_of(" \t") == std::string_view::npos) {
      if (!line.empty()) needRewrite = true;
      return;
    }
    // Stored lines get new local ids in file order, so ids rise from the front of the queue to its
    // back. OnUploadDone() depends on that.
    if (IsValidEvent(line)) {
      queue_.push_back({nextLocalId_++, std::string(line)});
      return;
    }
    if (int(damaged.size()) < kMaxDamagedLogLines)
      LogWarning("Analytics: skipped damaged line " + std::to_string(lineNumber) + " of " + queuePath_.string() +
                 " (kept in " + kDamagedFile + ")");
    damaged.emplace_back(line);
  });

  if (!damaged.empty()) {
    if (int(damaged.size()) > kMaxDamagedLogLines)
      LogWarning("Analytics: " + std::to_string(damaged.size()) + " damaged lines in all");
    // Damaged lines are saved aside before the rewrite removes them from the queue file. Once
    // `saved` is false, WriteAll() is not called again, so it never gets a bad descriptor.
    int fd = DurableFile::OpenForAppend(folder_ / kDamagedFile);
    bool saved = fd >= 0;
    for (const std::string& line : damaged) saved = saved && WriteAll(fd, line + "\n");
    if (fd >= 0) ::close(fd);
    if (!saved) LogWarning(std::string("Analytics: could not write ") + kDamagedFile);
    needRewrite = true;
  }
  if (!queue_.empty()) LogInfo("Analytics: " + std::to_string(queue_.size()) + " queued events from earlier runs");

  if (queue_.size() > options_.maxQueuedEvents)
    TrimOldest();  // rewrites the file
  else if (needRewrite)
    RewriteQueue();
  // A successful rewrite has already opened the new file for appending.
  if (fd_ >= 0) return;
  fd_ = DurableFile::OpenForAppend(queuePath_);
  if (fd_ < 0) {
    LogError("Analytics: cannot open " + queuePath_.string() + " (" + std::strerror(errno) +
             "); events are kept in memory only");
  } else if (!content.empty() && content.back() != '\n') {
    // The rewrite failed: at least do not glue the next event to a cut line.
    if (!WriteAll(fd_, "\n")) LogWarning("Analytics: cannot write " + queuePath_.string());
  }
}

// Replaces the file with the queue in memory: write aside, sync, rename over.
bool AnalyticsService::RewriteQueue() {
  std::string data;
  for (const Queued& q : queue_) {
    data += q.line;
    data += '\n';
  }
  if (!DurableFile::Replace(queuePath_, data)) {
    LogWarning("Analytics: could not rewrite " + queuePath_.string() + "; it may still hold sent events");
    return false;
  }
  int fresh = DurableFile::OpenForAppend(queuePath_);
  if (fresh < 0) {
    LogError("Analytics: cannot open " + queuePath_.string() + "; events are kept in memory only");
    return false;
  }
  // The old descriptor refers to the file that was replaced, and writes through it would not reach
  // the new one.
  if (fd_ >= 0) ::close(fd_);
  fd_ = fresh;
  return true;
}

void AnalyticsService::Append(const std::string& line) {
  queue_.push_back({nextLocalId_++, line});
  // Line and newline go out together, so a write cut short leaves an unfinished last line, which
  // ReadQueue() recognises by its missing newline.
  if (fd_ >= 0 && !WriteAll(fd_, line + "\n")) {
    // Memory keeps the event; the next rewrite (after an upload) tries the file again.
    LogError("Analytics: cannot write " + queuePath_.string() + " (" + std::strerror(errno) +
             "); events are kept in memory only");
    ::close(fd_);
    fd_ = -1;
  }
  if (queue_.size() > options_.maxQueuedEvents) TrimOldest();
}

void AnalyticsService::TrimOldest() {
  // With a maximum of 1000, the 1001st event cuts the queue to 900, and the next 100 events are
  // plain appends. Below 10 the tenth rounds to 0, so each further event rewrites the file.
  std::size_t keep = options_.maxQueuedEvents - options_.maxQueuedEvents / 10;  // room, so not every event rewrites
  if (keep == 0) keep = 1;
  if (queue_.size() <= keep) return;
  std::size_t drop = queue_.size() - keep;
  if (!warnedFull_) {
    LogWarning("Analytics: queue holds more than " + std::to_string(options_.maxQueuedEvents) +
               " events; dropping the oldest");
    warnedFull_ = true;
  }
  queue_.erase(queue_.begin(), queue_.begin() + std::ptrdiff_t(drop));
  RewriteQueue();
}

void AnalyticsService::LogEvent(std::string_view name, std::string_view parameter, std::int32_t value) {
  // Logging must not break the caller: a standard exception, such as a failed allocation, costs
  // only this event.
  try {
    std::int64_t epochMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    nlohmann::ordered_json j;
    j["time"] = IsoUtc(epochMs);
    // Clamped and stored as unsigned because IsValidEvent() rejects a negative epoch_ms, which
    // would turn the line into damage at the next start.
    j["epoch_ms"] = std::uint64_t(std::max<std::int64_t>(0, epochMs));
    j["run"] = runId_;
    // Together with the run id this number identifies an event, so one that was uploaded twice can
    // be recognised.
    j["seq"] = ++seq_;
    // Cleaning leaves pure ASCII, so dump() cannot throw over invalid UTF-8 in a name.
    j["name"] = CleanAnalyticsName(name);
    j["param"] = CleanAnalyticsName(parameter);
    j["value"] = value;
    Append(j.dump());
  } catch (const std::exception& e) {
    LogError(std::string("Analytics: event not logged: ") + e.what());
  }
}

void AnalyticsService::Poll() {
  // A single upload at a time keeps a batch from being sent twice in parallel. The queue need not
  // fill a batch first.
  if (!uploadEnabled_ || inFlight_ || queue_.empty()) return;
  if (NowMillis() < nextAttemptAt_) return;
  StartUpload();
}

void AnalyticsService::StartUpload() {
  std::size_t count = std::min(options_.batchSize, queue_.size());
  HttpRequest request;
  request.method = HttpMethod::Post;
  request.url = options_.uploadUrl;
  request.timeout = options_.requestTimeout;
  // Connecting gets at most 10 seconds, and never more than the whole request.
  request.connectTimeout = std::min(options_.requestTimeout, std::chrono::milliseconds(10000));
  // The reply's body is not read: a 2xx delivers the batch whatever follows it,
  // and a misbehaving server's long body is cut short.
  request.maxResponseBytes = 64 * 1024;
  request.truncateLargeResponse = true;
  request.headers.push_back({"Content-Type", "application/json"});
  // The stored lines are complete JSON objects, so brackets and commas make them an array without
  // parsing them again.
  request.body = "[";
  for (std::size_t i = 0; i < count; ++i) {
    if (i) request.body += ',';
    request.body += queue_[i].line;
  }
  request.body += ']';
  std::uint64_t lastId = queue_[count - 1].localId;
  // Send() never calls back from within itself, so inFlight_ is set before OnUploadDone() clears
  // it.
  inFlight_ = http_->Send(std::move(request),
                          [this, lastId, count](HttpResponse& response) { OnUploadDone(response, lastId, count); });
}

void AnalyticsService::OnUploadDone(const HttpResponse& response, std::uint64_t lastId, std::size_t count) {
  inFlight_ = 0;
  std::int64_t now = NowMillis();
  if (response.Succeeded()) {
    // By id, not by count: the oldest may have been trimmed while the batch was away.
    while (!queue_.empty() && queue_.front().localId <= lastId) queue_.pop_front();
    // The file follows the queue only after a 2xx reply. If the process ends between the reply and
    // this rewrite, the batch is read back and sent again.
    RewriteQueue();
    retryDelay_ = std::chrono::milliseconds(0);
    // A backlog goes out batch after batch with no pause; the send interval applies once the queue
    // is empty.
    nextAttemptAt_ = queue_.empty() ? now + options_.sendInterval.count() : now;
    LogDebug("Analytics: sent " + std::to_string(count) + " events");
    return;
  }
  // The delay doubles with each failure in a row up to the cap: with retryMin 5 s and retryMax 60
  // s it runs 5, 10, 20, 40, 60, 60. The events stay queued, whatever the failure was.
  retryDelay_ = retryDelay_.count() == 0 ? options_.retryMin : std::min(retryDelay_ * 2, options_.retryMax);
  nextAttemptAt_ = now + retryDelay_.count();
  std::string why = response.Completed() ? "HTTP " + std::to_string(response.status) : response.errorText;
  char delay[32];
  std::snprintf(delay, sizeof delay, "%.1f", double(retryDelay_.count()) / 1000.0);
  LogWarning("Analytics: upload of " + std::to_string(count) + " events failed (" + why + "); next try in " + delay +
             " s");
}

}  // namespace engine
