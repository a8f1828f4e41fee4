/*
 * Keeps the stored life count and the stored due moment of the next life in step with a countdown
 * in memory. CheckLives rebuilds that countdown from the stored moment, Update ticks it down, and
 * AddLife and RemoveLife start or stop it as the count crosses the maximum. Changes to the count
 * go through StoreLives, and subscribers hear of the countdown through two events.
 */
#include "game/core/lives_system.h"

#include <algorithm>
#include <climits>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/storage/prefs.h"
#include "game/core/pref_keys.h"
#include "game/core/puzzle_match_manager.h"
#include "game/core/stored_dates.h"

namespace Tessel::Game::Common {
namespace {
using std::chrono::seconds;
}

int LivesSystem::CurrentLives() { return engine::Prefs::GetInt(PrefKeys::kNumLives); }

void LivesSystem::StoreLives(int lives) {
  engine::Prefs::SetInt(PrefKeys::kNumLives, std::max(0, lives));
  engine::Prefs::SaveSoon();
}

void LivesSystem::Start() { CheckLives(); }

void LivesSystem::OnApplicationPause(bool paused) {
  if (!paused) CheckLives();
}

bool LivesSystem::LevelNotLoadedIn(engine::World& world) {
  engine::SceneObject* scene = world.Find("GameScene");
  return scene != nullptr && scene->GetComponent<LevelNotLoaded>() != nullptr;
}

void LivesSystem::OnApplicationQuit() {
  engine::World& world = Object().GetWorld();
  // LevelNotLoadedIn is also false when there is no level scene, so the first test is what keeps
  // quitting from elsewhere free.
  if (world.Find("GameScene") != nullptr && !LevelNotLoadedIn(world)) RemoveLife();
}

void LivesSystem::CheckLives() {
  const GameConfiguration& config = PuzzleMatchManager::Config();
  // Cleared first, so the early return below leaves Update idle; the branches that still have a
  // wait call StartCountdown, which sets it again.
  runningCountdown = false;
  const int lives = CurrentLives();
  if (lives >= config.maxLives || !engine::Prefs::HasKey(PrefKeys::kNextLifeTime)) return;

  const std::string stored = engine::Prefs::GetString(PrefKeys::kNextLifeTime);
  const std::optional<StoredDates::TimePoint> next = StoredDates::FromMomentText(stored);
  if (!next) {
    // Nothing tells how long the player has waited: start a full wait, which
    // also rewrites the value in the form we read.
    engine::LogWarning("LivesSystem: unreadable \"next_life_time\" value \"" + stored +
                       "\"; starting a new countdown.");
    StartCountdown(config.timeToNextLife);
    return;
  }

  const auto now = engine::WallClock::Now();
  if (*next > now) {
    long long left = std::chrono::duration_cast<seconds>(*next - now).count();
    // Further ahead than one refill means the clock was set back: wait one refill.
    if (config.timeToNextLife > 0 && left > config.timeToNextLife) {
      engine::LogWarning("LivesSystem: the next life was due further ahead than one refill; waiting one refill.");
      left = config.timeToNextLife;
    }
    // With a refill time of 0 the wait was not shortened above, so it is limited here to what an
    // int can hold.
    StartCountdown(static_cast<int>(std::min<long long>(left, INT_MAX)));
    return;
  }

  const long long elapsed = std::chrono::duration_cast<seconds>(now - *next).count();
  const int period = config.timeToNextLife;
  // A zero refill time means lives come back at once.
  const long long gained = period > 0 ? elapsed / period : config.maxLives;
  // The extra 1 is the life that fell due at the stored moment itself. With 1 life, a maximum of
  // 5, a period of 1800 and 4000 seconds since that moment, gained is 2 and total is 4; the next
  // wait is 1800 - 400 = 1400 seconds.
  const long long total = static_cast<long long>(lives) + gained + 1;
  StoreLives(static_cast<int>(std::min<long long>(config.maxLives, total)));
  // The modulo cannot divide by zero: without a positive period, gained equals maxLives, so total
  // is above the maximum.
  if (total < config.maxLives) StartCountdown(static_cast<int>(period - elapsed % period));
  onCountdownFinished.Raise(CurrentLives());
}

void LivesSystem::Update() {
  if (!runningCountdown) return;
  accTime += engine::Time::DeltaTime();
  if (accTime < 1.0f) return;
  accTime = 0.0f;  // the excess over a second is dropped
  timeSpan -= seconds(1);
  SetTimeToNextLife(static_cast<int>(timeSpan.count()));
  onCountdownUpdated.Raise(timeSpan, CurrentLives());
  if (timeSpan <= seconds(0)) {
    // Must come before AddLife, which starts the next countdown only when none is running.
    StopCountdown();
    AddLife();
  }
}

void LivesSystem::SetTimeToNextLife(int secondsLeft) {
  engine::Prefs::SetString(PrefKeys::kNextLifeTime,
                           StoredDates::ToMomentText(engine::WallClock::Now() + seconds(secondsLeft)));
}

void LivesSystem::StartCountdown(int timeToNextLife) {
  SetTimeToNextLife(timeToNextLife);
  timeSpan = seconds(timeToNextLife);
  runningCountdown = true;
  onCountdownUpdated.Raise(timeSpan, CurrentLives());
}

void LivesSystem::StopCountdown() {
  runningCountdown = false;
  onCountdownFinished.Raise(CurrentLives());
}

void LivesSystem::AddLife() {
  const GameConfiguration& config = PuzzleMatchManager::Config();
  const int lives = CurrentLives() + 1;
  StoreLives(lives);
  // Below the maximum, a countdown already under way goes on untouched, so a life gained in
  // another way does not restart the wait.
  if (lives >= config.maxLives) {
    StopCountdown();
  } else if (!runningCountdown) {
    StartCountdown(config.timeToNextLife);
  }
}

void LivesSystem::RemoveLife() {
  const GameConfiguration& config = PuzzleMatchManager::Config();
  const int lives = std::max(0, CurrentLives() - 1);
  StoreLives(lives);
  // Only the first life lost from full starts a wait. Dropping from 4 to 3 while 300 seconds
  // remain keeps those 300 seconds.
  if (lives < config.maxLives && !runningCountdown) StartCountdown(config.timeToNextLife);
}

void LivesSystem::RefillLives() {
  const GameConfiguration& config = PuzzleMatchManager::Config();
  StoreLives(config.maxLives);
  if (auto* manager = PuzzleMatchManager::instance; manager && manager->coinsSystem) {
    manager->coinsSystem->SpendCoins(config.livesRefillCost);
  } else {
    engine::LogError("LivesSystem: no coins system to take the refill price from.");
  }
  // Comes last, so finish subscribers are called after the lives are full and the price has been
  // taken.
  StopCountdown();
}

LivesSystem::Subscription LivesSystem::Subscribe(UpdateCallback updateCallback, FinishCallback finishCallback) {
  Subscription s;
  // The callbacks are passed on without a move because one of them is called directly below.
  s.update = onCountdownUpdated.Subscribe(updateCallback);
  s.finish = onCountdownFinished.Subscribe(finishCallback);
  const int lives = CurrentLives();
  if (lives < PuzzleMatchManager::Config().maxLives) {
    if (updateCallback) updateCallback(timeSpan, lives);
  } else if (finishCallback) {
    finishCallback(lives);
  }
  return s;
}

void LivesSystem::Unsubscribe(Subscription subscription) {
  onCountdownUpdated.Unsubscribe(subscription.update);
  onCountdownFinished.Unsubscribe(subscription.finish);
}

}  // namespace Tessel::Game::Common
