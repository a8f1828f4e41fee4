// SlotMachineManager: the reel swipe that completes a line, and the marks on
// the tiles that would complete it.
#include "engine/anim/animator.h"
#include "engine/core/world.h"
#include "engine/input/pointer.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/button.h"
#include "game/board/tile.h"
#include "game/core/sound_manager.h"
#include "game/slotmachine/slot_machine_manager.h"

namespace SlotMachine {

using namespace Tessel::Game::Common;
using Configuration::SlotTileDataRef;

namespace {

// Turns a press and drag on a reel tile into a swap with another tile of the same reel, and marks
// the tiles that would complete a line. HandleInput finds the reel entries under the pointer,
// builds the middle row the swap would leave, and hands both entries to GoodSwipe or BadSwipe. A
// winning swap changes the entries and then starts the rewards; a losing one moves the tiles out
// and back and leaves the entries as they were. isResultReady_ is the shared gate: it drops when a
// swap is tried, so a shown machine ignores the pointer while tiles move.
constexpr float kGoodSwipeTime = 0.25f;
// Time of one leg. A refused swap goes out and back, so it takes twice this, 0.4.
constexpr float kBadSwipeTime = 0.2f;

void PlayNamedSound(std::string_view name) {
  if (auto* sounds = Tessel::Core::SoundManager::instance) sounds->PlaySound(name);
}

void Trigger(const SlotTileDataRef& entry, const char* trigger) {
  if (Tile* tile = entry ? entry->CurrentTile.Get() : nullptr) tile->FireTrigger(trigger);
}

// The change is relative, so a +1 before a move and a -1 after it restore whatever order the
// sprite had.
void ChangeOrder(Tile* tile, int by) {
  if (engine::SpriteRenderer* sprite = tile != nullptr ? tile->CachedSpriteRenderer() : nullptr) {
    sprite->sortingOrder += by;
  }
}

}  // namespace

// Gathers the entries of the three rows around the middle, where Index 0 is the middle row and -1
// and 1 are its neighbours. The result runs reel by reel in the order of slots, and entries
// outside those rows are left out. The refs lead to the reels' own entries, so a change made
// through one is a change to the reel.
std::vector<SlotTileDataRef> SlotMachineManager::GetCurrentResultTileDatas() const {
  std::vector<SlotTileDataRef> entries;
  for (const auto& slot : slots) {
    const Configuration::SlotMachineSlot* reel = slot.Get();
    if (reel == nullptr) continue;
    for (const SlotTileDataRef& entry : reel->SlotTileDatas()) {
      if (entry->Index >= -1 && entry->Index <= 1) entries.push_back(entry);
    }
  }
  return entries;
}

// Matches by object identity within the three result rows, so a tile further up or down the reel
// gives null even when its collider was hit.
SlotTileDataRef SlotMachineManager::GetHittedTileData(const engine::SceneObject* tile) const {
  if (tile == nullptr) return nullptr;
  for (const SlotTileDataRef& entry : GetCurrentResultTileDatas()) {
    const Tile* current = entry->CurrentTile.Get();
    if (current != nullptr && &current->Object() == tile) return entry;
  }
  return nullptr;
}

engine::SceneObject* SlotMachineManager::PointerHit() const {
  const engine::Camera* camera = engine::Camera::Main();
  if (camera == nullptr) return nullptr;
  const engine::Vec2 world = camera->ScreenToWorld(Object().GetWorld().Input().Position());
  engine::BoxCollider2D* collider = engine::Physics2D::Raycast(world);
  return collider != nullptr ? &collider->Object() : nullptr;
}

void SlotMachineManager::HandleInput() {
  // With the panel shown and no result standing, a held selection is dropped, so a press made
  // earlier cannot turn into a swap later.
  if (isShown_ && !isResultReady_) {
    selectedTile = nullptr;
    return;
  }
  const engine::Pointer& pointer = Object().GetWorld().Input();
  if (pointer.WentDown()) {
    drag = true;
    engine::SceneObject* hit = PointerHit();
    if (hit != nullptr && hit->CompareTag("Tile")) {
      SlotTileDataRef entry = GetHittedTileData(hit);
      if (!entry) return;
      selectedTile = entry;
      Trigger(selectedTile, "Pressed");
      ClearSuggestedMatchTiles();
    }
  }
  if (pointer.WentUp()) {
    drag = false;
    if (!selectedTile) return;
    Trigger(selectedTile, "Unpressed");
  }
  // From here on the code runs on each call while the pointer is held, not just on the press,
  // which is how a drag onto a neighbour is noticed.
  if (!drag || !selectedTile) return;

  engine::SceneObject* hit = PointerHit();
  const Tile* selected = selectedTile->CurrentTile.Get();
  // Still over the pressed tile, or over nothing: the drag goes on and may reach another tile on a
  // later call.
  if (hit == nullptr || (selected != nullptr && hit == &selected->Object())) return;
  SlotTileDataRef other = GetHittedTileData(hit);
  if (!other) return;

  // Closes the gate before any tile moves. BadSwipe opens it again once the tiles are back, and
  // the branch for another reel opens it at once.
  isResultReady_ = false;
  Trigger(selectedTile, "Unpressed");
  const bool sameReel = other->Slot.Get() == selectedTile->Slot.Get();
  // The middle tiles of the other reels, and the tile that would land in the
  // middle of this one.
  std::vector<LevelTileRef> line;
  for (const SlotTileDataRef& entry : GetCurrentResultTileDatas()) {
    if (entry->Index == 0 && entry->Slot.Get() != selectedTile->Slot.Get()) line.push_back(entry->LevelTile);
  }
  // With the pressed tile in row 0 and the other in row 1, the other one lands in the middle, so
  // its LevelTile is tested. With the pressed tile in row 1 and the other in row 0, it is the
  // pressed one that lands there.
  line.push_back(other->Index != 0 ? other->LevelTile : selectedTile->LevelTile);

  if (sameReel && AreSlotResultsEqual(line)) {
    GoodSwipe(selectedTile, other);
  } else if (sameReel) {
    BadSwipe(selectedTile, other);
  } else {
    // Another reel: the player may still reach a tile of the pressed one.
    isResultReady_ = true;
  }
}

// HandleInput passes the selectedTile member itself as selected, so clearing the member also
// empties this parameter. The tiles are therefore taken out of the entries before selectedTile is
// reset.
void SlotMachineManager::GoodSwipe(const SlotTileDataRef& selected, const SlotTileDataRef& other) {
  // The entries exchange tiles (and what they are, so the rows stay true).
  std::swap(selected->CurrentTile, other->CurrentTile);
  std::swap(selected->LevelTile, other->LevelTile);
  Tile* arriving = selected->CurrentTile.Get();
  Tile* leaving = other->CurrentTile.Get();
  // With a tile object gone there is nothing to animate, but the entries have already been
  // exchanged, so the rewards start at once.
  if (arriving == nullptr || leaving == nullptr) {
    selectedTile = nullptr;
    StartRewards();
    return;
  }
  // Both positions are read before either tween starts, as each tile's target is the other's
  // starting place.
  const engine::Vec2 arrivingFrom = arriving->Object().Position();
  const engine::Vec2 leavingFrom = leaving->Object().Position();
  ChangeOrder(arriving, +1);
  // The win is paid once the tiles have changed places; a spin pressed before
  // that would run under the payout and let a second one start beside it.
  swipeExchanging_ = true;
  if (engine::Button* button = spinButton.Get()) button->interactable = false;
  engine::Ref<SlotMachineManager> self(this);
  engine::Ref<Tile> arrivingRef(arriving);
  // Both moves last equally long, so one completion stands for the pair. The refs are checked
  // again there because the manager or the tile may have been destroyed during the move.
  engine::Tweens::Move(&arriving->Object(), leavingFrom, kGoodSwipeTime).OnComplete([self, arrivingRef] {
    ChangeOrder(arrivingRef.Get(), -1);
    if (SlotMachineManager* manager = self.Get()) {
      manager->swipeExchanging_ = false;
      manager->StartRewards();
      manager->selectedTile = nullptr;
    }
  });
  engine::Tweens::Move(&leaving->Object(), arrivingFrom, kGoodSwipeTime);
}

void SlotMachineManager::BadSwipe(const SlotTileDataRef& selected, const SlotTileDataRef& other) {
  Tile* pressed = selected->CurrentTile.Get();
  Tile* target = other->CurrentTile.Get();
  // This also empties selected when it refers to the member, so both tiles are fetched above it.
  selectedTile = nullptr;
  PlayNamedSound("Error");
  if (pressed == nullptr || target == nullptr) {
    isResultReady_ = true;
    return;
  }
  const engine::Vec2 pressedAt = pressed->Object().Position();
  const engine::Vec2 targetAt = target->Object().Position();
  ChangeOrder(pressed, +1);
  engine::Ref<SlotMachineManager> self(this);
  engine::Ref<Tile> pressedRef(pressed);
  engine::Ref<Tile> targetRef(target);
  engine::Tweens::Move(&pressed->Object(), targetAt, kBadSwipeTime);
  // The return leg starts from this completion and goes to the positions saved before the first
  // move. The entries are not touched, so the reel data needs no undoing.
  engine::Tweens::Move(&target->Object(), pressedAt, kBadSwipeTime)
      .OnComplete([self, pressedRef, targetRef, pressedAt, targetAt] {
        Tile* back = pressedRef.Get();
        Tile* otherBack = targetRef.Get();
        if (back == nullptr || otherBack == nullptr) return;
        engine::Tweens::Move(&back->Object(), pressedAt, kBadSwipeTime).OnComplete([self, pressedRef, targetRef] {
          Tile* p = pressedRef.Get();
          ChangeOrder(p, -1);
          if (p != nullptr) p->Object().SetLocalRotation(0.0f);
          if (Tile* t = targetRef.Get()) t->Object().SetLocalRotation(0.0f);
          if (SlotMachineManager* manager = self.Get()) manager->isResultReady_ = true;
        });
        engine::Tweens::Move(&otherBack->Object(), targetAt, kBadSwipeTime);
      });
}

void SlotMachineManager::MarkSuggestedMatchTiles() {
  // Once a spin: in kept buffers, so steady play allocates nothing here.
  if (suggestedMatchTileDatas) spareMarks_ = std::move(*suggestedMatchTileDatas);
  spareMarks_.clear();
  suggestedMatchTileDatas.emplace(std::move(spareMarks_));
  // One list per slot, in the same order. A missing reel leaves an empty list in its place, so
  // list i still belongs to slots[i].
  markLists_.resize(slots.size());
  for (std::size_t i = 0; i < slots.size(); ++i) {
    std::vector<LevelTileRef>& list = markLists_[i];
    list.clear();
    if (const Configuration::SlotMachineSlot* reel = slots[i].Get()) {
      for (const SlotTileDataRef& entry : reel->SlotTileDatas()) list.push_back(entry->LevelTile);
    }
  }
  const bool found = FindSwipe(markLists_, markIndexes_, markLine_);
  // The lists hold no tiles between spins.
  for (std::vector<LevelTileRef>& list : markLists_) list.clear();
  if (!found) return;
  const std::vector<int>& indexes = markIndexes_;
  for (std::size_t i = 0; i < slots.size() && i < indexes.size(); ++i) {
    const Configuration::SlotMachineSlot* reel = slots[i].Get();
    if (reel == nullptr) continue;
    const auto& entries = reel->SlotTileDatas();
    // The lists were filled in entry order, so an index into list i is also an index into this
    // reel's entries. A negative index turns into a huge unsigned value and is skipped by the
    // range check below.
    const auto index = static_cast<std::size_t>(indexes[i]);
    if (index >= entries.size()) continue;
    Tile* tile = entries[index]->CurrentTile.Get();
    if (tile == nullptr) continue;
    suggestedMatchTileDatas->push_back({tile, tile->Object().LocalPosition()});
    // Enabled first: enabling an animator clears its parameters.
    if (engine::Animator* animator = tile->CachedAnimator()) {
      animator->SetEnabled(true);
      animator->SetTrigger("SuggestedMatch");
    }
  }
}

void SlotMachineManager::ClearSuggestedMatchTiles() {
  if (suggestedMatchTileDatas) {
    for (const SuggestedMatchTileData& data : *suggestedMatchTileDatas) {
      Tile* tile = data.Tile.Get();
      engine::Animator* animator = tile != nullptr ? tile->CachedAnimator() : nullptr;
      if (animator == nullptr) continue;
      animator->ResetTrigger("SuggestedMatch");
      animator->SetTrigger("Reset");
      animator->SetEnabled(false);
    }
  }
  // The vector goes back to spareMarks_ so the next marking can reuse its storage. After the reset
  // a second call finds no marks and does nothing.
  if (suggestedMatchTileDatas) {
    spareMarks_ = std::move(*suggestedMatchTileDatas);
    spareMarks_.clear();
  }
  suggestedMatchTileDatas.reset();
}

}  // namespace SlotMachine
