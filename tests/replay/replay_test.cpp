// Replays: recorded in a scripted play, or with the real mouse in a window,
// played back to the same board, score and ending, by the library and by both
// executables.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/replay/replay.h"
#include "engine/core/resources.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "engine/render/screen.h"
#include "engine/testing/headless_world.h"
#include "engine/testing/resource_folder.h"
#include "engine/testing/run_command.h"
#include "engine/testing/temp_folder.h"
#include "game/board/game_board.h"
#include "game/play/game_scene.h"
#include "game/play/play_scenes.h"

namespace {

using namespace tessel_replay;
using Tessel::Game::Common::GameBoard;
using Tessel::Game::Scenes::GameScene;

class ReplayTest : public ::testing::Test {
 protected:
  engine::testing::TempFolder temp{"tessel-replay-test"};
  const std::filesystem::path dir = temp.path();
};

// A scripted player: on a still board it drags the first swap the board knows,
// as a finger would, one frame each for press, move and release.
Replay RecordScriptedPlay(int level, std::uint64_t seed) {
  if (!engine::Scenes::Has(std::string(Tessel::Game::Scenes::kGameScene))) Tessel::Game::Scenes::RegisterPlayScenes();
  engine::Screen::SetSize(540, 960);
  engine::Screen::ClearSafeArea();
  Replay start;
  start.level = level;
  start.seeds = SeedsFrom(seed);
  Replay recorded;
  {
    engine::testing::HeadlessWorld hw(60, start.seeds.random);
    engine::RenderSystem render(nullptr);
    hw.world().AddSystem(&render);
    SeedProcess(start.seeds);
    GameScene::defaultLevel = level;
    hw.world().LoadScene(std::string(Tessel::Game::Scenes::kGameScene));
    {
      Session session(hw.world(), Session::Mode::Record, start);
      const auto step = [&] {
        session.BeforeStep();
        hw.world().Step();
        session.AfterStep();
      };
      for (int frame = 0; frame < 60 * 600 && !session.Ended(); ++frame) {
        step();
        GameScene* scene = hw.world().FindObjectOfType<GameScene>(true);
        GameBoard* board = scene != nullptr ? scene->gameBoard.Get() : nullptr;
        if (board == nullptr || !scene->gameStarted || scene->gameFinished || scene->AnyPopupOpen() ||
            board->InputLocked() || board->currentlySwapping || board->_applyGravityAsyncCount != 0) {
          continue;
        }
        const std::vector<GameBoard::Swap> swaps = board->DetectPossibleSwaps();
        const engine::Camera* camera = engine::Camera::Main();
        if (swaps.empty() || camera == nullptr || !swaps[0].tileA.Get() || !swaps[0].tileB.Get()) continue;
        const engine::Vec2 a = camera->WorldToScreen(swaps[0].tileA.Get()->Position());
        const engine::Vec2 b = camera->WorldToScreen(swaps[0].tileB.Get()->Position());
        hw.world().Input().FeedDown(a);
        step();
        hw.world().Input().FeedMove(b);
        step();
        hw.world().Input().FeedUp(b);
      }
      EXPECT_TRUE(session.Ended()) << "the scripted play did not end";
      recorded = session.Result();
    }
    hw.world().RemoveSystem(&render);
  }
  return recorded;
}

TEST_F(ReplayTest, AScriptedPlayPlaysBackToTheSameBoardScoreAndEnding) {
  const Replay recorded = RecordScriptedPlay(2, 5);
  ASSERT_TRUE(recorded.ending.has_value());
  EXPECT_FALSE(recorded.inputs.empty());
  EXPECT_GT(recorded.ending->moves, 0);
  EXPECT_FALSE(recorded.ending->board.empty());

  // Through a file and back.
  const std::string path = (dir / "play.replay.json").string();
  std::string error;
  ASSERT_TRUE(WriteReplay(path, recorded, error)) << error;
  Replay read;
  ASSERT_TRUE(ReadReplay(path, read, error)) << error;
  EXPECT_EQ(read.inputs, recorded.inputs);
  ASSERT_TRUE(read.ending.has_value());
  EXPECT_EQ(*read.ending, *recorded.ending);

  const std::optional<Ending> again = PlayHeadless(read, error);
  ASSERT_TRUE(again.has_value()) << error;
  EXPECT_EQ(*again, *recorded.ending) << DescribeDifference(*recorded.ending, again);

  // Another seed under the same inputs is another game.
  Replay other = read;
  other.seeds = SeedsFrom(6);
  const std::optional<Ending> differs = PlayHeadless(other, error);
  EXPECT_TRUE(!differs || *differs != *recorded.ending);
}

TEST_F(ReplayTest, FilesThatAreNotReplaysAreRefusedWithTheirFault) {
  struct Case {
    const char* what;
    const char* text;
    const char* words;
  };
  const Case cases[] = {
      {"not JSON", "{", "not a replay"},
      {"another format", R"({"format": "other"})", "not a replay"},
      {"a later version", R"({"format": "tessel-replay", "version": 9})", "/version"},
      {"no seeds", R"({"format": "tessel-replay", "version": 1, "level": 2, "fps": 60, "screen": [540, 960]})",
       "/seeds"},
      {"inputs out of order",
       R"({"format": "tessel-replay", "version": 1, "level": 2, "fps": 60, "screen": [540, 960],
           "seeds": {"random": 1, "shuffle": 2, "slot": 3}, "inputs": [[9, "down", 1, 1], [3, "up", 1, 1]]})",
       "/inputs/1"},
      {"an unknown input", R"({"format": "tessel-replay", "version": 1, "level": 2, "fps": 60, "screen": [540, 960],
           "seeds": {"random": 1, "shuffle": 2, "slot": 3}, "inputs": [[9, "tap", 1, 1]]})",
       "/inputs/0"},
      {"a level of 0", R"({"format": "tessel-replay", "version": 1, "level": 0, "fps": 60, "screen": [540, 960],
           "seeds": {"random": 1, "shuffle": 2, "slot": 3}, "inputs": []})",
       "out of range"},
  };
  for (const Case& c : cases) {
    const std::string path = (dir / "bad.json").string();
    std::ofstream(path) << c.text;
    Replay r;
    std::string error;
    EXPECT_FALSE(ReadReplay(path, r, error)) << c.what;
    EXPECT_NE(error.find(c.words), std::string::npos) << c.what << ": " << error;
  }
  Replay r;
  std::string error;
  EXPECT_FALSE(ReadReplay((dir / "missing.json").string(), r, error));
}

// Runs a command; its exit code and stdout.
std::pair<int, std::string> Shell(const std::string& command) {
  return engine::testing::RunCommand(command + " 2>/dev/null");
}

TEST_F(ReplayTest, TheSimulatorRecordsAPlayAndTheGamePlaysItBackHeadlessAndInAWindow) {
  const std::string file = (dir / "sim.replay.json").string();
  const std::string sim = std::string("'") + TESSEL_SIM_PATH + "'";
  const std::string game = std::string("SDL_AUDIODRIVER=dummy '") + TESSEL_GAME_PATH + "'";
  const auto recorded = Shell(sim + " --levels 2 --play-seed 77 --record '" + file + "'");
  ASSERT_EQ(recorded.first, 0) << recorded.second;
  EXPECT_NE(recorded.second.find("replay written to"), std::string::npos) << recorded.second;

  const auto simBack = Shell(sim + " --replay '" + file + "'");
  EXPECT_EQ(simBack.first, 0) << simBack.second;
  EXPECT_NE(simBack.second.find("the same ending"), std::string::npos) << simBack.second;

  const auto headless = Shell(game + " --headless --replay '" + file + "'");
  EXPECT_EQ(headless.first, 0) << headless.second;
  EXPECT_NE(headless.second.find("the same ending"), std::string::npos) << headless.second;

  if (std::getenv("DISPLAY") != nullptr) {
    // Paced at 600 frames a second: the same frames, ten times as fast.
    const auto window = Shell(game + " --software --fps 600 --replay '" + file + "'");
    EXPECT_EQ(window.first, 0) << window.second;
    EXPECT_NE(window.second.find("the same ending"), std::string::npos) << window.second;
  }

  // A replay whose inputs were cut short does not come to the recorded end.
  Replay cut;
  std::string error;
  ASSERT_TRUE(ReadReplay(file, cut, error)) << error;
  cut.inputs.resize(cut.inputs.size() / 2);
  const std::string cutFile = (dir / "cut.replay.json").string();
  ASSERT_TRUE(WriteReplay(cutFile, cut, error)) << error;
  const auto differs = Shell(sim + " --replay '" + cutFile + "'");
  EXPECT_EQ(differs.first, 1) << differs.second;
  EXPECT_EQ(Shell(sim + " --replay '" + (dir / "none.json").string() + "'").first, 2);
  EXPECT_EQ(Shell(sim + " --levels 2 --record '" + file + "'").first, 2) << "--record without --play-seed";
}

// A child process with its output in a file, ended with SIGTERM when it goes out
// of scope. `env` entries ("NAME=value") are laid over this process's own; the
// child does not get `closeFd` (the read end of Xvfb's pipe).
class Child {
 public:
  Child(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& out,
        int closeFd = -1) {
    std::vector<std::string> entries = env;
    for (char** e = environ; *e != nullptr; ++e) {
      const std::string entry = *e;
      const std::string key = entry.substr(0, entry.find('=') + 1);
      const auto overridden = [&](const std::string& s) { return s.rfind(key, 0) == 0; };
      if (std::none_of(env.begin(), env.end(), overridden)) entries.push_back(entry);
    }
    std::vector<char*> args;
    std::vector<char*> envp;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    for (const std::string& e : entries) envp.push_back(const_cast<char*>(e.c_str()));
    args.push_back(nullptr);
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::posix_spawn_file_actions_adddup2(&actions, 1, 2);
    if (closeFd >= 0) ::posix_spawn_file_actions_addclose(&actions, closeFd);
    if (::posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), envp.data()) != 0) pid_ = -1;
    ::posix_spawn_file_actions_destroy(&actions);
  }
  ~Child() { Stop(); }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  [[nodiscard]] bool Running() {
    if (pid_ <= 0) return false;
    if (::waitpid(pid_, &status_, WNOHANG) == pid_) pid_ = 0;
    return pid_ > 0;
  }
  void Stop() {
    if (!Running()) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, &status_, 0);
    pid_ = 0;
  }
  [[nodiscard]] pid_t Pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  int status_ = 0;
};

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A 7x7 board of fixed candies with two swaps that do not touch each other, both
// in the top rows so that what they clear refills only above the other one:
// A swaps (2,0) and (3,0) to line up three yellows, B swaps (6,0) and (6,1) for
// three reds. Five seconds on the clock end the level whatever the pointer does.
constexpr const char* kMouseBoard =
    "y y b y r r o\n"
    "o p o p o p r\n"
    "b g b g b g b\n"
    "o p o p o p o\n"
    "b g b g b g b\n"
    "o p o p o p o\n"
    "b g b g b g b\n";

std::string MouseLevelJson() {
  const std::map<char, std::string> colours = {{'b', "Blue"},   {'g', "Green"}, {'o', "Orange"},
                                               {'p', "Purple"}, {'r', "Red"},   {'y', "Yellow"}};
  nlohmann::json tiles = nlohmann::json::array();
  std::istringstream rows(kMouseBoard);
  for (std::string row; std::getline(rows, row);) {
    std::istringstream cells(row);
    for (char c; cells >> c;) {
      tiles.push_back(
          {{"$type", "Tessel.Game.Common.CandyTile"}, {"elementType", "None"}, {"type", colours.at(c) + "Candy"}});
    }
  }
  nlohmann::json level = {
      {"id", 2},
      {"width", 7},
      {"height", 7},
      {"tiles", tiles},
      {"limitType", "Time"},
      {"limit", 5},
      {"goals", {{{"$type", "Tessel.Game.Common.ReachScoreGoal"}, {"score", 5000}}}},
      {"availableColors", {"Blue", "Green", "Orange", "Purple", "Red", "Yellow"}},
      {"score1", 5000},
      {"score2", 6000},
      {"score3", 7000},
      {"awardSpecialCandies", false},
      {"awardedSpecialCandyType", "Striped"},
      {"collectableChance", 0},
      {"availableBoosters", {{"Lollipop", false}, {"Bomb", false}, {"Switch", false}, {"ColorBomb", false}}}};
  return level.dump(1);
}

// The game's resources, but with the board above as level 2.
std::filesystem::path MouseResources(const std::filesystem::path& dir) {
  return engine::testing::ResourcesWithLevel(dir, 2, MouseLevelJson());
}

struct Drag {
  engine::Vec2 from, to;
};

// Where the two swaps of the board are on a 540x960 screen, from the game's own
// layout of it; empty when the board does not offer them.
std::vector<Drag> MouseDrags(const std::filesystem::path& resources, std::string& error) {
  if (!engine::Scenes::Has(std::string(Tessel::Game::Scenes::kGameScene))) Tessel::Game::Scenes::RegisterPlayScenes();
  const std::filesystem::path shipped = engine::Resources::Root();
  engine::Resources::SetRoot(resources);
  engine::Screen::SetSize(540, 960);
  engine::Screen::ClearSafeArea();
  const Seeds seeds = SeedsFrom(3);
  std::vector<Drag> drags;
  {
    engine::testing::HeadlessWorld hw(60, seeds.random);
    engine::RenderSystem render(nullptr);
    hw.world().AddSystem(&render);
    SeedProcess(seeds);
    GameScene::defaultLevel = 2;
    hw.world().LoadScene(std::string(Tessel::Game::Scenes::kGameScene));
    GameBoard* board = nullptr;
    const bool still = hw.RunUntil(
        [&] {
          GameScene* scene = hw.world().FindObjectOfType<GameScene>(true);
          board = scene != nullptr ? scene->gameBoard.Get() : nullptr;
          return board != nullptr && scene->gameStarted && !scene->AnyPopupOpen() && !board->InputLocked() &&
                 !board->currentlySwapping && board->_applyGravityAsyncCount == 0;
        },
        30.0);
    if (!still) {
      error = "the board never took input";
    } else {
      const std::vector<GameBoard::Swap> legal = board->DetectPossibleSwaps();
      const engine::Camera* camera = engine::Camera::Main();
      const int planned[2][4] = {{2, 0, 3, 0}, {6, 0, 6, 1}};
      for (const auto& p : planned) {
        engine::SceneObject* a = board->GetTile(p[0], p[1]);
        engine::SceneObject* b = board->GetTile(p[2], p[3]);
        const bool offered = std::any_of(legal.begin(), legal.end(), [&](const GameBoard::Swap& s) {
          return (s.tileA.Get() == a && s.tileB.Get() == b) || (s.tileA.Get() == b && s.tileB.Get() == a);
        });
        if (a == nullptr || b == nullptr || camera == nullptr || !offered) {
          error = "the board does not offer the swap of (" + std::to_string(p[0]) + "," + std::to_string(p[1]) +
                  ") and (" + std::to_string(p[2]) + "," + std::to_string(p[3]) + ")";
          drags.clear();
          break;
        }
        drags.push_back({camera->WorldToScreen(a->Position()), camera->WorldToScreen(b->Position())});
      }
    }
    hw.world().RemoveSystem(&render);
  }
  engine::Resources::SetRoot(shipped);
  return drags;
}

// The game in a real window on its own X server, moved by the X pointer itself
// (xdotool), records the play; played back headless it comes to the same end.
TEST_F(ReplayTest, APlayMadeWithTheRealMouseInAWindowPlaysBackToTheSameEnd) {
  ASSERT_EQ(Shell("command -v xdotool >/dev/null && command -v Xvfb >/dev/null && echo ok").second, "ok\n")
      << "xdotool and Xvfb are needed (scripts/install-deps installs them)";
  const std::filesystem::path resources = MouseResources(dir);
  std::string error;
  const std::vector<Drag> drags = MouseDrags(resources, error);
  ASSERT_EQ(drags.size(), 2u) << error;

  // A server of its own: other window tests cannot take the pointer's events, nor
  // this one theirs. It picks a free display and writes its number to the pipe.
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  Child xvfb({"Xvfb", "-displayfd", std::to_string(pipeFds[1]), "-screen", "0", "640x1000x24", "-nolisten", "tcp"}, {},
             (dir / "xvfb.log").string(), pipeFds[0]);
  ::close(pipeFds[1]);
  std::string number;
  for (pollfd p{pipeFds[0], POLLIN, 0}; number.find('\n') == std::string::npos && ::poll(&p, 1, 60000) == 1;) {
    char c[16];
    const ssize_t n = ::read(pipeFds[0], c, sizeof c);
    if (n <= 0) break;
    number.append(c, std::size_t(n));
  }
  ::close(pipeFds[0]);
  ASSERT_NE(number.find('\n'), std::string::npos) << "Xvfb did not start: " << ReadAll(dir / "xvfb.log");
  const std::string display = ":" + number.substr(0, number.find('\n'));
  const std::string x = "DISPLAY=" + display + " ";

  const std::filesystem::path file = dir / "mouse.replay.json";
  const std::filesystem::path out = dir / "game.out";
  Child game({TESSEL_GAME_PATH, "--software", "--fps", "120", "--size", "540x960", "--resources", resources.string(),
              "--level", "2", "--seed", "3", "--record", file.string()},
             {"DISPLAY=" + display, "SDL_AUDIODRIVER=dummy"}, out.string());
  const auto window = Shell(x + "timeout 60 xdotool search --sync --onlyvisible --pid " + std::to_string(game.Pid()));
  ASSERT_EQ(window.first, 0) << "no window: " << ReadAll(out);
  const std::string id = window.second.substr(0, window.second.find('\n'));

  // Each swap in turn, again and again until the clock runs out: a drag the goals
  // popup took, or one on a swap already made, just does not count.
  const auto started = std::chrono::steady_clock::now();
  std::size_t dragsMade = 0;
  while (ReadAll(out).find("replay written to") == std::string::npos && game.Running() &&
         std::chrono::steady_clock::now() - started < std::chrono::minutes(2)) {
    const Drag& d = drags[dragsMade++ % drags.size()];
    const auto at = [&](engine::Vec2 p) {
      return "mousemove --window " + id + " " + std::to_string(int(p.x)) + " " + std::to_string(int(p.y));
    };
    (void)Shell(x + "xdotool " + at(d.from) + " mousedown 1 sleep 0.15 " + at(d.to) + " sleep 0.15 mouseup 1");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  game.Stop();
  xvfb.Stop();
  ASSERT_NE(ReadAll(out).find("replay written to"), std::string::npos) << ReadAll(out);

  Replay recorded;
  ASSERT_TRUE(ReadReplay(file.string(), recorded, error)) << error;
  ASSERT_TRUE(recorded.ending.has_value());
  EXPECT_GE(recorded.ending->moves, 1) << dragsMade << " drags made";
  // The presses are the X pointer's, at the pixels it was sent to.
  const auto pressedAt = [&](engine::Vec2 p) {
    return std::any_of(recorded.inputs.begin(), recorded.inputs.end(), [&](const Input& in) {
      return in.kind == InputKind::Down && int(in.at.x) == int(p.x) && int(in.at.y) == int(p.y);
    });
  };
  EXPECT_TRUE(pressedAt(drags[0].from) && pressedAt(drags[1].from));

  const auto back = Shell(std::string("SDL_AUDIODRIVER=dummy '") + TESSEL_GAME_PATH + "' --headless --resources '" +
                          resources.string() + "' --replay '" + file.string() + "'");
  EXPECT_EQ(back.first, 0) << back.second;
  EXPECT_NE(back.second.find("the same ending"), std::string::npos) << back.second;
}

}  // namespace
