#include "app/sim/sim_play.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/sim/sim_player.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "engine/render/screen.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/storage/preference_store.h"
#include "engine/storage/prefs.h"
#include "engine/testing/headless_world.h"
#include "game/board/board_templates.h"
#include "game/board/game_board.h"
#include "game/board/level.h"
#include "game/board/list_shuffle.h"
#include "game/board/tile.h"
#include "game/core/object_pool.h"
#include "game/core/pref_keys.h"
#include "game/core/puzzle_match_manager.h"
#include "game/core/spins_system.h"
#include "game/play/end_game_popup.h"
#include "game/play/game_scene.h"
#include "game/play/level_progress.h"
#include "game/play/no_moves_or_time_popup.h"
#include "game/play/play_scenes.h"
#include "game/slotmachine/slot_machine_manager.h"
#include "game/slotmachine/slot_machine_slot.h"
#include "game/tutorial/tutorial_manager.h"
#include "game/tutorial/tutorial_steps.h"

namespace tessel_sim {
namespace {

using Tessel::Game::Common::GameBoard;
using Tessel::Game::Scenes::GameScene;
using SlotMachine::Configuration::SlotTileDataRef;

constexpr int kFramesPerSecond = 60;
// The screen the game opens with on the desktop.
constexpr int kScreenWidth = 540;
constexpr int kScreenHeight = 960;
// Drags in a row the board did not take before the play counts as stuck.
constexpr int kMaxRefusedDrags = 20;
// Clicks on the spin button in a row that start no spin before the player gives up on the machine.
constexpr int kMaxMissedSpinClicks = 5;
// The most frames one wait skips (the time bound and stuck boards are checked between).
constexpr std::int64_t kMaxSkippedFrames = 2 * kFramesPerSecond;
// Simulated seconds a swipe the reels took may go without a payout starting.
constexpr double kSwipePaySeconds = 3.0;
// A tutorial step's message and finger are in by then; the player acts.
constexpr double kTutorialReadSeconds = 1.0;
// An action a step did not take is tried again after this long.
constexpr double kTutorialRetrySeconds = 5.0;
// A step that waits longer for the player stops the play as stuck.
constexpr double kTutorialStuckSeconds = 60.0;
// A still board without a move is regenerated within seconds (the hint's wait
// and the regeneration's); one that offers none for this long is stuck.
constexpr double kNoMoveStuckSeconds = 120.0;

// Log lines name the play they came from.
std::string g_logContext;

// The process's world, kept between plays (released by ReleaseWorld; left to
// the exit otherwise, not destroyed after the statics its objects use).
engine::testing::HeadlessWorld* g_world = nullptr;
int g_playsInWorld = 0;
// Draw order breaks ties by 31 bits of a component's creation count, which
// goes on in a kept world: long before that wraps the world is built anew.
constexpr int kPlaysPerWorld = 100'000;

// The world of a new play: built at the first, else restarted as new with
// only the board's parked pools kept, the generator seeded.
engine::testing::HeadlessWorld& WorldForPlay(std::uint64_t seed) {
  if (g_world != nullptr && ++g_playsInWorld >= kPlaysPerWorld) ReleaseWorld();
  if (g_world == nullptr) {
    g_world = new engine::testing::HeadlessWorld(kFramesPerSecond, seed);
    g_playsInWorld = 0;
  } else {
    g_world->Restart(kFramesPerSecond, seed);
  }
  return *g_world;
}

// The play is over: its pools are parked for the next play and the rest of
// the scene goes now, while the play that its events call back into lives.
void EndPlay(engine::testing::HeadlessWorld& hw, Tessel::Game::Common::GameBoard* board) {
  if (board != nullptr) {
    if (auto* tiles = board->tilePool.Get()) {
      Tessel::Core::ParkPools(&tiles->Object(), std::string(Tessel::Game::Common::BoardTemplates::kTilePool));
    }
    if (auto* effects = board->fxPool.Get()) {
      Tessel::Core::ParkPools(&effects->Object(), std::string(Tessel::Game::Common::BoardTemplates::kFxPool));
    }
  }
  hw.world().Restart(nullptr);
}

std::uint64_t Mix(std::uint64_t x) {
  // SplitMix64's finaliser: neighbouring inputs give unrelated outputs.
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

void SetNote(PlayResult& r, const std::string& text) { std::snprintf(r.note, sizeof r.note, "%s", text.c_str()); }

// Nothing moves on the board and, once a move has refilled it, every cell that
// can hold a tile holds one (a colour bomb swapped with a striped or wrapped
// candy leaves cells empty for a while with the input open). Cells a level
// leaves empty at the start fill with the first gravity pass.
bool BoardStill(const GameBoard& b, bool afterMove) {
  if (b.currentlySwapping || b.InputLocked() || b.CurrentlyAwarding() || b._applyGravityAsyncCount != 0) return false;
  if (!b.level) return false;
  if (!afterMove) return true;
  for (int x = 0; x < b.Width(); ++x) {
    for (int y = 0; y < b.Height(); ++y) {
      const engine::SceneObject* tile = b.GetTile(x, y);
      if (tile != nullptr && tile->GetComponent<Tessel::Game::Common::SpecialBlock>() != nullptr) break;
      if (tile == nullptr && !b.level->IsHole(x, y)) return false;
    }
  }
  return true;
}

// What keeps the board from opening the slot machine for spins it won; each
// of these ends at a task's or a tween's event.
bool BoardBusy(const GameBoard& b) {
  return b.InputLocked() || b.currentlySwapping || b.CurrentlyAwarding() || b._applyGravityAsyncCount != 0;
}

class Play {
 public:
  Play(int level, std::uint64_t seed, const PlaySettings& settings)
      : level_(level), seed_(seed), settings_(settings), player_(Mix(seed ^ 0x706C61796572ull), settings.noise) {}

  PlayResult Run() {
    engine::Screen::SetSize(kScreenWidth, kScreenHeight);
    engine::Screen::ClearSafeArea();
    {
      engine::testing::HeadlessWorld& hw = WorldForPlay(seed_);
      // Reel tiles lie over the board: which of them a finger hits goes by the
      // draw order, which the render system keeps (drawing nothing). Only the
      // spinning player touches the reels, so plays without spins stay as they were.
      std::optional<engine::RenderSystem> render;
      if (settings_.spins) {
        render.emplace(nullptr);
        hw.world().AddSystem(&*render);
      }
      Tessel::Core::ListShuffle::Seed(Mix(seed_ ^ 0x73687566666C65ull));
      GameScene::defaultLevel = level_;
      // A returning player unless asked for a first play.
      if (!settings_.tutorial) engine::Prefs::SetInt(Tessel::Game::Common::PrefKeys::kTutorialPlayed, 1);
      hw.world().LoadScene(std::string(Tessel::Game::Scenes::kGameScene));
      hw.RunFrames(1);  // the scene is built at the end of this frame; it starts in the next
      GameScene* scene = hw.world().FindObjectOfType<GameScene>(true);
      GameBoard* board = scene != nullptr ? scene->gameBoard.Get() : nullptr;
      if (board == nullptr) {
        result_.outcome = Outcome::Failed;
        SetNote(result_, "the game scene has no board");
      } else {
        slot_ = hw.world().FindObjectOfType<SlotMachine::SlotMachineManager>(true);
        tutorial_ = hw.world().FindObjectOfType<Tutorial::TutorialManager>(true);
        if (tutorial_ != nullptr) {
          tutorial_->StepHandedOver.Subscribe([this](int) { ++result_.tutorialSteps; });
        }
        if (slot_ != nullptr) slot_->rand.Seed(Mix(seed_ ^ 0x736C6F74ull));
        if (slot_ != nullptr && settings_.spins) {
          slot_->RewardsEarningStarted.Subscribe([this] {
            ++result_.spinsPaid;
            if (phase_ == SlotPhase::Swiped) {
              ++result_.swipes;
              phase_ = SlotPhase::Idle;
            }
          });
          slot_->RewardsEarningFinished.Subscribe([this, scene] {
            if (scene->gameFinished) result_.slotWin = 1;
          });
        }
        // The play outlives the world whose board counts into it.
        board->SuccessMovePerformed.Subscribe([this] { ++movesSeen_; });
        Loop(hw, *scene, *board);
        result_.score = board->gameState.score;
        if (board->level) result_.timed = board->level->limitType == Tessel::Game::Common::LimitType::Time ? 1 : 0;
        // What was left when the last goal was met, before the award spends it.
        if (result_.outcome == Outcome::Win) result_.limitLeft = std::max(0, limitAtFinish_);
        if (result_.outcome == Outcome::Win && board->level) {
          const auto& l = *board->level;
          result_.stars = Tessel::Game::Common::StarsForScore(result_.score, l.score1, l.score2, l.score3);
        }
      }
      result_.frames = hw.world().FrameCount() + 1;
      result_.simMicros = hw.world().NowMicros();
      if (render) hw.world().RemoveSystem(&*render);
      EndPlay(hw, board);
    }
    result_.moves = movesSeen_;
    return result_;
  }

 private:
  void Loop(engine::testing::HeadlessWorld& hw, GameScene& scene, GameBoard& board) {
    const engine::Micros limit = engine::SecondsToMicros(settings_.maxSimSeconds);
    const engine::Micros think = engine::SecondsToMicros(settings_.thinkSeconds);
    // Twice the frames a frame-by-frame play runs in the time bound, unless told.
    const std::int64_t maxFrames =
        settings_.maxFrames > 0 ? settings_.maxFrames
                                : std::int64_t(2.0 * settings_.maxSimSeconds * kFramesPerSecond) + kFramesPerSecond;
    engine::Micros readySince = -1;
    engine::Micros noMoveSince = -1;
    int refused = 0;
    const Move* lastMove = nullptr;
    Move move;
    while (true) {
      engine::World& world = hw.world();
      if (world.NowMicros() >= limit) {
        result_.outcome = Outcome::Unfinished;
        SetNote(result_, "still running after " + std::to_string(int(settings_.maxSimSeconds)) +
                             " simulated seconds (" + Where(scene, board) + ")");
        return;
      }
      // Whatever the clock does: a play that steps on without end is cut too.
      if (world.FrameCount() >= maxFrames) {
        result_.outcome = Outcome::Unfinished;
        SetNote(result_, "still running after " + std::to_string(maxFrames) + " frames (" + Where(scene, board) + ")");
        return;
      }
      if (scene.gameStarted && !board.level) {
        result_.outcome = Outcome::Failed;
        SetNote(result_, "the level could not be loaded");
        return;
      }
      if (!scene.gameFinished) limitAtFinish_ = board.currentLimit;
      if (scene.gameFinished && Ended(scene)) return;
      if (!scene.gameStarted && !board.level && world.FrameCount() > kFramesPerSecond) {
        result_.outcome = Outcome::Failed;
        SetNote(result_, "the level could not be loaded");
        return;
      }
      if (FollowTutorial(hw, scene, board)) {
        if (tutorialStuck_) {
          result_.outcome = Outcome::Unfinished;
          SetNote(result_, "the tutorial waited " + std::to_string(int(kTutorialStuckSeconds)) + " s on its step " +
                               std::to_string(tutorial_->currentStep) + " (" + Where(scene, board) + ")");
          return;
        }
        continue;
      }
      if (settings_.spins ? UseSlotMachine(hw, scene, board) : CloseSlotMachine(scene, board)) {
        if (!settings_.spins) Wait(hw);
        continue;
      }
      if (!ReadyForMove(scene, board)) {
        readySince = -1;
        // The board opens the machine in the first frame's input handling that
        // finds it settled, not at an event: that frame is not skipped.
        Wait(hw, INT64_MAX, !board._slotMachineSpinAdded || BoardBusy(board));
        continue;
      }
      if (readySince < 0) readySince = world.NowMicros();
      if (world.NowMicros() - readySince < think) {
        Wait(hw, readySince + think - world.NowMicros());
        continue;
      }
      if (!player_.Choose(board, move)) {
        // No swap: the board regenerates itself, or the time runs out.
        if (noMoveSince < 0) noMoveSince = world.NowMicros();
        if (world.NowMicros() - noMoveSince >= engine::SecondsToMicros(kNoMoveStuckSeconds)) {
          result_.outcome = Outcome::Unfinished;
          SetNote(result_, "stuck: no move on the still board for " + std::to_string(int(kNoMoveStuckSeconds)) +
                               " simulated seconds, and none came (" + Where(scene, board) + ")");
          return;
        }
        Wait(hw);
        continue;
      }
      noMoveSince = -1;
      if (movesSeen_ >= settings_.maxMoves) {
        result_.outcome = Outcome::Unfinished;
        SetNote(result_,
                "still running after " + std::to_string(settings_.maxMoves) + " moves (" + Where(scene, board) + ")");
        return;
      }
      lastMove = &move;
      const int before = movesSeen_;
      Drag(hw, board, move);
      readySince = -1;
      if (movesSeen_ == before && !board.currentlySwapping) {
        if (++refused >= kMaxRefusedDrags) {
          result_.outcome = Outcome::Unfinished;
          SetNote(result_, "the board did not take the drag from cell " + std::to_string(lastMove->from) + " to " +
                               std::to_string(lastMove->to));
          return;
        }
      } else {
        refused = 0;
      }
    }
  }

  // One step while the player waits and takes no input. Unless told to run every
  // frame, the clock jumps over the frames in which nothing happens: to the
  // first frame of the 60 fps grid at or after the next task's wake-up or the
  // next tween's step (a frame-by-frame run has its events in those same
  // frames), at most kMaxSkippedFrames, never past `within`.
  void Wait(engine::testing::HeadlessWorld& hw, engine::Micros within = INT64_MAX, bool mayJump = true) {
    engine::World& world = hw.world();
    // Only after a quiet frame: what an Update does in reply to a change (the
    // board opening the slot machine at its next input frame) gets its frame.
    const bool quiet = world.ActivityCount() == lastActivity_;
    if (!settings_.frameByFrame && quiet && mayJump) {
      const engine::Micros next = std::min(world.TimeToNextEvent(), within);
      const std::int64_t frames =
          next == INT64_MAX
              ? 1
              : std::min<std::int64_t>((next * kFramesPerSecond + 999'999) / 1'000'000, kMaxSkippedFrames);
      if (frames > 1) hw.clock().SkipFrames(frames - 1);
    }
    world.Step();
    lastActivity_ = world.ActivityCount();
  }

  // A first play of level 1: do what the running tutorial step asks. True
  // while it takes the frames (each call steps the world at least once); false
  // when no step waits for the player: the closing message goes with the next move.
  bool FollowTutorial(engine::testing::HeadlessWorld& hw, const GameScene& scene, GameBoard& board) {
    Tutorial::TutorialManager* m = tutorial_;
    if (m == nullptr || !m->Running() || scene.gameFinished || !scene.gameStarted) return false;
    const int index = m->currentStep;
    if (index < 0 || index + 1 >= static_cast<int>(m->steps.size())) return false;
    engine::World& world = hw.world();
    const engine::Micros now = world.NowMicros();
    if (index != tutorialStep_) {
      tutorialStep_ = index;
      tutorialStepSince_ = now;
      tutorialActedAt_ = -1;
    }
    if (now - tutorialStepSince_ > engine::SecondsToMicros(kTutorialStuckSeconds)) {
      tutorialStuck_ = true;
      return true;
    }
    Tutorial::TutorialStepBase* step = m->steps[static_cast<std::size_t>(index)].Get();
    namespace Steps = Tutorial::Steps;
    // A step acts once; only a board lesson whose drag the board refused tries again.
    const bool retry = dynamic_cast<Steps::BoardSwipeStep*>(step) != nullptr && movesSeen_ == tutorialMovesAtAct_ &&
                       now - tutorialActedAt_ >= engine::SecondsToMicros(kTutorialRetrySeconds);
    const bool waiting = tutorialActedAt_ >= 0 && !retry;
    if (now - tutorialStepSince_ < engine::SecondsToMicros(kTutorialReadSeconds) || waiting) {
      world.Step();
      return true;
    }
    bool acted = false;
    if (auto* lesson = dynamic_cast<Steps::BoardSwipeStep*>(step)) {
      // The finger's candy, one cell up.
      // The finger's candy, one cell up; if the board refused that (a cascade
      // moved the lesson's candies), the player's own choice: any swap ends it.
      const std::size_t finger = static_cast<std::size_t>(lesson->FingerTile());
      if (BoardStill(board, movesSeen_ > 0) && finger < lesson->shownTiles.size()) {
        const int x = static_cast<int>(lesson->shownTiles[finger].x);
        const int y = static_cast<int>(lesson->shownTiles[finger].y);
        Move move;
        if (tutorialActedAt_ < 0 && y > 0) {
          move = Move{board.CellIndex(x, y), board.CellIndex(x, y - 1)};
        } else if (!player_.Choose(board, move)) {
          move = Move{};
        }
        if (move.from >= 0) {
          Drag(hw, board, move);
          acted = true;
        }
      }
    } else if (slot_ != nullptr && dynamic_cast<Steps::OpenSlotMachineTutorialStep*>(step) != nullptr) {
      acted = ClickIfLive(hw, slot_->openButtonButton.Get());
    } else if (slot_ != nullptr && (dynamic_cast<Steps::SpinSlotMachineTutorialStep*>(step) != nullptr ||
                                    dynamic_cast<Steps::SpinSlotMachineForBoosterTutorialStep*>(step) != nullptr)) {
      if (!slot_->IsSliding() && !slot_->IsSpinning() && !slot_->isRewarding) {
        const int before = SpinsLeft();
        // Acted only when a spin started; a missed click is tried again.
        acted = ClickIfLive(hw, slot_->spinButton.Get()) && (slot_->IsSpinning() || SpinsLeft() < before);
        if (acted) ++result_.spins;
      }
    } else if (slot_ != nullptr && dynamic_cast<Steps::SwipeSlotMachineItemsTutorialStep*>(step) != nullptr) {
      if (slot_->IsResultReady()) acted = Swipe(hw);
    } else if (slot_ != nullptr && dynamic_cast<Steps::CloseSlotMachineTutorialStep*>(step) != nullptr) {
      acted = ClickIfLive(hw, slot_->closeButtonButton.Get());
    }
    if (acted) {
      tutorialActedAt_ = world.NowMicros();
      tutorialMovesAtAct_ = movesSeen_;
    } else {
      world.Step();
    }
    return true;
  }

  // Clicks a button that can take it now; false (nothing done) otherwise.
  static bool ClickIfLive(engine::testing::HeadlessWorld& hw, engine::Button* button) {
    if (button == nullptr || !button->IsActiveAndEnabled() || !button->IsInteractable()) return false;
    Click(hw, button->Object());
    return true;
  }

  // The level has ended once its end popup is up.
  bool Ended(GameScene& scene) {
    const engine::SceneObject* top = scene.CurrentPopup();
    if (top == nullptr) return false;
    if (top->GetComponent<Tessel::Game::Popups::WinPopup>() != nullptr) {
      result_.outcome = Outcome::Win;
      return true;
    }
    // The offer of extra moves or time: declined, the level is lost.
    if (top->GetComponent<Tessel::Game::Popups::NoMovesOrTimePopup>() != nullptr ||
        top->GetComponent<Tessel::Game::Popups::LosePopup>() != nullptr) {
      result_.outcome = Outcome::Loss;
      return true;
    }
    return false;
  }

  // Spins were won and the machine slid in: close it as its close button does.
  bool CloseSlotMachine(const GameScene& scene, const GameBoard& board) {
    if (slot_ == nullptr || !slot_->IsShown() || !scene.gameStarted || scene.gameFinished) return false;
    if (slot_->IsSliding() || slot_->IsSpinning() || slot_->isRewarding || board.InputLocked()) return true;
    ++result_.slotOpenings;
    slot_->Show(false);
    return true;
  }

  // With spins: the player's turn at the machine while it is in; true while it
  // takes the frames (each call steps the world at least once).
  bool UseSlotMachine(engine::testing::HeadlessWorld& hw, const GameScene& scene, const GameBoard& board) {
    if (slot_ == nullptr || !scene.gameStarted || scene.gameFinished) return false;
    engine::World& world = hw.world();
    if (!slot_->IsShown()) {
      inMachine_ = false;
      return false;
    }
    if (!inMachine_) {
      inMachine_ = true;
      spinsThisOpening_ = 0;
      missedSpinClicks_ = 0;
      phase_ = SlotPhase::Idle;
      ++result_.slotOpenings;
    }
    if (slot_->IsSliding() || slot_->IsSpinning() || slot_->isRewarding || board.InputLocked()) {
      world.Step();
      return true;
    }
    if (phase_ == SlotPhase::Spun) {
      // Settled. A paid win already ran above; a win that waits for a drag shows its marks.
      phase_ = SlotPhase::Idle;
      if (slot_->IsResultReady() && Swipe(hw)) return true;
    } else if (phase_ == SlotPhase::Swiped) {
      // A good drag starts the payout after the tiles' exchange; a bad one bounces back.
      if (slot_->IsResultReady()) {
        ++result_.swipesRefused;
        engine::LogWarning("sim: the reels bounced back the drag of the tile that completes the line");
        phase_ = SlotPhase::Idle;
      } else if (world.NowMicros() < swipeDeadline_) {
        world.Step();
        return true;
      } else {
        engine::LogWarning("sim: the reels took the drag into the line but paid nothing");
        phase_ = SlotPhase::Idle;
      }
    }
    if (spinsThisOpening_ < settings_.spinsPerOpening && SpinsLeft() > 0) {
      PressSpin(hw);
      return true;
    }
    if (engine::Button* close = slot_->closeButtonButton.Get(); close != nullptr && close->IsActiveAndEnabled()) {
      Click(hw, close->Object());
    } else {
      world.Step();
    }
    return true;
  }

  static int SpinsLeft() {
    const auto* root = Tessel::Game::Common::PuzzleMatchManager::instance;
    return root != nullptr && root->spinsSystem != nullptr ? root->spinsSystem->CurrentSpins() : 0;
  }

  void PressSpin(engine::testing::HeadlessWorld& hw) {
    engine::Button* button = slot_->spinButton.Get();
    if (button == nullptr || !button->IsActiveAndEnabled() || !button->IsInteractable()) {
      // Nothing spins or pays, yet the button is off: wait, the time bound catches a button that stays off.
      hw.world().Step();
      return;
    }
    const int before = SpinsLeft();
    Click(hw, button->Object());
    if (slot_->IsSpinning() || SpinsLeft() < before) {
      ++result_.spins;
      ++spinsThisOpening_;
      missedSpinClicks_ = 0;
      phase_ = SlotPhase::Spun;
    } else if (++missedSpinClicks_ >= kMaxMissedSpinClicks) {
      engine::LogWarning("sim: clicks on the spin button start no spin; the machine is closed");
      spinsThisOpening_ = settings_.spinsPerOpening;
    }
  }

  // The entry with `index` on the reel, or none.
  static SlotTileDataRef EntryOf(const SlotMachine::Configuration::SlotMachineSlot* reel, int index) {
    if (reel == nullptr) return nullptr;
    for (const SlotTileDataRef& entry : reel->SlotTileDatas()) {
      if (entry->Index == index) return entry;
    }
    return nullptr;
  }

  // The player's own reading of the reels: the tile off the line that would
  // complete the line of the other reels' middle tiles.
  SlotTileDataRef LineCompletingEntry() const {
    for (const auto& reel : slot_->slots) {
      for (const int index : {-1, 1}) {
        const SlotTileDataRef candidate = EntryOf(reel.Get(), index);
        if (!candidate) continue;
        std::vector<SlotMachine::LevelTileRef> line{candidate->LevelTile};
        for (const auto& other : slot_->slots) {
          if (other.Get() == reel.Get()) continue;
          const SlotTileDataRef middle = EntryOf(other.Get(), 0);
          line.push_back(middle ? middle->LevelTile : nullptr);
        }
        if (SlotMachine::SlotMachineManager::AreSlotResultsEqual(line)) return candidate;
      }
    }
    return nullptr;
  }

  // A win waits for a drag: the marked tile off the line goes onto its reel's
  // middle tile, the way a finger does it. False when there is nothing to drag.
  bool Swipe(engine::testing::HeadlessWorld& hw) {
    SlotTileDataRef off;
    if (slot_->suggestedMatchTileDatas) {
      for (const auto& mark : *slot_->suggestedMatchTileDatas) {
        const Tessel::Game::Common::Tile* tile = mark.Tile.Get();
        SlotTileDataRef entry = tile != nullptr ? slot_->GetHittedTileData(&tile->Object()) : nullptr;
        if (entry && entry->Index != 0) {
          off = std::move(entry);
          break;
        }
      }
    }
    const SlotTileDataRef line = LineCompletingEntry();
    if (!off && line) engine::LogWarning("sim: the reels show a line to complete but no tile is marked");
    if (off && line && off != line) engine::LogWarning("sim: the marked tile is not the one that completes the line");
    if (!off) off = line;  // no hint: the player finds the line alone
    if (!off) return false;
    const SlotTileDataRef middle = EntryOf(off->Slot.Get(), 0);
    const Tessel::Game::Common::Tile* from = off->CurrentTile.Get();
    const Tessel::Game::Common::Tile* to = middle ? middle->CurrentTile.Get() : nullptr;
    const engine::Camera* camera = engine::Camera::Main();
    if (from == nullptr || to == nullptr || camera == nullptr) return false;
    const engine::Vec2 a = camera->WorldToScreen(from->Object().Position());
    const engine::Vec2 b = camera->WorldToScreen(to->Object().Position());
    phase_ = SlotPhase::Swiped;
    swipeDeadline_ = hw.world().NowMicros() + engine::SecondsToMicros(kSwipePaySeconds);
    hw.PointerDown(a);
    hw.world().Step();
    for (int i = 1; i <= 4; ++i) {
      hw.PointerMove(engine::Vec2::Lerp(a, b, float(i) / 4.0f));
      hw.world().Step();
    }
    hw.PointerUp(b);
    hw.world().Step();
    return true;
  }

  // Press and release over the middle of a button: one frame each.
  static void Click(engine::testing::HeadlessWorld& hw, engine::SceneObject& object) {
    const auto* rect = object.GetComponent<engine::RectTransform>();
    if (rect == nullptr) {
      hw.world().Step();
      return;
    }
    const engine::Vec2 at = rect->ScreenRect().Center();
    hw.PointerDown(at);
    hw.world().Step();
    hw.PointerUp(at);
    hw.world().Step();
  }

  bool ReadyForMove(const GameScene& scene, const GameBoard& board) const {
    if (!scene.gameStarted || scene.gameFinished || scene.boosterMode || scene.AnyPopupOpen()) return false;
    if (slot_ != nullptr && (slot_->IsShown() || slot_->IsSliding())) return false;
    // The board opens the machine at its next input frame: wait for that.
    if (board._slotMachineSpinAdded) return false;
    return BoardStill(board, movesSeen_ > 0);
  }

  // Press on one cell, move onto its neighbour, release: one frame each, as a
  // finger on the screen would.
  void Drag(engine::testing::HeadlessWorld& hw, GameBoard& board, const Move& move) {
    const engine::Camera* camera = engine::Camera::Main();
    if (camera == nullptr) {
      hw.world().Step();
      return;
    }
    const engine::Vec2 from = camera->WorldToScreen(board.CellPosition(move.from));
    const engine::Vec2 to = camera->WorldToScreen(board.CellPosition(move.to));
    hw.PointerDown(from);
    hw.world().Step();
    hw.PointerMove(to);
    hw.world().Step();
    hw.PointerUp(to);
    hw.world().Step();
  }

  std::string Where(const GameScene& scene, const GameBoard& board) const {
    std::string s = scene.gameFinished ? "finished" : scene.gameStarted ? "playing" : "not started";
    if (scene.AnyPopupOpen()) s += ", a popup open";
    if (slot_ != nullptr && (slot_->IsShown() || slot_->IsSliding())) {
      s += ", slot machine in";
      if (slot_->IsSpinning()) s += " spinning";
      if (slot_->isRewarding) s += " paying";
      if (slot_->IsResultReady()) s += " ready";
      if (const engine::Button* spin = slot_->spinButton.Get(); spin != nullptr && !spin->IsInteractable()) {
        s += ", spin button off";
      }
    }
    if (board.InputLocked()) s += ", input locked";
    if (board.currentlySwapping) s += ", swapping";
    if (board._applyGravityAsyncCount != 0) s += ", tiles falling";
    return s;
  }

  int level_;
  std::uint64_t seed_;
  PlaySettings settings_;
  Player player_;
  SlotMachine::SlotMachineManager* slot_ = nullptr;
  Tutorial::TutorialManager* tutorial_ = nullptr;
  int tutorialStep_ = -1;
  engine::Micros tutorialStepSince_ = 0;
  engine::Micros tutorialActedAt_ = -1;
  int tutorialMovesAtAct_ = 0;
  bool tutorialStuck_ = false;
  // The spinning player's turn at the machine.
  enum class SlotPhase { Idle, Spun, Swiped };
  SlotPhase phase_ = SlotPhase::Idle;
  bool inMachine_ = false;
  int spinsThisOpening_ = 0;
  int missedSpinClicks_ = 0;
  engine::Micros swipeDeadline_ = 0;
  int movesSeen_ = 0;
  std::uint64_t lastActivity_ = 0;
  int limitAtFinish_ = -1;
  PlayResult result_;
};

}  // namespace

const char* OutcomeName(Outcome outcome) {
  switch (outcome) {
    case Outcome::Win: return "win";
    case Outcome::Loss: return "loss";
    case Outcome::Unfinished: return "unfinished";
    case Outcome::Failed: return "failed";
    case Outcome::Crashed: return "crashed";
    case Outcome::TimedOut: return "timed out";
  }
  return "unknown";
}

void PrepareProcess(bool verbose) {
  Tessel::Game::Scenes::RegisterPlayScenes();
  // A play's result does not depend on what is kept: no preference file.
  engine::PreferenceStore::SetMemoryOnly(true);
  // Filling every pool for allocation-free frames at each level's start cost a
  // third of a play; plays do not change with it.
  Tessel::Core::ObjectPool::SetReserving(false);
  engine::SetLogLevel(verbose ? engine::LogLevel::Info : engine::LogLevel::Warning);
  engine::SetLogSink([](engine::LogLevel level, std::string_view message) {
    const char* tag = level == engine::LogLevel::Error     ? "error"
                      : level == engine::LogLevel::Warning ? "warning"
                                                           : "info";
    std::fprintf(stderr, "tessel_sim: %s%s: %.*s\n", g_logContext.c_str(), tag, int(message.size()), message.data());
  });
}

void DecodeSoundsForWorkers() {
  for (const char* folder : {"sounds", "music"}) {
    // Resolve takes files only: the folders are listed under the root itself.
    const std::filesystem::path dir = engine::Resources::Root() / folder;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
      if (entry.path().extension() != ".wav") continue;
      (void)engine::AudioClips::Load(std::string(folder) + "/" + entry.path().filename().string());
    }
  }
}

std::uint64_t PlaySeed(std::uint64_t runSeed, int level, int play) {
  return Mix(Mix(runSeed) ^ (std::uint64_t(std::uint32_t(level)) << 32 | std::uint32_t(play)));
}

void ReleaseWorld() {
  delete g_world;
  g_world = nullptr;
}

PlayResult PlayLevel(int level, std::uint64_t seed, const PlaySettings& settings) {
  const auto start = std::chrono::steady_clock::now();
  g_logContext = "level " + std::to_string(level) + ", seed " + std::to_string(seed) + ": ";
  PlayResult result;
  try {
    result = Play(level, seed, settings).Run();
  } catch (const std::exception& e) {
    ReleaseWorld();  // whatever the play left half done goes with it
    result = PlayResult{};
    result.outcome = Outcome::Failed;
    SetNote(result, std::string("error: ") + e.what());
  } catch (...) {
    ReleaseWorld();
    result = PlayResult{};
    result.outcome = Outcome::Failed;
    SetNote(result, "unknown error");
  }
  g_logContext.clear();
  result.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return result;
}

}  // namespace tessel_sim
