// Start-up and memory of the real game: the game executable is started for
// level 5 with --startup-report; the time from the spawn to the line that says
// the first frame was drawn is the start-up, and the resident set it prints
// after two seconds of play in the level is the level's memory. With a
// display (DISPLAY set, e.g. under xvfb-run) the game opens its window; without
// one it runs --headless, drawing offscreen.
//
//   xvfb-run -a build/release/bench/startup/bench_startup
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Run {
  bool ok = false;
  double spawnToFirstFrameMs = 0.0;
  double appToFirstFrameMs = 0.0;
  double residentMiB = 0.0;
  double peakMiB = 0.0;
};

Run StartGame(const std::filesystem::path& dataDir) {
  Run run;
  std::vector<std::string> args = {TESSEL_APP_PATH, "--startup-report", "--level", "5", "--after", "2", "--seed", "1",
                                   "--data-dir",    dataDir.string()};
  if (std::getenv("DISPLAY") == nullptr) {
    args.emplace_back("--headless");
    args.emplace_back("--screenshot");
    args.emplace_back((dataDir / "shot.png").string());
  }
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  int out[2];
  if (::pipe(out) != 0) return run;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", 1, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  if (spawned != 0) {
    ::close(out[0]);
    return run;
  }
  std::FILE* in = ::fdopen(out[0], "r");
  char line[512];
  bool first = false;
  bool memory = false;
  while (in != nullptr && std::fgets(line, sizeof line, in) != nullptr) {
    if (!first && std::sscanf(line, "startup: first frame drawn %lf ms", &run.appToFirstFrameMs) == 1) {
      first = true;
      run.spawnToFirstFrameMs =
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    if (std::sscanf(line, "memory: resident %lf MiB, peak %lf MiB", &run.residentMiB, &run.peakMiB) == 2) memory = true;
  }
  if (in != nullptr) std::fclose(in);
  int status = 0;
  ::waitpid(pid, &status, 0);
  run.ok = first && memory && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return run;
}

void BM_StartUpAndLevelMemory(benchmark::State& state) {
  const std::filesystem::path dataDir =
      std::filesystem::temp_directory_path() / ("tessel-startup-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dataDir);
  double spawnMs = 0.0;
  double appMs = 0.0;
  double worstMs = 0.0;
  double resident = 0.0;
  double peak = 0.0;
  long runs = 0;
  for (auto _ : state) {
    const Run run = StartGame(dataDir);
    if (!run.ok) {
      state.SkipWithError("the game did not start, or did not report");
      break;
    }
    state.SetIterationTime(run.spawnToFirstFrameMs * 1e-3);
    spawnMs += run.spawnToFirstFrameMs;
    appMs += run.appToFirstFrameMs;
    worstMs = std::max(worstMs, run.spawnToFirstFrameMs);
    resident = std::max(resident, run.residentMiB);
    peak = std::max(peak, run.peakMiB);
    ++runs;
  }
  std::error_code ec;
  std::filesystem::remove_all(dataDir, ec);
  if (runs == 0) return;
  state.counters["first_frame_ms"] = spawnMs / double(runs);
  state.counters["first_frame_worst_ms"] = worstMs;
  state.counters["in_app_first_frame_ms"] = appMs / double(runs);
  state.counters["level_resident_mib"] = resident;
  state.counters["level_peak_mib"] = peak;
  state.SetLabel(std::getenv("DISPLAY") != nullptr ? "window, level 5" : "headless, level 5");
}
BENCHMARK(BM_StartUpAndLevelMemory)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
