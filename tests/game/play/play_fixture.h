// The in-level scene in a headless world, for the level-flow tests: a resource
// folder of its own (the shipped art, sounds and fonts, plus the test's levels
// and a configuration with fixed prices), the real "GameScene" with its board,
// display and popups, recorded sounds and analytics, and a scripted pointer
// that clicks buttons where they are drawn.
//
// Levels are written as a few fields; the board is a field of random candies,
// so nothing matches until a test changes the state by hand (moves come from
// the board's swap input, which these tests stand in for).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/world.h"
#include "engine/platform/analytics_service.h"
#include "engine/testing/headless_world.h"
#include "game/board/game_board.h"
#include "game/core/popup.h"
#include "game/play/game_scene.h"
#include "game/play/game_ui.h"
#include "tests/game/core/scene_test_support.h"

namespace play_test {

using Tessel::Game::Scenes::GameScene;
using scene_test::TextOf;

struct LevelSpec {
  int id = 1;
  int width = 5;
  int height = 5;
  std::string limitType = "Moves";
  int limit = 20;
  // JSON array of goals, e.g. R"([{"$type": "Tessel.Game.Common.ReachScoreGoal", "score": 100}])".
  std::string goals = "[]";
  int score1 = 1000;
  int score2 = 2000;
  int score3 = 3000;
  bool awardSpecialCandies = false;
  // Rows of candy letters from the top (R G B Y O P, ? random), spaces between;
  // empty: a width x height field of random candies.
  std::vector<std::string> grid = {};
};

// The configuration's prices in these tests.
inline constexpr int kNumExtraMoves = 5;
inline constexpr int kExtraMovesCost = 120;
inline constexpr int kExtraMovesCostIncrement = 60;
inline constexpr int kNumExtraTime = 15;
inline constexpr int kExtraTimeCost = 100;
inline constexpr int kExtraTimeCostIncrement = 50;
inline constexpr int kInitialCoins = 500;
inline constexpr int kMaxLives = 5;

[[nodiscard]] std::string CollectCandyGoal(std::string_view color, int amount);
[[nodiscard]] std::string ScoreGoal(int score);

class PlayTest : public ::testing::Test {
 protected:
  PlayTest();
  ~PlayTest() override;

  void WriteLevel(const LevelSpec& spec);
  // Loads "GameScene" on level `id` and runs its first frame.
  void Open(int id);
  // Opens the level and runs until play has started (the goals popup gone).
  void OpenAndStart(int id);

  void Frame(int n = 1) { hw.RunFrames(n); }
  void RunFor(double seconds) { hw.RunFor(seconds); }

  // Presses and releases the pointer over the object's rectangle, then waits
  // for the button's delayed action.
  void Click(engine::SceneObject* object) { scene_test::Click(hw, object); }
  // The object named `path` ("Panel/Button") under the topmost popup; fails the
  // test when there is none.
  engine::SceneObject* InPopup(std::string_view path) { return scene_test::InPopup(scene, path); }
  // The topmost popup's component of type T, or nullptr.
  template <class T>
  T* TopPopup() {
    engine::SceneObject* top = scene->CurrentPopup();
    return top != nullptr ? top->GetComponent<T>() : nullptr;
  }
  // Sound plays recorded since the last ClearSounds.
  [[nodiscard]] int Played(std::string_view sound) const;
  void ClearSounds();
  [[nodiscard]] std::vector<std::string> EventNames() const;

  // Lets the scene's settled-board test run as the board would after a move.
  bool SettleAndCheck();
  // Drags the finger from cell (x1, y1) to cell (x2, y2) of the board.
  void Swipe(int x1, int y1, int x2, int y2);

  engine::testing::HeadlessWorld hw;
  engine::RecordingAnalyticsSink analytics;
  engine::ScopedAnalyticsSink analyticsScope{&analytics};
  std::filesystem::path resources;
  std::filesystem::path previousRoot;
  GameScene* scene = nullptr;
  Tessel::Game::Common::GameBoard* board = nullptr;
  Tessel::Game::UI::GameUi* ui = nullptr;
};

}  // namespace play_test
