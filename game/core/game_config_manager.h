// GameConfigManager: loads the game's configuration once per run and hands it
// out. A configuration stored under the preference key "game_configuration"
// wins completely over the shipped resource of the same name; the two are never
// merged, and the stored one changes only by another save.
//
// Lifetime: Instance() creates the manager on first use and it lives for the
// run. If loading fails, Instance() throws GameConfigError and stores nothing,
// so the next call tries again. A configuration handed out stays valid and
// unchanged for whoever holds it, even after the manager loads a new one.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/core/event.h"
#include "game/core/game_configuration.h"

namespace Game {

using ConfigurationPtr = std::shared_ptr<const Tessel::Game::Common::GameConfiguration>;

// A configuration that cannot be read: what() names the source, the JSON path
// and the problem.
class GameConfigError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class GameConfigManager {
 public:
  // The shipped resource's path and the stored configuration's preference key.
  static constexpr std::string_view Identifier = "game_configuration";

  // The manager; the first call loads the configuration. Throws GameConfigError.
  [[nodiscard]] static GameConfigManager& Instance();
  // Forgets the manager, so the next Instance() loads again (tests, a reset).
  static void ResetInstance();
  // Reads a configuration text as the loaders do (`source` names it in errors).
  // Throws GameConfigError.
  [[nodiscard]] static ConfigurationPtr Parse(std::string_view text, std::string_view source);

  [[nodiscard]] const ConfigurationPtr& Configuration() const { return configuration_; }

  // Raised with the new configuration whenever the manager sets it.
  engine::Event<const ConfigurationPtr&> ConfigurationChanged;

  // Each throws GameConfigError and keeps the current configuration on failure.
  void LoadConfigFromFile();
  void LoadConfigFromPreferences();
  // Makes a tuned configuration stick on this device: stores it pretty-printed
  // under the key and saves the store at once.
  void SaveConfigToPreferences(const Tessel::Game::Common::GameConfiguration& configuration);

  GameConfigManager(const GameConfigManager&) = delete;
  GameConfigManager& operator=(const GameConfigManager&) = delete;

 private:
  GameConfigManager();
  void Set(ConfigurationPtr configuration);

  ConfigurationPtr configuration_;
};

}  // namespace Game
