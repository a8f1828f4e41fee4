/*
 * Runs the first-play lessons over level 1 from the board's GameStarted event to the normal game
 * again. StartTutorial checks its conditions, hooks the reels so their tiles are lifted, and
 * rebuilds the machine; when the grey-out has faded in, the message box slides in and step 0
 * begins. A step's hand-over callback advances currentStep and starts the next one, until the
 * index runs past the list and TutorialFinished undoes the hooks. StopEarly cuts this short from
 * Update when the level ends, and stopped_ then blocks any further start. Callbacks hold weak
 * references, because tweens and slots can outlast the component.
 */
#include "game/tutorial/tutorial_manager.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/tween.h"
#include "engine/physics/collider.h"
#include "engine/render/sprite_renderer.h"
#include "engine/storage/prefs.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_tweens.h"
#include "game/board/game_board.h"
#include "game/board/tile.h"
#include "game/core/animated_button.h"
#include "game/core/pref_keys.h"
#include "game/core/puzzle_match_manager.h"
#include "game/core/spins_system.h"
#include "game/slotmachine/slot_machine_manager.h"
#include "game/slotmachine/slot_machine_slot.h"
#include "game/tutorial/tutorial_level_check.h"

namespace Tutorial {

using Tessel::Game::Common::GameBoard;
using Tessel::Game::Common::PuzzleMatchManager;
using SlotMachine::SlotMachineManager;
using SlotMachine::Configuration::SlotMachineSlot;

// --- TutorialTileData ----------------------------------------------------------------

TutorialTileData::TutorialTileData(engine::SceneObject* tile) {
  // With no tile, or no renderer below, the SpriteRenderer reference stays empty and Reset has
  // nothing to do.
  if (tile == nullptr) return;
  Tile = tile->Handle();
  Transform = tile->Handle();
  engine::SpriteRenderer* renderer = tile->GetComponent<engine::SpriteRenderer>();
  // The sprite may sit on a child, so the tile's own object is tried first and its children after.
  if (renderer == nullptr) renderer = tile->GetComponentInChildren<engine::SpriteRenderer>();
  SpriteRenderer = renderer;
  if (renderer == nullptr) return;
  // The old sorting has to be saved before it is overwritten below, since Reset has no other
  // source for it.
  SortingLayer = renderer->sortingLayerName;
  OrderInLayer = renderer->sortingOrder;
  renderer->sortingLayerName = kLiftedSortingLayer;
  renderer->sortingOrder = kLiftedTileOrder;
  // Our world has no depth: the sorting alone puts the tile over the grey-out.
}

// Can run after the tile was destroyed, when the reference yields null, and more than once, as it
// writes the same saved values each time.
void TutorialTileData::Reset() {
  engine::SpriteRenderer* renderer = SpriteRenderer.Get();
  if (renderer == nullptr) return;
  renderer->sortingLayerName = SortingLayer;
  renderer->sortingOrder = OrderInLayer;
}

// --- TutorialManager -------------------------------------------------------------------

void TutorialManager::Awake() {
  // The finger object is derived from its rectangle here; ShowAnimatedFinger works on this handle
  // and does nothing while it is empty.
  if (engine::RectTransform* finger = animatedFingerRectTransform.Get()) {
    animatedFinger = finger->Object().Handle();
    finger->Object().SetActive(false);
  }
  // Running() reads this active flag, so the overlay has to start inactive for the tutorial to
  // count as not running.
  if (engine::SceneObject* root = content.Get()) root->SetActive(false);
  if (GameBoard* board = gameBoard.Get()) {
    engine::Ref<TutorialManager> self(this);
    gameStartedToken_ = board->GameStarted.Subscribe([self] {
      if (TutorialManager* m = self.Get()) m->StartTutorial();
    });
  }
}

void TutorialManager::Update() {
  // stopped_ matters here because the overlay stays active, and Running() true, for the half
  // second in which the message box slides out.
  if (!stopped_ && levelOver && Running() && levelOver()) StopEarly();
}

// Sets stopped_ before anything else, so a hand-over raised while the step is abandoned cannot
// start the next one. The steps go before TutorialFinished rebuilds the machine.
void TutorialManager::StopEarly() {
  if (stopped_) return;
  stopped_ = true;
  // currentStep equals steps.size() once the last step has handed over, so the index is checked
  // before use.
  if (currentStep >= 0 && currentStep < static_cast<int>(steps.size())) {
    if (TutorialStepBase* step = steps[static_cast<std::size_t>(currentStep)].Get()) step->Abandon();
  }
  // With them go the handlers they left on the board and the machine.
  for (const engine::Ref<TutorialStepBase>& ref : steps) {
    if (TutorialStepBase* step = ref.Get()) step->Object().Destroy();
  }
  for (const engine::ObjectHandle& handle : lessonButtons) {
    engine::SceneObject* part = handle.Get();
    if (part == nullptr) continue;
    // A lesson may have disabled either kind of button, and on an inactive child too, so both are
    // looked up and switched on.
    if (auto* button = part->GetComponentInChildren<engine::Button>(true)) button->interactable = true;
    if (Tessel::Core::AnimatedButton* button = FirstAnimatedButton(part)) button->interactable = true;
  }
  if (engine::SceneObject* finger = animatedFinger.Get()) finger->SetActive(false);
  // Out of the pointer's way now, not when the fades end.
  if (engine::Image* image = greyOut.Get()) {
    // A fade still running would go on changing the image, so it is ended before the object is
    // switched off.
    engine::Tweens::KillTarget(&image->Object());
    image->Object().SetActive(false);
  }
  TutorialFinished();
}

void TutorialManager::OnDestroy() {
  // Token 0 means Awake never subscribed; the board may also have been destroyed first.
  if (GameBoard* board = gameBoard.Get(); board != nullptr && gameStartedToken_ != 0) {
    board->GameStarted.Unsubscribe(gameStartedToken_);
  }
  gameStartedToken_ = 0;
}

bool TutorialManager::TutorialPlayed() const {
  return engine::Prefs::GetInt(Tessel::Game::Common::PrefKeys::kTutorialPlayed) == 1;
}

bool TutorialManager::Running() const {
  const engine::SceneObject* root = content.Get();
  return root != nullptr && root->ActiveSelf();
}

// Everything that can refuse the start comes before the first change, so a refused tutorial leaves
// spins, reels and overlay as they were.
void TutorialManager::StartTutorial() {
  PuzzleMatchManager* root = PuzzleMatchManager::instance;
  if (root == nullptr || root->lastSelectedLevel != 1 || TutorialPlayed() || stopped_) return;
  GameBoard* board = gameBoard.Get();
  SlotMachineManager* machine = slotMachineManager.Get();
  if (board == nullptr || machine == nullptr || board->level == nullptr) {
    engine::LogError("TutorialManager: no board or slot machine; the tutorial does not start");
    return;
  }
  // A level whose machine cannot pay the lessons would stop halfway: refuse it
  // before anything changes.
  if (const std::vector<std::string> faults = CheckTutorialSlotTiles(machine->PossibleTiles()); !faults.empty()) {
    for (const std::string& fault : faults) engine::LogError("TutorialManager: " + fault);
    return;
  }

  // Not clamped: a balance above the maximum comes down to it as well.
  if (SlotMachine::Spins::SpinsSystem* spins = root->spinsSystem) {
    // Buys the difference: if the maximum were 10, a balance of 4 would buy 6 and a balance of 12
    // would buy -2.
    spins->BuySpins(PuzzleMatchManager::Config().slotMachineMaxSpins - spins->CurrentSpins());
  }

  machine->Reset();
  tileDatas.clear();
  engine::Ref<TutorialManager> self(this);
  for (const engine::Ref<SlotMachineSlot>& ref : machine->Slots()) {
    SlotMachineSlot* slot = ref.Get();
    if (slot == nullptr) continue;
    // back() needs at least one entry, hence the test; a slot without tiles keeps its usual top
    // position.
    if (!slot->SlotTileDatas().empty()) slot->SetTopPositionOverride(slot->SlotTileDatas().back()->Position);
    // Constructing the data is what lifts the tile, so storing it in tileDatas both raises the
    // sprite and remembers how to lower it.
    slot->SetCreateTileExtraHandling([self](Tessel::Game::Common::Tile* tile) {
      TutorialManager* m = self.Get();
      if (m == nullptr || tile == nullptr) return;
      m->tileDatas.push_back(std::make_shared<TutorialTileData>(&tile->Object()));
    });
    // A tile leaving the reel gets its own sorting back before its entry is erased; after that
    // nothing would know the old layer and order. A tile with no entry is left alone.
    slot->SetReturnTileExtraHandling([self](Tessel::Game::Common::Tile* tile) {
      TutorialManager* m = self.Get();
      if (m == nullptr || tile == nullptr) return;
      const engine::SceneObject* object = &tile->Object();
      auto it = std::find_if(m->tileDatas.begin(), m->tileDatas.end(),
                             [object](const auto& d) { return d->Tile.Get() == object; });
      if (it == m->tileDatas.end()) return;
      (*it)->Reset();
      m->tileDatas.erase(it);
    });
  }
  // Has to follow the hooks: tiles made before they were set would stay under the grey-out.
  RebuildSlotMachine();

  if (engine::SceneObject* overlay = content.Get()) overlay->SetActive(true);
  // The overlay is active from here on but the box has no place until the grey-out has faded in,
  // so it waits far off screen.
  if (engine::RectTransform* box = messageBox.Get()) box->anchoredPosition = {10000.0f, 10000.0f};
  ShowGreyOut(
      true,
      [self] {
        if (TutorialManager* m = self.Get()) {
          // ShowMessageBox empties the text field at once, so it must come before the step: the
          // other way round it would wipe a message the step had just set. The slide and the step
          // then run side by side.
          m->ShowMessageBox(true, nullptr);
          m->ShowTutorialStep(0, std::nullopt);
        }
      },
      true);
}

// Used twice with opposite effect: StartTutorial calls it with the slot hooks set,
// TutorialFinished after clearing them.
void TutorialManager::RebuildSlotMachine() {
  GameBoard* board = gameBoard.Get();
  SlotMachineManager* machine = slotMachineManager.Get();
  if (board == nullptr || machine == nullptr || board->level == nullptr) return;
  machine->Init(board->level->goals, board->level->availableBoosters, board);
}

void TutorialManager::ShowTutorialStep(int stepIndex, std::optional<TutorialStepBase::FrontParts> frontPartsToReUse) {
  if (stopped_) return;
  // Running past the end is the normal finish: with eight steps, the hand-over of step 7 asks for
  // step 8 and lands here.
  if (stepIndex < 0 || stepIndex >= static_cast<int>(steps.size())) {
    TutorialFinished();
    return;
  }
  if (engine::SceneObject* overlay = content.Get()) overlay->SetActive(true);
  TutorialStepBase* step = steps[static_cast<std::size_t>(stepIndex)].Get();
  // A destroyed step ends the tutorial instead of being skipped, since a later lesson may build on
  // what it would have left.
  if (step == nullptr) {
    engine::LogError("TutorialManager: step " + std::to_string(stepIndex) + " is gone; the tutorial ends");
    TutorialFinished();
    return;
  }
  engine::Ref<TutorialManager> self(this);
  step->StartStep(
      [self](const std::optional<TutorialStepBase::FrontParts>& frontPartsToKeep) {
        if (TutorialManager* m = self.Get()) {
          // Listeners get the index of the step that ended: when step 2 hands over they see 2,
          // then currentStep becomes 3 and step 3 starts. If a listener stops the tutorial,
          // ShowTutorialStep returns at once.
          m->StepHandedOver.Raise(m->currentStep);
          ++m->currentStep;
          m->ShowTutorialStep(m->currentStep, frontPartsToKeep);
        }
      },
      this, std::move(frontPartsToReUse));
}

// Reached after the last step, from a missing step and from StopEarly. It does not store the
// played flag; that is left to TutorialFinshed.
void TutorialManager::TutorialFinished() {
  for (const auto& data : tileDatas) data->Reset();
  if (SlotMachineManager* machine = slotMachineManager.Get()) {
    for (const engine::Ref<SlotMachineSlot>& ref : machine->Slots()) {
      SlotMachineSlot* slot = ref.Get();
      if (slot == nullptr) continue;
      // The hooks go before the machine is reset and rebuilt, otherwise the tiles for normal play
      // would be lifted as well.
      slot->SetCreateTileExtraHandling(nullptr);
      slot->SetReturnTileExtraHandling(nullptr);
      slot->SetExplosionExtraHandling(nullptr);
      slot->SetTopPositionOverride(std::nullopt);
    }
    machine->Reset();
    RebuildSlotMachine();
  }
  tileDatas.clear();
  engine::Ref<TutorialManager> self(this);
  // The overlay is switched off only when the box has left, because the box is part of it and
  // would vanish in mid-slide.
  ShowMessageBox(false, [self] {
    if (TutorialManager* m = self.Get()) {
      if (engine::SceneObject* overlay = m->content.Get()) overlay->SetActive(false);
    }
  });
}

void TutorialManager::TutorialFinshed() {
  engine::Prefs::SetInt(Tessel::Game::Common::PrefKeys::kTutorialPlayed, 1);
  engine::Prefs::SaveSoon();
}

void TutorialManager::SetMessageBoxText(const std::string& text) {
  engine::Text* field = messageBoxTextField.Get();
  if (field == nullptr) return;
  // An empty field has nothing to fade out, so the first message appears at once and rides in with
  // the box. Later ones take 0.6 s: 0.3 s out, the swap while invisible, 0.3 s in.
  if (field->text.empty()) {
    field->text = text;
    return;
  }
  engine::Ref<engine::Text> ref(field);
  engine::Tweens::Fade(field, &field->Object(), 0.0f, kFadeTime).OnComplete([ref, text] {
    if (engine::Text* f = ref.Get()) {
      f->text = text;
      engine::Tweens::Fade(f, &f->Object(), 1.0f, kFadeTime);
    }
  });
}

void TutorialManager::ShowGreyOut(bool show, std::function<void()> callback, bool deactivate) {
  engine::Image* image = greyOut.Get();
  // Without an image the callback still runs, at once, because the start of step 0 hangs on it.
  if (image == nullptr) {
    if (callback) callback();
    return;
  }
  engine::SceneObject* object = &image->Object();
  // Ends an earlier fade so that two tweens do not write the same alpha in turn.
  engine::Tweens::KillTarget(object);
  if (show) {
    object->SetActive(true);
    image->SetAlpha(0.0f);
    engine::Tweens::Fade(image, object, kGreyOutAlpha, kFadeTime).OnComplete([callback = std::move(callback)] {
      if (callback) callback();
    });
    return;
  }
  const engine::ObjectHandle handle = object->Handle();
  // The deactivate argument counts only here, when hiding; the object is reached through a handle
  // since it may be gone when the fade ends.
  engine::Tweens::Fade(image, object, 0.0f, kFadeTime).OnComplete([handle, deactivate, callback = std::move(callback)] {
    if (deactivate) {
      if (engine::SceneObject* o = handle.Get()) o->SetActive(false);
    }
    if (callback) callback();
  });
}

// Moves first and shows second, so a hidden finger grows at its new place; one already visible
// simply jumps there.
void TutorialManager::SetAnimatedFingerPosition(engine::Vec2 position) {
  if (engine::RectTransform* finger = animatedFingerRectTransform.Get()) finger->anchoredPosition = position;
  ShowAnimatedFinger(true);
}

void TutorialManager::ShowAnimatedFinger(bool show) {
  engine::SceneObject* finger = animatedFinger.Get();
  if (finger == nullptr) return;
  if (show) {
    // An active finger is left as it is, so calling this for every new position does not make it
    // pop up again.
    if (finger->ActiveSelf()) return;
    engine::Tweens::KillTarget(finger);
    finger->SetActive(true);
    finger->SetLocalScale(0.0f);
    engine::Tweens::Scale(finger, 1.0f, kFadeTime);
    return;
  }
  if (!finger->ActiveSelf()) return;
  const engine::ObjectHandle handle = finger->Handle();
  engine::Tweens::KillTarget(finger);
  engine::Tweens::Scale(finger, 0.0f, kFadeTime).OnComplete([handle] {
    if (engine::SceneObject* o = handle.Get()) o->SetActive(false);
  });
}

void TutorialManager::ShowMessageBox(bool show, std::function<void()> callback) {
  engine::RectTransform* box = messageBox.Get();
  engine::SceneObject* overlay = content.Get();
  if (box == nullptr || overlay == nullptr) {
    if (callback) callback();
    return;
  }
  engine::Tweens::KillTarget(&box->Object());
  if (show) {
    // Rests 200 units under the top bar's place, in the overlay's space.
    engine::Vec2 rest{};
    engine::RectTransform* space = overlay->GetComponent<engine::RectTransform>();
    if (engine::RectTransform* bar = topBar.Get(); bar != nullptr && space != nullptr) {
      // The bar's layout is brought up to date first, as its screen position is read on the next
      // line.
      bar->ApplyLayout();
      if (!space->ScreenToLocal(bar->LocalToScreen({0.0f, 0.0f}), rest)) rest = {};
    }
    rest.y -= kMessageBoxRestBelowTopBar;
    if (engine::Text* field = messageBoxTextField.Get()) field->text.clear();
    box->anchoredPosition = {rest.x, rest.y + kMessageBoxTravel};
    engine::UiTweens::AnchoredMove(box, rest, kMessageBoxMoveTime)
        .SetEase(engine::Ease::OutCubic)
        .OnComplete([callback = std::move(callback)] {
          if (callback) callback();
        });
    return;
  }
  // Measured from where the box is now, so a box caught in mid-slide leaves from there without a
  // jump.
  const engine::Vec2 away = box->anchoredPosition + engine::Vec2{0.0f, kMessageBoxTravel};
  engine::UiTweens::AnchoredMove(box, away, kMessageBoxMoveTime)
      .SetEase(engine::Ease::InCubic)
      .OnComplete([callback = std::move(callback)] {
        if (callback) callback();
      });
}

// --- BoxCollider2DRectTransformAdjuster ---------------------------------------------------

void BoxCollider2DRectTransformAdjuster::Update() {
  engine::RectTransform* rect = rectTransform.Get();
  engine::BoxCollider2D* collider = boxCollider2D.Get();
  if (rect == nullptr || collider == nullptr) return;
  const engine::Vec2 size = rect->Size();
  // The stored size is empty at first, so the first update with both parts present always writes
  // the collider.
  if (currentSizeDelta.has_value() && *currentSizeDelta == size) return;
  currentSizeDelta = size;
  collider->size = size;
}

}  // namespace Tutorial
