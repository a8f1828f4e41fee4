// Shared by the game foundation tests: a headless world with a fresh data folder,
// a fixed wall clock, captured log lines, and the root object built from its
// template with a chosen configuration.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/storage/preference_store.h"
#include "engine/storage/prefs.h"
#include "engine/testing/headless_world.h"
#include "engine/testing/log_capture.h"
#include "game/core/game_config_manager.h"
#include "game/core/puzzle_match_manager.h"

namespace game_test {

using engine::testing::LogCapture;

// 2024-03-05 12:00:00 UTC: a fixed "now" for every test.
inline engine::WallClock::TimePoint FixedNow() {
  return engine::WallClock::TimePoint(std::chrono::seconds(1709640000));
}

class GameTest : public ::testing::Test {
 protected:
  GameTest() {
    ::Game::GameConfigManager::ResetInstance();
    engine::WallClock::SetFake(FixedNow());
  }
  ~GameTest() override {
    engine::WallClock::UseSystem();
    ::Game::GameConfigManager::ResetInstance();
  }

  // Builds the root object from its template; `config` replaces the one it took
  // from the manager before any balance starts (they start on the next frame).
  Tessel::Game::Common::PuzzleMatchManager* MakeRoot(
      std::shared_ptr<const Tessel::Game::Common::GameConfiguration> config = nullptr) {
    Tessel::Game::Common::RegisterCoreTemplates();
    engine::Templates::Instantiate(Tessel::Game::Common::PuzzleMatchManager::kRootTemplate);
    auto* root = Tessel::Game::Common::PuzzleMatchManager::instance;
    if (root && config) root->gameConfig = std::move(config);
    return root;
  }

  // What a new run would see: the store is closed and reopened from its file,
  // and the configuration is loaded again.
  static void SimulateRestart() {
    engine::PreferenceStore::CloseInstance();
    ::Game::GameConfigManager::ResetInstance();
  }

  engine::testing::HeadlessWorld hw;
  LogCapture log;
};

}  // namespace game_test
