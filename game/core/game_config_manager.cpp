/*
 * Loads the configuration from the preference store or the shipped resource and holds the current
 * one for the run. Both sources go through ParseText, which reads the JSON, checks the
 * slot-machine ranges and turns a JsonError into a GameConfigError. Only a complete result reaches
 * Set, which replaces the pointer and then notifies subscribers. Saving turns the record into text
 * before it touches any state.
 */
#include "game/core/game_config_manager.h"

#include <sstream>
#include <utility>

#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/json/json.h"
#include "engine/storage/prefs.h"

namespace Game {
namespace {

using Tessel::Game::Common::GameConfiguration;

// A function-local static is built on the first call, so it does not depend on the initialisation
// order of other globals. The reference lets Instance() fill the slot and ResetInstance() empty
// it.
std::unique_ptr<GameConfigManager>& Slot() {
  static std::unique_ptr<GameConfigManager> manager;
  return manager;
}

// Stream output drops trailing zeros: 1.5 becomes "1.5", where std::to_string would give
// "1.500000".
std::string Number(double v) {
  std::ostringstream out;
  out << v;
  return out.str();
}

// The slot machine's settings: a negative payout would take coins from every
// win, and a chance is a fraction of one draw.
void CheckSlotSettings(const GameConfiguration& c, std::string_view source) {
  auto fail = [source](const char* field, const std::string& problem) {
    throw engine::json::JsonError(std::string(source), "/" + std::string(field), problem);
  };
  for (const auto& [field, value] : {std::pair{"slotMachineMaxSpins", c.slotMachineMaxSpins},
                                     std::pair{"slotMachineCoinsToWin", c.slotMachineCoinsToWin},
                                     std::pair{"spinBonusFromCollectable", c.spinBonusFromCollectable}}) {
    if (value < 0) fail(field, "must be at least 0, is " + std::to_string(value));
  }
  for (const auto& [field, value] : {std::pair{"slotMachineOverallChance", c.slotMachineOverallChance},
                                     std::pair{"slotMachineBoosterChance", c.slotMachineBoosterChance},
                                     std::pair{"slotMachineGoalChance", c.slotMachineGoalChance}}) {
    // Written as a negated range test so that NaN, which fails every comparison, is rejected too.
    if (!(value >= 0.0f && value <= 1.0f)) fail(field, "must be from 0 to 1, is " + Number(value));
  }
}

ConfigurationPtr ParseText(std::string_view text, std::string_view source) {
  try {
    auto configuration = engine::json::Read<GameConfiguration>(text, source);
    // Runs inside the try block, so a range error reaches the caller as a GameConfigError just
    // like a syntax error.
    CheckSlotSettings(configuration, source);
    return std::make_shared<const GameConfiguration>(std::move(configuration));
  } catch (const engine::json::JsonError& e) {
    throw GameConfigError(e.what());
  }
}

const std::string kStoredSource = "preference \"" + std::string(GameConfigManager::Identifier) + "\"";

}  // namespace

GameConfigManager& GameConfigManager::Instance() {
  auto& slot = Slot();
  if (!slot) {
    // Stored only once loading succeeded, so a failure is retried next time.
    std::unique_ptr<GameConfigManager> made(new GameConfigManager());
    slot = std::move(made);
  }
  return *slot;
}

// References from Instance() and Configuration() dangle after this, and the subscriptions to
// ConfigurationChanged go with the manager. A copied ConfigurationPtr stays valid.
void GameConfigManager::ResetInstance() { Slot().reset(); }

ConfigurationPtr GameConfigManager::Parse(std::string_view text, std::string_view source) {
  return ParseText(text, source);
}

GameConfigManager::GameConfigManager() {
  if (engine::Prefs::HasKey(Identifier)) {
    try {
      LoadConfigFromPreferences();
      return;
    } catch (const GameConfigError& e) {
      // The stored text stays as it is: it may be a hand-tuned configuration
      // worth fixing, and a later save replaces it anyway.
      engine::LogError(std::string("GameConfigManager: the stored configuration cannot be read (") + e.what() +
                       "); using the shipped configuration instead.");
    }
  }
  // Reached when nothing is stored or the stored text was rejected. No handler surrounds this
  // call, so a failure here leaves the constructor.
  LoadConfigFromFile();
}

void GameConfigManager::Set(ConfigurationPtr configuration) {
  // Assigned before the event is raised, so a subscriber that asks Configuration() already gets
  // the new record.
  configuration_ = std::move(configuration);
  ConfigurationChanged.Raise(configuration_);
}

void GameConfigManager::LoadConfigFromFile() {
  const std::optional<std::string> text = engine::Resources::LoadText(Identifier);
  if (!text) throw GameConfigError(std::string(Identifier) + ": the resource is missing or unreadable");
  Set(ParseText(*text, Identifier));
}

void GameConfigManager::LoadConfigFromPreferences() {
  if (!engine::Prefs::HasKey(Identifier)) throw GameConfigError(kStoredSource + ": not stored");
  Set(ParseText(engine::Prefs::GetString(Identifier), kStoredSource));
}

void GameConfigManager::SaveConfigToPreferences(const GameConfiguration& configuration) {
  std::string text;
  try {
    // Writing can fail, so it comes before the member and the store are changed.
    text = engine::json::Write(configuration, kStoredSource);
  } catch (const engine::json::JsonError& e) {
    throw GameConfigError(e.what());
  }
  configuration_ = std::make_shared<const GameConfiguration>(configuration);
  engine::Prefs::SetString(Identifier, text);
  engine::Prefs::Save();
  ConfigurationChanged.Raise(configuration_);
}

}  // namespace Game
