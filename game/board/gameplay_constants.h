// The fixed delays of the hint, the leftover-move award and the end popup, in seconds.
#pragma once

namespace Tessel::Game::Common {

struct GameplayConstants {
  // The board must be still this long before a hint shows.
  static constexpr double TimeBetweenRandomMatchSuggestions = 5.0;
  // Pause after each leftover move has become a special candy.
  static constexpr double TimeBetweenRewardedCandiesCreation = 0.5;
  // Pause after each special candy the award explodes.
  static constexpr double TimeBetweenRewardedCandiesExplosion = 1.0;
  // Before the win or out-of-limit popup.
  static constexpr double EndGamePopupDelay = 0.75;
};

// The popups the board opens by name; the level (game/play) registers and builds them.
struct BoardPopups {
  static constexpr const char* kRegenLevel = "Popups/RegenLevelPopup";
  static constexpr const char* kSpecialCandiesAward = "Popups/SpecialCandiesAwardPopup";
  // The award waits this long for its popup, which closes itself after as long.
  static constexpr double kSpecialCandiesAwardTime = 1.5;
};

}  // namespace Tessel::Game::Common
