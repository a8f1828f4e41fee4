// GameBoard: the playing field of one level. It owns the grid of tile objects,
// the element layers lying on the cells, the cells' world positions and the
// per-level counters, builds all of it from a Level, and finds matches.
//
// Index
//   1. Nested types     Swap, SwapDirection
//   2. Events           GameStarted, SuccessMovePerformed, ErrorMovePerformed,
//                       InputLockedChanged; BoardSettled, TimeUp, ComplimentEarned,
//                       AwardFinished for the level's owner
//   3. Configured       scene references set by the scene builder
//   4. State            level, grid, element layers, positions, move state
//   5. Building         InitializeObjectPools, LoadLevel, StartGame, ResetLevelData
//                       (game_board_construction.cpp)
//   6. Tiles            GetTile / SetTile, tile creation (game_board_tiles.cpp)
//   7. Queries          kinds of tiles, random colour
//   8. Detection        HasMatch and its halves, DetectPossibleSwaps
//                       (game_board_detection.cpp; the rules they run in
//                       board_rules.h, the detectors in match.h)
//   9-10. Input, resolution
//   11. Boosters        booster input, ConsumeBooster, ExplodeTileViaBooster
//   12. Hints, award    HighlightRandomMatch, RegenerateLevel, AwardSpecialCandies
//
// Cells: column x from the left (0 .. width - 1), row y from the top; every
// per-cell list is indexed by x + y * width, the order of Level::tiles. Row 0 is
// the highest on screen. Out-of-range reads give null and writes are ignored.
//
// Lifetime: tiles, layers and backgrounds are pooled objects below `tilePool`;
// the grid holds them by handle, so a tile destroyed behind the board's back
// reads as an empty cell.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/task.h"
#include "game/board/board_links.h"
#include "game/board/board_rules.h"
#include "game/board/board_state.h"
#include "game/board/color_grid.h"
#include "game/board/combo_detector.h"
#include "game/board/level.h"
#include "game/board/match.h"
#include "game/common/enums.h"
#include "game/common/game_state.h"

namespace engine {
class Animator;
class ParticleSystem;
}  // namespace engine

namespace Tessel::Core {
class BaseScene;
class ObjectPool;
}  // namespace Tessel::Core

namespace Tessel::Game::Common {

class Candy;
class GameConfiguration;
class Tile;
class TilePool;
class FxPool;

class GameBoard : public engine::Component {
 public:
  // -------------------------------------------------------------------------
  // 1. Nested types
  // -------------------------------------------------------------------------

  // Two neighbouring tiles whose exchange makes a match: the upper or left one
  // first.
  class Swap {
   public:
    Swap() = default;
    Swap(engine::ObjectHandle a, engine::ObjectHandle b) : tileA(a), tileB(b) {}
    bool operator==(const Swap&) const = default;
    engine::ObjectHandle tileA;
    engine::ObjectHandle tileB;
  };

  enum class SwapDirection : std::int32_t { Horizontal = 0, Vertical = 1 };

  GameBoard();
  ~GameBoard() override;

  // -------------------------------------------------------------------------
  // 2. Events
  // -------------------------------------------------------------------------

  engine::Event<> GameStarted;           // raised by StartGame
  engine::Event<> SuccessMovePerformed;  // after every accepted swap
  engine::Event<> ErrorMovePerformed;    // after every refused swap
  engine::Event<bool> InputLockedChanged;
  // What the level's owner (GameScene) decides on, raised where it happened:
  // a gravity pass has settled, the time of a timed level is up (both: test for
  // the end of the level now), a long cascade or won spins earned praise, the
  // leftover-move award has ended (the win popup opens now).
  engine::Event<> BoardSettled;
  engine::Event<> TimeUp;
  engine::Event<UI::ComplimentType> ComplimentEarned;
  engine::Event<> AwardFinished;

  // -------------------------------------------------------------------------
  // 3. Configured (set by the scene builder, never by code)
  // -------------------------------------------------------------------------

  Link<GameSceneLink> gameScene;
  Link<GameUiLink> gameUi;
  Link<BoosterBarLink> boosterBar;
  engine::Ref<TilePool> tilePool;
  engine::Ref<FxPool> fxPool;
  // Only its vertical position is used: the board is centred vertically on it.
  engine::ObjectHandle boardCenter;
  // Registered with the sound player while the board exists.
  std::vector<engine::ClipRef> gameSounds;
  Link<SlotMachineLink> slotMachineManager;
  // Played when spins are won.
  engine::Ref<engine::Animator> vfxSpinHighlight;
  engine::Ref<engine::Animator> vfxSpinShine;

  // -------------------------------------------------------------------------
  // 4. State
  // -------------------------------------------------------------------------

  std::shared_ptr<Level> level;  // freshly read from its file for every start
  GameState gameState;
  int currentLimit = 0;                     // moves or seconds left
  std::vector<engine::ObjectHandle> tiles;  // the tile on each cell, or null
  // The element object of that kind lying on each cell, or null.
  std::vector<engine::ObjectHandle> honeys;
  std::vector<engine::ObjectHandle> ices;
  std::vector<engine::ObjectHandle> syrups1;
  std::vector<engine::ObjectHandle> syrups2;
  // Each cell's place in the board's own frame: the board object slides with
  // the slot machine and its tiles ride along. CellPosition gives the world one.
  std::vector<engine::Vec2> tilePositions;
  bool drag = false;
  engine::ObjectHandle selectedTile;
  std::vector<Swap> possibleSwaps;  // the swaps that currently make a match
  float tileW = 0.0f;               // one cell in world units
  float tileH = 0.0f;
  engine::ObjectHandle lastSelectedTile;
  int lastSelectedTileX = 0;
  int lastSelectedTileY = 0;
  CandyColor lastSelectedCandyColor = CandyColor::Blue;
  engine::ObjectHandle lastOtherSelectedTile;
  int lastOtherSelectedTileX = 0;
  int lastOtherSelectedTileY = 0;
  CandyColor lastOtherSelectedCandyColor = CandyColor::Blue;
  std::shared_ptr<const GameConfiguration> gameConfig;  // taken by LoadLevel
  ComboDetector comboDetector;                          // recognises swaps of two special candies
  std::vector<engine::ObjectHandle> suggestedMatch;     // tiles shown as a hint
  std::vector<CollectableType> eligibleCollectables;    // what refills may still produce
  bool explodedChocolate = false;
  SwapDirection swapDirection = SwapDirection::Horizontal;
  bool currentlySwapping = false;
  std::unique_ptr<MatchDetector> horizontalMatchDetector;
  std::unique_ptr<MatchDetector> verticalMatchDetector;
  std::unique_ptr<MatchDetector> tShapedMatchDetector;
  std::unique_ptr<MatchDetector> lShapedMatchDetector;
  int consecutiveCascades = 0;
  int _applyGravityAsyncCount = 0;
  bool _slotMachineSpinAdded = false;

  // Input lock: writing the value it already has does nothing; otherwise the
  // slot machine's buttons follow it and InputLockedChanged is raised.
  [[nodiscard]] bool InputLocked() const { return inputLocked_; }
  void SetInputLocked(bool value);
  [[nodiscard]] bool CurrentlyAwarding() const { return currentlyAwarding_; }
  // A hint task is scheduled (it may be waiting) / running now.
  [[nodiscard]] bool HasHintTask() const { return !hintTask_.IsNull(); }
  [[nodiscard]] bool IsHintTaskRunning() const { return HasHintTask() && IsTaskRunning(hintTask_); }
  // A countdown task is held (running, or cut short by a test's world).
  [[nodiscard]] bool HasCountdownTask() const { return !countdownTask_.IsNull(); }
  // Cherries of this play whose spins an earlier play paid (kept for a goal).
  [[nodiscard]] int UnpaidCherries() const { return unpaidCherries_; }

  // -------------------------------------------------------------------------
  // 5. Building
  // -------------------------------------------------------------------------

  // Initialize on every pool below tilePool, then below fxPool. Once per scene.
  void InitializeObjectPools();
  // Reserves in the tile, effect and sound pools what this level's board can
  // hold at once, so play never makes a pool instance (ResetLevelData does it
  // for each level).
  void ReservePools();
  // Takes the configuration and builds the selected level (ResetLevelData).
  // Throws engine::json::JsonError when the level file cannot be read.
  void LoadLevel();
  // Starts the countdown of a timed level and the hint task; raises GameStarted
  // (game_board_level.cpp, with the other level operations).
  void StartGame();
  // Stops the running countdown, if any.
  void EndGame();
  // After extra moves or time were bought: the limit becomes the configured
  // extra amount (not added to what is left), a timed level counts down again,
  // and the limit text shows it.
  void Continue();
  // Restarts the countdown of a timed level (after the slot machine or the
  // settings menu held it); does nothing on a moves level.
  void ContinueRunningCountdown();
  // Holds the clock: stops the countdown without ending the level.
  void StopCountdown();
  // Holds the clock mid-second and later runs it on from there, so a level that
  // is covered for a while (the pause popup) loses no time by it.
  void HoldCountdown();
  void ResumeHeldCountdown();
  [[nodiscard]] bool IsCountdownRunning() const;
  // Moves as the plain number, time as "mm:ss".
  void UpdateLimitText();
  // "{0:D2}:{1:D2}" of the minutes part and the seconds of a time span; whole
  // hours are not shown. Negative spans show as "00:00".
  [[nodiscard]] static std::string FormatTime(int seconds);
  // Reads "Levels/<PuzzleMatchManager::instance->lastSelectedLevel>" and builds
  // it; also the restart. On a read error nothing of the board changes.
  void ResetLevelData();
  // Builds a level that is already read (the file read above ends here).
  void ResetLevelData(std::shared_ptr<Level> loaded);
  // Replaces the last cherries of the layout by random candies, as many as the
  // spins already won from cherries on this level ("lvl_<id>_spin_booster"),
  // but never those the level's cherry goals need: a replayed level stays
  // winnable. Answers how many were kept for the goals although their spins
  // were paid; they count for the goals and pay no spins again.
  static int AdjustSpinBoosterAmount(Level& level);
  // The level number ResetLevelData reads.
  [[nodiscard]] static int SelectedLevelNumber();

  // -------------------------------------------------------------------------
  // 6. Tiles
  // -------------------------------------------------------------------------

  [[nodiscard]] engine::SceneObject* GetTile(int x, int y) const;
  // Only the grid changes: the object is not moved, its x and y are not touched.
  void SetTile(engine::SceneObject* tile, int x, int y);

  // The tile for a level-file entry, active, with board, x and y set; nullptr for
  // a null entry, a bare LevelTile or a hole. Not positioned, not stored.
  engine::SceneObject* CreateTileFromLevel(const LevelTile* levelTile, int x, int y);
  // A random candy that completes no line of three with the two tiles to its
  // left or the two above; with `runtime`, possibly a collectable. Not
  // positioned, not stored.
  engine::SceneObject* CreateTile(int x, int y, bool runtime);
  // Each places the new tile on the cell (replacing what the grid held there;
  // the caller disposes of the old tile) and plays the spawn particles there.
  engine::SceneObject* CreateHorizontalStripedTile(int x, int y, CandyColor color);
  engine::SceneObject* CreateVerticalStripedTile(int x, int y, CandyColor color);
  engine::SceneObject* CreateWrappedTile(int x, int y, CandyColor color);
  engine::SceneObject* CreateColorBomb(int x, int y);
  engine::SceneObject* CreateChocolate(int x, int y);
  void CreateSpawnParticles(engine::Vec2 position);

  // Adds to the score and shows the new total.
  void UpdateScore(int score);
  // Adds counts earned off the board (a slot-machine win) to the level's
  // collected counts and refreshes the goal display. The score is not touched.
  void CreditGoals(const GameState& earned);

  // The running countdown of a timed level: at once one second off and shown,
  // then one a second; TimeUp when none is left.
  engine::Task<> StartCountdown();
  // The rest of a held second, then the countdown as above.
  engine::Task<> CountdownAfter(engine::Micros rest);
  // The hint task: waits, then shows one hint (game_board_hints.cpp).
  engine::Task<> HighlightRandomMatchAsync();
  void HighlightRandomMatch();
  // Ends the hint animation on the shown tiles and forgets them.
  void ClearSuggestedMatch();

  // -------------------------------------------------------------------------
  // 7. Queries
  // -------------------------------------------------------------------------

  // A Candy that is neither striped nor wrapped.
  [[nodiscard]] static bool IsNormalCandy(const engine::SceneObject* tile);
  // Striped, wrapped or colour bomb.
  [[nodiscard]] static bool IsSpecialCandy(const engine::SceneObject* tile);
  // Uniform over level->availableColors, without neighbour checks.
  [[nodiscard]] CandyColor GetRandomCandyColor() const;

  [[nodiscard]] int Width() const { return level ? level->width : 0; }
  [[nodiscard]] int Height() const { return level ? level->height : 0; }
  [[nodiscard]] bool IsInside(int x, int y) const { return x >= 0 && y >= 0 && x < Width() && y < Height(); }
  // x + y * width; meaningful only inside the board.
  [[nodiscard]] int CellIndex(int x, int y) const { return x + y * Width(); }
  // Where the cell is in the world now (the board may have slid).
  [[nodiscard]] engine::Vec2 CellPosition(int index) const;
  // The cell index holding this object in `tiles`, or -1 when it is not on the board.
  [[nodiscard]] int IndexOfTile(const engine::SceneObject* tile) const;
  // The tile component on the cell, or nullptr.
  [[nodiscard]] Tile* TileAt(int x, int y) const;
  // The Candy on the cell (striped and wrapped included), or nullptr.
  [[nodiscard]] const Candy* CandyAt(int x, int y) const;
  // Inside the board, holding a Candy of this colour.
  [[nodiscard]] bool HasCandyColor(int x, int y, CandyColor color) const;
  // The element layer the level records on the cell (None outside).
  [[nodiscard]] ElementType ElementAt(int x, int y) const;

  // -------------------------------------------------------------------------
  // 8. Detection
  // -------------------------------------------------------------------------

  // HasHorizontalMatch, or else HasVerticalMatch.
  [[nodiscard]] bool HasMatch(int x, int y) const;
  // The cell's candy lies in a run of three or more of its colour.
  [[nodiscard]] bool HasHorizontalMatch(int x, int y) const;
  [[nodiscard]] bool HasVerticalMatch(int x, int y) const;
  // Every exchange of two orthogonal neighbours that makes a line. The grid is
  // exchanged and restored for each test; no object is moved.
  [[nodiscard]] std::vector<Swap> DetectPossibleSwaps();
  // The same into `out`, keeping its buffer (the board's own calls use this).
  void DetectPossibleSwaps(std::vector<Swap>& out);
  // The board's tiles on the match's cells, into its `tiles`.
  void FillTiles(Match& match) const;
  // The board as plain data for the move rules (game_board_snapshot.cpp): each
  // cell's tile (by its handle), layer and hole, the counters and the move state.
  void Snapshot(Rules::BoardState& out) const;
  // What the rules see of one tile; an empty cell for null.
  [[nodiscard]] static Rules::Cell CellOf(const engine::SceneObject* tile);

  // -------------------------------------------------------------------------
  // 9. Input (game_board_input.cpp)
  // -------------------------------------------------------------------------

  // The pointer for one frame: press selects, drag onto a neighbour swaps
  // (combo, refused or accepted), release lets go. The scene calls it only while
  // the board has the pointer.
  void HandleInput();
  // Counts one move: clears the hint, one move off a moves limit, raises
  // SuccessMovePerformed.
  void PerformMove();
  // Opens the slot machine once spins were won and the board is idle.
  void ShowSlotMachineWhenSpinAdded();

  // -------------------------------------------------------------------------
  // 10. Resolution (game_board_resolution.cpp, game_board_gravity.cpp)
  // -------------------------------------------------------------------------

  // Resolves every current match once (at most one special candy per pass) and
  // starts a gravity pass; false when the board has no match.
  bool HandleMatches(bool isPlayerMatch);
  // Explodes the tile and everything its pattern takes along, with score,
  // goals, element layers and (unless a special candy went off) adjacent blocks.
  void ExplodeTile(engine::SceneObject* tile, bool didAnySpecialCandyExplode);
  // Depth-first: the tile, then each destructable tile its Explode returns.
  void ExplodeTileRecursive(engine::SceneObject* tile, std::vector<engine::SceneObject*>& exploded);
  // One tile, no pattern, no block damage (combos).
  void ExplodeTileNonRecursive(engine::SceneObject* tile);
  // One layer off the tile's cell.
  void DestroyElements(const Tile& tile);
  void DestroySpecialBlocks(const Tile& tile, bool didAnySpecialCandyExplode);
  void DestroySpecialBlocksInternal(engine::SceneObject* tile);
  // A gravity pass with no delay.
  void ApplyGravity();
  // Falls, refills and, while matches appear, the next pass; input is locked
  // while any pass runs.
  engine::Task<> ApplyGravityAsync(double delay);
  void ApplyGravityInternal();
  // Collects the collectables that reached the bottom of their column.
  bool CheckCollectables();
  void AddSpinsWin(int spinsToAdd);
  // One chocolate eats one neighbour, after a move that destroyed no chocolate.
  void ExpandChocolate();
  // The generated special candies of the colour-bomb combos: each goes off with
  // its full pattern 1.5 s later, gravity 0.5 s after that.
  void ExplodeGeneratedTiles(std::vector<engine::SceneObject*> genTiles);
  engine::Task<> ExplodeGeneratedTilesAsync(std::vector<engine::SceneObject*> genTiles);

  // Returns a pooled object (tile, layer) to its pool, ending its movements.
  static void ReturnToPool(engine::SceneObject* object);
  [[nodiscard]] bool HasChocolate() const;

  // -------------------------------------------------------------------------
  // 11. Boosters (game_board_boosters.cpp; the kinds in boosters.h)
  // -------------------------------------------------------------------------
  // `button` is the BuyBoosterButton that started booster mode; the scene calls
  // these every frame while the mode lasts.
  // Lollipop, bomb, colour bomb: a press on a tile uses the booster there; a
  // press off the tiles leaves the mode; unbreakable blocks and collectables are ignored.
  void HandleBoosterInput(engine::Component* button);
  // Press on a tile, drag onto a neighbour: the two change places, no match needed.
  void HandleSwitchBoosterInput(engine::Component* button);
  // One off the stored count of the button's kind, shown on the button.
  void ConsumeBooster(engine::Component* button);
  // No hint while a booster is being aimed.
  void OnBoosterModeEnabled();
  void OnBoosterModeDisabled();
  // The tile and everything it sets off, scored and credited with spins; the
  // tiles' own goal counts are not applied on this path.
  void ExplodeTileViaBooster(engine::SceneObject* tile);

  // -------------------------------------------------------------------------
  // 12. Hints, regeneration and award (game_board_hints.cpp, game_board_award.cpp)
  // -------------------------------------------------------------------------
  // Stops the hint task and shows these tiles as the hint (the tutorial's pointer).
  void HighlightSpecificMatch(const std::vector<engine::SceneObject*>& tilesToHighlight);
  // The candy to be moved, then the candies of the line it would join at (x, y):
  // the horizontal line when it completes both.
  [[nodiscard]] std::vector<engine::SceneObject*> GetTilesToHighlight(engine::SceneObject* tile, int x, int y) const;
  // Replaces every plain candy after a pause; then the next hint task.
  engine::Task<> RegenerateLevel();
  // A swap the swap input takes (no ice, no block on either side).
  [[nodiscard]] bool IsUsableSwap(const Swap& swap) const;
  // The first colour bomb, in the hint's order, beside a candy it may swap with.
  bool FindColorBombMove(engine::SceneObject*& bomb, engine::SceneObject*& candy) const;
  // After booster mode, which stopped the hint: a still board that offers no
  // move gets its hint task back (it regenerates the board); one with a move
  // waits for the next gravity pass as usual.
  void RestartHintWhenNoMove();
  // Starts the leftover-move award; false when the board cannot run tasks (the
  // caller then opens the win popup itself).
  bool AwardSpecialCandies();
  engine::Task<> AwardSpecialCandiesAsync();
  // The scene controller (with the popup stack) on the game scene link's object, or nullptr.
  [[nodiscard]] Core::BaseScene* PopupScene() const;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  // Steps of ResetLevelData, in order.
  // Stops every task of the attempt before and lets go of its input state.
  void StopPreviousAttempt();
  void ReturnPooledObjects();
  void CreateLevelTiles();
  void LayOutCells();
  // A mask on the tile pools at the board's top edge (see the definition).
  void ClipTilesToBoard();
  void LayElements();
  void SizeCamera() const;

  // The spins a destroyed tile pays: a kept cherry pays none.
  int PaidSpins(const Tile& tile);

  // A new tile from a pool with board, x and y set.
  engine::SceneObject* TakeTile(Core::ObjectPool* pool, int x, int y);
  // TakeTile, then placed and stored on the cell with spawn particles.
  engine::SceneObject* PlaceNewTile(Core::ObjectPool* pool, int x, int y);
  void StopHintTask();

  // Steps of HandleInput.
  bool PressTile();
  bool DragTile();
  void StartComboSwap(std::shared_ptr<Combo> combo, engine::SceneObject* selected, engine::SceneObject* hit);
  void StartRefusedSwap(engine::SceneObject* selected, engine::SceneObject* hit);
  void StartAcceptedSwap(engine::SceneObject* selected, engine::SceneObject* hit);
  // Exchanges two tiles in the grid and in their own x and y.
  void ExchangeTiles(engine::SceneObject* a, engine::SceneObject* b);
  // The special candy a match of four or more leaves behind.
  void CreateSpecialCandy(const Match& match, bool isPlayerMatch, engine::SceneObject* picked, int pickedIndex,
                          CandyColor pickedColor);
  // Takes one element layer off a cell and credits it.
  void CreditElement(ElementType element, int index);
  // Written by the board alone; read through InputLocked, CurrentlyAwarding and
  // the task queries above.
  engine::TaskHandle hintTask_;
  engine::TaskHandle countdownTask_;
  engine::Micros countdownStepAt_ = 0;  // when the countdown last took a second
  engine::Micros heldSecondLeft_ = -1;  // of a held countdown; below 0 when none is held
  bool currentlyAwarding_ = false;
  bool inputLocked_ = false;
  int unpaidCherries_ = 0;
  // The grid changes at every fall; one "CandyFalling" per gravity call.
  int gravityCall_ = 0;
  int fallSoundCall_ = -1;

  // Buffers reused from call to call (clear keeps their capacity), so a move
  // in steady play allocates nothing. A call made while its buffer is in use
  // further up the stack gets a fresh one (see board_scratch.h).
  struct MatchScratch {
    ColorGrid grid;
    Rules::MatchSet found;
  };
  MatchScratch matchScratch_;
  bool matchScratchBusy_ = false;
  std::vector<engine::SceneObject*> explodedScratch_;
  bool explodedScratchBusy_ = false;
  // A stack: each ExplodeTileRecursive level appends what its tile takes and
  // cuts it off again on the way out.
  std::vector<engine::SceneObject*> takenStack_;
  ColorGrid swapGrid_;
  std::vector<Rules::CellSwap> cellSwaps_;
  Rules::FillGrid fillGrid_;
  std::vector<Rules::Fall> falls_;
  std::vector<int> refills_;
  std::vector<CandyColor> candidateColors_;
  std::vector<engine::ParticleSystem*> particleSystems_;
};

}  // namespace Tessel::Game::Common
