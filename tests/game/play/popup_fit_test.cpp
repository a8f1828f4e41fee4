// Every popup of the game with its longest texts, drawn offscreen on a phone,
// a small phone, a tall phone, a tablet and a wide window: each text keeps
// inside its box, and the whole popup (ribbon and close button included) lies
// on screen, so its title and its way out are always there.
// TESSEL_POPUP_SHOTS=/folder keeps the pictures (popup_<name>_<screen>.png).
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/render_system.h"
#include "engine/render/screen.h"
#include "engine/render/sdl_painter.h"
#include "engine/storage/prefs.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/play/buy_booster_button.h"
#include "game/play/buy_boosters_popup.h"
#include "game/board/level.h"
#include "game/core/alert_popup.h"
#include "game/core/pref_keys.h"
#include "game/map/buy_coins_popup.h"
#include "game/map/buy_lives_popup.h"
#include "game/map/map_templates.h"
#include "game/play/end_game_popup.h"
#include "game/play/exit_game_popup.h"
#include "game/play/in_game_settings_popup.h"
#include "game/play/level_goals_popup.h"
#include "game/play/no_moves_or_time_popup.h"
#include "game/play/start_game_popup.h"
#include "tests/game/play/play_fixture.h"

namespace play_test {
namespace {

namespace Popups = Tessel::Game::Popups;
using Tessel::Core::Popup;

// A single parameterised test runs once per listed window size, each time with a new fixture and
// painter. The constructor prepares the level file, the popup templates and the offscreen
// renderer; the test body then starts level 10 and hands one popup after another to Check. Check
// opens a popup, waits, draws one frame, measures it and closes it, so all the popups share one
// running scene. Inside Check the renderer is out of the world during the simulated waits and is
// put back before the next popup.
struct Screen {
  const char* name;
  int width;
  int height;
};

class PopupFitTest : public PlayTest, public ::testing::WithParamInterface<Screen> {
 protected:
  // SDL reads the driver variable when its video starts, so it is set before the painter is made;
  // the dummy driver needs no display.
  PopupFitTest() {
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    // Without copy options this throws if the target exists, so the fixture must not have put a
    // 10.json there already.
    std::filesystem::copy_file(previousRoot / "Levels" / "10.json", resources / "Levels" / "10.json");
    // The real shop and lives popup, not the flow tests' stand-ins.
    Popups::RegisterMapTemplates();
    painter = std::make_unique<engine::OffscreenPainter>(GetParam().width, GetParam().height);
    render = std::make_unique<engine::RenderSystem>(painter.get());
    hw.world().AddSystem(render.get());
    // The bounds check in Check measures against Screen, so its size has to equal the painter's
    // target.
    engine::Screen::SetSize(GetParam().width, GetParam().height);
  }
  // The world was given a raw pointer, so the system is taken out before the unique_ptr frees it.
  ~PopupFitTest() override { hw.world().RemoveSystem(render.get()); }

  // Opens the popup, lets it pop in, checks it and closes it again.
  template <class T>
  void Check(const char* name, std::string_view path, std::function<void(T*)> setUp = {}) {
    SCOPED_TRACE(name);
    // Drawn only once it has popped in: the checks need no pictures.
    hw.world().RemoveSystem(render.get());
    scene->OpenPopup<T>(std::string(path), std::move(setUp));
    ASSERT_TRUE(hw.RunUntil([this] { return TopPopup<T>() != nullptr; }, 1.0));
    // Lets the entry finish, since rectangles read midway need not be the final ones.
    RunFor(0.5);
    hw.world().AddSystem(render.get());
    Frame();
    engine::SceneObject* popup = scene->CurrentPopup();
    if (const char* folder = std::getenv("TESSEL_POPUP_SHOTS")) {
      EXPECT_TRUE(painter->SavePng(std::string(folder) + "/popup_" + name + "_" + GetParam().name + ".png"));
    }
    std::vector<engine::Text*> texts;
    popup->GetComponentsInChildren<engine::Text>(texts);
    for (const engine::Text* text : texts) {
      EXPECT_TRUE(text->FitsItsRect()) << "\"" << text->text << "\" runs out of " << text->Object().Name();
    }
    const float w = float(engine::Screen::Width()), h = float(engine::Screen::Height());
    std::vector<engine::RectTransform*> parts;
    popup->GetComponentsInChildren<engine::RectTransform>(parts);
    for (const engine::RectTransform* part : parts) {
      const engine::Rect r = part->ScreenRect();
      // One pixel of slack on each side absorbs rounding: at 540 x 960 a part may span -1 to 541
      // across and -1 to 961 down. Bare containers count as well as drawn parts.
      EXPECT_TRUE(r.x >= -1.0f && r.y >= -1.0f && r.x + r.width <= w + 1.0f && r.y + r.height <= h + 1.0f)
          << part->Object().Name() << " lies off screen at " << r.x << "," << r.y << " " << r.width << "x" << r.height;
    }
    hw.world().RemoveSystem(render.get());
    // Loops until no popup is left, because the next Check may open the same type and would
    // otherwise find the old one on top.
    while (scene->CurrentPopup() != nullptr) {
      scene->CloseCurrentPopup();
      RunFor(0.4);
    }
    hw.world().AddSystem(render.get());
  }

  // Declared before render, so it is destroyed after it: the render system keeps a raw pointer to
  // the painter.
  std::unique_ptr<engine::OffscreenPainter> painter;
  std::unique_ptr<engine::RenderSystem> render;
};

TEST_P(PopupFitTest, EveryPopupShowsAllOfItselfAndKeepsItsTextsInside) {
  // Stored before the level opens, so the seven-digit balance is there from the first read.
  engine::Prefs::SetInt(Tessel::Game::Common::PrefKeys::kNumCoins, 1234567);
  OpenAndStart(10);
  RunFor(0.3);

  Check<Popups::AlertPopup>("alert", Popups::AlertPopup::kTemplate, [](Popups::AlertPopup* p) {
    p->SetTitle("Error");
    p->SetText("There was an error when purchasing 1,200 Coins: Existing purchase pending.");
  });
  std::vector<Tessel::Game::Common::BuyBoosterButton*> boosters;
  for (engine::SceneObject* root : hw.world().Roots()) root->GetComponentsInChildren(boosters);
  // An empty list would skip the loop below and pass without checking a single booster popup.
  ASSERT_FALSE(boosters.empty());
  for (auto* booster : boosters) {
    // The type's number keeps traces and pictures apart: type 2 on the tablet is saved as
    // popup_boosters_2_tablet.png.
    const std::string name = "boosters_" + std::to_string(int(booster->boosterType));
    Check<Popups::BuyBoostersPopup>(name.c_str(), Popups::BuyBoostersPopup::kTemplate,
                                    [booster](Popups::BuyBoostersPopup* p) { p->SetBooster(booster); });
  }
  Check<Popups::NoMovesOrTimePopup>("out_of_moves", Popups::NoMovesOrTimePopup::kTemplate,
                                    [this](Popups::NoMovesOrTimePopup* p) { p->SetGameScene(scene); });
  Check<Popups::LevelGoalsPopup>("goals", Popups::LevelGoalsPopup::kTemplate, [this](Popups::LevelGoalsPopup* p) {
    p->SetLevel(1234);
    // The goals are those of the running level 10; only the level number is made up, for its four
    // digits.
    p->SetGoals(board->level->goals);
  });
  Check<Popups::WinPopup>("win", "Popups/WinPopup", [](Popups::WinPopup* p) {
    p->SetLevel(1234);
    p->SetScore(123456789);
    p->SetStars(3);
  });
  Check<Popups::LosePopup>("lose", "Popups/LosePopup", [](Popups::LosePopup* p) {
    p->SetLevel(1234);
    p->SetScore(123456789);
  });
  Check<Popups::InGameSettingsPopup>("pause", Popups::InGameSettingsPopup::kTemplate);
  Check<Popups::ExitGamePopup>("exit", Popups::ExitGamePopup::kTemplate);
  Check<Popups::StartGamePopup>("start", Popups::StartGamePopup::kTemplate,
                                [](Popups::StartGamePopup* p) { p->LoadLevelData(10); });
  Check<Popups::BuyCoinsPopup>("shop", Popups::BuyCoinsPopup::kTemplate);
  // Same template as the check before, switched to its spins side during set-up.
  Check<Popups::BuyCoinsPopup>("shop_spins", Popups::BuyCoinsPopup::kTemplate,
                               [](Popups::BuyCoinsPopup* p) { p->ShowSpinsShop(); });
  Check<Popups::BuyLivesPopup>("lives", Popups::BuyLivesPopup::kTemplate);
  // The popup is opened again after the change, so both lives counts are laid out from a new
  // start.
  engine::Prefs::SetInt(Tessel::Game::Common::PrefKeys::kNumLives, 2);
  Check<Popups::BuyLivesPopup>("lives_two", Popups::BuyLivesPopup::kTemplate);
}

INSTANTIATE_TEST_SUITE_P(Screens, PopupFitTest,
                         ::testing::Values(Screen{"phone", 540, 960}, Screen{"small_phone", 360, 640},
                                           Screen{"tall_phone", 540, 1170}, Screen{"tablet", 768, 1024},
                                           Screen{"wide", 1280, 720}),
                         [](const ::testing::TestParamInfo<Screen>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace play_test
