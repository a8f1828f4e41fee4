/*
 * Builds a playable board for one level and drives it. RegisterBoardScene stores the level number
 * and the builder; the builder sets up camera, sound and pools, then links them to the board and
 * its driver. Start prepares the pools, loads the level and starts play, and Update forwards input
 * only while the board has a level.
 */
#include "game/board/board_scene.h"

#include <memory>
#include <string>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/json/json.h"
#include "engine/render/camera.h"
#include "game/board/board_templates.h"
#include "game/board/file_utils.h"
#include "game/board/game_board.h"
#include "game/board/tile_pool.h"
#include "game/core/game_config_manager.h"
#include "game/core/sound_templates.h"

namespace Tessel::Game::Common {
namespace {

// Kept at file scope because the builder receives only the world; Start reads it, so a change
// counts from the next start.
int sceneLevel = 1;

void BuildBoardScene(engine::World& world) {
  BoardTemplates::Register();
  Core::RegisterSoundTemplates();
  engine::SceneObject* eye = world.CreateObject("Main Camera");
  eye->SetTag("MainCamera");
  eye->AddComponent<engine::Camera>();
  engine::Templates::Instantiate(Core::kSoundManagerTemplate);

  engine::SceneObject* root = world.CreateObject("Board");
  engine::SceneObject* tiles = engine::Templates::Instantiate(BoardTemplates::kTilePool, root);
  engine::SceneObject* effects = engine::Templates::Instantiate(BoardTemplates::kFxPool, root);
  auto* board = root->AddComponent<GameBoard>();
  board->tilePool = tiles->GetComponent<TilePool>();
  board->fxPool = effects->GetComponent<FxPool>();
  root->AddComponent<BoardSceneDriver>()->board = board;
}

}  // namespace

void RegisterBoardScene(int level) {
  sceneLevel = level;
  engine::Scenes::Register(std::string(kBoardScene), BuildBoardScene);
}

void BoardSceneDriver::Start() {
  GameBoard* b = board.Get();
  if (b == nullptr) return;
  b->gameConfig = ::Game::GameConfigManager::Instance().Configuration();
  b->InitializeObjectPools();
  try {
    b->ResetLevelData(std::make_shared<Level>(Core::FileUtils::LoadJsonFile<Level>(LevelPath(sceneLevel))));
  } catch (const std::exception& e) {
    // An unreadable level is logged and StartGame is skipped; while b->level is empty, Update
    // hands over no input.
    engine::LogError(std::string("BoardScene: cannot read level ") + std::to_string(sceneLevel) + ": " + e.what());
    return;
  }
  b->StartGame();
}

void BoardSceneDriver::Update() {
  GameBoard* b = board.Get();
  if (b != nullptr && b->level) b->HandleInput();
}

}  // namespace Tessel::Game::Common
