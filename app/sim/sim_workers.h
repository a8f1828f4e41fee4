// Runs plays in worker processes, one per core: the engine keeps process-wide
// state (the current world, the preference store, registries), so plays run
// side by side in processes rather than threads.
//
// The parent forks the workers before it touches the engine (but for the
// decoded sound clips, which they share), hands out one
// play at a time through each worker's job pipe (so a slow level does not hold
// up a whole share) and reads the results from its result pipe. A worker that
// dies during a play, or takes longer than the wall time bound (then it is
// killed), has that play reported as crashed or timed out and is replaced while
// plays remain; nothing waits for it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/sim/sim_play.h"

namespace tessel_sim {

struct Job {
  int level = 0;
  int play = 0;  // index among the level's plays
  std::uint64_t seed = 0;
};

struct PoolSettings {
  int workers = 1;
  double maxWallSeconds = 600.0;
  // Called in each worker once, right after the fork.
  std::function<void()> prepareWorker;
  // Called in each worker once, after its last play, before it exits.
  std::function<void()> finishWorker;
  // Called after every finished play, in the parent: (done, total).
  std::function<void(int, int)> progress;
};

struct PoolReport {
  std::vector<PlayResult> results;  // one per job, in job order
  // Workers that ended badly outside a play (e.g. a leak report at exit).
  std::vector<std::string> problems;
};

// `play` runs in the workers. Never returns before every job has a result.
[[nodiscard]] PoolReport RunJobs(const std::vector<Job>& jobs, const PoolSettings& settings,
                                 const std::function<PlayResult(int index, const Job& job)>& play);

}  // namespace tessel_sim
