// SpecialCandiesAwardPopup: announces the leftover-move award and closes itself
// after 1.5 s, while the award waits for it.
#pragma once

#include <string_view>

#include "engine/core/task.h"
#include "game/board/gameplay_constants.h"
#include "game/core/popup.h"

namespace Tessel::Game::Popups {

class SpecialCandiesAwardPopup : public Tessel::Core::Popup {
 public:
  static constexpr std::string_view kTemplate = Common::BoardPopups::kSpecialCandiesAward;
  static constexpr double kOpenTime = Common::BoardPopups::kSpecialCandiesAwardTime;

 protected:
  void Start() override;

 private:
  engine::Task<> CloseLater();
};

void RegisterSpecialCandiesAwardPopupTemplate();

}  // namespace Tessel::Game::Popups
