// LevelScene: the controller of the level map, the scene object "LevelScene".
//
// When the scene opens it plays the lobby music, places the avatar above the
// button of the level to play next (the frontier, "next_level") and scrolls the
// map to it, then takes one of three ways:
//   - after winning the frontier level (unlockedNextLevel) the avatar walks from
//     the won level's button to the new frontier and that level's start popup
//     opens by itself, preceded at levels 1, 2, 4, 7, 10, ... by the welcome
//     offer while the pack is not bought;
//   - a player who has won nothing yet gets the welcome story;
//   - otherwise the map just shows the avatar at the frontier.
// Cloud curtains cover the regions beyond levels 20, 40, 60 and 80 until the
// frontier passes them; each closed curtain carries its region's label.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "engine/anim/animator.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/task.h"
#include "engine/core/tween.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "game/core/base_scene.h"

namespace Tessel::Game::UI {
class LevelButton;
}

namespace Tessel::Game::Scenes {

inline constexpr std::string_view kLevelScene = "LevelScene";

class LevelScene : public Tessel::Core::BaseScene {
 public:
  static constexpr int kCurtains = 4;
  static constexpr int kLevelsPerRegion = 20;
  // Canvas units the avatar stands above a button.
  static constexpr float kAvatarLift = 125.0f;
  static constexpr float kWalkPause = 0.5f;
  static constexpr float kWalkTime = 0.8f;

  // Configured.
  engine::Ref<engine::ScrollRect> scrollRect;
  engine::Ref<engine::RectTransform> scrollView;
  std::string avatarTemplate{"UI/LevelAvatar"};
  engine::ObjectHandle rewardedAdButton;
  std::array<engine::Ref<engine::Animator>, kCurtains> _cloudCurtains;
  std::array<engine::ObjectHandle, kCurtains> _sugarvaleLabels;
  engine::Vec2 _storyScrollviewMapUpPos{0.0f, -7120.0f};
  float _storyMapMoveSpeed = 6.0f;

  // Run-time state.
  engine::ObjectHandle _avatar;
  engine::Vec2 _storyScrollviewOriginPos{};

  // The avatar's world position (screen pixels, y up).
  [[nodiscard]] engine::Vec2 AvatarPosition() const;
  // The current button found when the scene opened, or nullptr.
  [[nodiscard]] UI::LevelButton* CurrentButton() const { return currentButton_.Get(); }
  // The first button of `level` under scrollView, in hierarchy order.
  [[nodiscard]] UI::LevelButton* FindButton(int level) const;

  void OnSpinWheelButtonPressed();
  void OnHomeButtonPressed();
  void StoryMoveMapUp();
  void StoryMoveMapBackToStart();
  void SetCloudCurtains(int playerLevel);
  void SetSugarvaleLabels(int playerLevel);
  void OpenAllCloudCurtains();
  void CloseAllCloudCurtains();
  engine::Task<> WaitForClosedPopups(engine::TweenHandle sequence, engine::Ref<UI::LevelButton> currentButton);

  // Back (Esc) on the map goes home; with a popup open it closes that popup.
  void OnBackPressed() override;

 protected:
  void Start() override;

 private:
  void SetScrolling(bool on);
  void ScrollToButton(UI::LevelButton& button);
  // Where the avatar stands above `button`, in scrollView's space (from its pivot).
  [[nodiscard]] engine::Vec2 StandPosition(const UI::LevelButton& button) const;
  void PlaceAvatar(engine::Vec2 at);
  engine::TweenHandle WalkTween(engine::Vec2 to);
  void OpenWelcomeOffer();
  void OpenWelcomeStory();

  engine::Ref<UI::LevelButton> currentButton_;
  engine::TweenHandle curtainSequence_{};
};

// Opens the scene with the usual fade.
void GoToLevelMap();

}  // namespace Tessel::Game::Scenes
