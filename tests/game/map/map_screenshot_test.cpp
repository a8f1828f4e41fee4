// The home screen, the map and the meta-game popups drawn offscreen at 540 x 960,
// with a few pixels checked where the layout puts things. TESSEL_MAP_SHOTS=<folder>
// keeps the pictures (home.png, map_first_start.png, map_midway.png,
// map_curtain_open.png, daily_bonus.png, wheel_before.png, wheel_after.png, wheel_prize.png,
// settings.png (kept as home_settings.png), welcome_offer.png).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/render/render_system.h"
#include "engine/render/sdl_painter.h"
#include "game/map/daily_bonus_popup.h"
#include "game/map/level_scene.h"
#include "game/map/settings_popup.h"
#include "game/map/spin_wheel_popup.h"
#include "game/map/story_popups.h"
#include "game/map/welcome_offer_popup.h"
#include "map_fixture.h"

namespace map_test {
namespace {

namespace Popups = Tessel::Game::Popups;
using Tessel::Game::Scenes::LevelScene;

// The fixture's headless world with a render system added, so that the frames run by Frame and
// RunFor are also drawn into `painter`.
class MapScreenshotTest : public MapTest {
 protected:
  MapScreenshotTest() { hw.world().AddSystem(&render); }
  // `render` is destroyed right after this body, but the world in the base class lives on until
  // later, so it must let go of the system here.
  ~MapScreenshotTest() override { hw.world().RemoveSystem(&render); }

  // Without the variable no file is written and the other checks run as usual. With it, a picture
  // that can't be saved fails the test but doesn't stop it.
  void Keep(const char* file) {
    if (const char* dir = std::getenv("TESSEL_MAP_SHOTS")) {
      EXPECT_TRUE(painter.SavePng(std::string(dir) + "/" + file));
    }
  }
  [[nodiscard]] engine::Color At(int x, int y) const { return painter.PixelAt(x, y); }
  // `upTo` itself gets no stars, as the level still to be won. Levels 1, 2 and 3 get 2, 3 and 1
  // stars, and so on in turn, so each count shows on the map.
  static void GiveStars(int upTo) {
    for (int level = 1; level < upTo; ++level) engine::Prefs::SetInt(PrefKeys::LevelStars(level), 1 + level % 3);
  }

  // Declared before `render`, which is built with its address and must be destroyed first.
  engine::OffscreenPainter painter{540, 960};
  engine::RenderSystem render{&painter};
};

// Green must be strictly the strongest channel, so greys and white don't pass.
bool Greenish(engine::Color c) { return c.g > c.r && c.g > c.b; }

TEST_F(MapScreenshotTest, HomeScreen) {
  ASSERT_TRUE(painter.Ok());
  // The clock stands at this same day, so the daily bonus counts as given and doesn't cover the
  // button whose pixel is read.
  engine::Prefs::SetString(PrefKeys::kDateLastPlayed, "03/05/2024 00:00:00");
  OpenHome();
  RunFor(1.0);
  Keep("home.png");
  engine::SceneObject* play = Named("PlayButton");
  ASSERT_NE(play, nullptr);
  const engine::Vec2 at = play->GetComponent<engine::RectTransform>()->ScreenRect().Center();
  EXPECT_TRUE(Greenish(At(int(at.x) - 100, int(at.y) + 20))) << "the green play button";
  EXPECT_NE(Named("AccountPanel"), nullptr);
}

TEST_F(MapScreenshotTest, DailyBonus) {
  // Last played the day before the fixed clock's, which makes a bonus due when the home screen
  // opens.
  engine::Prefs::SetString(PrefKeys::kDateLastPlayed, "03/04/2024 00:00:00");
  engine::Prefs::SetInt(PrefKeys::kDailyBonusDay, 3);
  OpenHome();
  ASSERT_NE(WaitForPopup<Popups::DailyBonusPopup>(), nullptr);
  // WaitForPopup has already run 0.4 seconds after finding the popup, so the picture is taken
  // about a second after it appears.
  RunFor(0.6);
  Keep("daily_bonus.png");
  EXPECT_LT(At(10, 480).r + At(10, 480).g, 0.9f) << "the home screen behind is darkened";
}

// Unlike the other map cases, this one stores no next level before the map opens.
TEST_F(MapScreenshotTest, MapOnFirstStartWithTheStory) {
  OpenMap();
  ASSERT_NE(WaitForPopup<Popups::StoryWelcomePopup>(), nullptr);
  RunFor(0.6);
  Keep("map_first_start.png");
}

TEST_F(MapScreenshotTest, MapMidwayWithStars) {
  // The fixture wrote only five levels; these reach up to the current one, 14, with stars on 1 to
  // 13.
  WriteLevels(14);
  engine::Prefs::SetInt(PrefKeys::kNextLevel, 14);
  GiveStars(14);
  OpenMap();
  RunFor(1.0);
  Keep("map_midway.png");
}

TEST_F(MapScreenshotTest, MapWithACurtainOpen) {
  WriteLevels(24);
  engine::Prefs::SetInt(PrefKeys::kNextLevel, 24);
  GiveStars(24);
  LevelScene* map = OpenMap();
  ASSERT_NE(map, nullptr);
  RunFor(0.5);
  // Up to where the first open region meets the closed one.
  map->scrollView->anchoredPosition.y = -3050.0f;
  // Lets the new scroll position be laid out and drawn before the picture is taken.
  RunFor(0.5);
  Keep("map_curtain_open.png");
}

TEST_F(MapScreenshotTest, WelcomeOffer) {
  engine::Prefs::SetInt(PrefKeys::kNextLevel, 4);
  LevelScene* map = OpenMap();
  ASSERT_NE(map, nullptr);
  RunFor(0.5);
  // Opened directly through the scene, with the callback naming the pack to show, so the case
  // doesn't depend on when the map would offer it.
  map->OpenPopup<Popups::WelcomeOfferPopup>(
      std::string(Popups::WelcomeOfferPopup::kTemplate),
      [](Popups::WelcomeOfferPopup* p) { p->Initialize(std::string(PrefKeys::kWelcomePackStoreId)); });
  RunFor(0.8);
  Keep("welcome_offer.png");
  EXPECT_NE(Find<Popups::WelcomeOfferPopup>(), nullptr);
}

TEST_F(MapScreenshotTest, PrizeWheelBeforeAndAfterASpin) {
  engine::Prefs::SetInt(PrefKeys::kNextLevel, 4);
  OpenMap();
  RunFor(0.5);
  Click(Named("SpinWheelButton"));
  ASSERT_NE(WaitForPopup<Popups::SpinWheelPopup>(), nullptr);
  RunFor(0.6);
  Keep("wheel_before.png");
  Click(InPopup("SpinButton"));
  RunFor(4.0);  // the wheel comes to rest on the drawn segment
  Keep("wheel_after.png");
  // Together with the four seconds above, the prize has about ten seconds from the click to
  // appear.
  ASSERT_NE(WaitForPopup<Popups::SpinWheelPrizePopup>(6.0), nullptr);
  RunFor(0.6);
  Keep("wheel_prize.png");
}

TEST_F(MapScreenshotTest, SettingsPopup) {
  // As in HomeScreen, today's date keeps the daily bonus from lying over the button to be clicked.
  engine::Prefs::SetString(PrefKeys::kDateLastPlayed, "03/05/2024 00:00:00");
  OpenHome();
  RunFor(0.8);
  Click(Named("SettingsButton"));
  ASSERT_NE(WaitForPopup<Popups::SettingsPopup>(), nullptr);
  RunFor(0.6);
  Keep("settings.png");
}

}  // namespace
}  // namespace map_test
