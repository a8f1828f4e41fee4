// Offscreen screenshots of small scenes: known sprites at their places in their
// colours, sorting, masks, placeholders, transforms; the camera's mapping; the
// texture cache and the skipping of unchanged frames.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/render/sprite_mask.h"
#include "engine/render/texture.h"
#include "render_fixture.h"

namespace {

using engine::Color;
using engine::Vec2;
using render_test::ChannelDistance;
using render_test::Hex;

class SpriteTest : public render_test::RenderFixture {};

TEST_F(SpriteTest, KnownCandiesAppearAtTheirPlacesInTheirColours) {
  // Sampled a little below each candy's centre; expected: the middle stop of the
  // art's body gradient.
  struct Case {
    const char* art;
    Vec2 at;
    Color expected;
  };
  const Case cases[] = {
      {"art/tiles/candy_red.svg", {-1.5f, 2.0f}, Color::FromHex(0xFF3A4F)},
      {"art/tiles/candy_blue.svg", {1.5f, 2.0f}, Color::FromHex(0x2F8CFF)},
      {"art/tiles/candy_green.svg", {0.0f, -2.0f}, Color::FromHex(0x34C84A)},
  };
  for (const Case& c : cases) AddSprite(c.art, c.at, {1.5f, 1.5f});
  hw.RunFrames(1);

  for (const Case& c : cases) {
    const Color got = PixelAtWorld(c.at + Vec2{0.0f, -0.25f});
    EXPECT_LE(ChannelDistance(got, c.expected), 48)
        << c.art << " drew " << Hex(got) << ", expected about " << Hex(c.expected);
  }
  // Away from the sprites only the background shows.
  EXPECT_EQ(PixelAtWorld({0.0f, 4.5f}), Color::Black());
  EXPECT_EQ(painter.DistinctTexturesDrawn(), 3);
}

TEST_F(SpriteTest, DrawOrderFollowsLayerThenOrderThenCreation) {
  // Two overlapping squares; `top` names the one that must show at the overlap.
  struct Case {
    const char* name;
    const char* layerA;
    int orderA;
    const char* layerB;
    int orderB;
    char top;
  };
  const Case cases[] = {
      {"higher order covers", "Default", 5, "Default", 1, 'A'},
      {"higher order covers (other way)", "Default", 1, "Default", 5, 'B'},
      {"equal order: created later covers", "Default", 0, "Default", 0, 'B'},
      {"UI layer beats any Default order", "UI", -50, "Default", 3000, 'A'},
      {"Background layer is below Default", "Background", 99, "Default", -99, 'B'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* a = AddSolid(Color(1, 0, 0), {-0.25f, 0.0f}, {1.0f, 1.0f});
    a->sortingLayerName = c.layerA;
    a->sortingOrder = c.orderA;
    auto* b = AddSolid(Color(0, 0, 1), {0.25f, 0.0f}, {1.0f, 1.0f});
    b->sortingLayerName = c.layerB;
    b->sortingOrder = c.orderB;
    a->Object().AddComponent<engine::BoxCollider2D>();
    b->Object().AddComponent<engine::BoxCollider2D>();
    hw.RunFrames(1);

    const Color overlap = PixelAtWorld({0.0f, 0.0f});
    EXPECT_EQ(overlap, c.top == 'A' ? Color(1, 0, 0) : Color(0, 0, 1)) << Hex(overlap);
    // Physics picks what is drawn on top.
    engine::BoxCollider2D* hit = engine::Physics2D::OverlapPoint({0.0f, 0.0f});
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(&hit->Object(), &(c.top == 'A' ? a : b)->Object());
    a->Object().Destroy();
    b->Object().Destroy();
    hw.RunFrames(1);
  }
}

TEST_F(SpriteTest, ChangingTheOrderAtRunTimeReordersAndRepicks) {
  // As the tutorial lifts a tile onto the "UI" layer and puts it back.
  auto* low = AddSolid(Color(0, 1, 0), {0.0f, 0.0f}, {1.0f, 1.0f}, 0);
  auto* high = AddSolid(Color(1, 0, 0), {0.0f, 0.0f}, {1.0f, 1.0f}, 1);
  low->Object().AddComponent<engine::BoxCollider2D>();
  high->Object().AddComponent<engine::BoxCollider2D>();
  hw.RunFrames(1);
  EXPECT_EQ(PixelAtWorld({0, 0}), Color(1, 0, 0));

  low->sortingLayerName = "UI";
  low->sortingOrder = 10;
  hw.RunFrames(1);
  EXPECT_EQ(PixelAtWorld({0, 0}), Color(0, 1, 0));
  EXPECT_EQ(&engine::Physics2D::OverlapPoint({0, 0})->Object(), &low->Object());

  low->sortingLayerName = "Default";
  low->sortingOrder = 0;
  hw.RunFrames(1);
  EXPECT_EQ(PixelAtWorld({0, 0}), Color(1, 0, 0));
  EXPECT_EQ(&engine::Physics2D::OverlapPoint({0, 0})->Object(), &high->Object());
}

TEST_F(SpriteTest, MaskShowsChildrenOnlyInsideItsRectangle) {
  engine::SceneObject* reel = world().CreateObject("Reel");
  reel->SetPosition({1.0f, 0.0f});
  auto* mask = reel->AddComponent<engine::SpriteMask>();
  mask->size = {1.0f, 2.0f};

  engine::SceneObject* tile = world().CreateObject("Tile", reel);
  tile->SetLocalPosition({0.0f, 0.0f});
  engine::SceneObject* art = world().CreateObject("Art", tile);  // a grandchild still finds the mask
  auto* inside = art->AddComponent<engine::SpriteRenderer>();
  inside->size = {3.0f, 3.0f};
  inside->color = Color(1, 0, 0);
  inside->maskInteraction = engine::SpriteMaskInteraction::VisibleInsideMask;

  auto* unmasked = AddSprite("", {-2.0f, 0.0f}, {1.0f, 4.0f}, reel);  // same parent, no interaction
  unmasked->color = Color(0, 1, 0);
  hw.RunFrames(1);

  EXPECT_EQ(PixelAtWorld({1.0f, 0.0f}), Color(1, 0, 0));
  EXPECT_EQ(PixelAtWorld({1.4f, 0.9f}), Color(1, 0, 0));
  EXPECT_EQ(PixelAtWorld({1.6f, 0.0f}), Color::Black()) << "drawn right of the mask";
  EXPECT_EQ(PixelAtWorld({1.0f, 1.2f}), Color::Black()) << "drawn above the mask";
  EXPECT_EQ(PixelAtWorld({0.3f, 0.0f}), Color::Black()) << "drawn left of the mask";
  EXPECT_EQ(PixelAtWorld({-2.0f, 1.8f}), Color(0, 1, 0)) << "a sprite without mask interaction was clipped";

  // Art is clipped the same way.
  inside->sprite = "art/board/cell_light.svg";
  inside->color = Color::White();
  hw.RunFrames(1);
  EXPECT_GT(PixelAtWorld({1.0f, 0.0f}).g, 0.5f);
  EXPECT_GT(PixelAtWorld({0.55f, 0.95f}).g, 0.5f) << "clipped inside the mask's corner";
  EXPECT_EQ(PixelAtWorld({1.6f, 0.0f}), Color::Black());
  EXPECT_EQ(PixelAtWorld({1.0f, 1.1f}), Color::Black());
  inside->sprite.clear();
  inside->color = Color(1, 0, 0);

  // The mask moves with its object and scales with it.
  reel->SetPosition({-1.0f, 0.0f});
  reel->SetLocalScale({2.0f, 1.0f});
  hw.RunFrames(1);
  EXPECT_EQ(PixelAtWorld({-1.9f, 0.0f}), Color(1, 0, 0));
  EXPECT_EQ(PixelAtWorld({1.0f, 0.0f}), Color::Black());

  // No enabled mask: a sprite meant to show inside one shows nowhere.
  mask->SetEnabled(false);
  hw.RunFrames(1);
  EXPECT_EQ(PixelAtWorld({-1.0f, 0.0f}), Color::Black());
}

TEST_F(SpriteTest, MaskedSpritePicksUpTheMaskOfItsCurrentParents) {
  // The mask a sprite is clipped by is remembered between frames: moving the
  // sprite under another mask, out of every mask, or taking the mask away must
  // show on the next frame.
  auto makeReel = [&](const char* name, float x) {
    engine::SceneObject* reel = world().CreateObject(name);
    reel->SetPosition({x, 0.0f});
    auto* mask = reel->AddComponent<engine::SpriteMask>();
    mask->size = {1.0f, 2.0f};
    return reel;
  };
  engine::SceneObject* left = makeReel("Left", -2.0f);
  engine::SceneObject* right = makeReel("Right", 2.0f);
  engine::SceneObject* holder = world().CreateObject("Holder", right);  // a level between sprite and mask

  engine::SceneObject* tile = world().CreateObject("Tile");
  auto* sprite = tile->AddComponent<engine::SpriteRenderer>();
  sprite->size = {8.0f, 3.0f};
  sprite->color = Color(1, 0, 0);
  sprite->maskInteraction = engine::SpriteMaskInteraction::VisibleInsideMask;

  struct Step {
    const char* what;
    std::function<void()> change;
    bool showsLeft, showsRight;
  };
  const Step steps[] = {
      {"a root, no mask", [] {}, false, false},
      {"under the left reel", [&] { tile->SetParent(left); }, true, false},
      {"moved under the right reel's child", [&] { tile->SetParent(holder); }, false, true},
      {"taken out of every mask", [&] { tile->SetParent(nullptr); }, false, false},
      {"back under the left reel", [&] { tile->SetParent(left); }, true, false},
      {"its parent moved under the left reel",
       [&] {
         tile->SetParent(holder);
         holder->SetParent(left);
       },
       true, false},
      {"the left reel's mask destroyed", [&] { world().Destroy(left->GetComponent<engine::SpriteMask>()); }, false,
       false},
      {"a mask added on its parent (still at the right reel's place)",
       [&] {
         holder->AddComponent<engine::SpriteMask>()->size = {1.0f, 2.0f};
       },
       false, true},
  };
  for (const Step& step : steps) {
    step.change();
    hw.RunFrames(2);
    EXPECT_EQ(PixelAtWorld({-2.0f, 0.0f}) == Color(1, 0, 0), step.showsLeft) << step.what;
    EXPECT_EQ(PixelAtWorld({2.0f, 0.0f}) == Color(1, 0, 0), step.showsRight) << step.what;
    EXPECT_EQ(PixelAtWorld({0.0f, 0.0f}), Color::Black()) << step.what << ": drawn outside every mask";
  }
}

TEST_F(SpriteTest, PivotScaleRotationAndFlipPlaceTheSprite) {
  struct Case {
    const char* name;
    Vec2 pivot;
    Vec2 scale;
    float rotation;
    Vec2 covered;    // world points relative to the object that must be drawn
    Vec2 uncovered;  // and one that must not
  };
  // A 2 x 0.5 bar at the origin.
  const Case cases[] = {
      {"centred", {0.5f, 0.5f}, {1, 1}, 0, {0.9f, 0.0f}, {0.0f, 0.4f}},
      {"lower-left pivot grows right and up", {0, 0}, {1, 1}, 0, {1.9f, 0.4f}, {-0.1f, 0.2f}},
      {"scale doubles it", {0.5f, 0.5f}, {2, 2}, 0, {1.9f, 0.45f}, {2.1f, 0.0f}},
      {"negative scale mirrors about the pivot", {0, 0}, {-1, 1}, 0, {-1.9f, 0.25f}, {0.5f, 0.25f}},
      {"90 degrees stands it up", {0.5f, 0.5f}, {1, 1}, 90, {0.0f, 0.9f}, {0.9f, 0.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* r = AddSolid(Color(1, 1, 0), {0, 0}, {2.0f, 0.5f});
    r->pivot = c.pivot;
    r->Object().SetLocalScale(c.scale);
    r->Object().SetLocalRotation(c.rotation);
    hw.RunFrames(1);
    EXPECT_EQ(PixelAtWorld(c.covered), Color(1, 1, 0));
    EXPECT_EQ(PixelAtWorld(c.uncovered), Color::Black());
    r->Object().Destroy();
    hw.RunFrames(1);
  }
}

TEST_F(SpriteTest, DefaultSizeIsOneUnitTallKeepingTheArtsAspect) {
  auto* square = AddSprite("art/tiles/candy_red.svg", {0, 0});
  auto* wide = AddSprite("art/ui/button_green.svg", {0, 0});
  EXPECT_EQ(square->DrawnSize(), Vec2(1.0f, 1.0f));
  const Vec2 natural = engine::Textures::NaturalSize("art/ui/button_green.svg");
  ASSERT_GT(natural.y, 0.0f);
  EXPECT_FLOAT_EQ(wide->DrawnSize().x, natural.x / natural.y);
  EXPECT_FLOAT_EQ(wide->DrawnSize().y, 1.0f);
  wide->size = {3.0f, 0.0f};  // one side given: the other follows the aspect
  EXPECT_FLOAT_EQ(wide->DrawnSize().y, 3.0f * natural.y / natural.x);
}

TEST_F(SpriteTest, AlphaBlendsOverWhatIsBelow) {
  AddSolid(Color(0, 0, 1), {0, 0}, {2, 2}, 0);
  auto* top = AddSolid(Color(1, 0, 0), {0, 0}, {2, 2}, 1);
  engine::AlphaTarget* fade = top;
  fade->SetAlpha(0.5f);
  hw.RunFrames(1);
  EXPECT_LE(ChannelDistance(PixelAtWorld({0, 0}), Color(0.5f, 0.0f, 0.5f)), 3) << Hex(PixelAtWorld({0, 0}));
  fade->SetAlpha(0.0f);
  hw.RunFrames(1);
  EXPECT_EQ(PixelAtWorld({0, 0}), Color(0, 0, 1));
}

TEST_F(SpriteTest, MissingArtDrawsThePlaceholderAndLogsOnce) {
  std::vector<std::string> lines;
  auto previous = engine::SetLogSink([&](engine::LogLevel, std::string_view m) { lines.emplace_back(m); });
  auto* r = AddSprite("art/tiles/no_such_candy.svg", {0, 0}, {2, 2});
  AddSprite("art/tiles/no_such_candy.svg", {2, 3}, {1, 1});
  hw.RunFrames(3);
  engine::SetLogSink(previous);

  // Magenta and dark squares of a checker: the placeholder, in the sprite's place.
  std::set<std::string> seen;
  for (float x = -0.9f; x <= 0.9f; x += 0.1f) seen.insert(Hex(PixelAtWorld({x, x})));
  EXPECT_TRUE(seen.count("#FF00FF")) << "no magenta in the sprite's place";
  EXPECT_EQ(PixelAtWorld({-1.2f, 0.0f}), Color::Black());
  int mentions = 0;
  for (const auto& l : lines) mentions += l.find("no_such_candy") != std::string::npos;
  EXPECT_EQ(mentions, 1);
  EXPECT_EQ(r->DrawnSize(), Vec2(2.0f, 2.0f));
  EXPECT_TRUE(engine::Textures::Get(painter, "art/tiles/no_such_candy.svg", 10, 10)->IsPlaceholder());
}

TEST(CameraTest, WorldAndScreenMapBothWays) {
  engine::testing::HeadlessWorld hw;
  engine::SceneObject* o = hw.world().CreateObject("Camera");
  auto* cam = o->AddComponent<engine::Camera>();
  struct Case {
    int w, h;
    float ortho;
    Vec2 position;
  };
  const Case cases[] = {{540, 960, 5.0f, {0, 0}}, {1080, 1920, 7.5f, {3.5f, -2.0f}}, {800, 600, 2.0f, {-10, 4}}};
  for (const Case& c : cases) {
    engine::Screen::SetSize(c.w, c.h);
    cam->orthographicSize = c.ortho;
    o->SetPosition(c.position);
    // The camera's position is the screen's centre; world y goes up, screen y down.
    const Vec2 centre = cam->WorldToScreen(c.position);
    EXPECT_FLOAT_EQ(centre.x, c.w / 2.0f);
    EXPECT_FLOAT_EQ(centre.y, c.h / 2.0f);
    const Vec2 top = cam->WorldToScreen(c.position + Vec2{0.0f, c.ortho});
    EXPECT_NEAR(top.y, 0.0f, 1e-3f);
    EXPECT_FLOAT_EQ(cam->PixelsPerUnit(), c.h / (2.0f * c.ortho));
    for (Vec2 p : {Vec2{0, 0}, Vec2{13.25f, 7.5f}, Vec2{c.w * 1.0f, c.h * 1.0f}, Vec2{-40.0f, 3.0f}}) {
      const Vec2 back = cam->WorldToScreen(cam->ScreenToWorld(p));
      EXPECT_NEAR(back.x, p.x, 1e-2f);
      EXPECT_NEAR(back.y, p.y, 1e-2f);
    }
    const engine::Rect view = cam->WorldRect();
    EXPECT_NEAR(view.height, 2 * c.ortho, 1e-4f);
    EXPECT_NEAR(view.width, 2 * c.ortho * c.w / c.h, 1e-4f);
  }
  EXPECT_EQ(engine::Camera::Main(), cam);
  engine::Screen::SetSize(540, 960);
}

TEST(CameraTest, MainPrefersTheTaggedCameraAndIgnoresDisabledOnes) {
  engine::testing::HeadlessWorld hw;
  auto* first = hw.world().CreateObject("A")->AddComponent<engine::Camera>();
  auto* tagged = hw.world().CreateObject("B");
  tagged->SetTag("MainCamera");
  auto* main = tagged->AddComponent<engine::Camera>();
  EXPECT_EQ(engine::Camera::Main(), main);
  main->SetEnabled(false);
  EXPECT_EQ(engine::Camera::Main(), first);
  first->Object().SetActive(false);
  EXPECT_EQ(engine::Camera::Main(), nullptr);
}

TEST_F(SpriteTest, TilesLaidEdgeToEdgeAtFractionalSizesLeaveNoSeam) {
  // A board's background row at a scale where cells are not whole pixels wide:
  // nothing of the black background may show between neighbours.
  struct Case {
    const char* art;
    float cell;  // world units; 96 pixels a unit
  };
  const Case cases[] = {
      {"", 0.47f}, {"", 0.5013f}, {"art/board/cell_light.svg", 0.47f}, {"art/board/cell_light.svg", 0.4441f}};
  for (const Case& c : cases) {
    std::vector<engine::SpriteRenderer*> row;
    const float left = -4.5f * c.cell + 0.013f;
    for (int i = 0; i < 9; ++i) {
      row.push_back(c.art[0] == '\0'
                        ? AddSolid(Color(1, 1, 1), {left + (float(i) + 0.5f) * c.cell, 0.0f}, {c.cell, c.cell})
                        : AddSprite(c.art, {left + (float(i) + 0.5f) * c.cell, 0.0f}, {c.cell, c.cell}));
    }
    hw.RunFrames(1);
    const engine::Vec2 from = camera->WorldToScreen({left, 0.0f}),
                       to = camera->WorldToScreen({left + 9 * c.cell, 0.0f});
    for (int x = int(std::ceil(from.x)) + 1; x < int(std::floor(to.x)) - 1; ++x) {
      EXPECT_NE(painter.PixelAt(x, int(from.y)), Color::Black())
          << "seam at x=" << x << " with " << (c.art[0] ? c.art : "solids") << " of " << c.cell;
    }
    for (engine::SpriteRenderer* r : row) world().Destroy(&r->Object());
    hw.RunFrames(1);
  }
}

// How many bytes of the target, as the frames drawn in part left it, differ
// from the same frame drawn whole again from nothing kept.
std::size_t BytesDifferingFromWholeFrame(engine::OffscreenPainter& p) {
  const SDL_Surface* t = p.Surface();
  const std::vector<unsigned char> inParts(
      static_cast<const unsigned char*>(t->pixels),
      static_cast<const unsigned char*>(t->pixels) + std::size_t(t->pitch) * std::size_t(t->h));
  SDL_Surface* whole = p.Capture();
  if (whole == nullptr) return inParts.size();
  std::size_t differ = 0;
  for (int y = 0; y < t->h; ++y) {
    const auto* a = inParts.data() + std::size_t(y) * std::size_t(t->pitch);
    const auto* b = static_cast<const unsigned char*>(whole->pixels) + std::size_t(y) * std::size_t(whole->pitch);
    for (int x = 0; x < t->w * 4; ++x) differ += a[x] != b[x] ? 1 : 0;
  }
  SDL_FreeSurface(whole);
  return differ;
}

class CacheTest : public render_test::RenderFixture {};

TEST_F(CacheTest, SvgIsRasterisedAtTheDrawnSizeAndReusedNearIt) {
  auto* r = AddSprite("art/tiles/candy_purple.svg", {0, 0}, {1.0f, 1.0f});  // 96 pixels
  hw.RunFrames(1);
  const int loads = engine::Textures::LoadCount();
  auto t96 = engine::Textures::Get(painter, "art/tiles/candy_purple.svg", 96, 96);
  EXPECT_GE(t96->Width(), 96);
  EXPECT_LE(t96->Width(), 96 * 110 / 100) << "rasterised much larger than drawn";

  r->Object().SetLocalScale(1.02f);  // a small scale tween stays in the bucket
  hw.RunFrames(1);
  EXPECT_EQ(engine::Textures::LoadCount(), loads);

  r->Object().SetLocalScale(3.0f);  // a big one rasterises sharp art at the new size
  hw.RunFrames(1);
  EXPECT_EQ(engine::Textures::LoadCount(), loads + 1);
  auto t288 = engine::Textures::Get(painter, "art/tiles/candy_purple.svg", 288, 288);
  EXPECT_GE(t288->Width(), 288);
  EXPECT_NE(t288, t96);
}

TEST_F(CacheTest, UnchangedFramesAreNotDrawnAgain) {
  auto* r = AddSprite("art/tiles/candy_yellow.svg", {0, 0});
  hw.RunFrames(1);
  EXPECT_TRUE(painter.LastFramePlayed());
  hw.RunFrames(1);
  EXPECT_FALSE(painter.LastFramePlayed());
  r->Object().SetPosition({0.01f, 0.0f});
  hw.RunFrames(1);
  EXPECT_TRUE(painter.LastFramePlayed());
  r->color = Color(1, 1, 1, 0.9f);
  hw.RunFrames(1);
  EXPECT_TRUE(painter.LastFramePlayed());
  painter.Invalidate();
  hw.RunFrames(1);
  EXPECT_TRUE(painter.LastFramePlayed());
  hw.RunFrames(1);
  EXPECT_FALSE(painter.LastFramePlayed());
}

// A frame that changes a part of the screen draws only that part again; what
// is on the target then is what drawing the whole frame gives, pixel for pixel.
TEST_F(CacheTest, AFrameRedrawnInPartLooksAsIfDrawnWhole) {
  AddSprite("art/tiles/candy_red.svg", {0.0f, 0.0f}, {2.0f, 2.0f});
  auto* moving = AddSprite("art/tiles/candy_blue.svg", {0.5f, 0.3f});
  auto* turning = AddSprite("art/tiles/candy_green.svg", {-1.0f, -2.0f});
  auto* fading = AddSolid(Color(1, 1, 1), {1.5f, 2.5f}, {1.0f, 1.0f});
  AddSprite("art/tiles/candy_yellow.svg", {-1.5f, 3.0f});
  hw.RunFrames(1);
  const auto pixels = [this] {
    const SDL_Surface* s = painter.Surface();
    const auto* bytes = static_cast<const unsigned char*>(s->pixels);
    return std::vector<unsigned char>(bytes, bytes + std::size_t(s->pitch) * std::size_t(s->h));
  };
  struct Step {
    const char* what;
    std::function<void()> change;
  };
  const Step steps[] = {
      {"a move",
       [moving] {
         moving->Object().SetPosition({0.9f, 0.1f});
       }},
      {"a turn", [turning] { turning->Object().SetLocalRotation(17.0f); }},
      {"a fade and a move",
       [fading, moving] {
         fading->color = Color(1, 0, 0, 0.4f);
         moving->Object().SetPosition({0.2f, 0.6f});
       }},
  };
  for (const Step& step : steps) {
    step.change();
    const std::int64_t partial = painter.PartialFrames();
    hw.RunFrames(1);
    ASSERT_TRUE(painter.LastFramePlayed()) << step.what;
    EXPECT_EQ(painter.PartialFrames(), partial + 1) << step.what << " redrew the whole screen";
    const std::vector<unsigned char> inPart = pixels();
    painter.Invalidate();
    hw.RunFrames(1);
    EXPECT_EQ(pixels(), inPart) << step.what;
  }
  // A move within a pixel changes no pixel and draws nothing; moves that add
  // up to one do, and show where the sprite is now.
  moving->Object().SetPosition({0.2f + 0.1f / 96.0f, 0.6f});
  hw.RunFrames(1);
  EXPECT_FALSE(painter.LastFramePlayed());
  for (int i = 2; i <= 12; ++i) {
    moving->Object().SetPosition({0.2f + float(i) * 0.1f / 96.0f, 0.6f});
    hw.RunFrames(1);
  }
  const std::vector<unsigned char> drifted = pixels();
  painter.Invalidate();
  hw.RunFrames(1);
  EXPECT_EQ(pixels(), drifted);
}

// Pictures that are stretched or turned as they move over a stretched
// background, as the home screen's bobbing candies do over its glow: each
// frame redraws only small rectangles around what moved, and after many such
// frames the target holds what drawing the whole frame gives. A part cut
// through a stretched picture samples it from other source pixels; a part
// that misses a corner of a turned one leaves a trail.
TEST_F(CacheTest, MovingStretchedAndTurnedPicturesRedrawnInPartsMatchWholeFrames) {
  AddSprite("art/map/background_3.svg", {0.0f, 0.0f}, {5.9f, 10.3f});
  AddSprite("art/map/shine.svg", {0.0f, 1.0f}, {4.7f, 4.7f})->color.a = 0.7f;
  // Solid squares fill their corners, where a part cut too small shows first.
  struct Mover {
    const char* what;
    const char* art;  // "" for a solid square
    Vec2 at;
    float size;
    bool mirrored;
    std::function<void(engine::SpriteRenderer&, int frame)> step;
  };
  const Mover movers[] = {
      {"a small square bobbing and tilting",
       "",
       {-2.0f, 2.0f},
       0.8f,
       false,
       [](engine::SpriteRenderer& r, int f) {
         r.Object().SetPosition({-2.0f, 2.0f + 0.13f * std::sin(float(f) * 0.3f)});
         r.Object().SetLocalRotation(8.0f * std::sin(float(f) * 0.2f));
       }},
      {"a large square turning past a quarter turn",
       "",
       {1.0f, -2.5f},
       2.3f,
       false,
       [](engine::SpriteRenderer& r, int f) { r.Object().SetLocalRotation(float(f) * 2.7f); }},
      {"a candy pulsing in size",
       "art/tiles/wrapped_blue.svg",
       {1.8f, 2.6f},
       1.0f,
       false,
       [](engine::SpriteRenderer& r, int f) { r.Object().SetLocalScale(1.0f + 0.15f * std::sin(float(f) * 0.25f)); }},
      {"a mirrored candy sliding",
       "art/tiles/cherry.svg",
       {-1.5f, -1.0f},
       0.9f,
       true,
       [](engine::SpriteRenderer& r, int f) {
         r.Object().SetPosition({-1.5f + 0.037f * float(f), -1.0f});
       }},
  };
  std::vector<engine::SpriteRenderer*> sprites;
  for (const Mover& m : movers) {
    engine::SpriteRenderer* r = AddSprite(m.art, m.at, {m.size, m.size});
    if (m.art[0] == '\0') r->color = Color(0.9f, 0.2f, 0.5f, 1.0f);
    r->flipX = m.mirrored;
    sprites.push_back(r);
    m.step(*r, 0);
  }
  hw.RunFrames(1);
  // The first move gives what it cuts copies to be cut from, drawn whole once.
  for (std::size_t m = 0; m < sprites.size(); ++m) movers[m].step(*sprites[m], 1);
  hw.RunFrames(1);
  const auto pixels = [this] {
    const SDL_Surface* s = painter.Surface();
    const auto* bytes = static_cast<const unsigned char*>(s->pixels);
    return std::vector<unsigned char>(bytes, bytes + std::size_t(s->pitch) * std::size_t(s->h));
  };
  const std::int64_t screen = std::int64_t(540) * 960;
  int frame = 2;
  for (int round = 0; round < 4; ++round) {
    for (int i = 0; i < 12; ++i, ++frame) {
      for (std::size_t m = 0; m < sprites.size(); ++m) movers[m].step(*sprites[m], frame);
      const std::int64_t partial = painter.PartialFrames(), drawn = painter.PixelsDrawn();
      hw.RunFrames(1);
      ASSERT_TRUE(painter.LastFramePlayed()) << "frame " << frame;
      ASSERT_EQ(painter.PartialFrames(), partial + 1) << "frame " << frame << " redrew the whole screen";
      // The rectangles stay around what moved: the background and the glow
      // under it do not widen them.
      EXPECT_LT(3 * (painter.PixelsDrawn() - drawn), screen) << "frame " << frame;
    }
    const std::vector<unsigned char> inParts = pixels();
    painter.Invalidate();
    hw.RunFrames(1);
    const std::vector<unsigned char> whole = pixels();
    std::size_t differ = 0;
    for (std::size_t i = 0; i < whole.size(); ++i) differ += whole[i] != inParts[i] ? 1 : 0;
    EXPECT_EQ(differ, 0u) << "bytes that differ from a whole frame after " << frame << " frames";
  }
}

// The bottom of the frame that stays the same (the background and what
// rests on it) is kept drawn aside, and parts drawn again start from it. A
// change down there, of any kind, must show at once.
TEST_F(CacheTest, AStillBottomKeptAsideNeverHidesAChangeUnderIt) {
  AddSprite("art/map/background_3.svg", {0.0f, 0.0f}, {5.9f, 10.3f});
  engine::SpriteRenderer* glow = AddSprite("art/map/shine.svg", {0.0f, 1.0f}, {4.7f, 4.7f});
  glow->color.a = 0.7f;
  engine::SpriteRenderer* still = AddSprite("art/tiles/candy_red.svg", {0.4f, 0.2f}, {1.0f, 1.0f});
  engine::SpriteRenderer* square = AddSolid(Color(0.2f, 0.6f, 0.9f), {-1.0f, -1.5f}, {0.7f, 0.7f});
  engine::SpriteRenderer* mover = AddSprite("art/tiles/cherry.svg", {-2.0f, 0.0f}, {0.8f, 0.8f});
  mover->sortingOrder = 5;
  int frame = 0;
  const auto step = [&] {
    ++frame;
    mover->Object().SetPosition({-2.0f + 0.05f * float(frame % 40), 0.3f * std::sin(float(frame) * 0.4f)});
    hw.RunFrames(1);
  };
  const auto sameAsWhole = [this](const char* what) {
    EXPECT_EQ(BytesDifferingFromWholeFrame(painter), 0u) << "bytes that differ from a whole frame after " << what;
  };

  for (int i = 0; i < 25; ++i) step();
  ASSERT_GE(painter.BackdropCommands(), 4) << "the background, the glow and the two still pictures are kept";
  sameAsWhole("the bottom was kept");

  struct Change {
    const char* what;
    std::function<void()> apply;
  };
  const Change changes[] = {
      {"a tint", [still] { still->color = Color(1.0f, 0.8f, 0.8f); }},
      {"a fade", [glow] { glow->color.a = 0.5f; }},
      {"a move by whole pixels",
       [still] {
         still->Object().SetPosition({0.5f, 0.2f});
       }},
      {"other art in the same place", [still] { still->sprite = "art/tiles/candy_blue.svg"; }},
      {"a turn", [square] { square->Object().SetLocalRotation(12.0f); }},
      {"a solid's colour", [square] { square->color = Color(0.9f, 0.6f, 0.2f); }},
  };
  for (const Change& change : changes) {
    for (int i = 0; i < 12; ++i) step();  // kept again
    ASSERT_GT(painter.BackdropCommands(), 0) << change.what;
    change.apply();
    const std::int64_t partial = painter.PartialFrames();
    step();
    EXPECT_EQ(painter.PartialFrames(), partial + 1) << change.what << " redrew the whole screen";
    sameAsWhole(change.what);
  }
}

// A stretched picture that parts keep reaching (a candy passing over a corner
// of it, a glow pulsing between a few sizes) gets a copy at its size to be
// drawn from. What is on screen of it was drawn stretched, which samples a
// little differently: the frame that starts drawing from the copy draws all
// of it, and the target always holds what a whole frame gives.
TEST_F(CacheTest, StretchedPicturesPartsReachGetCopiesWithoutSeams) {
  AddSprite("art/map/background_3.svg", {0.0f, 0.0f}, {5.9f, 10.3f});
  engine::SpriteRenderer* still = AddSprite("art/map/shine_glow.svg", {0.3f, 0.4f}, {0.6f, 0.6f});
  engine::SpriteRenderer* pulsing = AddSprite("art/map/shine_glow.svg", {-1.2f, -2.0f}, {1.2f, 1.2f});
  engine::SpriteRenderer* mover = AddSolid(Color(0.9f, 0.2f, 0.5f), {-0.5f, 0.0f}, {0.3f, 0.3f}, 5);
  const auto sameAsWhole = [this](int frame) {
    EXPECT_EQ(BytesDifferingFromWholeFrame(painter), 0u) << "bytes that differ from a whole frame at frame " << frame;
  };

  hw.RunFrames(1);
  // The first move gives the background a copy to be cut from, drawn whole once.
  mover->Object().SetPosition({-0.6f, 0.0f});
  hw.RunFrames(1);
  const int copies = painter.SizedCopies();
  for (int frame = 0; frame < 24; ++frame) {
    // Over the still glow's corner and back, a pixel or more a frame.
    mover->Object().SetPosition({-0.5f + 0.04f * float(frame % 12), 0.0f});
    pulsing->Object().SetLocalScale(1.0f + 0.06f * float(frame % 4));
    const std::int64_t partial = painter.PartialFrames();
    hw.RunFrames(1);
    ASSERT_EQ(painter.PartialFrames(), partial + 1) << "frame " << frame << " redrew the whole screen";
    sameAsWhole(frame);
  }
  EXPECT_GE(painter.SizedCopies(), copies + 5) << "the still glow and the pulsing one's four sizes";
  (void)still;
}

TEST(PainterLifetimeTest, TexturesOutlivingTheirPainterAreHarmless) {
  ::setenv("SDL_VIDEODRIVER", "dummy", 1);
  engine::TextureRef kept;
  {
    engine::OffscreenPainter p(64, 64);
    kept = engine::Textures::Get(p, "art/tiles/candy_red.svg", 32, 32);
    ASSERT_TRUE(kept && kept->Alive());
  }
  EXPECT_FALSE(kept->Alive());
  engine::OffscreenPainter other(64, 64);
  other.BeginFrame();
  other.Clear(Color::Black());
  other.DrawTexture(kept, {0, 0, 64, 64});  // belongs to the old painter: skipped
  other.EndFrame();
  EXPECT_EQ(other.DrawCalls(), 0);
  EXPECT_EQ(other.PixelAt(32, 32), Color::Black());
  kept.reset();  // frees nothing twice (the sanitizer build checks)
}

// What a picture draws where it is fully clear changes nothing: a part drawn
// again takes in only its inked rectangle, from the art it is cut from. A
// pixel a breath short of clear still counts.
TEST(PainterInkTest, PartsTakeInOnlyWhatIsInkedAndMissNothingOutside) {
  ::setenv("SDL_VIDEODRIVER", "dummy", 1);
  engine::OffscreenPainter p(200, 200);
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 40, 40, 32, SDL_PIXELFORMAT_ARGB8888);
  ASSERT_NE(s, nullptr);
  SDL_FillRect(s, nullptr, 0x00000000u);
  const SDL_Rect block{25, 5, 10, 10};
  SDL_FillRect(s, &block, 0xFF20C040u);
  static_cast<std::uint32_t*>(s->pixels)[38 * (s->pitch / 4) + 2] = 0x01FFFFFFu;  // almost clear
  const engine::TextureRef art = engine::Textures::FromSurface(p, s, "inked");
  SDL_FreeSurface(s);
  ASSERT_TRUE(art);
  const SDL_Rect inked = art->Inked();
  EXPECT_EQ((std::vector<int>{inked.x, inked.y, inked.w, inked.h}), (std::vector<int>{2, 5, 33, 34}));

  const auto draw = [&](int frame) {
    p.BeginFrame();
    p.Clear(Color(0.1f, 0.1f, 0.3f));
    p.FillRect({0, 0, 100, 200}, Color(0.9f, 0.5f, 0.1f, 0.5f));
    p.DrawTexture(art, {float(20 + 3 * frame), 60, 40, 40});
    engine::DrawParams rightHalf;
    rightHalf.source = {0.5f, 0.0f, 0.5f, 1.0f};
    p.DrawTexture(art, {150, float(100 + 2 * (frame % 5)), 20, 40}, rightHalf);
    p.EndFrame();
  };
  const auto sameAsWhole = [&](int frame) {
    EXPECT_EQ(BytesDifferingFromWholeFrame(p), 0u) << "bytes that differ from a whole frame at frame " << frame;
  };

  draw(0);
  for (int frame = 1; frame < 12; ++frame) {
    const std::int64_t drawn = p.PixelsDrawn();
    draw(frame);
    ASSERT_TRUE(p.LastFramePlayed());
    // The moving one's ink before and after (36 x 34) and the bobbing half's
    // (the art's inked rectangle cut by the half, 15 wide, 34 tall, moved up
    // to 8): not their 40 x 40 boxes.
    EXPECT_LE(p.PixelsDrawn() - drawn, 36 * 34 + 15 * 42) << "frame " << frame;
    sameAsWhole(frame);
  }
}

TEST(PainterClipTest, NestedClipsIntersectAndPopRestores) {
  ::setenv("SDL_VIDEODRIVER", "dummy", 1);
  engine::OffscreenPainter p(100, 100);
  p.BeginFrame();
  p.Clear(Color::Black());
  p.PushClip({10, 10, 50, 50});
  p.PushClip({40, 40, 50, 50});
  p.FillRect({0, 0, 100, 100}, Color(1, 0, 0));
  p.PopClip();
  p.FillRect({0, 0, 30, 30}, Color(0, 1, 0));
  p.PopClip();
  p.FillRect({90, 90, 10, 10}, Color(0, 0, 1));
  p.PopClip();  // one too many: ignored
  p.EndFrame();
  EXPECT_EQ(p.PixelAt(45, 45), Color(1, 0, 0));  // inside both
  EXPECT_EQ(p.PixelAt(65, 65), Color::Black());  // inside the second only
  EXPECT_EQ(p.PixelAt(20, 20), Color(0, 1, 0));  // the first again
  EXPECT_EQ(p.PixelAt(5, 5), Color::Black());    // outside the first
  EXPECT_EQ(p.PixelAt(95, 95), Color(0, 0, 1));  // no clip left
}

class OverlayTest : public render_test::RenderFixture {};

TEST_F(OverlayTest, OverlaysDrawOverTheWorldInTheirOrder) {
  AddSolid(Color(1, 0, 0), {0, 0}, {2, 2}, 30000);
  std::vector<int> calls;
  const Color green(0, 1, 0), blue(0, 0, 1);
  render->AddOverlay(20, [&](engine::Painter& p) {
    calls.push_back(20);
    p.FillRect({260, 470, 20, 20}, blue);
  });
  const auto first = render->AddOverlay(10, [&](engine::Painter& p) {
    calls.push_back(10);
    p.FillRect({250, 450, 40, 60}, green);
  });
  hw.RunFrames(1);
  EXPECT_EQ(calls, (std::vector<int>{10, 20}));
  EXPECT_EQ(painter.PixelAt(270, 480), blue);
  EXPECT_EQ(painter.PixelAt(255, 455), green);

  // A pass may remove itself while drawing; it is gone from the next frame on.
  calls.clear();
  engine::RenderSystem::OverlayId self = 0;
  self = render->AddOverlay(5, [&](engine::Painter&) {
    calls.push_back(5);
    render->RemoveOverlay(self);
  });
  render->RemoveOverlay(first);
  hw.RunFrames(2);
  EXPECT_EQ(calls, (std::vector<int>{5, 20, 20}));
  EXPECT_EQ(painter.PixelAt(255, 455), Color(1, 0, 0));
}

}  // namespace
