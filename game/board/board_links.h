// What the board asks of the parts of the in-level scene around it: the display
// it shows its counters on, booster mode, the booster bar and buttons and the
// slot machine. Each is a small interface that the real component implements
// beside its other work; the scene builder hands the component to the board's
// field. The board calls nothing else of them, so this header is the one place
// where the board meets them. What the level's owner (GameScene) must hear —
// the board settled, the time ran out, a compliment was earned, the award
// ended — comes up as the board's events instead (game_board.h).
//
// Lifetime: a Link holds its component through a checked reference, so a
// component destroyed before the board reads as absent, never as a dangling
// pointer. Every call the board makes is skipped when the link is empty (a board
// in a test, or a scene without a slot machine).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "game/common/enums.h"
#include "game/common/game_state.h"
#include "game/common/goal.h"

namespace Tessel::Game::UI {

// The praise shown for long cascades and for won spins.
enum class ComplimentType : std::int32_t { Good = 0, Super = 1, Yummy = 2, ExtraSpin = 3 };

}  // namespace Tessel::Game::UI

namespace Tessel::Game::Common {

class GameBoard;

// A component reference typed by the interface it implements.
template <class Interface>
class Link {
 public:
  Link() = default;
  template <class C>
  Link(C* component)  // NOLINT: implicit, like assigning a pointer
      : component_(static_cast<engine::Component*>(component)), interface_(component) {}

  [[nodiscard]] Interface* Get() const { return component_.Get() != nullptr ? interface_ : nullptr; }
  // The component behind the interface (its object carries the scene's other parts), or nullptr.
  [[nodiscard]] engine::Component* Component() const { return component_.Get(); }
  Interface* operator->() const { return Get(); }
  explicit operator bool() const { return Get() != nullptr; }

 private:
  engine::Ref<engine::Component> component_;
  Interface* interface_ = nullptr;
};

// Booster mode, which the in-level scene controller (GameScene) runs: a booster
// button with a positive count starts it, the board's booster input ends it.
// `button` is the BuyBoosterButton.
class GameSceneLink {
 public:
  virtual ~GameSceneLink() = default;
  virtual void EnableBoosterMode(engine::Component* /*button*/, BoosterType /*type*/) {}
  virtual void DisableBoosterMode() {}
};

// The in-level display of score, limit, goals and progress (GameUi).
class GameUiLink {
 public:
  virtual ~GameUiLink() = default;
  virtual void SetLimitType(LimitType type) = 0;
  virtual void SetLimit(int limit) = 0;
  // The time left of a timed level, "mm:ss".
  virtual void SetLimit(const std::string& text) = 0;
  virtual void SetGoals(const std::vector<std::shared_ptr<Goal>>& goals, bool reset) = 0;
  virtual void InitializeProgressBar(int score1, int score2, int score3) = 0;
  virtual void SetScore(int score) = 0;
  virtual void SetProgressBar(int score) = 0;
  virtual void UpdateGoals(const GameState& state) = 0;
};

// One booster kind's button (BuyBoosterButton): the kind it aims, and the count
// it shows after the board used one.
class BoosterButtonLink {
 public:
  virtual ~BoosterButtonLink() = default;
  [[nodiscard]] virtual BoosterType Type() const = 0;
  virtual void UpdateAmount(int amount) = 0;
};

// The booster buttons (BoosterBar).
class BoosterBarLink {
 public:
  virtual ~BoosterBarLink() = default;
  virtual void SetData(const std::map<BoosterType, bool>& availableBoosters) = 0;
};

// The slot machine (SlotMachineManager).
class SlotMachineLink {
 public:
  virtual ~SlotMachineLink() = default;
  // The open and close buttons accept presses exactly while the board is unlocked.
  virtual void SetShowButtonsInteractive(bool interactable) = 0;
  // Returns every reel tile before a rebuild.
  virtual void Reset() = 0;
  virtual void Init(const std::vector<std::shared_ptr<Goal>>& goals,
                    const std::map<BoosterType, bool>& availableBoosters, GameBoard* board) = 0;
  virtual void Show(bool show) = 0;
};

}  // namespace Tessel::Game::Common
