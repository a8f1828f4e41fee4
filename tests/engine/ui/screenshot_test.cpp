// A settings-style popup drawn offscreen through the render system: art, texts,
// a filled bar, a slider, a toggle and a clipped list land where the layout says.
// TESSEL_UI_SHOT=/path.png keeps the picture.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/render/render_system.h"
#include "engine/render/sdl_painter.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "ui_fixture.h"

namespace engine::uitest {
namespace {

// Builds a popup from UI components, draws it through a RenderSystem into a 540 x 960 image and
// checks the result by reading single pixels. The helpers place sprites and texts by rectangles
// measured in canvas units from the parent's top-left, and the checks use the same numbers halved.
// Everything is built before the frames run, and pixels are read only after them. Moving or
// resizing a sampled element means working out its sample point again.
class ScreenshotTest : public UiTest {
 protected:
  static Image* Art(SceneObject* parent, const std::string& name, Rect r, const char* sprite) {
    Image* i = Panel(parent, name, r);
    i->sprite = sprite;
    return i;
  }
  static Text* Label(SceneObject* parent, const std::string& name, Rect r, const char* s, float size, Color c) {
    Text* t = Box(parent, name, r)->Object().AddComponent<Text>();
    t->text = s;
    t->fontSize = size;
    t->color = c;
    return t;
  }
  // Green must lead both other channels by more than 0.15, so whites and greys fail: (0.9, 1, 0.9)
  // does not count, (0.3, 0.8, 0.3) does.
  static bool Greenish(Color c) { return c.g > c.r + 0.15f && c.g > c.b + 0.15f; }
};

TEST_F(ScreenshotTest, APopupDrawsWhereItsLayoutSays) {
  OffscreenPainter painter(540, 960);
  ASSERT_TRUE(painter.Ok());
  RenderSystem render(&painter);
  // The world belongs to the fixture and outlives this body, while painter and render are locals;
  // hence the RemoveSystem after the last frame.
  hw.world().AddSystem(&render);

  // Behind the popup: a "game" in light blue, then the darkening panel.
  Canvas* back = CreateCanvas("Back", -1);
  Image* game = Panel(&back->Object(), "Game", {0, 0, 1080, 1920});
  game->color = Color::FromHex(0x8cc8ff);
  RectTransform* dark = CreateUiObject("Dark", Root());
  dark->Stretch();
  // Black at 0.6 leaves 40 % of what lies behind: the game's blue drops from 1.0 to 0.4, under the
  // 0.55 tested at the corner.
  dark->Object().AddComponent<Image>()->color = {0, 0, 0, 0.6f};

  // The popup: 900 x 1100 in the middle of the canvas.
  RectTransform* popup = CreateUiObject("Popup", Root());
  popup->sizeDelta = {900, 1100};
  popup->Object().AddComponent<Image>()->sprite = "art/ui/panel.svg";
  popup->Object().AddComponent<CanvasGroup>();
  SceneObject* p = &popup->Object();
  Text* title = Label(p, "Title", {50, 40, 800, 120}, "Settings", 72, Color::FromHex(0x7a1f4f));
  title->bold = true;

  Image* barBg = Art(p, "Bar", {100, 220, 700, 60}, "art/ui/progress_bg.svg");
  RectTransform* fill = CreateUiObject("Fill", &barBg->Object());
  fill->Stretch();
  Image* barFill = fill->Object().AddComponent<Image>();
  barFill->sprite = "art/ui/progress_fill.svg";
  barFill->type = Image::Type::Filled;
  // 0.6 of 700 units is 420, so the fill runs from popup x 100 to 520, which is pixels 50 to 260.
  barFill->fillAmount = 0.6f;

  Image* sliderBg = Art(p, "Slider", {100, 330, 700, 60}, "art/ui/slider_bg.svg");
  Slider* slider = sliderBg->Object().AddComponent<Slider>();
  RectTransform* sFill = CreateUiObject("Fill", &sliderBg->Object());
  sFill->Stretch();
  sFill->Object().AddComponent<Image>()->sprite = "art/ui/slider_fill.svg";
  RectTransform* handleArea = CreateUiObject("HandleArea", &sliderBg->Object());
  handleArea->Stretch();
  RectTransform* knob = CreateUiObject("Knob", &handleArea->Object());
  knob->anchorMin = {0, 0};
  knob->anchorMax = {0, 1};
  // The anchors span the parent's height, so y is added to it: 60 + 20 = 80, a knob 80 units
  // square.
  knob->sizeDelta = {80, 20};
  knob->Object().AddComponent<Image>()->sprite = "art/ui/slider_knob.svg";
  slider->fillRect = sFill;
  slider->handleRect = knob;
  slider->SetValue(0.3f);

  Image* toggleBg = Art(p, "Toggle", {100, 430, 140, 70}, "art/ui/toggle_off.svg");
  Toggle* toggle = toggleBg->Object().AddComponent<Toggle>();
  RectTransform* on = CreateUiObject("On", &toggleBg->Object());
  on->Stretch();
  Image* onImage = on->Object().AddComponent<Image>();
  onImage->sprite = "art/ui/toggle_on.svg";
  toggle->graphic = onImage;
  toggle->SetIsOn(true);
  Text* music = Label(p, "Music", {270, 430, 400, 70}, "Music", 48, Color::FromHex(0x4a3a78));
  music->alignment = TextAlign::Left;

  // A list of six rows, three visible, scrolled down by half a row.
  Image* view = Art(p, "List", {100, 540, 700, 260}, "");
  view->color = {1, 1, 1, 0.4f};
  view->Object().AddComponent<RectMask>();
  ScrollRect* list = view->Object().AddComponent<ScrollRect>();
  RectTransform* content = CreateUiObject("Content", &view->Object());
  content->anchorMin = {0, 1};
  content->anchorMax = {1, 1};
  content->pivot = {0.5f, 1};
  content->sizeDelta = {0, 600};
  // Half of a 100-unit row step. The list can scroll 600 - 260 = 340 units, so 50 is not past an
  // end and nothing springs back.
  content->anchoredPosition = {0, 50};
  list->content = content;
  for (int i = 0; i < 6; ++i) {
    // Row i covers 100 * i + 5 to 100 * i + 95, which leaves 10 units between rows; six of them
    // make up the content's 600.
    Image* row = Panel(&content->Object(), "Row" + std::to_string(i), {10, 100.0f * float(i) + 5, 680, 90});
    row->color = i % 2 ? Color::FromHex(0xffb347) : Color::FromHex(0x6a5acd);
    const std::string text = "Row " + std::to_string(i + 1);
    Text* t = Label(&row->Object(), "Label", {20, 0, 640, 90}, "", 44, Color::White());
    t->text = text;
    t->alignment = TextAlign::Left;
  }

  Text* para =
      Label(p, "Para", {100, 830, 700, 120}, "Wrapped text keeps to its rectangle, line after line, inside the panel.",
            36, Color::FromHex(0x4a3a78));
  para->wrap = true;

  Image* ok = Art(p, "Ok", {250, 970, 400, 100}, "art/ui/button_green.svg");
  ok->Object().AddComponent<Button>();
  Text* okText = Label(&ok->Object(), "Label", {0, 0, 400, 100}, "OK", 60, Color::White());
  okText->outlineWidth = 4;
  okText->outlineColor = Color::FromHex(0x1d6b2a);

  hw.RunFrames(2);
  if (const char* out = std::getenv("TESSEL_UI_SHOT")) {
    EXPECT_TRUE(painter.SavePng(out));
  }
  hw.world().RemoveSystem(&render);

  // Screen pixels are canvas units / 2; the popup's top-left is at (45, 205).
  const Color corner = painter.PixelAt(10, 10);
  EXPECT_LT(corner.b, 0.55f) << "the game behind is darkened";
  EXPECT_GT(corner.b, corner.r) << "but still blue";
  // The bar starts at pixel 50 and is 350 wide: (155 - 50) / 350 = 0.30, and 347 in the next check
  // gives 0.85, one on each side of the fill's end.
  EXPECT_TRUE(Greenish(painter.PixelAt(45 + 155, 205 + 125))) << "the bar is filled at 30 %";
  EXPECT_FALSE(Greenish(painter.PixelAt(45 + 347, 205 + 125))) << "and empty at 85 %";
  // The button covers pixels 125 to 325 across, so 140 is near its left end, away from the middle
  // of the label's box.
  EXPECT_TRUE(Greenish(painter.PixelAt(45 + 140, 205 + 510))) << "the button";
  EXPECT_TRUE(Greenish(painter.PixelAt(45 + 62, 205 + 232))) << "the toggle shows on";
  // Rows: the first shows its lower half at the list's top; nothing spills above.
  const Color row1 = painter.PixelAt(45 + 200, 205 + 272);
  EXPECT_GT(row1.b, row1.g) << "purple first row inside the list";
  // Four pixels over the list's top edge at 270. The shifted first row covers 247.5 to 292.5, so
  // without the mask its purple would show here.
  const Color above = painter.PixelAt(45 + 200, 205 + 266);
  EXPECT_FALSE(above.b > above.g + 0.2f && above.r < 0.5f) << "clipped above the list";
  // Text drew something dark in the title's middle band.
  int darkPixels = 0;
  // The title's box spans pixels 25 to 425, so these 150 columns lie around its centre. Its
  // colour, about 0.48 red and 0.12 green, passes both limits below.
  for (int x = 45 + 150; x < 45 + 300; ++x) {
    const Color c = painter.PixelAt(x, 205 + 50);
    if (c.r < 0.7f && c.g < 0.5f) ++darkPixels;
  }
  EXPECT_GT(darkPixels, 5) << "the title is drawn";
}

}  // namespace
}  // namespace engine::uitest
