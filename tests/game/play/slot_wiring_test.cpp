// The slot machine inside the in-level scene: won spins bring it in, while it
// shows a result to complete the pointer drives its reels and not the board,
// a goal it pays can win the level, and a timed level's clock waits while it is in.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <optional>
#include <vector>

#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "engine/storage/prefs.h"
#include "game/board/level.h"
#include "game/board/tile.h"
#include "game/core/game_config_manager.h"
#include "game/core/pref_keys.h"
#include "game/play/end_game_popup.h"
#include "game/slotmachine/slot_machine_manager.h"
#include "game/slotmachine/slot_machine_slot.h"
#include "game/slotmachine/spins_manager.h"
#include "engine/ui/text.h"
#include "tests/game/play/play_fixture.h"

namespace play_test {
namespace {

using SlotMachine::SlotMachineManager;
using SlotMachine::Configuration::SlotTileDataRef;
using Tessel::Game::Common::CandyTile;
using Tessel::Game::Common::CandyType;
using Tessel::Game::Common::Tile;

class SlotWiringTest : public PlayTest {
 protected:
  // Draw order decides which of the overlapping tiles a press hits: the reels
  // are drawn over the board.
  SlotWiringTest() { hw.world().AddSystem(&render); }
  ~SlotWiringTest() override { hw.world().RemoveSystem(&render); }

  // A moves level (not level 1: there the tutorial opens the machine) whose
  // only goal is three red candies.
  void OpenLevel() {
    WriteLevel({.id = 4, .goals = "[" + CollectCandyGoal("Red", 3) + "]"});
    OpenAndStart(4);
    slot = hw.world().FindObjectOfType<SlotMachineManager>();
    ASSERT_NE(slot, nullptr);
    slot->spinTimeRange = {0.5f, 0.5f};
    slot->spinSlotDelay = 0.1f;
    slot->winSlotDelay = 0.2f;
    engine::Prefs::SetInt(Tessel::Game::Common::PrefKeys::kNumSlotMachineSpins, 100);
  }

  // Spins won on the board: its next frame of input slides the machine in.
  void WinSpinsAndShow() {
    board->AddSpinsWin(1);
    Frame();
    ASSERT_TRUE(slot->IsShown());
    RunFor(slot->showAnimationTime + 0.1);
  }

  SlotTileDataRef Entry(std::size_t reel, int index) {
    for (const SlotTileDataRef& e : slot->slots.at(reel)->SlotTileDatas()) {
      if (e->Index == index) return e;
    }
    return nullptr;
  }

  // A red win that waits for the player: reel 3 shows the red tile below the line.
  void SpinRedSwipeWin() {
    std::shared_ptr<Tessel::Game::Common::LevelTile> red;
    for (const auto& entry : slot->PossibleTiles()) {
      const auto* candy = dynamic_cast<const CandyTile*>(entry.Tile.get());
      if (candy != nullptr && candy->type == CandyType::RedCandy) red = entry.Tile;
    }
    ASSERT_NE(red, nullptr) << "the red goal is one of the reels' tiles";
    slot->SetWinningTileOverride(red);
    slot->SetIsSwipeResultOverride(true);
    slot->SetSwipeResultSlotIndexOverride(3);
    slot->SetSwipeResultTopOverride(false);
    // The row above is drawn freely; a red one there would complete the line as well.
    do {
      slot->Spin();
      ASSERT_TRUE(hw.RunUntil([this] { return slot->IsResultReady(); }, 10.0));
    } while (Entry(3, -1)->LevelTile == red);
    ASSERT_EQ(Entry(3, 1)->LevelTile, red);
  }

  engine::Vec2 ScreenOf(const Tile* tile) const {
    return engine::Camera::Main()->WorldToScreen(tile->Object().Position());
  }

  // Every tile stands on its cell, wherever the board is now.
  void ExpectTilesOnTheirCells() {
    for (int i = 0; i < board->Width() * board->Height(); ++i) {
      const engine::SceneObject* t = board->GetTile(i % board->Width(), i / board->Width());
      if (t == nullptr) continue;
      EXPECT_NEAR(t->Position().x, board->CellPosition(i).x, 1e-3f) << "cell " << i;
      EXPECT_NEAR(t->Position().y, board->CellPosition(i).y, 1e-3f) << "cell " << i;
    }
  }

  engine::RenderSystem render{nullptr};
  SlotMachineManager* slot = nullptr;
};

TEST_F(SlotWiringTest, TheBoardSlidesClearOfThePanelAndBack) {
  OpenLevel();
  const float home = board->Object().LocalPosition().y;
  WinSpinsAndShow();
  EXPECT_LT(board->Object().LocalPosition().y, home) << "the machine pushes the board down";
  const std::optional<float> panelBottom = slot->ShownPanelBottom();
  ASSERT_TRUE(panelBottom.has_value());
  const engine::Camera* camera = engine::Camera::Main();
  const float boardTop =
      camera->WorldToScreen(board->CellPosition(0)).y - board->tileH * 0.5f * camera->PixelsPerUnit();
  const bool clear = boardTop >= *panelBottom - 1.0f;
  const bool fullSlide = board->Object().LocalPosition().y <= home - 3.0f * board->tileH + 1e-3f;
  EXPECT_TRUE(clear || fullSlide) << "the top row clears the panel unless the board went down three rows";
  ExpectTilesOnTheirCells();

  slot->Show(false);
  RunFor(slot->showAnimationTime + 0.1);
  EXPECT_FLOAT_EQ(board->Object().LocalPosition().y, home);
  ExpectTilesOnTheirCells();
}

TEST_F(SlotWiringTest, AMoveMadeWhileTheBoardSlidesBackLandsOnItsCells) {
  // Swapping the first two candies of the second row lines up three reds in
  // the first column.
  WriteLevel({.id = 4, .grid = {"R G B Y O", "G R Y O B", "R B O G Y", "B Y G R O", "Y O R B G"}});
  OpenAndStart(4);
  slot = hw.world().FindObjectOfType<SlotMachineManager>();
  ASSERT_NE(slot, nullptr);
  const float home = board->Object().LocalPosition().y;
  WinSpinsAndShow();
  slot->Show(false);
  Frame();
  ASSERT_FALSE(slot->IsShown());
  const int movesBefore = board->currentLimit;
  Swipe(0, 1, 1, 1);
  ASSERT_TRUE(slot->IsSliding()) << "the move starts before the board is home";
  RunFor(4.0);
  EXPECT_EQ(board->currentLimit, movesBefore - 1);
  EXPECT_FLOAT_EQ(board->Object().LocalPosition().y, home);
  ExpectTilesOnTheirCells();
}

TEST_F(SlotWiringTest, WonSpinsBringTheMachineInAndItsDragPaysAGoalThatWinsTheLevel) {
  OpenLevel();
  ASSERT_FALSE(slot->IsShown());
  EXPECT_EQ(slot->gameBoard.Get(), board) << "the board built the reels for its level";
  WinSpinsAndShow();
  SpinRedSwipeWin();

  const int movesBefore = board->currentLimit;
  const std::vector<engine::ObjectHandle> cellsBefore = [this] {
    std::vector<engine::ObjectHandle> cells;
    for (int i = 0; i < board->Width() * board->Height(); ++i) {
      engine::SceneObject* t = board->GetTile(i % board->Width(), i / board->Width());
      cells.push_back(t != nullptr ? t->Handle() : engine::ObjectHandle{});
    }
    return cells;
  }();

  // Drag the red tile up into the line.
  Tile* offLine = Entry(3, 1)->CurrentTile.Get();
  Tile* middle = Entry(3, 0)->CurrentTile.Get();
  ASSERT_NE(offLine, nullptr);
  ASSERT_NE(middle, nullptr);
  const engine::Vec2 from = ScreenOf(offLine);
  const engine::Vec2 to = ScreenOf(middle);
  hw.PointerDown(from);
  Frame();
  for (int i = 1; i <= 4; ++i) {
    hw.PointerMove(engine::Vec2::Lerp(from, to, float(i) / 4.0f));
    Frame();
  }
  EXPECT_EQ(Entry(3, 0)->CurrentTile.Get(), offLine) << "the reel took the drag";
  EXPECT_FALSE(slot->IsResultReady());
  EXPECT_FALSE(board->drag) << "the board never saw the press";
  EXPECT_EQ(board->selectedTile.Get(), nullptr);
  hw.PointerUp(to);
  Frame();

  // Four reels of red pay four red candies: the goal of three is met and the level is won.
  ASSERT_TRUE(hw.RunUntil([this] { return scene->gameFinished; }, 10.0));
  EXPECT_EQ(board->currentLimit, movesBefore) << "no move was made on the board";
  for (int i = 0; i < board->Width() * board->Height(); ++i) {
    engine::SceneObject* t = board->GetTile(i % board->Width(), i / board->Width());
    EXPECT_EQ(t != nullptr ? t->Handle() : engine::ObjectHandle{}, cellsBefore[std::size_t(i)]) << "cell " << i;
  }
  EXPECT_FALSE(slot->IsShown()) << "the won level sends the machine away";
  ASSERT_TRUE(hw.RunUntil([this] { return TopPopup<Tessel::Game::Popups::WinPopup>() != nullptr; }, 5.0));
}

TEST_F(SlotWiringTest, WhileTheReelsSpinThePointerReachesNeitherReelsNorBoard) {
  OpenLevel();
  WinSpinsAndShow();
  slot->Spin();
  Frame();
  ASSERT_FALSE(slot->IsResultReady());
  // A press on a board cell.
  const engine::Vec2 cell =
      engine::Camera::Main()->WorldToScreen(board->CellPosition(static_cast<int>(board->tilePositions.size()) - 1));
  hw.PointerDown(cell);
  Frame();
  EXPECT_FALSE(board->drag);
  EXPECT_EQ(board->selectedTile.Get(), nullptr);
  hw.PointerUp(cell);
  Frame();
}

TEST_F(SlotWiringTest, ATimedLevelsClockWaitsWhileTheMachineIsIn) {
  WriteLevel({.id = 5, .limitType = "Time", .limit = 60});
  OpenAndStart(5);
  slot = hw.world().FindObjectOfType<SlotMachineManager>();
  ASSERT_NE(slot, nullptr);
  WinSpinsAndShow();
  const int shownAt = board->currentLimit;
  RunFor(3.0);
  EXPECT_EQ(board->currentLimit, shownAt) << "no time runs while the machine is in";

  slot->Show(false);
  RunFor(slot->showAnimationTime + 0.1);
  EXPECT_LT(board->currentLimit, shownAt) << "the clock runs again once it has gone";
  ASSERT_TRUE(board->HasCountdownTask());
}

// A new player's first level: the counter reads the balance the root object
// stores for them, not a 0 read before it was written.
TEST_F(SlotWiringTest, TheFirstSessionsCounterReadsTheStartingBalance) {
  ASSERT_FALSE(engine::Prefs::HasKey(Tessel::Game::Common::PrefKeys::kNumSlotMachineSpins));
  {
    const std::filesystem::path file = resources / "game_configuration.json";
    std::ifstream in(file);
    std::string config((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    config.insert(config.find('{') + 1, R"("slotMachineMaxSpins": 10, )");
    std::ofstream(file) << config;
    ::Game::GameConfigManager::ResetInstance();
  }
  WriteLevel({.id = 4, .goals = "[" + CollectCandyGoal("Red", 3) + "]"});
  OpenAndStart(4);
  auto* slot = hw.world().FindObjectOfType<SlotMachineManager>();
  ASSERT_NE(slot, nullptr);
  SlotMachine::Spins::SpinsManager* counter = slot->spinsManager.Get();
  ASSERT_NE(counter, nullptr);
  EXPECT_EQ(engine::Prefs::GetInt(Tessel::Game::Common::PrefKeys::kNumSlotMachineSpins), 10);
  EXPECT_EQ(counter->numSpinsText->text, "10/10 SPINS");
  if (engine::Text* main = counter->spinsTextFieldInMainGame.Get()) {
    EXPECT_EQ(main->text, "10");
  }
}

}  // namespace
}  // namespace play_test
