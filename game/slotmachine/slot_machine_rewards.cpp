// SlotMachineManager: paying a win (coins always; then a booster or goal credit
// by the kind of the winning tile).
#include <cmath>

#include "engine/anim/particle_system.h"
#include "engine/core/log.h"
#include "engine/storage/prefs.h"
#include "engine/ui/button.h"
#include "game/board/game_board.h"
#include "game/board/tile.h"
#include "game/core/coins_system.h"
#include "game/core/pref_keys.h"
#include "game/core/sound_manager.h"
#include "game/slotmachine/slot_machine_manager.h"
#include "game/slotmachine/slot_tiles.h"

namespace SlotMachine {

using namespace Tessel::Game::Common;

namespace {

// Without a sound manager instance this does nothing, so a payout does not depend on sound.
void PlayNamedSound(std::string_view name) {
  if (auto* sounds = Tessel::Core::SoundManager::instance) sounds->PlaySound(name);
}

// What the winning tile was, read before the win animations return it to its
// pool (an element tile loses its component then).
struct WinKind {
  // CreditGoals receives this as an int, because its declaration in the header cannot name a type
  // local to this file.
  enum class Of { Other, Booster, Candy, Element, Block, Collectable };
  Of of = Of::Other;
  int value = 0;
};

// Sorts a live tile by its class, as KindOf does for level tiles. A null tile or an unlisted class
// gives Other, which matches no goal.
WinKind KindOfWin(const Tile* tile) {
  if (tile == nullptr) return {};
  if (const auto* booster = dynamic_cast<const SlotMachine::Tiles::BoosterTile*>(tile)) {
    return {WinKind::Of::Booster, static_cast<int>(booster->BoosterType)};
  }
  if (const auto* candy = dynamic_cast<const Candy*>(tile)) return {WinKind::Of::Candy, static_cast<int>(candy->color)};
  if (const auto* element = dynamic_cast<const SlotMachine::Tiles::ElementTile*>(tile)) {
    return {WinKind::Of::Element, static_cast<int>(element->elementType)};
  }
  if (const auto* block = dynamic_cast<const SpecialBlock*>(tile)) {
    return {WinKind::Of::Block, static_cast<int>(block->type)};
  }
  if (const auto* collectable = dynamic_cast<const Collectable*>(tile)) {
    return {WinKind::Of::Collectable, static_cast<int>(collectable->type)};
  }
  return {};
}

}  // namespace

// Pays in stages: coins at once, then the reels' win animations one after another, then the
// booster or goal credit. With three reels and a winSlotDelay of 1 second, the credit comes after
// waits of 1 + 3 + 1 = 5 seconds. The spin button stays off and isRewarding stays true throughout,
// which ApplyLevelSettings relies on.
engine::Task<> SlotMachineManager::EarnRewards() {
  RewardsEarningStarted.Raise();
  if (engine::Button* button = spinButton.Get()) button->interactable = false;
  isRewarding = true;
  if (engine::ParticleSystem* particles = coinsParticles.Get()) particles->Play();
  PlayNamedSound("CoinsPopButton");

  // The balance is read before and after the purchase, so the counter runs between real balances.
  // If there is no coins system both are equal and the counter stays put.
  const int from = CoinsSystem::CurrentCoins();
  if (CoinsSystem* coins = coinsSystem.Get()) {
    coins->BuyCoins(coinsToWin);
  } else {
    engine::LogError("SlotMachineManager: no coins system; the win's coins are not paid");
  }
  if (SlotMachineAnalyticsLink* report = analytics.Get()) report->SlotProfitSum(LevelNumber(), coinsToWin);
  const int to = CoinsSystem::CurrentCoins();
  CountCoins(from, to);

  co_await engine::WaitSeconds(1.0);

  // One tile stands for the whole win: the one with Index 0 on the first reel. If that reel or
  // entry is missing, the win counts as Other.
  const Tile* resultTile = nullptr;
  if (!slots.empty()) {
    if (Configuration::SlotMachineSlot* first = slots.front().Get()) {
      for (const auto& entry : first->SlotTileDatas()) {
        if (entry->Index == 0) {
          resultTile = entry->CurrentTile.Get();
          break;
        }
      }
    }
  }
  const WinKind won = KindOfWin(resultTile);

  for (const auto& slot : slots) {
    if (Configuration::SlotMachineSlot* reel = slot.Get()) reel->PlayWinAnimation(0.3f, fxPool.Get());
    // The pause follows every entry of slots, the last one and unset ones included, so the total
    // time depends on the size of slots.
    co_await engine::WaitSeconds(winSlotDelay);
  }
  co_await engine::WaitSeconds(1.0);

  if (won.of == WinKind::Of::Booster) {
    CreditBooster(static_cast<BoosterType>(won.value));
  } else {
    CreditGoals(static_cast<int>(won.of), won.value);
  }

  // The button and the flag are restored before the event, so its listeners find the machine ready
  // again.
  if (engine::Button* button = spinButton.Get()) button->interactable = true;
  isRewarding = false;
  RewardsEarningFinished.Raise();
}

// Runs for two seconds on its own; EarnRewards does not wait for it. Rounding up makes the counter
// move at once: from 100, a value of 100.2 shows 101.
void SlotMachineManager::CountCoins(int from, int to) {
  engine::Ref<SlotMachineManager> self(this);
  const auto start = static_cast<float>(from);
  engine::Tweens::Float(
      ObjectRef(), [start] { return start; },
      [self](float value) {
        if (SlotMachineManager* manager = self.Get()) manager->UpdateCoins(static_cast<int>(std::ceil(value)));
      },
      static_cast<float>(to), 2.0f)
      .OnComplete([self, to] {
        // Sets the exact integer at the end, since a float holds whole numbers exactly only up to
        // 16,777,216.
        if (SlotMachineManager* manager = self.Get()) manager->UpdateCoins(to);
      });
}

void SlotMachineManager::CreditBooster(BoosterType type) {
  const std::string key = PrefKeys::NumBoosters(type);
  // The stored count is raised before the booster bar is given its data, so a bar that reads the
  // count finds the new one.
  engine::Prefs::SetInt(key, engine::Prefs::GetInt(key) + 1);
  engine::Prefs::SaveSoon();
  if (SlotMachineAnalyticsLink* report = analytics.Get()) report->SlotBoosterWinCount(LevelNumber(), key);
  PlayNamedSound("Win");
  if (GameBoard* board = gameBoard.Get()) {
    if (BoosterBarLink* bar = board->boosterBar.Get()) bar->SetData(availableBoosters);
  }
}

void SlotMachineManager::CreditGoals(int kind, int value) {
  GameBoard* board = gameBoard.Get();
  // Leaves before the end-of-level check as well, so without a board a win cannot end the level
  // here.
  if (board == nullptr) {
    engine::LogError("SlotMachineManager: no board; the win's goal credit is lost");
    return;
  }
  const auto of = static_cast<WinKind::Of>(kind);
  const int reels = static_cast<int>(slots.size());
  // What the win earns towards the level's goals; the board, which keeps the
  // level's counts, adds it and shows it.
  GameState& earned = earned_;
  // The buffer is reused between wins; without the reset, the previous win would be credited
  // again.
  earned.Reset();
  for (const auto& goal : levelGoals) {
    if (const auto* candy = dynamic_cast<const CollectCandyGoal*>(goal.get())) {
      if (of == WinKind::Of::Candy && static_cast<int>(candy->candyType) == value) {
        // Each reel counts as one collected tile, so a candy win on three reels adds 3 to that
        // candy.
        earned.collectedCandies[candy->candyType] += reels;
      }
    } else if (const auto* element = dynamic_cast<const CollectElementGoal*>(goal.get())) {
      if (of == WinKind::Of::Element && static_cast<int>(element->elementType) == value) {
        earned.collectedElements[element->elementType] += reels;
      }
    } else if (const auto* block = dynamic_cast<const CollectSpecialBlockGoal*>(goal.get())) {
      if (of == WinKind::Of::Block && static_cast<int>(block->specialBlockType) == value) {
        earned.collectedSpecialBlocks[block->specialBlockType] += reels;
      }
    } else if (const auto* collectable = dynamic_cast<const CollectCollectableGoal*>(goal.get())) {
      // A collectable counts once, however many reels showed it.
      if (of == WinKind::Of::Collectable && static_cast<int>(collectable->collectableType) == value) {
        earned.collectedCollectables[collectable->collectableType] += 1;
      }
    }
  }
  // The credit goes to the board before CheckEndGame is asked, so the check can take this win into
  // account. It is asked even if no goal matched, but not after a booster win, which takes the
  // other path.
  board->CreditGoals(earned);
  if (SlotMachineSceneLink* scene = gameScene.Get(); scene != nullptr && scene->CheckEndGame()) Show(false);
}

}  // namespace SlotMachine
