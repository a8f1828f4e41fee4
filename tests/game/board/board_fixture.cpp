/*
 * Turns text grids into levels and boards back into text, so board tests can state and compare
 * positions as strings. A grid has one line per row and one token per cell, separated by spaces.
 * LevelFromGrid() splits it and builds a tile from each token; GridOf() prints the live board in
 * the same notation, and Normalized() gives a handwritten grid the same spacing. BoardScene sets
 * up a seeded headless world with a board, its pools and a recorder, after which Build() loads a
 * level into that board.
 */
#include "tests/game/board/board_fixture.h"

#include <sstream>
#include <stdexcept>

#include "game/board/board_templates.h"
#include "game/board/file_utils.h"
#include "game/board/list_shuffle.h"
#include "game/board/tile.h"
#include "game/play/board_popups.h"

namespace board_test {
namespace {

// Blank lines are dropped and extra spaces ignored, so a grid may be an indented raw string that
// starts with a newline.
std::vector<std::vector<std::string>> Rows(std::string_view grid) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream lines{std::string(grid)};
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::vector<std::string> row;
    std::string token;
    while (words >> token) row.push_back(token);
    if (!row.empty()) rows.push_back(std::move(row));
  }
  return rows;
}

ElementType ElementOf(char c) {
  switch (c) {
    case 'h': return ElementType::Honey;
    case 'i': return ElementType::Ice;
    case 's': return ElementType::Syrup1;
    case 'S': return ElementType::Syrup2;
    default: throw std::invalid_argument(std::string("unknown element letter ") + c);
  }
}

// A token is a kind, optionally followed by a colon and one element letter: "b:i" is candy b with
// ice. "." returns null before any element is looked at.
std::shared_ptr<LevelTile> TileOf(const std::string& token) {
  const std::size_t colon = token.find(':');
  // Without a colon, find() gives npos and substr() takes the whole token.
  const std::string kind = token.substr(0, colon);
  std::shared_ptr<LevelTile> tile;
  if (kind == ".") return nullptr;
  if (kind == "#") {
    tile = std::make_shared<HoleTile>();
  } else if (kind == "_") {
    tile = std::make_shared<LevelTile>();
  } else if (kind == "?") {
    auto candy = std::make_shared<CandyTile>();
    candy->type = CandyType::RandomCandy;
    tile = candy;
  } else if (kind == "*") {
    auto special = std::make_shared<SpecialCandyTile>();
    special->type = SpecialCandyType::ColorBomb;
    tile = special;
  } else if (kind == "M" || kind == "C" || kind == "U") {
    auto block = std::make_shared<SpecialBlockTile>();
    block->type = kind == "M"   ? SpecialBlockType::Marshmallow
                  : kind == "C" ? SpecialBlockType::Chocolate
                                : SpecialBlockType::Unbreakable;
    tile = block;
  } else if (kind == "K" || kind == "W") {
    auto collectable = std::make_shared<CollectableTile>();
    collectable->type = kind == "K" ? CollectableType::Cherry : CollectableType::Watermelon;
    tile = collectable;
  } else if (kind.size() == 1) {
    auto candy = std::make_shared<CandyTile>();
    // Relies on CandyType starting with the six colors in the order of CandyColor.
    candy->type = static_cast<CandyType>(ColorOf(kind[0]));
    tile = candy;
  } else if (kind.size() == 2 && (kind[1] == '-' || kind[1] == '|' || kind[1] == '+')) {
    auto special = std::make_shared<SpecialCandyTile>();
    const int group = kind[1] == '-' ? 0 : kind[1] == '|' ? 1 : 2;
    // The special types are addressed as three groups of six colors: horizontal, vertical,
    // wrapped. "p|" gives 3 + 6 * 1 = 9 and "y+" gives 5 + 6 * 2 = 17.
    special->type = static_cast<SpecialCandyType>(static_cast<int>(ColorOf(kind[0])) + 6 * group);
    tile = special;
  } else {
    throw std::invalid_argument("unknown grid token " + token);
  }
  if (colon != std::string::npos) {
    // Exactly one letter may follow the colon, so both "b:" and "b:ih" are refused.
    if (colon + 2 != token.size()) throw std::invalid_argument("bad element in " + token);
    tile->elementType = ElementOf(token[colon + 1]);
  }
  return tile;
}

// Indexed by the value of CandyColor, so the order must match that enum; ColorOf() searches the
// same table for the way back.
const char kLetters[] = {'b', 'g', 'o', 'p', 'r', 'y'};

// Elements are not printed, so a cell given as "b:i" reads back as "b". The final "?" marks an
// object of no known kind, while in an input grid it asks for a random candy.
std::string TokenOf(const engine::SceneObject* object) {
  if (object == nullptr) return ".";
  // Striped and wrapped are tried before plain Candy, so the more specific token wins if an object
  // answers to both.
  if (const auto* striped = object->GetComponent<StripedCandy>()) {
    return std::string(1, kLetters[static_cast<int>(striped->color)]) +
           (striped->direction == StripeDirection::Horizontal ? "-" : "|");
  }
  if (const auto* wrapped = object->GetComponent<WrappedCandy>()) {
    return std::string(1, kLetters[static_cast<int>(wrapped->color)]) + "+";
  }
  if (const auto* candy = object->GetComponent<Candy>())
    return std::string(1, kLetters[static_cast<int>(candy->color)]);
  if (object->GetComponent<ColorBomb>() != nullptr) return "*";
  if (const auto* block = object->GetComponent<SpecialBlock>()) {
    return block->type == SpecialBlockType::Marshmallow ? "M" : block->type == SpecialBlockType::Chocolate ? "C" : "U";
  }
  if (const auto* collectable = object->GetComponent<Collectable>()) {
    return collectable->type == CollectableType::Cherry ? "K" : "W";
  }
  return "?";
}

}  // namespace

CandyColor ColorOf(char letter) {
  for (int i = 0; i < 6; ++i) {
    if (kLetters[i] == letter) return static_cast<CandyColor>(i);
  }
  throw std::invalid_argument(std::string("unknown candy letter ") + letter);
}

std::shared_ptr<Level> LevelFromGrid(std::string_view grid, const std::vector<CandyColor>& colors) {
  const auto rows = Rows(grid);
  auto level = std::make_shared<Level>();
  level->id = 900;
  level->height = static_cast<int>(rows.size());
  // The first row sets the width and any row of another length throws. Tiles are stored row by
  // row, so cell (x, y) is at y * width + x.
  level->width = rows.empty() ? 0 : static_cast<int>(rows[0].size());
  for (const auto& row : rows) {
    if (static_cast<int>(row.size()) != level->width) throw std::invalid_argument("ragged grid");
    for (const auto& token : row) level->tiles.push_back(TileOf(token));
  }
  level->limit = 20;
  level->availableColors = colors;
  return level;
}

std::vector<int> ShippedLevels() {
  std::vector<int> numbers;
  // Counts up from 1 and stops at the first missing file, so levels after a gap are not listed.
  for (int n = 1; Tessel::Core::FileUtils::FileExists(LevelPath(n)); ++n) numbers.push_back(n);
  return numbers;
}

std::vector<int> LevelsOfRegion(int region) {
  std::vector<int> out;
  for (int n : ShippedLevels()) {
    // Regions hold 20 levels each: 20 gives 19 / 20 + 1 = 1, and 21 gives 20 / 20 + 1 = 2.
    if ((n - 1) / 20 + 1 == region) out.push_back(n);
  }
  return out;
}

std::string GridOf(const GameBoard& board) {
  std::string out;
  for (int y = 0; y < board.Height(); ++y) {
    if (y > 0) out += '\n';
    for (int x = 0; x < board.Width(); ++x) {
      if (x > 0) out += ' ';
      // Holes are read from the level, since an object lookup alone would print a cell without a
      // tile as ".".
      out += board.level->IsHole(x, y) ? "#" : TokenOf(board.GetTile(x, y));
    }
  }
  return out;
}

std::string Normalized(std::string_view grid) {
  std::string out;
  for (const auto& row : Rows(grid)) {
    if (!out.empty()) out += '\n';
    for (std::size_t i = 0; i < row.size(); ++i) {
      if (i > 0) out += ' ';
      out += row[i];
    }
  }
  return out;
}

BoardScene::BoardScene(std::uint64_t seed) : headless(60, seed) {
  // The world seeds the board's draws; chocolate spreads through the shuffle's
  // own generator, so a play replays only with both seeded.
  Tessel::Core::ListShuffle::Seed(seed);
  // Templates have to be registered before the pools are instantiated from them below.
  BoardTemplates::Register();
  // The popups the board opens by name belong to the level.
  Tessel::Game::Popups::RegisterBoardPopupTemplates();
  engine::World& world = headless.world();
  {
    engine::World::BuildScope scope(world);
    root = world.CreateObject("Board");
    engine::SceneObject* tiles = engine::Templates::Instantiate(BoardTemplates::kTilePool, root);
    engine::SceneObject* effects = engine::Templates::Instantiate(BoardTemplates::kFxPool, root);
    recorder = root->AddComponent<SceneRecorder>();
    board = root->AddComponent<GameBoard>();
    tilePool = tiles->GetComponent<TilePool>();
    fxPool = effects->GetComponent<FxPool>();
    board->tilePool = tilePool;
    board->fxPool = fxPool;
    // One recorder fills the scene, interface, booster bar and slot machine roles, so what the
    // board tells any of them ends up in one place.
    board->gameScene = recorder;
    recorder->Listen(*board);
    board->gameUi = recorder;
    board->boosterBar = recorder;
    board->slotMachineManager = recorder;
  }
  // Needs the pools assigned above, so it comes after the wiring.
  board->InitializeObjectPools();
}

GameBoard& BoardScene::Build(std::string_view grid, const std::vector<CandyColor>& colors) {
  return Build(LevelFromGrid(grid, colors));
}

// Reuses the one board: a reference from an earlier Build() now shows the new level.
GameBoard& BoardScene::Build(std::shared_ptr<Level> level) {
  board->ResetLevelData(std::move(level));
  return *board;
}

}  // namespace board_test
