// SlotMachineSlot: one reel. It holds one entry per visible row, makes its
// tiles from the board's pools and gives them back, scrolls a strip of pooled
// tiles to a result, and plays the win animation of its middle tile.
//
// Index
//   1. SlotTileData        one visible row: its index, place and tile
//   2. SlotMachineSlot     configured values, state, the tutorial's hooks,
//                          Init / Spin / PlayWinAnimation / Reset, tiles
//
// Rows: n entries (n odd, normally 3) with Index -h .. +h, h = (n - 1) / 2; the
// entry with Index 0 is the winning line. Entry positions are local to the reel,
// y = yPositionOffset * Index. After a spin entry j holds result element n-1-j,
// so the entry with Index -1 holds the tile shown on the top row; the win
// animation and the reel swipe rely on that pairing.
//
// Tiles on a reel are drawn only inside the reel's SpriteMask, in the sorting
// layer kReelSortingLayer (above the board), with their animators off; they go
// back to their pool's object, unmasked and in "Default", when returned.
//
// Lifetime: tiles are pooled objects of the scene's TilePool; entries hold them
// through checked references. Reset and a new Init cancel a running spin or win
// animation and return every tile the reel holds, so nothing leaks out of the
// pools.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "game/board/level.h"

namespace engine {
class AudioSource;
class SortedRenderer;
}  // namespace engine

namespace Tessel::Game::Common {
class Tile;
class TilePool;
class FxPool;
}  // namespace Tessel::Game::Common

namespace SlotMachine::Configuration {

// Drawn above the board's "Default" layer, so the reels cover the board where
// the slot panel lies over it.
inline constexpr std::string_view kReelSortingLayer = "SlotMachine";
inline constexpr int kReelSortingLayerOrder = 50;
// Registers kReelSortingLayer unless it exists.
void EnsureReelSortingLayer();

class SlotMachineSlot;

// ---------------------------------------------------------------------------
// 1. SlotTileData
// ---------------------------------------------------------------------------

class SlotTileData {
 public:
  engine::Ref<SlotMachineSlot> Slot;
  int Index = 0;
  engine::Vec2 Position{};
  engine::Ref<Tessel::Game::Common::Tile> CurrentTile;
  // What CurrentTile is; every line comparison uses it.
  std::shared_ptr<Tessel::Game::Common::LevelTile> LevelTile;
};

using SlotTileDataRef = std::shared_ptr<SlotTileData>;

// ---------------------------------------------------------------------------
// 2. SlotMachineSlot
// ---------------------------------------------------------------------------

class SlotMachineSlot : public engine::Component {
 public:
  using TileHandling = std::function<void(Tessel::Game::Common::Tile*)>;
  using ExplosionHandling = std::function<void(engine::SceneObject*)>;

  // --- configured ------------------------------------------------------------------
  int spinPlaceholderTilesCount = 100;  // P - 1 random tiles scroll by before the result
  float yPositionOffset = 1.0f;         // distance between two rows, local y
  engine::Ref<engine::AudioSource> rotateAudioSource;
  engine::Vec2 rotateAudioSourcePitch{1.0f, 1.0f};  // x resting pitch, y top pitch
  engine::AnimatorControllerRef candyController;    // given to tiles the reel equips
  float scaleFactorOuter = 1.0f;                    // read by nothing
  float scaleFactorMiddle = 1.0f;                   // read by nothing

  // --- set by Init -----------------------------------------------------------------
  engine::Ref<Tessel::Game::Common::TilePool> tilePool;
  std::vector<std::shared_ptr<Tessel::Game::Common::LevelTile>> possibleTiles;

  [[nodiscard]] const std::vector<SlotTileDataRef>& SlotTileDatas() const { return slotTileDatas_; }
  [[nodiscard]] bool Initialized() const { return initialized_; }
  [[nodiscard]] engine::SceneObject& CachedTransform() const { return Object(); }

  // --- the tutorial's hooks (unset in normal play) -----------------------------------
  // The point new tiles are stacked upward from; unset: the last entry's Position.
  [[nodiscard]] const std::optional<engine::Vec2>& TopPositionOverride() const { return topPositionOverride_; }
  void SetTopPositionOverride(std::optional<engine::Vec2> p) { topPositionOverride_ = p; }
  // Called with every tile the reel creates, after it is set up.
  [[nodiscard]] const TileHandling& CreateTileExtraHandling() const { return createTileExtraHandling_; }
  void SetCreateTileExtraHandling(TileHandling f) { createTileExtraHandling_ = std::move(f); }
  // Called with every tile the reel returns, before anything else is done to it.
  [[nodiscard]] const TileHandling& ReturnTileExtraHandling() const { return returnTileExtraHandling_; }
  void SetReturnTileExtraHandling(TileHandling f) { returnTileExtraHandling_ = std::move(f); }
  // Called with the explosion effect of a winning tile.
  [[nodiscard]] const ExplosionHandling& ExplosionExtraHandling() const { return explosionExtraHandling_; }
  void SetExplosionExtraHandling(ExplosionHandling f) { explosionExtraHandling_ = std::move(f); }

  // --- operations --------------------------------------------------------------------
  // Fills the reel: initialTiles[(i + n) mod n] on the entry with Index i. An
  // empty list leaves the reel empty (and not initialised), with a log line.
  void Init(engine::Ref<Tessel::Game::Common::TilePool> pool,
            std::vector<std::shared_ptr<Tessel::Game::Common::LevelTile>> possible,
            const std::vector<std::shared_ptr<Tessel::Game::Common::LevelTile>>& initialTiles);
  // Scrolls for spinTime seconds so that the reel stops showing resultTiles
  // (n level tiles; element h on the middle row, h + 1 one row above it).
  // Refused (with a log line) on a reel that is not initialised, has no possible
  // tiles, or is given a result of the wrong length.
  void Spin(float spinTime, const std::vector<std::shared_ptr<Tessel::Game::Common::LevelTile>>& resultTiles);
  // The middle tile swells and bursts; the tile above drops into the middle and
  // a fresh random tile drops in on top.
  void PlayWinAnimation(float spinTime, Tessel::Game::Common::FxPool* fxPool);
  // Returns every tile the reel holds to its pool; the entries stay until Init.
  void Reset();

  // A tile for the level tile, set up for the reel; nullptr when the level tile
  // names nothing a reel can show or its pool is missing.
  Tessel::Game::Common::Tile* CreateTileFromLevel(const Tessel::Game::Common::LevelTile& levelTile);
  // One of the first five candy colours (never yellow).
  Tessel::Game::Common::Tile* CreateRandomTile();
  void ReturnTile(Tessel::Game::Common::Tile* tile);

  // A spin or win animation is moving tiles.
  [[nodiscard]] bool IsBusy() const { return !strip_.empty() || !winTiles_.empty(); }

  // Collider, animator and BoosterTile on a pooled booster picture (done once).
  void GiveReelForm(engine::SceneObject& object, Tessel::Game::Common::BoosterType type);

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  [[nodiscard]] engine::Vec2 StackBase() const;

  Tessel::Game::Common::Tile* PrepareForReel(Tessel::Game::Common::Tile* tile);
  [[nodiscard]] const std::shared_ptr<Tessel::Game::Common::LevelTile>& RandomPossibleTile() const;
  void SettleSpin(unsigned generation);
  void FinishWin(unsigned generation);
  void PlaySpinSound(float spinTime);
  void ReturnAll(std::vector<engine::Ref<Tessel::Game::Common::Tile>>& tiles);

  std::vector<SlotTileDataRef> slotTileDatas_;
  bool initialized_ = false;
  std::optional<engine::Vec2> topPositionOverride_;
  TileHandling createTileExtraHandling_;
  TileHandling returnTileExtraHandling_;
  ExplosionHandling explosionExtraHandling_;

  // Tiles in flight: the strip of a spin until it settles, the tiles of a win
  // animation until it ends. Bumping the generation orphans their callbacks.
  std::vector<engine::Ref<Tessel::Game::Common::Tile>> strip_;
  std::vector<engine::Ref<Tessel::Game::Common::Tile>> winTiles_;
  // What the spin in flight settles on; kept here (as is strip_'s buffer) so a
  // spin allocates nothing once the reel has spun before.
  std::vector<std::shared_ptr<Tessel::Game::Common::LevelTile>> spinResults_;
  std::vector<engine::Ref<Tessel::Game::Common::Tile>> settling_;
  // The win animation in flight (a reel plays one at a time).
  struct WinInFlight {
    engine::Ref<Tessel::Game::Common::FxPool> fx;
    engine::Ref<Tessel::Game::Common::Tile> bursting;
    SlotTileDataRef win;
    SlotTileDataRef first;
    std::shared_ptr<Tessel::Game::Common::LevelTile> newLevelTile;
    float spinTime = 0.0f;
  };
  WinInFlight win_;
  std::vector<engine::SortedRenderer*> renderers_;
  unsigned generation_ = 0;
};

// Reserves, for `holder`, in every pool a possible tile comes from what the
// reels can hold of it at once. During a spin a reel holds its `rows` entries,
// P - 1 placeholders and `rows` result tiles: the entries and results may all
// be one tile, the placeholders are drawn uniformly from `possible`, so the
// count of them from one pool is binomial, bounded by the count one spin in a
// hundred billion exceeds. Booster pictures take their reel form now. A spin
// beyond the bound makes an instance: the pool never runs dry.
void ReserveReelPools(const void* holder, const Tessel::Game::Common::TilePool& pools,
                      const std::vector<std::shared_ptr<Tessel::Game::Common::LevelTile>>& possible,
                      const std::vector<SlotMachineSlot*>& reels, int rows);

// The least k with P(X > k) <= risk for X ~ Binomial(n, p).
[[nodiscard]] int BinomialBound(int n, double p, double risk);

}  // namespace SlotMachine::Configuration
