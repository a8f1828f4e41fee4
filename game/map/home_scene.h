// HomeScene: the controller of the home screen, the scene the game starts in
// (the scene object "HomeScene"). It plays the lobby music, shows the sound and
// music switches, opens the settings, and once per calendar day gives the daily
// bonus: seven days in a cycle, back to the first day when a whole day was
// skipped. Its play button goes to the level map.
//
// The account widgets sit in the object "AccountPanel" at the top of its canvas.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "engine/core/handle.h"
#include "engine/core/task.h"
#include "game/core/animated_button.h"
#include "game/core/base_scene.h"

namespace Tessel::Game::Scenes {

inline constexpr std::string_view kHomeScene = "HomeScene";

class HomeScene : public Tessel::Core::BaseScene {
 public:
  // Tweens prepared for when the scene is created.
  static constexpr int kTweenCapacity = 3000;
  static constexpr double kDailyBonusDelay = 0.5;

  engine::Ref<Tessel::Core::AnimatedButton> soundButton;
  engine::Ref<Tessel::Core::AnimatedButton> musicButton;
  std::string dateLastPlayedKey = "date_last_played";
  std::string dailyBonusDayKey = "daily_bonus_day";

  void CheckDailyBonus();
  engine::Task<> CheckDailyBonusAsync();
  void AwardDailyBonus();
  void UpdateButtons();
  void OnSettingsButtonPressed();
  void OnSoundButtonPressed();
  void OnMusicButtonPressed();
  void OnPlayButtonPressed();
  // Back (Esc) at home asks before the game quits; with a popup open it closes that.
  void OnBackPressed() override;

  // Whole calendar days from the local day of `from` to that of `to` (negative
  // when the clock went back).
  [[nodiscard]] static int CalendarDaysBetween(std::chrono::system_clock::time_point from,
                                               std::chrono::system_clock::time_point to);

 protected:
  void Awake() override;
  void Start() override;
};

}  // namespace Tessel::Game::Scenes
