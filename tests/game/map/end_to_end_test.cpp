// From a fresh data folder as a player goes: home, the daily bonus, the map,
// level 1, a win, back on the map where the avatar walks to level 2, and level
// 2's start; then the game starts again and the map shows the same progress.
// Only the tutorial's flag is set, so level 1 plays without its lessons.
#include <gtest/gtest.h>

#include "engine/render/camera.h"
#include "engine/storage/preference_store.h"
#include "game/board/game_board.h"
#include "game/core/game_config_manager.h"
#include "game/core/transition.h"
#include "game/map/daily_bonus_popup.h"
#include "game/map/home_scene.h"
#include "game/map/level_avatar.h"
#include "game/map/level_button.h"
#include "game/map/level_scene.h"
#include "game/map/story_popups.h"
#include "game/map/welcome_offer_popup.h"
#include "game/play/end_game_popup.h"
#include "game/play/game_scene.h"
#include "game/play/start_game_popup.h"
#include "map_fixture.h"

namespace map_test {
namespace {

using Tessel::Game::Scenes::LevelScene;
namespace Popups = Tessel::Game::Popups;

class EndToEndTest : public MapTest {
 protected:
  bool InScene(std::string_view name, double seconds = 4.0) {
    return RunUntil(
        [this, name] { return hw.world().ActiveSceneName() == name && !Tessel::Core::Transition::IsRunning(); },
        seconds);
  }
};

TEST_F(EndToEndTest, HomeToLevelOneAndBackToTheMapThenTheSameAfterARestart) {
  ASSERT_FALSE(engine::Prefs::HasKey(PrefKeys::kNextLevel)) << "a fresh data folder";
  WriteSwapLevel(1);
  // Level 1 is played as after its tutorial (which has tests of its own): one swap.
  SetInt(PrefKeys::kTutorialPlayed, 1);
  OpenHome();
  ASSERT_NE(WaitForPopup<Popups::DailyBonusPopup>(), nullptr);
  Click(InPopup("ClaimButton"));
  EXPECT_EQ(Coins(), kInitialCoins + 10);
  RunFor(0.8);

  Click(Named("PlayButton"));
  ASSERT_TRUE(InScene("LevelScene"));
  ASSERT_NE(WaitForPopup<Popups::StoryWelcomePopup>(), nullptr);
  RunFor(0.5);
  Click(InPopup("SpeechBubble/SkipButton"));
  RunFor(0.6);

  auto* map = Find<LevelScene>();
  ASSERT_NE(map, nullptr);
  Click(map->FindButton(1)->Object().Find("Button"));
  auto* start = WaitForPopup<Popups::StartGamePopup>();
  ASSERT_NE(start, nullptr);
  EXPECT_EQ(start->numLevel, 1);
  RunFor(0.5);
  Click(InPopup("PlayButton"));
  ASSERT_TRUE(InScene("GameScene", 5.0));
  EXPECT_EQ(PuzzleMatchManager::instance->lastSelectedLevel, 1);

  // The goals popup goes, then one swap lines up the three reds level 1 asks for.
  auto* game = Find<Tessel::Game::Scenes::GameScene>();
  ASSERT_NE(game, nullptr);
  ASSERT_TRUE(RunUntil([game] { return game->gameStarted && !game->AnyPopupOpen(); }, 8.0));
  RunFor(0.6);
  Tessel::Game::Common::GameBoard* board = game->gameBoard.Get();
  const engine::Camera* camera = engine::Camera::Main();
  ASSERT_NE(camera, nullptr);
  auto cell = [&](int x, int y) { return camera->WorldToScreen(board->CellPosition(board->CellIndex(x, y))); };
  hw.PointerDown(cell(2, 0));
  Frame();
  hw.PointerMove(cell(2, 1));
  Frame();
  hw.PointerUp(cell(2, 1));
  Frame();
  auto* win = WaitForPopup<Popups::WinPopup>(15.0);
  ASSERT_NE(win, nullptr);
  EXPECT_EQ(Int(PrefKeys::kNextLevel), 2);
  EXPECT_TRUE(PuzzleMatchManager::instance->unlockedNextLevel);
  RunFor(1.0);
  Click(InPopup("MapButton"));
  ASSERT_TRUE(RunUntil([this] { return hw.world().ActiveSceneName() == "LevelScene"; }, 4.0));
  Frame();

  map = Find<LevelScene>();
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->CurrentButton()->numLevel, 2);
  auto* avatar = map->_avatar.Get()->GetComponent<engine::RectTransform>();
  const float from = avatar->anchoredPosition.y;
  RunFor(1.6);
  EXPECT_GT(avatar->anchoredPosition.y, from + 50.0f) << "the avatar walked up to level 2";
  // Level 2 offers the welcome pack first; after it, level 2's start.
  ASSERT_NE(WaitForPopup<Popups::WelcomeOfferPopup>(), nullptr);
  Click(InPopup("CloseWithoutBuyButton"));
  auto* next = WaitForPopup<Popups::StartGamePopup>(4.0);
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->numLevel, 2);
  EXPECT_EQ(Find<Popups::StoryWelcomePopup>(), nullptr) << "no story after a win";

  // The game starts again: the root and the preference store are made anew.
  PuzzleMatchManager::instance->Object().Destroy();
  Frame();
  engine::PreferenceStore::CloseInstance();
  ::Game::GameConfigManager::ResetInstance();
  map = OpenMap();
  ASSERT_NE(map, nullptr);
  RunFor(1.0);
  EXPECT_EQ(map->CurrentButton()->numLevel, 2);
  Tessel::Game::UI::LevelButton* one = map->FindButton(1);
  EXPECT_EQ(one->buttonImage->sprite, one->playedButtonSprite);
  EXPECT_EQ(Find<Popups::StoryWelcomePopup>(), nullptr);
  EXPECT_EQ(Find<Popups::StartGamePopup>(), nullptr) << "no walk without a new win";
  EXPECT_EQ(Coins(), kInitialCoins + 10);
}

}  // namespace
}  // namespace map_test
