// Lives: the catch-up after time away, the countdown tick, the operations, the
// quit rule and the subscriptions. maxLives 5, a life every 1800 s, refill 100.
#include <gtest/gtest.h>

#include <ostream>

#include <optional>

#include "game/core/pref_keys.h"
#include "game/core/stored_dates.h"
#include "tests/game/core/game_test_support.h"

namespace {

using std::chrono::seconds;
using Tessel::Game::Common::GameConfiguration;
using Tessel::Game::Common::LivesSystem;
using Tessel::Game::Common::PuzzleMatchManager;
namespace PrefKeys = Tessel::Game::Common::PrefKeys;
namespace StoredDates = Tessel::Game::Common::StoredDates;

// The limit has to be set here, since a bare GameConfiguration has maxLives 0.
std::shared_ptr<GameConfiguration> LivesConfig() {
  auto c = std::make_shared<GameConfiguration>();
  c->maxLives = 5;
  c->timeToNextLife = 1800;
  c->livesRefillCost = 100;
  return c;
}

class LivesTest : public game_test::GameTest {
 protected:
  // Stores the lives and the moment of the next life (relative to now), then
  // builds the root; the catch-up runs on the first frame.
  LivesSystem* Begin(int lives, std::optional<long long> nextInSeconds) {
    // The stored values must be in place before the first frame, because the catch-up reads them
    // there.
    engine::Prefs::SetInt(PrefKeys::kNumLives, lives);
    // Without a value the key is left alone, neither written nor cleared. GarbledMoment relies on
    // this: it stores its own text first and then passes nullopt.
    if (nextInSeconds) SetNextIn(*nextInSeconds);
    lives_ = MakeRoot(LivesConfig())->livesSystem;
    // Subscribed before the first frame, so that what the catch-up itself reports lands in the
    // lists as well.
    lives_->onCountdownUpdated.Subscribe([this](seconds t, int n) { updates.emplace_back(t.count(), n); });
    lives_->onCountdownFinished.Subscribe([this](int n) { finished.push_back(n); });
    hw.RunFrames(1);
    return lives_;
  }
  // Counts from the fixed start time, not from the current fake clock. A negative number gives a
  // moment already past.
  static void SetNextIn(long long s) {
    engine::Prefs::SetString(PrefKeys::kNextLifeTime, StoredDates::ToMomentText(game_test::FixedNow() + seconds(s)));
  }
  [[nodiscard]] static int Lives() { return engine::Prefs::GetInt(PrefKeys::kNumLives); }
  // timeSpan has meaning for the tests only while a countdown runs; nullopt stands for "not
  // running", which is different from 0 seconds left.
  [[nodiscard]] std::optional<long long> Countdown() const {
    if (!lives_->runningCountdown) return std::nullopt;
    return lives_->timeSpan.count();
  }
  void ClearCalls() {
    updates.clear();
    finished.clear();
  }

  LivesSystem* lives_ = nullptr;
  std::vector<std::pair<long long, int>> updates;
  std::vector<int> finished;
};

struct CatchUpCase {
  const char* name;
  int lives;
  std::optional<long long> nextIn;  // seconds from now; nullopt: never stored
  int expectedLives;
  std::optional<long long> expectedCountdown;
  std::vector<int> expectedFinished;
};
void PrintTo(const CatchUpCase& c, std::ostream* os) { *os << c.name; }

class LivesCatchUp : public LivesTest, public ::testing::WithParamInterface<CatchUpCase> {};

TEST_P(LivesCatchUp, CreditsLivesThatFellDue) {
  const CatchUpCase& c = GetParam();
  Begin(c.lives, c.nextIn);
  EXPECT_EQ(Lives(), c.expectedLives);
  EXPECT_EQ(Countdown(), c.expectedCountdown);
  EXPECT_EQ(finished, c.expectedFinished);
}

// Each due moment up to and including now gives a life, and the following one lies 1800 s later.
// Due 100 s ago: one life, and 1800 - 100 = 1700 s remain. Due 4000 s ago: moments at -4000, -2200
// and -400 would make 6 lives, capped at 5. Due 3600 s ago: -3600, -1800 and 0 turn 2 into exactly
// 5. However many lives are credited, the finish event comes once, with the final count.
INSTANTIATE_TEST_SUITE_P(Cases, LivesCatchUp,
                         ::testing::Values(CatchUpCase{"DueHundredSecondsAgo", 3, -100, 4, 1700, {4}},
                                           CatchUpCase{"DueLongAgoCapsAtMax", 3, -4000, 5, std::nullopt, {5}},
                                           CatchUpCase{"ReachesMaxExactly", 2, -3600, 5, std::nullopt, {5}},
                                           CatchUpCase{"DueJustNow", 1, 0, 2, 1800, {2}},
                                           CatchUpCase{"EmptyAfterDaysAway", 0, -400000, 5, std::nullopt, {5}},
                                           CatchUpCase{"DueLater", 3, 50, 3, 50, {}},
                                           CatchUpCase{"FullIgnoresMoment", 5, -100000, 5, std::nullopt, {}},
                                           CatchUpCase{"AboveMaxIgnoresMoment", 6, -100000, 6, std::nullopt, {}},
                                           CatchUpCase{"NoMomentStored", 2, std::nullopt, 2, std::nullopt, {}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LivesTest, CatchUpRunsAgainWhenTheGameComesBack) {
  Begin(3, 100);
  ASSERT_EQ(Countdown(), 100);
  hw.world().NotifyPause(true);
  // Moves the wall clock without running frames, so the tick cannot count this time. The 1950 s
  // cover the moments at 100 and 1900, which makes 3 + 2 = 5 lives on return; the last 50 s are
  // dropped because the lives are full.
  engine::WallClock::Advance(seconds(100 + 1800 + 50));
  hw.world().NotifyPause(false);
  EXPECT_EQ(Lives(), 5);
  EXPECT_EQ(Countdown(), std::nullopt);
  EXPECT_EQ(finished, std::vector<int>{5});
}

class GarbledMoment : public LivesTest, public ::testing::WithParamInterface<const char*> {};

// Text that is stored but not accepted is treated differently from no text at all: here a wait of
// 1800 s starts, while NoMomentStored starts none. The new moment also replaces the bad text in
// the store.
TEST_P(GarbledMoment, StartsAFreshWaitAndKeepsTheLives) {
  engine::Prefs::SetString(PrefKeys::kNextLifeTime, GetParam());
  Begin(2, std::nullopt);
  EXPECT_EQ(Lives(), 2);
  EXPECT_EQ(Countdown(), 1800);
  EXPECT_EQ(log.Count(engine::LogLevel::Warning, "next_life_time"), 1);
  EXPECT_EQ(StoredDates::FromMomentText(engine::Prefs::GetString(PrefKeys::kNextLifeTime)),
            game_test::FixedNow() + seconds(1800));
}

INSTANTIATE_TEST_SUITE_P(Cases, GarbledMoment,
                         ::testing::Values("", "soon", "12:30", "99999999999999999999", "-1", "3.5e18"));

// Ten days are 864000 s, far more than the 1800 s one life takes. The wait is cut to a fresh 1800
// s and no life is credited.
TEST_F(LivesTest, MomentFarAheadMeansTheClockWasSetBack) {
  Begin(2, 10 * 24 * 3600);
  EXPECT_EQ(Countdown(), 1800);
  EXPECT_EQ(Lives(), 2);
}

// --- countdown tick ------------------------------------------------------------------

TEST_F(LivesTest, TickCountsDownAndRewritesTheMoment) {
  Begin(3, 600);
  ClearCalls();
  // The extra 0.05 s takes the run past the first tick but not near the second.
  hw.RunFor(1.05);
  EXPECT_EQ(Countdown(), 599);
  EXPECT_EQ(updates, (std::vector<std::pair<long long, int>>{{599, 3}}));
  // The stored moment moves with the countdown, so both agree at every tick and a later catch-up
  // starts from the right time.
  EXPECT_EQ(StoredDates::FromMomentText(engine::Prefs::GetString(PrefKeys::kNextLifeTime)),
            engine::WallClock::Now() + seconds(599));
  hw.RunFor(10.0);
  EXPECT_EQ(Countdown(), 589);
}

TEST_F(LivesTest, LastLifeOfCountdownStopsIt) {
  Begin(4, 3);
  hw.RunFor(3.5);
  EXPECT_EQ(Lives(), 5);
  EXPECT_EQ(Countdown(), std::nullopt);
  EXPECT_EQ(updates, (std::vector<std::pair<long long, int>>{{3, 4}, {2, 4}, {1, 4}, {0, 4}}));
  // On a tick, unlike in the catch-up, the finish event first carries the count before the new
  // life (4). A second one follows with 5 because the maximum is reached.
  EXPECT_EQ(finished, (std::vector<int>{4, 5}));
}

TEST_F(LivesTest, CountdownBelowMaxStartsTheNextOne) {
  Begin(3, 2);
  hw.RunFor(2.5);
  EXPECT_EQ(Lives(), 4);
  EXPECT_EQ(Countdown(), 1800);
  // Only the old count 3 is reported: 4 is still below the maximum, so an update with 1800 s and 4
  // lives follows instead of a second finish.
  EXPECT_EQ(finished, std::vector<int>{3});
  ASSERT_FALSE(updates.empty());
  EXPECT_EQ(updates.back(), (std::pair<long long, int>{1800, 4}));
}

TEST_F(LivesTest, SlowFramesDropTheExcessOverASecond) {
  // With 0.4 s frames a tick needs three frames (1.2 s); the 0.2 s over is not
  // carried, so 120 s of frames give 100 ticks. The catch-up evens it out later.
  Begin(3, 1000);
  for (int i = 0; i < 300; ++i) {
    // The step is in microseconds, so this is the 0.4 s frame; it is set anew before each one.
    hw.clock().SetNextStep(400'000);
    hw.RunFrames(1);
  }
  EXPECT_EQ(Countdown(), 1000 - 100);
}

// --- operations ----------------------------------------------------------------------

TEST_F(LivesTest, RemoveLifeStartsCountdownAndNeverGoesBelowZero) {
  Begin(5, std::nullopt);
  lives_->RemoveLife();
  EXPECT_EQ(Lives(), 4);
  EXPECT_EQ(Countdown(), 1800);
  hw.RunFor(100.2);
  // Starting from 4 lives, the first four calls reach 0 and the other two change nothing.
  for (int i = 0; i < 6; ++i) lives_->RemoveLife();
  EXPECT_EQ(Lives(), 0);
  EXPECT_EQ(Countdown(), 1700) << "a running countdown keeps its time";
}

TEST_F(LivesTest, AddLifeUpToMaxStopsCountdown) {
  Begin(3, 900);
  lives_->AddLife();
  EXPECT_EQ(Lives(), 4);
  EXPECT_EQ(Countdown(), 900);
  // Drops what the start and the first AddLife reported, so the finish below belongs to the step
  // from 4 to 5.
  ClearCalls();
  lives_->AddLife();
  EXPECT_EQ(Lives(), 5);
  EXPECT_EQ(Countdown(), std::nullopt);
  EXPECT_EQ(finished, std::vector<int>{5});
}

// AddLife starts a missing countdown while lives are still short; the catch-up alone does not when
// no moment was stored.
TEST_F(LivesTest, AddLifeWhenIdleBelowMaxStartsCountdown) {
  Begin(2, std::nullopt);
  lives_->AddLife();
  EXPECT_EQ(Lives(), 3);
  EXPECT_EQ(Countdown(), 1800);
}

// With 10 coins and a price of 100 the balance stops at 0 rather than -90, and the lives are still
// refilled.
TEST_F(LivesTest, RefillTakesItsPriceButNotBelowZero) {
  engine::Prefs::SetInt(PrefKeys::kNumCoins, 10);
  Begin(1, 300);
  ClearCalls();
  lives_->RefillLives();
  EXPECT_EQ(Lives(), 5);
  EXPECT_EQ(engine::Prefs::GetInt(PrefKeys::kNumCoins), 0);
  EXPECT_EQ(Countdown(), std::nullopt);
  EXPECT_EQ(finished, std::vector<int>{5});
}

TEST_F(LivesTest, QuittingWithALevelOpenCostsALife) {
  Begin(5, std::nullopt);
  hw.world().NotifyQuit();
  EXPECT_EQ(Lives(), 5) << "no level open";
  // An object of this name in the world is enough to count as an open level.
  hw.world().CreateObject("GameScene");
  hw.world().NotifyQuit();
  EXPECT_EQ(Lives(), 4);
  // Reopens the store from its file, so the 4 below shows that quitting saved the loss. The stored
  // moment lets the next run credit the life again.
  SimulateRestart();
  EXPECT_EQ(Lives(), 4);
  EXPECT_TRUE(engine::Prefs::HasKey(PrefKeys::kNextLifeTime));
}

TEST_F(LivesTest, SubscribeTellsTheCurrentState) {
  Begin(5, std::nullopt);
  std::vector<std::string> calls;
  auto update = [&calls](seconds t, int n) {
    calls.push_back("update " + std::to_string(t.count()) + " " + std::to_string(n));
  };
  auto finish = [&calls](int n) { calls.push_back("finish " + std::to_string(n)); };
  // Subscribing calls back at once with one event: finish when the lives are full, otherwise an
  // update with the time left. The returned value is what Unsubscribe needs.
  const auto full = lives_->Subscribe(update, finish);
  EXPECT_EQ(calls, std::vector<std::string>{"finish 5"});
  lives_->Unsubscribe(full);

  lives_->RemoveLife();
  calls.clear();
  const auto below = lives_->Subscribe(update, finish);
  EXPECT_EQ(calls, std::vector<std::string>{"update 1800 4"});
  lives_->Unsubscribe(below);
  calls.clear();
  // The step from 4 to 5 would give "finish 5" to anyone still subscribed.
  lives_->AddLife();
  EXPECT_TRUE(calls.empty());
}

}  // namespace
