// Replays: recorded in a scripted play, played back to the same board, score
// and ending, by the library and by both executables.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/replay/replay.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "engine/render/screen.h"
#include "engine/testing/headless_world.h"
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

}  // namespace
