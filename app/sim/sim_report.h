// What the simulator tells a level designer: a table per level on stdout and,
// when asked, every play's result as JSON.
#pragma once

#include <cstdint>
#include <cstdio>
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
  int unfinished = 0;  // unfinished, failed, crashed or timed out
  double winRate = 0.0;        // wins / plays
  double averageStars = 0.0;   // over the wins
  double averageMoves = 0.0;   // over the plays that ended in a win or a loss
  double averageScore = 0.0;   // likewise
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

[[nodiscard]] RunSummary Summarise(const std::vector<Job>& jobs, const std::vector<PlayResult>& results,
                                   double wallSeconds, int workers, std::uint64_t seed);

// The table, with --spins the slot machine's table, then one line per play that
// did not end in a win or a loss.
void PrintTable(std::FILE* out, const RunSummary& summary, const std::vector<Job>& jobs,
                const std::vector<PlayResult>& results);

// False with a message when the file cannot be written.
bool WriteJson(const std::string& path, const RunSummary& summary, const std::vector<Job>& jobs,
               const std::vector<PlayResult>& results, std::string& error);

}  // namespace tessel_sim
