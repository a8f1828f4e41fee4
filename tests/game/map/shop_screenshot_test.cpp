// The coin shop's two pages and the lives popup drawn offscreen at the phone's
// reference size (1080 x 1920): the pieces a player looks for are where the
// layout puts them. TESSEL_SHOP_SHOTS=<folder> keeps the pictures (shop.png,
// shop_spins.png, lives.png).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/render/render_system.h"
#include "engine/render/sdl_painter.h"
#include "engine/ui/image.h"
#include "shop_fixture.h"

namespace shop_test {
namespace {

bool Greenish(engine::Color c) { return c.g > c.r + 0.15f && c.g > c.b + 0.15f; }
bool Orange(engine::Color c) { return c.r > 0.85f && c.g > 0.45f && c.g < 0.85f && c.b < 0.4f; }
bool Cream(engine::Color c) { return c.r > 0.95f && c.g > 0.88f && c.b > 0.78f; }
bool Red(engine::Color c) { return c.r > 0.9f && c.g < 0.5f && c.b < 0.6f; }
bool Greyish(engine::Color c) { return std::abs(c.r - c.g) < 0.08f && std::abs(c.g - c.b) < 0.08f && c.r > 0.6f; }

class ShopScreenshotTest : public ShopTest {
 protected:
  ShopScreenshotTest() {
    hw.world().AddSystem(&render);
    // The level map behind the popups.
    engine::Canvas* back = engine::CreateCanvas("Map", -1);
    engine::RectTransform* bg = engine::CreateUiObject("Background", &back->Object());
    bg->Stretch();
    bg->Object().AddComponent<engine::Image>()->sprite = "art/map/background_1.svg";
    // The packs the game ships with.
    EndRun();
    *config = *::Game::GameConfigManager::Instance().Configuration();
    StartRun();
  }
  ~ShopScreenshotTest() override { hw.world().RemoveSystem(&render); }

  void Keep(const char* file) {
    if (const char* dir = std::getenv("TESSEL_SHOP_SHOTS")) {
      EXPECT_TRUE(painter.SavePng(std::string(dir) + "/" + file));
    }
  }
  [[nodiscard]] engine::Color At(int x, int y) const { return painter.PixelAt(x, y); }
  [[nodiscard]] std::string TextOf(const char* name) {
    engine::SceneObject* top = scene->CurrentPopup();
    engine::SceneObject* o = top != nullptr ? top->Find(name) : nullptr;
    return o != nullptr ? o->GetComponent<engine::Text>()->text : "<no " + std::string(name) + ">";
  }
  // Pixels along a row of the screen that are dark enough to be writing.
  [[nodiscard]] int InkAlong(int y, int x0, int x1) const {
    int n = 0;
    for (int x = x0; x < x1; ++x) {
      const engine::Color c = At(x, y);
      n += c.r < 0.6f && c.g < 0.4f;
    }
    return n;
  }

  engine::OffscreenPainter painter{1080, 1920};
  engine::RenderSystem render{&painter};
};

TEST_F(ShopScreenshotTest, BothPagesOfTheShopShowTheirPacks) {
  ASSERT_TRUE(painter.Ok());
  SetCoins(12500);
  Popups::BuyCoinsPopup* shop = OpenShop();
  ASSERT_NE(shop, nullptr);
  hw.RunFor(0.5);  // the panel fades in and the popup pops into place
  Keep("shop.png");

  // The shop is 980 x 1600 in the middle of the screen: top edge at y 160.
  EXPECT_LT(At(20, 20).g, 0.6f) << "the map behind is darkened";
  EXPECT_TRUE(Cream(At(540, 1625))) << "the panel's body";
  EXPECT_GT(InkAlong(345, 420, 800), 20) << "the balance is written";
  EXPECT_TRUE(Orange(At(225, 515))) << "the coins tab is the highlighted one";
  EXPECT_TRUE(Greyish(At(565, 515))) << "the spins tab is not";
  // Six coin rows from y 573, 174 apart; each ends in a green buy button.
  ASSERT_EQ(config->iapItemsCoins.size(), 6u);
  for (int i = 0; i < 6; ++i) EXPECT_TRUE(Greenish(At(715, 648 + 174 * i))) << "row " << i;
  EXPECT_TRUE(Cream(At(540, 648 + 174 * 5 + 95))) << "the last row ends inside the panel's body";

  shop->ShowSpinsShop();
  hw.RunFrames(2);
  Keep("shop_spins.png");
  EXPECT_TRUE(Orange(At(565, 515))) << "now the spins tab is highlighted";
  EXPECT_TRUE(Greyish(At(225, 515)));
  ASSERT_EQ(config->iapItemsSpins.size(), 4u);
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(Greenish(At(715, 648 + 174 * i))) << "spin row " << i;
  EXPECT_TRUE(Cream(At(715, 648 + 174 * 4))) << "four spin packs only";
}

TEST_F(ShopScreenshotTest, TheLivesPopupShowsHeartsTimeAndTheRefill) {
  ASSERT_TRUE(painter.Ok());
  engine::Prefs::SetInt(PrefKeys::kNumLives, 3);
  root->livesSystem->StartCountdown(1700);
  Popups::OpenLivesPopup(*scene);
  hw.RunFor(0.6);
  Keep("lives.png");

  // The popup is 900 x 1125 in the middle: hearts 250 above the centre, 150 apart.
  const int heartsY = 960 - 250;
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(Red(At(540 - 300 + 150 * i, heartsY))) << "heart " << i << " is full";
  }
  EXPECT_FALSE(Red(At(540 + 150, heartsY))) << "the fourth heart is empty";
  EXPECT_GT(InkAlong(955, 380, 700), 20) << "the countdown is written";
  EXPECT_TRUE(Greenish(At(540 - 200, 960 + 290))) << "the refill button";
}

// At full lives the refill cannot be used, and it looks it: the whole button is
// drawn faded towards the panel, not as bright as a button that works.
TEST_F(ShopScreenshotTest, ARefillThatCannotBeUsedLooksDisabled) {
  ASSERT_TRUE(painter.Ok());
  auto plate = [this]() {
    auto* popup = Find<Popups::BuyLivesPopup>();
    const engine::Rect r = popup->refillButton->Object().GetComponent<engine::RectTransform>()->ScreenRect();
    // The mean distance from the panel's cream over the button's middle band.
    float sum = 0.0f;
    int n = 0;
    for (int x = int(r.x + r.width * 0.1f); x < int(r.x + r.width * 0.9f); x += 4) {
      for (int y = int(r.y + r.height * 0.3f); y < int(r.y + r.height * 0.7f); y += 4) {
        const engine::Color c = At(x, y);
        sum += std::abs(c.r - 1.0f) + std::abs(c.g - 0.95f) + std::abs(c.b - 0.88f);
        ++n;
      }
    }
    return sum / float(std::max(n, 1));
  };
  engine::Prefs::SetInt(PrefKeys::kNumLives, 3);
  root->livesSystem->StartCountdown(1700);
  Popups::OpenLivesPopup(*scene);
  hw.RunFor(0.6);
  const float usable = plate();
  EXPECT_EQ(TextOf("NextLifeLabel"), "Next life in");
  Find<Popups::BuyLivesPopup>()->Close();
  hw.RunFor(0.6);

  root->livesSystem->RefillLives();
  Popups::OpenLivesPopup(*scene);
  hw.RunFor(0.6);
  Keep("lives_full.png");
  const float disabled = plate();
  EXPECT_LT(disabled, usable * 0.7f) << "usable " << usable << ", disabled " << disabled;
  EXPECT_EQ(TextOf("TimeToNextLife"), "Full");
  EXPECT_EQ(TextOf("NextLifeLabel"), "Your lives are") << "it reads as a sentence";
}

}  // namespace
}  // namespace shop_test
