// The coin shop: its rows (badges, discount, quantity, store price, picture),
// its pages, the balance it shows, and how every place that sells for coins
// reaches it and comes back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/image.h"
#include "shop_fixture.h"

namespace shop_test {
namespace {

using engine::ObjectHandle;

// Checks the coin shop through its public fields and handlers, against the pack lists in the
// fixture's config and the prices of its store. A test opens the shop with OpenShop, finds rows by
// store id, and then presses buttons or changes a balance through the coin and spin systems. The
// popup must follow those systems while it is open and drop its subscriptions once closed. Shown
// reads an object's own active flag, not its parents', and counts an empty handle as hidden, so a
// false result doesn't prove that the object exists.
bool Shown(ObjectHandle h) { return h.Get() != nullptr && h.Get()->ActiveSelf(); }

class ShopPopupTest : public ShopTest {};

TEST_F(ShopPopupTest, RowsShowQuantityPriceDiscountAndTheRightBadge) {
  struct Case {
    const std::string& id;
    const char* quantity;
    const char* price;     // from the store's catalogue
    const char* discount;  // nullptr: no discount badge
    bool popular;
    bool best;
    const char* picture;
  };
  // Prices come from the store, while quantity, discount and badges come with the pack. The fourth
  // pack is marked both popular and best value, and the popular badge wins.
  const Case cases[] = {
      {kCoins1, "500", "0,99 €", nullptr, false, false, "art/ui/coin.svg"},        // discount 0, no badge
      {kCoins2, "1,200", "1,99 €", "25%", false, false, "art/ui/coin.svg"},        // discount 25
      {kCoins3, "2,600", "3,99 €", "10%", true, false, "art/slot/coin_pile.svg"},  // most popular
      {kCoins4, "5,500", "7,99 €", "40%", true, false, "art/slot/coin_pile.svg"},  // both: popular only
      {kSpins1, "10", "0,99 €", nullptr, false, false, "art/ui/spin.svg"},
      {kSpins2, "50", "1,99 €", "20%", false, true, "art/ui/spin.svg"},  // best value
  };
  Popups::BuyCoinsPopup* shop = OpenShop();
  ASSERT_NE(shop, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    UI::IapRow* row = RowOf(*shop, c.id);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->numCoinsText->text, c.quantity);
    EXPECT_EQ(row->priceText->text, c.price);
    EXPECT_EQ(Shown(row->discount), c.discount != nullptr);
    // Without a discount the badge is hidden, so its text isn't checked.
    if (c.discount) {
      EXPECT_EQ(row->discountText->text, c.discount);
    }
    EXPECT_EQ(Shown(row->mostPopular), c.popular);
    EXPECT_EQ(Shown(row->bestValue), c.best);
    EXPECT_EQ(row->coinsImage->sprite, c.picture);
    // The row needs this link back to reach the shop that made it.
    EXPECT_EQ(row->buyCoinsPopup.Get(), shop);
  }
}

TEST_F(ShopPopupTest, CoinPacksThenSpinPacksInListOrderAndNeverTheCombinedPacks) {
  Popups::BuyCoinsPopup* shop = OpenShop();
  ASSERT_NE(shop, nullptr);
  std::vector<std::string> ids;
  std::vector<Common::IapType> types;
  for (UI::IapRow* row : shop->Rows()) {
    ids.push_back(row->cachedItem.storeId);
    types.push_back(row->iapType);
  }
  // An exact comparison, so a combined pack slipping in would fail here, as would a change of
  // order.
  EXPECT_EQ(ids, (std::vector<std::string>{kCoins1, kCoins2, kCoins3, kCoins4, kSpins1, kSpins2}));
  using Common::IapType;
  EXPECT_EQ(types, (std::vector<IapType>{IapType::Coin, IapType::Coin, IapType::Coin, IapType::Coin, IapType::Spin,
                                         IapType::Spin}));
  // The coin rows under the coins page, top to bottom.
  engine::SceneObject* coinsPage = shop->iapItemsParent.Get();
  ASSERT_EQ(coinsPage->ChildCount(), 4u);
  // Higher than the first row can be, so that row passes. A smaller y is lower on the page, so
  // each row must lie below the one before.
  float lastY = 1e9f;
  for (engine::SceneObject* row : coinsPage->Children()) {
    const float y = row->GetComponent<engine::RectTransform>()->anchoredPosition.y;
    EXPECT_LT(y, lastY);
    lastY = y;
  }
  EXPECT_EQ(shop->iapItemsSpinsParent.Get()->ChildCount(), 2u);
}

TEST_F(ShopPopupTest, RowsAreMadeAnewEachTimeTheShopOpens) {
  Popups::BuyCoinsPopup* first = OpenShop();
  ASSERT_NE(first, nullptr);
  first->OnCloseButtonPressed();
  // Gives the closing animation time to end, so the next OpenShop doesn't find the old popup.
  Frame(40);
  // Takes the last coin pack out of the config. Three coin rows and two spin rows then show that
  // the second shop was built from the changed list and not from kept rows.
  config->iapItemsCoins.pop_back();
  Popups::BuyCoinsPopup* second = OpenShop();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->Rows().size(), 3u + 2u);
}

TEST_F(ShopPopupTest, OpensOnTheCoinsPageAndTheTabsSwitchPages) {
  Popups::BuyCoinsPopup* shop = OpenShop();
  ASSERT_NE(shop, nullptr);
  EXPECT_TRUE(Shown(shop->iapItemsParent));
  EXPECT_FALSE(Shown(shop->iapItemsSpinsParent));
  EXPECT_TRUE(Shown(shop->coinsActive));
  EXPECT_FALSE(Shown(shop->spinsActive));

  // Drops the sounds made while opening, so the two counted below belong to the two tab changes.
  Recorded().ClearPlayed();
  shop->ShowSpinsShop();
  EXPECT_FALSE(Shown(shop->iapItemsParent));
  EXPECT_TRUE(Shown(shop->iapItemsSpinsParent));
  EXPECT_FALSE(Shown(shop->coinsActive));
  EXPECT_TRUE(Shown(shop->spinsActive));
  shop->ShowCoinsShop();
  EXPECT_TRUE(Shown(shop->iapItemsParent));
  EXPECT_TRUE(Shown(shop->coinsActive));
  Frame();
  EXPECT_EQ(Plays("Button"), 2) << "each tab plays its sound";
}

TEST_F(ShopPopupTest, TheBalanceIsShownGroupedAndFollowsEveryChange) {
  SetCoins(1234567);
  Popups::BuyCoinsPopup* shop = OpenShop();
  ASSERT_NE(shop, nullptr);
  EXPECT_EQ(shop->numCoinsText->text, "1,234,567");

  Recorded().ClearPlayed();
  // 1,234,567 less 1,234,000 leaves 567. The text is read without a frame in between, so the popup
  // has to update inside the system's notification.
  root->coinsSystem->SpendCoins(1234000);
  EXPECT_EQ(shop->numCoinsText->text, "567");
  EXPECT_EQ(shop->coinsParticles->PlayCount(), 1);
  shop->OnBuyButtonPressed(1000);  // a configured free button credits at once
  EXPECT_EQ(Coins(), 1567);
  EXPECT_EQ(shop->numCoinsText->text, "1,567");
  root->spinsSystem->BuySpins(1);
  EXPECT_EQ(shop->spinsParticles->PlayCount(), 1);
  Frame();
  // One sound for each balance change above: the spending, the free coins and the bought spin.
  EXPECT_EQ(Plays("CoinsPopButton"), 3);

  // Closed, it no longer listens.
  shop->OnCloseButtonPressed();
  Frame(40);
  // The popup object is gone from here on, so shop must not be used below this line.
  ASSERT_EQ(Find<Popups::BuyCoinsPopup>(), nullptr);
  root->coinsSystem->BuyCoins(5);
  root->spinsSystem->BuySpins(5);
  // Zero listeners in total, so a subscription left behind by anything else in the scene would
  // fail this too.
  EXPECT_EQ(root->coinsSystem->onCoinsUpdated.Count(), 0u);
  EXPECT_EQ(root->spinsSystem->onSpinsUpdated.Count(), 0u);
}

TEST_F(ShopPopupTest, ATapOnARowsBuyButtonAsksTheStore) {
  Popups::BuyCoinsPopup* shop = OpenShop();
  ASSERT_NE(shop, nullptr);
  Frame(30);  // the opening animation settles
  UI::IapRow* row = RowOf(*shop, kCoins3);
  engine::SceneObject* button = row->Object().Find("BuyButton");
  ASSERT_NE(button, nullptr);
  const engine::Rect r = button->GetComponent<engine::RectTransform>()->ScreenRect();
  const engine::Vec2 centre{r.x + r.width * 0.5f, r.y + r.height * 0.5f};
  // Press and release fall in separate frames, as with a real tap, and at the same point so that
  // it counts as a click on the button.
  hw.PointerDown(centre);
  Frame();
  hw.PointerUp(centre);
  hw.RunFor(0.2);  // the animated button acts 0.1 s after the click
  // Stops the test if nothing was asked, since the next line reads the first entry.
  ASSERT_EQ(confirmation.Asked().size(), 1u);
  EXPECT_EQ(confirmation.Asked()[0].product.definition.id, kCoins3);
  EXPECT_EQ(confirmation.WaitingCount(), 1u) << "the player is being asked";
}

// --- the ways to the shop and back -----------------------------------------------------

TEST_F(ShopPopupTest, TheSpinCounterOpensTheShopOnItsSpinsPage) {
  Popups::BuyCoinsPopup* shop = OpenShop(/*spinsPage=*/true);
  ASSERT_NE(shop, nullptr);
  EXPECT_TRUE(shop->IsShowingSpins());
  EXPECT_TRUE(Shown(shop->spinsActive));
  EXPECT_FALSE(Shown(shop->coinsActive));
  // Darkened, like every way into the shop.
  Frame(20);
  EXPECT_GT(scene->currentPanels.back().Get()->GetComponent<engine::Image>()->color.a, 0.7f);
}

TEST_F(ShopPopupTest, EachPageShowsItsOwnBalance) {
  SetCoins(1500);
  SetSpins(12);
  Popups::BuyCoinsPopup* shop = OpenShop(/*spinsPage=*/true);
  ASSERT_NE(shop, nullptr);
  EXPECT_TRUE(Shown(shop->spinsBalance));
  EXPECT_FALSE(Shown(shop->coinsBalance));
  EXPECT_EQ(shop->numSpinsText->text, "12");
  root->spinsSystem->BuySpins(1000);
  // 12 and 1,000 make 1,012, grouped in the same way as coins.
  EXPECT_EQ(shop->numSpinsText->text, "1,012");
  shop->ShowCoinsShop();
  EXPECT_TRUE(Shown(shop->coinsBalance));
  EXPECT_FALSE(Shown(shop->spinsBalance));
  EXPECT_EQ(shop->numCoinsText->text, "1,500");
}

TEST_F(ShopPopupTest, ASenderShortOfCoinsComesBackWhenTheShopCloses) {
  // A booster shop or the extra-moves offer: it closes, sends the player to
  // the shop, and reopens itself from the shop's close.
  scene->OpenPopup<SenderPopup>("Popups/SenderPopup");
  Frame(2);
  scene->CloseCurrentPopup();
  int reopened = 0;
  // The callback is kept until the shop closes and writes to a local variable, so the shop must be
  // closed within this test.
  Popups::OpenCoinShop(*scene, [&reopened](Tessel::Core::BaseScene& s) {
    ++reopened;
    s.OpenPopup<SenderPopup>("Popups/SenderPopup");
  });
  Frame(2);
  auto* shop = Find<Popups::BuyCoinsPopup>();
  ASSERT_NE(shop, nullptr);
  EXPECT_EQ(Find<SenderPopup>(), nullptr);
  EXPECT_EQ(reopened, 0);

  shop->OnCloseButtonPressed();
  // Checked before another frame runs: the callback is called inside the close handler itself, not
  // at the end of the closing animation.
  EXPECT_EQ(reopened, 1);
  Frame(40);
  EXPECT_EQ(Find<Popups::BuyCoinsPopup>(), nullptr);
  ASSERT_NE(Find<SenderPopup>(), nullptr);
  // The shop has left the list and the sender is back once, as the current popup.
  ASSERT_EQ(scene->currentPopups.size(), 1u);
  EXPECT_EQ(scene->CurrentPopup(), &Find<SenderPopup>()->Object());
}

}  // namespace
}  // namespace shop_test
