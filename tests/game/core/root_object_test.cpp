// The root object: one per run whatever scene starts, kept across scene loads,
// first-run defaults written once; and the scene singleton base.
#include <gtest/gtest.h>

#include "engine/core/resources.h"
#include "game/core/loader.h"
#include "game/core/pref_keys.h"
#include "game/core/scene_singleton.h"
#include "tests/game/core/game_test_support.h"

namespace {

using Tessel::Game::Common::GameConfiguration;
using Tessel::Game::Common::Loader;
using Tessel::Game::Common::PuzzleMatchManager;
namespace PrefKeys = Tessel::Game::Common::PrefKeys;

// One vector collects the matches from all roots, so the total depends on GetComponentsInChildren
// adding to it rather than starting afresh. Roots already marked as destroying are skipped, so a
// surplus root on its way out does not count as a second one.
int CountRoots(engine::World& world) {
  std::vector<PuzzleMatchManager*> found;
  for (engine::SceneObject* r : world.Roots()) {
    if (!r->IsDestroying()) r->GetComponentsInChildren<PuzzleMatchManager>(found, true);
  }
  return static_cast<int>(found.size());
}

class RootObjectTest : public game_test::GameTest {
 protected:
  // Templates and scenes are registered before any test body runs, because the tests load scenes
  // by name and the second scene instantiates the root template itself.
  RootObjectTest() {
    Tessel::Game::Common::RegisterCoreTemplates();
    engine::Scenes::Register("LoaderScene", [](engine::World& w) {
      w.CreateObject("Loader")->AddComponent<Loader>();
      // The second loader is the point of this scene: it must notice the root made for the first
      // one, or CountRoots would give 2.
      w.CreateObject("Another loader")->AddComponent<Loader>();
    });
    engine::Scenes::Register("SceneWithRoot", [](engine::World& w) {
      w.CreateObject("Loader")->AddComponent<Loader>();
      engine::Templates::Instantiate(PuzzleMatchManager::kRootTemplate);
    });
  }
  // Expected values come from the loaded configuration instead of literals, so changing the
  // shipped numbers does not break these tests. The pointer is dereferenced unchecked, so a
  // configuration must be available.
  const GameConfiguration& Shipped() { return *::Game::GameConfigManager::Instance().Configuration(); }
};

TEST_F(RootObjectTest, LoaderMakesExactlyOneRootWithItsSystems) {
  hw.world().LoadScene("LoaderScene");
  hw.RunFrames(2);
  // An assertion that ends the test, because the pointer is dereferenced below.
  ASSERT_NE(PuzzleMatchManager::instance, nullptr);
  EXPECT_EQ(CountRoots(hw.world()), 1);
  auto* root = PuzzleMatchManager::instance;
  EXPECT_NE(root->livesSystem, nullptr);
  EXPECT_NE(root->coinsSystem, nullptr);
  EXPECT_NE(root->spinsSystem, nullptr);
  // Compares addresses: the root must hold the manager's own configuration object, not an equal
  // copy.
  EXPECT_EQ(root->gameConfig, ::Game::GameConfigManager::Instance().Configuration());
}

// Here a loader and a ready-made root arrive in the same scene, so the loader must not add
// another.
TEST_F(RootObjectTest, SceneThatHasARootGetsNoSecond) {
  hw.world().LoadScene("SceneWithRoot");
  hw.RunFrames(2);
  EXPECT_EQ(CountRoots(hw.world()), 1);
  EXPECT_NE(PuzzleMatchManager::instance, nullptr);
}

TEST_F(RootObjectTest, SurvivesSceneLoads) {
  hw.world().LoadScene("LoaderScene");
  hw.RunFrames(1);
  PuzzleMatchManager* first = PuzzleMatchManager::instance;
  // Any value that a fresh root would not have serves as a mark. Finding 7 after the second load
  // shows that the root kept its state, which the pointer comparison alone would not prove.
  first->lastSelectedLevel = 7;
  hw.world().LoadScene("SceneWithRoot");
  hw.RunFrames(2);
  EXPECT_EQ(PuzzleMatchManager::instance, first);
  EXPECT_EQ(PuzzleMatchManager::instance->lastSelectedLevel, 7);
  EXPECT_EQ(CountRoots(hw.world()), 1);
}

TEST_F(RootObjectTest, FirstRunWritesDefaultsFromConfiguration) {
  MakeRoot();
  EXPECT_EQ(engine::Prefs::GetInt(PrefKeys::kNumLives), Shipped().maxLives);
  EXPECT_EQ(engine::Prefs::GetInt(PrefKeys::kNumCoins), Shipped().initialCoins);
  EXPECT_EQ(engine::Prefs::GetInt(PrefKeys::kSoundEnabled), 1);
  EXPECT_EQ(engine::Prefs::GetInt(PrefKeys::kMusicEnabled), 1);
  // Lives, coins and both switches are expected as soon as MakeRoot returns, while the spin count
  // is given one frame before it is checked.
  hw.RunFrames(1);
  EXPECT_EQ(engine::Prefs::GetInt(PrefKeys::kNumSlotMachineSpins), Shipped().slotMachineMaxSpins);
}

TEST_F(RootObjectTest, LaterRunLeavesExistingValuesAlone) {
  engine::Prefs::SetInt(PrefKeys::kNumLives, 2);
  // Zero is a legitimate stored value: a player with no coins must not get the initial coins
  // again. The defaults must therefore depend on whether the key exists, not on whether its value
  // is nonzero.
  engine::Prefs::SetInt(PrefKeys::kNumCoins, 0);
  engine::Prefs::SetInt(PrefKeys::kSoundEnabled, 0);
  engine::Prefs::SetInt(PrefKeys::kNumSlotMachineSpins, 0);
  MakeRoot();
  hw.RunFrames(1);
  EXPECT_EQ(engine::Prefs::GetInt(PrefKeys::kNumLives), 2);
  EXPECT_EQ(engine::Prefs::GetInt(PrefKeys::kNumCoins), 0);
  EXPECT_EQ(engine::Prefs::GetInt(PrefKeys::kSoundEnabled), 0);
  // The music key was not set above, so it still gets its default of 1: each key is decided
  // separately.
  EXPECT_EQ(engine::Prefs::GetInt(PrefKeys::kMusicEnabled), 1);
  EXPECT_EQ(engine::Prefs::GetInt(PrefKeys::kNumSlotMachineSpins), 0);
}

TEST_F(RootObjectTest, FirstRunDefaultsSurviveARestart) {
  MakeRoot();
  hw.RunFrames(1);
  SimulateRestart();
  EXPECT_TRUE(engine::Prefs::HasKey(PrefKeys::kNumCoins));
  EXPECT_TRUE(engine::Prefs::HasKey(PrefKeys::kNumSlotMachineSpins));
}

TEST_F(RootObjectTest, WithoutConfigurationNothingIsWrittenAndNothingThrows) {
  // The resource root is shared by the whole process, so it is saved here and put back right after
  // MakeRoot, before any check.
  const std::filesystem::path old = engine::Resources::Root();
  engine::Resources::SetRoot(hw.dataDir() / "no-resources");
  engine::Prefs::SetInt(PrefKeys::kNumCoins, 40);
  EXPECT_NE(MakeRoot(), nullptr);
  engine::Resources::SetRoot(old);
  EXPECT_EQ(log.Count(engine::LogLevel::Error, "no game configuration"), 1);
  EXPECT_FALSE(engine::Prefs::HasKey(PrefKeys::kNumLives));
  EXPECT_EQ(engine::Prefs::GetInt(PrefKeys::kNumCoins), 40);
  // Even without a configuration to read, the root must end up with a configuration object.
  ASSERT_NE(PuzzleMatchManager::instance->gameConfig, nullptr);
}

// --- scene singletons ----------------------------------------------------------------

class Tracker : public Quillmoor::Framework::SceneSingleton<Tracker> {
 public:
  int value = 0;
};

class SceneSingletonTest : public game_test::GameTest {
 protected:
  // After NotifyQuit, Instance() gives null, and adding a Tracker by hand is what clears that
  // state. Without quitting, the call simply finds or creates one. The world is a member of the
  // base fixture, so it still exists while this destructor runs.
  ~SceneSingletonTest() override {
    // Leave no quitting flag behind for the next test.
    if (Tracker::Instance() == nullptr) hw.world().CreateObject("reset")->AddComponent<Tracker>();
  }
};

TEST_F(SceneSingletonTest, FindsTheOneInTheScene) {
  engine::SceneObject* holder = hw.world().CreateObject("Holder");
  Tracker* placed = holder->AddComponent<Tracker>();
  EXPECT_EQ(Tracker::Instance(), placed);
  // No "created" warning shows that the placed component was found, not a new one made.
  EXPECT_EQ(log.Count(engine::LogLevel::Warning, "created"), 0);
}

TEST_F(SceneSingletonTest, CreatesOneWhenNoneExists) {
  Tracker* made = Tracker::Instance();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->Object().Name(), "(singleton) Tracker");
  EXPECT_EQ(log.Count(engine::LogLevel::Warning, "(singleton) Tracker created"), 1);
  // A second call must return the same object instead of creating another.
  EXPECT_EQ(Tracker::Instance(), made);
}

TEST_F(SceneSingletonTest, ForgetsADestroyedInstance) {
  Tracker* first = hw.world().CreateObject("First")->AddComponent<Tracker>();
  first->Object().Destroy();
  // The frame lets the destruction take effect before the singleton is asked for again.
  hw.RunFrames(1);
  Tracker* second = Tracker::Instance();
  ASSERT_NE(second, nullptr);
  // Names are compared rather than pointers, because a new object may reuse the freed address.
  EXPECT_NE(second->Object().Name(), "First");
}

TEST_F(SceneSingletonTest, AfterQuitReturnsNothingAndCreatesNothing) {
  (void)Tracker::Instance();
  // Counted after the first Instance() call, so the object it created is part of the baseline.
  // After quitting, even that existing instance is withheld.
  const std::size_t objects = hw.world().ObjectCount();
  hw.world().NotifyQuit();
  EXPECT_EQ(Tracker::Instance(), nullptr);
  EXPECT_EQ(hw.world().ObjectCount(), objects);
}

TEST_F(SceneSingletonTest, ReportsDuplicates) {
  hw.world().CreateObject("A")->AddComponent<Tracker>();
  Tracker::CheckMultipleScripts();
  // The log accumulates, so this zero also proves that the single error counted below comes from
  // the second check.
  EXPECT_EQ(log.Count(engine::LogLevel::Error, "Tracker"), 0);
  hw.world().CreateObject("B")->AddComponent<Tracker>();
  Tracker::CheckMultipleScripts();
  EXPECT_EQ(log.Count(engine::LogLevel::Error, "Found 2 instances of Tracker"), 1);
}

}  // namespace
