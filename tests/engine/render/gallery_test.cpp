// The gallery scene rendered offscreen: not blank, every sprite of resources/art
// reachable by scrolling and none of them a placeholder.
#include <gtest/gtest.h>

#include <SDL.h>

#include <set>
#include <string>

#include "app/scenes.h"
#include "engine/render/texture.h"
#include "render_fixture.h"

namespace {

int DistinctColours(const engine::OffscreenPainter& p) {
  std::set<std::string> seen;
  const engine::Vec2 size = p.OutputSize();
  for (int y = 0; y < int(size.y); y += 7) {
    for (int x = 0; x < int(size.x); x += 7) seen.insert(render_test::Hex(p.PixelAt(x, y)));
  }
  return int(seen.size());
}

class GalleryTest : public ::testing::Test {
 protected:
  GalleryTest() : painter(540, 960), render(&painter) {
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    hw.world().AddSystem(&render);
    tessel_app::RegisterAppScenes();
    hw.world().LoadScene(tessel_app::kGalleryScene);
    hw.RunFrames(1);
    view = hw.world().FindObjectOfType<tessel_app::GalleryView>();
  }
  ~GalleryTest() override { hw.world().RemoveSystem(&render); }

  engine::testing::HeadlessWorld hw;
  engine::OffscreenPainter painter;
  engine::RenderSystem render;
  tessel_app::GalleryView* view = nullptr;
};

TEST_F(GalleryTest, FirstScreenIsFullOfSprites) {
  ASSERT_NE(view, nullptr);
  EXPECT_GT(DistinctColours(painter), 200) << "the screenshot looks blank";
  // At 540 wide: four columns, several rows of art plus their labels.
  EXPECT_EQ(view->Columns(), 4);
  int art = 0;
  for (const std::string& name : painter.TexturesDrawn()) art += name.rfind("art/", 0) == 0;
  EXPECT_GE(art, 16);
  EXPECT_GE(painter.DistinctTexturesDrawn(), 30);
}

TEST_F(GalleryTest, ScrollingShowsEveryArtFileAndNoPlaceholder) {
  ASSERT_NE(view, nullptr);
  const std::vector<std::string> all = tessel_app::ListArt();
  ASSERT_GT(all.size(), 50u);
  ASSERT_GT(view->MaxScroll(), 0.0f) << "the art should not fit one screen";

  std::set<std::string> drawn;
  for (int frame = 0; frame < 2000 && view->Scroll() < view->MaxScroll(); ++frame) {
    for (const std::string& n : painter.TexturesDrawn()) drawn.insert(n);
    hw.world().Input().FeedWheel(-2.0f);
    hw.RunFrames(1);
  }
  for (const std::string& n : painter.TexturesDrawn()) drawn.insert(n);
  for (const std::string& path : all) {
    EXPECT_TRUE(drawn.count(path)) << path << " never appeared";
    EXPECT_FALSE(engine::Textures::Get(painter, path, 64, 64)->IsPlaceholder()) << path << " did not load";
  }
  EXPECT_FLOAT_EQ(view->Scroll(), view->MaxScroll());

  // The wheel stops at the top; a drag moves the content with the pointer.
  hw.world().Input().FeedWheel(1e6f);
  hw.RunFrames(1);
  EXPECT_EQ(view->Scroll(), 0.0f);
  hw.PointerDown({270, 800});
  hw.RunFrames(1);
  hw.PointerMove({270, 530});
  hw.RunFrames(1);
  hw.PointerUp({270, 530});
  hw.RunFrames(1);
  EXPECT_NEAR(view->Scroll(), 270.0f / 135.0f, 1e-3f);  // 135 pixels per unit at four columns
}

}  // namespace
