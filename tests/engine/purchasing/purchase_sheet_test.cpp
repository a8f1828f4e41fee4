// The confirmation sheet, tapped like a player would: every button gives its outcome,
// and nothing under the sheet can be pressed while it shows.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/platform/purchasing/purchase_sheet.h"
#include "engine/render/render_system.h"
#include "engine/render/screen.h"
#include "engine/render/sdl_painter.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "store_fixture.h"

namespace engine::purchasingtest {
namespace {

// Drives the real confirmation sheet through pointer input and checks the outcome at the listener
// or in the drawn pixels. StartWithSheet starts the store and makes the sheet its confirmation, so
// a purchase opens the panel on the screen. TapButton finds a button by name under the panel and
// taps its centre, and the outcome arrives on a later frame. The sheet belongs to the fixture and
// the service keeps a pointer to it, so the service has to stop first.
class SheetTest : public StoreTest {
 protected:
  SheetTest() { Screen::SetSize(1080, 1920); }
  ~SheetTest() override { Stop(); }  // the service goes before the sheet it asks through

  StoreController& StartWithSheet() {
    StoreController& store = StartReady();
    service->SetConfirmation(&sheet);
    return store;
  }
  // Looked up afresh on each call, because the object is gone once the question is answered; the
  // result is then null.
  [[nodiscard]] SceneObject* Sheet() { return hw.world().Find("PurchaseSheet"); }
  [[nodiscard]] std::string TextOf(const char* name) {
    SceneObject* o = Sheet() ? Sheet()->Find(std::string("Panel/") + name) : nullptr;
    Text* t = o ? o->GetComponent<Text>() : nullptr;
    return t ? t->text : "(none)";
  }
  // Press and release get a frame each, so the input code sees them as two events.
  void Tap(Vec2 at) {
    hw.PointerDown(at);
    Frame();
    hw.PointerUp(at);
    Frame();
  }
  // Taps the middle of a button of the sheet's panel.
  bool TapButton(const std::string& name) {
    SceneObject* o = Sheet() ? Sheet()->Find("Panel/" + name) : nullptr;
    // Reports a missing button to the caller, whose assertion then fails, instead of dereferencing
    // null.
    if (!o || !o->GetComponent<Button>()) return false;
    Tap(o->GetComponent<RectTransform>()->ScreenRect().Center());
    return true;
  }

  // Members of a derived fixture are destroyed before those of StoreTest, which is why the
  // destructor calls Stop itself.
  PurchaseSheet sheet;
};

TEST_F(SheetTest, EveryButtonAnswersWithItsOutcome) {
  struct Case {
    std::string button;
    std::optional<PurchaseFailureReason> failure;  // none: bought
  };
  std::vector<Case> cases = {{"Buy", std::nullopt}, {"Cancel", PurchaseFailureReason::UserCancelled}};
  // Adds a button per failure reason, named after it: reason 5, PaymentDeclined, gives
  // FailPaymentDeclined. UserCancelled is left out because Cancel already stands for it.
  for (int i = 0; i < kPurchaseFailureReasonCount; ++i) {
    const auto r = static_cast<PurchaseFailureReason>(i);
    if (r != PurchaseFailureReason::UserCancelled) cases.push_back({std::string("Fail") + ToString(r), r});
  }

  StoreController& store = StartWithSheet();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    // The listener gathers outcomes for the whole run, so each round starts from empty lists.
    listener->processed.clear();
    listener->failures.clear();
    store.InitiatePurchase(kCoins1);
    Frame();
    ASSERT_TRUE(sheet.IsShowing());
    EXPECT_EQ(TextOf("Product"), "500 Coins");
    EXPECT_EQ(TextOf("Price"), "0,99 €");

    ASSERT_TRUE(TapButton(c.button));
    Frame();
    EXPECT_FALSE(sheet.IsShowing());
    EXPECT_EQ(Sheet(), nullptr);
    if (!c.failure) {
      EXPECT_EQ(listener->ProcessedIds(), std::vector<std::string>{kCoins1});
      EXPECT_TRUE(listener->failures.empty());
    } else {
      EXPECT_TRUE(listener->processed.empty());
      ASSERT_EQ(listener->failures.size(), 1u);
      EXPECT_EQ(listener->failures[0].second, *c.failure);
    }
  }
}

TEST_F(SheetTest, TheSheetCoversTheGame) {
  // A game button right where the sheet's Buy button will be.
  Canvas* game = CreateCanvas("Game", 10);
  RectTransform* rt = CreateUiObject("GameButton", &game->Object());
  // Stretched over the canvas, the button lies under the shade as well as under the panel, so one
  // button serves for both taps.
  rt->Stretch();
  rt->Object().AddComponent<Image>();
  int gameClicks = 0;
  rt->Object().AddComponent<Button>()->onClick.Subscribe([&gameClicks] { ++gameClicks; });

  StoreController& store = StartWithSheet();
  store.InitiatePurchase(kCoins1);
  Frame();
  Tap({40, 40});  // on the shade, away from the panel
  EXPECT_EQ(gameClicks, 0);
  EXPECT_TRUE(sheet.IsShowing()) << "a tap on the shade answers nothing";
  ASSERT_TRUE(TapButton("Buy"));
  EXPECT_EQ(gameClicks, 0);
  // The same point as the first tap. That it counts now shows the sheet was what held the earlier
  // tap back, not a tap that missed the button.
  Tap({40, 40});
  EXPECT_EQ(gameClicks, 1) << "the game is reachable again once the sheet is gone";
}

TEST_F(SheetTest, ASceneLoadKeepsTheQuestionOpen) {
  // The scene builds nothing, so a sheet found after the load can only be the one opened before
  // it.
  Scenes::Register("PurchaseSheetTestScene", [](World&) {});
  StoreController& store = StartWithSheet();
  store.InitiatePurchase(kCoins1);
  Frame();
  hw.world().LoadScene("PurchaseSheetTestScene");
  Frame(2);
  ASSERT_TRUE(sheet.IsShowing());
  ASSERT_TRUE(TapButton("Buy"));
  Frame();
  EXPECT_EQ(listener->ProcessedIds(), std::vector<std::string>{kCoins1});
}

TEST_F(SheetTest, AStoppingServiceTakesItsSheetDown) {
  StoreController& store = StartWithSheet();
  store.InitiatePurchase(kCoins1);
  Frame();
  ASSERT_TRUE(sheet.IsShowing());
  // Stops with the question still open; the sheet must go although no button was tapped.
  Stop();
  Frame();
  EXPECT_EQ(Sheet(), nullptr);

  Restart();
  Frame(2);
  EXPECT_TRUE(listener->processed.empty()) << "never paid";
}

TEST_F(SheetTest, DrawsTheProductAndItsChoices) {
  OffscreenPainter painter(540, 960);
  ASSERT_TRUE(painter.Ok());
  RenderSystem render(&painter);
  hw.world().AddSystem(&render);
  Canvas* game = CreateCanvas("Game", 0);
  RectTransform* back = CreateUiObject("Back", &game->Object());
  back->Stretch();
  back->Object().AddComponent<Image>()->color = Color::FromHex(0x8cc8ff);

  StoreController& store = StartWithSheet();
  store.InitiatePurchase(kWelcome);
  Frame(2);
  // Set this variable to a file path to get a picture of the sheet; unset, it changes nothing in
  // the test.
  if (const char* out = std::getenv("TESSEL_SHEET_SHOT")) {
    EXPECT_TRUE(painter.SavePng(out));
  }
  // The render system is a local while the world belongs to the fixture, so it must be taken out
  // before it goes out of scope. The painter keeps its pixels for the checks below.
  hw.world().RemoveSystem(&render);

  // Samples the centre of a named button. The ScreenRect coordinates go to PixelAt unscaled, so
  // both have to use the same pixels.
  auto at = [this, &painter](const char* name) {
    SceneObject* o = Sheet()->Find(std::string("Panel/") + name);
    const Vec2 c = o->GetComponent<RectTransform>()->ScreenRect().Center();
    return painter.PixelAt(int(c.x), int(c.y));
  };
  // The background is 0x8cc8ff, with blue 1.0 and red about 0.55. A black shade of half strength
  // would leave about 0.5 and 0.27: darker, yet still more blue than red.
  const Color corner = painter.PixelAt(5, 5);
  EXPECT_LT(corner.b, 0.55f) << "the game is darkened";
  EXPECT_GT(corner.b, corner.r) << "but still shows through";
  const Color buy = at("Buy");
  EXPECT_TRUE(buy.g > buy.r && buy.g > buy.b) << "green Buy";
  const Color cancel = at("Cancel");
  EXPECT_TRUE(cancel.r > cancel.g && cancel.r > cancel.b) << "red Cancel";
  const Color fail = at("FailPaymentDeclined");
  EXPECT_TRUE(fail.b > fail.r) << "blue failure buttons";

  // The price line is drawn: dark ink across its middle.
  SceneObject* price = Sheet()->Find("Panel/Price");
  const Rect r = price->GetComponent<RectTransform>()->ScreenRect();
  int ink = 0;
  // Scans a single row at half height and counts dark pixels; more than five are needed, so a
  // stray pixel does not pass for text.
  for (int x = int(r.x); x < int(r.x + r.width); ++x) {
    const Color c = painter.PixelAt(x, int(r.y + r.height / 2));
    if (c.r < 0.6f && c.g < 0.45f) ++ink;
  }
  EXPECT_GT(ink, 5);
}

}  // namespace
}  // namespace engine::purchasingtest
