// The slot machine tests' world: a headless world (manual 60 fps clock, seeded
// random, fresh data folder, recorded sounds) with a 1080 x 1920 screen and a
// canvas at scale 1, the root object with a configuration the test may tune,
// the sound manager, a camera, a board with its pools, and the slot machine
// built from its template and wired to probes that record what it tells the
// scene. An input router calls HandleInput as the game scene would.
//
// Levels are small text grids (one token a cell, rows from the top): r g b o p y
// for candies, ? for a random candy; goals and boosters are given beside them.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "engine/testing/headless_world.h"
#include "engine/testing/log_capture.h"
#include "engine/ui/canvas.h"
#include "game/board/board_links.h"
#include "game/board/game_board.h"
#include "game/board/level.h"
#include "game/board/tile.h"
#include "game/board/tile_pool.h"
#include "game/core/base_scene.h"
#include "game/core/game_configuration.h"
#include "game/core/popup.h"
#include "game/slotmachine/slot_machine_manager.h"
#include "game/slotmachine/spins_manager.h"

namespace slot_test {

using namespace Tessel::Game::Common;
using SlotMachine::LevelTileRef;
using SlotMachine::SlotMachineManager;
using SlotMachine::Configuration::SlotMachineSlot;
using SlotMachine::Configuration::SlotTileConfiguration;
using SlotMachine::Configuration::SlotTileDataRef;

using engine::testing::LogCapture;

// --- level tiles by name --------------------------------------------------------
[[nodiscard]] LevelTileRef Candy(CandyType type);
[[nodiscard]] LevelTileRef Special(SpecialCandyType type);
[[nodiscard]] LevelTileRef Block(SpecialBlockType type);
[[nodiscard]] LevelTileRef Fruit(CollectableType type);
[[nodiscard]] LevelTileRef Element(ElementType type);
[[nodiscard]] LevelTileRef Booster(BoosterType type);
// "r" red candy, "b" blue, "g" green, "o" orange, "p" purple, "y" yellow,
// "K" cherry, "W" watermelon, "M" marshmallow, "h" honey, "i" ice, "L" lollipop,
// "B" bomb booster; "?" random candy.
[[nodiscard]] LevelTileRef TileOf(std::string_view token);
// A short name of what a level tile is, in the letters above ("r", "K", "L", ...).
[[nodiscard]] std::string NameOf(const LevelTile* tile);
// A short name of what a live tile is.
[[nodiscard]] std::string NameOf(const Tile* tile);

// Goals.
[[nodiscard]] std::shared_ptr<Goal> CollectCandies(CandyColor color, int amount);
[[nodiscard]] std::shared_ptr<Goal> CollectElements(ElementType element, int amount);
[[nodiscard]] std::shared_ptr<Goal> CollectBlocks(SpecialBlockType block, int amount);
[[nodiscard]] std::shared_ptr<Goal> CollectFruit(CollectableType type, int amount);
[[nodiscard]] std::shared_ptr<Goal> ReachScore(int score);

// A level from a grid of candy letters (space separated, rows by "/" or newlines).
[[nodiscard]] std::shared_ptr<Level> LevelFromGrid(std::string_view grid, std::vector<std::shared_ptr<Goal>> goals = {},
                                                   std::map<BoosterType, bool> boosters = {});

// What the board asks of the scene around it, recorded.
class BoardProbe : public engine::Component, public GameSceneLink, public GameUiLink, public BoosterBarLink {
 public:
  void SetLimitType(LimitType) override {}
  void SetLimit(int) override {}
  void SetLimit(const std::string&) override {}
  void SetGoals(const std::vector<std::shared_ptr<Goal>>&, bool) override {}
  void InitializeProgressBar(int, int, int) override {}
  void SetScore(int) override {}
  void SetProgressBar(int) override {}
  void UpdateGoals(const GameState&) override { ++updateGoals; }
  void SetData(const std::map<BoosterType, bool>&) override { ++boosterBarRefreshes; }
  int updateGoals = 0;
  int boosterBarRefreshes = 0;
};

// What the slot machine asks of the game scene, recorded.
class SceneProbe : public engine::Component,
                   public SlotMachine::SlotMachineSceneLink,
                   public SlotMachine::SlotMachineAnalyticsLink {
 public:
  // Ends the level when every goal of the board's level is met.
  bool CheckEndGame() override;
  void SlotEnterCount(int level) override { calls.push_back("SlotEnterCount " + std::to_string(level)); }
  void SlotSpinCount(int level) override { calls.push_back("SlotSpinCount " + std::to_string(level)); }
  void SlotProfitSum(int level, int profit) override {
    calls.push_back("SlotProfitSum " + std::to_string(level) + " " + std::to_string(profit));
  }
  void SlotBoosterWinCount(int level, std::string_view key) override {
    calls.push_back("SlotBoosterWinCount " + std::to_string(level) + " " + std::string(key));
  }
  [[nodiscard]] int Count(std::string_view prefix) const;

  engine::Ref<GameBoard> board;
  int endChecks = 0;
  bool ended = false;
  std::vector<std::string> calls;
};

// Calls HandleInput each frame while the slot machine takes the pointer.
class InputRouter : public engine::Component {
 public:
  engine::Ref<SlotMachineManager> slot;

 protected:
  void Update() override;
};

class SlotTest : public ::testing::Test {
 protected:
  explicit SlotTest(std::uint64_t seed = 1234);
  ~SlotTest() override;

  engine::World& world() { return hw.world(); }
  // Builds the level on the board; the board rebuilds the slot machine for it.
  GameBoard& Build(std::shared_ptr<Level> level);
  GameBoard& Build(std::string_view grid, std::vector<std::shared_ptr<Goal>> goals = {},
                   std::map<BoosterType, bool> boosters = {});
  // Slides the panel in and waits for it to settle.
  void ShowSlot();
  // Spins and waits until the spin's outcome was evaluated; false on a timeout.
  bool SpinAndSettle(double maxSeconds = 20.0);
  // Waits until a win was paid.
  bool WaitForRewards(double maxSeconds = 20.0);

  [[nodiscard]] SlotMachineSlot& Reel(std::size_t i) { return *slot->slots.at(i).Get(); }
  // The entry with this Index on reel i.
  [[nodiscard]] SlotTileDataRef Entry(std::size_t reel, int index);
  // The level tiles of the middle row, left to right.
  [[nodiscard]] std::vector<LevelTileRef> MiddleRow();
  // The reels as the player sees them, top row first: "rgbL/..." per row.
  [[nodiscard]] std::string ShownRows();
  // Where a tile is on the screen (pixels, y down).
  [[nodiscard]] engine::Vec2 ScreenOf(const Tile* tile) const;
  void Press(engine::Vec2 p);
  void MoveTo(engine::Vec2 p);
  void Release(engine::Vec2 p);
  [[nodiscard]] int Played(std::string_view sound) const;
  [[nodiscard]] int TilesUnder(const engine::SceneObject& parent) const;

  engine::testing::HeadlessWorld hw;
  LogCapture log;
  engine::RenderSystem render{nullptr};
  std::shared_ptr<GameConfiguration> config;
  engine::Canvas* canvas = nullptr;
  engine::Camera* camera = nullptr;
  Tessel::Core::BaseScene* scene = nullptr;
  GameBoard* board = nullptr;
  TilePool* tilePool = nullptr;
  FxPool* fxPool = nullptr;
  BoardProbe* boardProbe = nullptr;
  SceneProbe* sceneProbe = nullptr;
  SlotMachineManager* slot = nullptr;
  InputRouter* router = nullptr;
  int rewardsStarted = 0;
  int rewardsFinished = 0;
  int spinsWithoutReward = 0;
};

}  // namespace slot_test
