// SlotMachineManager: creation, layout, showing the panel, and the spin.
#include "game/slotmachine/slot_machine_manager.h"

#include <algorithm>
#include <chrono>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/render/screen.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_tweens.h"
#include "game/board/game_board.h"
#include "game/board/tile.h"
#include "game/core/coins_system.h"
#include "game/core/puzzle_match_manager.h"
#include "game/core/sound_manager.h"
#include "game/core/number_format.h"
#include "game/slotmachine/reel_window.h"
#include "game/slotmachine/spins_manager.h"
#include "game/services/safe_area.h"

namespace SlotMachine {

using namespace Tessel::Game::Common;
using Configuration::SlotMachineSlot;

namespace {

// The level's bars in canvas units: the panel keeps below the top one and
// above the bottom one.
constexpr float kBottomReserve = 500.0f;
constexpr float kTopReserve = 250.0f;
constexpr float kMaxScale = 0.9f;

void PlayNamedSound(std::string_view name) {
  if (auto* sounds = Tessel::Core::SoundManager::instance) sounds->PlaySound(name);
}

// The safe area in screen pixels with y down, as the screen gives it. The
// scene's SafeArea keeps it with y up; before its first refresh it holds
// nothing and the screen is asked instead.
engine::Rect SafeAreaFromTop(const ::Game::SafeArea* safeArea) {
  if (safeArea == nullptr) return engine::Screen::SafeArea();
  const engine::Rect up = safeArea->CurrentSafeArea();
  if (up.width <= 0.0f || up.height <= 0.0f) return engine::Screen::SafeArea();
  const auto screenHeight = static_cast<float>(engine::Screen::Height());
  // With a screen 2000 high, an area starting 60 above the bottom and 1840 tall gets the top 2000
  // - 60 - 1840 = 100.
  return {up.x, screenHeight - up.y - up.height, up.width, up.height};
}

}  // namespace

SlotMachineManager::SlotMachineManager()
    : rand(static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count())) {}

// A coins system already assigned is kept; otherwise the world is searched and then the puzzle
// manager asked, and coinsSystem may still end up empty. The buttons start as for a closed panel:
// open shown, close hidden.
void SlotMachineManager::Awake() {
  if (coinsSystem.Get() == nullptr) {
    CoinsSystem* found = Object().GetWorld().FindObjectOfType<CoinsSystem>(true);
    if (found == nullptr && PuzzleMatchManager::instance != nullptr) found = PuzzleMatchManager::instance->coinsSystem;
    coinsSystem = found;
  }
  if (engine::SceneObject* open = openButton.Get()) {
    openButtonButton = open->GetComponentInChildren<engine::Button>(true);
    open->SetActive(true);
  }
  if (engine::SceneObject* close = closeButton.Get()) {
    closeButtonButton = close->GetComponent<engine::Button>();
    close->SetActive(false);
  }
}

void SlotMachineManager::Start() {
  Layout();
  // Out of view and still until it slides in: nothing to follow meanwhile.
  if (!isShown_ && !showAnimationIsRunning) FollowWindows(false);
}

// Places each follower once before changing its resting state, so that one sent to rest stops at
// the panel's current place. Pass true while the panel moves or is shown, and false once it is
// hidden and still.
void SlotMachineManager::FollowWindows(bool keepFollowing) {
  for (const engine::Ref<WindowFollower>& ref : windowFollowers) {
    WindowFollower* follower = ref.Get();
    if (follower == nullptr) continue;
    follower->Follow();
    follower->SetResting(!keepFollowing);
  }
}

void SlotMachineManager::LateUpdate() {
  LayoutAgainIfTheScreenChanged();
  // The hint may pulse or scale a marked tile but never move it.
  if (!suggestedMatchTileDatas) return;
  for (const SuggestedMatchTileData& data : *suggestedMatchTileDatas) {
    if (Tile* tile = data.Tile.Get()) tile->Object().SetLocalPosition(data.LocalPositionToKeep);
  }
}

engine::RectTransform* SlotMachineManager::CachedRectTransform() {
  if (!cachedRectTransform_) cachedRectTransform_ = GetComponent<engine::RectTransform>();
  return cachedRectTransform_.Get();
}

bool SlotMachineManager::IsSpinning() const { return !spinTask_.IsNull() && IsTaskRunning(spinTask_); }

int SlotMachineManager::LevelNumber() {
  return PuzzleMatchManager::instance != nullptr ? PuzzleMatchManager::instance->lastSelectedLevel : 0;
}

// ---------------------------------------------------------------------------
// Layout and showing
// ---------------------------------------------------------------------------

void SlotMachineManager::Layout() {
  // Fits the machine to the canvas and the safe area. It runs from Start and again when the screen
  // changes, so values that describe the machine as built are taken only on the first pass,
  // guarded by layoutDone_.
  engine::RectTransform* own = CachedRectTransform();
  if (own == nullptr) return;
  engine::Canvas* canvas = own->RootCanvas();
  engine::RectTransform* area = backgroundCanvas.Get();
  if (area == nullptr && canvas != nullptr) area = canvas->GetRectTransform();
  if (area == nullptr) {
    engine::LogWarning("SlotMachineManager: not inside a canvas; the panel keeps its layout");
    return;
  }
  // The safe area comes in screen pixels (y down); its margins are measured in
  // canvas units like the rest, so the layout holds on any screen density.
  const float pixelsPerUnit = canvas != nullptr && canvas->ScaleFactor() > 0.0f ? canvas->ScaleFactor() : 1.0f;
  const engine::Rect safe = SafeAreaFromTop(safeArea.Get());
  const float screenHeight = static_cast<float>(engine::Screen::Height());
  // Example: screen height 2000, a safe area from 100 to 1940 and 2 pixels per unit give a bottom
  // margin of 30 units and a top margin of 50. An area reaching past the screen counts as margin
  // 0.
  const float bottomMargin = std::max(0.0f, screenHeight - (safe.y + safe.height)) / pixelsPerUnit;
  const float topMargin = std::max(0.0f, safe.y) / pixelsPerUnit;

  const float canvasHeight = area->Size().y;
  // The height it was built with; the first layout replaces it with the canvas's.
  if (!layoutDone_) designHeight_ = own->Size().y;
  const float designHeight = designHeight_;
  const float free = canvasHeight - (bottomMargin + kBottomReserve) - (topMargin + kTopReserve);
  own->anchoredPosition = {0.0f, -0.5f * free - (bottomMargin + kBottomReserve)};
  own->SetSize({own->Size().x, canvasHeight});
  // A design height of 1560 in 1170 free units gives scale 0.75; a height of 1000 would give 1.17
  // and is held at 0.9. Without free height the old scale stays.
  if (designHeight > 0.0f && free > 0.0f) own->Object().SetLocalScale(std::min(kMaxScale, free / designHeight));
  if (engine::RectTransform* panel = background.Get()) {
    // Read once: the hidden place is where the panel was built.
    if (!layoutDone_) backgroundYPositions.x = panel->anchoredPosition.y;
    backgroundYPositions.y = canvasHeight - panel->Size().y;
  }
  // Comes after the new size and scale, because it measures the button on screen and divides by
  // this rectangle's scale.
  PlaceOpenButton(pixelsPerUnit, safe);
  layoutDone_ = true;
  laidOutFor_ = area->Size();
  laidOutScale_ = pixelsPerUnit;
  laidOutSafe_ = safe;
  FitSlideClip();
}

void SlotMachineManager::LayoutAgainIfTheScreenChanged() {
  // Does not lay out during a slide, whose tween is already heading for a fixed target. LateUpdate
  // calls this every frame, so a change made meanwhile is picked up once the slide ends.
  if (!layoutDone_ || showAnimationIsRunning) return;
  engine::RectTransform* own = CachedRectTransform();
  engine::Canvas* canvas = own != nullptr ? own->RootCanvas() : nullptr;
  engine::RectTransform* area = backgroundCanvas.Get();
  if (area == nullptr && canvas != nullptr) area = canvas->GetRectTransform();
  if (area == nullptr || canvas == nullptr) return;
  // A notch or bar that came or went changes the safe area alone.
  if (area->Size() == laidOutFor_ && canvas->ScaleFactor() == laidOutScale_ &&
      SafeAreaFromTop(safeArea.Get()) == laidOutSafe_)
    return;
  Layout();
  // A shown panel moves to where it is shown now.
  engine::RectTransform* panel = background.Get();
  // Layout only renews the target position and does not move the open panel itself. A hidden one
  // stays, as its place is fixed at the first layout.
  if (panel != nullptr && isShown_) panel->anchoredPosition.y = backgroundYPositions.y;
}

void SlotMachineManager::FitSlideClip() {
  engine::RectTransform* clip = slideClip.Get();
  engine::RectTransform* panel = background.Get();
  engine::RectTransform* own = CachedRectTransform();
  if (clip == nullptr || panel == nullptr || own == nullptr || panel->Object().Parent() != &clip->Object()) return;
  // Open it over the whole rectangle first: the panel is anchored to the
  // bottom, so the clip's top never moves it.
  clip->Stretch();
  const engine::Vec2 saved = panel->anchoredPosition;
  panel->anchoredPosition.y = backgroundYPositions.y;
  // Screen y grows downwards, so the smallest y is the highest edge. Direct children are included
  // because they may stick out above the panel.
  float top = panel->ScreenRect().y;
  for (const engine::SceneObject* child : panel->Object().Children()) {
    if (const auto* rect = child->GetComponent<engine::RectTransform>()) top = std::min(top, rect->ScreenRect().y);
  }
  panel->anchoredPosition = saved;
  const engine::Rect area = own->ScreenRect();
  if (area.height <= 0.0f) return;
  // The clip then ends at the highest edge found: an area 1000 pixels tall from y 0 with that edge
  // at 400 gives an anchor of 0.6 from the bottom.
  clip->anchorMax.y = (area.y + area.height - top) / area.height;
}

void SlotMachineManager::PlaceOpenButton(float pixelsPerUnit, const engine::Rect& safe) {
  engine::SceneObject* open = openButton.Get();
  engine::RectTransform* rect = open != nullptr ? open->GetComponent<engine::RectTransform>() : nullptr;
  engine::RectTransform* own = CachedRectTransform();
  if (rect == nullptr || own == nullptr || openButtonTop <= 0.0f || open->Parent() != &own->Object()) return;
  // Screen pixels per unit of the button's parent: it sits in the scaled rectangle.
  const float pixelsPerLocal = pixelsPerUnit * own->Object().LocalScale().y;
  if (pixelsPerLocal <= 0.0f) return;
  // The wanted top edge in screen pixels: a safe area starting at 100, openButtonTop 40 and 2
  // pixels per unit give 180.
  const float want = std::max(0.0f, safe.y) + openButtonTop * pixelsPerUnit;
  // The anchored position grows upwards while screen y grows downwards, hence the minus. Only the
  // remaining difference is applied, so a repeated layout does not add up.
  rect->anchoredPosition.y -= (want - rect->ScreenRect().y) / pixelsPerLocal;
}

// Where the panel's lower edge is when shown, in screen pixels from the top, whether it is open
// now or not. Empty without a panel or before the first layout, which works out the shown
// position.
std::optional<float> SlotMachineManager::ShownPanelBottom() {
  engine::RectTransform* panel = background.Get();
  if (panel == nullptr || !layoutDone_) return std::nullopt;
  // Measured with the panel put in place for a moment: the rectangle follows
  // the whole chain of canvas scale and anchors.
  const engine::Vec2 saved = panel->anchoredPosition;
  panel->anchoredPosition.y = backgroundYPositions.y;
  const engine::Rect shown = panel->ScreenRect();
  panel->anchoredPosition = saved;
  return shown.y + shown.height;
}

void SlotMachineManager::Show(bool show) {
  // A call during a slide, for the state already held, or while the board locks input is dropped
  // and not queued; the caller is not told.
  if (showAnimationIsRunning || isShown_ == show) return;
  if (GameBoard* board = gameBoard.Get(); board != nullptr && board->InputLocked()) return;
  // Must run before the playfield's move at the end, which reads the playfield and the positions
  // this may set.
  if (SlotMachineSceneLink* scene = gameScene.Get(); scene != nullptr && show) scene->PlaceBoardForPanel();
  if (SlotMachineAnalyticsLink* report = analytics.Get()) report->SlotEnterCount(LevelNumber());
  UpdateCoins(CoinsSystem::CurrentCoins());
  showAnimationIsRunning = true;
  isShown_ = show;
  PlayNamedSound("open_slot");
  if (engine::SceneObject* open = openButton.Get()) open->SetActive(!show);
  if (engine::SceneObject* close = closeButton.Get()) close->SetActive(show);

  engine::Ref<SlotMachineManager> self(this);
  // The followers wake before the slide so the reels keep up with the moving panel, and go back to
  // rest only after a closing slide has finished.
  if (show) FollowWindows(true);
  if (engine::RectTransform* panel = background.Get()) {
    const float y = show ? backgroundYPositions.y : backgroundYPositions.x;
    engine::UiTweens::AnchoredMove(panel, {panel->anchoredPosition.x, y}, showAnimationTime)
        .SetEase(showAnimationEaseType)
        .OnComplete([self, show] {
          // The tween may outlive the manager, so it holds a Ref and not a plain this.
          SlotMachineManager* manager = self.Get();
          if (manager == nullptr) return;
          manager->showAnimationIsRunning = false;
          if (!show) manager->FollowWindows(false);
        });
  } else {
    // With no panel there is no tween to clear the flag, and every later Show would be refused.
    showAnimationIsRunning = false;
    if (!show) FollowWindows(false);
  }
  if (engine::SceneObject* field = playfield.Get()) {
    engine::Tweens::LocalMoveY(field, show ? playfieldYPositions.y : playfieldYPositions.x, showAnimationTime)
        .SetEase(showAnimationEaseType);
  }
}

void SlotMachineManager::SetShowButtonsInteractive(bool interactable) {
  if (engine::Button* open = openButtonButton.Get()) open->interactable = interactable;
  if (engine::Button* close = closeButtonButton.Get()) close->interactable = interactable;
}

void SlotMachineManager::UpdateCoins(int coins) {
  if (engine::Text* text = coinsTextField.Get()) text->text = Tessel::Core::FormatN0(coins);
}

// ---------------------------------------------------------------------------
// Spin
// ---------------------------------------------------------------------------

void SlotMachineManager::Spin() {
  if (isRewarding || swipeExchanging_) return;
  if (SlotMachineAnalyticsLink* report = analytics.Get()) report->SlotSpinCount(LevelNumber());
  if (IsSpinning()) {
    engine::LogWarning("SlotMachineManager: a spin is still running; the press is ignored");
    return;
  }
  Spins::SpinsManager* spins = spinsManager.Get();
  if (spins == nullptr) {
    engine::LogError("SlotMachineManager: no spins manager; cannot spin");
    return;
  }
  // All of this is checked before SpendSpins, so a machine that is not set up costs the player no
  // spin. One empty or uninitialised slot is enough to refuse.
  bool ready = !possibleTiles_.empty() && IsActiveAndEnabled();
  for (const auto& slot : slots) ready = ready && slot && slot->Initialized();
  if (!ready) {
    engine::LogError("SlotMachineManager: the reels are not set up; nothing spent");
    return;
  }
  if (spins->SpendSpins(1)) {
    spinTask_ = StartTask(SpinTask());
  } else {
    spins->OnBuyButtonPressed();
  }
}

float SlotMachineManager::DrawUnit() { return engine::Random::Range(0.0f, 1000.0f) / 1000.0f; }

// One reel's tiles with the winner in the middle row and random entries elsewhere: with 5 rows the
// winner is at index 2.
std::vector<LevelTileRef> SlotMachineManager::WinningList(const LevelTileRef& winner) {
  const int n = visibleItemsPerSlot;
  const int h = n / 2;
  std::vector<LevelTileRef> list(static_cast<std::size_t>(n));
  for (int e = 0; e < n; ++e) list[static_cast<std::size_t>(e)] = e == h ? winner : RandomEntryTile();
  return list;
}

// Decides the result first and only then turns the reels: draws a winner, builds one list of tiles
// per reel, starts the reels one after another and waits. A winner on the line goes on to the
// rewards; a loss, or a winner one swipe short, gives the button back.
engine::Task<> SlotMachineManager::SpinTask() {
  ClearSuggestedMatchTiles();
  PlayNamedSound("ComplimentText");
  isResultReady_ = false;
  if (engine::Button* button = spinButton.Get()) button->interactable = false;

  LevelTileRef winner;
  const int drawn = DrawWinningEntry(possibleTiles_, DrawUnit());
  if (drawn >= 0) winner = possibleTiles_[static_cast<std::size_t>(drawn)].Tile;
  // An override beats the draw, also a draw that hit nothing.
  if (winningTileOverride_) winner = winningTileOverride_;

  const int n = visibleItemsPerSlot;
  const int h = n / 2;
  const int reels = static_cast<int>(slots.size());
  bool needsDrag = false;
  SlotResult lists;
  if (winner) {
    needsDrag = isSwipeResultOverride_.has_value()
                    ? *isSwipeResultOverride_
                    : DrawUnit() <= PuzzleMatchManager::Config().slotMachineSwipePercentage;
    // A swipe needs a row above and below the line.
    if (n < 3) needsDrag = false;
    if (!needsDrag) {
      for (int i = 0; i < reels; ++i) lists.push_back(WinningList(winner));
    } else {
      const bool up = swipeResultTopOverride_.has_value() ? *swipeResultTopOverride_ : engine::Random::Range(0, 2) == 0;
      int k =
          swipeResultSlotIndexOverride_.has_value() ? *swipeResultSlotIndexOverride_ : engine::Random::Range(0, reels);
      if (k < 0 || k >= reels) {
        engine::LogWarning("SlotMachineManager: swipe reel " + std::to_string(k) + " does not exist; one is drawn");
        k = engine::Random::Range(0, reels);
      }
      for (int i = 0; i < reels; ++i) {
        if (i != k) {
          lists.push_back(WinningList(winner));
          continue;
        }
        std::vector<LevelTileRef> list(static_cast<std::size_t>(n));
        // With 5 rows, h is 2 and the winner goes to index 3 or 1, one step from the line. With 3
        // rows it goes to 2 or 0, so the index stays inside the list.
        const int off = up ? h + 1 : h - 1;
        list[static_cast<std::size_t>(off)] = winner;
        // Entries other than the winner, for the middle row: the winner there would complete the
        // line without a swipe.
        std::vector<int> others;
        for (int e = 0; e < static_cast<int>(possibleTiles_.size()); ++e) {
          if (possibleTiles_[static_cast<std::size_t>(e)].Tile != winner) others.push_back(e);
        }
        list[static_cast<std::size_t>(h)] =
            others.empty() ? RandomEntryTile()
                           : possibleTiles_[static_cast<std::size_t>(RandomEntryIndex(others))].Tile;
        for (int e = 0; e < n; ++e) {
          if (e != off && e != h) list[static_cast<std::size_t>(e)] = RandomEntryTile();
        }
        lists.push_back(std::move(list));
      }
    }
  } else {
    lists = GenerateNonMatchingResult();
  }

  const float spinTime = engine::Random::Range(spinTimeRange.x, spinTimeRange.y);
  for (int i = 0; i < reels; ++i) {
    if (SlotMachineSlot* slot = slots[static_cast<std::size_t>(i)].Get();
        slot != nullptr && static_cast<std::size_t>(i) < lists.size()) {
      slot->Spin(spinTime, lists[static_cast<std::size_t>(i)]);
    }
    co_await engine::WaitSeconds(spinSlotDelay);
  }
  // Counted from after the last delay: three reels 0.2 s apart start at 0, 0.2 and 0.4 s, and with
  // a spinTime of 2 the result comes at about 2.6 s.
  co_await engine::WaitSeconds(spinTime);

  if (winner && !needsDrag) {
    // Leaves before the lines below, so on a direct win the spin button stays off and the event is
    // not raised here.
    StartRewards();
    co_return;
  }
  isResultReady_ = true;
  if (engine::Button* button = spinButton.Get()) button->interactable = true;
  if (winner) MarkSuggestedMatchTiles();
  // Raised for a loss and also for a win that still needs its swipe.
  SpinWithoutRewardFinished.Raise();
}

// Runs the rewards as a task of their own, so the spin's task can end without waiting for them.
void SlotMachineManager::StartRewards() { rewardsTask_ = StartTask(EarnRewards()); }

}  // namespace SlotMachine
