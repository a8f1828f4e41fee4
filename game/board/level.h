// One level's definition as read from its level file, "Levels/<n>".
//
// The file is JSON in the serializer's convention: field names as keys, enums by
// member name, "$type" with the full class name on every tiles entry that is not
// a bare LevelTile and on every goal. Reading is checked beyond what the
// serializer does (CheckLoaded below): the tiles list must hold width x height
// entries and every goal must carry its fields, so a broken file fails at load
// with its resource name and JSON path, before anything is built.
//
// Lifetime: the board changes `elementType` of the loaded tiles as layers are
// destroyed, so a level is read from its file again for every start and restart.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/json/json.h"
#include "game/common/enums.h"
#include "game/common/goal.h"

namespace Tessel::Game::Common {

// One cell of a level file. A bare LevelTile only carries an element layer and
// places no tile: its cell starts empty and the first refill fills it.
class LevelTile {
 public:
  virtual ~LevelTile() = default;
  ElementType elementType = ElementType::None;
};

// A plain candy; RandomCandy asks for a colour chosen at build time.
class CandyTile : public LevelTile {
 public:
  CandyType type = CandyType::BlueCandy;
};

class SpecialCandyTile : public LevelTile {
 public:
  SpecialCandyType type = SpecialCandyType::BlueCandyHorizontalStriped;
};

class SpecialBlockTile : public LevelTile {
 public:
  SpecialBlockType type = SpecialBlockType::Marshmallow;
};

class CollectableTile : public LevelTile {
 public:
  CollectableType type = CollectableType::Cherry;
};

// No cell at all: no background, no tile; tiles fall through it.
class HoleTile : public LevelTile {};

// A cell coordinate pair; the board itself does not use it.
struct TileDef {
  TileDef() = default;
  TileDef(int x_, int y_) : x(x_), y(y_) {}
  bool operator==(const TileDef&) const = default;
  int x = 0;
  int y = 0;
};

// Boards beyond this would not fit a phone screen; the bound also keeps a
// corrupt size from asking for a huge grid.
inline constexpr int kMaxBoardSide = 16;

class Level {
 public:
  int id = 0;
  int width = 0;
  int height = 0;
  // width x height entries, row by row from the top: (x, y) is at x + y * width.
  // An entry may be null (a cell with a background and no tile).
  std::vector<std::shared_ptr<LevelTile>> tiles;
  LimitType limitType = LimitType::Moves;
  int limit = 0;  // moves or seconds
  std::vector<std::shared_ptr<Goal>> goals;
  std::vector<CandyColor> availableColors;  // colours of new random candies
  int score1 = 0;
  int score2 = 0;
  int score3 = 0;
  bool awardSpecialCandies = false;
  AwardedSpecialCandyType awardedSpecialCandyType = AwardedSpecialCandyType::Striped;
  int collectableChance = 0;  // percent
  std::map<BoosterType, bool> availableBoosters;

  // The entry for (x, y), or nullptr outside the grid or for a null entry.
  [[nodiscard]] LevelTile* TileAt(int x, int y) const;
  [[nodiscard]] bool IsHole(int x, int y) const;
};

// The resource path of level n: "Levels/" + n.
[[nodiscard]] std::string LevelPath(int number);

void Describe(engine::json::Fields& f, LevelTile& t);
void Describe(engine::json::Fields& f, CandyTile& t);
void Describe(engine::json::Fields& f, SpecialCandyTile& t);
void Describe(engine::json::Fields& f, SpecialBlockTile& t);
void Describe(engine::json::Fields& f, CollectableTile& t);
void Describe(engine::json::Fields& f, Level& l);
// "Tessel.Game.Common.CandyTile" and so on; the slot machine's
// "SlotMachine.Tiles.BoosterLevelTile" belongs to the same family.
engine::json::Family<LevelTile> JsonFamily(LevelTile*);

// The first fault in a level's shape (board size, tiles length, colours, limit)
// as a JSON path and a problem; nullopt for a level the board can build.
struct LevelProblem {
  std::string path;
  std::string problem;
};
[[nodiscard]] std::optional<LevelProblem> FindShapeProblem(const Level& level);

// Checks of a freshly read level that the serializer cannot make: board size,
// tiles length, colours, and every goal's own fields present in `text`. Throws
// engine::json::JsonError naming `resource`, the JSON path and the problem.
// FileUtils::LoadJsonFile calls it for every Level it reads.
void CheckLoaded(const Level& level, std::string_view text, std::string_view resource);

// Reads and checks a level from text (what FileUtils does after loading the file).
[[nodiscard]] std::shared_ptr<Level> ParseLevel(std::string_view text, std::string_view resource);

}  // namespace Tessel::Game::Common

namespace SlotMachine::Tiles {

// A booster standing on a reel. Made at run time by the slot machine; never
// written in level files. Its elementType stays None.
class BoosterLevelTile : public Tessel::Game::Common::LevelTile {
 public:
  Tessel::Game::Common::BoosterType BoosterType = Tessel::Game::Common::BoosterType::Lollipop;
};

void Describe(engine::json::Fields& f, BoosterLevelTile& t);

}  // namespace SlotMachine::Tiles
