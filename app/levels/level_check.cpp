#include "app/levels/level_check.h"

#include <algorithm>
#include <functional>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <typeinfo>

#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/json/json.h"
#include "engine/testing/headless_world.h"
#include "game/board/board_templates.h"
#include "game/board/game_board.h"
#include "game/board/level.h"
#include "game/board/match.h"
#include "game/board/tile_pool.h"
#include "game/core/game_config_manager.h"
#include "game/slotmachine/slot_configuration.h"
#include "game/tutorial/tutorial_level_check.h"

namespace tessel_levels {

using namespace Tessel::Game::Common;
namespace SC = SlotMachine::Configuration;
using SlotMachine::Tiles::BoosterLevelTile;

namespace {

std::optional<std::string> ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// 12 for ".../12.json" or ".../12"; -1 for a name that is not a number.
int NumberOf(const std::filesystem::path& path) {
  const std::string stem = path.stem().string();
  if (stem.empty() || stem.size() > 6 || !std::all_of(stem.begin(), stem.end(), ::isdigit)) return -1;
  return std::stoi(stem);
}

std::filesystem::path Sibling(const std::filesystem::path& file, const char* folder) {
  return file.parent_path().parent_path() / folder / file.filename();
}

std::string Cell(int x, int y) { return "(" + std::to_string(x) + ", " + std::to_string(y) + ")"; }

std::string Num(double v) {
  std::ostringstream s;
  s << v;
  return s.str();
}

class Report {
 public:
  Report(std::string file, std::vector<Problem>& out) : file_(std::move(file)), out_(out) {}
  void Add(const std::string& path, const std::string& message) { out_.push_back({file_, path, message}); }
  [[nodiscard]] const std::string& File() const { return file_; }

 private:
  std::string file_;
  std::vector<Problem>& out_;
};

std::string TilePath(const Level& l, int x, int y) { return "/tiles/" + std::to_string(x + y * l.width); }

bool Is(const LevelTile* t, SpecialBlockType type) {
  const auto* block = dynamic_cast<const SpecialBlockTile*>(t);
  return block != nullptr && block->type == type;
}

bool IsHoleTile(const LevelTile* t) { return dynamic_cast<const HoleTile*>(t) != nullptr; }

// The colour of a candy placed by hand (plain, striped or wrapped); none for anything else.
std::optional<CandyColor> FixedColor(const LevelTile* t) {
  if (const auto* candy = dynamic_cast<const CandyTile*>(t)) {
    if (candy->type == CandyType::RandomCandy) return std::nullopt;
    return static_cast<CandyColor>(candy->type);
  }
  if (const auto* special = dynamic_cast<const SpecialCandyTile*>(t)) {
    const int v = static_cast<int>(special->type);
    if (v < 18) return static_cast<CandyColor>(v % 6);
  }
  return std::nullopt;
}

int CountCells(const Level& l, const std::function<bool(const LevelTile*)>& pred) {
  int n = 0;
  for (const auto& t : l.tiles) n += pred(t.get()) ? 1 : 0;
  return n;
}

void CheckNumbers(const Level& l, int fileNumber, Report& r) {
  if (fileNumber > 0 && l.id != fileNumber) {
    r.Add("/id", "is " + std::to_string(l.id) + ", the file is level " + std::to_string(fileNumber) +
                     " (stars and scores are stored under the id)");
  }
  if (l.score1 < 1) r.Add("/score1", "must be at least 1, is " + std::to_string(l.score1));
  if (l.score2 <= l.score1) {
    r.Add("/score2", "must be above score1 (" + std::to_string(l.score1) + "), is " + std::to_string(l.score2));
  }
  if (l.score3 <= l.score2) {
    r.Add("/score3", "must be above score2 (" + std::to_string(l.score2) + "), is " + std::to_string(l.score3));
  }
  if (l.collectableChance < 0 || l.collectableChance > 100) {
    r.Add("/collectableChance", "is a percentage, 0 to 100, is " + std::to_string(l.collectableChance));
  }
  for (std::size_t i = 0; i < l.availableColors.size(); ++i) {
    for (std::size_t j = 0; j < i; ++j) {
      if (l.availableColors[i] == l.availableColors[j]) {
        r.Add("/availableColors/" + std::to_string(i), EnumName(l.availableColors[i]) + " is listed twice");
      }
    }
  }
  if (!l.availableColors.empty() && l.availableColors.size() < 3) {
    r.Add("/availableColors", "has " + std::to_string(l.availableColors.size()) +
                                  " colours: new candies cannot keep clear of lines with fewer than three");
  }
}

void CheckGoals(const Level& l, Report& r) {
  if (l.goals.empty()) r.Add("/goals", "lists no goal: the level is won when the first move settles");
  const int chocolate = CountCells(l, [](const LevelTile* t) { return Is(t, SpecialBlockType::Chocolate); });
  for (std::size_t i = 0; i < l.goals.size(); ++i) {
    const std::string at = "/goals/" + std::to_string(i);
    const Goal* goal = l.goals[i].get();
    if (const auto* g = dynamic_cast<const CollectCandyGoal*>(goal)) {
      const bool dropped =
          std::find(l.availableColors.begin(), l.availableColors.end(), g->candyType) != l.availableColors.end();
      const int placed = CountCells(l, [&](const LevelTile* t) { return FixedColor(t) == g->candyType; });
      if (!dropped && placed < g->amount) {
        r.Add(at + "/candyType", EnumName(g->candyType) + " is not among availableColors and the board places " +
                                     std::to_string(placed) + " of the " + std::to_string(g->amount) + " asked for");
      }
    } else if (const auto* g = dynamic_cast<const CollectElementGoal*>(goal)) {
      if (g->elementType == ElementType::None) {
        r.Add(at + "/elementType", "None is no layer to clear");
        continue;
      }
      // A double syrup layer clears to a single one, so it counts for both.
      const int have = CountCells(l, [&](const LevelTile* t) {
        if (t == nullptr || IsHoleTile(t)) return false;
        return t->elementType == g->elementType ||
               (g->elementType == ElementType::Syrup1 && t->elementType == ElementType::Syrup2);
      });
      if (have < g->amount) {
        r.Add(at + "/amount", "asks for " + std::to_string(g->amount) + " " + EnumName(g->elementType) +
                                  ", the board has " + std::to_string(have));
      }
    } else if (const auto* g = dynamic_cast<const CollectSpecialBlockGoal*>(goal)) {
      const int have = CountCells(l, [&](const LevelTile* t) { return Is(t, g->specialBlockType); });
      if (g->specialBlockType == SpecialBlockType::Unbreakable) {
        r.Add(at + "/specialBlockType", "unbreakable blocks are never destroyed");
      } else if (g->specialBlockType == SpecialBlockType::Chocolate && have == 0) {
        r.Add(at + "/specialBlockType", "the board has no chocolate to spread or destroy");
      } else if (g->specialBlockType == SpecialBlockType::Marshmallow && have < g->amount) {
        r.Add(at + "/amount",
              "asks for " + std::to_string(g->amount) + " Marshmallow, the board has " + std::to_string(have));
      }
    } else if (dynamic_cast<const DestroyAllChocolateGoal*>(goal) != nullptr) {
      if (chocolate == 0) r.Add(at, "the board has no chocolate to destroy");
    }
  }
}

void CheckLayout(const Level& l, Report& r) {
  for (int y = 0; y < l.height; ++y) {
    for (int x = 0; x < l.width; ++x) {
      const LevelTile* t = l.TileAt(x, y);
      if (t == nullptr) continue;
      if (IsHoleTile(t) && t->elementType != ElementType::None) {
        r.Add(TilePath(l, x, y) + "/elementType",
              "a hole at " + Cell(x, y) + " has no cell for " + EnumName(t->elementType) + " to lie on");
      }
      if (Is(t, SpecialBlockType::Unbreakable)) {
        // Tiles fall only straight down and never through a block: under an
        // unbreakable block nothing ever refills.
        for (int yy = y + 1; yy < l.height; ++yy) {
          const LevelTile* below = l.TileAt(x, yy);
          if (!IsHoleTile(below) && !Is(below, SpecialBlockType::Unbreakable)) {
            r.Add(TilePath(l, x, y), "the unbreakable block at " + Cell(x, y) +
                                         " stands over cells that never refill (first " + Cell(x, yy) + ")");
            break;
          }
        }
      }
      if (const auto* c = dynamic_cast<const CollectableTile*>(t)) {
        // Unbreakable blocks at the very bottom are stepped over; one higher up stops the fall.
        int floor = l.height;
        while (floor > y + 1 &&
               (IsHoleTile(l.TileAt(x, floor - 1)) || Is(l.TileAt(x, floor - 1), SpecialBlockType::Unbreakable))) {
          --floor;
        }
        for (int yy = y + 1; yy < floor; ++yy) {
          if (Is(l.TileAt(x, yy), SpecialBlockType::Unbreakable)) {
            r.Add(TilePath(l, x, y), "the " + EnumName(c->type) + " at " + Cell(x, y) +
                                         " cannot fall past the unbreakable block at " + Cell(x, yy));
            break;
          }
        }
      }
    }
  }
}

const char* kBoosterNames[] = {"Lollipop", "Bomb", "Switch", "ColorBomb"};

bool Shown(const Level& l, BoosterType b) {
  auto it = l.availableBoosters.find(b);
  return it != l.availableBoosters.end() && it->second;
}

void CheckChance(float chance, const std::string& at, Report& r) {
  if (chance != -1.0f && (chance < 0.0f || chance > 1.0f)) {
    r.Add(at, "is a chance, 0 to 1 (or -1 for the game's setting), is " + Num(chance));
  }
}

// The slot settings on their own, and against their level when there is one.
void CheckSlot(const SC::SlotMachineLevelConfiguration& s, const Level* level, Report& r) {
  if (s.CoinsToWin != -1 && s.CoinsToWin < 0) {
    r.Add("/CoinsToWin", "must be 0 or more (or -1 for the game's setting), is " + std::to_string(s.CoinsToWin));
  }
  CheckChance(s.OverallChance, "/OverallChance", r);
  CheckChance(s.GoalChance, "/GoalChance", r);
  CheckChance(s.BoosterChance, "/BoosterChance", r);
  const std::pair<const char*, const std::optional<std::vector<SC::SlotTileConfiguration>>*> groups[] = {
      {"PossibleGoalsOverride", &s.PossibleGoalsOverride},
      {"PossibleBoostersOverride", &s.PossibleBoostersOverride},
      {"PossibleCandiesOverride", &s.PossibleCandiesOverride}};
  for (const auto& [name, list] : groups) {
    if (!*list) continue;
    for (std::size_t i = 0; i < (*list)->size(); ++i) {
      const SC::SlotTileConfiguration& e = (**list)[i];
      const std::string at = std::string("/") + name + "/" + std::to_string(i);
      if (!e.Tile) {
        r.Add(at + "/Tile", "no tile");
      } else if (!SC::IsShowableOnReel(e.Tile.get())) {
        r.Add(at + "/Tile", "cannot stand on a reel (a hole, or a bare layer without an element)");
      }
      if (e.Chance < 0.0f || e.Chance > 1.0f) r.Add(at + "/Chance", "is a chance, 0 to 1, is " + Num(e.Chance));
      const auto* booster = dynamic_cast<const BoosterLevelTile*>(e.Tile.get());
      if (booster != nullptr && level != nullptr && !Shown(*level, booster->BoosterType)) {
        r.Add(at + "/Tile", std::string("offers the ") + kBoosterNames[int(booster->BoosterType) & 3] +
                                " booster, which level " + std::to_string(level->id) + " hides (availableBoosters)");
      }
    }
  }
  if (level == nullptr) return;
  std::shared_ptr<const GameConfiguration> config;
  try {
    config = Game::GameConfigManager::Instance().Configuration();
  } catch (const std::exception& e) {
    r.Add("", std::string("the game configuration does not read, so the chances cannot be checked: ") + e.what());
    return;
  }
  if (!config) return;
  // The candies share what the goal and booster tiles leave of the overall chance.
  const auto pick = [](float own, float game) { return own != -1.0f ? own : game; };
  const float overall = pick(s.OverallChance, config->slotMachineOverallChance);
  const auto sum = [](const std::vector<SC::SlotTileConfiguration>& list) {
    double t = 0.0;
    for (const auto& e : list) t += e.Chance;
    return t;
  };
  double taken = 0.0;
  if (s.PossibleGoalsOverride) {
    taken += sum(*s.PossibleGoalsOverride);
  } else {
    const bool anyGoalTile = std::any_of(level->goals.begin(), level->goals.end(), [](const auto& g) {
      return dynamic_cast<const CollectCandyGoal*>(g.get()) || dynamic_cast<const CollectElementGoal*>(g.get()) ||
             dynamic_cast<const CollectSpecialBlockGoal*>(g.get()) ||
             dynamic_cast<const CollectCollectableGoal*>(g.get());
    });
    if (anyGoalTile) taken += pick(s.GoalChance, config->slotMachineGoalChance);
  }
  if (s.PossibleBoostersOverride) {
    taken += sum(*s.PossibleBoostersOverride);
  } else {
    const bool anyBooster = std::any_of(level->availableBoosters.begin(), level->availableBoosters.end(),
                                        [](const auto& b) { return b.second; });
    if (anyBooster) taken += pick(s.BoosterChance, config->slotMachineBoosterChance);
  }
  if (!s.PossibleCandiesOverride && overall + 1e-6 < taken) {
    r.Add("/OverallChance", "the overall chance (" + Num(overall) +
                                ") is below what the goal and booster tiles take (" + Num(taken) +
                                "): the candies get a negative share");
  }
  const SC::PossibleTilesResult built = SC::BuildPossibleTiles(&s, *config, level->goals, level->availableBoosters);
  double total = 0.0;
  for (const SC::SlotTileConfiguration& e : built.possibleTiles) total += std::max(0.0f, e.Chance);
  if (total > 1.0 + 1e-4) r.Add("", "the reel tiles' chances add up to " + Num(total) + ", more than 1");
}

}  // namespace

std::string Describe(const Problem& p) {
  return p.file + ": " + (p.path.empty() ? std::string("/") : p.path) + ": " + p.message;
}

// One board, built again for every level and seed, the way the game builds it.
struct Checker::World {
  World() : headless(60, 1) {
    BoardTemplates::Register();
    engine::World& world = headless.world();
    engine::World::BuildScope scope(world);
    engine::SceneObject* root = world.CreateObject("LevelCheck");
    engine::SceneObject* tiles = engine::Templates::Instantiate(BoardTemplates::kTilePool, root);
    engine::SceneObject* effects = engine::Templates::Instantiate(BoardTemplates::kFxPool, root);
    board = root->AddComponent<GameBoard>();
    board->tilePool = tiles->GetComponent<TilePool>();
    board->fxPool = effects->GetComponent<FxPool>();
  }
  engine::testing::HeadlessWorld headless;
  GameBoard* board = nullptr;
  bool poolsReady = false;
};

Checker::Checker(CheckOptions options) : options_(options) {}

Checker::~Checker() { delete world_; }

namespace {

// The first tile of a line as a cell of the level.
std::string LineAt(const GameBoard& board, const std::vector<Match>& lines, int& index) {
  index = -1;
  for (const Match& m : lines) {
    for (engine::SceneObject* tile : m.tiles) {
      const int i = board.IndexOfTile(tile);
      if (i >= 0) {
        index = i;
        return Cell(i % board.Width(), i / board.Width());
      }
    }
  }
  return "";
}

}  // namespace

std::vector<Problem> Checker::CheckFile(const std::string& pathText) {
  std::vector<Problem> problems;
  const std::filesystem::path path(pathText);
  const bool isSlot = path.parent_path().filename() == "Slotmachines";
  const int number = NumberOf(path);
  const std::filesystem::path levelPath = isSlot ? Sibling(path, "Levels") : path;
  const std::filesystem::path slotPath = isSlot ? path : Sibling(path, "Slotmachines");

  // The level: read with the game's reader and its checks.
  std::shared_ptr<Level> level;
  std::string levelText;
  {
    Report r(levelPath.string(), problems);
    const std::optional<std::string> text = ReadText(levelPath);
    if (!text) {
      if (!isSlot) r.Add("", "cannot be read");
    } else {
      levelText = *text;
      try {
        level = ParseLevel(levelText, levelPath.string());
      } catch (const engine::json::JsonError& e) {
        if (!isSlot) r.Add(e.Path(), e.Problem());
      } catch (const std::exception& e) {
        if (!isSlot) r.Add("", e.what());
      }
    }
    if (level && !isSlot) {
      CheckNumbers(*level, number, r);
      CheckGoals(*level, r);
      CheckLayout(*level, r);
    }
  }

  // The slot settings, when the level has its own.
  std::optional<SC::SlotMachineLevelConfiguration> slot;
  {
    Report r(slotPath.string(), problems);
    std::error_code ec;
    if (std::filesystem::exists(slotPath, ec)) {
      const std::optional<std::string> text = ReadText(slotPath);
      if (!text) {
        r.Add("", "cannot be read");
      } else {
        try {
          slot = engine::json::Read<SC::SlotMachineLevelConfiguration>(*text, slotPath.string());
        } catch (const engine::json::JsonError& e) {
          r.Add(e.Path(), e.Problem());
        }
      }
      if (slot) CheckSlot(*slot, level.get(), r);
    } else if (isSlot) {
      r.Add("", "cannot be read");
    }
  }
  if (isSlot || !level) return problems;

  Report r(levelPath.string(), problems);
  if (number == Tutorial::kTutorialLevel || level->id == Tutorial::kTutorialLevel) {
    // The tutorial's own check of what its lessons need of the level.
    std::shared_ptr<const GameConfiguration> config;
    try {
      config = Game::GameConfigManager::Instance().Configuration();
    } catch (const std::exception& e) {
      r.Add("", std::string("the game configuration does not read, so the tutorial cannot be checked: ") + e.what());
    }
    if (config) {
      Report slotReport(slotPath.string(), problems);
      for (const std::string& fault : Tutorial::CheckTutorialLevel(*level, slot, *config)) {
        if (fault.find("Lollipop booster") != std::string::npos) {
          r.Add("/availableBoosters/Lollipop", fault);
        } else if (fault.find("possible tiles") != std::string::npos) {
          (slot ? slotReport : r).Add("", fault);
        } else if (fault.rfind("Swipe", 0) == 0) {
          r.Add("/tiles", fault);
        } else {
          r.Add("", fault);
        }
      }
    }
  }

  // Built by the game's own board, from several seeds: does it start still, and with a move?
  if (FindShapeProblem(*level)) return problems;
  if (!world_) world_ = new World();
  GameBoard& board = *world_->board;
  if (!world_->poolsReady) {
    board.InitializeObjectPools();
    world_->poolsReady = true;
  }
  int stuck = 0;
  std::string firstLine;
  std::uint64_t stuckSeed = 0;
  for (int seed = 1; seed <= options_.seeds; ++seed) {
    std::shared_ptr<Level> fresh;
    try {
      fresh = ParseLevel(levelText, levelPath.string());
    } catch (const std::exception&) {
      return problems;
    }
    engine::Random::Seed(std::uint64_t(seed) * 7919u + std::uint64_t(number > 0 ? number : 0));
    board.ResetLevelData(fresh);
    if (board.level != fresh) {
      r.Add("", "the board refused to build the level");
      return problems;
    }
    std::vector<Match> lines = board.horizontalMatchDetector->DetectMatches(board);
    std::vector<Match> vertical = board.verticalMatchDetector->DetectMatches(board);
    lines.insert(lines.end(), vertical.begin(), vertical.end());
    if (!lines.empty() && firstLine.empty()) {
      int index = -1;
      const std::string cell = LineAt(board, lines, index);
      firstLine = "x";
      r.Add(index >= 0 ? "/tiles/" + std::to_string(index) : "/tiles",
            "the board starts with a line" + (cell.empty() ? "" : " at " + cell) +
                ": candies placed by hand line up, or leave a random cell no colour but one that completes a line");
    }
    if (board.DetectPossibleSwaps().empty()) {
      if (stuck++ == 0) stuckSeed = std::uint64_t(seed);
    }
  }
  // A random board may by chance start without a move (the game then shuffles);
  // a layout that does so for most seeds is built wrong.
  if (stuck * 2 > options_.seeds) {
    r.Add("/tiles", "no swap makes a line at the start (" + std::to_string(stuck) + " of " +
                        std::to_string(options_.seeds) + " builds, first with seed " + std::to_string(stuckSeed) + ")");
  }
  return problems;
}

}  // namespace tessel_levels
