// The simulator: its flags, and the executable itself on short real runs.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/sim/sim_options.h"

namespace {

using nlohmann::json;
using tessel_sim::ParseLevelList;
using tessel_sim::ParseSimOptions;
using tessel_sim::SimOptions;

std::vector<std::string> Split(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

TEST(SimOptionsTest, LevelListsAcceptRangesAndListsOnly) {
  struct Case {
    const char* text;
    std::vector<int> levels;  // empty: refused
  };
  const Case cases[] = {
      {"1-3", {1, 2, 3}},   {"7", {7}},         {"5,1,3-4", {1, 3, 4, 5}}, {"2,2,1-2", {1, 2}},
      {"0", {}},            {"3-1", {}},        {"1,", {}},                {"a", {}},
      {"1-", {}},           {"-2", {}},         {"", {}},                  {"1 2", {}},
  };
  for (const Case& c : cases) {
    std::vector<int> got;
    std::string error;
    const bool ok = ParseLevelList(c.text, got, error);
    EXPECT_EQ(ok, !c.levels.empty()) << c.text;
    if (ok) {
      EXPECT_EQ(got, c.levels) << c.text;
    } else {
      EXPECT_NE(error.find("--levels"), std::string::npos) << c.text;
    }
  }
}

TEST(SimOptionsTest, BadValuesAreRefusedWithTheirFlagNamed) {
  const std::vector<std::vector<std::string>> bad = {
      {"--plays", "0"},       {"--plays"},         {"--jobs", "-1"},        {"--seed", "x"},
      {"--noise", "nan"},     {"--think-seconds", "-1"}, {"--max-moves-seconds", "0"}, {"--bogus"},
      {"--play-seed", "-5"},  {"--play-seed", "18446744073709551616"}, {"--spins-per-opening", "0"},
      {"--spins-per-opening"},
  };
  for (const auto& args : bad) {
    SimOptions o;
    std::string error;
    EXPECT_FALSE(ParseSimOptions(args, o, error)) << args[0];
    EXPECT_NE(error.find(args[0]), std::string::npos) << error;
  }
  SimOptions o;
  std::string error;
  ASSERT_TRUE(ParseSimOptions({"--levels", "2-3", "--plays", "4", "--seed", "9", "--jobs", "3", "--max-moves-seconds",
                               "60", "--think-seconds", "1.5", "--noise", "0", "--play-seed", "17260218317566484790"},
                              o, error))
      << error;
  EXPECT_EQ(o.levels, (std::vector<int>{2, 3}));
  EXPECT_EQ(o.plays, 4);
  EXPECT_EQ(o.seed, 9u);
  EXPECT_EQ(o.jobs, 3);
  EXPECT_EQ(o.maxPlaySeconds, 60.0);
  EXPECT_EQ(o.thinkSeconds, 1.5);
  EXPECT_EQ(o.noise, 0.0);
  EXPECT_EQ(o.playSeed, std::optional<std::uint64_t>(17260218317566484790ULL)) << "a report's seeds use all 64 bits";
  EXPECT_FALSE(o.spins) << "the player leaves the machine alone unless told";
  EXPECT_FALSE(o.frameByFrame) << "waits are skipped unless told";

  SimOptions k;
  ASSERT_TRUE(ParseSimOptions({"--spins-per-opening", "2"}, k, error)) << error;
  EXPECT_TRUE(k.spins) << "a number of spins per opening means spinning";
  EXPECT_EQ(k.spinsPerOpening, 2);
  SimOptions f;
  ASSERT_TRUE(ParseSimOptions({"--frame-by-frame"}, f, error)) << error;
  EXPECT_TRUE(f.frameByFrame);
}

// Runs tessel_sim with the arguments; stdout and the exit code.
struct SimOutput {
  int code = -1;
  std::string out;
};

class SimRunTest : public ::testing::Test {
 protected:
  SimRunTest() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "tessel-sim-test-XXXXXX").string();
    if (char* made = ::mkdtemp(tmpl.data())) dir = made;
  }
  ~SimRunTest() override {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }

  SimOutput Sim(const std::string& args) {
    SimOutput r;
    const std::string command = std::string("'") + TESSEL_SIM_PATH + "' " + args + " 2>'" + (dir / "stderr").string() + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return r;
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) r.out.append(buffer, n);
    const int status = ::pclose(pipe);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
  }

  json Json(const std::string& name) {
    std::ifstream in(dir / name);
    return json::parse(in, nullptr, false);
  }

  // Every play's result with the wall times left out.
  static std::vector<json> Plays(const json& doc, int level) {
    std::vector<json> plays;
    for (const json& l : doc.at("levels")) {
      if (l.at("level") != level) continue;
      for (json p : l.at("results")) {
        p.erase("wallSeconds");
        plays.push_back(p);
      }
    }
    return plays;
  }

  std::filesystem::path dir;
};

TEST_F(SimRunTest, AShortRunPrintsOneRowPerLevelAndTheSameSeedPlaysTheSameGames) {
  const SimOutput a = Sim("--levels 1-2 --plays 2 --jobs 2 --seed 7 --json '" + (dir / "a.json").string() + "'");
  ASSERT_EQ(a.code, 0) << a.out;

  // The table: a header, a row per level with numbers in range, the totals.
  std::istringstream lines(a.out);
  std::string line;
  ASSERT_TRUE(std::getline(lines, line));
  EXPECT_EQ(Split(line), (std::vector<std::string>{"level", "plays", "win%", "stars", "moves", "score", "sim_s",
                                                   "wall_ms", "other"}));
  for (int level : {1, 2}) {
    ASSERT_TRUE(std::getline(lines, line));
    const std::vector<std::string> row = Split(line);
    ASSERT_EQ(row.size(), 9u) << line;
    EXPECT_EQ(std::stoi(row[0]), level);
    EXPECT_EQ(std::stoi(row[1]), 2);
    EXPECT_GE(std::stod(row[2]), 0.0);
    EXPECT_LE(std::stod(row[2]), 100.0);
    EXPECT_LE(std::stod(row[3]), 3.0);
    EXPECT_GT(std::stod(row[4]), 0.0) << "no moves made: " << line;
    EXPECT_GT(std::stod(row[6]), 2.4) << "shorter than the goals popup: " << line;
    EXPECT_EQ(row[8], "0");
  }
  ASSERT_TRUE(std::getline(lines, line));
  EXPECT_TRUE(std::regex_match(line, std::regex(R"(total: 4 plays, \d+ frames in [0-9.]+ s wall on 2 jobs: )"
                                                R"([0-9.]+ plays/s, \d+ frames/s)")))
      << line;
  EXPECT_FALSE(std::getline(lines, line)) << "unexpected: " << line;

  const json docA = Json("a.json");
  ASSERT_FALSE(docA.is_discarded());
  for (int level : {1, 2}) {
    for (const json& p : Plays(docA, level)) {
      EXPECT_TRUE(p.at("outcome") == "win" || p.at("outcome") == "loss") << p.dump();
      EXPECT_GT(p.at("frames").get<long>(), 0);
      EXPECT_GT(p.at("score").get<int>(), 0);
    }
  }

  // Level 2's first play alone in a fresh worker (above it followed another
  // play in its worker): the same game.
  const SimOutput b = Sim("--levels 2 --plays 1 --jobs 1 --seed 7 --json '" + (dir / "b.json").string() + "'");
  ASSERT_EQ(b.code, 0) << b.out;
  const json docB = Json("b.json");
  ASSERT_FALSE(docB.is_discarded());
  const std::vector<json> alone = Plays(docB, 2);
  const std::vector<json> before = Plays(docA, 2);
  ASSERT_EQ(alone.size(), 1u);
  ASSERT_FALSE(before.empty());
  EXPECT_EQ(alone[0], before[0]);
}

TEST_F(SimRunTest, WithSpinsThePlayerSpinsTheMachineAndTheSameSeedSpinsTheSame) {
  // Level 9 has cherries: collecting them wins spins and brings the machine in.
  const std::string args = "--levels 9 --plays 2 --seed 3 --spins --spins-per-opening 3 --json '";
  const SimOutput a = Sim(args + (dir / "a.json").string() + "' --jobs 2");
  ASSERT_EQ(a.code, 0) << a.out;
  std::istringstream lines(a.out);
  std::string line;
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(std::getline(lines, line));  // the main table
  ASSERT_TRUE(std::getline(lines, line));
  EXPECT_EQ(Split(line), (std::vector<std::string>{"level", "openings", "spins", "paid", "paid%", "swipes", "refused",
                                                   "slot_won"}));
  ASSERT_TRUE(std::getline(lines, line));
  const std::vector<std::string> row = Split(line);
  ASSERT_EQ(row.size(), 8u) << line;
  EXPECT_EQ(row[0], "9");
  EXPECT_EQ(row[6], "0") << "a drag of the marked tile bounced: " << line;

  const json docA = Json("a.json");
  ASSERT_FALSE(docA.is_discarded());
  EXPECT_EQ(docA.at("spins"), true);
  int spins = 0;
  int paid = 0;
  for (const json& p : Plays(docA, 9)) {
    EXPECT_EQ(p.at("outcome"), "win") << p.dump();
    EXPECT_LE(p.at("spins").get<int>(), 3 * p.at("slotOpenings").get<int>()) << "more spins than allowed: " << p.dump();
    EXPECT_LE(p.at("spinsPaid").get<int>(), p.at("spins").get<int>()) << p.dump();
    EXPECT_LE(p.at("swipes").get<int>(), p.at("spinsPaid").get<int>()) << p.dump();
    spins += p.at("spins").get<int>();
    paid += p.at("spinsPaid").get<int>();
  }
  EXPECT_GT(spins, 0) << "the machine came in and was never spun";
  EXPECT_GT(paid, 0);
  EXPECT_EQ(row[2], std::to_string(spins));
  EXPECT_EQ(row[3], std::to_string(paid));

  // One worker plays both in a row: the same spins, the same games.
  const SimOutput b = Sim(args + (dir / "b.json").string() + "' --jobs 1");
  ASSERT_EQ(b.code, 0) << b.out;
  const json docB = Json("b.json");
  ASSERT_FALSE(docB.is_discarded());
  EXPECT_EQ(Plays(docB, 9), Plays(docA, 9));
}

TEST_F(SimRunTest, ACrashedWorkerIsReportedAndTheOtherPlaysStillRun) {
  // Play 0 aborts its worker; play 1 runs in a new one and stops at the bound.
  const SimOutput r = Sim("--levels 1 --plays 2 --jobs 1 --max-moves-seconds 3 --crash-play 0 --json '" +
                    (dir / "c.json").string() + "'");
  EXPECT_EQ(r.code, 1) << r.out;
  EXPECT_NE(r.out.find("level 1 play 0"), std::string::npos) << r.out;
  const json doc = Json("c.json");
  ASSERT_FALSE(doc.is_discarded());
  const std::vector<json> plays = Plays(doc, 1);
  ASSERT_EQ(plays.size(), 2u);
  EXPECT_EQ(plays[0].at("outcome"), "crashed");
  EXPECT_NE(plays[0].at("note").get<std::string>().find("signal"), std::string::npos) << plays[0].dump();
  EXPECT_EQ(plays[1].at("outcome"), "unfinished");
  EXPECT_NE(plays[1].at("note").get<std::string>().find("simulated seconds"), std::string::npos) << plays[1].dump();
}

// Wins and plays per level from a run's table.
std::map<int, std::pair<int, int>> WinsByLevel(const std::string& table) {
  std::map<int, std::pair<int, int>> wins;
  std::istringstream lines(table);
  std::string line;
  std::getline(lines, line);  // the header
  while (std::getline(lines, line)) {
    const std::vector<std::string> row = Split(line);
    if (row.size() != 9u || row[0] == "total:") break;
    const int plays = std::stoi(row[1]);
    wins[std::stoi(row[0])] = {int(std::lround(std::stod(row[2]) * plays / 100.0)), plays};
  }
  return wins;
}

TEST_F(SimRunTest, SkippingWaitsAgreesWithFrameByFrameOnWinRates) {
  // Levels that neither player always wins nor always loses. Per level, a
  // two-proportion z test (pooled): |z| above 3.29 (two-sided p < 0.001) would
  // say the modes play differently.
  const std::string args = "--levels 6,11,17,21,24 --plays 16 --jobs 4 --seed 11";
  const SimOutput fast = Sim(args);
  const SimOutput slow = Sim(args + " --frame-by-frame");
  ASSERT_EQ(fast.code, 0) << fast.out;
  ASSERT_EQ(slow.code, 0) << slow.out;
  const auto a = WinsByLevel(fast.out);
  const auto b = WinsByLevel(slow.out);
  ASSERT_EQ(a.size(), 5u) << fast.out;
  ASSERT_EQ(b.size(), 5u) << slow.out;
  for (const auto& [level, wins] : a) {
    const auto [winsA, playsA] = wins;
    const auto [winsB, playsB] = b.at(level);
    const double pooled = double(winsA + winsB) / double(playsA + playsB);
    const double se = std::sqrt(pooled * (1.0 - pooled) * (1.0 / playsA + 1.0 / playsB));
    const double z = se > 0.0 ? (double(winsA) / playsA - double(winsB) / playsB) / se : 0.0;
    EXPECT_LT(std::fabs(z), 3.29) << "level " << level << ": " << winsA << "/" << playsA << " against " << winsB
                                   << "/" << playsB;
  }
  // The frames it skipped: far fewer run.
  const std::regex frames(R"(total: \d+ plays, (\d+) frames)");
  std::smatch ma;
  std::smatch mb;
  ASSERT_TRUE(std::regex_search(fast.out, ma, frames)) << fast.out;
  ASSERT_TRUE(std::regex_search(slow.out, mb, frames)) << slow.out;
  EXPECT_LT(std::stol(ma[1]) * 4, std::stol(mb[1]));
}

TEST_F(SimRunTest, BadFlagsAndMissingLevelsStopBeforeAnyPlay) {
  for (const char* args : {"--levels 0", "--levels 9999", "--resources /nonexistent/folder", "--plays"}) {
    const SimOutput r = Sim(args);
    EXPECT_EQ(r.code, 2) << args;
    EXPECT_EQ(r.out, "") << args;
  }
}

}  // namespace
