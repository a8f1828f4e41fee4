// TutorialManager: the first play of level 1 teaches a swap, the slot machine's
// spin, dragging a reel tile into the line, a booster win and closing it.
//
// It lives in the in-level scene beside the board and the slot machine and owns
// the overlay: `content` (inactive while no tutorial runs) with the grey-out,
// the message box that slides in from above and the pointing finger. On the
// board's GameStarted of level 1, while "tutorial_played" is not 1, it tops the
// spins up to slotMachineMaxSpins, rebuilds the reels with hooks that lift every
// reel tile above the grey-out, and runs `steps` in order, each starting 0.2 s
// after the one before ended, with the front parts it handed on. After the last
// step it puts the reel tiles back and rebuilds the machine for normal play.
// The flag is stored by the last step when its message shows (TutorialFinshed),
// so leaving the level earlier runs the tutorial again next time.
//
// Drawing: the overlay is a canvas over the level's canvases; lifted tiles go on
// the "UI" sorting layer at order 10 (over the grey-out), win explosions at 11,
// lifted interface parts on a canvas above both (engine/ui/canvas.h).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "game/tutorial/tutorial_step_base.h"

namespace engine {
class BoxCollider2D;
class Image;
class RectTransform;
class SpriteRenderer;
class Text;
}  // namespace engine

namespace Tessel::Game::Common {
class GameBoard;
}  // namespace Tessel::Game::Common

namespace SlotMachine {
class SlotMachineManager;
}  // namespace SlotMachine

namespace Tutorial {

// One tile sprite lifted above the grey-out: "UI" layer, order 10. Reset puts
// its sorting back (its place is not touched).
class TutorialTileData {
 public:
  explicit TutorialTileData(engine::SceneObject* tile);

  engine::ObjectHandle Tile;
  engine::Ref<engine::SpriteRenderer> SpriteRenderer;
  engine::ObjectHandle Transform;
  std::string SortingLayer;
  int OrderInLayer = 0;

  void Reset();
};

inline constexpr const char* kLiftedSortingLayer = "UI";
inline constexpr int kLiftedTileOrder = 10;
inline constexpr int kLiftedExplosionOrder = 11;

class TutorialManager : public engine::Component {
 public:
  // --- configured --------------------------------------------------------------------
  engine::ObjectHandle content;
  std::vector<engine::Ref<TutorialStepBase>> steps;
  engine::Ref<Tessel::Game::Common::GameBoard> gameBoard;
  engine::Ref<SlotMachine::SlotMachineManager> slotMachineManager;
  engine::Ref<engine::RectTransform> messageBox;
  engine::Ref<engine::Text> messageBoxTextField;
  engine::Ref<engine::Image> greyOut;
  engine::Ref<engine::RectTransform> topBar;
  engine::Ref<engine::RectTransform> animatedFingerRectTransform;
  // True once the level has ended (won, or out of moves): a tutorial still
  // running then stops, so the level's popups, drawn under the overlay, can
  // be used. Unset: it never stops early.
  std::function<bool()> levelOver;
  // The interface the steps may disable (the machine's buttons, the booster):
  // a stopped tutorial hands them back working.
  std::vector<engine::ObjectHandle> lessonButtons;

  // Raised with a step's index when it hands over, before the next one starts.
  engine::Event<int> StepHandedOver;

  // --- run time ----------------------------------------------------------------------
  int currentStep = 0;  // never reset while the component lives
  std::vector<std::shared_ptr<TutorialTileData>> tileDatas;
  engine::ObjectHandle animatedFinger;

  static constexpr float kGreyOutAlpha = 0.6f;
  static constexpr float kFadeTime = 0.3f;
  static constexpr float kMessageBoxMoveTime = 0.5f;
  static constexpr float kMessageBoxRestBelowTopBar = 200.0f;
  static constexpr float kMessageBoxTravel = 2000.0f;

  // "tutorial_played" holds exactly 1.
  [[nodiscard]] bool TutorialPlayed() const;
  // Whether a tutorial is running (content active).
  [[nodiscard]] bool Running() const;

  void StartTutorial();
  void ShowTutorialStep(int stepIndex, std::optional<TutorialStepBase::FrontParts> frontPartsToReUse);
  void TutorialFinished();
  // Stores "tutorial_played" = 1 (a different operation from TutorialFinished).
  void TutorialFinshed();

  // Ends a running tutorial at once: the shown step is abandoned, the steps go,
  // and it does not start again in this scene. The flag is left as it was.
  void StopEarly();
  [[nodiscard]] bool Stopped() const { return stopped_; }

  void SetMessageBoxText(const std::string& text);
  void ShowGreyOut(bool show, std::function<void()> callback, bool deactivate);
  void SetAnimatedFingerPosition(engine::Vec2 position);
  void ShowAnimatedFinger(bool show);
  void ShowMessageBox(bool show, std::function<void()> callback);

 protected:
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void RebuildSlotMachine();
  engine::EventToken gameStartedToken_ = 0;
  bool stopped_ = false;
};

// Keeps a box collider the size of an interface rectangle, written only when
// the size changes.
class BoxCollider2DRectTransformAdjuster : public engine::Component {
 public:
  engine::Ref<engine::RectTransform> rectTransform;
  engine::Ref<engine::BoxCollider2D> boxCollider2D;
  std::optional<engine::Vec2> currentSizeDelta;

 protected:
  void Update() override;
};

}  // namespace Tutorial
