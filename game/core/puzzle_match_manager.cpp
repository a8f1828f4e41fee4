/*
 * Sets up the root object and gives other code its configuration. Awake claims the static
 * instance, looks up the balance components beside it, takes the configuration and then fills in
 * missing starting preferences. The template must be registered before it is first instantiated.
 */
#include "game/core/puzzle_match_manager.h"

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/storage/prefs.h"
#include "game/core/game_config_manager.h"
#include "game/core/pref_keys.h"

namespace Tessel::Game::Common {

const GameConfiguration& PuzzleMatchManager::Config() {
  // Awake sets instance before gameConfig, so both are tested.
  if (instance && instance->gameConfig) return *instance->gameConfig;
  static const GameConfiguration empty;
  return empty;
}

void PuzzleMatchManager::Awake() {
  if (instance == nullptr) {
    instance = this;
  } else if (instance != this) {
    // Inactive first, so its balances never start and touch the store.
    Object().SetActive(false);
    Object().Destroy();
    return;
  }
  Object().DontDestroyOnLoad();
  livesSystem = GetComponent<LivesSystem>();
  coinsSystem = GetComponent<CoinsSystem>();
  spinsSystem = GetComponent<SlotMachine::Spins::SpinsSystem>();
  try {
    gameConfig = ::Game::GameConfigManager::Instance().Configuration();
  } catch (const ::Game::GameConfigError& e) {
    // Without a configuration the first-run values would be zeros: writing them
    // would give a new player no lives for good, so nothing is written.
    engine::LogError(std::string("PuzzleMatchManager: no game configuration: ") + e.what());
    // Not null, so code that dereferences gameConfig still works, on default values.
    gameConfig = std::make_shared<const GameConfiguration>();
    return;
  }
  WriteFirstRunDefaults();
}

void PuzzleMatchManager::WriteFirstRunDefaults() {
  bool wrote = false;
  auto setIfAbsent = [&wrote](std::string_view key, int value) {
    // A stored 0 counts as present: a player who ran out of lives is not refilled at the next
    // start.
    if (engine::Prefs::HasKey(key)) return;
    engine::Prefs::SetInt(key, value);
    wrote = true;
  };
  setIfAbsent(PrefKeys::kNumLives, gameConfig->maxLives);
  setIfAbsent(PrefKeys::kNumCoins, gameConfig->initialCoins);
  setIfAbsent(PrefKeys::kSoundEnabled, 1);
  setIfAbsent(PrefKeys::kMusicEnabled, 1);
  if (wrote) engine::Prefs::SaveSoon();
}

void PuzzleMatchManager::OnDestroy() {
  // A duplicate is destroyed too, and must not clear the pointer to the surviving root.
  if (instance == this) instance = nullptr;
}

void RegisterCoreTemplates() {
  engine::Templates::Register(
      std::string(PuzzleMatchManager::kRootTemplate), [](engine::World& world, engine::SceneObject* parent) {
        engine::SceneObject* root = world.CreateObject(std::string(PuzzleMatchManager::kRootTemplate), parent);
        root->AddComponent<LivesSystem>();
        root->AddComponent<CoinsSystem>();
        root->AddComponent<SlotMachine::Spins::SpinsSystem>();
        // Added last, because its Awake looks up the three components above as soon as it is
        // created.
        root->AddComponent<PuzzleMatchManager>();
        return root;
      });
}

}  // namespace Tessel::Game::Common
