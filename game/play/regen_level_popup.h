// RegenLevelPopup: says the board is being regenerated while the board swaps
// its plain candies (2 s after it opened) and closes itself after 3 s.
//
// Lifetime: its two tasks belong to it; closing destroys it, which ends the text task.
#pragma once

#include <string_view>

#include "engine/core/task.h"
#include "engine/ui/text.h"
#include "game/board/gameplay_constants.h"
#include "game/core/popup.h"

namespace Tessel::Game::Popups {

class RegenLevelPopup : public Tessel::Core::Popup {
 public:
  static constexpr std::string_view kTemplate = Common::BoardPopups::kRegenLevel;
  static constexpr double kDotTime = 0.4;
  static constexpr double kOpenTime = 3.0;

  engine::Ref<engine::Text> text;

 protected:
  void Start() override;

 private:
  engine::Task<> AnimateText();
  engine::Task<> CloseLater();
};

void RegisterRegenLevelPopupTemplate();

}  // namespace Tessel::Game::Popups
