// The in-level screen drawn offscreen on a portrait phone: the top bar with the
// limit, goals and pause button, the score row, the board in the middle and the
// booster bar at the bottom; and the level-flow popups over it.
// TESSEL_PLAY_SHOTS=/folder keeps the pictures (level1.png, level9x9.png, ...).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "engine/render/screen.h"
#include "engine/render/sdl_painter.h"
#include "engine/storage/prefs.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/core/pref_keys.h"
#include "game/play/level_goals_popup.h"
#include "game/play/no_moves_or_time_popup.h"
#include "game/play/end_game_popup.h"
#include "game/play/in_game_settings_popup.h"
#include "game/play/settings_button.h"
#include "game/slotmachine/reel_window.h"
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

  // Screen pixels of the board's cells.
  engine::Rect Cells() {
    const engine::Camera* camera = engine::Camera::Main();
    const float halfW = 0.5f * camera->PixelsPerUnit() * board->tileW;
    const float halfH = 0.5f * camera->PixelsPerUnit() * board->tileH;
    const engine::Vec2 first = camera->WorldToScreen(board->CellPosition(0));
    const engine::Vec2 last =
        camera->WorldToScreen(board->CellPosition(static_cast<int>(board->tilePositions.size()) - 1));
    return {first.x - halfW, first.y - halfH, last.x - first.x + 2 * halfW, last.y - first.y + 2 * halfH};
  }

  // The board's cells lie inside the play area and the screen.
  void ExpectBoardFramed() {
    const engine::Rect area = scene->playArea.Get()->ScreenRect();
    const engine::Rect cells = Cells();
    EXPECT_GT(cells.y, area.y);
    EXPECT_LT(cells.y + cells.height, area.y + area.height);
    // Centred in the play area, or in its part below the gear and the slot
    // machine's open button when those would cover the top row.
    float buttons = area.y;
    engine::SceneObject* menu = hw.world().Find("SettingsButton");
    for (engine::SceneObject* o :
         {hw.world().Find("OpenButton"), menu != nullptr ? menu->Find("MenuArea/Gear") : nullptr}) {
      if (o != nullptr && o->ActiveInHierarchy()) {
        const engine::Rect r = o->GetComponent<engine::RectTransform>()->ScreenRect();
        buttons = std::max(buttons, r.y + r.height + 4.0f);
      }
    }
    const float centre = cells.y + cells.height * 0.5f;
    const float bottom = area.y + area.height;
    EXPECT_TRUE(std::abs(centre - (area.y + bottom) * 0.5f) < 2.0f ||
                std::abs(centre - (buttons + bottom) * 0.5f) < 2.0f)
        << "board centre " << centre << ", area " << area.y << " to " << bottom << ", buttons end at " << buttons;
    EXPECT_GE(cells.x, 0.0f);
    EXPECT_LE(cells.x + cells.width, float(engine::Screen::Width()));
    EXPECT_NEAR(cells.x + cells.width * 0.5f, float(engine::Screen::Width()) * 0.5f, 2.0f);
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

// Rectangles (screen pixels) that share some area.
bool Overlap(const engine::Rect& a, const engine::Rect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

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
  // On its way in the panel stays behind the top bar, as its cabinet does.
  auto topBar = [this] {
    std::vector<engine::Color> pixels;
    for (float y = 10.0f; y < 90.0f; y += 10.0f) {
      for (float x = 20.0f; x < 520.0f; x += 25.0f) pixels.push_back(At({x, y}));
    }
    return pixels;
  };
  const std::vector<engine::Color> before = topBar();
  slot->Show(true);
  RunFor(slot->showAnimationTime * 0.5);
  const std::vector<engine::Color> sliding = topBar();
  for (std::size_t i = 0; i < before.size(); ++i) {
    EXPECT_NEAR(sliding[i].g, before[i].g, 0.02f) << "top bar pixel " << i;
  }
  RunFor(slot->showAnimationTime * 0.5 + 0.2);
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
  // The slot machine fits this screen too: its reels lie on screen.
  auto* slot = hw.world().FindObjectOfType<SlotMachine::SlotMachineManager>();
  ASSERT_NE(slot, nullptr);
  slot->Show(true);
  RunFor(slot->showAnimationTime + 0.2);
  Save((std::string("slot_") + GetParam().name + ".png").c_str());
  for (const auto& reel : slot->Slots()) {
    const engine::Rect r = reel.Get()->GetComponent<SlotMachine::ReelWindow>()->window->ScreenRect();
    EXPECT_GE(r.y, 0.0f);
    EXPECT_LE(r.y + r.height, float(engine::Screen::Height()));
  }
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
  WriteLevel({.id = 30,
              .width = 8,
              .height = 9,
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

// A candy falling in from above stays hidden until it reaches the board: it
// never draws over the display above (the board's top edge clips it).
TEST_F(ScreenshotTest, ACandyAboveTheBoardIsClippedAtItsTopEdge) {
  OpenAndStart(1);
  RunFor(0.3);
  engine::SceneObject* tile = board->GetTile(3, 0);
  ASSERT_NE(tile, nullptr);
  const engine::Vec2 home = tile->Position();
  const engine::Vec2 above{home.x, home.y + board->tileH * 1.1f};
  const engine::Camera* camera = engine::Camera::Main();
  const engine::Vec2 at = camera->WorldToScreen(above);
  auto samples = [this, at] {
    std::vector<engine::Color> out;
    for (float dx = -12.0f; dx <= 12.0f; dx += 6.0f) {
      for (float dy = -12.0f; dy <= 12.0f; dy += 6.0f) out.push_back(At({at.x + dx, at.y + dy}));
    }
    return out;
  };
  tile->SetPosition({home.x + board->tileW * 40.0f, home.y});  // out of the way
  Frame();
  const std::vector<engine::Color> without = samples();
  tile->SetPosition(above);
  Frame();
  Save("clipped_fall.png");
  const std::vector<engine::Color> with = samples();
  for (std::size_t i = 0; i < with.size(); ++i) {
    EXPECT_NEAR(with[i].r, without[i].r, 0.02f) << "sample " << i;
    EXPECT_NEAR(with[i].g, without[i].g, 0.02f) << "sample " << i;
    EXPECT_NEAR(with[i].b, without[i].b, 0.02f) << "sample " << i;
  }
  // On the board it is drawn as ever.
  tile->SetPosition(home);
  Frame();
  const engine::Vec2 onBoard = camera->WorldToScreen(home);
  tile->SetPosition({home.x + board->tileW * 40.0f, home.y});
  Frame();
  const engine::Color empty = At(onBoard);
  tile->SetPosition(home);
  Frame();
  const engine::Color drawn = At(onBoard);
  EXPECT_GT(std::abs(drawn.r - empty.r) + std::abs(drawn.g - empty.g) + std::abs(drawn.b - empty.b), 0.1f);
}

// The level's buttons keep off the board on every screen: the settings gear
// and the slot machine's open button never cover a candy.
struct LayoutCase {
  const char* name;
  int width;
  int height;
  int level;
};

class LayoutScreensTest : public ScreenshotTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(LayoutScreensTest, TheGearAndTheOpenButtonKeepOffTheBoard) {
  const LayoutCase& c = GetParam();
  if (!std::filesystem::exists(resources / "Levels" / (std::to_string(c.level) + ".json"))) {
    std::filesystem::copy_file(previousRoot / "Levels" / (std::to_string(c.level) + ".json"),
                               resources / "Levels" / (std::to_string(c.level) + ".json"));
  }
  UsePainter(c.width, c.height);
  OpenAndStart(c.level);
  RunFor(0.3);
  Save((std::string("layout_") + c.name + "_" + std::to_string(c.level) + ".png").c_str());
  const engine::Rect cells = Cells();
  engine::SceneObject* menu = hw.world().Find("SettingsButton");
  ASSERT_NE(menu, nullptr);
  const engine::Rect gear = menu->Find("MenuArea/Gear")->GetComponent<engine::RectTransform>()->ScreenRect();
  EXPECT_GT(gear.width, 0.0f);
  EXPECT_FALSE(Overlap(gear, cells)) << "the gear covers the board";
  auto* slot = hw.world().FindObjectOfType<SlotMachine::SlotMachineManager>();
  ASSERT_NE(slot, nullptr);
  engine::SceneObject* open = slot->openButton.Get();
  ASSERT_NE(open, nullptr);
  const engine::Rect button = open->GetComponent<engine::RectTransform>() != nullptr
                                  ? open->GetComponent<engine::RectTransform>()->ScreenRect()
                                  : engine::Rect{};
  EXPECT_FALSE(Overlap(button, cells)) << "the open button covers the board";
}

INSTANTIATE_TEST_SUITE_P(Screens, LayoutScreensTest,
                         ::testing::Values(LayoutCase{"phone", 540, 960, 3}, LayoutCase{"phone", 540, 960, 10},
                                           LayoutCase{"small_phone", 360, 640, 3},
                                           LayoutCase{"tall_phone", 540, 1170, 3}, LayoutCase{"tablet", 768, 1024, 3},
                                           LayoutCase{"tablet", 768, 1024, 10}, LayoutCase{"wide", 1280, 720, 3},
                                           LayoutCase{"wide", 1280, 720, 10}),
                         [](const ::testing::TestParamInfo<LayoutCase>& info) {
                           return std::string(info.param.name) + "_" + std::to_string(info.param.level);
                         });

// Landscape and square windows lay the level out as a portrait phone as tall
// as the window: the board fills most of the height between the bars, the
// slot machine's texts are drawn at a size a player reads, and neither the
// buttons nor the machine's parts cover the board or leave the window.
class WideLayoutTest : public ScreenshotTest {
 protected:
  // The height in pixels a text's letters are drawn at.
  static float PixelFontSize(const engine::Text& text) {
    const engine::RectTransform* rect = text.GetRectTransform();
    const float units = rect->Size().y;
    return units > 0.0f ? text.FittedFontSize() * rect->ScreenRect().height / units : 0.0f;
  }
  static bool Inside(const engine::Rect& r) {
    return r.x >= -0.5f && r.y >= -0.5f && r.x + r.width <= float(engine::Screen::Width()) + 0.5f &&
           r.y + r.height <= float(engine::Screen::Height()) + 0.5f;
  }

  // Level 10 (9 x 9) in play: checks the display and the board, then shows
  // the slot machine and checks it.
  void ExpectLaidOutAsATallPhone(const std::string& name) {
    const float height = float(engine::Screen::Height());
    Save(("layout_" + name + ".png").c_str());
    ExpectBoardFramed();
    const engine::Rect cells = Cells();
    // On a 540 x 960 phone the 9 x 9 board takes 54 % of the height.
    EXPECT_GT(cells.height, 0.55f * height) << "the board is a small square";
    const engine::Rect bar = hw.world().Find("TopBar")->GetComponent<engine::RectTransform>()->ScreenRect();
    EXPECT_GE(bar.height, 0.09f * height) << "the top bar keeps its phone size";
    for (const char* part : {"PauseButton", "LimitPanel", "GoalsPanel", "ScoreRow", "BoosterBar"}) {
      const engine::Rect r = hw.world().Find(part)->GetComponent<engine::RectTransform>()->ScreenRect();
      EXPECT_TRUE(Inside(r)) << part;
      EXPECT_FALSE(Overlap(r, cells)) << part << " covers the board";
    }
    engine::SceneObject* menu = hw.world().Find("SettingsButton");
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(Overlap(menu->Find("MenuArea/Gear")->GetComponent<engine::RectTransform>()->ScreenRect(), cells));

    auto* slot = hw.world().FindObjectOfType<SlotMachine::SlotMachineManager>();
    ASSERT_NE(slot, nullptr);
    EXPECT_FALSE(Overlap(slot->openButton.Get()->GetComponent<engine::RectTransform>()->ScreenRect(), cells));
    slot->Show(true);
    RunFor(slot->showAnimationTime + 0.2);
    Save(("slot_" + name + ".png").c_str());
    const engine::Rect panel = slot->background.Get()->ScreenRect();
    EXPECT_TRUE(Inside(panel)) << "the machine's panel leaves the window";
    EXPECT_GE(panel.y, bar.y + bar.height - 1.0f) << "the panel slides under the top bar";
    const engine::Rect boosters = hw.world().Find("BoosterBar")->GetComponent<engine::RectTransform>()->ScreenRect();
    EXPECT_LE(panel.y + panel.height, boosters.y) << "the panel covers the booster bar";
    std::vector<engine::Text*> texts;
    slot->Object().GetComponentsInChildren<engine::Text>(texts);
    int shown = 0;
    for (const engine::Text* text : texts) {
      if (text->text.empty() || !text->Object().ActiveInHierarchy()) continue;
      ++shown;
      const engine::Rect r = text->GetRectTransform()->ScreenRect();
      EXPECT_TRUE(Inside(r)) << "\"" << text->text << "\"";
      EXPECT_TRUE(text->FitsItsRect()) << "\"" << text->text << "\" runs out of its box";
      // The extra spins (34 units) are the machine's smallest text: 11 px at
      // 720 rows, 15 on a 540 x 960 phone.
      EXPECT_GE(PixelFontSize(*text), 11.0f) << "\"" << text->text << "\" is too small to read";
    }
    EXPECT_GE(shown, 4) << "title, coins, spins, SPIN";
    for (const auto& reel : slot->Slots()) {
      const engine::Rect r = reel.Get()->GetComponent<SlotMachine::ReelWindow>()->window->ScreenRect();
      EXPECT_TRUE(Inside(r));
      EXPECT_GE(r.height, 0.2f * height) << "the reels are small";
    }
  }
};

class WideWindowTest : public WideLayoutTest, public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(WideWindowTest, TheLevelIsLaidOutAsATallPhone) {
  const ScreenCase& c = GetParam();
  engine::Prefs::SetInt(Tessel::Game::Common::PrefKeys::kNumSlotMachineSpins, 12);
  UsePainter(c.width, c.height);
  OpenAndStart(10);
  RunFor(0.3);
  ExpectLaidOutAsATallPhone(c.name);
}

// A tall window made wide mid-level lays the display, the board and the
// machine out anew (its canvas is 2,120 units tall, the wide one 1,920).
TEST_F(WideLayoutTest, AWindowMadeWideMidLevelIsLaidOutAgain) {
  engine::Prefs::SetInt(Tessel::Game::Common::PrefKeys::kNumSlotMachineSpins, 12);
  UsePainter(540, 1170);
  OpenAndStart(10);
  RunFor(0.3);
  UsePainter(1280, 720);
  RunFor(0.3);
  ExpectLaidOutAsATallPhone("resized_wide");
}

INSTANTIATE_TEST_SUITE_P(Screens, WideWindowTest,
                         ::testing::Values(ScreenCase{"wide", 1280, 720}, ScreenCase{"full_hd", 1920, 1080},
                                           ScreenCase{"four_by_three", 1024, 768}, ScreenCase{"square", 800, 800}),
                         [](const ::testing::TestParamInfo<ScreenCase>& info) { return std::string(info.param.name); });

// --- the in-level settings menu ------------------------------------------------------

float Brightness(engine::Color c) { return c.r + c.g + c.b; }

// In booster mode only the board stays bright: also the world that a wide
// window shows beside it, and the band between the score row and the board.
class BoosterOverlayTest : public WideLayoutTest, public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(BoosterOverlayTest, OnlyTheBoardStaysBright) {
  const ScreenCase& c = GetParam();
  UsePainter(c.width, c.height);
  OpenAndStart(10);
  RunFor(0.3);
  const engine::Rect cells = Cells();
  const float midY = cells.y + 0.5f * cells.height;
  const engine::Vec2 beside[] = {{0.5f * cells.x, midY},
                                 {0.5f * (cells.x + cells.width + float(c.width)), midY},
                                 {cells.x + 0.25f * cells.width, cells.y - 12.0f},
                                 {cells.x + 0.25f * cells.width, cells.y + cells.height + 4.0f}};
  const char* where[] = {"left of", "right of", "above", "below"};
  const engine::Vec2 onBoard{cells.x + 0.5f * cells.width, midY};
  float before[4];
  for (int i = 0; i < 4; ++i) before[i] = Brightness(At(beside[i]));
  const float boardBefore = Brightness(At(onBoard));

  scene->EnableBoosterMode(nullptr, Tessel::Game::Common::BoosterType::Bomb);
  RunFor(0.45);
  Save((std::string("booster_mode_") + c.name + ".png").c_str());
  for (int i = 0; i < 4; ++i) EXPECT_LT(Brightness(At(beside[i])), 0.5f * before[i]) << where[i] << " the board";
  EXPECT_NEAR(Brightness(At(onBoard)), boardBefore, 0.1f) << "the board darkened";
  EXPECT_GT(Brightness(At({cells.x + 2.0f, midY})), 0.5f * boardBefore) << "the darkening covers the board's edge";
}

INSTANTIATE_TEST_SUITE_P(Screens, BoosterOverlayTest,
                         ::testing::Values(ScreenCase{"phone", 540, 960}, ScreenCase{"wide", 1280, 720}),
                         [](const ::testing::TestParamInfo<ScreenCase>& info) { return std::string(info.param.name); });

struct MenuScreen {
  const char* file;
  int width;
  int height;
  float insetTop;
  float insetBottom;
};

// Level 10 in play, with its menu and slot machine at hand.
class SettingsMenuShots : public ScreenshotTest {
 protected:
  void OpenLevelTen() {
    OpenAndStart(10);
    RunFor(0.3);
    menu = hw.world().FindObjectOfType<Game::SettingsButton>();
    slot = hw.world().FindObjectOfType<SlotMachine::SlotMachineManager>();
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(slot, nullptr);
  }
  engine::Rect RectOf(engine::SceneObject* o) { return o->GetComponent<engine::RectTransform>()->ScreenRect(); }
  engine::Rect RectOf(const char* name) { return RectOf(hw.world().Find(name)); }

  Game::SettingsButton* menu = nullptr;
  SlotMachine::SlotMachineManager* slot = nullptr;
};

class SettingsMenuScreenshotTest : public SettingsMenuShots, public ::testing::WithParamInterface<MenuScreen> {};

// The gear sits at the left of the row below the score row, inside the safe
// area and clear of the avatar, the star bar, the machine's open tab and the
// board; open, the switches drop below it over a backdrop that darkens the board.
TEST_P(SettingsMenuScreenshotTest, TheMenuOpensBelowItsGear) {
  const MenuScreen& screen = GetParam();
  UsePainter(screen.width, screen.height);
  engine::Screen::SetSafeAreaInsets(0.0f, screen.insetTop, 0.0f, screen.insetBottom);
  OpenLevelTen();

  const engine::Rect gear = RectOf("Gear");
  const engine::Rect safe = engine::Screen::SafeArea();
  EXPECT_GE(gear.x, safe.x);
  EXPECT_GE(gear.y, safe.y);
  EXPECT_GE(gear.y, RectOf("ScoreRow").y + RectOf("ScoreRow").height - 1.0f) << "below the score row";
  for (engine::SceneObject* other : {hw.world().Find("Girl"), hw.world().Find("Boy"),
                                     hw.world().Find("ProgressBackground"), slot->openButton.Get()}) {
    if (other == nullptr) continue;
    EXPECT_FALSE(Overlap(gear, RectOf(other))) << other->Name();
  }
  const engine::Camera* camera = engine::Camera::Main();
  const float half = 0.5f * camera->PixelsPerUnit() * board->tileW;
  const engine::Vec2 corner = camera->WorldToScreen(board->CellPosition(0));
  EXPECT_FALSE(Overlap(gear, {corner.x - half, corner.y - half, 2.0f * half, 2.0f * half})) << "the first cell";

  const engine::Vec2 onBoard = camera->WorldToScreen(board->CellPosition(board->CellIndex(4, 6)));
  const float before = Brightness(At(onBoard));
  Save((std::string("closed_") + screen.file).c_str());
  Click(hw.world().Find("Gear"));
  RunFor(0.5);
  Save(screen.file);
  EXPECT_TRUE(menu->IsOpen());
  EXPECT_LT(Brightness(At(onBoard)), before * 0.7f) << "the backdrop darkens the board";
  for (const char* name : {"SoundSwitch", "MusicSwitch"}) {
    const engine::Rect r = RectOf(name);
    EXPECT_GT(r.y, gear.y + gear.height * 0.5f) << name << " hangs below the gear";
    EXPECT_GE(r.x, safe.x) << name;
    EXPECT_GT(Brightness(At(r.Center())), 1.2f) << name << " is drawn over the backdrop";
  }
  engine::Screen::ClearSafeArea();
}

INSTANTIATE_TEST_SUITE_P(Screens, SettingsMenuScreenshotTest,
                         ::testing::Values(MenuScreen{"settings_menu.png", 540, 960, 0.0f, 0.0f},
                                           MenuScreen{"settings_menu_notch.png", 540, 1170, 70.0f, 40.0f},
                                           MenuScreen{"settings_menu_tablet.png", 768, 1024, 0.0f, 0.0f},
                                           MenuScreen{"settings_menu_wide.png", 960, 600, 0.0f, 0.0f}),
                         [](const ::testing::TestParamInfo<MenuScreen>& info) {
                           std::string name = info.param.file;
                           return name.substr(0, name.find('.'));
                         });

// The machine's panel covers the gear's place: the gear makes way while it is
// in; the menu, opened then, is drawn over the machine, backdrop and all.
TEST_F(SettingsMenuShots, TheGearMakesWayForTheSlotMachineAndTheOpenMenuCoversIt) {
  engine::Prefs::SetInt(Tessel::Game::Common::PrefKeys::kNumSlotMachineSpins, 12);
  OpenLevelTen();
  slot->Show(true);
  RunFor(slot->showAnimationTime + 0.2);
  Save("settings_slot_shown.png");
  EXPECT_FLOAT_EQ(menu->gear.Get()->alpha, 0.0f);
  EXPECT_FALSE(menu->gear.Get()->blocksRaycasts);

  ASSERT_NE(slot->spinButton.Get(), nullptr);
  const engine::Vec2 onPanel = CentreOf(&slot->spinButton.Get()->Object());
  const float before = Brightness(At(onPanel));
  menu->ToggleOpen();
  RunFor(0.5);
  Save("settings_menu_slot.png");
  EXPECT_FLOAT_EQ(menu->gear.Get()->alpha, 1.0f) << "the open menu keeps its gear";
  EXPECT_LT(Brightness(At(onPanel)), before * 0.7f) << "the backdrop covers the machine";
}

// The pause popup lifts the menu's button over the popups, clear of its panel,
// but the paused level reads as one dimmed picture: the gear is as dark as the
// rest under the popup's shade and takes no press; resumed, it is bright and
// opens its menu again.
TEST_F(SettingsMenuShots, ThePausePopupLiftsTheGearButDarkensItWithTheLevel) {
  OpenLevelTen();
  const engine::Rect gear = RectOf("Gear");
  const engine::Vec2 onGear{gear.x + gear.width * 0.5f, gear.y + gear.height * 0.3f};
  const engine::Vec2 onTopBar = CentreOf(hw.world().Find("PauseButton"));
  const float gearBright = Brightness(At(onGear));
  const float barBright = Brightness(At(onTopBar));
  scene->OnPauseButtonPressed();
  ASSERT_TRUE(hw.RunUntil([this] { return TopPopup<Tessel::Game::Popups::InGameSettingsPopup>() != nullptr; }, 1.0));
  RunFor(0.6);
  Save("settings_over_pause.png");
  engine::SceneObject* button = hw.world().Find(Game::SettingsButton::kObjectName);
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->Parent(), &scene->canvas.Get()->Object());
  EXPECT_FALSE(Overlap(gear, RectOf(scene->CurrentPopup())));
  // Darkened by the same share as the pause button beside it.
  const float gearShare = Brightness(At(onGear)) / gearBright;
  const float barShare = Brightness(At(onTopBar)) / barBright;
  EXPECT_LT(gearShare, 0.4f) << "the gear stays bright over the darkened level";
  EXPECT_NEAR(gearShare, barShare, 0.1f);
  Click(hw.world().Find("Gear"));
  RunFor(0.4);
  EXPECT_FALSE(menu->IsOpen()) << "the darkened gear took a press";

  Click(InPopup("ResumeButton"));
  ASSERT_TRUE(hw.RunUntil([this] { return !scene->AnyPopupOpen(); }, 1.0));
  RunFor(0.4);
  EXPECT_NEAR(Brightness(At(onGear)), gearBright, 0.05f);
  Click(hw.world().Find("Gear"));
  RunFor(0.5);
  EXPECT_TRUE(menu->IsOpen());
}

}  // namespace
}  // namespace play_test
