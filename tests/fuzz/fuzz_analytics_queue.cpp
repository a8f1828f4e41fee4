// The analytics queue file: whatever is in it, the service starts, keeps what it
// can read, and a new event survives a restart.
#include "engine/platform/analytics_service.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::QuietLog();
  const auto& folder = fuzz::FreshFolder();
  fuzz::WriteFile(folder / "analytics_queue.jsonl", data, size);
  engine::AnalyticsOptions options;
  std::size_t queued = 0;
  {
    engine::AnalyticsService service(folder, options, nullptr);
    service.LogEvent("level_start", "amount", 1);
    queued = service.QueuedCount();
    if (queued == 0) std::abort();
  }
  engine::AnalyticsService again(folder, options, nullptr);
  if (again.QueuedCount() != queued) std::abort();
  return 0;
}
