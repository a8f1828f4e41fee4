// PuzzleMatchManager: the root object's component, kept across scene loads.
// Everyone reaches the configuration and the three balances through `instance`:
//
//   auto* root = PuzzleMatchManager::instance;
//   root->gameConfig->maxLives;  root->coinsSystem->BuyCoins(50);
//   root->livesSystem->RemoveLife();  root->spinsSystem->BuySpins(2);
//
// The root object is made from the template kRootTemplate (registered by
// RegisterCoreTemplates) by the Loader in every scene, so exactly one exists
// whatever scene the game starts in. A second one destroys itself at once.
//
// Lifetime: `instance` is set when the first root component is created and
// cleared when it is destroyed; the balance pointers live as long as it does.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "game/core/coins_system.h"
#include "game/core/game_configuration.h"
#include "game/core/lives_system.h"
#include "game/core/spins_system.h"

namespace Tessel::Game::Common {

class IapManager;

class PuzzleMatchManager : public engine::Component {
 public:
  // Path of the root object's template.
  static constexpr std::string_view kRootTemplate = "PuzzleMatchManager";

  static inline PuzzleMatchManager* instance = nullptr;

  // The root's configuration; a default-constructed one when there is no root
  // (or its configuration could not be loaded), so callers never see null.
  [[nodiscard]] static const GameConfiguration& Config();

  // Taken from GameConfigManager when the root is created; kept even if the
  // manager loads another one later.
  std::shared_ptr<const GameConfiguration> gameConfig;
  LivesSystem* livesSystem = nullptr;
  CoinsSystem* coinsSystem = nullptr;
  SlotMachine::Spins::SpinsSystem* spinsSystem = nullptr;
  int lastSelectedLevel = 0;
  bool unlockedNextLevel = false;
  bool levelSelectable = false;
  // The store listener; the shop's host component on this object (game/map)
  // sets it when it makes the listener and clears it when the listener goes.
  IapManager* iapManager = nullptr;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void WriteFirstRunDefaults();
};

// Registers the root object's template (kRootTemplate). Call once at start-up.
void RegisterCoreTemplates();

}  // namespace Tessel::Game::Common
