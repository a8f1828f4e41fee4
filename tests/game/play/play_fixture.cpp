/*
 * Builds a playable level for the tests and drives it. The constructor fixes the random seeds,
 * screen size, resource folder and configuration, then registers the scenes and popups; the
 * destructor puts the old resource root back. A test first writes a level as JSON, then opens it
 * by the same id, which fills the scene, board and display pointers that the swipe and end-of-game
 * helpers rely on.
 */
#include "tests/game/play/play_fixture.h"

#include "game/board/list_shuffle.h"
#include "game/core/base_scene.h"
#include "game/core/shop_hooks.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/audio/audio.h"
#include "engine/core/resources.h"
#include "engine/render/camera.h"
#include "engine/render/screen.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/storage/prefs.h"
#include "game/core/game_config_manager.h"
#include "game/core/pref_keys.h"
#include "game/core/popup.h"
#include "game/play/play_scenes.h"

namespace play_test {

namespace {

// Stand-ins for the shops the level flow opens and the level map it leaves to.
class StandInPopup : public Tessel::Core::Popup {};

void RegisterStandIns() {
  for (const char* path : {"Popups/BuyCoinsPopup", "Popups/BuyLivesPopup"}) {
    // Drops the seven characters of "Popups/", so the object created for "Popups/BuyCoinsPopup" is
    // named "BuyCoinsPopup".
    const std::string name = std::string(path).substr(7);
    // The name is captured by value because the registered function runs after this loop's local
    // string is gone.
    engine::Templates::Register(path, [name](engine::World&, engine::SceneObject* parent) {
      engine::RectTransform* rt = engine::CreateUiObject(name, parent);
      rt->sizeDelta = {600.0f, 600.0f};
      rt->Object().AddComponent<StandInPopup>();
      return &rt->Object();
    });
  }
  engine::Scenes::Register("LevelScene", [](engine::World& w) { w.CreateObject("LevelMap"); });
  // Without a life the level flow opens the lives popup through the map's hook.
  Tessel::Core::ShopHooks::Get().openLivesPopup = [](Tessel::Core::BaseScene& scene) {
    scene.OpenPopup<Tessel::Core::Popup>("Popups/BuyLivesPopup");
  };
}

// The prices repeat the constants in play_fixture.h, such as extraMovesCost 120 and
// kExtraMovesCost. Change both together, or tests that compute with the constants will expect
// other amounts than the game charges.
constexpr const char* kConfiguration = R"({
  "maxLives": 5, "timeToNextLife": 1200, "livesRefillCost": 100, "initialCoins": 500,
  "numExtraMoves": 5, "extraMovesCost": 120, "extraMovesCostIncrement": 60,
  "numExtraTime": 15, "extraTimeCost": 100, "extraTimeCostIncrement": 50,
  "defaultTileScore": 10, "defaultZoomLevel": 1.15, "defaultCanvasScalingMatch": 0.5
})";

}  // namespace

// The color goes into the JSON as it is, without escaping, so pass a plain name. The result is one
// goal object; LevelSpec::goals needs it wrapped in square brackets.
std::string CollectCandyGoal(std::string_view color, int amount) {
  return R"({"$type": "Tessel.Game.Common.CollectCandyGoal", "candyType": ")" + std::string(color) +
         R"(", "amount": )" + std::to_string(amount) + "}";
}

std::string ScoreGoal(int score) {
  return R"({"$type": "Tessel.Game.Common.ReachScoreGoal", "score": )" + std::to_string(score) + "}";
}

PlayTest::PlayTest() {
  // The world seeds the board's draws; chocolate spreads through the shuffle's
  // own generator, so a play replays only with both seeded.
  Tessel::Core::ListShuffle::Seed(1234);
  engine::Screen::SetSize(540, 960);
  engine::Screen::ClearSafeArea();
  // Read before the test folder is put to use, since the destructor restores this value.
  previousRoot = engine::Resources::Root();
  // Levels and the configuration are written anew by each test.
  resources = scene_test::SharedResources(previousRoot, "tessel-play-resources", {"art", "sounds", "music", "fonts"});
  scene_test::UseResources(resources, kConfiguration);
  GameScene::defaultLevel = 1;
  // These tests play level 1 as a returning player; the tutorial has its own.
  engine::Prefs::SetInt(Tessel::Game::Common::PrefKeys::kTutorialPlayed, 1);
  Tessel::Game::Scenes::RegisterPlayScenes();
  RegisterStandIns();
}

PlayTest::~PlayTest() {
  ::Game::GameConfigManager::ResetInstance();
  engine::Resources::SetRoot(previousRoot);
}

// Tiles are written row by row from the top. A non-empty grid overrides the spec's width and
// height: three rows of "R G B Y" give a 4 x 3 level with 12 tiles.
void PlayTest::WriteLevel(const LevelSpec& spec) {
  std::ostringstream tiles;
  int width = spec.width;
  int height = spec.height;
  auto candy = [&tiles](int i, const char* type) {
    tiles << (i ? "," : "") << R"({"$type": "Tessel.Game.Common.CandyTile", "type": ")" << type << R"("})";
  };
  if (spec.grid.empty()) {
    for (int i = 0; i < width * height; ++i) candy(i, "RandomCandy");
  } else {
    height = int(spec.grid.size());
    // The index runs on across rows, so only the very first tile goes without a leading comma.
    int i = 0;
    for (const std::string& row : spec.grid) {
      std::istringstream letters(row);
      std::string letter;
      // The count restarts for each row and the last row's count becomes the level's width, so
      // rows must be equally long.
      width = 0;
      while (letters >> letter) {
        // Only the first character of each space-separated group counts; "RG" without a space
        // would be a single red candy. Letters not listed, '?' among them, become random candies.
        const char c = letter[0];
        candy(i++, c == 'R'   ? "RedCandy"
                   : c == 'G' ? "GreenCandy"
                   : c == 'B' ? "BlueCandy"
                   : c == 'Y' ? "YellowCandy"
                   : c == 'O' ? "OrangeCandy"
                   : c == 'P' ? "PurpleCandy"
                              : "RandomCandy");
        ++width;
      }
    }
  }
  // Opening the file does not create the Levels folder, which must exist by now. The stream writes
  // out and closes when the function returns.
  std::ofstream out(resources / "Levels" / (std::to_string(spec.id) + ".json"));
  out << R"({"id": )" << spec.id << R"(, "width": )" << width << R"(, "height": )" << height << R"(, "tiles": [)"
      << tiles.str() << R"(], "limitType": ")" << spec.limitType << R"(", "limit": )" << spec.limit << R"(, "goals": )"
      << spec.goals << R"(, "availableColors": ["Blue", "Green", "Orange", "Red", "Yellow"], "score1": )" << spec.score1
      << R"(, "score2": )" << spec.score2 << R"(, "score3": )" << spec.score3 << R"(, "awardSpecialCandies": )"
      << (spec.awardSpecialCandies ? "true" : "false")
      << R"(, "awardedSpecialCandyType": "Striped", "collectableChance": 0,)"
      << R"( "availableBoosters": {"Lollipop": true, "Bomb": true, "Switch": true, "ColorBomb": true}})";
}

// The level's file must be written before this call. The pointers are looked up only after the
// first frame has run, and each is checked so that a failed load is reported here.
void PlayTest::Open(int id) {
  GameScene::defaultLevel = id;
  hw.world().LoadScene("GameScene");
  Frame();
  scene = hw.world().FindObjectOfType<GameScene>();
  ASSERT_NE(scene, nullptr);
  board = scene->gameBoard.Get();
  ui = scene->gameUi.Get();
  ASSERT_NE(board, nullptr);
  ASSERT_NE(ui, nullptr);
}

void PlayTest::OpenAndStart(int id) {
  Open(id);
  // Waits on conditions with a time limit instead of a fixed delay, so a level that never starts
  // fails the test after 5 seconds.
  ASSERT_TRUE(hw.RunUntil([this] { return scene->gameStarted; }, 5.0));
  // The goals popup's shrink ends; nothing is open any more.
  ASSERT_TRUE(hw.RunUntil([this] { return !scene->AnyPopupOpen(); }, 2.0));
  RunFor(0.6);
}

int PlayTest::Played(std::string_view sound) const { return engine::Audio::Headless()->CountPlayed(sound); }

void PlayTest::ClearSounds() { engine::Audio::Headless()->ClearPlayed(); }

std::vector<std::string> PlayTest::EventNames() const {
  std::vector<std::string> names;
  for (const auto& e : analytics.events) names.push_back(e.name);
  return names;
}

bool PlayTest::SettleAndCheck() { return scene->CheckEndGame(); }

void PlayTest::Swipe(int x1, int y1, int x2, int y2) {
  const engine::Camera* camera = engine::Camera::Main();
  ASSERT_NE(camera, nullptr);
  // The pointer works in screen coordinates, so a cell goes from index to world position and then
  // through the main camera.
  auto at = [this, camera](int x, int y) { return camera->WorldToScreen(board->CellPosition(board->CellIndex(x, y))); };
  // Press, move and release each get a frame of their own, so the game can see them as separate
  // steps of one drag.
  hw.PointerDown(at(x1, y1));
  Frame();
  hw.PointerMove(at(x2, y2));
  Frame();
  hw.PointerUp(at(x2, y2));
  Frame();
}

}  // namespace play_test
