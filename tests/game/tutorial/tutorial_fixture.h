// Level 1 as shipped (its level file, slot settings and the game's
// configuration) in the real level scene, for a player who has not seen the
// tutorial, with helpers that read the overlay as the player sees it and play
// the steps through the scripted pointer.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/render_system.h"
#include "game/slotmachine/slot_machine_manager.h"
#include "game/tutorial/tutorial_manager.h"
#include "game/tutorial/tutorial_steps.h"
#include "tests/game/play/play_fixture.h"

namespace tutorial_test {

using Tutorial::TutorialManager;

// What the overlay shows, in the terms of the steps' hand-over table.
struct OverlayState {
  bool messageBoxUp = false;  // resting under the top bar (not on its way out)
  bool greyOutShown = false;  // active, at least half dimmed
  bool greyOutActive = false;
  bool bottomBarDimmed = false;
  bool spinInteractable = false;
  bool shopInteractable = false;
  bool boosterInteractable = false;
  bool boosterLifted = false;  // the lollipop button sits above the grey-out
};

class TutorialTest : public play_test::PlayTest {
 protected:
  TutorialTest();
  ~TutorialTest() override;

  // Opens level 1 and runs until its goals popup is gone.
  void StartLevelOne();
  [[nodiscard]] TutorialManager* Manager();
  [[nodiscard]] SlotMachine::SlotMachineManager* Machine();
  [[nodiscard]] Tutorial::TutorialStepBase* Step(int index);
  [[nodiscard]] std::string Message();
  [[nodiscard]] OverlayState Overlay();
  [[nodiscard]] engine::SceneObject* BoosterButton();
  [[nodiscard]] engine::SceneObject* Finger();
  // The finger's tip on screen (pixels, y down).
  [[nodiscard]] engine::Vec2 FingerTip();
  [[nodiscard]] static engine::Vec2 ScreenOfWorld(engine::Vec2 world);
  [[nodiscard]] static engine::Vec2 ScreenOfUi(engine::SceneObject* object);

  // Runs until the step with this index is shown and has settled (its message
  // written, its parts popped in); false after `seconds`.
  bool RunUntilStep(int index, double seconds = 20.0);
  // Records the overlay each time a step hands over to the next.
  void RecordHandOvers();
  // Drags the off-line reel tile (reel 3, one row below the line) into the line.
  void DragReelTileIntoLine();
  [[nodiscard]] static int Spins();
  // Plays the tutorial as a player would, up to step `last`; `shown(i)` runs
  // once step i is on screen (for the last step: its message).
  void PlayTutorial(const std::function<void(int)>& shown, int last = 7);

  engine::RenderSystem render{nullptr};
  std::vector<OverlayState> handOvers;
};

}  // namespace tutorial_test
