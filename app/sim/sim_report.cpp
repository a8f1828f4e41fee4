#include "app/sim/sim_report.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>

#include <nlohmann/json.hpp>

namespace tessel_sim {
namespace {

bool Ended(Outcome o) { return o == Outcome::Win || o == Outcome::Loss; }

double Div(double a, int b) { return b > 0 ? a / double(b) : 0.0; }

}  // namespace

RunSummary Summarise(const std::vector<Job>& jobs, const std::vector<PlayResult>& results, double wallSeconds,
                     int workers, std::uint64_t seed) {
  RunSummary run;
  run.wallSeconds = wallSeconds;
  run.jobs = workers;
  run.seed = seed;
  struct Sums {
    double stars = 0, moves = 0, score = 0, sim = 0, wall = 0;
    int ended = 0;
  };
  std::map<int, std::pair<LevelSummary, Sums>> byLevel;
  for (std::size_t i = 0; i < jobs.size() && i < results.size(); ++i) {
    const PlayResult& r = results[i];
    auto& [s, sums] = byLevel[jobs[i].level];
    s.level = jobs[i].level;
    ++s.plays;
    ++run.plays;
    run.frames += r.frames;
    if (r.outcome == Outcome::Win) {
      ++s.wins;
      sums.stars += r.stars;
    } else if (r.outcome == Outcome::Loss) {
      ++s.losses;
    } else {
      ++s.unfinished;
    }
    if (Ended(r.outcome)) {
      ++sums.ended;
      sums.moves += r.moves;
      sums.score += r.score;
    }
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
    const Sums& sums = entry.second;
    s.winRate = Div(s.wins, s.plays);
    s.averageStars = Div(sums.stars, s.wins);
    s.averageMoves = Div(sums.moves, sums.ended);
    s.averageScore = Div(sums.score, sums.ended);
    s.averageSimSeconds = Div(sums.sim, s.plays);
    s.averageWallSeconds = Div(sums.wall, s.plays);
    run.levels.push_back(s);
  }
  return run;
}

void PrintTable(std::FILE* out, const RunSummary& run, const std::vector<Job>& jobs,
                const std::vector<PlayResult>& results) {
  std::fprintf(out, "%5s %6s %6s %6s %6s %8s %9s %10s %6s\n", "level", "plays", "win%", "stars", "moves", "score",
               "sim_s", "wall_ms", "other");
  for (const LevelSummary& s : run.levels) {
    std::fprintf(out, "%5d %6d %6.1f %6.2f %6.1f %8.0f %9.1f %10.1f %6d\n", s.level, s.plays, 100.0 * s.winRate,
                 s.averageStars, s.averageMoves, s.averageScore, s.averageSimSeconds, 1000.0 * s.averageWallSeconds,
                 s.unfinished);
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
  const double wall = run.wallSeconds > 0.0 ? run.wallSeconds : 1e-9;
  std::fprintf(out, "total: %d plays, %lld frames in %.2f s wall on %d jobs: %.2f plays/s, %.0f frames/s\n", run.plays,
               static_cast<long long>(run.frames), run.wallSeconds, run.jobs, double(run.plays) / wall,
               double(run.frames) / wall);
  for (std::size_t i = 0; i < jobs.size() && i < results.size(); ++i) {
    const PlayResult& r = results[i];
    if (Ended(r.outcome)) continue;
    std::fprintf(out, "level %d play %d (seed %llu): %s: %s\n", jobs[i].level, jobs[i].play,
                 static_cast<unsigned long long>(jobs[i].seed), OutcomeName(r.outcome), r.note);
  }
}

bool WriteJson(const std::string& path, const RunSummary& run, const std::vector<Job>& jobs,
               const std::vector<PlayResult>& results, std::string& error) {
  using nlohmann::json;
  json levels = json::array();
  for (const LevelSummary& s : run.levels) {
    json plays = json::array();
    for (std::size_t i = 0; i < jobs.size() && i < results.size(); ++i) {
      if (jobs[i].level != s.level) continue;
      const PlayResult& r = results[i];
      plays.push_back({{"play", jobs[i].play},
                       {"seed", jobs[i].seed},
                       {"outcome", OutcomeName(r.outcome)},
                       {"stars", r.stars},
                       {"moves", r.moves},
                       {"score", r.score},
                       {"slotOpenings", r.slotOpenings},
                       {"spins", r.spins},
                       {"spinsPaid", r.spinsPaid},
                       {"swipes", r.swipes},
                       {"swipesRefused", r.swipesRefused},
                       {"slotWin", r.slotWin != 0},
                       {"frames", r.frames},
                       {"simSeconds", double(r.simMicros) * 1e-6},
                       {"wallSeconds", r.wallSeconds},
                       {"note", std::string(r.note)}});
    }
    levels.push_back({{"level", s.level},
                      {"plays", s.plays},
                      {"wins", s.wins},
                      {"losses", s.losses},
                      {"other", s.unfinished},
                      {"winRate", s.winRate},
                      {"averageStars", s.averageStars},
                      {"averageMoves", s.averageMoves},
                      {"averageScore", s.averageScore},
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
  const json doc = {{"seed", run.seed},
                    {"jobs", run.jobs},
                    {"spins", run.spins},
                    {"spinsPerOpening", run.spins ? run.spinsPerOpening : 0},
                    {"levels", std::move(levels)},
                    {"totals",
                     {{"plays", run.plays},
                      {"frames", run.frames},
                      {"wallSeconds", run.wallSeconds},
                      {"playsPerSecond", double(run.plays) / wall},
                      {"framesPerSecond", double(run.frames) / wall}}}};
  // Written beside, then moved over: a reader never sees half a file.
  const std::filesystem::path target(path);
  std::filesystem::path temp = target;
  temp += ".part";
  {
    std::ofstream file(temp, std::ios::binary | std::ios::trunc);
    if (!file) {
      error = "cannot write " + temp.string() + ": " + std::strerror(errno);
      return false;
    }
    file << doc.dump(2) << '\n';
    file.flush();
    if (!file) {
      error = "cannot write " + temp.string();
      return false;
    }
  }
  std::error_code ec;
  std::filesystem::rename(temp, target, ec);
  if (ec) {
    error = "cannot write " + path + ": " + ec.message();
    std::filesystem::remove(temp, ec);
    return false;
  }
  return true;
}

}  // namespace tessel_sim
