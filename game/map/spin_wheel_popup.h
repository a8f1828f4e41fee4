// The prize wheel, "Popups/SpinWheelPopup", opened from the level map.
//
// Eight segments (BlueDark, Green, Yellow, Orange, Pink, Red, Purple, BlueLight,
// numbered 0 to 7) each show a prize. The first spin of a calendar day is free;
// after it a spin costs spinWheelCost, then spinWheelCostIncrement more for each
// further one that day. A spin draws a segment uniformly, sets the wheel's
// animator trigger of that colour (one clip per colour, ending on the segment)
// and plays the turning sound with its pitch swept up and down; when the clip
// ends (SpinWheel::OnSpinWheelAnimationFinished) the wheel closes, the prize is
// given and SpinWheelPrizePopup shows it. Short of coins for a paid spin, the
// wheel gives way to the coin shop and nothing is spent.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/tween.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/core/game_configuration.h"
#include "game/core/popup.h"

namespace Tessel::Game::Popups {
class SpinWheelPopup;
}

namespace Tessel::Game::UI {

class SpinWheelWidget : public engine::Component {
 public:
  std::vector<std::string> itemSprites;  // by DailyBonusType value
  engine::Ref<engine::Image> itemImage;
  engine::Ref<engine::Text> amountText;

  void SetInfo(Common::DailyBonusType type, int amount);
};

// On the wheel's animated object: the end of every spin clip calls it.
class SpinWheel : public engine::Component {
 public:
  engine::Ref<Popups::SpinWheelPopup> popup;

  void OnSpinWheelAnimationFinished();

 protected:
  void Start() override;

 private:
  engine::EventToken token_ = 0;
};

}  // namespace Tessel::Game::UI

namespace Tessel::Game::Popups {

class SpinWheelPopup : public Tessel::Core::Popup {
 public:
  static constexpr std::string_view kTemplate = "Popups/SpinWheelPopup";
  static constexpr int kSegments = 8;
  // The animator's trigger and clip names of segments 0 to 7.
  static constexpr std::array<std::string_view, kSegments> kSegmentNames = {"BlueDark", "Green", "Yellow", "Orange",
                                                                            "Pink",     "Red",   "Purple", "BlueLight"};

  engine::Ref<engine::Animator> wheelAnimator;
  engine::Ref<engine::Image> coinImage;
  engine::Ref<engine::Text> costText;
  engine::Ref<UI::SpinWheelWidget> blueDarkItem, greenItem, yellowItem, orangeItem, pinkItem, redItem, purpleItem,
      blueLightItem;
  std::string dateLastSpinKey = "date_last_spin";
  std::string numSpinsKey = "num_spins";
  std::vector<Common::SpinWheelItem> spinWheelItems;
  bool isSpinning = false;
  int selectedItem = 0;
  bool isFreeSpin = false;
  int spinCost = 0;
  engine::Ref<engine::AudioSource> rotateAudioSource;
  std::array<float, 2> rotateAudioSourcePitch{0.5f, 0.8f};
  engine::Ease rotateSoundFirstHalf = engine::Ease::Linear;
  engine::Ease rotateSoundLastHalf = engine::Ease::OutCubic;
  float rotateSoundFirstHalfLengthFactor = 0.15f;
  float rotateSoundLastHalfLengthFactor = 0.85f;
  float rotateSoundLenghtFactor = 0.6f;

  void SetInfo(const std::vector<Common::SpinWheelItem>& items, int cost);
  void SetFreeSpin();
  void SetSpinCost();
  void OnSpinButtonPressed();
  [[nodiscard]] static float GetSpinAnimationTime(const engine::Animator* anim, std::string_view animationToLookFor);
  void PlaySpinSound(float spinTime);
  void OnSpinWheelAnimationFinished();
  void AwardPrize();
  void IncreaseBoosters(int type);

  // The eight widgets in segment order.
  [[nodiscard]] std::array<UI::SpinWheelWidget*, kSegments> Widgets() const;

 protected:
  void Start() override;

 private:
  bool finished_ = false;
  engine::TweenHandle pitchTween_{};
};

class SpinWheelPrizePopup : public Tessel::Core::Popup {
 public:
  static constexpr std::string_view kTemplate = "Popups/SpinWheelPrizePopup";

  std::vector<std::string> sprites;  // by DailyBonusType value
  engine::Ref<engine::Image> image;
  engine::Ref<engine::Text> text;

  void SetInfo(const Common::SpinWheelItem& item);
  void OnButtonPressed() { Close(); }
};

void RegisterSpinWheelTemplates();

}  // namespace Tessel::Game::Popups
