// The spin counter on the slot panel and the way to buy more: its texts for a
// balance, that it follows every change, spending, and the shop's spins page.
#include <gtest/gtest.h>

#include <climits>

#include "engine/storage/prefs.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "game/core/pref_keys.h"
#include "game/core/puzzle_match_manager.h"
#include "game/core/spins_system.h"
#include "game/map/buy_coins_popup.h"
#include "slot_fixture.h"

namespace slot_test {
namespace {

using SlotMachine::Spins::SpinsManager;

// Checks the spin counter in two ways: by handing a balance straight to UpdateUI, and by changing
// the balance through SpinsSystem, the SpinsManager or Prefs and reading the texts that result.
// The fixture adds a text to the canvas and hands it to the manager as its main-game field, so a
// balance can be checked on the panel and in the main text. All of them work on the balance stored
// under kNumSlotMachineSpins. After writing that key directly, a test refreshes the texts with
// UpdateUI or through a later spend or purchase.
class SpinsTest : public SlotTest {
 protected:
  SpinsTest() {
    spins = slot->spinsManager.Get();
    engine::SceneObject* text = &engine::CreateUiObject("MainSpins", &canvas->Object())->Object();
    mainText = text->AddComponent<engine::Text>();
    spins->spinsTextFieldInMainGame = mainText;
  }
  SlotMachine::Spins::SpinsSystem& System() { return *PuzzleMatchManager::instance->spinsSystem; }

  SpinsManager* spins = nullptr;
  engine::Text* mainText = nullptr;
};

TEST_F(SpinsTest, TheCounterCapsAtTheMaximumAndShowsTheRestApart) {
  struct Case {
    int balance;
    const char* counter;
    const char* extra;
    const char* main;
    float fill;
  };
  // The counter stops at 10 and the surplus goes to the extra text: 12345 gives 10/10 and 12345 -
  // 10 = 12335. Only the main text groups its digits, and -3 reads as 0.
  const Case cases[] = {
      {13, "10/10 SPINS", "+3 Spins", "13", 10.0f},
      {12, "10/10 SPINS", "+2 Spins", "12", 10.0f},
      {10, "10/10 SPINS", "", "10", 10.0f},
      {7, "7/10 SPINS", "", "7", 7.0f},
      {0, "0/10 SPINS", "", "0", 0.0f},
      {12345, "10/10 SPINS", "+12335 Spins", "12,345", 10.0f},
      {-3, "0/10 SPINS", "", "0", 0.0f},
  };
  for (const Case& c : cases) {
    spins->UpdateUI(c.balance);
    EXPECT_EQ(spins->numSpinsText->text, c.counter) << c.balance;
    EXPECT_EQ(spins->numAdditionalSpinsText->text, c.extra) << c.balance;
    EXPECT_EQ(mainText->text, c.main) << c.balance;
    EXPECT_FLOAT_EQ(spins->spinsSlider->Value(), c.fill) << c.balance;
  }
  EXPECT_FLOAT_EQ(spins->spinsSlider->maxValue, 10.0f);
}

TEST_F(SpinsTest, TheCounterFollowsEveryChangeOfTheBalance) {
  // The balance starts at 10, so the purchase makes 13 and spending 8 leaves 5.
  System().BuySpins(3);
  EXPECT_EQ(spins->numSpinsText->text, "10/10 SPINS");
  EXPECT_EQ(spins->numAdditionalSpinsText->text, "+3 Spins");
  EXPECT_EQ(mainText->text, "13");
  System().SpendSpins(8);
  EXPECT_EQ(spins->numSpinsText->text, "5/10 SPINS");
  EXPECT_EQ(mainText->text, "5");

  // Gone with its object: the balance changes on without it.
  slot->Object().Destroy();
  // One frame lets the destruction finish before the balance changes again. The 5 left above plus
  // 1 makes 6, with no panel to show it.
  hw.RunFrames(1);
  System().BuySpins(1);
  EXPECT_EQ(System().CurrentSpins(), 6);
}

TEST_F(SpinsTest, SpendingMoreThanTheBalanceIsRefused) {
  // The refused spend of 3 must leave the 2 untouched, while spending exactly the balance is
  // allowed.
  engine::Prefs::SetInt(PrefKeys::kNumSlotMachineSpins, 2);
  EXPECT_FALSE(spins->SpendSpins(3));
  EXPECT_EQ(System().CurrentSpins(), 2);
  EXPECT_TRUE(spins->SpendSpins(2));
  EXPECT_EQ(System().CurrentSpins(), 0);
  EXPECT_EQ(spins->numSpinsText->text, "0/10 SPINS");
}

TEST_F(SpinsTest, AStoredBalanceBelowZeroReadsAsNone) {
  // A hand-edited or damaged store: the balance is never shown or spent below 0.
  for (const int stored : {-3, -1, INT_MIN}) {
    engine::Prefs::SetInt(PrefKeys::kNumSlotMachineSpins, stored);
    EXPECT_EQ(System().CurrentSpins(), 0) << stored;
    spins->UpdateUI(System().CurrentSpins());
    EXPECT_EQ(spins->numSpinsText->text, "0/10 SPINS") << stored;
    EXPECT_FALSE(spins->SpendSpins(1)) << stored;
    // Buying adds to the balance as it is read: from a stored -3 the result is 2, where adding to
    // the raw value would give -1.
    System().BuySpins(2);
    EXPECT_EQ(System().CurrentSpins(), 2) << "counted from 0, not from " << stored;
    EXPECT_EQ(mainText->text, "2") << stored;
  }

  // The loop's last purchase left 2 in the store, so a negative balance has to be written again
  // before the shop opens.
  engine::Prefs::SetInt(PrefKeys::kNumSlotMachineSpins, -3);
  spins->OnBuyButtonPressed();
  hw.RunFrames(3);
  engine::SceneObject* popup = scene->CurrentPopup();
  ASSERT_NE(popup, nullptr);
  auto* shop = popup->GetComponent<Tessel::Game::Popups::BuyCoinsPopup>();
  ASSERT_NE(shop, nullptr);
  ASSERT_NE(shop->numSpinsText.Get(), nullptr);
  EXPECT_EQ(shop->numSpinsText->text, "0") << "the shop shows the same balance";
}

TEST_F(SpinsTest, TheBuyButtonOpensTheRealShopOnItsSpinsPage) {
  spins->OnBuyButtonPressed();
  hw.RunFrames(3);
  engine::SceneObject* popup = scene->CurrentPopup();
  ASSERT_NE(popup, nullptr);
  auto* shop = popup->GetComponent<Tessel::Game::Popups::BuyCoinsPopup>();
  ASSERT_NE(shop, nullptr);
  EXPECT_TRUE(shop->IsShowingSpins());
  // The log is checked besides the page flag, so a shop that opens but complains about a missing
  // page fails too.
  EXPECT_EQ(log.Count(engine::LogLevel::Warning, "no spins page"), 0);
}

}  // namespace
}  // namespace slot_test
