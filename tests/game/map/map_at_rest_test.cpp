// The level map left alone, drawn offscreen at 540 x 960: what still moves by
// itself (the current level's glow, the avatar's bob) changes the screen only
// where the player can see it, and nothing else is drawn or laid out again.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <set>

#include "engine/anim/animator.h"
#include "engine/render/render_system.h"
#include "engine/render/sdl_painter.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "game/map/level_avatar.h"
#include "game/map/level_button.h"
#include "game/map/level_scene.h"
#include "game/map/on_screen.h"
#include "map_fixture.h"

namespace map_test {
namespace {

using Tessel::Game::Scenes::LevelScene;
using Tessel::Game::UI::LevelAvatar;
using Tessel::Game::UI::LevelButton;

class MapAtRestTest : public MapTest {
 protected:
  MapAtRestTest() { hw.world().AddSystem(&render); }
  ~MapAtRestTest() override { hw.world().RemoveSystem(&render); }

  // A returning player at level 6 (levels 1 to 5 won), the map settled.
  LevelScene* Settled() {
    WriteLevels(8);
    engine::Prefs::SetInt(PrefKeys::kNextLevel, 6);
    for (int level = 1; level < 6; ++level) engine::Prefs::SetInt(PrefKeys::LevelStars(level), 2);
    LevelScene* map = OpenMap();
    if (map != nullptr) RunFor(1.0);
    return map;
  }

  struct Watched {
    int played = 0;
    std::uint64_t layouts = 0;
  };
  // Frames drawn and layouts made over the next `frames` frames.
  Watched Watch(int frames) {
    const engine::UiSystem* ui = engine::UiSystem::For(hw.world());
    const std::uint64_t before = ui != nullptr ? ui->LayoutCount() : 0;
    Watched w;
    for (int i = 0; i < frames; ++i) {
      Frame();
      if (painter.LastFramePlayed()) ++w.played;
    }
    w.layouts = (ui != nullptr ? ui->LayoutCount() : 0) - before;
    return w;
  }
  static engine::SceneObject* Shine(LevelScene& map) { return map.CurrentButton()->shineAnimation.Get(); }
  // Scrolls the map so the bottom of the content is `y` canvas units below the screen's centre.
  void ScrollTo(LevelScene& map, float y) {
    map.scrollView->anchoredPosition.y = y;
    Frame(2);
  }

  engine::OffscreenPainter painter{540, 960};
  engine::RenderSystem render{&painter};
};

TEST_F(MapAtRestTest, TheGlowTurnsWhereItIsSeenAndHoldsStillAboveTheFold) {
  LevelScene* map = Settled();
  ASSERT_NE(map, nullptr);
  ASSERT_TRUE(painter.Ok());
  engine::SceneObject* shine = Shine(*map);
  ASSERT_NE(shine, nullptr);
  ASSERT_TRUE(shine->ActiveInHierarchy());
  engine::SceneObject* rays = shine->Find("Rays");
  engine::SceneObject* glow = shine->Find("Glow");
  ASSERT_NE(rays, nullptr);
  ASSERT_NE(glow, nullptr);
  const float startY = map->scrollView->anchoredPosition.y;

  struct Case {
    const char* where;
    float scrollY;  // 0: where the map opened, at the current level
    bool turns;
  };
  const Case cases[] = {
      {"at the current level", 0.0f, true},
      {"scrolled far up the map", -3050.0f, false},
      {"back at the current level", 0.0f, true},
  };
  for (const Case& c : cases) {
    ScrollTo(*map, c.scrollY == 0.0f ? startY : c.scrollY);
    const float angle = rays->LocalRotation();
    const engine::Vec2 size = glow->LocalScale();
    std::set<float> angles;
    bool turned = false, breathed = false;
    Watched w;
    for (int i = 0; i < 5; ++i) {
      const Watched part = Watch(25);
      w.played += part.played;
      w.layouts += part.layouts;
      angles.insert(rays->LocalRotation());
      turned = turned || rays->LocalRotation() != angle;
      breathed = breathed || glow->LocalScale() != size;
    }
    EXPECT_EQ(turned, c.turns) << c.where << ": the rays turn";
    EXPECT_EQ(breathed, c.turns) << c.where << ": the glow breathes";
    EXPECT_EQ(rays->GetComponent<Tessel::Game::UI::TurnOnScreen>()->Running(), c.turns) << c.where;
    EXPECT_EQ(glow->GetComponent<Tessel::Game::UI::OnScreenAnimator>()->Running(), c.turns) << c.where;
    for (const float a : angles) {
      // Twelve rays: a thirtieth of a turn looks the same, so the angle stays
      // within one, in steps that few turned copies can show.
      EXPECT_GT(a, -30.0f) << c.where;
      EXPECT_LE(a, 0.0f) << c.where;
      EXPECT_NEAR(a / 0.75f, std::round(a / 0.75f), 1e-3f) << c.where;
    }
    if (c.turns) {
      EXPECT_GE(w.played, 100) << c.where << ": the shine is drawn moving, frame after frame";
    } else {
      // The avatar stands above the current level too: nothing moves on screen.
      EXPECT_EQ(w.played, 0) << c.where;
      EXPECT_EQ(w.layouts, 0u) << c.where << ": nothing off screen has the map laid out again";
    }
  }
}

TEST_F(MapAtRestTest, TheAvatarBobsInWholePixelsAndOnlyThoseLayTheMapOut) {
  LevelScene* map = Settled();
  ASSERT_NE(map, nullptr);
  // The glow below the avatar turns every frame: hold it, to see the bob alone.
  Shine(*map)->SetActive(false);
  Frame(2);
  engine::SceneObject* avatar = map->_avatar.Get();
  ASSERT_NE(avatar, nullptr);
  auto* bob = avatar->GetComponent<LevelAvatar>();
  auto* rect = avatar->GetComponent<engine::RectTransform>();
  ASSERT_TRUE(bob->floating);
  // Canvas units a screen pixel spans (the canvas is drawn at half its size here).
  const float pixel = rect->GetRect().height / rect->ScreenRect().height;
  ASSERT_GT(pixel, 1.5f);

  const engine::UiSystem* ui = engine::UiSystem::For(hw.world());
  ASSERT_NE(ui, nullptr);
  const std::uint64_t layoutsBefore = ui->LayoutCount();
  int moves = 0;
  float y = rect->anchoredPosition.y;
  float lowest = y, highest = y;
  for (int i = 0; i < 240; ++i) {
    Frame();
    const float now = rect->anchoredPosition.y;
    if (now != y) {
      ++moves;
      const float steps = (now - y) / pixel;
      EXPECT_NEAR(steps, std::round(steps), 1e-3f) << "frame " << i << ": a move of whole pixels";
    }
    y = now;
    lowest = std::min(lowest, now);
    highest = std::max(highest, now);
    EXPECT_LE(std::abs(bob->ShownBob() - bob->Bob()), 0.5f * pixel + 1e-3f) << "frame " << i;
  }
  EXPECT_GT(highest - lowest, 4.0f * pixel) << "the bob is plain to see";
  EXPECT_GT(moves, 4);
  EXPECT_LT(moves, 120) << "most frames the bob stays within its pixel";
  EXPECT_LE(ui->LayoutCount() - layoutsBefore, std::uint64_t(moves)) << "a layout only for a frame that moved it";
}

}  // namespace
}  // namespace map_test
