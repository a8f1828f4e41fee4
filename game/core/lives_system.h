// LivesSystem: lives ("num_lives") and the countdown that gives one back every
// timeToNextLife seconds of real time, also while the game is closed. A
// component on the root object (PuzzleMatchManager::instance->livesSystem).
//
// The countdown outlives the process through "next_life_time", the moment the
// next life falls due (stored_dates.h, moment form), rewritten every second while
// it runs. The catch-up (CheckLives) credits the lives that fell due while the
// game was closed or in the background; it runs when the component starts and
// whenever the application comes back to the foreground. Quitting while a level
// is open (an object named "GameScene" exists) costs a life; a level that never
// loaded (its scene carries LevelNotLoaded) costs nothing.
//
// Lives never go below 0. Callbacks are called synchronously, in subscription
// order, from inside the operation that changed the value.
#pragma once

#include <chrono>
#include <functional>

#include "engine/core/component.h"
#include "engine/core/event.h"

namespace Tessel::Game::Common {

// Put on the "GameScene" object by a level scene whose level could not be loaded.
class LevelNotLoaded : public engine::Component {};

class LivesSystem : public engine::Component {
 public:
  // The level scene of `world` could not load its level: leaving it is free.
  [[nodiscard]] static bool LevelNotLoadedIn(engine::World& world);

  using UpdateCallback = std::function<void(std::chrono::seconds timeLeft, int lives)>;
  using FinishCallback = std::function<void(int lives)>;
  struct Subscription {
    engine::EventToken update = 0;
    engine::EventToken finish = 0;
  };

  [[nodiscard]] static int CurrentLives();

  void CheckLives();
  void AddLife();
  void RemoveLife();
  // Lives to maxLives for livesRefillCost coins; the caller checks the balance.
  void RefillLives();
  void StartCountdown(int timeToNextLife);
  void StopCountdown();
  // "next_life_time" = now + seconds.
  void SetTimeToNextLife(int seconds);

  // Adds both, then at once tells the new subscriber the current state: the
  // update callback while lives are below the maximum, else the finish callback.
  Subscription Subscribe(UpdateCallback updateCallback, FinishCallback finishCallback);
  void Unsubscribe(Subscription subscription);

  std::chrono::seconds timeSpan{0};  // left until the next life
  bool runningCountdown = false;
  float accTime = 0.0f;  // frame time gathered toward the next one-second tick
  engine::Event<std::chrono::seconds, int> onCountdownUpdated;
  engine::Event<int> onCountdownFinished;

 protected:
  void Start() override;
  void Update() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;

 private:
  static void StoreLives(int lives);
};

}  // namespace Tessel::Game::Common
