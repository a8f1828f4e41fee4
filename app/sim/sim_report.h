// What the simulator tells a level designer: the difficulty report per level —
// win rate with its 95 % interval, attempts per win, the moves (or seconds)
// the wins had left over, stars, score, how often the slot machine was used —
// as a table on stdout, as JSON with every play's result (which a merge reads
// back), and as an HTML page with the difficulty curve beside the table.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "app/sim/sim_play.h"
#include "app/sim/sim_workers.h"

namespace tessel_sim {

struct LevelSummary {
  int level = 0;
  int plays = 0;
  int wins = 0;
  int losses = 0;
  int unfinished = 0;    // unfinished, failed, crashed or timed out
  double winRate = 0.0;  // wins / plays
  double winLow = 0.0;   // 95 % interval of the win rate (Wilson)
  double winHigh = 0.0;
  double attemptsPerWin = 0.0;  // plays / wins; 0 when nothing was won
  bool timed = false;           // the leftovers are seconds, not moves
  double leftMean = 0.0;        // moves or seconds left over, over the wins
  double leftBest5 = 0.0;       // the same over the best 5 % of the wins (at least one)
  double averageStars = 0.0;    // over the wins
  int stars[4] = {0, 0, 0, 0};  // wins by stars reached
  double averageMoves = 0.0;    // over the plays that ended in a win or a loss
  double averageScore = 0.0;    // likewise
  double slotShare = 0.0;       // plays that spun the slot machine at least once / plays
  double averageSimSeconds = 0.0;
  double averageWallSeconds = 0.0;
  // The slot machine, summed over the plays.
  int slotOpenings = 0;
  int spins = 0;
  int spinsPaid = 0;
  int swipes = 0;
  int swipesRefused = 0;
  int slotWins = 0;  // wins whose last goal a payout met
};

struct RunSummary {
  std::vector<LevelSummary> levels;
  int plays = 0;
  std::int64_t frames = 0;
  double wallSeconds = 0.0;  // of the whole run
  int jobs = 0;
  std::uint64_t seed = 0;
  bool spins = false;  // the player spun the machine (--spins): the slot table follows the main one
  int spinsPerOpening = 0;
};

// What a run was asked to play; shards of one run must agree on it to merge.
struct RunSettings {
  std::uint64_t seed = 1;
  int playsPerLevel = 0;
  bool spins = false;
  int spinsPerOpening = 0;
  double noise = 1.0;
  double thinkSeconds = 0.0;
  double maxMovesSeconds = 0.0;
  int shard = 1;  // this is shard `shard` of `shards`
  int shards = 1;
};

// The designer's target win rate per level (0..1), read from a JSON object
// {"levels": {"25": 0.8, ...}}; levels it leaves out have no target.
using TargetCurve = std::map<int, double>;
bool ReadTargets(const std::string& path, TargetCurve& out, std::string& error);

// The 95 % Wilson score interval of `wins` out of `plays`.
void WinInterval(int wins, int plays, double& low, double& high);

[[nodiscard]] RunSummary Summarise(const std::vector<Job>& jobs, const std::vector<PlayResult>& results,
                                   double wallSeconds, int workers, std::uint64_t seed);

// The table, with --spins the slot machine's table, then one line per play that
// did not end in a win or a loss.
void PrintTable(std::FILE* out, const RunSummary& summary, const std::vector<Job>& jobs,
                const std::vector<PlayResult>& results);

// False with a message when the file cannot be written.
bool WriteJson(const std::string& path, const RunSummary& summary, const RunSettings& settings,
               const std::vector<Job>& jobs, const std::vector<PlayResult>& results, std::string& error);

// Reads a file WriteJson wrote: its settings and every play, appended to
// `jobs` and `results`. False with a message naming the file on anything else.
bool ReadJson(const std::string& path, RunSettings& settings, double& wallSeconds, int& workers, std::vector<Job>& jobs,
              std::vector<PlayResult>& results, std::string& error);

// Joins shards read with ReadJson: every play once, in level and play order,
// all from one run (same seed and settings). False with a message otherwise.
bool MergeShards(const std::vector<RunSettings>& settings, std::vector<Job>& jobs, std::vector<PlayResult>& results,
                 RunSettings& merged, std::string& error);

// The page a designer opens: the difficulty curve (measured win rate with its
// interval, the target where there is one) and the table beside it.
bool WriteHtml(const std::string& path, const RunSummary& summary, const RunSettings& settings,
               const TargetCurve& targets, std::string& error);

}  // namespace tessel_sim
