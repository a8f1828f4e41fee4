// Coins and spins: the stored balance, its floor at 0, and the subscribers.
#include <gtest/gtest.h>

#include <ostream>

#include "game/core/pref_keys.h"
#include "tests/game/core/game_test_support.h"

namespace {

using Tessel::Game::Common::GameConfiguration;
using Tessel::Game::Common::PuzzleMatchManager;
namespace PrefKeys = Tessel::Game::Common::PrefKeys;

// Runs the coin and spin balances through one shared table of start value, operation and expected
// result. Each row stores the start value, buys or spends, and then checks the balance, what the
// subscriber was told and what is left after a simulated restart. Further tests cover the order of
// subscribers, unsubscribing and the spins a new player gets. The tests that use spins run a frame
// first, because that system sets its starting balance when it starts.
enum class Op { Buy, Spend };

struct BalanceCase {
  const char* name;
  int start;
  Op op;
  int amount;
  int expected;
};
void PrintTo(const BalanceCase& c, std::ostream* os) { *os << c.name; }

// The limits at both ends: 2'147'000'000 + 2'000'000 is 2'149'000'000, which an int cannot hold,
// so the balance stops at 2'147'483'647. At the other end 3 - 5 and 30 - 50 fall below zero and
// give 0.
const BalanceCase kBalanceCases[] = {
    {"BuyAdds", 30, Op::Buy, 20, 50},
    {"BuyHasNoUpperLimit", 2'000'000'000, Op::Buy, 100'000'000, 2'100'000'000},
    {"BuyClampsInsteadOfWrapping", 2'147'000'000, Op::Buy, 2'000'000, 2'147'483'647},
    {"BuyZeroOnlyNotifies", 12, Op::Buy, 0, 12},
    {"NegativeBuyStopsAtZero", 3, Op::Buy, -5, 0},
    {"SpendTakes", 50, Op::Spend, 20, 30},
    {"SpendAll", 50, Op::Spend, 50, 0},
    {"SpendMoreThanOwnedLeavesZero", 30, Op::Spend, 50, 0},
};

// WithParamInterface adds only the parameter; TestWithParam would bring in a second
// ::testing::Test base next to the one from GameTest.
class CoinsTest : public game_test::GameTest, public ::testing::WithParamInterface<BalanceCase> {};

TEST_P(CoinsTest, StoresNewBalanceAndNotifies) {
  const BalanceCase& c = GetParam();
  // Stored before the root is made, so the coin system finds this balance from the beginning.
  engine::Prefs::SetInt(PrefKeys::kNumCoins, c.start);
  auto* coins = MakeRoot()->coinsSystem;
  std::vector<int> seen;
  coins->Subscribe([&seen](int v) { seen.push_back(v); });
  if (c.op == Op::Buy) {
    coins->BuyCoins(c.amount);
  } else {
    coins->SpendCoins(c.amount);
  }
  EXPECT_EQ(engine::Prefs::GetInt(PrefKeys::kNumCoins), c.expected);
  // A vector of one element asks for exactly one call, carrying the new balance and not the
  // amount. This holds for a purchase of 0 too.
  EXPECT_EQ(seen, std::vector<int>{c.expected});
  // Written through at once: a new run sees it.
  SimulateRestart();
  EXPECT_EQ(engine::Prefs::GetInt(PrefKeys::kNumCoins), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, CoinsTest, ::testing::ValuesIn(kBalanceCases),
                         [](const auto& info) { return std::string(info.param.name); });

class SpinsTest : public game_test::GameTest, public ::testing::WithParamInterface<BalanceCase> {};

TEST_P(SpinsTest, StoresNewBalanceAndNotifies) {
  const BalanceCase& c = GetParam();
  engine::Prefs::SetInt(PrefKeys::kNumSlotMachineSpins, c.start);
  auto* spins = MakeRoot()->spinsSystem;
  // Lets the spin system start before anyone subscribes, so that seen records only the operation
  // below.
  hw.RunFrames(1);
  std::vector<int> seen;
  spins->Subscribe([&seen](int v) { seen.push_back(v); });
  if (c.op == Op::Buy) {
    spins->BuySpins(c.amount);
  } else {
    spins->SpendSpins(c.amount);
  }
  EXPECT_EQ(spins->CurrentSpins(), c.expected);
  EXPECT_EQ(seen, std::vector<int>{c.expected});
  SimulateRestart();
  EXPECT_EQ(engine::Prefs::GetInt(PrefKeys::kNumSlotMachineSpins), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, SpinsTest, ::testing::ValuesIn(kBalanceCases),
                         [](const auto& info) { return std::string(info.param.name); });

class BalanceSubscribers : public game_test::GameTest {};

TEST_F(BalanceSubscribers, CalledInOrderUntilUnsubscribed) {
  auto* root = MakeRoot();
  hw.RunFrames(1);
  std::vector<std::string> calls;
  const auto first = root->coinsSystem->Subscribe([&calls](int v) { calls.push_back("a" + std::to_string(v)); });
  root->coinsSystem->Subscribe([&calls](int v) { calls.push_back("b" + std::to_string(v)); });
  EXPECT_TRUE(calls.empty()) << "subscribing does not call";
  // Fixes the starting point at 0: buying 5 gives a5 and b5, and spending 2 gives 3, which only
  // the second subscriber still hears.
  engine::Prefs::SetInt(PrefKeys::kNumCoins, 0);
  root->coinsSystem->BuyCoins(5);
  root->coinsSystem->Unsubscribe(first);
  root->coinsSystem->SpendCoins(2);
  EXPECT_EQ(calls, (std::vector<std::string>{"a5", "b5", "b3"}));

  std::vector<int> spins;
  const auto token = root->spinsSystem->Subscribe([&spins](int v) { spins.push_back(v); });
  root->spinsSystem->BuySpins(0);
  root->spinsSystem->Unsubscribe(token);
  root->spinsSystem->BuySpins(1);
  // The starting number of spins is not fixed here. Buying 0 reports the current balance n; buying
  // 1 after the unsubscribe makes it n + 1 unheard, so the one value seen is the current balance
  // less 1.
  EXPECT_EQ(spins, std::vector<int>{root->spinsSystem->CurrentSpins() - 1});
}

TEST_F(BalanceSubscribers, NewPlayerStartsWithFullSpinsOnce) {
  auto config = std::make_shared<GameConfiguration>();
  config->slotMachineMaxSpins = 10;
  auto* root = MakeRoot(config);
  EXPECT_FALSE(engine::Prefs::HasKey(PrefKeys::kNumSlotMachineSpins)) << "written when the system starts";
  hw.RunFrames(1);
  // With no stored key the balance is filled up to slotMachineMaxSpins, here 10.
  EXPECT_EQ(root->spinsSystem->CurrentSpins(), 10);
  root->spinsSystem->BuySpins(3);
  EXPECT_EQ(root->spinsSystem->CurrentSpins(), 13) << "the balance may exceed the maximum";
}

}  // namespace
