// LevelAvatar: the player's picture that stands above the level to play next on
// the map. It shows the girl or the boy ("avatar_selected" 0 or not) and, once
// floating, bobs gently: every frame its y moves by kBob × sin(runningTime + frame
// time) and runningTime grows by twice the frame time (so the bob's speed follows
// the frame rate). The bob reaches the layout in whole screen pixels and only
// while the avatar is on screen: a move within a pixel draws nothing new, yet
// would have the whole map laid out again every frame.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/ui/image.h"

namespace Tessel::Game::UI {

class LevelAvatar : public engine::Component {
 public:
  static constexpr std::string_view kTemplate = "UI/LevelAvatar";
  // Canvas units the bob moves per frame at its fastest.
  static constexpr float kBob = 0.2f;

  // Configured.
  std::string girlAvatarSprite = "art/ui/avatar_girl.svg";
  std::string boyAvatarSprite = "art/ui/avatar_boy.svg";
  engine::Ref<engine::Image> avatarImage;

  bool floating = false;
  float runningTime = 0.0f;

  void StartFloatingAnimation() { floating = true; }

  // Canvas units the bob has moved the avatar so far, and the part of that
  // which has reached its position (whole pixels).
  [[nodiscard]] float Bob() const { return bob_; }
  [[nodiscard]] float ShownBob() const { return shownBob_; }

 protected:
  void Start() override;
  void Update() override;

 private:
  float bob_ = 0.0f;
  float shownBob_ = 0.0f;
};

// Registers kTemplate: the avatar in a round frame with a pointer below.
void RegisterLevelAvatarTemplate();

}  // namespace Tessel::Game::UI
