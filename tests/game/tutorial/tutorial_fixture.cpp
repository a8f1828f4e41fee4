/*
 * Prepares level 1 with its slot machine data and an unset tutorial flag, then plays the tutorial
 * and reads the overlay back. Manager() and Machine() search the world anew on each call, so the
 * other helpers hold no pointer of their own to a scene that may not be open yet. PlayTutorial()
 * sends one pointer action per lesson and uses RunUntilStep() as the gate to the next.
 * RecordHandOvers() has to be called before playing, since it sees just the hand-overs that come
 * after it subscribes.
 */
#include "tests/game/tutorial/tutorial_fixture.h"

#include <cmath>
#include <filesystem>

#include "engine/core/object.h"
#include "engine/core/tween.h"
#include "engine/render/camera.h"
#include "engine/storage/prefs.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/play/booster_bar.h"
#include "game/play/buy_booster_button.h"
#include "game/board/tile.h"
#include "game/core/animated_button.h"
#include "game/core/pref_keys.h"
#include "game/core/puzzle_match_manager.h"
#include "game/core/spins_system.h"
#include "game/slotmachine/slot_machine_slot.h"

namespace tutorial_test {

namespace fs = std::filesystem;

// The copies use the throwing overload, so a missing source file fails the test here instead of
// later in the scene. Only Slotmachines is created; the Levels folder must already exist under
// resources.
TutorialTest::TutorialTest() {
  hw.world().AddSystem(&render);
  fs::copy_file(previousRoot / "game_configuration.json", resources / "game_configuration.json",
                fs::copy_options::overwrite_existing);
  fs::copy_file(previousRoot / "Levels" / "1.json", resources / "Levels" / "1.json",
                fs::copy_options::overwrite_existing);
  fs::create_directories(resources / "Slotmachines");
  fs::copy_file(previousRoot / "Slotmachines" / "1.json", resources / "Slotmachines" / "1.json",
                fs::copy_options::overwrite_existing);
  // The closing step stores this flag, so a value left by an earlier run has to go for the player
  // to count as new.
  engine::Prefs::DeleteKey(Tessel::Game::Common::PrefKeys::kTutorialPlayed);
}

TutorialTest::~TutorialTest() {
  // The render system is a member of this class and is destroyed before the base's members, so the
  // world has to let go of it first.
  hw.world().RemoveSystem(&render);
  // With an error code remove_all reports failure without throwing; an exception leaving a
  // destructor would end the whole test run.
  std::error_code ec;
  fs::remove_all(resources / "Slotmachines", ec);
}

void TutorialTest::StartLevelOne() { OpenAndStart(1); }

TutorialManager* TutorialTest::Manager() { return hw.world().FindObjectOfType<TutorialManager>(true); }

SlotMachine::SlotMachineManager* TutorialTest::Machine() {
  return hw.world().FindObjectOfType<SlotMachine::SlotMachineManager>(true);
}

// Null stands for no manager as well as an index outside 0 to steps.size() - 1. The negative check
// comes before the cast, which would turn -1 into a huge index.
Tutorial::TutorialStepBase* TutorialTest::Step(int index) {
  TutorialManager* m = Manager();
  if (m == nullptr || index < 0 || index >= static_cast<int>(m->steps.size())) return nullptr;
  return m->steps[static_cast<std::size_t>(index)].Get();
}

std::string TutorialTest::Message() {
  TutorialManager* m = Manager();
  const engine::Text* t = m != nullptr ? m->messageBoxTextField.Get() : nullptr;
  return t != nullptr ? t->text : "";
}

engine::SceneObject* TutorialTest::BoosterButton() {
  auto* bar = hw.world().FindObjectOfType<Tessel::Game::Common::BoosterBar>(true);
  auto* b = bar != nullptr ? bar->Button(Tessel::Game::Common::BoosterType::Lollipop) : nullptr;
  return b != nullptr ? &b->Object() : nullptr;
}

engine::SceneObject* TutorialTest::Finger() {
  TutorialManager* m = Manager();
  return m != nullptr ? m->animatedFinger.Get() : nullptr;
}

// The tip is taken to be the local origin of the finger's rect. Without a finger this gives (-1,
// -1).
engine::Vec2 TutorialTest::FingerTip() { return ScreenOfUi(Finger()); }

engine::Vec2 TutorialTest::ScreenOfWorld(engine::Vec2 world) { return engine::Camera::Main()->WorldToScreen(world); }

engine::Vec2 TutorialTest::ScreenOfUi(engine::SceneObject* object) {
  // A point off the screen, so a distance check against a visible target fails instead of the
  // helper dereferencing null.
  if (object == nullptr) return {-1.0f, -1.0f};
  auto* rect = object->GetComponent<engine::RectTransform>();
  rect->ApplyLayout();
  return rect->LocalToScreen({0.0f, 0.0f});
}

// Takes a snapshot in which a part that can't be found keeps its default of false. An expected
// false therefore does not prove that the part exists.
OverlayState TutorialTest::Overlay() {
  OverlayState s;
  TutorialManager* m = Manager();
  SlotMachine::SlotMachineManager* machine = Machine();
  if (m == nullptr || machine == nullptr) return s;
  if (engine::RectTransform* box = m->messageBox.Get()) {
    // Up: on screen near the top, not on its way out (it leaves upwards).
    const engine::Rect r = box->ScreenRect();
    // On a screen 1000 pixels high the box's top edge must lie from 0 up to, but not including,
    // 400. A box that is still tweening does not count, even inside that band.
    s.messageBoxUp =
        r.y >= 0.0f && r.y < 0.4f * float(engine::Screen::Height()) && !engine::Tweens::IsTweening(&box->Object());
  }
  if (engine::Image* grey = m->greyOut.Get()) {
    s.greyOutActive = grey->Object().ActiveInHierarchy();
    // At least half dimmed: a fade-in a step starts as it ends is under way at the hand-over.
    s.greyOutShown = s.greyOutActive && grey->color.a >= 0.5f * TutorialManager::kGreyOutAlpha;
  }
  // The cast is unchecked and relies on step 3 being the spin step; if the steps are reordered,
  // this index and the 4 below must follow.
  if (engine::SceneObject* dim =
          Step(3) != nullptr
              ? static_cast<Tutorial::Steps::SpinSlotMachineTutorialStep*>(Step(3))->bottomBarGreyOut.Get()
              : nullptr) {
    s.bottomBarDimmed = dim->ActiveInHierarchy();
  }
  if (engine::Button* spin = machine->spinButton.Get()) s.spinInteractable = spin->interactable;
  auto* swipe = static_cast<Tutorial::Steps::SwipeSlotMachineItemsTutorialStep*>(Step(4));
  if (engine::Button* shop = swipe != nullptr ? swipe->shopButton.Get() : nullptr)
    s.shopInteractable = shop->interactable;
  if (engine::SceneObject* booster = BoosterButton()) {
    if (auto* b = Tutorial::FirstAnimatedButton(booster)) s.boosterInteractable = b->interactable;
    // Lifting is read from the hierarchy, not from drawing order: the button must sit directly
    // under SafeArea, and that directly under FrontParts.
    s.boosterLifted = booster->Parent() != nullptr && booster->Parent()->Name() == "SafeArea" &&
                      booster->Parent()->Parent() != nullptr && booster->Parent()->Parent()->Name() == "FrontParts";
  }
  return s;
}

// Waits for an exact index, so asking for a step that has already passed runs out the time and
// returns false. The settling time comes on top of `seconds`.
bool TutorialTest::RunUntilStep(int index, double seconds) {
  const bool reached =
      hw.RunUntil([this, index] { return Manager() != nullptr && Manager()->currentStep == index; }, seconds);
  if (!reached) return false;
  // The message cross-fade and the parts' pop-in.
  RunFor(0.7);
  return true;
}

void TutorialTest::RecordHandOvers() {
  TutorialManager* m = Manager();
  ASSERT_NE(m, nullptr);
  m->StepHandedOver.Subscribe([this](int) {
    handOvers.push_back(Overlay());
    // Parts put back shrink away for 0.2 s, as long as the hand-over waits:
    // whether a lifted booster button goes home is read a moment later.
    const std::size_t i = handOvers.size() - 1;
    if (handOvers[i].boosterLifted) {
      // Captures the index, not a reference, because a later push_back may move the entries. The
      // 0.25 s outlasts the 0.2 s shrink; the other fields keep their values from the moment of
      // the hand-over.
      engine::Tweens::Delay(0.25f, [this, i] { handOvers[i].boosterLifted = Overlay().boosterLifted; });
    }
  });
}

// Finds both tiles by their Index, 1 for the row below the line and 0 for the line itself, so the
// order of the entries does not matter.
void TutorialTest::DragReelTileIntoLine() {
  SlotMachine::SlotMachineManager* machine = Machine();
  ASSERT_NE(machine, nullptr);
  ASSERT_GE(machine->slots.size(), 4u);
  SlotMachine::Configuration::SlotTileDataRef offLine;
  SlotMachine::Configuration::SlotTileDataRef middle;
  for (const auto& e : machine->slots[3]->SlotTileDatas()) {
    if (e->Index == 1) offLine = e;
    if (e->Index == 0) middle = e;
  }
  ASSERT_TRUE(offLine && middle);
  const engine::Vec2 from = ScreenOfWorld(offLine->CurrentTile.Get()->Object().Position());
  const engine::Vec2 to = ScreenOfWorld(middle->CurrentTile.Get()->Object().Position());
  hw.PointerDown(from);
  Frame();
  // The pointer passes 0.25, 0.5, 0.75 and 1.0 of the way with a frame after each move, so it
  // already rests on the target before it is released.
  for (int i = 1; i <= 4; ++i) {
    hw.PointerMove(engine::Vec2::Lerp(from, to, float(i) / 4.0f));
    Frame();
  }
  hw.PointerUp(to);
  Frame();
}

// Returns -1 when there is no spin system, which keeps that case apart from a player with 0 spins
// left.
int TutorialTest::Spins() {
  auto* root = Tessel::Game::Common::PuzzleMatchManager::instance;
  return root != nullptr && root->spinsSystem != nullptr ? root->spinsSystem->CurrentSpins() : -1;
}

// A failed ASSERT here, or inside `shown`, leaves just that function, so callers must check
// HasFatalFailure() before relying on the result. Needs the level scene open, as the machine is
// looked up first.
void TutorialTest::PlayTutorial(const std::function<void(int)>& shown, int last) {
  SlotMachine::SlotMachineManager* machine = Machine();
  ASSERT_NE(machine, nullptr);
  ASSERT_TRUE(RunUntilStep(0)) << "the tutorial did not start";
  shown(0);
  if (last == 0) return;
  // The second coordinate falls from 3 to 2 for a move up, so rows count downwards. These cells
  // belong to level 1's layout and must change with it.
  Swipe(2, 3, 2, 2);  // the blue candy up
  ASSERT_TRUE(RunUntilStep(1)) << "the blue swap did not end the first lesson";
  shown(1);
  if (last == 1) return;
  Swipe(4, 6, 4, 5);  // the green candy up
  ASSERT_TRUE(RunUntilStep(2)) << "the green swap did not end the second lesson";
  shown(2);
  if (last == 2) return;
  Click(&machine->openButtonButton.Get()->Object());
  ASSERT_TRUE(RunUntilStep(3)) << "opening the machine did not end its lesson";
  shown(3);
  if (last == 3) return;
  Click(&machine->spinButton.Get()->Object());
  ASSERT_TRUE(RunUntilStep(4)) << "the spin did not end its lesson";
  shown(4);
  if (last == 4) return;
  DragReelTileIntoLine();
  ASSERT_TRUE(RunUntilStep(5)) << "dragging the tile into the line did not end its lesson";
  shown(5);
  if (last == 5) return;
  Click(&machine->spinButton.Get()->Object());
  ASSERT_TRUE(RunUntilStep(6)) << "the booster spin did not end its lesson";
  shown(6);
  if (last == 6) return;
  Click(&machine->closeButtonButton.Get()->Object());
  ASSERT_TRUE(RunUntilStep(7)) << "closing the machine did not end its lesson";
  // The last step becomes current before its message appears, so the settling time in
  // RunUntilStep() is not enough and the step's own delay is run too.
  RunFor(Tutorial::Steps::FinishedTutorialStep::kDelayBeforeMessage);
  shown(7);
}

}  // namespace tutorial_test
