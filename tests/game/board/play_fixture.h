// Playing on a board in tests: the board fixture plus a camera, the sound
// manager (plays recorded by the headless mixer), a small configuration (every
// tile and layer scores 10, a cherry pays 2 spins) and a driver that hands the
// pointer to the board every frame, as the game scene does.
#pragma once

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>

#include "engine/audio/audio.h"
#include "engine/core/tween.h"
#include "engine/render/camera.h"
#include "engine/render/screen.h"
#include "engine/storage/prefs.h"
#include "game/board/file_utils.h"
#include "game/board/tile.h"
#include "game/core/game_configuration.h"
#include "game/core/pref_keys.h"
#include "game/core/sound_manager.h"
#include "game/core/sound_templates.h"
#include "tests/game/board/board_fixture.h"

namespace board_test {

class InputDriver : public engine::Component {
 public:
  GameBoard* board = nullptr;

 protected:
  void Update() override {
    if (board != nullptr) board->HandleInput();
  }
};

// The scene controller's side: compliments by type, end-of-level checks, as it
// hears them from the board.
class SceneSide : public engine::Component, public GameSceneLink {
 public:
  void Listen(GameBoard& board) {
    board.BoardSettled.Subscribe([this] { ++endChecks; });
    board.TimeUp.Subscribe([this] { ++endChecks; });
    board.ComplimentEarned.Subscribe([this](Tessel::Game::UI::ComplimentType type) { compliments.push_back(type); });
  }
  std::vector<Tessel::Game::UI::ComplimentType> compliments;
  int endChecks = 0;
};

class PlayTest : public ::testing::Test {
 protected:
  PlayTest() {
    engine::Screen::SetSize(540, 960);
    engine::World& world = scene.headless.world();
    {
      engine::World::BuildScope build(world);
      engine::SceneObject* eye = world.CreateObject("Main Camera");
      eye->SetTag("MainCamera");
      eye->AddComponent<engine::Camera>();
      driver = world.CreateObject("Driver")->AddComponent<InputDriver>();
      side = scene.root->AddComponent<SceneSide>();
    }
    scene.board->gameScene = side;
    side->Listen(*scene.board);
    Tessel::Core::RegisterSoundTemplates();
    engine::Templates::Instantiate(Tessel::Core::kSoundManagerTemplate);
    engine::Prefs::SetInt(Tessel::Game::Common::PrefKeys::kSoundEnabled, 1);
    auto config = std::make_shared<GameConfiguration>();
    config->defaultTileScore = 10;
    config->scoreOverrides.clear();
    config->spinBonusFromCollectable = 2;
    scene.board->gameConfig = config;
    scene.board->ErrorMovePerformed.Subscribe([this] { ++errorMoves; });
    scene.board->SuccessMovePerformed.Subscribe([this] { ++successMoves; });
    scene.headless.RunFrames(1);
    engine::Audio::Headless()->ClearPlayed();
  }

  GameBoard& Build(std::string_view grid, const std::vector<CandyColor>& colors = kAllColors) {
    GameBoard& board = scene.Build(grid, colors);
    return board;
  }
  GameBoard& board() { return *scene.board; }
  // A shipped level from its file, built as the game loads it.
  void BuildShippedLevel(int number) {
    scene.Build(std::make_shared<Level>(Tessel::Core::FileUtils::LoadJsonFile<Level>(LevelPath(number))));
    driver->board = scene.board;
  }
  // The line swaps a player can make: both tiles may be pressed (no ice, no block).
  std::vector<GameBoard::Swap> PressableLineSwaps() {
    GameBoard& b = board();
    std::vector<GameBoard::Swap> legal;
    for (const GameBoard::Swap& swap : b.DetectPossibleSwaps()) {
      bool ok = true;
      for (engine::ObjectHandle handle : {swap.tileA, swap.tileB}) {
        const engine::SceneObject* object = handle.Get();
        const int index = object != nullptr ? b.IndexOfTile(object) : -1;
        ok = ok && index >= 0 && object->GetComponent<SpecialBlock>() == nullptr &&
             b.ElementAt(index % b.Width(), index / b.Width()) != ElementType::Ice;
      }
      if (ok) legal.push_back(swap);
    }
    return legal;
  }
  std::string Grid() { return GridOf(board()); }

  // Screen point of a cell's centre.
  engine::Vec2 ScreenOf(int x, int y) {
    const engine::Vec2 world = board().CellPosition(board().CellIndex(x, y));
    return engine::Camera::Main()->WorldToScreen(world);
  }
  // Press on one cell and drag onto another, one frame each, then release.
  void Drag(int fromX, int fromY, int toX, int toY) {
    driver->board = scene.board;
    scene.headless.PointerDown(ScreenOf(fromX, fromY));
    scene.headless.RunFrames(1);
    scene.headless.PointerMove(ScreenOf(toX, toY));
    scene.headless.RunFrames(1);
    scene.headless.PointerUp(ScreenOf(toX, toY));
    scene.headless.RunFrames(1);
  }
  // Runs until no swap, gravity pass or lock remains.
  bool Settle(double maxSeconds = 30.0) {
    GameBoard& b = board();
    return scene.headless.RunUntil(
        [&b] { return !b.currentlySwapping && !b.InputLocked() && b._applyGravityAsyncCount == 0; }, maxSeconds);
  }
  // Marks the cell's tile as the one the player dragged there.
  void Dragged(int x, int y) {
    GameBoard& b = board();
    b.lastSelectedTile = b.GetTile(x, y)->Handle();
    b.lastSelectedTileX = x;
    b.lastSelectedTileY = y;
    b.lastSelectedCandyColor = b.CandyAt(x, y)->color;
  }
  [[nodiscard]] bool HasAnyMatch() {
    GameBoard& b = board();
    return !b.horizontalMatchDetector->DetectMatches(b).empty() || !b.verticalMatchDetector->DetectMatches(b).empty();
  }
  int Played(std::string_view sound) { return engine::Audio::Headless()->CountPlayed(sound); }
  int Calls(std::string_view call) {
    int n = 0;
    for (const auto& c : scene.recorder->calls) n += c == call;
    return n;
  }
  // Every cell holds a tile whose x, y are its own, no tile is on two cells.
  void ExpectConsistent() {
    GameBoard& b = board();
    std::set<const engine::SceneObject*> seen;
    for (int y = 0; y < b.Height(); ++y) {
      for (int x = 0; x < b.Width(); ++x) {
        const engine::SceneObject* object = b.GetTile(x, y);
        if (object == nullptr) continue;
        EXPECT_TRUE(seen.insert(object).second) << "tile on two cells at " << x << "," << y;
        const Tile* tile = object->GetComponent<Tile>();
        ASSERT_NE(tile, nullptr);
        EXPECT_EQ(tile->x, x);
        EXPECT_EQ(tile->y, y);
        EXPECT_TRUE(object->ActiveInHierarchy());
        EXPECT_EQ(object->Position(), b.CellPosition(b.CellIndex(x, y)));
      }
    }
  }

  BoardScene scene;
  InputDriver* driver = nullptr;
  SceneSide* side = nullptr;
  int errorMoves = 0;
  int successMoves = 0;
};

}  // namespace board_test
