// LevelButton: one level's button on the level map. When it first becomes
// active it shows the level's state against the player's frontier ("next_level"):
// current (shining, blue number, no stars), won (pink number and the stars
// earned) or locked (no number, no stars). A level without a level file is shown
// locked too, and pressing it says "This level does not exist.".
//
// Pressing (OnButtonPressed) opens the level's start popup while a life is left,
// the lives popup otherwise; nothing happens on a locked button, while the map
// animates (levelSelectable false) or outside the level map.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace Tessel::Game::UI {

class LevelButton : public engine::Component {
 public:
  static constexpr std::string_view kMissingLevelText = "This level does not exist.";

  // Configured.
  int numLevel = 0;
  std::string currentButtonSprite = "art/map/level_current.svg";
  std::string playedButtonSprite = "art/map/level_done.svg";
  std::string lockedButtonSprite = "art/map/level_locked.svg";
  std::string yellowStarSprite = "art/ui/star_on.svg";
  engine::Ref<engine::Image> buttonImage;
  engine::Ref<engine::Text> numLevelTextBlue;
  engine::Ref<engine::Text> numLevelTextPink;
  engine::ObjectHandle star1;
  engine::ObjectHandle star2;
  engine::ObjectHandle star3;
  engine::ObjectHandle shineAnimation;

  void OnButtonPressed();

  // The frontier as the map reads it: "next_level", 1 when 0 or absent.
  [[nodiscard]] static int PlayerLevel();
  // Whether "Levels/<level>" exists.
  [[nodiscard]] static bool LevelFileExists(int level);
  // Shows the state for `playerLevel` (done when the button first becomes active).
  void ShowState(int playerLevel);

 protected:
  void Start() override;

 private:
  bool missingLevel_ = false;
};

}  // namespace Tessel::Game::UI
