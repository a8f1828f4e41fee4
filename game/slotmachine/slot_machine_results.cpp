// SlotMachineManager: building the reels for a level, the non-winning
// arrangement, the line rules and the win draw.
#include <algorithm>
#include <climits>
#include <numeric>
#include <typeindex>

#include "engine/core/log.h"
#include "engine/ui/button.h"
#include "game/board/game_board.h"
#include "game/core/puzzle_match_manager.h"
#include "game/slotmachine/slot_machine_manager.h"

namespace SlotMachine {

using namespace Tessel::Game::Common;
using Configuration::SlotMachineSlot;
using Configuration::SlotTileConfiguration;

namespace {

// Enough for any sensible list of possible tiles to leave every line, few
// enough that a list that cannot (one kind of tile only) gives up at once.
constexpr int kMaxReplacements = 64;

// What two reel tiles must share to count as the same in a line: the concrete class and the kind
// value within it. The value alone is not enough, because the kind values of different classes are
// separate enums whose numbers can coincide: a candy with value 2 and a block with value 2 stay
// different.
struct Kind {
  std::type_index type;
  int value;
  bool operator==(const Kind&) const = default;
};

Kind KindOf(const LevelTile& tile) {
  // Taken through a reference, typeid gives the dynamic class, so a class derived from CandyTile
  // would not equal a plain CandyTile even with the same candy type.
  const std::type_index type(typeid(tile));
  if (const auto* candy = dynamic_cast<const CandyTile*>(&tile)) return {type, static_cast<int>(candy->type)};
  if (const auto* collectable = dynamic_cast<const CollectableTile*>(&tile)) {
    return {type, static_cast<int>(collectable->type)};
  }
  if (const auto* block = dynamic_cast<const SpecialBlockTile*>(&tile)) return {type, static_cast<int>(block->type)};
  if (const auto* booster = dynamic_cast<const SlotMachine::Tiles::BoosterLevelTile*>(&tile)) {
    return {type, static_cast<int>(booster->BoosterType)};
  }
  // The fallback for each class not tested above. A new tile class with a kind field of its own
  // needs a branch before this line, or its tiles are compared by elementType alone.
  return {type, static_cast<int>(tile.elementType)};
}

}  // namespace

// ---------------------------------------------------------------------------
// Init
// ---------------------------------------------------------------------------

void SlotMachineManager::Init(const std::vector<std::shared_ptr<Goal>>& goals,
                              const std::map<BoosterType, bool>& boosters, GameBoard* board) {
  const int level = LevelNumber();
  // The level's record is optional. When there is none, BuildPossibleTiles receives a null
  // pointer; otherwise the pointer aims into this local, which lives until the call is over.
  const std::optional<Configuration::SlotMachineLevelConfiguration> record =
      Configuration::ReadSlotMachineLevelConfiguration(level);
  ApplyLevelSettings(Configuration::BuildPossibleTiles(record ? &*record : nullptr, PuzzleMatchManager::Config(), goals,
                                                       boosters, Configuration::SlotMachineConfigurationPath(level)),
                     goals, boosters, board);
}

// Order matters here: the settings and possible tiles are stored first, because
// GenerateNonMatchingResult reads possibleTiles_ rather than a parameter. Then everything left
// from an earlier spin or swipe is cleared, and only after that are the reels built.
void SlotMachineManager::ApplyLevelSettings(Configuration::PossibleTilesResult settings,
                                            const std::vector<std::shared_ptr<Goal>>& goals,
                                            const std::map<BoosterType, bool>& boosters, GameBoard* board) {
  settings_ = std::move(settings);
  coinsToWin = settings_.coinsToWin;
  levelGoals = goals;
  availableBoosters = boosters;
  gameBoard = board;
  possibleTiles_ = settings_.possibleTiles;

  // A rebuild while the reels were moving (the tutorial's) starts from rest.
  if (IsSpinning()) StopTask(spinTask_);
  // Dropped even when no task was running, so no handle from the previous level is kept.
  spinTask_ = {};
  ClearSuggestedMatchTiles();
  selectedTile = nullptr;
  drag = false;
  isResultReady_ = false;
  swipeExchanging_ = false;  // the reels are rebuilt: an exchange under way is dropped with them
  // While a win is being paid the button stays as it is, since EarnRewards turned it off and turns
  // it on again at its end. Enabling it here would allow a spin in the middle of a payout.
  if (!isRewarding) {
    if (engine::Button* button = spinButton.Get()) button->interactable = true;
  }
  if (possibleTiles_.empty()) {
    engine::LogError("SlotMachineManager: level " + std::to_string(LevelNumber()) +
                     " has no possible reel tiles; the reels stay empty");
    return;
  }
  InitSlots(possibleTiles_, GenerateNonMatchingResult());
}

void SlotMachineManager::Reset() {
  for (const auto& slot : slots) {
    if (SlotMachineSlot* reel = slot.Get()) reel->Reset();
  }
}

void SlotMachineManager::InitSlots(const std::vector<SlotTileConfiguration>& possibleTiles, const SlotResult& initial) {
  std::vector<LevelTileRef> tiles;
  tiles.reserve(possibleTiles.size());
  for (const SlotTileConfiguration& entry : possibleTiles) tiles.push_back(entry.Tile);
  // This list skips unset references, so its positions can differ from those in slots. It serves
  // only the pool reservation; the loop below goes back to slots.
  std::vector<SlotMachineSlot*> reels;
  for (const auto& slot : slots) {
    if (SlotMachineSlot* reel = slot.Get()) reels.push_back(reel);
  }
  if (const Tessel::Game::Common::TilePool* pools = tilePool.Get()) {
    Configuration::ReserveReelPools(this, *pools, tiles, reels, visibleItemsPerSlot);
  }
  // Reel and starting list are paired by position in slots. An unset reference still uses up its
  // list, so the reels after it keep their own. Reels beyond the end of initial are not
  // initialised.
  for (std::size_t i = 0; i < slots.size() && i < initial.size(); ++i) {
    if (SlotMachineSlot* reel = slots[i].Get()) reel->Init(tilePool, tiles, initial[i]);
  }
}

// ---------------------------------------------------------------------------
// Random entries
// ---------------------------------------------------------------------------

int SlotMachineManager::RandomEntryIndex(const std::vector<int>& candidates) {
  // The entry with the smallest key; the earliest wins a tie.
  int best = -1;
  int bestKey = 0;
  // One key is drawn per candidate, so each has the same chance apart from ties. The number of
  // draws is part of the behaviour: picking with a single draw would shift every later result of a
  // seeded generator. An empty list gives -1.
  for (int candidate : candidates) {
    const int key = rand.Range(0, INT_MAX);
    if (best < 0 || key < bestKey) {
      best = candidate;
      bestKey = key;
    }
  }
  return best;
}

LevelTileRef SlotMachineManager::RandomEntryTile() {
  // Guards the cast below: without entries RandomEntryIndex returns -1, which would become a huge
  // index.
  if (possibleTiles_.empty()) return nullptr;
  std::vector<int> all(possibleTiles_.size());
  std::iota(all.begin(), all.end(), 0);
  return possibleTiles_[static_cast<std::size_t>(RandomEntryIndex(all))].Tile;
}

// ---------------------------------------------------------------------------
// The non-winning arrangement
// ---------------------------------------------------------------------------

SlotResult SlotMachineManager::GenerateNonMatchingResult() {
  const int n = std::max(visibleItemsPerSlot, 1);
  // The row that counts as the line: row 1 of 3, or row 2 of 4. Since n is at least 1, m is always
  // a valid row.
  const int m = n / 2;
  SlotResult result;
  if (possibleTiles_.empty()) return result;
  if (static_cast<int>(possibleTiles_.size()) < n) {
    engine::LogWarning("SlotMachineManager: fewer possible tiles than rows; reels repeat tiles");
  }
  for (std::size_t reel = 0; reel < slots.size(); ++reel) {
    // Shuffle: a key per entry, ascending, equal keys keep their order.
    std::vector<std::pair<int, std::size_t>> keyed;
    keyed.reserve(possibleTiles_.size());
    for (std::size_t e = 0; e < possibleTiles_.size(); ++e) keyed.emplace_back(rand.Range(0, INT_MAX), e);
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<LevelTileRef> list;
    // The first n shuffled entries fill the reel, so no entry repeats while there are enough of
    // them. With 2 possible tiles and 3 rows, rows 0 and 1 get the two entries and row 2 a random
    // one of them.
    for (int e = 0; e < n; ++e) {
      list.push_back(e < static_cast<int>(keyed.size()) ? possibleTiles_[keyed[static_cast<std::size_t>(e)].second].Tile
                                                        : RandomEntryTile());
    }
    result.push_back(std::move(list));
  }
  if (result.empty()) return result;

  // One reel, picked by the global generator, takes all the replacements below; the others keep
  // their shuffled tiles.
  const auto i = static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(result.size())));
  // Captures result by reference, so each call sees the replacements made so far.
  auto middles = [&result, m] {
    std::vector<LevelTileRef> line;
    for (const auto& list : result) line.push_back(list[static_cast<std::size_t>(m)]);
    return line;
  };
  int tries = 0;
  while (AreSlotResultsEqual(middles()) && tries < kMaxReplacements) {
    result[i][static_cast<std::size_t>(m)] = RandomEntryTile();
    ++tries;
  }
  bool gaveUp = tries == kMaxReplacements;
  tries = 0;
  // The swipe is searched again after every replacement, because a new tile can complete a
  // different line. The indexes name the row used on each reel: for {1, 1, 0}, row 0 is replaced
  // if i is 2, and the middle row if i is 0 or 1.
  for (auto line = SwipePossible(result); line.first && tries < kMaxReplacements; line = SwipePossible(result)) {
    result[i][static_cast<std::size_t>(line.second[i])] = RandomEntryTile();
    ++tries;
  }
  gaveUp = gaveUp || tries == kMaxReplacements;
  if (gaveUp) {
    engine::LogWarning("SlotMachineManager: the possible tiles cannot avoid a line; the reels may show one");
  }
  return result;
}

// ---------------------------------------------------------------------------
// Line rules and the draw
// ---------------------------------------------------------------------------

bool SlotMachineManager::AreSlotResultsEqual(const std::vector<LevelTileRef>& tiles) {
  // Tested before the null check, so a single null tile also counts as equal. In longer lists one
  // null is enough to refuse the line, which also keeps KindOf from dereferencing it.
  if (tiles.size() <= 1) return true;
  for (const LevelTileRef& tile : tiles) {
    if (tile == nullptr) return false;
  }
  const Kind first = KindOf(*tiles.front());
  return std::all_of(tiles.begin() + 1, tiles.end(), [&first](const LevelTileRef& t) { return KindOf(*t) == first; });
}

std::pair<bool, std::vector<int>> SlotMachineManager::SwipePossible(const SlotResult& slots) {
  std::vector<int> indexes;
  std::vector<LevelTileRef> line;
  if (!FindSwipe(slots, indexes, line)) return {false, {}};
  return {true, indexes};
}

bool SlotMachineManager::FindSwipe(const SlotResult& slots, std::vector<int>& indexes,
                                   std::vector<LevelTileRef>& line) {
  // Tries one reel at a time off the middle row, above before below. With three reels of three
  // rows the rows tried are {0,1,1}, {2,1,1}, {1,0,1}, {1,2,1}, {1,1,0}, {1,1,2}, and the first
  // equal line is returned.
  for (std::size_t a = 0; a < slots.size(); ++a) {
    const int m = static_cast<int>(slots[a].size()) / 2;
    for (const int offset : {-1, +1}) {
      indexes.clear();
      line.clear();
      bool inside = true;
      for (std::size_t r = 0; r < slots.size(); ++r) {
        const int index = r == a ? m + offset : m;
        // The middle comes from reel a but is applied to every reel, so each index is checked
        // against its own reel. A one-row reel has middle 0 and offers only -1 and 1, both
        // outside.
        if (index < 0 || index >= static_cast<int>(slots[r].size())) {
          inside = false;
          break;
        }
        indexes.push_back(index);
        line.push_back(slots[r][static_cast<std::size_t>(index)]);
      }
      if (inside && AreSlotResultsEqual(line)) {
        // Clearing releases the shared tile references but keeps the buffer's capacity for the
        // next call. The indexes stay filled on success and are emptied on failure.
        line.clear();
        return true;
      }
    }
  }
  indexes.clear();
  line.clear();
  return false;
}

// Lays the chances end to end from 0 and returns the entry whose stretch holds r. With chances
// 0.25 and 0.5, r = 0.25 touches both stretches and gives entry 0, r = 0.6 gives entry 1, and r =
// 0.9 lies past the total of 0.75 and gives -1. The order of the entries therefore matters only at
// the borders, as long as the total stays within 1.
int SlotMachineManager::DrawWinningEntry(const std::vector<SlotTileConfiguration>& possibleTiles, float r) {
  float sum = 0.0f;
  for (std::size_t i = 0; i < possibleTiles.size(); ++i) {
    const float chance = possibleTiles[i].Chance;
    if (sum <= r && r <= sum + chance) return static_cast<int>(i);
    sum += chance;
  }
  return -1;
}

}  // namespace SlotMachine
