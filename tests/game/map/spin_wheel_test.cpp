// The prize wheel opened from the map's button: the day's free spin, the rising
// price, too few coins, the spin's animation and sound, and what each prize gives.
#include <gtest/gtest.h>

#include "engine/audio/audio.h"
#include "game/core/coins_system.h"
#include "game/core/game_config_manager.h"
#include "game/core/lives_system.h"
#include "game/map/buy_coins_popup.h"
#include "game/map/level_scene.h"
#include "game/map/prize_table.h"
#include "game/map/spin_wheel_popup.h"
#include "map_fixture.h"

namespace map_test {
namespace {

using namespace std::chrono_literals;
using Tessel::Game::Common::DailyBonusType;
namespace Popups = Tessel::Game::Popups;

// The tests drive the wheel by the player's own path: OpenWheel clicks the map's button,
// SpinAndCollect spins it and CloseTop returns to the map. Coins, the day's spin count and the
// date of the last spin are preferences, so a test that needs a day already begun writes them
// before the wheel opens, because the price is settled in the popup's first frames.
class SpinWheelTest : public MapTest {
 protected:
  SpinWheelTest() {
    SetInt(PrefKeys::kNextLevel, 3);  // no story
    OpenMap();
    RunFor(0.5);
  }
  Popups::SpinWheelPopup* OpenWheel() {
    Click(Named("SpinWheelButton"));
    auto* wheel = WaitForPopup<Popups::SpinWheelPopup>();
    Frame(2);  // its first frame decides the price
    return wheel;
  }
  // True when both the amount and the coin beside it are active; one of them hidden is enough for
  // false.
  [[nodiscard]] static bool PriceShown(const Popups::SpinWheelPopup& w) {
    return w.costText->Object().ActiveSelf() && w.coinImage->Object().ActiveSelf();
  }
  // Spins the open wheel and waits until its prize shows.
  Popups::SpinWheelPrizePopup* SpinAndCollect() {
    Click(InPopup("SpinButton"));
    // The prize comes after the wheel has turned, so this wait gets a longer limit than the one
    // for the wheel itself.
    auto* prize = WaitForPopup<Popups::SpinWheelPrizePopup>(6.0);
    if (prize == nullptr) return nullptr;
    Frame();
    return prize;
  }
  void CloseTop() {
    Scene()->CloseCurrentPopup();
    RunFor(0.8);
  }
};

TEST_F(SpinWheelTest, TheDaysFirstSpinIsFreeThenThePriceRises) {
  auto* wheel = OpenWheel();
  ASSERT_NE(wheel, nullptr);
  EXPECT_TRUE(wheel->isFreeSpin);
  EXPECT_FALSE(PriceShown(*wheel));
  const auto widgets = wheel->Widgets();
  EXPECT_EQ(widgets[7]->amountText->text, "500");
  EXPECT_EQ(widgets[1]->itemImage->sprite, widgets[1]->itemSprites[6]) << "segment 1 shows the lives prize";
  const int coins = Coins();
  ASSERT_NE(SpinAndCollect(), nullptr);
  EXPECT_EQ(Int(PrefKeys::kNumSpins), 1);
  // The date is stored month first and cut to midnight, so 5 March 2024 can be compared by
  // calendar day.
  EXPECT_EQ(engine::Prefs::GetString(PrefKeys::kDateLastSpin), "03/05/2024 00:00:00");
  CloseTop();
  const int afterFree = Coins();
  // The test does not choose the prize, so it can check no more than a lower bound: a coin prize
  // raises the balance, a lives prize may lower it.
  EXPECT_GE(afterFree, coins - 100) << "a free spin costs nothing (a lives prize may take the refill)";

  // Paid spins the same day: the cost, then the cost plus the rise.
  for (int price :
       {kSpinWheelCost, kSpinWheelCost + kSpinWheelCostIncrement, kSpinWheelCost + 2 * kSpinWheelCostIncrement}) {
    SCOPED_TRACE(price);
    // The last round's prize may have changed the balance, so each round starts again from a known
    // 1000.
    engine::Prefs::SetInt(PrefKeys::kNumCoins, 1000);
    auto* paid = OpenWheel();
    ASSERT_NE(paid, nullptr);
    EXPECT_FALSE(paid->isFreeSpin);
    EXPECT_TRUE(PriceShown(*paid));
    // The price follows the spins already made today: after one it is the plain cost, after two
    // the cost plus one increment, after three the cost plus two.
    EXPECT_EQ(paid->spinCost, price);
    EXPECT_EQ(paid->costText->text, std::to_string(price));
    Click(InPopup("SpinButton"));
    // Read before the prize is waited for, since a coin prize would hide what was paid.
    EXPECT_EQ(Coins(), 1000 - price) << "paid before the wheel turns";
    ASSERT_NE(WaitForPopup<Popups::SpinWheelPrizePopup>(6.0), nullptr);
    CloseTop();
  }

  // The next calendar day is free again.
  SetNow(Noon(2024, 3, 6) - 11h);
  // The clock now stands at 01:00 on 6 March, so one hour into the new date is enough.
  auto* tomorrow = OpenWheel();
  ASSERT_NE(tomorrow, nullptr);
  EXPECT_TRUE(tomorrow->isFreeSpin);
  // Opening the wheel already resets the count; no spin is needed for it.
  EXPECT_EQ(Int(PrefKeys::kNumSpins), 0);
}

TEST_F(SpinWheelTest, TooFewCoinsForASpinLeadToTheShopAndSpendNothing) {
  engine::Prefs::SetString(PrefKeys::kDateLastSpin, "03/05/2024 00:00:00");
  SetInt(PrefKeys::kNumSpins, 1);
  // With the free spin used up by the two preferences above, the wheel asks for the plain cost,
  // which 60 coins do not cover.
  engine::Prefs::SetInt(PrefKeys::kNumCoins, 60);
  auto* wheel = OpenWheel();
  ASSERT_NE(wheel, nullptr);
  EXPECT_EQ(wheel->spinCost, kSpinWheelCost);
  Click(InPopup("SpinButton"));
  EXPECT_NE(WaitForPopup<Popups::BuyCoinsPopup>(), nullptr);
  RunFor(0.8);
  EXPECT_EQ(Find<Popups::SpinWheelPopup>(), nullptr);
  EXPECT_EQ(Coins(), 60);
  // The refused spin is not counted, so it does not push up the next price.
  EXPECT_EQ(Int(PrefKeys::kNumSpins), 1);
}

TEST_F(SpinWheelTest, APaidSpinCostsTheConfiguredPriceWhoeverOpensTheWheel) {
  engine::Prefs::SetString(PrefKeys::kDateLastSpin, "03/05/2024 00:00:00");
  SetInt(PrefKeys::kNumSpins, 2);
  // The popup is opened straight from the scene with no setup callback, so it has to work out the
  // price from the preferences by itself.
  Scene()->OpenPopup<Popups::SpinWheelPopup>(std::string(Popups::SpinWheelPopup::kTemplate));
  auto* wheel = WaitForPopup<Popups::SpinWheelPopup>();
  ASSERT_NE(wheel, nullptr);
  EXPECT_FALSE(wheel->isFreeSpin);
  EXPECT_EQ(wheel->spinCost, kSpinWheelCost + kSpinWheelCostIncrement);
  EXPECT_EQ(wheel->costText->text, std::to_string(kSpinWheelCost + kSpinWheelCostIncrement));
}

TEST_F(SpinWheelTest, ASecondPressDuringTheSpinDoesNothing) {
  auto* wheel = OpenWheel();
  ASSERT_NE(wheel, nullptr);
  Click(InPopup("SpinButton"));
  const int selected = wheel->selectedItem;
  RunFor(0.5);
  // Calling the handler directly tests its own guard, whatever state the button is in. A second
  // draw could land on the same segment by chance, so the spin count is checked as well.
  wheel->OnSpinButtonPressed();
  EXPECT_EQ(wheel->selectedItem, selected);
  EXPECT_EQ(Int(PrefKeys::kNumSpins), 1);
  const std::string name(Popups::SpinWheelPopup::kSegmentNames[std::size_t(selected)]);
  EXPECT_TRUE(wheel->wheelAnimator->IsInState(name)) << "the trigger of the drawn colour";
  ASSERT_NE(WaitForPopup<Popups::SpinWheelPrizePopup>(6.0), nullptr);
  // The drawn index selects both the segment name and the configured item, so the amount shown
  // must be that item's.
  EXPECT_EQ(
      Find<Popups::SpinWheelPrizePopup>()->text->text,
      std::to_string(wheel == nullptr ? 0 : PuzzleMatchManager::Config().spinWheelItems[std::size_t(selected)].amount));
}

TEST_F(SpinWheelTest, EveryColourHasAClipAndTheTurningSoundFollowsIt) {
  auto* wheel = OpenWheel();
  ASSERT_NE(wheel, nullptr);
  for (std::string_view name : Popups::SpinWheelPopup::kSegmentNames) {
    EXPECT_GT(Popups::SpinWheelPopup::GetSpinAnimationTime(wheel->wheelAnimator.Get(), name), 1.0f) << name;
  }
  // An unknown segment name and a missing animator both give a length of zero instead of failing.
  EXPECT_EQ(Popups::SpinWheelPopup::GetSpinAnimationTime(wheel->wheelAnimator.Get(), "Gold"), 0.0f);
  EXPECT_EQ(Popups::SpinWheelPopup::GetSpinAnimationTime(nullptr, "Green"), 0.0f);

  // Sound on: the loop starts low, rises over the first 15 %, falls back, stops.
  wheel->PlaySpinSound(10.0f);  // d = 6 s
  engine::AudioSource* source = wheel->rotateAudioSource.Get();
  EXPECT_TRUE(source->IsPlaying());
  EXPECT_TRUE(source->Loop());
  EXPECT_FLOAT_EQ(source->Pitch(), 0.5f);
  // The rise takes 15 % of 6 s, which is 0.9 s, from pitch 0.5 to 0.8; at 0.45 s it stands at
  // 0.65.
  RunFor(0.45);
  EXPECT_NEAR(source->Pitch(), 0.65f, 0.03f) << "linear rise, half way";
  RunFor(0.45);
  EXPECT_NEAR(source->Pitch(), 0.8f, 0.03f);
  // This brings the total to 6.2 s, just past the sound's 6 s.
  RunFor(5.3);
  EXPECT_FALSE(source->IsPlaying());

  // Sound off: silent.
  engine::Prefs::SetInt(PrefKeys::kSoundEnabled, 0);
  wheel->PlaySpinSound(10.0f);
  EXPECT_FALSE(source->IsPlaying());
}

TEST(PrizeTable, EachKindGoesWhereItBelongs) {
  engine::testing::HeadlessWorld hw;
  ::Game::GameConfigManager::ResetInstance();
  Tessel::Game::Common::RegisterCoreTemplates();
  engine::Templates::Instantiate(PuzzleMatchManager::kRootTemplate);
  hw.RunFrames(1);
  auto config = std::make_shared<Tessel::Game::Common::GameConfiguration>();
  config->maxLives = 5;
  config->livesRefillCost = 100;
  PuzzleMatchManager::instance->gameConfig = config;
  // One prize, the preference it changes, and that preference's value before and after.
  struct Case {
    DailyBonusType type;
    int amount;
    std::string key;
    int before;
    int after;
  };
  const Case cases[] = {
      {DailyBonusType::Coins1, 25, std::string(PrefKeys::kNumCoins), 100, 125},
      {DailyBonusType::Coins6, 300, std::string(PrefKeys::kNumCoins), 100, 400},
      {DailyBonusType::Lives, 1, std::string(PrefKeys::kNumLives), 1, 5},
      {DailyBonusType::Lollipop, 2, PrefKeys::NumBoosters(0), 1, 3},
      {DailyBonusType::Bomb, 1, PrefKeys::NumBoosters(1), 0, 1},
      {DailyBonusType::Switch, 3, PrefKeys::NumBoosters(2), 0, 3},
      {DailyBonusType::ColorBomb, 4, PrefKeys::NumBoosters(3), 2, 6},
      {DailyBonusType::Spins, 5, std::string(PrefKeys::kNumSlotMachineSpins), 2, 7},
  };
  // Each row writes its own starting value, so what earlier rows left behind does not matter. Most
  // prizes add their amount, as in 100 + 25 = 125, but the lives prize fills up to maxLives: 1
  // becomes 5 although its amount is 1.
  for (const Case& c : cases) {
    engine::Prefs::SetInt(c.key, c.before);
    Tessel::Game::Common::ApplyPrize(c.type, c.amount);
    EXPECT_EQ(engine::Prefs::GetInt(c.key), c.after) << int(c.type);
  }
  // A refill at 10 coins with a price of 100 leaves none, never fewer.
  engine::Prefs::SetInt(PrefKeys::kNumCoins, 10);
  engine::Prefs::SetInt(PrefKeys::kNumLives, 2);
  Tessel::Game::Common::ApplyPrize(DailyBonusType::Lives, 1);
  // The lives are filled even though 10 coins do not cover the price; the balance stops at 0
  // instead of reaching -90.
  EXPECT_EQ(engine::Prefs::GetInt(PrefKeys::kNumLives), 5);
  EXPECT_EQ(engine::Prefs::GetInt(PrefKeys::kNumCoins), 0);
  // The root goes, and a frame passes, while the world still exists and before the configuration
  // manager is reset.
  PuzzleMatchManager::instance->Object().Destroy();
  hw.RunFrames(1);
  ::Game::GameConfigManager::ResetInstance();
}

}  // namespace
}  // namespace map_test
