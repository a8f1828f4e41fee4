/*
 * Builds the world the slot machine tests run in, with a board, a slot machine on a canvas, and
 * probes in place of the game scene. Letters turn into level tiles through one table, and the
 * NameOf overloads turn level tiles and live tiles back into letters, so tests write grids and
 * check rows as text. The SlotTest constructor wires the objects and counts the machine's events.
 * A test then loads a level with Build, opens the machine with ShowSlot, and spins. The waiting
 * helpers step frames until one of those counters moves.
 */
#include "slot_fixture.h"

#include <algorithm>
#include <sstream>
#include <stdexcept>

#include "engine/audio/audio.h"
#include "engine/input/pointer.h"
#include "engine/render/screen.h"
#include "engine/storage/prefs.h"
#include "engine/ui/rect_transform.h"
#include "game/board/board_templates.h"
#include "game/board/list_shuffle.h"
#include "game/core/game_config_manager.h"
#include "game/core/pref_keys.h"
#include "game/core/puzzle_match_manager.h"
#include "game/core/sound_templates.h"
#include "game/map/map_templates.h"
#include "game/slotmachine/slot_machine_template.h"
#include "game/slotmachine/slot_tiles.h"

namespace slot_test {

// ---------------------------------------------------------------------------
// Level tiles and goals
// ---------------------------------------------------------------------------

LevelTileRef Candy(CandyType type) {
  auto t = std::make_shared<CandyTile>();
  t->type = type;
  return t;
}
LevelTileRef Special(SpecialCandyType type) {
  auto t = std::make_shared<SpecialCandyTile>();
  t->type = type;
  return t;
}
LevelTileRef Block(SpecialBlockType type) {
  auto t = std::make_shared<SpecialBlockTile>();
  t->type = type;
  return t;
}
LevelTileRef Fruit(CollectableType type) {
  auto t = std::make_shared<CollectableTile>();
  t->type = type;
  return t;
}
// Makes the base LevelTile with only its element set. NameOf knows such a tile by falling through
// all the derived-type checks.
LevelTileRef Element(ElementType type) {
  auto t = std::make_shared<LevelTile>();
  t->elementType = type;
  return t;
}
LevelTileRef Booster(BoosterType type) {
  auto t = std::make_shared<SlotMachine::Tiles::BoosterLevelTile>();
  t->BoosterType = type;
  return t;
}

namespace {
struct Token {
  const char* name;
  LevelTileRef (*make)();
};
// Letters are case sensitive: "b" is a blue candy, "B" a bomb booster. The entries hold makers,
// not tiles, so two cells with the same letter get separate objects.
const Token kTokens[] = {
    {"b", [] { return Candy(CandyType::BlueCandy); }},
    {"g", [] { return Candy(CandyType::GreenCandy); }},
    {"o", [] { return Candy(CandyType::OrangeCandy); }},
    {"p", [] { return Candy(CandyType::PurpleCandy); }},
    {"r", [] { return Candy(CandyType::RedCandy); }},
    {"y", [] { return Candy(CandyType::YellowCandy); }},
    {"?", [] { return Candy(CandyType::RandomCandy); }},
    {"K", [] { return Fruit(CollectableType::Cherry); }},
    {"W", [] { return Fruit(CollectableType::Watermelon); }},
    {"M", [] { return Block(SpecialBlockType::Marshmallow); }},
    {"h", [] { return Element(ElementType::Honey); }},
    {"i", [] { return Element(ElementType::Ice); }},
    {"L", [] { return Booster(BoosterType::Lollipop); }},
    {"B", [] { return Booster(BoosterType::Bomb); }},
};
}  // namespace

// An unknown token throws, so a typing mistake in a grid cannot pass as an empty cell. "_" is not
// in the table either; a caller that wants a null tile has to handle it before calling.
LevelTileRef TileOf(std::string_view token) {
  for (const Token& t : kTokens) {
    if (token == t.name) return t.make();
  }
  throw std::invalid_argument("unknown tile token: " + std::string(token));
}

// Not a full inverse of TileOf: special candies all read "s", special blocks all read "M", and
// whatever has no letter reads "x".
std::string NameOf(const LevelTile* tile) {
  if (tile == nullptr) return "_";
  if (const auto* candy = dynamic_cast<const CandyTile*>(tile)) {
    // Indexed by the enum value, so the letters must stay in the order of CandyType, and a value
    // above 6 would read past the array.
    const char* letters[] = {"b", "g", "o", "p", "r", "y", "?"};
    return letters[static_cast<int>(candy->type)];
  }
  // Fruit that is not a cherry reads "W", so a new collectable type would need its own letter here
  // and in the table.
  if (const auto* fruit = dynamic_cast<const CollectableTile*>(tile))
    return fruit->type == CollectableType::Cherry ? "K" : "W";
  if (dynamic_cast<const SpecialBlockTile*>(tile) != nullptr) return "M";
  if (dynamic_cast<const SpecialCandyTile*>(tile) != nullptr) return "s";
  if (const auto* booster = dynamic_cast<const SlotMachine::Tiles::BoosterLevelTile*>(tile)) {
    return booster->BoosterType == BoosterType::Lollipop ? "L" : booster->BoosterType == BoosterType::Bomb ? "B" : "x";
  }
  // Reached by tiles that matched no type above; only here does the element layer decide the name.
  // A candy with honey on it still reads as its colour.
  return tile->elementType == ElementType::Honey ? "h" : tile->elementType == ElementType::Ice ? "i" : "x";
}

// Works like the overload for level tiles, but on the live objects, so both give the same letter
// for the same kind and can be compared.
std::string NameOf(const Tile* tile) {
  if (tile == nullptr) return "_";
  if (const auto* booster = dynamic_cast<const SlotMachine::Tiles::BoosterTile*>(tile)) {
    return booster->BoosterType == BoosterType::Lollipop ? "L" : booster->BoosterType == BoosterType::Bomb ? "B" : "x";
  }
  if (const auto* element = dynamic_cast<const SlotMachine::Tiles::ElementTile*>(tile)) {
    return element->elementType == ElementType::Honey ? "h" : element->elementType == ElementType::Ice ? "i" : "x";
  }
  // Tested before the plain candy check, so that a striped or wrapped candy which is also a Candy
  // reads "s" and not its colour letter.
  if (dynamic_cast<const StripedCandy*>(tile) != nullptr || dynamic_cast<const WrappedCandy*>(tile) != nullptr)
    return "s";
  if (const auto* candy = dynamic_cast<const Tessel::Game::Common::Candy*>(tile)) {
    // One letter fewer than for level tiles: there is no entry for a random candy. The colour
    // value must lie in 0 to 5.
    const char* letters[] = {"b", "g", "o", "p", "r", "y"};
    return letters[static_cast<int>(candy->color)];
  }
  if (const auto* fruit = dynamic_cast<const Collectable*>(tile))
    return fruit->type == CollectableType::Cherry ? "K" : "W";
  if (dynamic_cast<const SpecialBlock*>(tile) != nullptr) return "M";
  return "x";
}

std::shared_ptr<Goal> CollectCandies(CandyColor color, int amount) {
  auto g = std::make_shared<CollectCandyGoal>();
  g->candyType = color;
  g->amount = amount;
  return g;
}
std::shared_ptr<Goal> CollectElements(ElementType element, int amount) {
  auto g = std::make_shared<CollectElementGoal>();
  g->elementType = element;
  g->amount = amount;
  return g;
}
std::shared_ptr<Goal> CollectBlocks(SpecialBlockType block, int amount) {
  auto g = std::make_shared<CollectSpecialBlockGoal>();
  g->specialBlockType = block;
  g->amount = amount;
  return g;
}
std::shared_ptr<Goal> CollectFruit(CollectableType type, int amount) {
  auto g = std::make_shared<CollectCollectableGoal>();
  g->collectableType = type;
  g->amount = amount;
  return g;
}
std::shared_ptr<Goal> ReachScore(int score) {
  auto g = std::make_shared<ReachScoreGoal>();
  g->score = score;
  return g;
}

// Rows are split at "/" or at a line break, cells at blanks, and tiles are stored row by row. "r g
// / b o" gives width 2, height 2 and the tiles r, g, b, o.
std::shared_ptr<Level> LevelFromGrid(std::string_view grid, std::vector<std::shared_ptr<Goal>> goals,
                                     std::map<BoosterType, bool> boosters) {
  auto level = std::make_shared<Level>();
  std::string text(grid);
  std::replace(text.begin(), text.end(), '/', '\n');
  std::istringstream rows(text);
  std::string row;
  while (std::getline(rows, row)) {
    std::istringstream cells(row);
    std::string token;
    int width = 0;
    while (cells >> token) {
      level->tiles.push_back(TileOf(token));
      ++width;
    }
    // Blank rows, such as a line break at the start of the grid text, add no height and leave the
    // width alone.
    if (width == 0) continue;
    // The last row that has cells sets the width, and the lengths are not compared, so the rows of
    // a grid must be equally long.
    level->width = width;
    ++level->height;
  }
  // The same number as lastSelectedLevel in the SlotTest constructor.
  level->id = 900;
  level->limit = 20;
  level->goals = std::move(goals);
  level->availableColors = {CandyColor::Blue,   CandyColor::Green, CandyColor::Orange,
                            CandyColor::Purple, CandyColor::Red,   CandyColor::Yellow};
  level->availableBoosters = std::move(boosters);
  return level;
}

// ---------------------------------------------------------------------------
// Probes
// ---------------------------------------------------------------------------

bool SceneProbe::CheckEndGame() {
  // Counts the calls, then works out the answer afresh from the level's goals and the current game
  // state. Without a board or a level the game has not ended.
  ++endChecks;
  GameBoard* b = board.Get();
  ended = b != nullptr && b->level && AllGoalsComplete(b->level->goals, b->gameState);
  return ended;
}

int SceneProbe::Count(std::string_view prefix) const {
  // Matches the start of each recorded call, so a test can leave out the arguments. An empty
  // prefix counts all calls.
  return static_cast<int>(
      std::count_if(calls.begin(), calls.end(), [prefix](const std::string& c) { return c.starts_with(prefix); }));
}

void InputRouter::Update() {
  SlotMachineManager* s = slot.Get();
  // The pointer reaches the machine only while it is shown and its result is ready; in other
  // frames the input is left unhandled.
  if (s != nullptr && s->IsShown() && s->IsResultReady()) s->HandleInput();
}

// ---------------------------------------------------------------------------
// The world
// ---------------------------------------------------------------------------

SlotTest::SlotTest(std::uint64_t seed) : hw(60, seed) {
  // Chocolate spreads through the shuffle's own generator.
  Tessel::Core::ListShuffle::Seed(seed);
  ::Game::GameConfigManager::ResetInstance();
  engine::Screen::SetSize(1080, 1920);
  engine::Screen::ClearSafeArea();
  // The world is given the address of a fixture member, which is why the destructor removes it
  // again.
  world().AddSystem(&render);
  // The templates have to be registered before the Instantiate calls below can ask for them.
  BoardTemplates::Register();
  Tessel::Core::RegisterSoundTemplates();
  RegisterCoreTemplates();
  SlotMachine::RegisterSlotMachineTemplates();
  // The real shop, as the game registers it.
  Tessel::Game::Popups::RegisterMapTemplates();

  engine::Templates::Instantiate(PuzzleMatchManager::kRootTemplate);
  PuzzleMatchManager* root = PuzzleMatchManager::instance;
  if (root == nullptr) throw std::runtime_error("no root object");
  // Works on a copy, so the values set here and by tests do not change the configuration object
  // the root started with. The root and the board then share this copy.
  config = std::make_shared<GameConfiguration>(*root->gameConfig);
  config->slotMachineMaxSpins = 10;
  config->slotMachineCoinsToWin = 40;
  config->slotMachineOverallChance = 0.6f;
  config->slotMachineGoalChance = 0.2f;
  config->slotMachineBoosterChance = 0.1f;
  config->slotMachineSwipePercentage = 0.25f;
  root->gameConfig = config;
  root->lastSelectedLevel = 900;  // no slot-machine file of its own
  engine::Templates::Instantiate(Tessel::Core::kSoundManagerTemplate);
  // Written before the machine is created, so components that read sound, coins or spins while
  // starting find these values.
  engine::Prefs::SetInt(PrefKeys::kSoundEnabled, 1);
  engine::Prefs::SetInt(PrefKeys::kNumCoins, 100);
  engine::Prefs::SetInt(PrefKeys::kNumSlotMachineSpins, 10);

  engine::SceneObject* cam = world().CreateObject("Main Camera");
  cam->SetTag("MainCamera");
  camera = cam->AddComponent<engine::Camera>();
  camera->orthographicSize = 8.0f;

  canvas = engine::CreateCanvas("Canvas");
  {
    // Board, machine, probes and router refer to one another, so all of them are created and
    // linked within this scope.
    engine::World::BuildScope build(world());
    engine::SceneObject* sceneObject = world().CreateObject("GameScene");
    scene = sceneObject->AddComponent<Tessel::Core::BaseScene>();
    scene->canvas = canvas;
    boardProbe = sceneObject->AddComponent<BoardProbe>();
    sceneProbe = sceneObject->AddComponent<SceneProbe>();
    router = sceneObject->AddComponent<InputRouter>();

    engine::SceneObject* boardObject = world().CreateObject("Board");
    engine::SceneObject* tiles = engine::Templates::Instantiate(BoardTemplates::kTilePool, boardObject);
    engine::SceneObject* effects = engine::Templates::Instantiate(BoardTemplates::kFxPool, boardObject);
    board = boardObject->AddComponent<GameBoard>();
    tilePool = tiles->GetComponent<TilePool>();
    fxPool = effects->GetComponent<FxPool>();
    board->tilePool = tilePool;
    board->fxPool = fxPool;
    // One probe plays three parts for the board: scene, interface and booster bar.
    board->gameScene = boardProbe;
    board->gameUi = boardProbe;
    board->boosterBar = boardProbe;
    board->gameConfig = config;

    engine::SceneObject* machine = engine::Templates::Instantiate(SlotMachine::kSlotMachineTemplate, &canvas->Object());
    slot = machine->GetComponent<SlotMachineManager>();
    slot->tilePool = tilePool;
    slot->fxPool = fxPool;
    slot->gameScene = sceneProbe;
    slot->analytics = sceneProbe;
    // The machine draws from its own generator. It gets the same seed as the harness and the
    // shuffle, so a test's random choices can be repeated.
    slot->rand.Seed(seed);
    slot->spinsManager->baseScene = scene;
    board->slotMachineManager = slot;
    sceneProbe->board = board;
    router->slot = slot;
  }
  // Needs the pools assigned above, and comes before a test can load a level.
  board->InitializeObjectPools();
  // These counters only grow. The waiting helpers compare them with an earlier reading instead of
  // resetting them.
  slot->RewardsEarningStarted.Subscribe([this] { ++rewardsStarted; });
  slot->RewardsEarningFinished.Subscribe([this] { ++rewardsFinished; });
  slot->SpinWithoutRewardFinished.Subscribe([this] { ++spinsWithoutReward; });
  hw.RunFrames(1);
}

SlotTest::~SlotTest() {
  world().RemoveSystem(&render);
  ::Game::GameConfigManager::ResetInstance();
}

GameBoard& SlotTest::Build(std::shared_ptr<Level> level) {
  board->ResetLevelData(std::move(level));
  return *board;
}

GameBoard& SlotTest::Build(std::string_view grid, std::vector<std::shared_ptr<Goal>> goals,
                           std::map<BoosterType, bool> boosters) {
  return Build(LevelFromGrid(grid, std::move(goals), std::move(boosters)));
}

void SlotTest::ShowSlot() {
  slot->Show(true);
  // Waits a little longer than the opening animation. The time is read from the machine, so a test
  // may change it before calling.
  hw.RunFor(slot->showAnimationTime + 0.1);
}

bool SlotTest::SpinAndSettle(double maxSeconds) {
  // Read before Spin, so an outcome raised inside that call counts too. A win returns when its
  // rewards start, not when they are paid out; a timeout returns false.
  const int before = rewardsStarted + spinsWithoutReward;
  slot->Spin();
  return hw.RunUntil([this, before] { return rewardsStarted + spinsWithoutReward > before; }, maxSeconds);
}

bool SlotTest::WaitForRewards(double maxSeconds) {
  // Only a finish after this call counts. If the rewards ended in frames run earlier, this waits
  // for another finish and can time out.
  const int before = rewardsFinished;
  return hw.RunUntil([this, before] { return rewardsFinished > before; }, maxSeconds);
}

// Searches by the entry's Index, not its place in the list, and gives null when the reel has no
// such entry.
SlotTileDataRef SlotTest::Entry(std::size_t reel, int index) {
  for (const SlotTileDataRef& e : Reel(reel).SlotTileDatas()) {
    if (e->Index == index) return e;
  }
  return nullptr;
}

std::vector<LevelTileRef> SlotTest::MiddleRow() {
  std::vector<LevelTileRef> row;
  // Index 0 is the entry on the middle line. The result is used unchecked, so each reel must have
  // one.
  for (std::size_t i = 0; i < slot->slots.size(); ++i) row.push_back(Entry(i, 0)->LevelTile);
  return row;
}

// Reads what is on screen, from the live tiles' heights, where MiddleRow reads the entries' level
// tiles. Four reels give text such as "rgby/rrrr/bgoy", top row first.
std::string SlotTest::ShownRows() {
  std::vector<std::vector<const Tile*>> columns;
  for (std::size_t i = 0; i < slot->slots.size(); ++i) {
    std::vector<const Tile*> column;
    for (const SlotTileDataRef& e : Reel(i).SlotTileDatas()) column.push_back(e->CurrentTile.Get());
    std::sort(column.begin(), column.end(), [](const Tile* a, const Tile* b) {
      // A missing tile sorts as if at height 0: with others at 1 and -1 it lands in the middle and
      // shows as "_".
      const float ya = a ? a->Object().LocalPosition().y : 0.0f;
      const float yb = b ? b->Object().LocalPosition().y : 0.0f;
      return ya > yb;
    });
    columns.push_back(column);
  }
  std::string out;
  for (std::size_t row = 0; row < 3; ++row) {
    if (row) out += "/";
    // Turns columns into rows. A reel with fewer than three entries is filled up with "_", and
    // entries below the third are left out.
    for (const auto& column : columns) out += NameOf(row < column.size() ? column[row] : nullptr);
  }
  return out;
}

engine::Vec2 SlotTest::ScreenOf(const Tile* tile) const { return camera->WorldToScreen(tile->Object().Position()); }

// Each pointer helper runs one frame after its event, so press, move and release are handled in
// separate frames, as in a real swipe.
void SlotTest::Press(engine::Vec2 p) {
  hw.PointerDown(p);
  hw.RunFrames(1);
}
void SlotTest::MoveTo(engine::Vec2 p) {
  hw.PointerMove(p);
  hw.RunFrames(1);
}
void SlotTest::Release(engine::Vec2 p) {
  hw.PointerUp(p);
  hw.RunFrames(1);
}

int SlotTest::Played(std::string_view sound) const { return engine::Audio::Headless()->CountPlayed(sound); }

int SlotTest::TilesUnder(const engine::SceneObject& parent) const {
  int n = 0;
  for (const engine::SceneObject* child : parent.Children()) {
    // Adds 1 for each direct child that is active and carries a Tile; deeper descendants are not
    // searched.
    n += child->ActiveSelf() && child->GetComponent<Tile>() != nullptr;
  }
  return n;
}

}  // namespace slot_test
