// tessel_sim: plays shipped levels headless with the real game scene, on every
// core, and prints per level what a designer needs (win rate, stars, moves,
// score, time). See README ("The headless simulator") for the flags.
//
// Exit code: 0 when every play ended in a win or a loss and every worker ended
// cleanly, 1 otherwise (the table still comes out), 2 for bad flags.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/replay/replay.h"
#include "app/sim/sim_options.h"
#include "app/sim/sim_play.h"
#include "app/sim/sim_report.h"
#include "app/sim/sim_workers.h"
#include "engine/core/resources.h"

namespace {

using namespace tessel_sim;

int CoreCount() {
  const long n = ::sysconf(_SC_NPROCESSORS_ONLN);
  return n > 0 ? int(n) : 1;
}

// A bar on one line, redrawn in place, with the time left at the pace so far.
void DrawProgress(int done, int total, std::chrono::steady_clock::time_point start) {
  constexpr int kWidth = 30;
  const int filled = total > 0 ? done * kWidth / total : kWidth;
  char bar[kWidth + 1];
  for (int i = 0; i < kWidth; ++i) bar[i] = i < filled ? '#' : '-';
  bar[kWidth] = '\0';
  const double spent = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const int left = done > 0 ? int(spent * double(total - done) / double(done) + 0.5) : -1;
  char eta[32] = "";
  if (left >= 0 && done < total) std::snprintf(eta, sizeof eta, "  %d:%02d left", left / 60, left % 60);
  std::fprintf(stderr, "\r[%s] %d/%d plays %3d%%%s\033[K", bar, done, total, total > 0 ? 100 * done / total : 100, eta);
  if (done == total) std::fputc('\n', stderr);
}

// --replay FILE: the replay played back headless; 0 when it ends as recorded.
int Replay(const std::string& path, bool verbose) {
  tessel_replay::Replay replay;
  std::string error;
  if (!tessel_replay::ReadReplay(path, replay, error)) {
    std::fprintf(stderr, "tessel_sim: --replay: %s\n", error.c_str());
    return 2;
  }
  PrepareProcess(verbose);
  const std::optional<tessel_replay::Ending> reached = tessel_replay::PlayHeadless(replay, error);
  if (!reached) {
    std::printf("replay: %s\n", error.c_str());
    return 1;
  }
  if (!replay.ending) {
    std::printf("replay: %s at frame %lld, score %d, %d moves (the file records no ending to compare)\n",
                reached->outcome.c_str(), static_cast<long long>(reached->frame), reached->score, reached->moves);
    return 0;
  }
  if (*reached != *replay.ending) {
    std::printf("replay: a different ending: %s\n", tessel_replay::DescribeDifference(*replay.ending, reached).c_str());
    return 1;
  }
  std::printf("replay: the same ending: %s at frame %lld, score %d, %d moves\n", reached->outcome.c_str(),
              static_cast<long long>(reached->frame), reached->score, reached->moves);
  return 0;
}

// --record FILE: the one play of --play-seed, played here with its inputs
// recorded, then played back from them to take its ending down (and to check
// that the inputs alone give the same game).
int Record(const std::string& path, int level, std::uint64_t seed, PlaySettings settings, bool verbose) {
  PrepareProcess(verbose);
  // A replay steps every frame; so must the play it is recorded from.
  settings.frameByFrame = true;
  tessel_replay::Replay replay;
  PlayResult result;
  {
    tessel_replay::InputRecorder recorder;
    result = PlayLevel(level, seed, settings);
    ReleaseWorld();  // the playback below makes its own
    recorder.Stop();
    replay.inputs = recorder.Inputs();
  }
  replay.level = level;
  replay.seeds = tessel_replay::SeedsFrom(seed);
  std::string error;
  const std::optional<tessel_replay::Ending> ending = tessel_replay::PlayHeadless(replay, error);
  if (!ending) {
    std::fprintf(stderr, "tessel_sim: --record: the recorded inputs did not end the play: %s\n", error.c_str());
    return 1;
  }
  replay.ending = ending;
  if (!tessel_replay::WriteReplay(path, replay, error)) {
    std::fprintf(stderr, "tessel_sim: --record: %s\n", error.c_str());
    return 1;
  }
  std::printf("replay written to %s: %s at frame %lld, score %d, %d moves\n", path.c_str(), ending->outcome.c_str(),
              static_cast<long long>(ending->frame), ending->score, ending->moves);
  const bool same = std::string(OutcomeName(result.outcome)) == ending->outcome && result.score == ending->score &&
                    result.moves == ending->moves;
  if (!same) {
    std::fprintf(stderr,
                 "tessel_sim: --record: played back, the inputs end differently from the play (%s, score %d, "
                 "%d moves)\n",
                 OutcomeName(result.outcome), result.score, result.moves);
    return 1;
  }
  return 0;
}

// tessel_sim merge: the shards' JSON files joined into one run's report.
int Merge(const std::vector<std::string>& args) {
  MergeOptions options;
  std::string error;
  if (!ParseMergeOptions(args, options, error)) {
    std::fprintf(stderr, "tessel_sim: %s\n%s", error.c_str(), MergeUsage());
    return 2;
  }
  if (options.help) {
    std::fputs(MergeUsage(), stdout);
    return 0;
  }
  TargetCurve targets;
  if (!options.targets.empty() && !ReadTargets(options.targets, targets, error)) {
    std::fprintf(stderr, "tessel_sim: --targets: %s\n", error.c_str());
    return 2;
  }
  std::vector<RunSettings> shards;
  std::vector<Job> jobs;
  std::vector<PlayResult> results;
  double wall = 0.0;
  int workers = 0;
  for (const std::string& input : options.inputs) {
    RunSettings s;
    double shardWall = 0.0;
    int shardWorkers = 0;
    if (!ReadJson(input, s, shardWall, shardWorkers, jobs, results, error)) {
      std::fprintf(stderr, "tessel_sim: merge: %s\n", error.c_str());
      return 2;
    }
    // Shards run side by side: the run took as long as its slowest one.
    wall = std::max(wall, shardWall);
    workers += shardWorkers;
    shards.push_back(s);
  }
  RunSettings merged;
  if (!MergeShards(shards, jobs, results, merged, error)) {
    std::fprintf(stderr, "tessel_sim: merge: %s\n", error.c_str());
    return 2;
  }
  RunSummary summary = Summarise(jobs, results, wall, workers, merged.seed);
  summary.spins = merged.spins;
  summary.spinsPerOpening = merged.spinsPerOpening;
  PrintTable(stdout, summary, jobs, results);
  std::fflush(stdout);
  int code = 0;
  for (const PlayResult& r : results) {
    if (r.outcome != Outcome::Win && r.outcome != Outcome::Loss) code = 1;
  }
  if (!options.json.empty() && !WriteJson(options.json, summary, merged, jobs, results, error)) {
    std::fprintf(stderr, "tessel_sim: --json: %s\n", error.c_str());
    code = 1;
  }
  if (!options.html.empty() && !WriteHtml(options.html, summary, merged, targets, error)) {
    std::fprintf(stderr, "tessel_sim: --html: %s\n", error.c_str());
    code = 1;
  }
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty() && args.front() == "merge") return Merge({args.begin() + 1, args.end()});
  SimOptions options;
  std::string error;
  if (!ParseSimOptions(args, options, error)) {
    std::fprintf(stderr, "tessel_sim: %s\n%s", error.c_str(), SimUsage());
    return 2;
  }
  if (options.help) {
    std::fputs(SimUsage(), stdout);
    return 0;
  }
  if (!options.record.empty() && (!options.playSeed || options.levels.size() != 1)) {
    std::fprintf(stderr, "tessel_sim: --record needs the play: --play-seed S and one level (--levels N)\n");
    return 2;
  }
  if (!options.resources.empty()) {
    std::error_code ec;
    if (!std::filesystem::is_directory(options.resources, ec)) {
      std::fprintf(stderr, "tessel_sim: --resources: not a folder: %s\n", options.resources.c_str());
      return 2;
    }
    engine::Resources::SetRoot(options.resources);
  }
  // Every level named must be there; by default every shipped level is played.
  std::vector<int> levels = options.levels;
  if (levels.empty()) {
    for (int n = 1; engine::Resources::Exists("Levels/" + std::to_string(n)); ++n) levels.push_back(n);
    if (levels.empty()) {
      std::fprintf(stderr, "tessel_sim: no levels under %s\n", engine::Resources::Root().string().c_str());
      return 2;
    }
  }
  for (int n : levels) {
    if (!engine::Resources::Exists("Levels/" + std::to_string(n))) {
      std::fprintf(stderr, "tessel_sim: no level %d under %s\n", n, engine::Resources::Root().string().c_str());
      return 2;
    }
  }

  TargetCurve targets;
  if (!options.targets.empty() && !ReadTargets(options.targets, targets, error)) {
    std::fprintf(stderr, "tessel_sim: --targets: %s\n", error.c_str());
    return 2;
  }

  if (!options.replay.empty()) return Replay(options.replay, options.verbose);

  std::vector<Job> jobs;
  if (options.playSeed) {
    // The seed a report names replays that play alone.
    if (levels.size() != 1) {
      std::fprintf(stderr, "tessel_sim: --play-seed needs exactly one level (--levels N)\n");
      return 2;
    }
    jobs.push_back(Job{levels.front(), 0, *options.playSeed});
  } else {
    // A shard takes every N-th play of the whole run, so shards of a run share
    // out long and short levels alike; a play's seed does not depend on its shard.
    int index = 0;
    for (int level : levels) {
      for (int play = 0; play < options.plays; ++play, ++index) {
        if (index % options.shards != options.shard - 1) continue;
        jobs.push_back(Job{level, play, PlaySeed(options.seed, level, play)});
      }
    }
    if (jobs.empty()) {
      std::fprintf(stderr, "tessel_sim: shard %d/%d holds no play of this run\n", options.shard, options.shards);
      return 2;
    }
  }
  PlaySettings settings;
  settings.maxSimSeconds = options.maxPlaySeconds;
  settings.maxMoves = options.maxMoves;
  settings.maxFrames = options.maxFrames;
  settings.thinkSeconds = options.thinkSeconds;
  settings.noise = options.noise;
  settings.spins = options.spins;
  settings.spinsPerOpening = options.spinsPerOpening;
  settings.frameByFrame = options.frameByFrame;
  settings.tutorial = options.tutorial;
  if (!options.record.empty())
    return Record(options.record, levels.front(), *options.playSeed, settings, options.verbose);

  PoolSettings pool;
  pool.workers = options.jobs > 0 ? options.jobs : CoreCount();
  pool.workers = std::max(1, std::min<int>(pool.workers, int(jobs.size())));
  pool.maxWallSeconds = options.maxWallSeconds;
  const bool verbose = options.verbose;
  pool.prepareWorker = [verbose] { PrepareProcess(verbose); };
  pool.finishWorker = [] { ReleaseWorld(); };
  if (::isatty(STDERR_FILENO) != 0) {
    const auto started = std::chrono::steady_clock::now();
    pool.progress = [started](int done, int total) { DrawProgress(done, total, started); };
  }
  const int crashPlay = options.crashPlay;
  const auto play = [&settings, crashPlay](int index, const Job& job) {
    if (index == crashPlay) std::abort();
    return PlayLevel(job.level, job.seed, settings);
  };

  // Each play's data folder is made under the run's own temporary folder, so
  // the folders of a killed or crashed worker go too when the run ends.
  std::filesystem::path runTemp;
  {
    std::error_code ec;
    std::string tmpl = (std::filesystem::temp_directory_path(ec) / "tessel-sim-XXXXXX").string();
    if (!ec && ::mkdtemp(tmpl.data()) != nullptr) {
      runTemp = tmpl;
      ::setenv("TMPDIR", runTemp.c_str(), 1);
    }
  }

  const auto start = std::chrono::steady_clock::now();
  DecodeSoundsForWorkers();
  PoolReport report = RunJobs(jobs, pool, play);
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!runTemp.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(runTemp, ec);
  }

  RunSummary summary = Summarise(jobs, report.results, wall, pool.workers, options.seed);
  summary.spins = options.spins;
  summary.spinsPerOpening = options.spinsPerOpening;
  PrintTable(stdout, summary, jobs, report.results);
  std::fflush(stdout);
  for (const std::string& problem : report.problems) std::fprintf(stderr, "tessel_sim: %s\n", problem.c_str());
  int code = report.problems.empty() ? 0 : 1;
  for (const PlayResult& r : report.results) {
    if (r.outcome != Outcome::Win && r.outcome != Outcome::Loss) code = 1;
  }
  RunSettings run;
  run.seed = options.seed;
  run.playsPerLevel = options.playSeed ? 1 : options.plays;
  run.spins = options.spins;
  run.spinsPerOpening = options.spins ? options.spinsPerOpening : 0;
  run.noise = options.noise;
  run.thinkSeconds = options.thinkSeconds;
  run.maxMovesSeconds = options.maxPlaySeconds;
  run.shard = options.shard;
  run.shards = options.shards;
  if (!options.json.empty() && !WriteJson(options.json, summary, run, jobs, report.results, error)) {
    std::fprintf(stderr, "tessel_sim: --json: %s\n", error.c_str());
    code = 1;
  }
  if (!options.html.empty() && !WriteHtml(options.html, summary, run, targets, error)) {
    std::fprintf(stderr, "tessel_sim: --html: %s\n", error.c_str());
    code = 1;
  }
  return code;
}
