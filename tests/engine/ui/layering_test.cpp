// Lifting parts over a dimming layer: nested canvases that sort by themselves,
// sprites of the "UI" layer drawn between canvases, and a dimming layer that
// shields the interface below while the world still gets the pointer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/sprite_renderer.h"
#include "engine/ui/ui_system.h"
#include "tests/engine/render/render_fixture.h"
#include "ui_fixture.h"

namespace engine::uitest {
namespace {

class LayeringDrawTest : public render_test::RenderFixture {
 protected:
  // A full-screen image on `parent`.
  static SceneObject* Cover(SceneObject* parent, const std::string& name, Color c) {
    RectTransform* rt = CreateUiObject(name, parent);
    rt->Stretch();
    rt->sizeDelta = {};
    rt->Object().AddComponent<Image>()->color = c;
    return &rt->Object();
  }
};

TEST_F(LayeringDrawTest, LiftedSpritesAndNestedCanvasesDrawInTheirOrder) {
  struct Layer {
    const char* name;
    Color colour;
    SceneObject* object;
  };
  std::vector<Layer> layers;  // bottom first
  SpriteRenderer* board = AddSolid(Color(1, 0, 1), {0, 0}, {2, 2});
  layers.push_back({"board sprite", board->color, &board->Object()});
  Canvas* hud = CreateCanvas("Hud", 0);
  layers.push_back({"hud canvas", Color(1, 0, 0), Cover(&hud->Object(), "Bar", Color(1, 0, 0))});
  Canvas* popups = CreateCanvas("Popups", 10);
  layers.push_back({"popups canvas", Color(0, 1, 0), Cover(&popups->Object(), "Panel", Color(0, 1, 0))});
  // Made after the popups' canvas at the same order: drawn after it.
  Canvas* tutorial = CreateNestedCanvas("Tutorial", &popups->Object(), 10);
  const Color grey = Color::FromHex(0x808080);
  layers.push_back({"grey-out", grey, Cover(&tutorial->Object(), "GreyOut", grey)});
  SpriteRenderer* tile = AddSolid(Color(0, 0, 1), {0, 0}, {2, 2}, 10);
  tile->sortingLayerName = "UI";
  layers.push_back({"lifted tile", tile->color, &tile->Object()});
  SpriteRenderer* burst = AddSolid(Color(1, 1, 0), {0, 0}, {2, 2}, 11);
  burst->sortingLayerName = "UI";
  layers.push_back({"win explosion", burst->color, &burst->Object()});
  Canvas* front = CreateNestedCanvas("Front", &tutorial->Object(), 12);
  layers.push_back({"lifted part", Color::White(), Cover(&front->Object(), "Button", Color::White())});
  // Nested without its own sorting: drawn in place, after its earlier sibling.
  Canvas* inPlace = CreateNestedCanvas("InPlace", &front->Object(), -50);
  inPlace->overrideSorting = false;
  layers.push_back({"nested in place", Color(0, 1, 1), Cover(&inPlace->Object(), "Badge", Color(0, 1, 1))});

  for (std::size_t i = layers.size(); i-- > 0;) {
    hw.RunFrames(1);
    EXPECT_EQ(PixelAtWorld({0.5f, 0.5f}), layers[i].colour) << layers[i].name << " is not on top";
    layers[i].object->SetActive(false);
  }
}

TEST_F(LayeringDrawTest, ANestedCanvasAtItsRootsOrderDrawsAfterItWhicheverWasEnabledLast) {
  Canvas* root = CreateCanvas("Root", 10);
  Cover(&root->Object(), "Panel", Color(0, 1, 0));
  Canvas* nested = CreateNestedCanvas("Nested", &root->Object(), 10);
  Cover(&nested->Object(), "Dim", Color(0, 0, 1));
  hw.RunFrames(1);
  EXPECT_EQ(PixelAtWorld({0, 0}), Color(0, 0, 1));
  // The root enabled again registers after the nested canvas: still under it.
  root->SetEnabled(false);
  hw.RunFrames(1);
  root->SetEnabled(true);
  hw.RunFrames(1);
  EXPECT_EQ(PixelAtWorld({0, 0}), Color(0, 0, 1));
}

TEST_F(LayeringDrawTest, ANestedCanvasIsLaidOutInItsParent) {
  Canvas* root = CreateCanvas("Root", 0);
  RectTransform* half = CreateUiObject("LeftHalf", &root->Object());
  half->anchorMin = {0.0f, 0.0f};
  half->anchorMax = {0.5f, 1.0f};
  half->sizeDelta = {};
  Canvas* nested = CreateNestedCanvas("Nested", &half->Object(), 5);
  RectTransform* box = CreateUiObject("Box", &nested->Object());
  box->anchorMin = box->anchorMax = {1.0f, 1.0f};
  box->pivot = {1.0f, 1.0f};
  box->sizeDelta = {100.0f, 100.0f};
  box->Object().AddComponent<Image>()->color = Color(0, 1, 0);
  hw.RunFrames(1);
  // 540 x 960 pixels: canvas scale 0.5, the left half's top right corner at (270, 0).
  ExpectRectNear(box->ScreenRect(), {220, 0, 50, 50});
  EXPECT_EQ(painter.PixelAt(245, 25), Color(0, 1, 0));
  EXPECT_EQ(painter.PixelAt(295, 25), Color::Black());
}

class ShieldTest : public UiTest {};

TEST_F(ShieldTest, ADimmingLayerShieldsTheInterfaceButNotTheWorld) {
  int under = 0;
  int lifted = 0;
  MakeButton(Root(), "Under", {100, 100, 200, 200}, under);
  Canvas* overlay = CreateCanvas("Overlay", 20);
  Image* dim = Panel(&overlay->Object(), "GreyOut", {0, 0, 1080, 1920});
  dim->passesPointerToWorld = true;
  Canvas* front = CreateNestedCanvas("Front", &overlay->Object(), 21);
  MakeButton(&front->Object(), "Lifted", {500, 100, 200, 200}, lifted);

  Down({200, 200});
  EXPECT_FALSE(OverUi()) << "the world under the dimming layer gets the pointer";
  Up({200, 200});
  EXPECT_EQ(under, 0) << "the button under the dimming layer was clicked";
  Tap({600, 200});
  EXPECT_EQ(lifted, 1);

  dim->passesPointerToWorld = false;
  Down({200, 200});
  EXPECT_TRUE(OverUi());
  Up({200, 200});
  EXPECT_EQ(under, 0);
}

}  // namespace
}  // namespace engine::uitest
