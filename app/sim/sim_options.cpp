/*
 * Turns the simulator's command lines into SimOptions or MergeOptions and holds the usage texts.
 * Both parsers walk the arguments once, left to right, taking a flag's value from the next
 * argument, and stop at the first bad one with false and a message. Numbers other than --play-seed
 * go through two helpers that accept a string only if it is used up completely and lies in range.
 * Checks between flags, such as --record needing --play-seed, are left to main.
 */
#include "app/sim/sim_options.h"

#include <algorithm>
#include <charconv>
#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace tessel_sim {
namespace {

// Caps how far a range in --levels can expand, since ParseLevelList stores its numbers one by one:
// 1-100000 is the longest accepted.
constexpr int kMaxLevel = 100000;

// strtoll stops quietly at the first character it cannot use, so the end pointer must sit on the
// terminator: 12x is refused. It clamps on overflow and reports that only through errno, which is
// why errno is cleared first. The bounds are inclusive. `out` is written even when the result is
// false, so callers may use it only after success.
bool ToInt(const std::string& s, long long min, long long max, long long& out) {
  char* end = nullptr;
  errno = 0;
  out = std::strtoll(s.c_str(), &end, 10);
  return !s.empty() && s[0] != '+' && s[0] != ' ' && end && *end == '\0' && errno == 0 && out >= min && out <= max;
}

bool ToDouble(const std::string& s, double min, double max, double& out) {
  char* end = nullptr;
  errno = 0;
  out = std::strtod(s.c_str(), &end);
  // strtod also accepts inf and nan; the finite test refuses them whatever bounds are passed.
  return !s.empty() && end && *end == '\0' && errno == 0 && std::isfinite(out) && out >= min && out <= max;
}

}  // namespace

// The defaults quoted here are plain text, separate from the initialisers in SimOptions (20 plays,
// 1800 and 600 seconds, 5000 moves, 3 spins), so a changed default has to be edited in both
// places.
const char* SimUsage() {
  return "usage: tessel_sim [options]\n"
         "  --levels LIST            levels to play: 1-24, 7 or 1,3,5-7 (default: every shipped level)\n"
         "  --plays N                plays per level (default 20)\n"
         "  --seed S                 seed of the whole run; the same seed plays the same games (default 1)\n"
         "  --jobs N                 worker processes (default: one per core)\n"
         "  --resources DIR          game resources (default: where the game finds them)\n"
         "  --json FILE              also write every play's result there\n"
         "  --max-moves-seconds SEC  simulated seconds a play may run before it counts as unfinished\n"
         "                           (default 1800)\n"
         "  --max-wall-seconds SEC   real seconds a play may take before its worker is killed (default 600)\n"
         "  --max-moves N            moves a play may make before it counts as unfinished (default 5000)\n"
         "  --max-frames N           frames a play may run before it counts as unfinished (default: twice\n"
         "                           the frames of --max-moves-seconds at 60 a second)\n"
         "  --think-seconds SEC      simulated pause before each move; timed levels feel it (default 0)\n"
         "  --noise X                randomness of the player's choice, 0 = always the same best move\n"
         "                           (default 1)\n"
         "  --spins                  when won spins bring the slot machine in, spin it (up to\n"
         "                           --spins-per-opening times), complete swipe wins, then close it\n"
         "  --spins-per-opening K    at most K spins each time the machine is in (default 3; implies\n"
         "                           --spins)\n"
         "  --frame-by-frame         run every frame while the player waits (default: the clock jumps\n"
         "                           to the next frame where a task or tween has something to do)\n"
         "  --tutorial               play level 1 as a first play: follow its tutorial step by step\n"
         "                           (default: the tutorial counts as played and does not show)\n"
         "  --verbose                the game's info lines on stderr too\n"
         "  --play-seed S            replay the one play a report names by its seed (one level)\n"
         "  --html FILE              also write the difficulty report as a page with its curve\n"
         "  --targets FILE           target win rates to draw beside the measured ones\n"
         "  --shard K/N              play only shard K of N of the run (join them with merge)\n"
         "  --record FILE            write the --play-seed play as a replay (seed, level, inputs)\n"
         "  --replay FILE            play a replay back headless and check it ends the same\n"
         "\n"
         "       tessel_sim merge SHARD.json... [--json FILE] [--html FILE] [--targets FILE]\n"
         "                           join the --json files of a run's shards into its report\n"
         "  --crash-play N           the play with this index aborts its worker (checks crash reports)\n";
}

// For 2/4 this gives shard 2 of 4, and main then keeps the plays whose index modulo 4 is 1: 1, 5,
// 9 and so on. Both outputs are written only once the whole text has passed, so a refused value
// leaves them as they were.
bool ParseShard(const std::string& text, int& shard, int& shards, std::string& error) {
  const std::size_t slash = text.find('/');
  long long k = 0;
  long long n = 0;
  if (slash == std::string::npos || !ToInt(text.substr(0, slash), 1, 100000, k) ||
      !ToInt(text.substr(slash + 1), 1, 100000, n) || k > n) {
    error = "--shard: expected K/N with 1 <= K <= N, got " + text;
    return false;
  }
  shard = int(k);
  shards = int(n);
  return true;
}

const char* MergeUsage() {
  return "usage: tessel_sim merge SHARD.json... [--json FILE] [--html FILE] [--targets FILE]\n"
         "  joins the --json files that `tessel_sim --shard K/N` wrote into the report one run gives\n";
}

bool ParseMergeOptions(const std::vector<std::string>& args, MergeOptions& o, std::string& error) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      // Parsing goes on after the help flag, so a bad option later in the line still fails.
      o.help = true;
    } else if (a == "--json" || a == "--html" || a == "--targets") {
      if (i + 1 >= args.size()) {
        error = a + " needs a value";
        return false;
      }
      (a == "--json" ? o.json : a == "--html" ? o.html : o.targets) = args[++i];
    } else if (a.rfind("--", 0) == 0) {
      error = "unknown option: " + a;
      return false;
    } else {
      // An argument that does not start with two dashes lands here, so a file name may begin with
      // a single dash, apart from -h.
      o.inputs.push_back(a);
    }
  }
  if (o.inputs.empty() && !o.help) {
    error = "merge: name the shards' JSON files";
    return false;
  }
  return true;
}

bool ParseLevelList(const std::string& text, std::vector<int>& out, std::string& error) {
  std::vector<int> levels;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = text.find(',', start);
    const std::string part = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    const std::size_t dash = part.find('-');
    long long first = 0;
    long long last = 0;
    // A lone number is parsed twice, so 7 becomes the range 7 to 7 and both forms share the loop
    // below. Splitting at the first dash makes -5 fail on its empty start and 1-2-3 on the
    // leftover 2-3. An empty part, as in 1,,3 or after a trailing comma, fails too.
    const bool ok = dash == std::string::npos ? ToInt(part, 1, kMaxLevel, first) && ToInt(part, 1, kMaxLevel, last)
                                              : ToInt(part.substr(0, dash), 1, kMaxLevel, first) &&
                                                    ToInt(part.substr(dash + 1), 1, kMaxLevel, last);
    if (!ok || last < first) {
      error = "--levels: expected level numbers like 1-24 or 1,3,5-7, got " + text;
      return false;
    }
    for (long long n = first; n <= last; ++n) levels.push_back(int(n));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  // unique drops only neighbouring repeats, so the sort has to come first: 5-7,1,6 becomes
  // 1,5,6,6,7 and then 1,5,6,7.
  std::sort(levels.begin(), levels.end());
  levels.erase(std::unique(levels.begin(), levels.end()), levels.end());
  out = std::move(levels);
  return true;
}

bool ParseSimOptions(const std::vector<std::string>& args, SimOptions& o, std::string& error) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    std::string v;
    // Steps `i` onto the following argument so the loop does not read it as a flag. `a` stays
    // bound to the flag itself, which keeps later messages right. The value is taken as it stands,
    // even if it looks like another flag.
    auto value = [&]() {
      if (i + 1 >= args.size()) {
        error = a + " needs a value";
        return false;
      }
      v = args[++i];
      return true;
    };
    long long n = 0;
    double d = 0.0;
    if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--verbose") {
      o.verbose = true;
    } else if (a == "--spins") {
      o.spins = true;
    } else if (a == "--frame-by-frame") {
      o.frameByFrame = true;
    } else if (a == "--tutorial") {
      o.tutorial = true;
    } else if (a == "--spins-per-opening") {
      if (!value()) return false;
      if (!ToInt(v, 1, 1000, n)) {
        error = "--spins-per-opening: expected 1..1000, got " + v;
        return false;
      }
      o.spinsPerOpening = int(n);
      o.spins = true;
    } else if (a == "--levels") {
      // A second --levels replaces the first list rather than adding to it.
      if (!value() || !ParseLevelList(v, o.levels, error)) return false;
    } else if (a == "--plays") {
      if (!value()) return false;
      if (!ToInt(v, 1, 1000000, n)) {
        error = "--plays: expected 1..1000000, got " + v;
        return false;
      }
      o.plays = int(n);
    } else if (a == "--seed") {
      if (!value()) return false;
      // The bound of 2^62 stays within ToInt's signed result, so the cast to unsigned cannot
      // change the value.
      if (!ToInt(v, 0, (1LL << 62), n)) {
        error = "--seed: not a non-negative integer: " + v;
        return false;
      }
      o.seed = std::uint64_t(n);
    } else if (a == "--jobs") {
      if (!value()) return false;
      // Zero is refused here, which keeps the default 0 free to mean one worker per core.
      if (!ToInt(v, 1, 1024, n)) {
        error = "--jobs: expected 1..1024, got " + v;
        return false;
      }
      o.jobs = int(n);
    } else if (a == "--resources") {
      if (!value()) return false;
      o.resources = v;
    } else if (a == "--json") {
      if (!value()) return false;
      o.json = v;
    } else if (a == "--max-moves-seconds" || a == "--max-wall-seconds" || a == "--think-seconds") {
      if (!value()) return false;
      // Only the think pause may be zero; the two limits start at one second. All three are capped
      // at 7 * 24 * 3600 = 604800 seconds, a week.
      const double min = a == "--think-seconds" ? 0.0 : 1.0;
      if (!ToDouble(v, min, 7 * 24 * 3600.0, d)) {
        error = a + ": not a number of seconds: " + v;
        return false;
      }
      (a == "--max-moves-seconds"  ? o.maxPlaySeconds
       : a == "--max-wall-seconds" ? o.maxWallSeconds
                                   : o.thinkSeconds) = d;
    } else if (a == "--max-moves") {
      if (!value()) return false;
      if (!ToInt(v, 1, 100000000, n)) {
        error = "--max-moves: expected 1..100000000, got " + v;
        return false;
      }
      o.maxMoves = int(n);
    } else if (a == "--max-frames") {
      if (!value()) return false;
      if (!ToInt(v, 1, 1LL << 40, n)) {
        error = "--max-frames: expected a positive number of frames, got " + v;
        return false;
      }
      o.maxFrames = n;
    } else if (a == "--noise") {
      if (!value()) return false;
      if (!ToDouble(v, 0.0, 1000.0, d)) {
        error = "--noise: expected 0..1000, got " + v;
        return false;
      }
      o.noise = d;
    } else if (a == "--play-seed") {
      if (!value()) return false;
      std::uint64_t seed = 0;
      // A play's seed is an unsigned 64-bit value and can lie beyond ToInt's signed range, so
      // from_chars parses straight into that type. It skips no spaces and takes no sign, and the
      // end check refuses trailing characters.
      const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), seed);
      if (ec != std::errc() || end != v.data() + v.size() || v.empty()) {
        error = "--play-seed: not a play's seed: " + v;
        return false;
      }
      // Held in an optional, so a seed of 0 still counts as given.
      o.playSeed = seed;
    } else if (a == "--shard") {
      if (!value() || !ParseShard(v, o.shard, o.shards, error)) return false;
    } else if (a == "--html" || a == "--targets" || a == "--record" || a == "--replay") {
      if (!value()) return false;
      (a == "--html" ? o.html : a == "--targets" ? o.targets : a == "--record" ? o.record : o.replay) = v;
    } else if (a == "--crash-play") {
      if (!value()) return false;
      // Starting at 0 keeps the default -1 out of reach of the flag, and the upper bound fits an
      // int.
      if (!ToInt(v, 0, 1LL << 30, n)) {
        error = "--crash-play: expected a play index, got " + v;
        return false;
      }
      o.crashPlay = int(n);
    } else {
      error = "unknown option: " + a;
      return false;
    }
  }
  return true;
}

}  // namespace tessel_sim
