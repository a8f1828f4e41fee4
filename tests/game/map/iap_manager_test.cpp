// The store listener against the real local store: what it registers, what a
// bought pack credits and says, what a failure says, initialisation failure, and
// a paid purchase that the game did not hear of before it stopped.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "shop_fixture.h"

namespace shop_test {
namespace {

using engine::PurchaseDecision;
using engine::PurchaseFailureReason;

// Purchases run from a scripted answer to a changed balance. A test queues a decision in
// `confirmation`, the store asks for it inside InitiatePurchase, and the next frame hands the
// outcome to the listener, which updates the saved balances and may open an alert. Which alert
// appears depends on the popup that is open, so tests open the shop or the welcome offer before
// buying. EndRun and StartRun stand for quitting and starting the game again, while the
// preferences and the record of confirmations carry over between the two.
class StoreListenerTest : public ShopTest {
 protected:
  // Buys `storeId` through the store with the given answer and runs until the
  // listener heard the outcome.
  void Purchase(const std::string& storeId, PurchaseDecision decision = PurchaseDecision::Buy()) {
    confirmation.Queue(decision);
    // A failed ASSERT returns from this helper but not from the test that called it; the test then
    // goes on and fails at its own checks.
    ASSERT_NE(Iap().Controller(), nullptr);
    Iap().Controller()->InitiatePurchase(storeId);
    // The answer is taken during InitiatePurchase, but the listener hears of it on a later frame.
    // Without this frame the balances would still be the old ones.
    Frame();
  }
};

TEST_F(StoreListenerTest, RegistersCoinPacksThenSpinPacksThenCombinedPacks) {
  ASSERT_NE(Iap().Controller(), nullptr) << "the store reported itself ready";
  std::vector<std::string> ids;
  for (const engine::Product& p : Iap().Controller()->Products().All()) ids.push_back(p.definition.id);
  // Comparing whole vectors checks the order and the count as well as the ids, so a pack
  // registered twice or in another group's place fails here.
  EXPECT_EQ(ids, (std::vector<std::string>{kCoins1, kCoins2, kCoins3, kCoins4, kSpins1, kSpins2, kWelcome, kCombined}));
  EXPECT_NE(Iap().extensions, nullptr);
  EXPECT_TRUE(confirmation.Asked().empty()) << "the listener starts nothing by itself";
}

TEST_F(StoreListenerTest, ACoinPackBoughtInTheShopIsCreditedAndAnnounced) {
  SetCoins(100);
  Popups::BuyCoinsPopup* shop = OpenShop();
  ASSERT_NE(shop, nullptr);
  // Opening the shop may play sounds of its own. Clearing the record here lets the counts below
  // stand for the purchase alone.
  Recorded().ClearPlayed();

  confirmation.Queue(PurchaseDecision::Buy());  // the player confirms
  RowOf(*shop, kCoins2)->OnPurchaseButtonPressed();
  ASSERT_EQ(confirmation.Asked().size(), 1u);
  EXPECT_EQ(confirmation.Asked()[0].product.definition.id, kCoins2);
  EXPECT_EQ(Coins(), 100) << "nothing is credited before the store reports the purchase";
  Frame();

  // 100 coins at the start plus the pack's 1200. The shop's label must follow in the same frame,
  // with a thousands separator, while the alert's text writes 1200 without one.
  EXPECT_EQ(Coins(), 1300);
  EXPECT_EQ(shop->numCoinsText->text, "1,300");
  EXPECT_EQ(shop->coinsParticles->PlayCount(), 1);
  EXPECT_EQ(shop->spinsParticles->PlayCount(), 0);
  EXPECT_EQ(Plays("Button"), 1) << "the row's press";
  EXPECT_EQ(Plays("CoinsPopButton"), 1);
  Popups::AlertPopup* alert = WaitForAlert();
  ASSERT_NE(alert, nullptr);
  EXPECT_EQ(TitleOf(*alert), "Purchase");
  EXPECT_EQ(BodyOf(*alert), "You purchased 1200 coins!");
  // Not darkened: its panel stays clear.
  Frame(20);
  // The panel is read twenty frames after the alert was found, so a darkening that starts late
  // would show as an alpha above 0.
  EXPECT_EQ(scene->currentPanels.back().Get()->GetComponent<engine::Image>()->color.a, 0.0f);
  EXPECT_EQ(scene->CurrentPopup(), &alert->Object());
}

TEST_F(StoreListenerTest, ASpinPackBoughtFromTheSpinsPageRaisesTheSpinBalance) {
  SetSpins(3);
  Popups::BuyCoinsPopup* shop = OpenShop(/*spinsPage=*/true);
  ASSERT_NE(shop, nullptr);
  ASSERT_TRUE(shop->IsShowingSpins());

  confirmation.Queue(PurchaseDecision::Buy());
  RowOf(*shop, kSpins2)->OnPurchaseButtonPressed();
  Frame();

  // 3 spins plus the pack's 50. The particle counts below tell the two kinds of pack apart: a spin
  // pack must leave the coin particles still.
  EXPECT_EQ(Spins(), 53);
  EXPECT_EQ(shop->spinsParticles->PlayCount(), 1);
  EXPECT_EQ(shop->coinsParticles->PlayCount(), 0);
  Popups::AlertPopup* alert = WaitForAlert();
  ASSERT_NE(alert, nullptr);
  EXPECT_EQ(TitleOf(*alert), "Purchase");
  EXPECT_EQ(BodyOf(*alert), "You purchased 50 spins!");
}

// With neither the shop nor an offer open there is nowhere to announce the purchase, yet the
// credit must not depend on a popup: 0 + 500 coins and 0 + 10 spins.
TEST_F(StoreListenerTest, APackBoughtWithoutTheShopOpenIsCreditedSilently) {
  SetCoins(0);
  SetSpins(0);
  Purchase(kCoins1);
  Purchase(kSpins1);
  EXPECT_EQ(Coins(), 500);
  EXPECT_EQ(Spins(), 10);
  // An alert could take some frames to open, so its absence is checked after five more rather than
  // straight after the purchase.
  Frame(5);
  EXPECT_EQ(Find<Popups::AlertPopup>(), nullptr);
  EXPECT_TRUE(scene->currentPopups.empty());
}

TEST_F(StoreListenerTest, EachFailureReasonIsShownInTheErrorAlertAndCreditsNothing) {
  struct Case {
    PurchaseDecision decision;
    const char* text;
  };
  const Case cases[] = {
      {PurchaseDecision::Fail(PurchaseFailureReason::PurchasingUnavailable), "Purchasing is not available."},
      {PurchaseDecision::Fail(PurchaseFailureReason::ExistingPurchasePending), "Existing purchase pending."},
      {PurchaseDecision::Fail(PurchaseFailureReason::ProductUnavailable), "Product is not available."},
      {PurchaseDecision::Fail(PurchaseFailureReason::SignatureInvalid), "Invalid signature."},
      {PurchaseDecision::Cancel(), "User cancelled."},
      {PurchaseDecision::Fail(PurchaseFailureReason::PaymentDeclined), "Payment was declined."},
      {PurchaseDecision::Fail(PurchaseFailureReason::DuplicateTransaction), "Duplicate transaction."},
      {PurchaseDecision::Fail(PurchaseFailureReason::Unknown), "Unknown error."},
  };
  SetCoins(40);
  Popups::BuyCoinsPopup* shop = OpenShop();
  ASSERT_NE(shop, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The same pack is bought in each round with another answer, so the reason's text is the one
    // part of the alert that changes.
    Purchase(kCoins2, c.decision);
    Popups::AlertPopup* alert = WaitForAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(TitleOf(*alert), "Error");
    // The name in the message is the store's localized title, "1,200 Coins", not the product id.
    EXPECT_EQ(BodyOf(*alert), std::string("There was an error when purchasing 1,200 Coins: ") + c.text);
    EXPECT_EQ(Coins(), 40);
    alert->Close();
    // The old alert must be gone before the next round, or WaitForAlert could find it again and
    // compare it with the wrong text.
    ASSERT_TRUE(hw.RunUntil([this] { return Find<Popups::AlertPopup>() == nullptr; }, 2.0));  // it shrinks away
  }
}

// The reason arrives as a plain number, and a number outside the known range must still give a
// text. 6 is the last with its own wording; 7, 8, 1000 and -1 share the fallback.
TEST_F(StoreListenerTest, ReasonsAboveSevenReadUnknownError) {
  struct Case {
    int reason;
    const char* text;
  };
  const Case cases[] = {{0, "Purchasing is not available."},
                        {4, "User cancelled."},
                        {6, "Duplicate transaction."},
                        {7, "Unknown error."},
                        {8, "Unknown error."},
                        {1000, "Unknown error."},
                        {-1, "Unknown error."}};
  for (const Case& c : cases) {
    EXPECT_EQ(Common::IapManager::GetPurchaseFailureReasonString(c.reason), c.text) << c.reason;
  }

  // And so does the alert for such a reason.
  ASSERT_NE(OpenShop(), nullptr);
  // The product is filled in by hand because the listener is called directly here, without the
  // store. The id and the title are set since the alert names the title.
  engine::Product product;
  product.definition.id = kCoins1;
  product.metadata.localizedTitle = "500 Coins";
  // 12 has no enumerator, so the cast makes a value such as a newer store might report. The shop
  // is open, because a failure shows no alert without it.
  Iap().OnPurchaseFailed(product, static_cast<PurchaseFailureReason>(12));
  Popups::AlertPopup* alert = WaitForAlert();
  ASSERT_NE(alert, nullptr);
  EXPECT_EQ(BodyOf(*alert), "There was an error when purchasing 500 Coins: Unknown error.");
}

TEST_F(StoreListenerTest, AFailureWithoutTheShopOpenShowsNothing) {
  Purchase(kCoins1, PurchaseDecision::Fail(PurchaseFailureReason::PaymentDeclined));
  Frame(5);
  EXPECT_EQ(Find<Popups::AlertPopup>(), nullptr);
}

// The welcome pack carries coins and spins together and can be bought once. One purchase must
// raise both balances, mark the pack as bought and replace the offer with a single alert.
TEST_F(StoreListenerTest, ACombinedPackBoughtFromTheWelcomeOfferIsCreditedOnceAndClosesTheOffer) {
  SetCoins(10);
  SetSpins(2);
  scene->OpenPopup<Popups::WelcomeOfferPopup>(std::string(Popups::WelcomeOfferPopup::kTemplate));
  Frame(2);
  ASSERT_NE(Find<Popups::WelcomeOfferPopup>(), nullptr);

  Purchase(kWelcome);
  EXPECT_EQ(Coins(), 10 + 1500);
  EXPECT_EQ(Spins(), 2 + 20);
  // The pack's store id doubles as the preference key; 1 means bought, and the map reads it before
  // making the offer.
  EXPECT_EQ(engine::Prefs::GetInt(PrefKeys::kWelcomePackStoreId), 1) << "the map offers it no more";
  Popups::AlertPopup* alert = WaitForAlert();
  ASSERT_NE(alert, nullptr);
  EXPECT_EQ(TitleOf(*alert), "Purchase");
  EXPECT_EQ(BodyOf(*alert), "You purchased 1500 coins and 20 spins!");
  EXPECT_EQ(Find<Popups::WelcomeOfferPopup>(), nullptr) << "the offer closed";
  ASSERT_EQ(scene->currentPopups.size(), 1u);
  EXPECT_EQ(scene->CurrentPopup(), &alert->Object());

  // The next run has nothing left to deliver.
  EndRun();
  // A purchase left uncompleted would be delivered again during this start and give 3010 coins.
  // The unchanged 1510 and 22 show that it was completed and saved.
  StartRun();
  Frame(2);
  EXPECT_EQ(Coins(), 1510);
  EXPECT_EQ(Spins(), 22);
}

TEST_F(StoreListenerTest, ACombinedPackBoughtWithoutTheOfferIsCreditedButNotMarked) {
  SetCoins(0);
  SetSpins(0);
  ASSERT_NE(OpenShop(), nullptr);  // the shop's alerts are for its own packs
  Purchase(kCombined);
  EXPECT_EQ(Coins(), 3000);
  EXPECT_EQ(Spins(), 40);
  // HasKey is asked rather than GetInt, because the mark must be absent altogether, not merely 0.
  // Marking belongs to a purchase made from the welcome offer.
  EXPECT_FALSE(engine::Prefs::HasKey(kCombined));
  Frame(5);
  EXPECT_EQ(Find<Popups::AlertPopup>(), nullptr);
}

TEST_F(StoreListenerTest, APackListedAsCoinsAndAsCombinedIsCreditedOnlyAsTheCoinPack) {
  // The same id now stands in two lists. The coin list wins and the search ends there, so the
  // balance becomes 500 and the 9999 of this entry is not added.
  config->iapItemsSpinsAndCoins.push_back(Pack(kCoins1, 9999, 0, false, false, Common::IapIcon::Small, 99));
  SetCoins(0);
  SetSpins(0);
  Purchase(kCoins1);
  EXPECT_EQ(Coins(), 500);
  EXPECT_EQ(Spins(), 0);
}

// Complete is the right answer even when nothing can be credited: a purchase that is not completed
// stays with the store and comes back at each start, and bad data would not be better then.
TEST_F(StoreListenerTest, BadPackDataCreditsNothingAndIsStillCompleted) {
  config->iapItemsCoins[0].numQuantity = -300;  // would take coins the player paid for
  config->iapItemsSpins[0].numQuantity = -5;
  struct Case {
    const char* id;
  };
  const Case cases[] = {{"com.tessel.quillmoor.unknown"}, {kCoins1.c_str()}, {kSpins1.c_str()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    SetCoins(7);
    SetSpins(3);
    // ProcessPurchase is called directly because the store could not sell the unknown id, which is
    // not among the registered products.
    engine::PurchaseArgs args;
    args.purchasedProduct.definition.id = c.id;
    EXPECT_EQ(Iap().ProcessPurchase(args), engine::PurchaseAnswer::Complete);
    EXPECT_EQ(Coins(), 7);
    EXPECT_EQ(Spins(), 3);
  }
}

TEST_F(StoreListenerTest, APurchasePaidBeforeTheGameStoppedIsCreditedOnceAtTheNextStart) {
  SetCoins(100);
  Popups::BuyCoinsPopup* shop = OpenShop();
  ASSERT_NE(shop, nullptr);
  // The store takes the money, and the game stops before it hears of it.
  Purchase(kCoins3, PurchaseDecision::Buy());
  EXPECT_EQ(Coins(), 2700) << "this run heard of it";

  confirmation.Queue(PurchaseDecision::Buy());
  // No frame follows before EndRun, so the payment is made but the listener has not heard of it. A
  // Frame() here would deliver it in this run and empty the test of its point.
  Iap().Controller()->InitiatePurchase(kCoins2);  // paid, not yet delivered
  EndRun();
  EXPECT_EQ(Coins(), 2700);

  StartRun();
  // The balance is read without running a frame, so the waiting purchase must be delivered during
  // the start itself.
  EXPECT_EQ(Coins(), 2700 + 1200) << "delivered again at the next start";
  // The two questions are those for kCoins3 and kCoins2 in the first run; a redelivery that asked
  // the player again would make it three.
  EXPECT_EQ(confirmation.Asked().size(), 2u) << "without asking again";

  EndRun();
  StartRun();
  Frame(2);
  EXPECT_EQ(Coins(), 3900) << "and never twice";
}

// The preference store cannot write (another connection holds its lock, as a
// full disk would refuse the write): the purchase is not completed, the player
// hears that progress is not saved, and the pack is credited exactly once, whether
// the store can write again later in the run or only after a restart.
class UnsavedPurchaseTest : public StoreListenerTest, public ::testing::WithParamInterface<bool> {};

// Both cases must end at 100 + 1200 = 1300. A balance of 100 after a restart would mean the
// purchase was lost, and 2500 that it was credited twice.
TEST_P(UnsavedPurchaseTest, APurchaseWhoseCreditCannotBeSavedStaysWithTheStore) {
  const bool writableBeforeTheEnd = GetParam();
  SetCoins(100);
  // Saving first puts the 100 coins on disk before the lock is taken, so a restart has a known
  // balance to fall back to.
  ASSERT_TRUE(engine::Prefs::Save());
  const auto file = engine::PreferenceStore::Instance().Folder() / engine::PreferenceStore::kFileName;
  sqlite3* lock = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &lock), SQLITE_OK);
  // IMMEDIATE takes SQLite's write lock at once; a plain BEGIN would wait for the first write and
  // leave the game free to save.
  ASSERT_EQ(sqlite3_exec(lock, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  // Safe to call twice: the first call clears `lock`, so the later one returns at once when the
  // test released it early.
  auto release = [&lock] {
    if (lock == nullptr) return;
    sqlite3_exec(lock, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(lock);
    lock = nullptr;
  };

  ASSERT_NE(OpenShop(), nullptr);
  Purchase(kCoins2);
  EXPECT_EQ(Coins(), 1300) << "credited for this run";
  Popups::AlertPopup* alert = WaitForAlert();
  ASSERT_NE(alert, nullptr);
  EXPECT_EQ(TitleOf(*alert), Common::IapManager::kCannotSaveTitle);
  EXPECT_EQ(BodyOf(*alert), Common::IapManager::kCannotSaveText);

  if (writableBeforeTheEnd) {
    release();
    Frame(2);  // the frame's flush writes the credit and its note together
  }
  // In the restart case the lock is still held here, so the run's closing save fails too.
  // Releasing before EndRun would let the credit reach the disk and turn this into the other case.
  EndRun();
  release();
  StartRun();
  Frame(2);
  // After a failed save the disk still says 100 and the store delivers the pack again. After a
  // good save the disk says 1300, and the note beside it keeps a second delivery from adding to
  // it.
  EXPECT_EQ(Coins(), 1300) << "credited once, never lost";
  EndRun();
  StartRun();
  Frame(2);
  EXPECT_EQ(Coins(), 1300) << "and never twice";
}

INSTANTIATE_TEST_SUITE_P(Cases, UnsavedPurchaseTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           // The returned text becomes part of the test's name, where GoogleTest
                           // accepts letters, digits and underscores and needs each name to be
                           // unique.
                           return info.param ? std::string("WritableAgainInTheSameRun")
                                             : std::string("WritableOnlyAfterARestart");
                         });

TEST_F(StoreListenerTest, WithoutAnInitialisedStoreTheShopKeepsItsPricesAndBuysNothing) {
  struct Case {
    const char* name;
    engine::LocalStoreOptions options;
    bool installStore;
  };
  engine::LocalStoreOptions failing;
  failing.failInitialization = engine::InitializationFailureReason::AppNotKnown;
  const Case cases[] = {{"initialisation fails", failing, true}, {"no store installed", {}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The fixture has already started a run with a working store, so it is ended before the run
    // with this case's options begins.
    EndRun();
    StartRun(c.options, c.installStore);
    EXPECT_EQ(Iap().Controller(), nullptr);
    SetCoins(20);
    Popups::BuyCoinsPopup* shop = OpenShop();
    ASSERT_NE(shop, nullptr);
    UI::IapRow* row = RowOf(*shop, kCoins1);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->priceText->text, "Buy") << "the configured text";
    Recorded().ClearPlayed();
    // `confirmation` outlives the runs, so its count is compared with the value before the press
    // rather than with 0.
    const std::size_t asked = confirmation.Asked().size();
    row->OnPurchaseButtonPressed();
    Frame(3);
    EXPECT_EQ(confirmation.Asked().size(), asked);
    EXPECT_EQ(Plays("Button"), 1) << "the button still answers with its sound";
    EXPECT_EQ(Coins(), 20);
    shop->ShowSpinsShop();
    EXPECT_TRUE(shop->IsShowingSpins()) << "the shop stays usable";
    shop->OnCloseButtonPressed();
    // Forty frames let the shop finish closing before the next round ends this run.
    Frame(40);
  }
}

TEST_F(StoreListenerTest, TheListenerGoesWithTheRootObject) {
  ASSERT_NE(Common::IapManager::Instance(), nullptr);
  EXPECT_TRUE(Common::AttachStoreListener());
  EXPECT_EQ(root->Object().GetComponent<Common::IapManagerHost>()->iapManager.get(), Common::IapManager::Instance())
      << "attaching again keeps the one there";
  EXPECT_EQ(root->iapManager, Common::IapManager::Instance()) << "the root carries its store listener";
  root->Object().Destroy();
  // Destroy leaves the fixture's pointer pointing at a dying object, so it is cleared before the
  // frame in which the object and its listener go.
  root = nullptr;
  Frame();
  EXPECT_EQ(Common::IapManager::Instance(), nullptr);
  EXPECT_FALSE(Common::AttachStoreListener()) << "no root, nothing to attach to";
}

// Here the listener is installed before a root exists. It waits for the world's sceneLoaded event
// and attaches itself to the root that the scene's builder has made by then.
TEST_F(StoreListenerTest, InstalledItJoinsTheRootThatASceneMakes) {
  EndRun();
  ASSERT_EQ(Common::IapManager::Instance(), nullptr);
  // The run's own service went with EndRun, so a new one is wired by hand: first its confirmation,
  // then the world that updates it, then the global instance through which the listener finds it.
  service = std::make_unique<engine::PurchasingService>();
  service->SetConfirmation(&confirmation);
  hw.world().AddSystem(service.get());
  engine::PurchasingService::SetInstance(service.get());
  // As a scene's Loader does: the root is made while the scene is built.
  engine::Scenes::Register("StoreTestScene", [](engine::World&) {
    engine::Templates::Instantiate(Common::PuzzleMatchManager::kRootTemplate);
  });
  const engine::EventToken token = Common::InstallStoreListener(hw.world());
  hw.world().LoadScene("StoreTestScene");
  // The fixture's pointer is set to the new root, as the one from the ended run no longer applies.
  root = Common::PuzzleMatchManager::instance;
  ASSERT_NE(Common::IapManager::Instance(), nullptr);
  Frame();
  EXPECT_NE(Iap().Controller(), nullptr);
  // The token ties the hook to sceneLoaded; after this, loading a scene no longer attaches a
  // listener.
  hw.world().sceneLoaded.Unsubscribe(token);
}

}  // namespace
}  // namespace shop_test
