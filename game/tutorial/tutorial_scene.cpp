/*
 * Builds the tutorial's overlay and steps in code on top of the finished level scene.
 * BuildTutorial first checks the parts it was given and finds the machine's buttons, so a refusal
 * creates nothing. BuildOverlay then makes the grey-out, the front canvas, the message box and the
 * finger, and returns the pointers the steps need. AddStep appends each step to the manager's
 * list, so the order of the calls here is the order of the lessons. Last come the level-over test
 * and the buttons that a stopped tutorial has to switch on again.
 */
#include "game/tutorial/tutorial_scene.h"

#include <initializer_list>

#include "engine/anim/animation_clip.h"
#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/board/game_board.h"
#include "game/core/ui_build.h"
#include "game/services/safe_area.h"
#include "game/slotmachine/slot_machine_manager.h"
#include "game/tutorial/tutorial_level_check.h"
#include "game/tutorial/tutorial_manager.h"
#include "game/tutorial/tutorial_steps.h"

namespace Tutorial {

namespace {

using engine::RectTransform;
using engine::SceneObject;
using engine::Vec2;
using namespace Tessel::Core::UiBuild;

// What the player reads, step by step.
constexpr const char* kSwipeMessage = "Drag the blue candy up to make a line of three!";
constexpr const char* kSwipeSpinMessage = "Great! Now drag the green candy up to line up the greens.";
constexpr const char* kOpenMessage = "You have spins! Tap here to open the slot machine.";
constexpr const char* kSpinMessage = "Tap SPIN to spin the reels!";
constexpr const char* kSwipeItemsMessage = "So close! Drag the blue candy up into the middle line to win.";
constexpr const char* kBoosterMessage = "The slot machine pays boosters too. Spin once more!";
constexpr const char* kCloseMessage = "Well done! Tap here to close the slot machine.";
constexpr const char* kFinishedMessage = "You're ready! Cherries that reach the bottom win spins. Have fun!";

constexpr int kFrontOrderAboveOverlay = 2;  // over the lifted tiles (10) and explosions (11)
constexpr Vec2 kMessageBoxSize{980.0f, 330.0f};
// Used as the hand's pivot, so it has to follow the drawing if the art changes.
constexpr Vec2 kHandSize{190.0f, 190.0f};
// The fingertip in the hand's art (0..1 from the lower left).
constexpr Vec2 kFingertip{0.47f, 0.93f};
// Where the tilted finger rests beside a button it points at.
constexpr Vec2 kButtonFingerOffset{40.0f, -30.0f};
constexpr float kSwipeDistance = 150.0f;  // about one board cell

// Makes a rectangle that fills its parent: the anchors are stretched and the zero size difference
// adds no margin.
RectTransform* Stretched(SceneObject* parent, std::string name) {
  RectTransform* rt = engine::CreateUiObject(std::move(name), parent);
  rt->Stretch();
  rt->sizeDelta = {};
  return rt;
}

// Tapping (a press pulse) until "swipeUp", then a drag upwards that fades out
// at its end and starts again.
const engine::AnimatorControllerRef& FingerController() {
  // Built on the first call and shared afterwards; the parameter name comes from TutorialStepBase,
  // so the steps and the transitions below cannot disagree on it.
  static const engine::AnimatorControllerRef controller = [] {
    using engine::ClipBuilder;
    using engine::Ease;
    engine::AnimatorBuilder b;
    b.Bool(std::string(TutorialStepBase::SwipeUpAnimatorBool));
    // One second a round: pressed to 0.82 of its size and raised 12 units at 0.35 s, back at 0.7
    // s, then a short rest before the loop.
    b.State("Tap",
            ClipBuilder()
                .Scale({{0.0f, 1.0f}, {0.35f, 0.82f, Ease::OutQuad}, {0.7f, 1.0f, Ease::InOutQuad}, {1.0f, 1.0f}})
                .OffsetY({{0.0f, 0.0f}, {0.35f, 12.0f, Ease::OutQuad}, {0.7f, 0.0f}, {1.0f, 0.0f}})
                .Loop()
                .Build());
    // The hand presses for 0.2 s, travels 150 units up until 0.9 s and is invisible from 1.3 s.
    // The loop restarts at 1.4 s, so its jump back to the bottom is not seen.
    b.State("SwipeUp",
            ClipBuilder()
                .Scale({{0.0f, 1.0f}, {0.2f, 0.85f, Ease::OutQuad}, {1.1f, 0.85f}, {1.4f, 1.0f}})
                .OffsetY({{0.0f, 0.0f}, {0.2f, 0.0f}, {0.9f, kSwipeDistance, Ease::InOutQuad}, {1.4f, kSwipeDistance}})
                .Alpha({{0.0f, 1.0f}, {0.9f, 1.0f}, {1.3f, 0.0f}, {1.4f, 0.0f}})
                .Loop()
                .Build());
    // One transition for each value, so the bool alone decides between the two motions and a step
    // can switch back to tapping.
    b.Transition("Tap", "SwipeUp").WhenBool(TutorialStepBase::SwipeUpAnimatorBool, true);
    b.Transition("SwipeUp", "Tap").WhenBool(TutorialStepBase::SwipeUpAnimatorBool, false);
    return b.Build();
  }();
  return controller;
}

// Plain pointers into the overlay just built, used only while BuildTutorial wires the steps; what
// must last is stored there as handles or references.
struct Overlay {
  TutorialManager* manager = nullptr;
  SceneObject* frontParent = nullptr;
  SceneObject* safeArea = nullptr;
  SceneObject* bottomBarGreyOut = nullptr;
  SceneObject* finger = nullptr;
  engine::Animator* fingerAnimator = nullptr;
};

Overlay BuildOverlay(const TutorialSceneParts& parts) {
  Overlay o;
  // Sorts with the machine's canvas and, made after it, draws over it.
  engine::Canvas* overlay = engine::CreateNestedCanvas("Tutorial", &parts.canvas->Object(), parts.canvas->sortOrder);
  // The manager sits on the canvas object and not on Content, which it switches off itself; on
  // Content it would go inactive along with the overlay.
  auto* manager = overlay->Object().AddComponent<TutorialManager>();
  o.manager = manager;

  SceneObject* content = &Stretched(&overlay->Object(), "Content")->Object();
  manager->content = content->Handle();

  engine::Image* greyOut = Stretched(content, "GreyOut")->Object().AddComponent<engine::Image>();
  // Starts fully transparent; ShowGreyOut raises the alpha to 0.6.
  greyOut->color = engine::Color(0.0f, 0.0f, 0.0f, 0.0f);
  // Keeps the dimmed interface from the pointer; the board under it still plays.
  greyOut->passesPointerToWorld = true;
  greyOut->Object().SetActive(false);
  manager->greyOut = greyOut;

  // The offset is added to the machine canvas's order: at order 10 the sum is 12, one above the
  // explosions at 11. Lower the canvas's order and the lifted tiles could cover these parts.
  engine::Canvas* front =
      engine::CreateNestedCanvas("Front", content, parts.canvas->sortOrder + kFrontOrderAboveOverlay);
  SceneObject* frontParts = &Stretched(&front->Object(), "FrontParts")->Object();
  o.frontParent = frontParts;
  RectTransform* safe = Stretched(frontParts, "SafeArea");
  safe->Object().AddComponent<::Game::SafeArea>();
  o.safeArea = &safe->Object();
  // The bottom bar darker still, so the lifted booster button stands out on it.
  RectTransform* bottom = engine::CreateUiObject("BottomBarGreyOut", &safe->Object());
  // Anchored to the bottom edge with its pivot at the top, so the position sets the upper edge.
  // For a bar 200 high the top lies at 200 and the height is 800, reaching 600 below the safe area
  // to cover the strip under it.
  bottom->anchorMin = {0.0f, 0.0f};
  bottom->anchorMax = {1.0f, 0.0f};
  bottom->pivot = {0.5f, 1.0f};
  bottom->anchoredPosition = {0.0f, parts.bottomBarHeight};
  bottom->sizeDelta = {0.0f, parts.bottomBarHeight + 600.0f};
  // Multiplies with the grey-out: 0.4 of the light passes the first and 0.65 of that the second,
  // leaving about a quarter.
  bottom->Object().AddComponent<engine::Image>()->color = engine::Color(0.0f, 0.0f, 0.0f, 0.35f);
  bottom->Object().SetActive(false);
  o.bottomBarGreyOut = &bottom->Object();

  engine::Image* box = AddImage(&front->Object(), "MessageBox", "art/ui/message_box.svg", {}, kMessageBoxSize);
  // The box and the hand must not catch the pointer, or they would block taps on the button or
  // candy beneath them.
  box->raycastTarget = false;
  manager->messageBox = box->GetRectTransform();
  // Inside the bubble, above its tail.
  engine::Text* text =
      AddLabel(&box->Object(), "Text", "", {0.0f, 24.0f}, {kMessageBoxSize.x - 110.0f, 200.0f}, 52.0f, kBlueEdge);
  text->wrap = true;
  manager->messageBoxTextField = text;

  // Made after the message box in the same canvas, so the finger draws over the bubble.
  RectTransform* fingerLayer = Stretched(&front->Object(), "FingerLayer");
  // Two nested objects share the work: the manager moves and scales this outer one, while the
  // animator scales and shifts the hand inside. On a single object the two would overwrite each
  // other's scale.
  RectTransform* finger = Place(&fingerLayer->Object(), "AnimatedFinger", {}, {0.0f, 0.0f});
  engine::Image* hand = AddImage(&finger->Object(), "Hand", "art/ui/finger.svg", {}, kHandSize);
  hand->raycastTarget = false;
  // With the pivot at the fingertip, the position given to the manager is the point being touched,
  // and the press pulse shrinks the hand towards it.
  hand->GetRectTransform()->pivot = kFingertip;
  auto* animator = hand->Object().AddComponent<engine::Animator>();
  animator->controller = FingerController();
  manager->animatedFingerRectTransform = finger;
  o.finger = &finger->Object();
  o.fingerAnimator = animator;

  manager->gameBoard = parts.board;
  manager->slotMachineManager = parts.machine;
  manager->topBar = parts.topBar;
  return o;
}

// Gives every step an object of its own, which StopEarly relies on when it destroys the object of
// each step. Fields particular to a step are set by the caller afterwards.
template <typename Step>
Step* AddStep(SceneObject* parent, const char* name, const Overlay& o, const char* message) {
  SceneObject* object = parent->GetWorld().CreateObject(name, parent);
  auto* step = object->AddComponent<Step>();
  step->transformsToFrontParent = o.frontParent->Handle();
  step->message = message;
  // The place in this list is the step's index in ShowTutorialStep and StepHandedOver.
  o.manager->steps.emplace_back(step);
  return step;
}

// The machine's buttons and parts by what the template builds.
struct MachineParts {
  engine::Button* open = nullptr;
  SceneObject* openHolder = nullptr;
  engine::Button* spin = nullptr;
  engine::Button* close = nullptr;
  engine::Button* shop = nullptr;
};

MachineParts FindMachineParts(SlotMachine::SlotMachineManager& machine) {
  MachineParts m;
  m.openHolder = machine.openButton.Get();
  // Inactive children are searched too, as the button may be hidden while the level is being
  // built.
  if (m.openHolder != nullptr) m.open = m.openHolder->GetComponentInChildren<engine::Button>(true);
  m.spin = machine.spinButton.Get();
  if (SceneObject* close = machine.closeButton.Get()) m.close = close->GetComponent<engine::Button>();
  // The spins counter's "+" opens the shop.
  std::vector<engine::Button*> buttons;
  machine.Object().GetComponentsInChildren<engine::Button>(buttons, true);
  for (engine::Button* b : buttons) {
    // Matched by object name, so renaming that object leaves shop null without an error; with
    // several matches the last one counts.
    if (b->Object().Name() == "BuyButton") m.shop = b;
  }
  return m;
}

}  // namespace

// Returns null, with a line in the log, when the scene cannot carry the tutorial; otherwise the
// manager, which the scene owns through its canvas object.
TutorialManager* BuildTutorial(const TutorialSceneParts& parts) {
  if (parts.canvas == nullptr || parts.board == nullptr || parts.machine == nullptr || parts.topBar == nullptr ||
      parts.boosterButton == nullptr) {
    engine::LogError("Tutorial: a part of the level scene is missing; level 1 plays without its tutorial");
    return nullptr;
  }
  // Dereferences the machine, so it has to stay behind the null checks above.
  const MachineParts machine = FindMachineParts(*parts.machine);
  if (machine.open == nullptr || machine.spin == nullptr || machine.close == nullptr) {
    engine::LogError(
        "Tutorial: the slot machine has no open, spin or close button; level 1 plays without its tutorial");
    return nullptr;
  }
  const Overlay o = BuildOverlay(parts);
  // Placed beside Content and not in it, so the steps do not go inactive with the overlay.
  SceneObject* steps = o.manager->Object().GetWorld().CreateObject("Steps", &o.manager->Object());

  const std::vector<SwipeLesson>& lessons = SwipeLessons();
  for (std::size_t i = 0; i < lessons.size(); ++i) {
    // The first lesson gets its own step class and any later one the second class. The cast gives
    // both branches the common base type, which the conditional operator needs.
    Steps::BoardSwipeStep* step =
        i == 0 ? static_cast<Steps::BoardSwipeStep*>(
                     AddStep<Steps::SwipeTutorialStep>(steps, lessons[i].stepName, o, kSwipeMessage))
               : AddStep<Steps::SwipeSpinTutorialStep>(steps, lessons[i].stepName, o, kSwipeSpinMessage);
    step->gameBoard = parts.board;
    // Taken from the same SwipeLessons table the level check declares, so a changed lesson needs
    // editing in one place.
    step->shownTiles = lessons[i].shownTiles;
    step->animatedFingerAnimator = o.fingerAnimator;
  }

  auto* open = AddStep<Steps::OpenSlotMachineTutorialStep>(steps, "OpenSlotMachineTutorialStep", o, kOpenMessage);
  open->openButton = machine.open;
  // Lifts the whole holder and not just the button inside it. The holder is not null here, since
  // open was found through it.
  open->transformsToFront = {machine.openHolder->Handle()};
  open->fingerOffset = kButtonFingerOffset;
  open->animatedFingerTransform = o.finger->Handle();

  auto* spin = AddStep<Steps::SpinSlotMachineTutorialStep>(steps, "SpinSlotMachineTutorialStep", o, kSpinMessage);
  spin->spinButton = machine.spin;
  spin->slotMachineManager = parts.machine;
  spin->transformsToFront = {machine.spin->Object().Handle()};
  // Keeping the spin button in front passes it to the next step still lifted, instead of lowering
  // and lifting it again.
  spin->frontTransformsToStay = {machine.spin->Object().Handle()};
  spin->bottomBarGreyOut = o.bottomBarGreyOut->Handle();
  spin->boosterButtonTransform = parts.boosterButton->Handle();
  spin->safeAreaTransform = o.safeArea->Handle();

  auto* swipe = AddStep<Steps::SwipeSlotMachineItemsTutorialStep>(steps, "SwipeSlotMachineItemsTutorialStep", o,
                                                                  kSwipeItemsMessage);
  swipe->slotMachineManager = parts.machine;
  swipe->coinsParticleSystem = parts.machine->coinsParticles;
  swipe->animatedFingerAnimator = o.fingerAnimator;
  // The spin button is kept once more for the booster step, which names no parts of its own to
  // lift.
  swipe->frontTransformsToStay = {machine.spin->Object().Handle()};
  swipe->spinButton = machine.spin;
  // May be null when the machine has no shop button.
  swipe->shopButton = machine.shop;
  swipe->boosterButtonTransform = parts.boosterButton->Handle();

  auto* booster = AddStep<Steps::SpinSlotMachineForBoosterTutorialStep>(steps, "SpinSlotMachineForBoosterTutorialStep",
                                                                        o, kBoosterMessage);
  booster->spinButton = machine.spin;
  booster->slotMachineManager = parts.machine;
  booster->coinsParticleSystem = parts.machine->coinsParticles;
  booster->bottomBarGreyOut = o.bottomBarGreyOut->Handle();

  auto* close = AddStep<Steps::CloseSlotMachineTutorialStep>(steps, "CloseSlotMachineTutorialStep", o, kCloseMessage);
  close->closeButton = machine.close;
  close->transformsToFront = {machine.close->Object().Handle()};
  close->fingerOffset = kButtonFingerOffset;
  close->animatedFingerTransform = o.finger->Handle();
  close->shopButton = machine.shop;
  close->boosterButtonTransform = parts.boosterButton->Handle();

  auto* finished = AddStep<Steps::FinishedTutorialStep>(steps, "FinishedTutorialStep", o, kFinishedMessage);
  finished->gameBoard = parts.board;
  finished->openButton = machine.open;

  // Handed over as it comes: if the scene sets no test, the manager never stops early.
  o.manager->levelOver = parts.levelOver;
  for (engine::Component* button :
       std::initializer_list<engine::Component*>{machine.open, machine.spin, machine.close, machine.shop}) {
    // Only the shop button can be null at this point; the other three were checked before the
    // overlay was built.
    if (button != nullptr) o.manager->lessonButtons.push_back(button->Object().Handle());
  }
  // Added separately because it is already a scene object; StopEarly looks for the button inside
  // it.
  o.manager->lessonButtons.push_back(parts.boosterButton->Handle());
  return o.manager;
}

}  // namespace Tutorial
