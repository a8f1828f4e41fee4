// The five steps that walk the player through the slot machine.
#include <algorithm>

#include "engine/anim/animator.h"
#include "engine/anim/particle_system.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/ui/button.h"
#include "game/board/level.h"
#include "game/board/tile.h"
#include "game/core/animated_button.h"
#include "game/slotmachine/slot_machine_manager.h"
#include "game/slotmachine/slot_machine_slot.h"
#include "game/tutorial/tutorial_steps.h"

namespace Tutorial::Steps {

using SlotMachine::SlotMachineManager;
using SlotMachine::Configuration::SlotMachineSlot;
using Tessel::Game::Common::BoosterType;
using Tessel::Game::Common::CandyTile;
using Tessel::Game::Common::CandyType;

namespace {

// Returns the first entry, in the machine's own order, whose tile satisfies pred; entries without
// a tile are passed over. When none fits it returns null, the same value HideTutorialParts passes
// to clear the winning-tile override.
template <typename Pred>
SlotMachine::LevelTileRef FirstPossibleTile(const SlotMachineManager& machine, Pred pred, const char* what) {
  for (const auto& entry : machine.PossibleTiles()) {
    if (entry.Tile && pred(*entry.Tile)) return entry.Tile;
  }
  // The level check refuses such a machine; if one gets here the spin draws freely.
  engine::LogError(std::string("Tutorial: the slot machine has no ") + what + " to force");
  return nullptr;
}

// Only a candy fixed to blue counts: other kinds of tile fail the cast, and candies of any other
// type fail the comparison. CheckTutorialSlotTiles applies the same test to the level data, so the
// two must change together.
SlotMachine::LevelTileRef BlueCandyTile(const SlotMachineManager& machine) {
  return FirstPossibleTile(
      machine,
      [](const Tessel::Game::Common::LevelTile& t) {
        const auto* candy = dynamic_cast<const CandyTile*>(&t);
        return candy != nullptr && candy->type == CandyType::BlueCandy;
      },
      "blue candy");
}

// Matches the lollipop test in CheckTutorialSlotTiles; a change to one needs the same change in
// the other.
SlotMachine::LevelTileRef LollipopTile(const SlotMachineManager& machine) {
  return FirstPossibleTile(
      machine,
      [](const Tessel::Game::Common::LevelTile& t) {
        const auto* booster = dynamic_cast<const SlotMachine::Tiles::BoosterLevelTile*>(&t);
        return booster != nullptr && booster->BoosterType == BoosterType::Lollipop;
      },
      "lollipop booster");
}

void SetInteractable(const engine::Ref<engine::Button>& button, bool value) {
  if (engine::Button* b = button.Get()) b->interactable = value;
}

// Sets the rotation outright instead of adding to it, so a call with 0 undoes any earlier tilt.
void Tilt(const engine::ObjectHandle& finger, float degrees) {
  if (engine::SceneObject* f = finger.Get()) f->SetLocalRotation(degrees);
}

// Unsubscribes `token` from `event` and clears it.
template <typename Event>
void Drop(Event* event, engine::EventToken& token) {
  // A null event means that its owner is gone. The token is cleared even then, which lets the
  // steps call this both in their handlers and in OnDestroy without unsubscribing twice.
  if (event != nullptr && token != 0) event->Unsubscribe(token);
  token = 0;
}

}  // namespace

// --- OpenSlotMachineTutorialStep ------------------------------------------------------------

void OpenSlotMachineTutorialStep::ShowTutorialParts() {
  // The callbacks capture a Ref instead of this, so a click that arrives after the step is
  // destroyed finds null and does nothing. The other steps follow the same pattern.
  engine::Ref<OpenSlotMachineTutorialStep> self(this);
  if (engine::Button* open = openButton.Get()) {
    clickToken_ = open->onClick.Subscribe([self] {
      if (OpenSlotMachineTutorialStep* s = self.Get()) s->OnOpenSlotMachine();
    });
    animatedFingerPosition = FrontSpaceOfInterface(&open->Object()) + fingerOffset;
  }
  TutorialStepBase::ShowTutorialParts();
  Tilt(animatedFingerTransform, kFingerTilt);
}

// Starts a chain in which each link is launched by the callback of the one before: grey-out off, a
// pause in GreyOutAgainAfterPause, grey-out on, EndStep. The click is dropped first, so a second
// tap cannot start the chain again. Without a manager the chain stops here and the step is not
// ended.
void OpenSlotMachineTutorialStep::OnOpenSlotMachine() {
  Drop(openButton.Get() != nullptr ? &openButton.Get()->onClick : nullptr, clickToken_);
  TutorialManager* manager = tutorialManager.Get();
  if (manager == nullptr) return;
  manager->ShowAnimatedFinger(false);
  manager->ShowMessageBox(false, nullptr);
  engine::Ref<OpenSlotMachineTutorialStep> self(this);
  manager->ShowGreyOut(
      false,
      [self] {
        if (OpenSlotMachineTutorialStep* s = self.Get()) s->StartTask(s->GreyOutAgainAfterPause());
      },
      false);
}

engine::Task<> OpenSlotMachineTutorialStep::GreyOutAgainAfterPause() {
  // The machine slides in in the light, then the grey-out comes back over it.
  co_await engine::WaitSeconds(kPauseWhileOpening);
  TutorialManager* manager = tutorialManager.Get();
  if (manager == nullptr) co_return;
  engine::Ref<OpenSlotMachineTutorialStep> self(this);
  manager->ShowGreyOut(
      true,
      [self] {
        if (OpenSlotMachineTutorialStep* s = self.Get()) s->EndStep(std::nullopt);
      },
      true);
}

void OpenSlotMachineTutorialStep::HideTutorialParts(std::optional<FrontParts>& frontPartsToReUse) {
  // Straightens the finger so that the tilt does not carry over into a step that shows it upright.
  Tilt(animatedFingerTransform, 0.0f);
  TutorialStepBase::HideTutorialParts(frontPartsToReUse);
}

// Needed when the step is destroyed before the click; afterwards the token is 0 and this does
// nothing.
void OpenSlotMachineTutorialStep::OnDestroy() {
  Drop(openButton.Get() != nullptr ? &openButton.Get()->onClick : nullptr, clickToken_);
}

// --- SpinSlotMachineTutorialStep -------------------------------------------------------------

void SpinSlotMachineTutorialStep::ShowTutorialParts() {
  // The opening step hid the message box on its click, so it has to be shown again here.
  if (TutorialManager* manager = tutorialManager.Get()) manager->ShowMessageBox(true, nullptr);
  engine::Ref<SpinSlotMachineTutorialStep> self(this);
  if (engine::Button* spin = spinButton.Get()) {
    clickToken_ = spin->onClick.Subscribe([self] {
      if (SpinSlotMachineTutorialStep* s = self.Get()) s->OnSpinSlotMachine();
    });
    animatedFingerPosition = FrontSpaceOfInterface(&spin->Object());
  }
  if (SlotMachineManager* machine = slotMachineManager.Get()) {
    // Fixes the outcome of the coming spin before the player can press the button: blue candies
    // win, but one reel, given by kSwipeResultSlotIndex, stops off the line and has to be swiped
    // into place. The overrides last until HideTutorialParts.
    machine->SetWinningTileOverride(BlueCandyTile(*machine));
    machine->SetIsSwipeResultOverride(true);
    machine->SetSwipeResultSlotIndexOverride(kSwipeResultSlotIndex);
    machine->SetSwipeResultTopOverride(false);
  }
  // The booster button is lifted to the front to be seen, not pressed. It stays blocked through
  // the following steps until CloseSlotMachineTutorialStep hides its parts.
  if (Tessel::Core::AnimatedButton* booster = FirstAnimatedButton(boosterButtonTransform.Get())) {
    booster->interactable = false;
  }
  // Lifted outside the step's own parts, so it stays up for the next steps.
  if (engine::SceneObject* booster = boosterButtonTransform.Get()) {
    boosterButtonFrontPartData = BringToFront(booster, safeAreaTransform.Get());
  }
  TutorialStepBase::ShowTutorialParts();
  // Left on when this step hides; SpinSlotMachineForBoosterTutorialStep turns it off when it is
  // done.
  if (engine::SceneObject* dim = bottomBarGreyOut.Get()) dim->SetActive(true);
}

void SpinSlotMachineTutorialStep::OnSpinSlotMachine() {
  Drop(spinButton.Get() != nullptr ? &spinButton.Get()->onClick : nullptr, clickToken_);
  if (TutorialManager* manager = tutorialManager.Get()) manager->ShowAnimatedFinger(false);
  if (SlotMachineManager* machine = slotMachineManager.Get()) {
    engine::Ref<SpinSlotMachineTutorialStep> self(this);
    // The forced result pays nothing until the swipe, so the end of the spin is reported by this
    // event and not by the reward events the later steps use.
    spinToken_ = machine->SpinWithoutRewardFinished.Subscribe([self] {
      if (SpinSlotMachineTutorialStep* s = self.Get()) s->SpinFinished();
    });
  }
}

void SpinSlotMachineTutorialStep::SpinFinished() {
  Drop(slotMachineManager.Get() != nullptr ? &slotMachineManager.Get()->SpinWithoutRewardFinished : nullptr,
       spinToken_);
  // Blocked before the step ends, so the player cannot spin away the result that the next step
  // wants swiped.
  SetInteractable(spinButton, false);
  // Hands on the records of the parts that stay in front, so the next step can take them over
  // while they are still lifted.
  EndStep(RecordsOf(transformsToFrontDatas, frontTransformsToStay));
}

void SpinSlotMachineTutorialStep::HideTutorialParts(std::optional<FrontParts>& frontPartsToReUse) {
  if (SlotMachineManager* machine = slotMachineManager.Get()) {
    // The overrides must not outlive the lesson. The last three are cleared with nullopt and not
    // false, because false is itself a forced value: the booster step uses it to demand a win
    // without a swipe.
    machine->SetWinningTileOverride(nullptr);
    machine->SetIsSwipeResultOverride(std::nullopt);
    machine->SetSwipeResultTopOverride(std::nullopt);
    machine->SetSwipeResultSlotIndexOverride(std::nullopt);
  }
  // The booster button was lifted outside the step's own parts, so its record is added by hand,
  // creating the list if there is none. This has to come before the base call, which receives the
  // list.
  if (boosterButtonFrontPartData) {
    if (!frontPartsToReUse) frontPartsToReUse.emplace();
    frontPartsToReUse->push_back(boosterButtonFrontPartData);
  }
  TutorialStepBase::HideTutorialParts(frontPartsToReUse);
}

// The step may be destroyed before the click or during the spin, so both tokens are dropped; one
// that is not in use is 0 and is skipped.
void SpinSlotMachineTutorialStep::OnDestroy() {
  Drop(spinButton.Get() != nullptr ? &spinButton.Get()->onClick : nullptr, clickToken_);
  Drop(slotMachineManager.Get() != nullptr ? &slotMachineManager.Get()->SpinWithoutRewardFinished : nullptr,
       spinToken_);
}

// --- SwipeSlotMachineItemsTutorialStep --------------------------------------------------------

void SwipeSlotMachineItemsTutorialStep::ShowTutorialParts() {
  // Looks for the booster button's record among those handed on by the previous step, comparing
  // transforms. It stays null if none was handed on; otherwise HideTutorialParts passes it on once
  // more.
  boosterButtonFrontPartData = nullptr;
  if (previousStepTransformsToFrontDatas) {
    for (const auto& d : *previousStepTransformsToFrontDatas) {
      if (d && d->Transform == boosterButtonTransform) {
        boosterButtonFrontPartData = d;
        break;
      }
    }
  }
  // Leaves the swipe as the way forward. The spin button comes back in the booster step's
  // ShowTutorialParts, the shop button when the closing step hides.
  SetInteractable(spinButton, false);
  SetInteractable(shopButton, false);
  SlotMachineManager* machine = slotMachineManager.Get();
  engine::Ref<SwipeSlotMachineItemsTutorialStep> self(this);
  if (machine != nullptr) {
    // The start of the payout is taken as the sign that the swipe has completed the line; the drag
    // itself is not watched.
    startedToken_ = machine->RewardsEarningStarted.Subscribe([self] {
      if (SwipeSlotMachineItemsTutorialStep* s = self.Get()) s->RewardsEarningStarted();
    });
    // The last reel's last slot entry: where the off-line tile is dragged from.
    if (!machine->Slots().empty()) {
      // Any link may be missing: no reels, a reel that is gone, no entries, or an entry without a
      // tile. The finger position is then left as it was.
      if (const SlotMachineSlot* last = machine->Slots().back().Get();
          last != nullptr && !last->SlotTileDatas().empty()) {
        if (const auto* tile = last->SlotTileDatas().back()->CurrentTile.Get()) {
          animatedFingerPosition = FrontSpaceOfWorld(tile->Object().Position());
        }
      }
    }
  }
  TutorialStepBase::ShowTutorialParts();
  if (engine::Animator* animator = animatedFingerAnimator.Get()) animator->SetBool(SwipeUpAnimatorBool, true);
  // Emptied before the reels get their handlers, so the list holds only bursts of this showing.
  explosionParticleSystemDatas.clear();
  if (machine != nullptr) {
    for (const auto& ref : machine->Slots()) {
      if (SlotMachineSlot* slot = ref.Get()) {
        slot->SetExplosionExtraHandling([self](engine::SceneObject* effect) {
          if (SwipeSlotMachineItemsTutorialStep* s = self.Get()) s->OnExplosion(effect);
        });
      }
    }
  }
}

// Moves a reel's burst to the lifted layer, where it can be seen over the grey-out. The former
// layer and order are stored first, because HideTutorialParts has to put them back: effects come
// from a pool and would otherwise keep the lifted sorting in later use.
void SwipeSlotMachineItemsTutorialStep::OnExplosion(engine::SceneObject* effect) {
  if (effect == nullptr) return;
  std::vector<engine::ParticleSystem*> renderers;
  if (auto* own = effect->GetComponent<engine::ParticleSystem>()) renderers.push_back(own);
  std::vector<engine::ParticleSystem*> below;
  effect->GetComponentsInChildren<engine::ParticleSystem>(below, true);
  for (engine::ParticleSystem* p : below) {
    // The search below may also return the effect's own system, so each one is added once. A
    // system listed twice would be stored first with its real layer and then with the lifted one,
    // and restoring in that order would leave it lifted.
    if (std::find(renderers.begin(), renderers.end(), p) == renderers.end()) renderers.push_back(p);
  }
  for (engine::ParticleSystem* p : renderers) {
    explosionParticleSystemDatas.push_back(
        {engine::Ref<engine::SortedRenderer>(p), p->sortingLayerName, p->sortingOrder});
    // One above the lifted tiles, so the burst shows over them and the grey-out.
    p->sortingLayerName = kLiftedSortingLayer;
    p->sortingOrder = kLiftedExplosionOrder;
  }
}

// Second stage of the step: the swipe is done, so the finger goes and the coins play. The end of
// the payout is listened for only from here, after its start has been seen.
void SwipeSlotMachineItemsTutorialStep::RewardsEarningStarted() {
  SlotMachineManager* machine = slotMachineManager.Get();
  Drop(machine != nullptr ? &machine->RewardsEarningStarted : nullptr, startedToken_);
  if (TutorialManager* manager = tutorialManager.Get()) manager->ShowAnimatedFinger(false);
  if (engine::ParticleSystem* coins = coinsParticleSystem.Get()) coins->Play();
  if (machine != nullptr) {
    engine::Ref<SwipeSlotMachineItemsTutorialStep> self(this);
    finishedToken_ = machine->RewardsEarningFinished.Subscribe([self] {
      if (SwipeSlotMachineItemsTutorialStep* s = self.Get()) s->OnRewardsEarningFinished();
    });
  }
}

void SwipeSlotMachineItemsTutorialStep::OnRewardsEarningFinished() {
  Drop(slotMachineManager.Get() != nullptr ? &slotMachineManager.Get()->RewardsEarningFinished : nullptr,
       finishedToken_);
  // Keeps the button blocked until the booster step has set up its own forced win and enables it.
  SetInteractable(spinButton, false);
  EndStep(RecordsOf(transformsToFrontDatas, frontTransformsToStay));
}

void SwipeSlotMachineItemsTutorialStep::HideTutorialParts(std::optional<FrontParts>& frontPartsToReUse) {
  if (SlotMachineManager* machine = slotMachineManager.Get()) {
    for (const auto& ref : machine->Slots()) {
      // The handlers go first, so no further burst can be lifted and recorded once the sorting
      // below has been restored and the list emptied.
      if (SlotMachineSlot* slot = ref.Get()) slot->SetExplosionExtraHandling(nullptr);
    }
  }
  for (const ExplosionParticleSystemData& d : explosionParticleSystemDatas) {
    // A burst destroyed in the meantime has nothing to restore and is skipped.
    if (engine::SortedRenderer* r = d.Renderer.Get()) {
      r->sortingLayerName = d.SortingLayerName;
      r->sortingOrder = d.SortingOrder;
    }
  }
  explosionParticleSystemDatas.clear();
  if (engine::Animator* animator = animatedFingerAnimator.Get()) animator->SetBool(SwipeUpAnimatorBool, false);
  // May hold the booster record twice now; putting it back twice is the same as once.
  if (boosterButtonFrontPartData) {
    if (!frontPartsToReUse) frontPartsToReUse.emplace();
    frontPartsToReUse->push_back(boosterButtonFrontPartData);
  }
  TutorialStepBase::HideTutorialParts(frontPartsToReUse);
}

// Covers destruction before the swipe as well as during the payout; at most one of the two tokens
// is set at a time.
void SwipeSlotMachineItemsTutorialStep::OnDestroy() {
  SlotMachineManager* machine = slotMachineManager.Get();
  Drop(machine != nullptr ? &machine->RewardsEarningStarted : nullptr, startedToken_);
  Drop(machine != nullptr ? &machine->RewardsEarningFinished : nullptr, finishedToken_);
}

// --- SpinSlotMachineForBoosterTutorialStep ------------------------------------------------------

void SpinSlotMachineForBoosterTutorialStep::ShowTutorialParts() {
  engine::Ref<SpinSlotMachineForBoosterTutorialStep> self(this);
  if (engine::Button* spin = spinButton.Get()) {
    clickToken_ = spin->onClick.Subscribe([self] {
      if (SpinSlotMachineForBoosterTutorialStep* s = self.Get()) s->OnSpinSlotMachine();
    });
    animatedFingerPosition = FrontSpaceOfInterface(&spin->Object());
  }
  if (SlotMachineManager* machine = slotMachineManager.Get()) {
    machine->SetWinningTileOverride(LollipopTile(*machine));
    machine->SetIsSwipeResultOverride(false);  // paid at once
    // Subscribed before the spin, since this win is paid without a swipe and the payout follows
    // from the spin itself.
    startedToken_ = machine->RewardsEarningStarted.Subscribe([self] {
      if (SpinSlotMachineForBoosterTutorialStep* s = self.Get()) s->RewardsEarningStarted();
    });
  }
  TutorialStepBase::ShowTutorialParts();
  // Enabled last, when the forced win and the subscriptions are in place. The swipe step left the
  // button blocked, so without this line the lesson could not go on.
  SetInteractable(spinButton, true);
}

// The click only removes the finger. What moves the step forward is the machine's payout:
// RewardsEarningStarted, then OnRewardsEarningFinished, then EndAfterPause.
void SpinSlotMachineForBoosterTutorialStep::OnSpinSlotMachine() {
  Drop(spinButton.Get() != nullptr ? &spinButton.Get()->onClick : nullptr, clickToken_);
  if (TutorialManager* manager = tutorialManager.Get()) manager->ShowAnimatedFinger(false);
}

void SpinSlotMachineForBoosterTutorialStep::RewardsEarningStarted() {
  SlotMachineManager* machine = slotMachineManager.Get();
  Drop(machine != nullptr ? &machine->RewardsEarningStarted : nullptr, startedToken_);
  if (engine::ParticleSystem* coins = coinsParticleSystem.Get()) coins->Play();
  if (machine != nullptr) {
    engine::Ref<SpinSlotMachineForBoosterTutorialStep> self(this);
    finishedToken_ = machine->RewardsEarningFinished.Subscribe([self] {
      if (SpinSlotMachineForBoosterTutorialStep* s = self.Get()) s->OnRewardsEarningFinished();
    });
  }
}

void SpinSlotMachineForBoosterTutorialStep::OnRewardsEarningFinished() {
  Drop(slotMachineManager.Get() != nullptr ? &slotMachineManager.Get()->RewardsEarningFinished : nullptr,
       finishedToken_);
  // The forced lollipop win still holds during the pause, so another spin is kept out until the
  // step has ended.
  SetInteractable(spinButton, false);
  StartTask(EndAfterPause());
}

engine::Task<> SpinSlotMachineForBoosterTutorialStep::EndAfterPause() {
  co_await engine::WaitSeconds(kPauseAfterWin);
  // Unlike the two steps before it, this one hands on no front records.
  EndStep(std::nullopt);
  // Undoes the block set in OnRewardsEarningFinished and gives the button back for normal play.
  SetInteractable(spinButton, true);
}

void SpinSlotMachineForBoosterTutorialStep::HideTutorialParts(std::optional<FrontParts>& frontPartsToReUse) {
  if (SlotMachineManager* machine = slotMachineManager.Get()) {
    // Clears just the two overrides this step sets; the slot index and the top flag were already
    // cleared by the first spin step.
    machine->SetWinningTileOverride(nullptr);
    machine->SetIsSwipeResultOverride(std::nullopt);
  }
  TutorialStepBase::HideTutorialParts(frontPartsToReUse);
  if (engine::SceneObject* dim = bottomBarGreyOut.Get()) dim->SetActive(false);
}

// The step can be destroyed while waiting for the click, the payout's start or its end, so all
// three tokens are dropped.
void SpinSlotMachineForBoosterTutorialStep::OnDestroy() {
  SlotMachineManager* machine = slotMachineManager.Get();
  Drop(spinButton.Get() != nullptr ? &spinButton.Get()->onClick : nullptr, clickToken_);
  Drop(machine != nullptr ? &machine->RewardsEarningStarted : nullptr, startedToken_);
  Drop(machine != nullptr ? &machine->RewardsEarningFinished : nullptr, finishedToken_);
}

// --- CloseSlotMachineTutorialStep ----------------------------------------------------------------

void CloseSlotMachineTutorialStep::ShowTutorialParts() {
  engine::Ref<CloseSlotMachineTutorialStep> self(this);
  if (engine::Button* close = closeButton.Get()) {
    clickToken_ = close->onClick.Subscribe([self] {
      if (CloseSlotMachineTutorialStep* s = self.Get()) s->OnCloseSlotMachine();
    });
    animatedFingerPosition = FrontSpaceOfInterface(&close->Object()) + fingerOffset;
  }
  TutorialStepBase::ShowTutorialParts();
  // Uses the opening step's angle so that the finger leans the same way in both; HideTutorialParts
  // turns it back to 0.
  Tilt(animatedFingerTransform, OpenSlotMachineTutorialStep::kFingerTilt);
}

// Ends the step straight from the click. Unlike the opening step it gives ShowGreyOut no callback,
// so the end does not wait for the grey-out or for the machine to close.
void CloseSlotMachineTutorialStep::OnCloseSlotMachine() {
  Drop(closeButton.Get() != nullptr ? &closeButton.Get()->onClick : nullptr, clickToken_);
  if (TutorialManager* manager = tutorialManager.Get()) {
    manager->ShowAnimatedFinger(false);
    manager->ShowGreyOut(false, nullptr, false);
    manager->ShowMessageBox(false, nullptr);
  }
  EndStep(std::nullopt);
}

void CloseSlotMachineTutorialStep::HideTutorialParts(std::optional<FrontParts>& frontPartsToReUse) {
  Tilt(animatedFingerTransform, 0.0f);
  // Lifts the last blocks set by earlier steps: the shop button was disabled by the swipe step,
  // the booster button by the first spin step.
  SetInteractable(shopButton, true);
  TutorialStepBase::HideTutorialParts(frontPartsToReUse);
  if (Tessel::Core::AnimatedButton* booster = FirstAnimatedButton(boosterButtonTransform.Get())) {
    booster->interactable = true;
  }
}

void CloseSlotMachineTutorialStep::OnDestroy() {
  Drop(closeButton.Get() != nullptr ? &closeButton.Get()->onClick : nullptr, clickToken_);
}

}  // namespace Tutorial::Steps
