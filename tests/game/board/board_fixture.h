// Board fixtures for the board tests: a headless world with the board's
// templates and a board whose pools are initialised, and levels written as text
// grids, one token a cell, row by row from the top:
//
//   r g b o p y   plain candy: red green blue orange purple yellow
//   r- r| r+      red striped horizontal, striped vertical, wrapped (any colour)
//   *             colour bomb
//   ?             random candy
//   M C U         marshmallow, chocolate, unbreakable block
//   K W           cherry, watermelon
//   .             null entry (background, no tile)
//   _             bare LevelTile (no tile)
//   #             hole
//   :h :i :s :S   element suffix: honey, ice, syrup, double syrup ("r:i", "_:h")
//
// GridOf writes a built board back in the same letters ("." for an empty cell),
// so a test compares what the board holds with what it expects.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/world.h"
#include "engine/testing/headless_world.h"
#include "game/board/game_board.h"
#include "game/board/level.h"
#include "game/board/tile_pool.h"

namespace board_test {

using namespace Tessel::Game::Common;

inline const std::vector<CandyColor> kAllColors = {CandyColor::Blue,   CandyColor::Green, CandyColor::Orange,
                                                   CandyColor::Purple, CandyColor::Red,   CandyColor::Yellow};

// A level from a grid; throws std::invalid_argument on a token it does not know.
[[nodiscard]] std::shared_ptr<Level> LevelFromGrid(std::string_view grid,
                                                   const std::vector<CandyColor>& colors = kAllColors);
// The board's tiles in the grid's letters, rows joined by "\n".
[[nodiscard]] std::string GridOf(const GameBoard& board);
// The grid with its rows trimmed and single-spaced, for comparing with GridOf.
[[nodiscard]] std::string Normalized(std::string_view grid);
// Every file in resources/Levels, by number from 1 without gaps.
[[nodiscard]] std::vector<int> ShippedLevels();
// The shipped levels a region of twenty of the map holds (1: levels 1-20, ...).
[[nodiscard]] std::vector<int> LevelsOfRegion(int region);

// Records every call the board makes to the scene around it.
class SceneRecorder : public engine::Component,
                      public GameSceneLink,
                      public GameUiLink,
                      public BoosterBarLink,
                      public SlotMachineLink {
 public:
  // The board's events that the scene decides on, recorded in line with the calls.
  void Listen(GameBoard& board) {
    board.BoardSettled.Subscribe([this] { calls.push_back("CheckEndGame"); });
    board.TimeUp.Subscribe([this] { calls.push_back("CheckEndGame"); });
    board.ComplimentEarned.Subscribe(
        [this](Tessel::Game::UI::ComplimentType) { calls.push_back("ShowComplimentText"); });
  }
  void SetLimitType(LimitType type) override { calls.push_back("SetLimitType " + EnumName(type)); }
  void SetLimit(int limit) override { calls.push_back("SetLimit " + std::to_string(limit)); }
  void SetLimit(const std::string& text) override { calls.push_back("SetLimit " + text); }
  void SetGoals(const std::vector<std::shared_ptr<Goal>>& goals, bool reset) override {
    calls.push_back("SetGoals " + std::to_string(goals.size()) + (reset ? " reset" : ""));
  }
  void InitializeProgressBar(int a, int b, int c) override {
    calls.push_back("InitializeProgressBar " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c));
  }
  void SetScore(int score) override { calls.push_back("SetScore " + std::to_string(score)); }
  void SetProgressBar(int score) override { calls.push_back("SetProgressBar " + std::to_string(score)); }
  void UpdateGoals(const GameState&) override { calls.push_back("UpdateGoals"); }
  void SetData(const std::map<BoosterType, bool>& boosters) override {
    calls.push_back("SetData " + std::to_string(boosters.size()));
  }
  void SetShowButtonsInteractive(bool interactable) override {
    calls.push_back(std::string("SetShowButtonsInteractive ") + (interactable ? "true" : "false"));
  }
  void Reset() override { calls.push_back("SlotReset"); }
  void Init(const std::vector<std::shared_ptr<Goal>>&, const std::map<BoosterType, bool>&, GameBoard*) override {
    calls.push_back("SlotInit");
  }
  void Show(bool show) override { calls.push_back(std::string("Show ") + (show ? "true" : "false")); }

  std::vector<std::string> calls;
};

// A headless world with the board's templates, a board with its two pool sets
// (initialised) and a recorder wired into every link.
class BoardScene {
 public:
  explicit BoardScene(std::uint64_t seed = 1234);
  BoardScene(const BoardScene&) = delete;
  BoardScene& operator=(const BoardScene&) = delete;

  // Builds the grid on the board and returns it.
  GameBoard& Build(std::string_view grid, const std::vector<CandyColor>& colors = kAllColors);
  GameBoard& Build(std::shared_ptr<Level> level);

  engine::testing::HeadlessWorld headless;
  engine::SceneObject* root = nullptr;
  GameBoard* board = nullptr;
  TilePool* tilePool = nullptr;
  FxPool* fxPool = nullptr;
  SceneRecorder* recorder = nullptr;
};

// The candy colour of a grid letter.
[[nodiscard]] CandyColor ColorOf(char letter);

}  // namespace board_test
