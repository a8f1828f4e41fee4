// Command-line flags of the headless simulator (tessel_sim). See README.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tessel_sim {

struct SimOptions {
  std::vector<int> levels;                // --levels 1-24 or 1,3,5-7; empty: every shipped level
  int plays = 20;                         // --plays N per level
  std::uint64_t seed = 1;                 // --seed S
  int jobs = 0;                           // --jobs N; 0: one per core
  std::string resources;                  // --resources DIR; empty: where the game looks
  std::string json;                       // --json FILE
  double maxPlaySeconds = 1800.0;         // --max-moves-seconds: simulated seconds a play may take
  double maxWallSeconds = 600.0;          // --max-wall-seconds: real seconds before a worker is killed
  int maxMoves = 5000;                    // --max-moves N: moves a play may make before it counts as unfinished
  long long maxFrames = 0;                // --max-frames N: frames a play may run; 0: twice the time bound's
  double thinkSeconds = 0.0;              // --think-seconds: simulated pause before each move
  double noise = 1.0;                     // --noise: randomness of the player's choice
  int crashPlay = -1;                     // --crash-play N: that play aborts (checks the crash path)
  std::optional<std::uint64_t> playSeed;  // --play-seed S: replay the one play of that seed (one level)
  bool spins = false;                     // --spins: the player spins the slot machine when it slides in
  int spinsPerOpening = 3;                // --spins-per-opening K: at most K spins each time it is in
  bool frameByFrame = false;              // --frame-by-frame: run every frame while waiting, skip none
  bool tutorial = false;                  // --tutorial: level 1 as a first play, following its tutorial
  int shard = 1;                          // --shard K/N: play only every N-th play of the run, from the K-th
  int shards = 1;
  std::string html;      // --html FILE: the difficulty report as a page
  std::string targets;   // --targets FILE: the designer's target win rates
  std::string record;    // --record FILE: write the --play-seed play as a replay
  std::string replay;    // --replay FILE: play a replay back headless
  bool verbose = false;  // --verbose: the game's info lines too
  bool help = false;
};

// Parses argv (without the program name); false with a message in `error`.
bool ParseSimOptions(const std::vector<std::string>& args, SimOptions& out, std::string& error);
// "1-24", "3", "1,3,5-7": ascending, without repeats; false on anything else.
bool ParseLevelList(const std::string& text, std::vector<int>& out, std::string& error);
// "K/N" with 1 <= K <= N.
bool ParseShard(const std::string& text, int& shard, int& shards, std::string& error);
[[nodiscard]] const char* SimUsage();

// `tessel_sim merge SHARD.json... [--json FILE] [--html FILE] [--targets FILE]`.
struct MergeOptions {
  std::vector<std::string> inputs;
  std::string json;
  std::string html;
  std::string targets;
  bool help = false;
};
bool ParseMergeOptions(const std::vector<std::string>& args, MergeOptions& out, std::string& error);
[[nodiscard]] const char* MergeUsage();

}  // namespace tessel_sim
