/*
 * Turns the results of many plays into per-level statistics and reports: a text table, a JSON file
 * and an HTML page with a difficulty curve. Summarise groups the plays by level, and the writers
 * take its RunSummary. ReadJson restores jobs and results from such a JSON file, and MergeShards
 * joins those of several partial runs so they can be summarised again. Throughout, jobs[i] and
 * results[i] describe the same play, so the two vectors must keep the same order. Summarise does
 * not fill run.spins or run.spinsPerOpening, which the writers read, so its caller has to set
 * them.
 */
#include "app/sim/sim_report.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/storage/durable_file.h"

namespace tessel_sim {
namespace {

using nlohmann::json;

// Separates plays that reached a result from those cut off or broken; the latter stay out of the
// move and score averages and are listed one by one under the table.
bool Ended(Outcome o) { return o == Outcome::Win || o == Outcome::Loss; }

// A count of zero gives 0 instead of a division by zero, so a level without wins gets 0 as its
// average stars.
double Div(double a, int b) { return b > 0 ? a / double(b) : 0.0; }

// fmt must hold exactly one conversion for a double. Output beyond 63 characters is cut off.
std::string Format(const char* fmt, double v) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, fmt, v);
  return buffer;
}

// Written beside, then moved over: a reader never sees half a file. Reports are
// meant to be passed around, so others may read them.
bool WriteFileAtomically(const std::string& path, const std::string& text, std::string& error) {
  if (engine::DurableFile::Replace(path, text, 0644)) return true;
  error = "cannot write " + path + ": " + std::strerror(errno);
  return false;
}

// Reverse of OutcomeName, done by comparing against its names so the spelling lives in one place.
// The returned Failed means nothing unless ok is true. A new outcome has to be added to this list
// too, or ReadJson rejects files that contain it.
Outcome OutcomeFromName(const std::string& name, bool& ok) {
  for (Outcome o :
       {Outcome::Win, Outcome::Loss, Outcome::Unfinished, Outcome::Failed, Outcome::Crashed, Outcome::TimedOut}) {
    if (name == OutcomeName(o)) {
      ok = true;
      return o;
    }
  }
  ok = false;
  return Outcome::Failed;
}

// "4.2" moves or "12.5s" seconds; "-" without wins.
std::string Left(const LevelSummary& s, double v) {
  // Without this a level that was not won would show 0.0, as if its wins had used up the whole
  // limit.
  if (s.wins == 0) return "-";
  return Format(s.timed ? "%.1fs" : "%.1f", v);
}

// Replaces character by character into a new string, so the ampersands of the entities it writes
// are not escaped again.
std::string Html(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace

// Fills a separate map and hands it over at the end, so out keeps its old content when the file is
// refused.
bool ReadTargets(const std::string& path, TargetCurve& out, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read " + path + ": " + std::strerror(errno);
    return false;
  }
  // With the last argument false the parser reports bad input as a discarded value instead of
  // throwing.
  const json doc = json::parse(in, nullptr, false);
  // The order of the tests matters: operator[] on a const json needs the key to exist, so contains
  // has to come before it.
  if (doc.is_discarded() || !doc.is_object() || !doc.contains("levels") || !doc["levels"].is_object()) {
    error = path + ": expected {\"levels\": {\"<level>\": <win rate 0..1>, ...}}";
    return false;
  }
  TargetCurve targets;
  for (const auto& [key, value] : doc["levels"].items()) {
    char* end = nullptr;
    const long level = std::strtol(key.c_str(), &end, 10);
    // end must reach the end of the key, so "12x" is refused; an empty key would pass that test
    // and needs its own. is_number comes before get, which would throw on a string or null.
    if (key.empty() || *end != '\0' || level < 1 || !value.is_number() || value.get<double>() < 0.0 ||
        value.get<double>() > 1.0) {
      error = path + ": /levels/" + key + ": expected a level number and a win rate from 0 to 1";
      return false;
    }
    targets[int(level)] = value.get<double>();
  }
  out = std::move(targets);
  return true;
}

// Wilson score interval for a win rate, which stays useful with few plays and at rates of 0 or 1.
// For 5 wins in 10 plays it gives about 0.24 to 0.76, for 10 in 10 about 0.72 to 1. With no plays
// nothing is known, so the interval is the whole range.
void WinInterval(int wins, int plays, double& low, double& high) {
  if (plays <= 0) {
    low = 0.0;
    high = 1.0;
    return;
  }
  // Normal quantile for a two-sided 95 % interval, with 2.5 % in each tail.
  constexpr double z = 1.959963984540054;
  const double n = plays;
  const double p = double(wins) / n;
  const double denom = 1.0 + z * z / n;
  const double centre = (p + z * z / (2.0 * n)) / denom;
  const double half = z * std::sqrt(p * (1.0 - p) / n + z * z / (4.0 * n * n)) / denom;
  // At 0 wins centre and half are equal in theory, and at all wins they add up to 1; the bounds
  // keep rounding from pushing the result outside 0 to 1.
  low = std::max(0.0, centre - half);
  high = std::min(1.0, centre + half);
}

// Works in two passes: the first adds each play to its level's counters and sums, the second turns
// the sums into rates and averages. Each play counts as a win, a loss or unfinished, so these
// three add up to plays.
RunSummary Summarise(const std::vector<Job>& jobs, const std::vector<PlayResult>& results, double wallSeconds,
                     int workers, std::uint64_t seed) {
  RunSummary run;
  run.wallSeconds = wallSeconds;
  run.jobs = workers;
  run.seed = seed;
  // Running totals needed only until the averages are formed, kept apart from the summary that is
  // handed out.
  struct Sums {
    double stars = 0, moves = 0, score = 0, sim = 0, wall = 0;
    int ended = 0, spun = 0, timed = 0;
    std::vector<double> left;
  };
  // The map keeps levels in ascending order, so run.levels comes out sorted; WriteHtml relies on
  // this when it takes the first and last entry as the ends of its axis.
  std::map<int, std::pair<LevelSummary, Sums>> byLevel;
  // Stops at the shorter vector, so a job without a result is not counted.
  for (std::size_t i = 0; i < jobs.size() && i < results.size(); ++i) {
    const PlayResult& r = results[i];
    // The first play of a level creates its entry with all counters at zero.
    auto& [s, sums] = byLevel[jobs[i].level];
    s.level = jobs[i].level;
    ++s.plays;
    ++run.plays;
    run.frames += r.frames;
    if (r.outcome == Outcome::Win) {
      ++s.wins;
      sums.stars += r.stars;
      // The clamp keeps the index within the four counters, 0 to 3 stars, that WriteJson puts out.
      ++s.stars[std::clamp(int(r.stars), 0, 3)];
      sums.left.push_back(r.limitLeft);
    } else if (r.outcome == Outcome::Loss) {
      ++s.losses;
    } else {
      ++s.unfinished;
    }
    // Moves and score come from finished plays alone, since a play stopped halfway would distort
    // their averages. Play counts, slot figures and times include all plays.
    if (Ended(r.outcome)) {
      ++sums.ended;
      sums.moves += r.moves;
      sums.score += r.score;
      sums.timed += r.timed != 0 ? 1 : 0;
    }
    // Counts plays with at least one spin, not spins, so slotShare is a share of plays.
    if (r.spins > 0) ++sums.spun;
    s.slotOpenings += r.slotOpenings;
    s.spins += r.spins;
    s.spinsPaid += r.spinsPaid;
    s.swipes += r.swipes;
    s.swipesRefused += r.swipesRefused;
    s.slotWins += r.slotWin != 0 && r.outcome == Outcome::Win ? 1 : 0;
    sums.sim += double(r.simMicros) * 1e-6;
    sums.wall += r.wallSeconds;
  }
  for (auto& [level, entry] : byLevel) {
    LevelSummary& s = entry.first;
    Sums& sums = entry.second;
    // Divides by all plays, not just finished ones: 6 wins, 3 losses and 1 unfinished play give
    // 0.6, so unfinished plays lower the rate.
    s.winRate = Div(s.wins, s.plays);
    WinInterval(s.wins, s.plays, s.winLow, s.winHigh);
    // 10 plays with 4 wins give 2.5. The 0 for a level without wins is a marker that the reports
    // show as a dash or null.
    s.attemptsPerWin = s.wins > 0 ? double(s.plays) / double(s.wins) : 0.0;
    // Decided by majority of the finished plays: 3 timed out of 5 makes the level timed, 2 out of
    // 4 does not. The flag picks the unit in Left.
    s.timed = sums.ended > 0 && sums.timed * 2 > sums.ended;
    // Largest first, so the best wins are at the front for the 5 % mean below.
    std::sort(sums.left.begin(), sums.left.end(), std::greater<>());
    double total = 0.0;
    for (double v : sums.left) total += v;
    s.leftMean = Div(total, int(sums.left.size()));
    // 5 % of the wins rounded up, and at least one: 10 wins give 1, 40 give 2, 41 give 3. With no
    // wins it is still 1, which is why the loop and the division below check the real size as
    // well.
    const std::size_t best = std::max<std::size_t>(1, (sums.left.size() * 5 + 99) / 100);
    double bestTotal = 0.0;
    for (std::size_t i = 0; i < best && i < sums.left.size(); ++i) bestTotal += sums.left[i];
    s.leftBest5 = sums.left.empty() ? 0.0 : bestTotal / double(std::min(best, sums.left.size()));
    s.averageStars = Div(sums.stars, s.wins);
    s.averageMoves = Div(sums.moves, sums.ended);
    s.averageScore = Div(sums.score, sums.ended);
    s.slotShare = Div(sums.spun, s.plays);
    s.averageSimSeconds = Div(sums.sim, s.plays);
    s.averageWallSeconds = Div(sums.wall, s.plays);
    run.levels.push_back(s);
  }
  return run;
}

// Prints one row per level, a second table on the slot machine if the run used spins, the totals,
// and then each play that was neither won nor lost. The title row and the data rows use the same
// column widths, so a width has to be changed in both.
void PrintTable(std::FILE* out, const RunSummary& run, const std::vector<Job>& jobs,
                const std::vector<PlayResult>& results) {
  // win95: the 95 % interval of win%; att/win: plays per win; left, left5: moves
  // (or seconds, "s") the wins had left, on average and over their best 5 %;
  // slot%: plays that spun the slot machine.
  std::fprintf(out, "%5s %6s %6s %8s %7s %6s %7s %7s %6s %8s %6s %8s %9s %6s\n", "level", "plays", "win%", "win95",
               "att/win", "moves", "left", "left5", "stars", "score", "slot%", "sim_s", "wall_ms", "other");
  for (const LevelSummary& s : run.levels) {
    // Rounded to whole percents, so 5 wins in 10 plays read "24-76".
    const std::string interval = Format("%.0f", 100.0 * s.winLow) + "-" + Format("%.0f", 100.0 * s.winHigh);
    const std::string attempts = s.wins > 0 ? Format("%.2f", s.attemptsPerWin) : "-";
    std::fprintf(out, "%5d %6d %6.1f %8s %7s %6.1f %7s %7s %6.2f %8.0f %6.1f %8.1f %9.1f %6d\n", s.level, s.plays,
                 100.0 * s.winRate, interval.c_str(), attempts.c_str(), s.averageMoves, Left(s, s.leftMean).c_str(),
                 Left(s, s.leftBest5).c_str(), s.averageStars, s.averageScore, 100.0 * s.slotShare, s.averageSimSeconds,
                 1000.0 * s.averageWallSeconds, s.unfinished);
  }
  if (run.spins) {
    // paid%: of the spins; swipes: wins completed by a drag; refused: such drags
    // the reels bounced; slot_won: wins whose last goal a payout met.
    std::fprintf(out, "%5s %8s %6s %6s %6s %6s %7s %8s\n", "level", "openings", "spins", "paid", "paid%", "swipes",
                 "refused", "slot_won");
    for (const LevelSummary& s : run.levels) {
      std::fprintf(out, "%5d %8d %6d %6d %6.1f %6d %7d %8d\n", s.level, s.slotOpenings, s.spins, s.spinsPaid,
                   100.0 * Div(s.spinsPaid, s.spins), s.swipes, s.swipesRefused, s.slotWins);
    }
  }
  // Stands in for a wall time of zero so that the rates below can be divided; the printed time is
  // still the real one.
  const double wall = run.wallSeconds > 0.0 ? run.wallSeconds : 1e-9;
  std::fprintf(out, "total: %d plays, %lld frames in %.2f s wall on %d jobs: %.2f plays/s, %.0f frames/s\n", run.plays,
               static_cast<long long>(run.frames), run.wallSeconds, run.jobs, double(run.plays) / wall,
               double(run.frames) / wall);
  // The seed is printed with the level because the two, with the same settings, are what it takes
  // to run that play again.
  for (std::size_t i = 0; i < jobs.size() && i < results.size(); ++i) {
    const PlayResult& r = results[i];
    if (Ended(r.outcome)) continue;
    std::fprintf(out, "level %d play %d (seed %llu): %s: %s\n", jobs[i].level, jobs[i].play,
                 static_cast<unsigned long long>(jobs[i].seed), OutcomeName(r.outcome), r.note);
  }
}

// Stores both the summary and each single play. ReadJson takes back the plays and settings by the
// same key names, so a key renamed here has to be renamed there. The statistics per level are
// there for other readers of the file.
bool WriteJson(const std::string& path, const RunSummary& run, const RunSettings& settings,
               const std::vector<Job>& jobs, const std::vector<PlayResult>& results, std::string& error) {
  json levels = json::array();
  for (const LevelSummary& s : run.levels) {
    json plays = json::array();
    // Goes through all jobs once per level and picks its own, so plays keep the order of the job
    // list.
    for (std::size_t i = 0; i < jobs.size() && i < results.size(); ++i) {
      if (jobs[i].level != s.level) continue;
      const PlayResult& r = results[i];
      // A braced list whose entries are all pairs starting with a string becomes a JSON object.
      // simMicros is the exact value that is read back; simSeconds is derived from it for
      // convenience.
      plays.push_back({{"play", jobs[i].play},
                       {"seed", jobs[i].seed},
                       {"outcome", OutcomeName(r.outcome)},
                       {"stars", r.stars},
                       {"moves", r.moves},
                       {"score", r.score},
                       {"timed", r.timed != 0},
                       {"limitLeft", r.limitLeft},
                       {"slotOpenings", r.slotOpenings},
                       {"spins", r.spins},
                       {"spinsPaid", r.spinsPaid},
                       {"swipes", r.swipes},
                       {"swipesRefused", r.swipesRefused},
                       {"tutorialSteps", r.tutorialSteps},
                       {"slotWin", r.slotWin != 0},
                       {"frames", r.frames},
                       {"simMicros", r.simMicros},
                       {"simSeconds", double(r.simMicros) * 1e-6},
                       {"wallSeconds", r.wallSeconds},
                       {"note", std::string(r.note)}});
    }
    // The list of plays is moved in, not copied, so it must not be used after this. attemptsPerWin
    // becomes null without wins, where 0 would look like a real figure.
    levels.push_back({{"level", s.level},
                      {"plays", s.plays},
                      {"wins", s.wins},
                      {"losses", s.losses},
                      {"other", s.unfinished},
                      {"winRate", s.winRate},
                      {"winRate95", {s.winLow, s.winHigh}},
                      {"attemptsPerWin", s.wins > 0 ? json(s.attemptsPerWin) : json(nullptr)},
                      {"timed", s.timed},
                      {"leftMean", s.leftMean},
                      {"leftBest5", s.leftBest5},
                      {"averageStars", s.averageStars},
                      {"winsByStars", {s.stars[0], s.stars[1], s.stars[2], s.stars[3]}},
                      {"averageMoves", s.averageMoves},
                      {"averageScore", s.averageScore},
                      {"slotShare", s.slotShare},
                      {"averageSimSeconds", s.averageSimSeconds},
                      {"averageWallSeconds", s.averageWallSeconds},
                      {"slotOpenings", s.slotOpenings},
                      {"spins", s.spins},
                      {"spinsPaid", s.spinsPaid},
                      {"swipes", s.swipes},
                      {"swipesRefused", s.swipesRefused},
                      {"slotWins", s.slotWins},
                      {"results", std::move(plays)}});
  }
  const double wall = run.wallSeconds > 0.0 ? run.wallSeconds : 1e-9;
  // The seed comes from run, not settings, so Summarise must have been given the right one. The
  // shard pair is an array of two numbers, which ReadJson reads by position.
  const json doc = {{"seed", run.seed},
                    {"jobs", run.jobs},
                    {"spins", run.spins},
                    {"spinsPerOpening", run.spins ? run.spinsPerOpening : 0},
                    {"settings",
                     {{"playsPerLevel", settings.playsPerLevel},
                      {"noise", settings.noise},
                      {"thinkSeconds", settings.thinkSeconds},
                      {"maxMovesSeconds", settings.maxMovesSeconds}}},
                    {"shard", {settings.shard, settings.shards}},
                    {"levels", std::move(levels)},
                    {"totals",
                     {{"plays", run.plays},
                      {"frames", run.frames},
                      {"wallSeconds", run.wallSeconds},
                      {"playsPerSecond", double(run.plays) / wall},
                      {"framesPerSecond", double(run.frames) / wall}}}};
  return WriteFileAtomically(path, doc.dump(2) + "\n", error);
}

// Reads one file written by WriteJson. Plays are appended to jobs and results, so several files
// can be read into the same vectors one after another. settings is set last and only on success,
// but wallSeconds, workers and the plays read so far may have changed when it returns false, so a
// caller should drop them then.
bool ReadJson(const std::string& path, RunSettings& settings, double& wallSeconds, int& workers, std::vector<Job>& jobs,
              std::vector<PlayResult>& results, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read " + path + ": " + std::strerror(errno);
    return false;
  }
  const json doc = json::parse(in, nullptr, false);
  if (doc.is_discarded()) {
    error = path + ": not JSON";
    return false;
  }
  // Holds the part of the document being read, so that the one handler at the end can name the
  // place in its message.
  std::string where;
  try {
    where = "";
    RunSettings s;
    // at throws on a missing key and get on a wrong type; both end in the handler below.
    s.seed = doc.at("seed").get<std::uint64_t>();
    s.spins = doc.at("spins").get<bool>();
    s.spinsPerOpening = doc.at("spinsPerOpening").get<int>();
    where = "/settings";
    const json& set = doc.at("settings");
    s.playsPerLevel = set.at("playsPerLevel").get<int>();
    s.noise = set.at("noise").get<double>();
    s.thinkSeconds = set.at("thinkSeconds").get<double>();
    s.maxMovesSeconds = set.at("maxMovesSeconds").get<double>();
    where = "/shard";
    s.shard = doc.at("shard").at(0).get<int>();
    s.shards = doc.at("shard").at(1).get<int>();
    // Shards count from 1, so 3 of 3 is valid and 0 of 3 is not. MergeShards depends on this range
    // when it compares the number of shards seen with N.
    if (s.shards < 1 || s.shard < 1 || s.shard > s.shards) throw std::out_of_range("not K/N");
    where = "/totals";
    wallSeconds = doc.at("totals").at("wallSeconds").get<double>();
    workers = doc.at("jobs").get<int>();
    const json& levels = doc.at("levels");
    // Takes only the level number and its plays; the stored averages are ignored, so Summarise has
    // to be run again on what was read.
    for (std::size_t li = 0; li < levels.size(); ++li) {
      const json& l = levels.at(li);
      const int level = l.at("level").get<int>();
      const json& plays = l.at("results");
      for (std::size_t pi = 0; pi < plays.size(); ++pi) {
        where = "/levels/" + std::to_string(li) + "/results/" + std::to_string(pi);
        const json& p = plays.at(pi);
        // The level is stored once on the enclosing entry, so each job gets it from there.
        Job job{level, p.at("play").get<int>(), p.at("seed").get<std::uint64_t>()};
        PlayResult r;
        bool ok = false;
        r.outcome = OutcomeFromName(p.at("outcome").get<std::string>(), ok);
        // Leaves through the same handler as a missing key, which adds the position of the play to
        // the message.
        if (!ok) throw std::out_of_range("unknown outcome");
        r.stars = p.at("stars").get<std::int32_t>();
        r.moves = p.at("moves").get<std::int32_t>();
        r.score = p.at("score").get<std::int32_t>();
        r.timed = p.at("timed").get<bool>() ? 1 : 0;
        r.limitLeft = p.at("limitLeft").get<std::int32_t>();
        r.slotOpenings = p.at("slotOpenings").get<std::int32_t>();
        r.spins = p.at("spins").get<std::int32_t>();
        r.spinsPaid = p.at("spinsPaid").get<std::int32_t>();
        r.swipes = p.at("swipes").get<std::int32_t>();
        r.swipesRefused = p.at("swipesRefused").get<std::int32_t>();
        // Unlike the other fields this one may be absent and then counts as 0.
        r.tutorialSteps = p.value("tutorialSteps", 0);
        r.slotWin = p.at("slotWin").get<bool>() ? 1 : 0;
        r.frames = p.at("frames").get<std::int64_t>();
        r.simMicros = p.at("simMicros").get<std::int64_t>();
        r.wallSeconds = p.at("wallSeconds").get<double>();
        // The note has a fixed size, so longer text is cut to fit; snprintf also writes the
        // closing zero.
        std::snprintf(r.note, sizeof r.note, "%s", p.at("note").get<std::string>().c_str());
        jobs.push_back(job);
        results.push_back(r);
      }
    }
    settings = s;
  } catch (const std::exception& e) {
    error = path + ": " + (where.empty() ? "/" : where) + ": not a simulator run (" + e.what() + ")";
    return false;
  }
  return true;
}

// Checks that the shards belong together and are complete, then sorts their plays into one run.
// Expects jobs and results to hold the plays of all shards already, with equal lengths. Both
// vectors and merged stay unchanged unless it succeeds.
bool MergeShards(const std::vector<RunSettings>& settings, std::vector<Job>& jobs, std::vector<PlayResult>& results,
                 RunSettings& merged, std::string& error) {
  if (settings.empty()) {
    error = "nothing to merge";
    return false;
  }
  const RunSettings& first = settings.front();
  std::set<int> shardsSeen;
  for (const RunSettings& s : settings) {
    // Compared with the first shard only, which is enough since all must equal it. The shard
    // number is left out, as it is the one setting that has to differ.
    if (s.seed != first.seed || s.spins != first.spins || s.spinsPerOpening != first.spinsPerOpening ||
        s.noise != first.noise || s.thinkSeconds != first.thinkSeconds || s.maxMovesSeconds != first.maxMovesSeconds ||
        s.playsPerLevel != first.playsPerLevel || s.shards != first.shards) {
      error = "the shards come from different runs (seed, plays, shard count or player settings differ)";
      return false;
    }
    // insert reports false in second when the number was already there.
    if (!shardsSeen.insert(s.shard).second) {
      error = "shard " + std::to_string(s.shard) + "/" + std::to_string(s.shards) + " is given twice";
      return false;
    }
  }
  // The numbers are distinct and lie in 1 to N, so a count of N means none is absent. With shards
  // 1 and 3 of 3 the message reads "shards missing: 2 of 3".
  if (int(shardsSeen.size()) != first.shards) {
    std::string missing;
    for (int k = 1; k <= first.shards; ++k) {
      if (shardsSeen.count(k) == 0) missing += (missing.empty() ? "" : ", ") + std::to_string(k);
    }
    error = "shards missing: " + missing + " of " + std::to_string(first.shards);
    return false;
  }
  // Sorts positions instead of the vectors themselves, so one order can be applied to both and
  // each job keeps its result.
  std::vector<std::size_t> order(jobs.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return std::pair(jobs[a].level, jobs[a].play) < std::pair(jobs[b].level, jobs[b].play);
  });
  std::vector<Job> j;
  std::vector<PlayResult> r;
  for (std::size_t k = 0; k < order.size(); ++k) {
    const Job& job = jobs[order[k]];
    // After sorting, two copies of the same play stand next to each other, so comparing with the
    // last one added is enough.
    if (!j.empty() && j.back().level == job.level && j.back().play == job.play) {
      error = "level " + std::to_string(job.level) + " play " + std::to_string(job.play) + " is in two shards";
      return false;
    }
    j.push_back(job);
    r.push_back(results[order[k]]);
  }
  jobs = std::move(j);
  results = std::move(r);
  // The result is marked as shard 1 of 1, so when written out it reads as a complete run.
  merged = first;
  merged.shard = 1;
  merged.shards = 1;
  return true;
}

// Builds a page that stands alone, with its styles and an SVG chart inline, and writes it in one
// go at the end. run.levels must be in ascending order. Targets are optional: without them the
// page has no target line, legend entry or column.
bool WriteHtml(const std::string& path, const RunSummary& run, const RunSettings& settings, const TargetCurve& targets,
               std::string& error) {
  std::ostringstream h;
  h << "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">\n<title>Level difficulty</title>\n"
       "<style>\n"
       "body{font:14px/1.4 system-ui,sans-serif;margin:16px;color:#222;background:#fbfaf7}\n"
       "h1{font-size:20px;margin:0 0 4px}.run{color:#555;margin:0 0 12px}\n"
       ".page{display:flex;gap:20px;align-items:flex-start}.plot{flex:0 0 auto}\n"
       ".table{flex:1 1 auto;max-height:92vh;overflow:auto}\n"
       "table{border-collapse:collapse;font-variant-numeric:tabular-nums}\n"
       "th,td{padding:2px 7px;text-align:right;border-bottom:1px solid #e4e0d8;white-space:nowrap}\n"
       "th{font-size:12px;vertical-align:bottom}\n"
       "th{position:sticky;top:0;background:#efe9dd}tr.off td{background:#fde3df}\n"
       ".legend span{display:inline-block;margin-right:14px}.key{display:inline-block;width:18px;height:3px;"
       "vertical-align:middle;margin-right:5px}\n"
       "</style></head><body>\n";
  h << "<h1>Level difficulty</h1>\n<p class=\"run\">" << run.plays << " plays over " << run.levels.size() << " levels, "
    << settings.playsPerLevel << " a level, seed " << run.seed
    << (run.spins ? ", the player spins the slot machine" : ", the slot machine closed unspun")
    << ". Win rate of a greedy simulated player; the band is its 95&nbsp;% interval.</p>\n";
  h << "<div class=\"page\"><div class=\"plot\">\n";

  // The curve: levels along x, win rate up y. The region names sit in a strip above
  // the plot, where no curve can run over them.
  const int W = 760, H = 436, L = 52, R = 16, T = 32, B = 44;
  int first = run.levels.empty() ? 1 : run.levels.front().level;
  int last = run.levels.empty() ? 1 : run.levels.back().level;
  // A single level would make the width zero and X would divide by it.
  if (last == first) ++last;
  // Maps a level to pixels between the left and right margins. With levels 1 to 101, level 51
  // lands at 52 + 50 * 692 / 100 = 398.
  const auto X = [&](double level) { return L + (level - first) * (W - L - R) / double(last - first); };
  // SVG counts y downwards, so the rate is turned round: 1.0 gives 32, the top of the plot, 0.5
  // gives 212 and 0 gives 392.
  const auto Y = [&](double rate) { return T + (1.0 - rate) * (H - T - B); };
  h << "<svg id=\"curve\" xmlns=\"http://www.w3.org/2000/svg\" width=\"" << W << "\" height=\"" << H
    << "\" viewBox=\"0 0 " << W << " " << H << "\" font-size=\"11\">\n";
  h << "<rect x=\"0\" y=\"0\" width=\"" << W << "\" height=\"" << H << "\" fill=\"#fff\"/>\n";
  // Regions of twenty levels, shaded in turn.
  for (int start = ((first - 1) / 20) * 20 + 1; start <= last; start += 20) {
    // Half a level is added on each side so that neighbouring regions meet between two levels: one
    // ends at 20.5 and the next starts there. At the ends of the axis this would stick out into
    // the margins, so the edges are limited to the plot when drawn.
    const double x0 = X(std::max(first, start) - 0.5), x1 = X(std::min(last, start + 19) + 0.5);
    h << "<rect class=\"region\" x=\"" << Format("%.1f", std::max(double(L), x0)) << "\" y=\"" << T << "\" width=\""
      << Format("%.1f", std::min(double(W - R), x1) - std::max(double(L), x0)) << "\" height=\"" << H - T - B
      << "\" fill=\"" << (((start - 1) / 20) % 2 == 0 ? "#f6f3ec" : "#ebf1f4") << "\"/>\n";
    h << "<text class=\"region-name\" x=\""
      << Format("%.1f", (std::max(double(L), x0) + std::min(double(W - R), x1)) / 2) << "\" y=\"" << T - 10
      << "\" text-anchor=\"middle\" fill=\"#777\">region " << (start - 1) / 20 + 1 << "</text>\n";
  }
  // One grid line per 20 %; the 4 pixels added to the label's y centre the text on its line.
  for (int pct = 0; pct <= 100; pct += 20) {
    h << "<line x1=\"" << L << "\" x2=\"" << W - R << "\" y1=\"" << Format("%.1f", Y(pct / 100.0)) << "\" y2=\""
      << Format("%.1f", Y(pct / 100.0)) << "\" stroke=\"#ddd\"/>\n<text x=\"" << L - 6 << "\" y=\""
      << Format("%.1f", Y(pct / 100.0) + 4) << "\" text-anchor=\"end\">" << pct << "%</text>\n";
  }
  // Spaces the labels by the span of levels: over 40 apart each tenth is named, over 10 each
  // fifth, otherwise all. Levels 1 to 100 are labelled 1, 10, 20 and so on.
  const int step = last - first > 40 ? 10 : last - first > 10 ? 5 : 1;
  for (int level = first; level <= last; ++level) {
    // The first level is labelled even when it is not a multiple of the step, so the start of the
    // axis can be read.
    if (level % step != 0 && level != first) continue;
    h << "<text x=\"" << Format("%.1f", X(level)) << "\" y=\"" << H - B + 16 << "\" text-anchor=\"middle\">" << level
      << "</text>\n";
  }
  h << "<text x=\"" << (L + W - R) / 2 << "\" y=\"" << H - 8 << "\" text-anchor=\"middle\">level</text>\n";
  h << "<text transform=\"translate(14," << (T + H - B) / 2
    << ") rotate(-90)\" text-anchor=\"middle\">win rate</text>\n";
  if (!run.levels.empty()) {
    std::string band;
    for (const LevelSummary& s : run.levels) band += Format("%.1f,", X(s.level)) + Format("%.1f ", Y(s.winHigh));
    // The outline runs along the upper bounds from left to right and returns along the lower
    // bounds from right to left. Going forwards twice would make the polygon cross itself.
    for (auto it = run.levels.rbegin(); it != run.levels.rend(); ++it) {
      band += Format("%.1f,", X(it->level)) + Format("%.1f ", Y(it->winLow));
    }
    h << "<polygon id=\"interval\" points=\"" << band << "\" fill=\"#2b6cb0\" fill-opacity=\"0.18\"/>\n";
  }
  std::string target;
  for (const LevelSummary& s : run.levels) {
    auto it = targets.find(s.level);
    // Levels without a target add no point, so the line runs straight between the neighbours that
    // have one.
    if (it != targets.end()) target += Format("%.1f,", X(s.level)) + Format("%.1f ", Y(it->second));
  }
  if (!target.empty()) {
    h << "<polyline id=\"target\" points=\"" << target
      << "\" fill=\"none\" stroke=\"#d9822b\" stroke-width=\"2\" stroke-dasharray=\"6 4\"/>\n";
  }
  std::string measured;
  for (const LevelSummary& s : run.levels) measured += Format("%.1f,", X(s.level)) + Format("%.1f ", Y(s.winRate));
  h << "<polyline id=\"measured\" points=\"" << measured
    << "\" fill=\"none\" stroke=\"#2b6cb0\" stroke-width=\"2\"/>\n";
  for (const LevelSummary& s : run.levels) {
    // The title element inside the circle is what browsers show as a tooltip with the level and
    // its rate.
    h << "<circle class=\"level\" cx=\"" << Format("%.1f", X(s.level)) << "\" cy=\"" << Format("%.1f", Y(s.winRate))
      << "\" r=\"2.6\" fill=\"#2b6cb0\"><title>level " << s.level << ": " << Format("%.1f", 100 * s.winRate)
      << "% won</title></circle>\n";
  }
  h << "</svg>\n<div class=\"legend\"><span><i class=\"key\" style=\"background:#2b6cb0\"></i>measured win rate"
       "</span><span><i class=\"key\" style=\"background:#2b6cb0;opacity:.25;height:10px\"></i>95&nbsp;% interval"
       "</span>";
  // Tests the drawn line, not the map: targets for levels outside this run draw nothing and need
  // no legend entry.
  if (!target.empty()) h << "<span><i class=\"key\" style=\"background:#d9822b\"></i>target</span>";
  h << "</div></div>\n";

  h << "<div class=\"table\"><table id=\"levels\"><thead><tr><th>level</th><th>plays</th><th>win&nbsp;%</th>"
       "<th>95&nbsp;%</th>";
  // Depends on the map being non-empty, and the rows below use the same test, so heading and cells
  // stay aligned.
  if (!targets.empty()) h << "<th>target</th>";
  h << "<th>plays<br>per win</th><th>left<br>mean</th><th>left<br>best 5&nbsp;%</th><th>stars</th><th>score</th>"
       "<th>slot&nbsp;%</th><th>other</th></tr></thead><tbody>\n";
  for (const LevelSummary& s : run.levels) {
    auto it = targets.find(s.level);
    // A row whose interval misses its target stands out.
    const bool off = it != targets.end() && (it->second < s.winLow || it->second > s.winHigh);
    h << "<tr" << (off ? " class=\"off\"" : "") << "><td>" << s.level << "</td><td>" << s.plays << "</td><td>"
      << Format("%.1f", 100 * s.winRate) << "</td><td>" << Format("%.0f", 100 * s.winLow) << "&ndash;"
      << Format("%.0f", 100 * s.winHigh) << "</td>";
    // A level without a target still gets an empty cell, or the later values in its row would
    // slide one column to the left.
    if (!targets.empty()) h << "<td>" << (it != targets.end() ? Format("%.0f", 100 * it->second) : "") << "</td>";
    h << "<td>" << (s.wins > 0 ? Format("%.2f", s.attemptsPerWin) : "&ndash;") << "</td><td>"
      << Html(Left(s, s.leftMean)) << "</td><td>" << Html(Left(s, s.leftBest5)) << "</td><td>"
      << Format("%.2f", s.averageStars) << "</td><td>" << Format("%.0f", s.averageScore) << "</td><td>"
      << Format("%.0f", 100 * s.slotShare) << "</td><td>" << s.unfinished << "</td></tr>\n";
  }
  h << "</tbody></table></div></div>\n</body></html>\n";
  return WriteFileAtomically(path, h.str(), error);
}

}  // namespace tessel_sim
