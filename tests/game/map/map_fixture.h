// The home screen and the level map in a headless world at 540 x 960: a resource
// folder of its own (the shipped art, sounds, fonts, map and store, the test's
// levels and a configuration with known prizes), the real scenes with their
// popups, a fixed wall clock the tests move, and a scripted pointer that clicks
// buttons where they are drawn.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/storage/prefs.h"
#include "engine/testing/headless_world.h"
#include "game/core/base_scene.h"
#include "game/core/pref_keys.h"
#include "game/core/puzzle_match_manager.h"
#include "tests/game/core/scene_test_support.h"

namespace Tessel::Game::Scenes {
class LevelScene;
class HomeScene;
}  // namespace Tessel::Game::Scenes

namespace map_test {

namespace PrefKeys = Tessel::Game::Common::PrefKeys;
using Tessel::Game::Common::PuzzleMatchManager;
using scene_test::TextOf;

// The configuration's values in these tests.
inline constexpr int kInitialCoins = 500;
inline constexpr int kMaxLives = 5;
inline constexpr int kLivesRefillCost = 100;
inline constexpr int kSpinWheelCost = 100;
inline constexpr int kSpinWheelCostIncrement = 50;
// dailyBonus: coins 10, 20, 2 lollipops, coins 40, 3 spins, coins 60, coins 70.
inline constexpr int kDailyCoins[7] = {10, 20, 0, 40, 0, 60, 70};

// Local noon of a day in the test's time zone.
[[nodiscard]] engine::WallClock::TimePoint Noon(int year, int month, int day);

class MapTest : public ::testing::Test {
 protected:
  MapTest();
  ~MapTest() override;

  // Writes level files 1 to `last` (no goals: won at the first check).
  void WriteLevels(int last);
  // Writes level `id` as a 5 x 5 grid whose goal, three reds, one swap meets.
  void WriteSwapLevel(int id);
  void RemoveLevel(int level);

  // Loads a scene by name and runs its first frames.
  void Load(std::string_view scene);
  Tessel::Game::Scenes::LevelScene* OpenMap();
  Tessel::Game::Scenes::HomeScene* OpenHome();
  // The scene controller of the open scene.
  [[nodiscard]] Tessel::Core::BaseScene* Scene();

  void Frame(int n = 1) { hw.RunFrames(n); }
  void RunFor(double seconds) { hw.RunFor(seconds); }
  bool RunUntil(const std::function<bool()>& condition, double maxSeconds = 10.0) {
    return hw.RunUntil(condition, maxSeconds);
  }

  // Presses and releases over the object's rectangle, then waits for the
  // button's delayed action.
  void Click(engine::SceneObject* object) { scene_test::Click(hw, object); }
  // Finds an object by name anywhere in the scene.
  [[nodiscard]] engine::SceneObject* Named(std::string_view name) { return hw.world().Find(name); }
  template <class T>
  [[nodiscard]] T* Find() {
    return hw.world().template FindObjectOfType<T>();
  }
  // The popup's component T once it is there and has popped into place (so a
  // click lands where its buttons are drawn), or nullptr.
  template <class T>
  T* WaitForPopup(double seconds = 3.0) {
    if (!hw.RunUntil([this] { return Find<T>() != nullptr; }, seconds)) return nullptr;
    hw.RunFor(kPopInSeconds);
    return Find<T>();
  }
  static constexpr double kPopInSeconds = 0.4;
  // The object `path` below the topmost popup.
  engine::SceneObject* InPopup(std::string_view path) { return scene_test::InPopup(Scene(), path); }

  // Puts the clock at a moment and keeps it there.
  static void SetNow(engine::WallClock::TimePoint t) { engine::WallClock::SetFake(t); }
  static void Advance(std::chrono::system_clock::duration d) { engine::WallClock::Advance(d); }

  static int Int(std::string_view key) { return engine::Prefs::GetInt(key); }
  static void SetInt(std::string_view key, int v) { engine::Prefs::SetInt(key, v); }
  [[nodiscard]] static int Coins() { return engine::Prefs::GetInt(PrefKeys::kNumCoins); }

  engine::testing::HeadlessWorld hw;
  std::filesystem::path resources;
  std::filesystem::path previousRoot;
};

}  // namespace map_test
