// The simulator: its flags, and the executable itself on short real runs.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/sim/sim_options.h"
#include "app/sim/sim_play.h"
#include "app/sim/sim_report.h"
#include "engine/core/resources.h"
#include "engine/testing/resource_folder.h"
#include "engine/testing/run_command.h"
#include "engine/testing/temp_folder.h"

namespace {

using nlohmann::json;
using tessel_sim::ParseLevelList;
using tessel_sim::ParseSimOptions;
using tessel_sim::SimOptions;

// Splitting on runs of whitespace makes the table checks independent of column padding: "  1    2
// 50.0" gives three words, and an empty line gives an empty vector.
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
  // Accepted lists come back sorted and without duplicates, so "5,1,3-4" gives 1, 3, 4, 5 and
  // "2,2,1-2" gives 1, 2. Level 0, a falling range, an open end, a stray comma and an inner space
  // each refuse the whole text, with no partial result expected.
  const Case cases[] = {
      {"1-3", {1, 2, 3}},  {"7", {7}}, {"5,1,3-4", {1, 3, 4, 5}},
      {"2,2,1-2", {1, 2}}, {"0", {}},  {"3-1", {}},
      {"1,", {}},          {"a", {}},  {"1-", {}},
      {"-2", {}},          {"", {}},   {"1 2", {}},
  };
  for (const Case& c : cases) {
    // Both outputs are new for each case, so a list or message left by the case before cannot
    // satisfy the checks.
    std::vector<int> got;
    std::string error;
    const bool ok = ParseLevelList(c.text, got, error);
    EXPECT_EQ(ok, !c.levels.empty()) << c.text;
    if (ok) {
      EXPECT_EQ(got, c.levels) << c.text;
    } else {
      // The function is handed the list's text and not the flag it came from, so it has to put the
      // flag's name into the message itself.
      EXPECT_NE(error.find("--levels"), std::string::npos) << c.text;
    }
  }
}

TEST(SimOptionsTest, BadValuesAreRefusedWithTheirFlagNamed) {
  // The first word of each row must be the flag at fault, because the loop looks for args[0] in
  // the error. "nan" is here because number parsers commonly accept it and comparisons with it are
  // false, so a plain range check can let it pass. 18446744073709551616 is 2^64, one more than an
  // unsigned 64-bit seed can hold.
  const std::vector<std::vector<std::string>> bad = {
      {"--plays", "0"},
      {"--plays"},
      {"--jobs", "-1"},
      {"--seed", "x"},
      {"--noise", "nan"},
      {"--think-seconds", "-1"},
      {"--max-moves-seconds", "0"},
      {"--bogus"},
      {"--play-seed", "-5"},
      {"--play-seed", "18446744073709551616"},
      {"--spins-per-opening", "0"},
      {"--spins-per-opening"},
      {"--max-moves", "0"},
      {"--max-frames", "-1"},
  };
  for (const auto& args : bad) {
    SimOptions o;
    std::string error;
    EXPECT_FALSE(ParseSimOptions(args, o, error)) << args[0];
    EXPECT_NE(error.find(args[0]), std::string::npos) << error;
  }
  SimOptions o;
  std::string error;
  // The play seed lies above 2^63 - 1, the largest signed 64-bit value, so reading it through a
  // signed type would fail here. The assert stops the test on a refusal, since the checks below
  // would then compare defaults.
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
  // These three flags were not on the command line above, so the checks pin their defaults.
  EXPECT_FALSE(o.spins) << "the player leaves the machine alone unless told";
  EXPECT_FALSE(o.frameByFrame) << "waits are skipped unless told";
  EXPECT_FALSE(o.tutorial) << "level 1's tutorial counts as played unless told";

  // A new options object for each flag keeps a value set by an earlier parse from passing for the
  // effect of this one. Here --spins itself is left out on purpose.
  SimOptions k;
  ASSERT_TRUE(ParseSimOptions({"--spins-per-opening", "2"}, k, error)) << error;
  EXPECT_TRUE(k.spins) << "a number of spins per opening means spinning";
  EXPECT_EQ(k.spinsPerOpening, 2);
  SimOptions f;
  ASSERT_TRUE(ParseSimOptions({"--frame-by-frame"}, f, error)) << error;
  EXPECT_TRUE(f.frameByFrame);
  SimOptions t;
  ASSERT_TRUE(ParseSimOptions({"--tutorial"}, t, error)) << error;
  EXPECT_TRUE(t.tutorial);
}

// What a play ended with, wall time aside, as one line to compare.
std::string Ending(const tessel_sim::PlayResult& r) {
  // Two plays count as equal when these lines match as text, so a new field of PlayResult is
  // compared only once it is added here. The separators matter: without them the counts 1 and 12
  // would read the same as 11 and 2.
  std::ostringstream s;
  s << tessel_sim::OutcomeName(r.outcome) << " score " << r.score << " moves " << r.moves << " stars " << r.stars
    << " frames " << r.frames << " us " << r.simMicros << " left " << r.limitLeft << " slot " << r.slotOpenings << "/"
    << r.spins << "/" << r.spinsPaid << "/" << r.swipes << "/" << r.swipesRefused << "/" << r.slotWin << " tutorial "
    << r.tutorialSteps << " note '" << r.note << "'";
  return s.str();
}

// Plays in one process share a world and its pools: a play must end as it
// does in a new world, whatever was played before (another level, with other
// blockers and the slot machine's reels borrowing tiles, or itself). Each play
// seeds the global generator, the shuffle and the slot machine from its seed.
TEST(SimReuseTest, APlayInAReusedWorldEndsAsInANewOne) {
  // This runs once, ahead of the first play; ReleaseWorld below is called again for each case
  // without repeating it.
  tessel_sim::PrepareProcess(false);
  tessel_sim::PlaySettings spins;
  spins.spins = true;
  // Copied from spins, so the tutorial case keeps spinning on as well.
  tessel_sim::PlaySettings tutorial = spins;
  tutorial.tutorial = true;
  struct Case {
    int level;
    int before;  // another level, with chocolate, ice, honey, marshmallows and cherries
    tessel_sim::PlaySettings settings;
  };
  for (const Case& c : {Case{9, 22, spins}, Case{1, 22, tutorial}}) {
    SCOPED_TRACE("level " + std::to_string(c.level) + (c.settings.tutorial ? " with its tutorial" : ""));
    // The same seed goes into all three plays of the level, so a difference between their endings
    // can only come from what an earlier play left behind.
    const std::uint64_t seed = tessel_sim::PlaySeed(7, c.level, 0);
    // Without this the second case would take its reference play in the world left by the first,
    // and the comparison would set one reused world against another.
    tessel_sim::ReleaseWorld();
    const std::string fresh = Ending(tessel_sim::PlayLevel(c.level, seed, c.settings));
    // Guards the comparison: two plays that both broke off in the same way would also have equal
    // endings.
    EXPECT_TRUE(fresh.starts_with("win") || fresh.starts_with("loss")) << fresh;
    (void)tessel_sim::PlayLevel(c.before, tessel_sim::PlaySeed(7, c.before, 0), c.settings);
    // The order counts. This play follows the other level directly, and the next one follows this
    // play, so the two checks tell apart leftovers of another level and leftovers of the level
    // itself.
    EXPECT_EQ(Ending(tessel_sim::PlayLevel(c.level, seed, c.settings)), fresh) << "after level " << c.before;
    EXPECT_EQ(Ending(tessel_sim::PlayLevel(c.level, seed, c.settings)), fresh) << "after itself";
  }
  // Leaves no world behind for tests that run later in this process.
  tessel_sim::ReleaseWorld();
}

// Runs tessel_sim with the arguments; stdout and the exit code.
struct SimOutput {
  // The default cannot be taken for one of the exit codes the tests expect, which are 0, 1 and 2.
  int code = -1;
  std::string out;
};

// Sim runs the real executable, which writes its reports into dir; Json reads one back and Plays
// takes a level's results out of it. GoogleTest builds a new fixture object for each test, so
// files of the same name in two tests, such as a.json, belong to different temp members.
class SimRunTest : public ::testing::Test {
 protected:
  // The arguments are pasted into a shell command, so a caller has to quote its own paths. Stderr
  // goes to a file in the folder, which keeps messages out of the table text that the tests parse;
  // a later call in the same test overwrites that file.
  SimOutput Sim(const std::string& args) {
    const auto [code, out] = engine::testing::RunCommand(std::string("'") + TESSEL_SIM_PATH + "' " + args + " 2>'" +
                                                         (dir / "stderr").string() + "'");
    return SimOutput{code, out};
  }

  json Json(const std::string& name) {
    std::ifstream in(dir / name);
    // With exceptions switched off, a missing or malformed file gives a discarded value instead of
    // a throw, which is why tests check is_discarded. Where a test hands the value straight to
    // Plays, the at call there throws on it and the test fails all the same.
    return json::parse(in, nullptr, false);
  }

  // Every play's result with the wall times left out.
  static std::vector<json> Plays(const json& doc, int level) {
    std::vector<json> plays;
    for (const json& l : doc.at("levels")) {
      if (l.at("level") != level) continue;
      // Taken by copy, since the document is const and the wall time is erased from the element
      // before it is kept. What stays can be compared whole between runs.
      for (json p : l.at("results")) {
        p.erase("wallSeconds");
        plays.push_back(p);
      }
    }
    return plays;
  }

  // Must stay declared above dir: members are initialised in order of declaration, and dir takes
  // its path from temp.
  engine::testing::TempFolder temp{"tessel-sim-test"};
  const std::filesystem::path dir = temp.path();
};

TEST_F(SimRunTest, AShortRunPrintsOneRowPerLevelAndTheSameSeedPlaysTheSameGames) {
  const SimOutput a = Sim("--levels 1-2 --plays 2 --jobs 2 --seed 7 --json '" + (dir / "a.json").string() + "'");
  ASSERT_EQ(a.code, 0) << a.out;

  // The table: a header, a row per level with numbers in range, the totals.
  std::istringstream lines(a.out);
  std::string line;
  ASSERT_TRUE(std::getline(lines, line));
  EXPECT_EQ(Split(line), (std::vector<std::string>{"level", "plays", "win%", "win95", "att/win", "moves", "left",
                                                   "left5", "stars", "score", "slot%", "sim_s", "wall_ms", "other"}));
  for (int level : {1, 2}) {
    // Lines are read in sequence, so this also pins the order of the rows: level 1, then level 2,
    // directly under the header.
    ASSERT_TRUE(std::getline(lines, line));
    const std::vector<std::string> row = Split(line);
    // An assert and not an expect, because the checks below index up to row[13].
    ASSERT_EQ(row.size(), 14u) << line;
    EXPECT_EQ(std::stoi(row[0]), level);
    EXPECT_EQ(std::stoi(row[1]), 2);
    EXPECT_GE(std::stod(row[2]), 0.0);
    EXPECT_LE(std::stod(row[2]), 100.0);
    // The interval has to be one word such as 34-100. With a space inside, Split would find 15
    // words and the columns after it would shift.
    EXPECT_TRUE(std::regex_match(row[3], std::regex(R"(\d+-\d+)"))) << line;
    EXPECT_GT(std::stod(row[5]), 0.0) << "no moves made: " << line;
    EXPECT_LE(std::stod(row[8]), 3.0);
    EXPECT_EQ(row[10], "0.0") << "nobody spins without --spins: " << line;
    EXPECT_GT(std::stod(row[11]), 2.4) << "shorter than the goals popup: " << line;
    EXPECT_EQ(row[13], "0");
  }
  ASSERT_TRUE(std::getline(lines, line));
  // Two levels with two plays each make the four plays. The times and rates depend on the machine,
  // so their form is checked and not their value.
  EXPECT_TRUE(std::regex_match(line, std::regex(R"(total: 4 plays, \d+ frames in [0-9.]+ s wall on 2 jobs: )"
                                                R"([0-9.]+ plays/s, \d+ frames/s)")))
      << line;
  // The total has to be the last line: this run has neither --spins nor a play that should be
  // listed as unfinished.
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
  // Compares the whole result object apart from the wall time, so score, moves, frames and note
  // all have to match.
  EXPECT_EQ(alone[0], before[0]);
}

// For 10 wins in 10 plays the lower end is 1 / (1 + 1.96² / 10) = 0.7225, so even a perfect record
// does not claim certainty. The two cases at a rate of 0.5 show the narrowing: the width falls
// from about 0.53 with 10 plays to about 0.19 with 100.
TEST(SimReportTest, TheWinIntervalHoldsTheRateAndNarrowsWithMorePlays) {
  struct Case {
    int wins, plays;
    double low, high;  // expected, to 0.005
  };
  // Wilson's interval at 95 %.
  const Case cases[] = {{0, 10, 0.0, 0.2775},
                        {10, 10, 0.7225, 1.0},
                        {5, 10, 0.2366, 0.7634},
                        {50, 100, 0.4038, 0.5962},
                        {1, 1, 0.2065, 1.0}};
  for (const Case& c : cases) {
    // Starting outside 0 to 1 makes an output that was never written fail the checks.
    double low = -1;
    double high = -1;
    tessel_sim::WinInterval(c.wins, c.plays, low, high);
    EXPECT_NEAR(low, c.low, 0.005) << c.wins << "/" << c.plays;
    EXPECT_NEAR(high, c.high, 0.005) << c.wins << "/" << c.plays;
  }
}

TEST(SimReportTest, LeftoversAreAveragedOverTheWinsAndTheirBestFivePercent) {
  // 40 wins with 0..39 moves left and 10 losses: the best 5 % are the top two.
  std::vector<tessel_sim::Job> jobs;
  std::vector<tessel_sim::PlayResult> results;
  // Jobs and results are parallel lists: results[i] belongs to jobs[i], so both are pushed in the
  // same pass.
  for (int i = 0; i < 50; ++i) {
    jobs.push_back({3, i, std::uint64_t(i)});
    tessel_sim::PlayResult r;
    r.outcome = i < 40 ? tessel_sim::Outcome::Win : tessel_sim::Outcome::Loss;
    r.limitLeft = i < 40 ? i : 0;
    r.stars = i < 40 ? 1 + i % 3 : 0;
    // Every fifth play spins, 10 of the 50, which gives the slot share of 0.2 below.
    r.spins = i % 5 == 0 ? 2 : 0;
    results.push_back(r);
  }
  const tessel_sim::RunSummary run = tessel_sim::Summarise(jobs, results, 1.0, 1, 1);
  ASSERT_EQ(run.levels.size(), 1u);
  const tessel_sim::LevelSummary& s = run.levels[0];
  // 40 wins in 50 plays give 0.8, and 50 / 40 gives 1.25 attempts for a win. The numbers 0 to 39
  // add up to 780, and 780 / 40 = 19.5; counting the losses' zeros would give 15.6. The best 5 %
  // of 40 wins are two plays, (38 + 39) / 2 = 38.5.
  EXPECT_DOUBLE_EQ(s.winRate, 0.8);
  EXPECT_DOUBLE_EQ(s.attemptsPerWin, 1.25);
  EXPECT_DOUBLE_EQ(s.leftMean, 19.5);
  EXPECT_DOUBLE_EQ(s.leftBest5, 38.5);
  EXPECT_DOUBLE_EQ(s.slotShare, 0.2);
  // The wins have 1 to 3 stars and the losses none, so these three counts add up to the wins.
  EXPECT_EQ(s.stars[1] + s.stars[2] + s.stars[3], 40);
}

TEST_F(SimRunTest, ShardsMergedGiveTheReportOfASingleRun) {
  // Ends inside an open quote: the caller appends the path and the closing quote. The seed, levels
  // and plays are shared by the whole run and its shards, as merging requires them to describe one
  // run.
  const std::string base = "--levels 2-3 --plays 3 --seed 11 --jobs 2 --json '";
  const SimOutput whole = Sim(base + (dir / "whole.json").string() + "'");
  ASSERT_EQ(whole.code, 0) << whole.out;
  std::string merge = "merge";
  for (int k = 1; k <= 3; ++k) {
    const std::string name = "shard" + std::to_string(k) + ".json";
    // Shards count from 1, so 1/3 to 3/3 together cover the six plays.
    const SimOutput shard = Sim(base + (dir / name).string() + "' --shard " + std::to_string(k) + "/3");
    ASSERT_EQ(shard.code, 0) << shard.out;
    merge += " '" + (dir / name).string() + "'";
  }
  const SimOutput merged =
      Sim(merge + " --json '" + (dir / "merged.json").string() + "' --html '" + (dir / "merged.html").string() + "'");
  ASSERT_EQ(merged.code, 0) << merged.out;
  // Everything but the wall times, the worker count and the shard is the same.
  const auto strip = [](json doc) {
    doc.erase("jobs");
    doc.erase("totals");
    // The wall times sit at two depths, an average for the level and a value for each play, and
    // both have to go before documents can be compared.
    for (json& l : doc.at("levels")) {
      l.erase("averageWallSeconds");
      for (json& p : l.at("results")) p.erase("wallSeconds");
    }
    return doc;
  };
  const json a = strip(Json("whole.json"));
  const json b = strip(Json("merged.json"));
  ASSERT_FALSE(a.is_discarded());
  EXPECT_EQ(a, b);
  // The tables agree row by row up to the wall time column.
  const auto rows = [](const std::string& out) {
    std::vector<std::string> kept;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
      std::vector<std::string> w = Split(line);
      // Keeps the header and the level rows, which have 14 words. The total line splits into 16
      // and drops out, as it should, since it holds times.
      if (w.size() != 14) continue;
      // The wall column's width varies with the wall time: drop its padding too.
      std::string row = line.substr(0, line.rfind(w[12]));
      // Cuts the spaces left between the simulated time and the removed column. In a line of
      // blanks find_last_not_of gives npos, and npos + 1 wraps to 0, which clears the row.
      row.erase(row.find_last_not_of(' ') + 1);
      kept.push_back(row);
    }
    return kept;
  };
  EXPECT_EQ(rows(whole.out), rows(merged.out));
  EXPECT_TRUE(std::filesystem::exists(dir / "merged.html"));

  // A shard missing, given twice, or of another run is refused.
  const std::string s1 = " '" + (dir / "shard1.json").string() + "'";
  const std::string s2 = " '" + (dir / "shard2.json").string() + "'";
  EXPECT_EQ(Sim("merge" + s1 + s2).code, 2);
  // Three files are given here, the right number, so counting them is not enough to notice that
  // shard 3 is absent and shard 1 is there twice.
  EXPECT_EQ(Sim("merge" + s1 + s1 + s2).code, 2);
  // The whole run's report is no shard of three, even though it has the same seed and levels.
  EXPECT_EQ(Sim("merge" + s1 + " '" + (dir / "whole.json").string() + "'").code, 2);
  EXPECT_EQ(Sim("--shard 4/3").code, 2);
}

// Chromium from PATH (or TESSEL_CHROMIUM), started the way this machine needs.
std::string Chromium(const std::filesystem::path& profile, const std::string& args) {
  // The variable goes before the search of PATH, and an empty value counts as unset. The null
  // check is needed because a std::string must not be built from a null pointer.
  std::string exe = std::getenv("TESSEL_CHROMIUM") != nullptr ? std::getenv("TESSEL_CHROMIUM") : "";
  if (exe.empty()) {
    for (const char* name : {"chromium", "chromium-browser"}) {
      // The shell's "command -v" exits 0 when the name can be run; the first name found is taken.
      if (std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0) exe = name;
      if (!exe.empty()) break;
    }
  }
  // An empty command tells the caller that there is no browser; the caller has to check it before
  // running the result.
  if (exe.empty()) return "";
  // Only builds a shell command; the caller adds the mode and runs it. The profile folder of its
  // own keeps the run apart from a user's browser. Chromium refuses to start as root with its
  // sandbox on, hence the extra flag for user id 0.
  return exe +
         " --headless --disable-gpu --disable-quic --no-first-run --disable-background-networking"
         " --disable-component-update --disable-sync --hide-scrollbars --user-data-dir='" +
         profile.string() + "'" + (::geteuid() == 0 ? " --no-sandbox" : "") + " " + args;
}

TEST_F(SimRunTest, TheReportPageDrawsTheCurveAndTheTableInHeadlessChromium) {
  // The stream is a temporary that is destroyed at the end of this statement, so the file is
  // flushed and closed before the simulator reads it. The levels are strings because JSON object
  // keys have to be.
  std::ofstream(dir / "targets.json") << R"({"levels": {"2": 0.9, "3": 0.7}})";
  const SimOutput run = Sim("--levels 2-3 --plays 2 --jobs 2 --targets '" + (dir / "targets.json").string() +
                            "' --html '" + (dir / "report.html").string() + "'");
  ASSERT_EQ(run.code, 0) << run.out;
  const std::string page = "file://" + (dir / "report.html").string();
  // Chromium prints the DOM as it stands after the page's scripts ran, so the counts below see
  // what the scripts drew and not just the text of the HTML file.
  const std::string dump = Chromium(dir / "profile", "--dump-dom '" + page + "' 2>/dev/null");
  ASSERT_FALSE(dump.empty()) << "no chromium on PATH (scripts/install-deps installs it)";
  FILE* pipe = ::popen(dump.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string dom;
  char buffer[4096];
  // Reads up to the end of the stream. The length n is passed on because the buffer is not
  // terminated by a null character.
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) dom.append(buffer, n);
  ::pclose(pipe);
  // The browser built the page: one point a level on the curve, the target and
  // the interval drawn, one table row a level.
  const auto count = [&dom](const std::string& what) {
    int n = 0;
    for (std::size_t at = dom.find(what); at != std::string::npos; at = dom.find(what, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("<circle class=\"level\""), 2) << dom;
  EXPECT_EQ(count("id=\"target\""), 1);
  EXPECT_EQ(count("id=\"interval\""), 1);
  // A table row may carry the class "off" or none, so both openings are counted and the sum has to
  // be one row a level.
  EXPECT_EQ(count("<tr><td>") + count("<tr class=\"off\"><td>"), 2);
  // The region's name stands above the plot area, where the curve cannot cover it.
  std::smatch name, area;
  // The matches hold iterators into dom, which must not change while name and area are in use. The
  // [^>]* keeps the search for y inside the same tag.
  ASSERT_TRUE(std::regex_search(dom, name, std::regex(R"re(<text class="region-name"[^>]* y="([0-9.]+)")re")));
  ASSERT_TRUE(std::regex_search(dom, area, std::regex(R"re(<rect class="region"[^>]* y="([0-9.]+)")re")));
  // In SVG y grows downwards, so the smaller value is the higher place on the page.
  EXPECT_LT(std::stod(name[1]), std::stod(area[1]));

  const std::filesystem::path png = dir / "report.png";
  // The profile folder can be used again because pclose above waited for the first browser to end;
  // two running at once would contend for it.
  ASSERT_EQ(std::system(Chromium(dir / "profile", "--window-size=1200,700 --screenshot='" + png.string() + "' '" +
                                                      page + "' >/dev/null 2>&1")
                            .c_str()),
            0);
  std::ifstream in(png, std::ios::binary);
  // 24 bytes reach just far enough: 8 of signature, 4 of chunk length, 4 of chunk type, then width
  // and height with 4 each. That puts the width at offset 16 and the height at 20.
  std::string head(24, '\0');
  in.read(head.data(), 24);
  ASSERT_EQ(head.substr(1, 3), "PNG");
  // PNG stores numbers with the highest byte first: 1200 is 00 00 04 B0, which is 4 * 256 + 176.
  // The cast to uint8_t comes first because char may be signed, and B0 would then widen to a
  // negative number and spoil the upper bits.
  const auto be32 = [&head](int at) {
    return (unsigned(std::uint8_t(head[at])) << 24) | (unsigned(std::uint8_t(head[at + 1])) << 16) |
           (unsigned(std::uint8_t(head[at + 2])) << 8) | unsigned(std::uint8_t(head[at + 3]));
  };
  EXPECT_EQ(be32(16), 1200u);
  EXPECT_EQ(be32(20), 700u);
}

TEST_F(SimRunTest, WithSpinsThePlayerSpinsTheMachineAndTheSameSeedSpinsTheSame) {
  // Level 9 has cherries: collecting them wins spins and brings the machine in.
  const std::string args = "--levels 9 --plays 2 --seed 3 --spins --spins-per-opening 3 --json '";
  const SimOutput a = Sim(args + (dir / "a.json").string() + "' --jobs 2");
  ASSERT_EQ(a.code, 0) << a.out;
  std::istringstream lines(a.out);
  std::string line;
  // Skips the header and the single row of level 9, so the next line has to be the header of the
  // slot machine's table.
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(std::getline(lines, line));  // the main table
  ASSERT_TRUE(std::getline(lines, line));
  EXPECT_EQ(Split(line),
            (std::vector<std::string>{"level", "openings", "spins", "paid", "paid%", "swipes", "refused", "slot_won"}));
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
    // The counts are nested: at most three spins for an opening, no more paid spins than spins,
    // and no more swipes than paid spins.
    EXPECT_LE(p.at("spins").get<int>(), 3 * p.at("slotOpenings").get<int>()) << "more spins than allowed: " << p.dump();
    EXPECT_LE(p.at("spinsPaid").get<int>(), p.at("spins").get<int>()) << p.dump();
    EXPECT_LE(p.at("swipes").get<int>(), p.at("spinsPaid").get<int>()) << p.dump();
    spins += p.at("spins").get<int>();
    paid += p.at("spinsPaid").get<int>();
  }
  // Without these two checks plays that never touched the machine would pass the limits above, as
  // 0 <= 0 holds.
  EXPECT_GT(spins, 0) << "the machine came in and was never spun";
  EXPECT_GT(paid, 0);
  // The table's row has to be the sum over the level's plays in the JSON report, which ties the
  // two outputs together.
  EXPECT_EQ(row[2], std::to_string(spins));
  EXPECT_EQ(row[3], std::to_string(paid));

  // One worker plays both in a row: the same spins, the same games.
  const SimOutput b = Sim(args + (dir / "b.json").string() + "' --jobs 1");
  ASSERT_EQ(b.code, 0) << b.out;
  const json docB = Json("b.json");
  ASSERT_FALSE(docB.is_discarded());
  EXPECT_EQ(Plays(docB, 9), Plays(docA, 9));
}

TEST_F(SimRunTest, WithTutorialLevelOneIsPlayedThroughItsTutorialElseItCountsAsPlayed) {
  for (const bool tutorial : {true, false}) {
    SCOPED_TRACE(tutorial ? "--tutorial" : "without --tutorial");
    const std::string file = (dir / (tutorial ? "t.json" : "n.json")).string();
    // Neither run passes --spins, so the spins expected below come from the tutorial, and without
    // it there must be none.
    const SimOutput r = Sim(std::string("--levels 1 --plays 2 --jobs 2 --seed 5 ") + (tutorial ? "--tutorial " : "") +
                            "--json '" + file + "'");
    ASSERT_EQ(r.code, 0) << r.out;
    const json doc = Json(tutorial ? "t.json" : "n.json");
    ASSERT_FALSE(doc.is_discarded());
    const std::vector<json> plays = Plays(doc, 1);
    ASSERT_EQ(plays.size(), 2u);
    for (const json& p : plays) {
      EXPECT_TRUE(p.at("outcome") == "win" || p.at("outcome") == "loss") << p.dump();
      // All eight steps, with the two spins they ask for; none when it counts as played.
      EXPECT_EQ(p.at("tutorialSteps").get<int>(), tutorial ? 8 : 0) << p.dump();
      EXPECT_EQ(p.at("spins").get<int>(), tutorial ? 2 : 0) << p.dump();
    }
  }
}

TEST_F(SimRunTest, ACrashedWorkerIsReportedAndTheOtherPlaysStillRun) {
  // Play 0 aborts its worker; play 1 runs in a new one and stops at the bound.
  const SimOutput r = Sim("--levels 1 --plays 2 --jobs 1 --max-moves-seconds 3 --crash-play 0 --json '" +
                          (dir / "c.json").string() + "'");
  // A crash makes the run exit 1, but the report is still written and keeps an entry for the lost
  // play, so both plays are found below.
  EXPECT_EQ(r.code, 1) << r.out;
  EXPECT_NE(r.out.find("level 1 play 0"), std::string::npos) << r.out;
  const json doc = Json("c.json");
  ASSERT_FALSE(doc.is_discarded());
  const std::vector<json> plays = Plays(doc, 1);
  ASSERT_EQ(plays.size(), 2u);
  EXPECT_EQ(plays[0].at("outcome"), "crashed");
  // An abort ends the process by a signal, and the note has to say so. The second play's different
  // outcome and note show that it really ran, up to its 3 simulated seconds.
  EXPECT_NE(plays[0].at("note").get<std::string>().find("signal"), std::string::npos) << plays[0].dump();
  EXPECT_EQ(plays[1].at("outcome"), "unfinished");
  EXPECT_NE(plays[1].at("note").get<std::string>().find("simulated seconds"), std::string::npos) << plays[1].dump();
}

// Wins and plays per level from a run's table, found by the header's names.
std::map<int, std::pair<int, int>> WinsByLevel(const std::string& table) {
  std::map<int, std::pair<int, int>> wins;
  std::istringstream lines(table);
  std::string line;
  std::getline(lines, line);
  const std::vector<std::string> header = Split(line);
  const auto column = [&header](const char* name) {
    // The name must be in the header: for an unknown one find returns the end, and the index would
    // lie one past the last cell of a row.
    return std::size_t(std::find(header.begin(), header.end(), name) - header.begin());
  };
  const std::size_t level = column("level");
  const std::size_t plays = column("plays");
  const std::size_t rate = column("win%");
  while (std::getline(lines, line)) {
    const std::vector<std::string> row = Split(line);
    // Rows have as many words as the header, so the first line of another shape ends the table.
    if (row.size() != header.size() || row[0] == "total:") break;
    const int n = std::stoi(row[plays]);
    // The table prints a rounded rate, so the wins are worked back from it. For 5 wins in 16
    // plays, 31.25 %, a printed 31.2 gives 31.2 * 16 / 100 = 4.992, which lround turns into 5
    // where plain truncation would give 4.
    wins[std::stoi(row[level])] = {int(std::lround(std::stod(row[rate]) * n / 100.0)), n};
  }
  return wins;
}

TEST_F(SimRunTest, SkippingWaitsAgreesWithFrameByFrameOnWinRates) {
  // Levels that neither player always wins nor always loses. Per level, a
  // two-proportion z test (pooled): |z| above 3.29 (two-sided p < 0.001) would
  // say the modes play differently.
  const std::string args = "--levels 6,11,17,21,24 --plays 16 --jobs 4 --seed 11";
  // Both runs share the seed, but the modes are not expected to play the same games, so rates are
  // compared and not results.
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
    // An example: 4 of 16 against 10 of 16 gives a pooled rate of 14 / 32 = 0.4375, an error of
    // about 0.175 and z of about -2.14, which passes. 2 of 16 against 12 of 16 has the same pooled
    // rate but z of about -3.56, which fails.
    const double pooled = double(winsA + winsB) / double(playsA + playsB);
    const double se = std::sqrt(pooled * (1.0 - pooled) * (1.0 / playsA + 1.0 / playsB));
    // The error is 0 when both modes won every play or lost every play. The rates are then equal
    // and 0 is the right answer, while dividing would give NaN and fail the check below.
    const double z = se > 0.0 ? (double(winsA) / playsA - double(winsB) / playsB) / se : 0.0;
    EXPECT_LT(std::fabs(z), 3.29) << "level " << level << ": " << winsA << "/" << playsA << " against " << winsB << "/"
                                  << playsB;
  }
  // The frames it skipped: far fewer run.
  const std::regex frames(R"(total: \d+ plays, (\d+) frames)");
  std::smatch ma;
  std::smatch mb;
  ASSERT_TRUE(std::regex_search(fast.out, ma, frames)) << fast.out;
  ASSERT_TRUE(std::regex_search(slow.out, mb, frames)) << slow.out;
  // Skipping has to save more than three quarters of the frames, which would show if waits were
  // silently run again.
  EXPECT_LT(std::stol(ma[1]) * 4, std::stol(mb[1]));
}

// A play that would run on without end is cut at a bound that holds whatever
// the clock does, named in its note; the run then exits 1 as for any play that
// neither won nor lost.
TEST_F(SimRunTest, APlayBeyondTheMoveOrFrameBoundEndsUnfinishedAndTheRunSaysSo) {
  struct Case {
    const char* flags;
    const char* note;
  };
  const Case cases[] = {
      {"--max-moves 2", "after 2 moves"},
      {"--max-frames 40", "after 40 frames"},
  };
  for (const Case& c : cases) {
    const SimOutput r = Sim(std::string("--levels 3 --plays 1 --jobs 1 ") + c.flags + " --json '" +
                            (dir / "bound.json").string() + "'");
    EXPECT_EQ(r.code, 1) << c.flags << "\n" << r.out;
    EXPECT_NE(r.out.find("unfinished"), std::string::npos) << c.flags << "\n" << r.out;
    // Even a play that was cut off has its entry in the report.
    const std::vector<json> plays = Plays(Json("bound.json"), 3);
    ASSERT_EQ(plays.size(), 1u) << c.flags;
    EXPECT_EQ(plays[0].at("outcome"), "unfinished") << c.flags;
    EXPECT_NE(plays[0].at("note").get<std::string>().find(c.note), std::string::npos) << plays[0].dump();
    // The exact count is checked for the move bound alone; a bound on frames says nothing about
    // how many moves were made.
    if (std::string(c.flags).find("moves") != std::string::npos) {
      EXPECT_EQ(plays[0].at("moves"), 2);
    }
  }
}

TEST_F(SimRunTest, ABoardThatNeverOffersAMoveIsReportedAsStuck) {
  // Nothing but unbreakable blocks: no swap, no colour bomb, nothing to regenerate.
  json level = {{"id", 1},
                {"width", 3},
                {"height", 3},
                {"tiles", json::array()},
                {"limitType", "Moves"},
                {"limit", 10},
                {"goals", json::array({{{"$type", "Tessel.Game.Common.ReachScoreGoal"}, {"score", 100}}})},
                {"availableColors", {"Blue", "Green", "Red"}},
                {"score1", 100},
                {"score2", 200},
                {"score3", 300},
                {"awardSpecialCandies", false},
                {"awardedSpecialCandyType", "Striped"},
                {"collectableChance", 0},
                {"availableBoosters", {{"Lollipop", false}, {"Bomb", false}, {"Switch", false}, {"ColorBomb", false}}}};
  // The 3 by 3 board needs nine tiles, one for each cell.
  for (int i = 0; i < 9; ++i) {
    level["tiles"].push_back(
        {{"$type", "Tessel.Game.Common.SpecialBlockTile"}, {"elementType", "None"}, {"type", "Unbreakable"}});
  }
  // The level goes in under number 1, and the run below gets the returned folder through
  // --resources, so its --levels 1 loads this board.
  const std::filesystem::path resources = engine::testing::ResourcesWithLevel(dir, 1, level.dump(1));
  const SimOutput r = Sim("--levels 1 --plays 1 --jobs 1 --resources '" + resources.string() + "' --json '" +
                          (dir / "stuck.json").string() + "'");
  EXPECT_EQ(r.code, 1) << r.out;
  const std::vector<json> plays = Plays(Json("stuck.json"), 1);
  ASSERT_EQ(plays.size(), 1u);
  EXPECT_EQ(plays[0].at("outcome"), "unfinished");
  // The note tells this ending from the other bounds, which also leave a play unfinished.
  EXPECT_NE(plays[0].at("note").get<std::string>().find("stuck: no move"), std::string::npos) << plays[0].dump();
  EXPECT_LT(plays[0].at("simSeconds").get<double>(), 300.0) << "long before the time bound";
}

// Plays of the ice levels that once never ended: their boards came to offer no
// move but a colour bomb beside a candy under ice, which the swap input refuses,
// and the hint took that for a move, so the board never regenerated.
TEST_F(SimRunTest, TheIceLevelsPlaysThatOnceNeverEndedEndInAWinOrALoss) {
  struct Case {
    int level;
    // Kept as text since it goes onto the command line unchanged; three of the four values are too
    // large for a signed 64-bit number.
    const char* seed;
  };
  const Case cases[] = {
      {99, "11401947201953765267"},
      {99, "797755805232992192"},
      {99, "14132026416121467841"},
      {100, "14643232269723457288"},
  };
  for (const Case& c : cases) {
    // The seed is given to the play directly and not derived from a run's seed, which is how a
    // single play is repeated. No --plays is passed, and the report must still hold exactly one.
    const SimOutput r = Sim("--levels " + std::to_string(c.level) + " --play-seed " + c.seed + " --json '" +
                            (dir / "ice.json").string() + "'");
    EXPECT_EQ(r.code, 0) << c.seed << "\n" << r.out;
    const std::vector<json> plays = Plays(Json("ice.json"), c.level);
    ASSERT_EQ(plays.size(), 1u) << c.seed;
    EXPECT_TRUE(plays[0].at("outcome") == "win" || plays[0].at("outcome") == "loss") << plays[0].dump();
  }
}

TEST_F(SimRunTest, BadFlagsAndMissingLevelsStopBeforeAnyPlay) {
  for (const char* args : {"--levels 0", "--levels 9999", "--resources /nonexistent/folder", "--plays"}) {
    const SimOutput r = Sim(args);
    // Code 2 means the run was refused, apart from 1, which the tests above expect when a play
    // crashed or stayed unfinished.
    EXPECT_EQ(r.code, 2) << args;
    // Nothing may reach stdout, not even the table's header, so a reader of the output never finds
    // the start of a table for a run that did not happen.
    EXPECT_EQ(r.out, "") << args;
  }
}

}  // namespace
