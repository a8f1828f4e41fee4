// The score's star progress bar of the in-level display: a filled bar, three
// stars placed along it at their thresholds, and the player's avatar, which
// cheers when a star is reached.
#pragma once

#include <string>

#include "engine/anim/animator.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/ui/image.h"

namespace Tessel::Game::UI {

class ProgressStar : public engine::Component {
 public:
  // Configured.
  engine::Ref<engine::Image> image;
  std::string onSprite = "art/ui/star_on.svg";
  std::string offSprite = "art/ui/star_off.svg";
  engine::Ref<engine::Animator> animator;

  // The lit sprite and the "Pop" animation.
  void SwitchOn();
  void SwitchOff();
  [[nodiscard]] bool IsOn() const;
};

class ProgressBar : public engine::Component {
 public:
  // Configured.
  engine::Ref<engine::Image> progressBarImage;  // filled from the left; pivot at its left edge
  engine::Ref<ProgressStar> star1Image;
  engine::Ref<ProgressStar> star2Image;
  engine::Ref<ProgressStar> star3Image;
  engine::ObjectHandle girlAvatar;
  engine::ObjectHandle boyAvatar;
  engine::Ref<engine::Animator> girlAnimator;
  engine::Ref<engine::Animator> boyAnimator;

  // Run-time state.
  int star1 = 0;
  int star2 = 0;
  int star3 = 0;
  engine::Ref<engine::Animator> avatarAnimator;  // the one in use
  bool star1Achieved = false;
  bool star2Achieved = false;
  bool star3Achieved = false;

  // A new level: empty bar, these thresholds, stars off and not achieved.
  void Fill(int score1, int score2, int score3);
  // Fills to score / star3 (in whole percent) and lights each star whose
  // threshold the score has reached, once.
  void UpdateProgressBar(int score);

 protected:
  void Start() override;
  // The bar follows the screen's width; its stars follow the bar.
  void LateUpdate() override;

 private:
  void PlaceStars();
  float placedForWidth_ = -1.0f;
};

}  // namespace Tessel::Game::UI
