// The popups at the end of a level: EndGamePopup with its level, score and goal
// list (ticks and crosses), and its two kinds: WinPopup ("Popups/WinPopup") with
// the stars reached, and LosePopup ("Popups/LosePopup"), which stops its rain
// when it goes. Both offer a replay, which needs a life.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/handle.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/core/popup.h"
#include "game/play/goal_ui_element.h"

namespace Tessel::Game::Popups {

class EndGamePopup : public Tessel::Core::Popup {
 public:
  static constexpr std::string_view kBuyLivesPopup = "Popups/BuyLivesPopup";

  // Configured.
  engine::Ref<engine::Text> levelText;
  engine::Ref<engine::Text> scoreText;
  UI::GoalList goalGroup;
  engine::ObjectHandle scoreOnlyReachedText;
  engine::ObjectHandle girl;
  engine::ObjectHandle boy;

  void SetLevel(int levelId);
  void SetScore(int score);
  // Copies of the in-level goal items, ticked or crossed; with none, the
  // "score only" line.
  void SetGoals(const std::vector<UI::GoalUiElement*>& inLevelGoalItems);
  // The "score only" line with its number: "Target score: 5,000".
  void SetTargetScore(int score);
  // Restarts the level when a life is left, else opens the lives shop.
  void OnReplayButtonPressed();

 protected:
  void Start() override;
};

class WinPopup : public EndGamePopup {
 public:
  static constexpr std::string_view kTemplate = "Popups/WinPopup";

  // Configured.
  std::array<engine::Ref<engine::Image>, 3> starImages;
  // Two effects per star: star i has effects 2i and 2i + 1.
  std::array<engine::ObjectHandle, 6> starParticles;
  std::string disabledStarSprite = "art/ui/star_off.svg";

  // Dims the stars beyond `stars` (0 to 3) and hides their effects.
  void SetStars(int stars);
};

class LosePopup : public EndGamePopup {
 public:
  static constexpr std::string_view kTemplate = "Popups/LosePopup";

  // Configured: says that the level cost a life, and how many are left.
  engine::Ref<engine::Text> lifeLostText;
  void SetLivesLeft(int lives);

 protected:
  void OnDestroy() override;
};

void RegisterEndGamePopupTemplates();

}  // namespace Tessel::Game::Popups
