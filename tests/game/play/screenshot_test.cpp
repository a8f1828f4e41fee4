// The in-level screen drawn offscreen on a portrait phone: the top bar with the
// limit, goals and pause button, the score row, the board in the middle and the
// booster bar at the bottom; and the level-flow popups over it.
// TESSEL_PLAY_SHOTS=/folder keeps the pictures (level1.png, level9x9.png, ...).
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <utility>

#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "engine/render/screen.h"
#include "engine/render/sdl_painter.h"
#include "engine/storage/prefs.h"
#include "engine/ui/rect_transform.h"
#include "game/core/pref_keys.h"
#include "game/play/level_goals_popup.h"
#include "game/play/no_moves_or_time_popup.h"
#include "game/play/end_game_popup.h"
#include "game/slotmachine/slot_machine_manager.h"
#include "tests/game/play/play_fixture.h"

namespace play_test {
namespace {

class ScreenshotTest : public PlayTest {
 protected:
  ScreenshotTest() {
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    // The shipped configuration and levels, as a player sees them.
    std::filesystem::copy_file(previousRoot / "game_configuration.json", resources / "game_configuration.json",
                               std::filesystem::copy_options::overwrite_existing);
    for (const char* level : {"1.json", "10.json", "12.json"}) {
      std::filesystem::copy_file(previousRoot / "Levels" / level, resources / "Levels" / level);
    }
    UsePainter(540, 960);
  }
  ~ScreenshotTest() override { hw.world().RemoveSystem(render.get()); }

  // Draws into a target of this size (the screen follows it); before Open.
  void UsePainter(int width, int height) {
    if (render) hw.world().RemoveSystem(render.get());
    render.reset();
    painter = std::make_unique<engine::OffscreenPainter>(width, height);
    render = std::make_unique<engine::RenderSystem>(painter.get());
    hw.world().AddSystem(render.get());
    engine::Screen::SetSize(width, height);
  }

  // The board's cells lie inside the play area and the screen.
  void ExpectBoardFramed() {
    const engine::Rect area = scene->playArea.Get()->ScreenRect();
    const engine::Camera* camera = engine::Camera::Main();
    const float halfW = 0.5f * camera->PixelsPerUnit() * board->tileW;
    const float halfH = 0.5f * camera->PixelsPerUnit() * board->tileH;
    const engine::Vec2 first = camera->WorldToScreen(board->CellPosition(0));
    const engine::Vec2 last = camera->WorldToScreen(board->CellPosition(static_cast<int>(board->tilePositions.size()) - 1));
    EXPECT_GT(first.y - halfH, area.y);
    EXPECT_LT(last.y + halfH, area.y + area.height);
    EXPECT_NEAR((first.y + last.y) * 0.5f, area.y + area.height * 0.5f, 2.0f);
    EXPECT_GE(first.x - halfW, 0.0f);
    EXPECT_LE(last.x + halfW, float(engine::Screen::Width()));
    EXPECT_NEAR((first.x + last.x) * 0.5f, float(engine::Screen::Width()) * 0.5f, 2.0f);
  }

  void Save(const char* name) {
    const char* folder = std::getenv("TESSEL_PLAY_SHOTS");
    if (folder == nullptr) return;
    EXPECT_TRUE(painter->SavePng(std::string(folder) + "/" + name));
  }

  // Screen pixels of a UI object's centre.
  engine::Vec2 CentreOf(engine::SceneObject* o) {
    return o->GetComponent<engine::RectTransform>()->ScreenRect().Center();
  }
  engine::Color At(engine::Vec2 p) { return painter->PixelAt(int(p.x), int(p.y)); }

  std::unique_ptr<engine::OffscreenPainter> painter;
  std::unique_ptr<engine::RenderSystem> render;
};

// The bars' purple, highlights included.
bool Purple(engine::Color c) { return c.b > 0.6f && c.r > 0.3f && c.g < 0.62f && c.b > c.r + 0.15f; }

TEST_F(ScreenshotTest, LevelOneDuringPlay) {
  OpenAndStart(1);
  RunFor(0.5);
  Save("level1.png");
  ExpectBoardFramed();
  scene->ShowComplimentText(Tessel::Game::UI::ComplimentType::Super);
  RunFor(0.5);
  Save("compliment.png");
  // The top bar and the bottom bar are drawn.
  EXPECT_TRUE(Purple(At({270.0f, 6.0f}))) << "top bar";
  EXPECT_TRUE(Purple(At({270.0f, 930.0f}))) << "bottom bar";
}

// The machine slid in over the level: the board moves down out of its way,
// the score row fades under the panel and the open button, with the spin
// balance on it, gives way to the close button.
class SlotScreenshotTest : public ScreenshotTest, public ::testing::WithParamInterface<std::pair<int, const char*>> {};

TEST_P(SlotScreenshotTest, TheSlotMachineInTheLevel) {
  engine::Prefs::SetInt(Tessel::Game::Common::PrefKeys::kNumSlotMachineSpins, 12);
  OpenAndStart(GetParam().first);
  RunFor(0.5);
  auto* slot = hw.world().FindObjectOfType<SlotMachine::SlotMachineManager>();
  ASSERT_NE(slot, nullptr);
  const float home = board->Object().LocalPosition().y;
  slot->Show(true);
  RunFor(slot->showAnimationTime + 0.2);
  Save(GetParam().second);
  EXPECT_LT(board->Object().LocalPosition().y, home);
  EXPECT_GE(board->Object().LocalPosition().y, home - 3.0f * board->tileH - 1e-3f) << "a tall board keeps most rows";
  const engine::Vec2 top = engine::Camera::Main()->WorldToScreen(board->CellPosition(0));
  EXPECT_LT(top.y, float(engine::Screen::Height()) * 0.75f) << "the top row is still in sight";
}

INSTANTIATE_TEST_SUITE_P(Levels, SlotScreenshotTest,
                         ::testing::Values(std::pair<int, const char*>{1, "slot_level.png"},
                                           std::pair<int, const char*>{10, "slot_level9x9.png"}));

TEST_F(ScreenshotTest, ANineByNineLevelDuringPlay) {
  OpenAndStart(10);
  RunFor(0.5);
  Save("level9x9.png");
  ExpectBoardFramed();
}

struct ScreenCase {
  const char* name;
  int width;
  int height;
};

class OtherScreensTest : public ScreenshotTest, public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(OtherScreensTest, TheBoardStaysFramedOnOtherScreens) {
  UsePainter(GetParam().width, GetParam().height);
  OpenAndStart(10);
  RunFor(0.3);
  Save((std::string("level9x9_") + GetParam().name + ".png").c_str());
  ExpectBoardFramed();
}

INSTANTIATE_TEST_SUITE_P(Screens, OtherScreensTest,
                         ::testing::Values(ScreenCase{"tall", 540, 1170}, ScreenCase{"tablet", 768, 1024},
                                           ScreenCase{"wide", 960, 600}),
                         [](const ::testing::TestParamInfo<ScreenCase>& info) { return std::string(info.param.name); });

TEST_F(ScreenshotTest, ANotchedPhoneKeepsTheDisplayInsideTheSafeArea) {
  UsePainter(540, 1170);
  engine::Screen::SetSafeAreaInsets(0.0f, 70.0f, 0.0f, 40.0f);
  OpenAndStart(10);
  RunFor(0.3);
  Save("level9x9_notch.png");
  auto rectOf = [this](const char* name) {
    return hw.world().Find(name)->GetComponent<engine::RectTransform>()->ScreenRect();
  };
  EXPECT_GE(rectOf("PauseButton").y, 70.0f);
  EXPECT_GE(rectOf("LimitPanel").y, 70.0f);
  EXPECT_LE(rectOf("BoosterBar").y + rectOf("BoosterBar").height, 1170.0f - 40.0f + 1.0f);
  // The bars' colour reaches the screen's edges past the safe area.
  const engine::Rect bottom = rectOf("BottomBar");
  EXPECT_GE(bottom.y + bottom.height, 1169.0f);
  EXPECT_TRUE(Purple(At({270.0f, 4.0f}))) << "above the top bar";
  EXPECT_TRUE(Purple(At({270.0f, 1150.0f}))) << "below the bottom bar";
  ExpectBoardFramed();
  engine::Screen::ClearSafeArea();
}

TEST_F(ScreenshotTest, ThreeGoalsAndAScoreGoal) {
  WriteLevel({.id = 30, .width = 8, .height = 9,
              .goals = "[" + CollectCandyGoal("Red", 20) + "," + CollectCandyGoal("Blue", 18) + "," +
                       CollectCandyGoal("Green", 16) + "," + ScoreGoal(12000) + "]"});
  Open(30);
  RunFor(0.8);
  Save("goals_popup_four.png");
  ASSERT_TRUE(hw.RunUntil([this] { return scene->gameStarted && !scene->AnyPopupOpen(); }, 4.0));
  RunFor(0.6);
  Save("level_three_goals.png");
  // The three items sit inside the goal panel.
  const engine::Rect panel = hw.world().Find("GoalsPanel")->GetComponent<engine::RectTransform>()->ScreenRect();
  for (auto* item : ui->GoalItems()) {
    const engine::Rect r = item->GetComponent<engine::RectTransform>()->ScreenRect();
    EXPECT_GE(r.x, panel.x);
    EXPECT_LE(r.x + r.width, panel.x + panel.width);
  }
}

TEST_F(ScreenshotTest, TheGoalsPopup) {
  Open(10);
  RunFor(0.8);
  ASSERT_NE(TopPopup<Tessel::Game::Popups::LevelGoalsPopup>(), nullptr);
  Save("goals_popup.png");
}

TEST_F(ScreenshotTest, ATimedLevelAndTheOutOfTimeOffer) {
  OpenAndStart(12);
  RunFor(1.0);
  Save("level_time.png");
  board->currentLimit = 0;
  scene->CheckEndGame();
  RunFor(1.4);
  ASSERT_NE(TopPopup<Tessel::Game::Popups::NoMovesOrTimePopup>(), nullptr);
  Save("out_of_time_popup.png");
}

TEST_F(ScreenshotTest, TheOutOfMovesOfferAndTheWinPopup) {
  OpenAndStart(1);
  board->currentLimit = 0;
  scene->CheckEndGame();
  RunFor(1.4);
  ASSERT_NE(TopPopup<Tessel::Game::Popups::NoMovesOrTimePopup>(), nullptr);
  Save("out_of_moves_popup.png");

  // Buy, collect the cherries and win with two stars.
  Click(InPopup("PlayButton"));
  RunFor(0.8);
  board->gameState.AddCollectable(Tessel::Game::Common::CollectableType::Cherry);
  board->gameState.AddCollectable(Tessel::Game::Common::CollectableType::Cherry);
  board->gameState.AddCollectable(Tessel::Game::Common::CollectableType::Cherry);
  board->gameState.score = 4600;
  ui->UpdateGoals(board->gameState);
  ui->SetScore(board->gameState.score);
  ui->SetProgressBar(board->gameState.score);
  RunFor(0.5);
  Save("level1_goal_met.png");
  scene->CheckEndGame();
  // The leftover moves turn into special candies first; the win popup follows.
  ASSERT_TRUE(hw.RunUntil([this] { return TopPopup<Tessel::Game::Popups::WinPopup>() != nullptr; }, 30.0));
  RunFor(0.8);
  Save("win_popup.png");
}

}  // namespace
}  // namespace play_test
