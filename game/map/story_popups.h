// The level map's story popups and its region labels.
//
// StoryWelcomePopup ("Popups/StoryWelcomePopup") greets a new player in a speech
// bubble over the avatar; its close button scrolls the map up to the cloud
// curtains (LevelScene::StoryMoveMapUp), which open one by one, and when the map
// arrives StoryWelcomeCharacterPopup ("Popups/StoryWelcomeCharacterPopup") tells
// the rest; its close button scrolls back. The other button of each only closes
// it, and the story stops there.
//
// Tapping a region label opens StoryInfoPopup ("Popups/StoryInfoPopup") through
// SugarvaleLabelInfoPopupHandler: a bubble with the region's explanation, its
// pointer above the label, and the highlight of the region's first level shown
// until the popup closes.
//
// The popups find the map as the scene object "LevelScene"; without it their
// buttons just close them.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/core/popup.h"

namespace Tessel::Game::Scenes {
class LevelScene;
}

namespace Tessel::Game {
class SugarvaleLabelInfoPopupHandler;
}

namespace Tessel::Game::Popups {

class StoryWelcomePopup : public Tessel::Core::Popup {
 public:
  static constexpr std::string_view kTemplate = "Popups/StoryWelcomePopup";

  engine::Ref<engine::Text> bodyText;
  engine::Ref<engine::RectTransform> _speechBubbleRectTransform;
  // Map units of 96 canvas units, as the avatar's own offsets.
  float _yOffsetToAvatar = 1.7f;
  engine::Ref<engine::RectTransform> pin;  // the bubble's pointer, moved over the avatar

  void SetText(const std::string& text);
  // The bubble's y becomes the avatar's + the offset; x stays.
  void SetSpeechBubblePosition(engine::Vec2 avatarPosition);
  void OnButtonPressed();
  void OnCloseButtonPressed();
};

class StoryWelcomeCharacterPopup : public Tessel::Core::Popup {
 public:
  static constexpr std::string_view kTemplate = "Popups/StoryWelcomeCharacterPopup";

  engine::Ref<engine::Text> bodyText;
  std::string girlAvatarSprite = "art/ui/avatar_girl.svg";
  std::string boyAvatarSprite = "art/ui/avatar_boy.svg";
  engine::Ref<engine::Image> avatarImage;

  void SetText(const std::string& text);
  void OnButtonPressed();
  void OnCloseButtonPressed();

 protected:
  void Start() override;
};

class StoryInfoPopup : public Tessel::Core::Popup {
 public:
  static constexpr std::string_view kTemplate = "Popups/StoryInfoPopup";

  engine::Ref<engine::Text> bodyText;
  engine::Ref<engine::RectTransform> _speechBubbleRectTransform;
  engine::Ref<engine::RectTransform> _pinRectTransform;
  float _yOffsetToAvatar = 2.0f;
  engine::Ref<SugarvaleLabelInfoPopupHandler> _sugarvaleLabelInfoPopupHandler;

  void SetText(const std::string& text);
  void SetSpeechBubblePosition(engine::Vec2 position);
  void SetSpeechBubblePosition(engine::Vec2 position, float yOffsetToAvatar);
  void SetSugarvaleLabelInfoPopupHandlerRef(SugarvaleLabelInfoPopupHandler* labelInfoHandler);
  void OnButtonPressed();
  void OnCloseButtonPressed();

 private:
  void CloseAndHideShine();
};

// The texts of the welcome story.
inline constexpr std::string_view kStoryWelcomeText =
    "Hi, I'm so glad you came! Sugarvale is in trouble: a sticky fog has rolled over the candy lands.";
inline constexpr std::string_view kStoryWelcomeCharacterText =
    "Match candies, spin the reels and win levels to blow the clouds away, one land after another. "
    "Let's start right here!";

// Canvas units of one map unit, the unit of the popups' avatar offsets.
inline constexpr float kMapUnit = 96.0f;

void RegisterStoryPopupTemplates();

}  // namespace Tessel::Game::Popups

namespace Tessel::Game {

class SugarvaleLabelInfoPopupHandler : public engine::Component {
 public:
  static constexpr int kLabels = 4;

  engine::Ref<Scenes::LevelScene> _levelScene;
  std::array<engine::Ref<engine::RectTransform>, kLabels> _sugarvaleLabelTransforms;
  std::array<std::string, kLabels> _sugarvaleTextLabels;
  std::array<engine::ObjectHandle, kLabels> _levelMapButtonShine;

  void OnOpenStoryInfoPopup(int labelIndex);
  void DisableAllLevelMapButtonShine();

 protected:
  void Awake() override;
};

}  // namespace Tessel::Game
