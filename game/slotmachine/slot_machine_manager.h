// SlotMachineManager: the slot machine of the in-level scene. It slides its
// panel in over the board, builds the reels for the level, spends a spin per
// press, draws and arranges each spin's result, pays wins and lets the player
// drag a reel tile into the winning row.
//
// Index
//   1. Nested type       SuggestedMatchTileData
//   2. Events            RewardsEarningStarted, RewardsEarningFinished,
//                        SpinWithoutRewardFinished
//   3. Configured        scene references and tuning (set by the template and
//                        the scene builder)
//   4. State
//   5. Properties        incl. the tutorial's four result overrides
//   6. Show and layout   (slot_machine_manager.cpp)
//   7. Init and results  possible tiles, GenerateNonMatchingResult, line rules
//                        (slot_machine_results.cpp)
//   8. Spin              the spin task (slot_machine_manager.cpp)
//   9. Rewards           EarnRewards (slot_machine_rewards.cpp)
//  10. Swipe             HandleInput, suggested tiles (slot_machine_swipe.cpp)
//
// The board reaches it through GameBoard::slotMachineManager (SlotMachineLink);
// the game scene calls HandleInput once a frame while IsShown() and
// IsResultReady(), reads IsShown() for its input routing, and gives it a
// SlotMachineSceneLink so a paid goal can end the level.
//
// Randomness: win draws, scroll times and reel picks use the engine's global
// generator; every "random entry" of the possible tiles comes from the private
// generator `rand`, seeded from the clock (tests seed it).
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/random.h"
#include "engine/core/task.h"
#include "engine/core/tween.h"
#include "game/board/board_links.h"
#include "game/board/level.h"
#include "game/common/enums.h"
#include "game/common/game_state.h"
#include "game/common/goal.h"
#include "game/slotmachine/slot_configuration.h"
#include "game/slotmachine/slot_machine_links.h"
#include "game/slotmachine/slot_machine_slot.h"

namespace engine {
class Button;
class ParticleSystem;
class RectTransform;
class Text;
}  // namespace engine

namespace Tessel::Game::Common {
class CoinsSystem;
class GameBoard;
class Tile;
class TilePool;
class FxPool;
}  // namespace Tessel::Game::Common

namespace SlotMachine::Spins {
class SpinsManager;
}  // namespace SlotMachine::Spins

namespace Game {
class SafeArea;
}  // namespace Game

namespace SlotMachine {

class WindowFollower;

using LevelTileRef = std::shared_ptr<Tessel::Game::Common::LevelTile>;
using SlotResult = std::vector<std::vector<LevelTileRef>>;  // one list per reel

class SlotMachineManager : public engine::Component, public Tessel::Game::Common::SlotMachineLink {
 public:
  // -------------------------------------------------------------------------
  // 1. Nested type
  // -------------------------------------------------------------------------

  // A reel tile marked as part of the line a swipe would complete.
  class SuggestedMatchTileData {
   public:
    engine::Ref<Tessel::Game::Common::Tile> Tile;
    engine::Vec2 LocalPositionToKeep{};
  };

  SlotMachineManager();

  // -------------------------------------------------------------------------
  // 2. Events
  // -------------------------------------------------------------------------

  engine::Event<> RewardsEarningStarted;
  engine::Event<> RewardsEarningFinished;
  // A spin settled without paying at once (no win, or a win waiting for a swipe).
  engine::Event<> SpinWithoutRewardFinished;

  // -------------------------------------------------------------------------
  // 3. Configured
  // -------------------------------------------------------------------------

  engine::Ref<Spins::SpinsManager> spinsManager;
  engine::Ref<Tessel::Game::Common::TilePool> tilePool;
  engine::Ref<Tessel::Game::Common::FxPool> fxPool;
  // Where the safe area is read for the layout; unset (or not yet refreshed):
  // straight from the screen.
  engine::Ref<::Game::SafeArea> safeArea;
  // The open button's holder, and the close button's own object.
  engine::ObjectHandle openButton;
  engine::ObjectHandle closeButton;
  std::vector<engine::Ref<Configuration::SlotMachineSlot>> slots;  // left to right
  int visibleItemsPerSlot = 3;
  engine::Vec2 spinTimeRange{1.0f, 1.0f};  // bounds of a spin's scroll time, seconds
  float spinSlotDelay = 1.0f;              // between the starts of two reels
  engine::Ref<engine::Button> spinButton;
  engine::Ref<engine::ParticleSystem> coinsParticles;
  float showAnimationTime = 0.5f;
  engine::Ease showAnimationEaseType = engine::Ease::InOutCubic;
  engine::Ref<engine::RectTransform> background;  // the panel, slid in anchored y
  // The panel's parent, a rect mask over the manager's rectangle: its top is
  // fitted to the top of the shown panel, so while sliding the panel shows only
  // where it will rest. Unset: no clipping.
  engine::Ref<engine::RectTransform> slideClip;
  engine::Ref<engine::RectTransform> backgroundCanvas;  // unset: the root canvas's rectangle
  // Canvas units from the safe area's top edge to the open button's top, so it
  // keeps below the level's bars under a notch; 0 leaves it where it was built.
  float openButtonTop = 0.0f;
  engine::ObjectHandle playfield;                // the board's playfield; unset: not moved
  engine::Vec2 playfieldYPositions{1.0f, 1.0f};  // local y: x hidden, y shown
  float winSlotDelay = 1.0f;                     // between two reels' win animations
  engine::Ref<engine::Text> coinsTextField;
  // The scene around it (slot_machine_links.h).
  Tessel::Game::Common::Link<SlotMachineSceneLink> gameScene;
  Tessel::Game::Common::Link<SlotMachineAnalyticsLink> analytics;

  // -------------------------------------------------------------------------
  // 4. State
  // -------------------------------------------------------------------------

  // Anchored y of the background: x hidden, y shown (computed at the first
  // activation).
  engine::Vec2 backgroundYPositions{1.0f, 1.0f};
  engine::Rng rand;  // the private generator for random entries
  engine::Ref<Tessel::Game::Common::CoinsSystem> coinsSystem;
  int coinsToWin = 0;
  std::vector<std::shared_ptr<Tessel::Game::Common::Goal>> levelGoals;
  std::map<Tessel::Game::Common::BoosterType, bool> availableBoosters;
  engine::Ref<Tessel::Game::Common::GameBoard> gameBoard;
  bool showAnimationIsRunning = false;
  bool isRewarding = false;
  engine::Ref<engine::Button> openButtonButton;
  engine::Ref<engine::Button> closeButtonButton;
  std::optional<std::vector<SuggestedMatchTileData>> suggestedMatchTileDatas;
  // The reels and the cabinet, world drawings kept under the panel's windows:
  // they follow every frame only while the machine is in view or sliding.
  std::vector<engine::Ref<WindowFollower>> windowFollowers;
  bool drag = false;
  Configuration::SlotTileDataRef selectedTile;

  // -------------------------------------------------------------------------
  // 5. Properties
  // -------------------------------------------------------------------------

  [[nodiscard]] engine::RectTransform* CachedRectTransform();
  [[nodiscard]] const std::vector<engine::Ref<Configuration::SlotMachineSlot>>& Slots() const { return slots; }
  [[nodiscard]] const std::vector<Configuration::SlotTileConfiguration>& PossibleTiles() const {
    return possibleTiles_;
  }
  [[nodiscard]] bool IsShown() const { return isShown_; }
  [[nodiscard]] bool IsResultReady() const { return isResultReady_; }
  // Every spin wins with this tile while it is set.
  [[nodiscard]] const LevelTileRef& WinningTileOverride() const { return winningTileOverride_; }
  void SetWinningTileOverride(LevelTileRef tile) { winningTileOverride_ = std::move(tile); }
  // Decides instead of the draw whether a win needs a swipe.
  [[nodiscard]] std::optional<bool> IsSwipeResultOverride() const { return isSwipeResultOverride_; }
  void SetIsSwipeResultOverride(std::optional<bool> v) { isSwipeResultOverride_ = v; }
  // The reel (0-based) that holds the winning tile off the line.
  [[nodiscard]] std::optional<int> SwipeResultSlotIndexOverride() const { return swipeResultSlotIndexOverride_; }
  void SetSwipeResultSlotIndexOverride(std::optional<int> v) { swipeResultSlotIndexOverride_ = v; }
  // Whether that tile sits one row above (true) or below (false) the line.
  [[nodiscard]] std::optional<bool> SwipeResultTopOverride() const { return swipeResultTopOverride_; }
  void SetSwipeResultTopOverride(std::optional<bool> v) { swipeResultTopOverride_ = v; }
  // The level's coins per win and chances, as Init computed them.
  [[nodiscard]] const Configuration::PossibleTilesResult& LevelSettings() const { return settings_; }
  // A spin task is running (reels scrolling, outcome not yet evaluated).
  [[nodiscard]] bool IsSpinning() const;
  [[nodiscard]] bool IsSliding() const { return showAnimationIsRunning; }

  // -------------------------------------------------------------------------
  // 6. Show and layout
  // -------------------------------------------------------------------------

  // Slides the panel in or out; refused while sliding, when already there, or
  // while the board's input is locked.
  void Show(bool show) override;
  void SetShowButtonsInteractive(bool interactable) override;
  // The panel's coin counter, with thousands separators.
  void UpdateCoins(int coins);
  // Fits the manager's rectangle between the level's top and bottom bars of the
  // safe area (done when it first becomes active; again is harmless).
  void Layout();
  // The panel's lower edge on screen (pixels, y down) once it has slid in, so
  // the scene can move the board clear of it; none before the first layout.
  [[nodiscard]] std::optional<float> ShownPanelBottom();

  // -------------------------------------------------------------------------
  // 7. Init and results
  // -------------------------------------------------------------------------

  void Init(const std::vector<std::shared_ptr<Tessel::Game::Common::Goal>>& goals,
            const std::map<Tessel::Game::Common::BoosterType, bool>& boosters,
            Tessel::Game::Common::GameBoard* board) override;
  // Init's second half, with the level's settings already read and built.
  void ApplyLevelSettings(Configuration::PossibleTilesResult settings,
                          const std::vector<std::shared_ptr<Tessel::Game::Common::Goal>>& goals,
                          const std::map<Tessel::Game::Common::BoosterType, bool>& boosters,
                          Tessel::Game::Common::GameBoard* board);
  void Reset() override;
  void InitSlots(const std::vector<Configuration::SlotTileConfiguration>& possibleTiles, const SlotResult& initial);
  // An arrangement that shows no win and offers no swipe. The replacements are
  // bounded: possible tiles that cannot avoid a line give one, with a log line.
  [[nodiscard]] SlotResult GenerateNonMatchingResult();

  // All of one concrete kind with the same kind value; zero or one tile is equal.
  [[nodiscard]] static bool AreSlotResultsEqual(const std::vector<LevelTileRef>& tiles);
  // The first reel (lowest index first on it) whose row above or below the
  // middle would complete the middle line of the others; the indexes used per reel.
  [[nodiscard]] static std::pair<bool, std::vector<int>> SwipePossible(const SlotResult& slots);
  // SwipePossible into the caller's buffers (`line` is scratch), so a caller
  // that keeps them allocates nothing once they have grown.
  static bool FindSwipe(const SlotResult& slots, std::vector<int>& indexes, std::vector<LevelTileRef>& line);
  // The index of the entry a draw r in [0, 1] selects (borders go to the
  // earlier entry), or -1 for no win.
  [[nodiscard]] static int DrawWinningEntry(const std::vector<Configuration::SlotTileConfiguration>& possibleTiles,
                                            float r);
  // The draw the spin uses: uniform in [0, 1000] from the global generator, / 1000.
  [[nodiscard]] static float DrawUnit();

  // -------------------------------------------------------------------------
  // 8. Spin
  // -------------------------------------------------------------------------

  // The spin button: spends one spin and spins, or opens the spins shop.
  void Spin();

  // -------------------------------------------------------------------------
  // 9. Rewards
  // -------------------------------------------------------------------------

  engine::Task<> EarnRewards();

  // -------------------------------------------------------------------------
  // 10. Swipe
  // -------------------------------------------------------------------------

  void HandleInput();
  [[nodiscard]] std::vector<Configuration::SlotTileDataRef> GetCurrentResultTileDatas() const;
  [[nodiscard]] Configuration::SlotTileDataRef GetHittedTileData(const engine::SceneObject* tile) const;
  void ClearSuggestedMatchTiles();
  // Marks the tiles a swipe would complete the line with (end of a swipe spin).
  void MarkSuggestedMatchTiles();

 protected:
  void Awake() override;
  void Start() override;
  void LateUpdate() override;

 private:
  engine::Task<> SpinTask();
  [[nodiscard]] LevelTileRef RandomEntryTile();
  [[nodiscard]] int RandomEntryIndex(const std::vector<int>& candidates);
  [[nodiscard]] std::vector<LevelTileRef> WinningList(const LevelTileRef& winner);
  [[nodiscard]] static int LevelNumber();
  void StartRewards();
  void CountCoins(int from, int to);
  void CreditBooster(Tessel::Game::Common::BoosterType type);
  void CreditGoals(int kind, int value);
  void GoodSwipe(const Configuration::SlotTileDataRef& selected, const Configuration::SlotTileDataRef& other);
  void BadSwipe(const Configuration::SlotTileDataRef& selected, const Configuration::SlotTileDataRef& other);
  [[nodiscard]] engine::SceneObject* PointerHit() const;

  std::vector<Configuration::SlotTileConfiguration> possibleTiles_;
  // What a win earns towards the goals; kept so a win allocates nothing.
  Tessel::Game::Common::GameState earned_;
  Configuration::PossibleTilesResult settings_;
  engine::Ref<engine::RectTransform> cachedRectTransform_;
  bool isShown_ = false;
  bool isResultReady_ = false;
  LevelTileRef winningTileOverride_;
  std::optional<bool> isSwipeResultOverride_;
  std::optional<int> swipeResultSlotIndexOverride_;
  std::optional<bool> swipeResultTopOverride_;
  engine::TaskHandle spinTask_;
  engine::TaskHandle rewardsTask_;
  void PlaceOpenButton(float pixelsPerUnit, const engine::Rect& safe);
  // Places the window followers now and keeps them following, or lets them rest.
  void FollowWindows(bool keepFollowing);
  void FitSlideClip();

  // MarkSuggestedMatchTiles' buffers, kept between spins.
  SlotResult markLists_;
  std::vector<int> markIndexes_;
  std::vector<LevelTileRef> markLine_;
  std::vector<SuggestedMatchTileData> spareMarks_;

  bool swipeExchanging_ = false;  // a good swipe's tiles are changing places; its payout follows
  bool layoutDone_ = false;
  float designHeight_ = 0.0f;
  // The canvas size, scale and safe area the layout was made for: a resized
  // window, a canvas that changed its match or a new notch inset lays the
  // machine out again.
  engine::Vec2 laidOutFor_{};
  float laidOutScale_ = 0.0f;
  engine::Rect laidOutSafe_{};
  void LayoutAgainIfTheScreenChanged();
};

}  // namespace SlotMachine
