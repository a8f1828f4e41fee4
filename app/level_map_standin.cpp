#include "app/level_map_standin.h"

#include <string>

#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/world.h"
#include "engine/storage/prefs.h"
#include "game/core/pref_keys.h"
#include "game/core/puzzle_match_manager.h"
#include "game/play/play_scenes.h"

namespace tessel_app {
namespace {

using Tessel::Game::Common::PuzzleMatchManager;

class NextLevelStarter : public engine::Component {
 protected:
  void Start() override {
    int level = engine::Prefs::GetInt(Tessel::Game::Common::PrefKeys::kNextLevel, 1);
    if (level < 1 || !engine::Resources::Exists("Levels/" + std::to_string(level))) level = 1;
    if (PuzzleMatchManager* root = PuzzleMatchManager::instance) root->lastSelectedLevel = level;
    engine::LogInfo("Level map not built yet: starting level " + std::to_string(level));
    Object().GetWorld().LoadScene(std::string(Tessel::Game::Scenes::kGameScene));
  }
};

}  // namespace

void RegisterLevelMapStandIn() {
  if (engine::Scenes::Has("LevelScene")) return;
  engine::Scenes::Register("LevelScene", [](engine::World& w) {
    w.CreateObject("LevelMapStandIn")->AddComponent<NextLevelStarter>();
  });
}

}  // namespace tessel_app
