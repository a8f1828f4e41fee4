// The lives popup: hearts, the time to the next life, the refill for coins, and
// the way to the coin shop and back when coins are short.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "engine/ui/image.h"
#include "shop_fixture.h"

namespace shop_test {
namespace {

using std::chrono::seconds;

// Checks the lives popup against a stored number of lives, a running countdown and a coin balance.
// SetLives prepares the first two, OpenLives shows the popup, and the tests then let time run or
// press refill and read hearts, text and button state. The popup follows the lives system while
// open, so a life gained by the countdown must appear without reopening it. Config changes such as
// a new maximum have to come before SetLives, which compares with it to decide whether a countdown
// runs.
class LivesPopupTest : public ShopTest {
 protected:
  // `lives` stored, and a countdown of `left` seconds running when below the maximum.
  void SetLives(int lives, int left = 1800) {
    // Written straight to the preferences, past the lives system, so the countdown has to be
    // brought into line by hand below.
    engine::Prefs::SetInt(PrefKeys::kNumLives, lives);
    if (lives < config->maxLives) {
      root->livesSystem->StartCountdown(left);
    } else {
      root->livesSystem->StopCountdown();
    }
  }
  Popups::BuyLivesPopup* OpenLives() {
    Popups::OpenLivesPopup(*scene);
    Frame(2);
    return Find<Popups::BuyLivesPopup>();
  }
  // "full" / "empty" per heart image.
  static std::vector<std::string> Hearts(const Popups::BuyLivesPopup& p) {
    std::vector<std::string> out;
    // Any sprite other than the full heart counts as empty.
    for (const auto& image : p.lifeImages) out.push_back(image->sprite == p.lifeSprite ? "full" : "empty");
    return out;
  }
  static bool RefillEnabled(const Popups::BuyLivesPopup& p) {
    // Needs both the flag and the look of the button, so a false result may come from either one.
    return p.refillButton->interactable && p.refillButtonImage->sprite != p.refillButtonDisabledSprite;
  }
};

TEST(LivesCountdownText, ShowsMinutesAndSecondsOnly) {
  struct Case {
    long long seconds;
    const char* text;
  };
  // Hours are dropped, not carried into the minutes: 3,725 s is 1 h 2 min 5 s and reads 02:05, and
  // a full hour reads 00:00. A negative time is shown as zero.
  const Case cases[] = {{0, "00:00"},    {9, "00:09"},    {59, "00:59"},   {60, "01:00"}, {1700, "28:20"},
                        {1799, "29:59"}, {3600, "00:00"}, {3725, "02:05"}, {-5, "00:00"}};
  for (const Case& c : cases) {
    EXPECT_EQ(Popups::BuyLivesPopup::FormatTimeToNextLife(seconds(c.seconds)), c.text) << c.seconds;
  }
}

TEST_F(LivesPopupTest, BelowTheMaximumItShowsTheHeartsOwnedAndCountsDown) {
  SetLives(3, 1700);
  Popups::BuyLivesPopup* popup = OpenLives();
  ASSERT_NE(popup, nullptr);
  // 1,700 s is 28 minutes and 20 seconds.
  EXPECT_EQ(popup->timeToNextLifeText->text, "28:20");
  EXPECT_EQ(Hearts(*popup), (std::vector<std::string>{"full", "full", "full", "empty", "empty"}));
  EXPECT_EQ(popup->refillCostText->text, "150");
  EXPECT_TRUE(RefillEnabled(*popup));

  hw.RunFor(1.0);
  EXPECT_EQ(popup->timeToNextLifeText->text, "28:19");
}

TEST_F(LivesPopupTest, AtFullLivesItReadsFullAndCannotRefill) {
  SetLives(5);
  Popups::BuyLivesPopup* popup = OpenLives();
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->timeToNextLifeText->text, "Full");
  EXPECT_EQ(Hearts(*popup), (std::vector<std::string>(5, "full")));
  EXPECT_FALSE(RefillEnabled(*popup));
}

TEST_F(LivesPopupTest, ALifeComingBackFillsItsHeart) {
  SetLives(4, 2);
  Popups::BuyLivesPopup* popup = OpenLives();
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(Hearts(*popup)[4], "empty");
  // Just past the two seconds left, so the fifth life arrives and completes the maximum.
  hw.RunFor(2.1);
  EXPECT_EQ(popup->timeToNextLifeText->text, "Full");
  EXPECT_EQ(Hearts(*popup), (std::vector<std::string>(5, "full")));
  EXPECT_FALSE(RefillEnabled(*popup));
}

TEST_F(LivesPopupTest, MoreThanFiveLivesFillAtMostFiveHearts) {
  // Must precede SetLives: 6 is below 7, so the countdown starts and a refill still makes sense.
  config->maxLives = 7;
  SetLives(6, 100);
  Popups::BuyLivesPopup* popup = OpenLives();
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(Hearts(*popup), (std::vector<std::string>(5, "full")));
  EXPECT_TRUE(RefillEnabled(*popup)) << "five hearts drawn are not seven lives";
}

TEST_F(LivesPopupTest, WithEnoughCoinsTheRefillFillsEveryLifeForItsPrice) {
  SetCoins(200);
  SetLives(2, 900);
  Popups::BuyLivesPopup* popup = OpenLives();
  ASSERT_NE(popup, nullptr);
  Recorded().ClearPlayed();

  popup->OnRefillButtonPressed();
  EXPECT_EQ(engine::Prefs::GetInt(PrefKeys::kNumLives), 5);
  // 200 coins less the price of 150.
  EXPECT_EQ(Coins(), 50);
  EXPECT_FALSE(root->livesSystem->runningCountdown);
  EXPECT_EQ(popup->timeToNextLifeText->text, "Full");
  EXPECT_EQ(Hearts(*popup), (std::vector<std::string>(5, "full")));
  EXPECT_FALSE(RefillEnabled(*popup));
  EXPECT_EQ(popup->lifeParticles->PlayCount(), 1);
  Frame();
  EXPECT_EQ(Plays("BuyPopButton"), 1);
  EXPECT_EQ(Find<Popups::BuyCoinsPopup>(), nullptr);
}

TEST_F(LivesPopupTest, ShortOfCoinsTheShopOpensAndTheLivesPopupComesBackAfterIt) {
  // One coin below the price, the nearest case that must be refused.
  SetCoins(149);
  SetLives(1, 600);
  Popups::BuyLivesPopup* popup = OpenLives();
  ASSERT_NE(popup, nullptr);
  Recorded().ClearPlayed();

  popup->OnRefillButtonPressed();
  EXPECT_EQ(engine::Prefs::GetInt(PrefKeys::kNumLives), 1);
  EXPECT_EQ(Coins(), 149);
  Frame(40);
  EXPECT_EQ(Find<Popups::BuyLivesPopup>(), nullptr) << "it gave way";
  auto* shop = Find<Popups::BuyCoinsPopup>();
  ASSERT_NE(shop, nullptr);
  ASSERT_EQ(scene->currentPopups.size(), 1u);
  EXPECT_GE(Plays("Button"), 1);

  // The player buys coins and closes the shop: the lives popup is back, and
  // this time the refill goes through.
  root->coinsSystem->BuyCoins(500);
  shop->OnCloseButtonPressed();
  Frame(40);
  EXPECT_EQ(Find<Popups::BuyCoinsPopup>(), nullptr);
  // A new popup object. The one opened at the start is gone, so its pointer can't be used again.
  Popups::BuyLivesPopup* again = Find<Popups::BuyLivesPopup>();
  ASSERT_NE(again, nullptr);
  ASSERT_EQ(scene->currentPopups.size(), 1u);
  // The countdown went on while the shop was open, so the exact time isn't fixed. The length is
  // enough to tell mm:ss from "Full", which has four characters.
  EXPECT_EQ(again->timeToNextLifeText->text.size(), 5u) << "a countdown, mm:ss";
  again->OnRefillButtonPressed();
  EXPECT_EQ(engine::Prefs::GetInt(PrefKeys::kNumLives), 5);
  // 149 and the 500 bought make 649, and the refill takes 150.
  EXPECT_EQ(Coins(), 649 - 150);
}

TEST_F(LivesPopupTest, ClosedItStopsListening) {
  SetLives(3, 50);
  Popups::BuyLivesPopup* popup = OpenLives();
  ASSERT_NE(popup, nullptr);
  popup->OnCloseButtonPressed();
  Frame(40);
  EXPECT_EQ(Find<Popups::BuyLivesPopup>(), nullptr);
  EXPECT_EQ(root->livesSystem->onCountdownUpdated.Count(), 0u);
  EXPECT_EQ(root->livesSystem->onCountdownFinished.Count(), 0u);
  // The countdown set to 50 s is still running here, so its updates go on after the popup has
  // gone.
  hw.RunFor(2.0);  // ticks with no one to tell
}

}  // namespace
}  // namespace shop_test
