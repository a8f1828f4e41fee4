// A game killed after the store charged for a pack and before it answered
// "complete": the next start credits the pack exactly once, and the one after
// credits nothing more. The kill is real (a forked child dies by SIGKILL), so only
// what reached the data folder survives it.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <ostream>
#include <string>

#include "shop_fixture.h"

namespace shop_test {
namespace {

// Exit codes of a child that did not get as far as its kill.
constexpr int kNoController = 3;
constexpr int kNotCredited = 4;
constexpr int kSurvivedFrame = 5;

enum class KillPoint {
  InTheCredit,     // inside ProcessPurchase, as the pack's last balance changes
  AfterTheAnswer,  // ProcessPurchase has answered; the frame has not ended
};

struct Case {
  const char* name;
  const std::string* storeId;
  int coins;  // the pack's quantities in ShopConfig()
  int spins;
  KillPoint kill;
};

const Case kCases[] = {
    {"CoinPackKilledInTheCredit", &kCoins2, 1200, 0, KillPoint::InTheCredit},
    {"CoinPackKilledAfterTheAnswer", &kCoins2, 1200, 0, KillPoint::AfterTheAnswer},
    {"SpinPackKilledAfterTheAnswer", &kSpins1, 0, 10, KillPoint::AfterTheAnswer},
    {"CombinedPackKilledInTheCredit", &kCombined, 3000, 40, KillPoint::InTheCredit},
    {"CombinedPackKilledAfterTheAnswer", &kCombined, 3000, 40, KillPoint::AfterTheAnswer},
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Runs a callback in LateUpdate: after the store's poll delivered, before the frame's end.
class LateProbe final : public engine::Component {
 public:
  std::function<void()> late;

 protected:
  void LateUpdate() override {
    if (late) late();
  }
};

class PurchaseCrashTest : public ShopTest, public ::testing::WithParamInterface<Case> {
 protected:
  static constexpr int kStartCoins = 100;
  static constexpr int kStartSpins = 3;

  // The child's run: buy the pack and die where the case says. Never returns.
  [[noreturn]] void BuyAndDie(const Case& c) {
    StartRun();
    if (Iap().Controller() == nullptr) ::_exit(kNoController);
    const int wantCoins = kStartCoins + c.coins;
    const int wantSpins = kStartSpins + c.spins;
    auto dieOnceCredited = [wantCoins, wantSpins] {
      if (Coins() == wantCoins && Spins() == wantSpins) ::raise(SIGKILL);
    };
    if (c.kill == KillPoint::InTheCredit) {
      // Spins are credited after coins, so the last change of the pack is its spins'.
      if (c.spins != 0) {
        root->spinsSystem->Subscribe([dieOnceCredited](int) { dieOnceCredited(); });
      } else {
        root->coinsSystem->Subscribe([dieOnceCredited](int) { dieOnceCredited(); });
      }
    } else {
      LateProbe* probe = hw.world().CreateObject("LateProbe")->AddComponent<LateProbe>();
      probe->late = [dieOnceCredited] {
        dieOnceCredited();
        ::_exit(kNotCredited);  // delivered in this frame's poll, or not at all
      };
    }
    confirmation.Queue(engine::PurchaseDecision::Buy());
    Iap().Controller()->InitiatePurchase(*c.storeId);  // charged: the ledger says "delivered"
    Frame();                                           // the poll hands it to ProcessPurchase
    ::_exit(kSurvivedFrame);
  }
};

TEST_P(PurchaseCrashTest, APackPaidBeforeAKillIsCreditedOnceAtTheNextStart) {
  const Case& c = GetParam();
  SetCoins(kStartCoins);
  SetSpins(kStartSpins);
  // The fixture's run ends here, so the child opens the data folder afresh and
  // no store or database connection is shared across the fork.
  EndRun();

  std::fflush(nullptr);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) BuyAndDie(c);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
      << "child "
      << (WIFEXITED(status) ? "exited with " + std::to_string(WEXITSTATUS(status))
                            : "status " + std::to_string(status));

  // The restart: the store initialises and delivers the purchase again.
  StartRun();
  Frame(2);
  EXPECT_EQ(Coins(), kStartCoins + c.coins) << "credited exactly once";
  EXPECT_EQ(Spins(), kStartSpins + c.spins) << "credited exactly once";
  EXPECT_TRUE(confirmation.Asked().empty()) << "the player is not asked again";
  ASSERT_NE(service->Ledger(), nullptr);
  ASSERT_EQ(service->Ledger()->Entries().size(), 1u) << "the child's purchase";
  EXPECT_EQ(service->Ledger()->Entries()[0].productId, *c.storeId);
  EXPECT_EQ(service->Ledger()->Entries()[0].state, engine::TransactionState::Completed);

  EndRun();
  StartRun();
  Frame(2);
  EXPECT_EQ(Coins(), kStartCoins + c.coins) << "nothing more at the start after";
  EXPECT_EQ(Spins(), kStartSpins + c.spins) << "nothing more at the start after";
}

INSTANTIATE_TEST_SUITE_P(Packs, PurchaseCrashTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace shop_test
