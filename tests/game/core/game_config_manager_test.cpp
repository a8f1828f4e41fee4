// Where the configuration comes from: the shipped resource, or a stored one that
// wins completely; what happens when either cannot be read.
#include <gtest/gtest.h>

#include <ostream>

#include <filesystem>
#include <fstream>

#include "engine/core/resources.h"
#include "tests/game/core/game_test_support.h"

namespace {

using ::Game::GameConfigError;
using ::Game::GameConfigManager;
using Tessel::Game::Common::GameConfiguration;

// Points the resource root at a folder of the test's own, for one test.
class ResourceRoot {
 public:
  // The old root is read in the initialiser list, before the body replaces it.
  explicit ResourceRoot(const std::filesystem::path& folder) : old_(engine::Resources::Root()), folder_(folder) {
    std::filesystem::create_directories(folder_);
    engine::Resources::SetRoot(folder_);
  }
  // Puts the former root back, so later tests do not read from this test's folder.
  ~ResourceRoot() { engine::Resources::SetRoot(old_); }
  // Replaces the whole file. The temporary stream closes at the end of the statement, so the text
  // is on disk before the next load.
  void Write(const std::string& text) const { std::ofstream(folder_ / "game_configuration.json") << text; }
  // Does nothing if the file does not exist, so it may be called before any Write.
  void Remove() const { std::filesystem::remove(folder_ / "game_configuration.json"); }

 private:
  std::filesystem::path old_;
  std::filesystem::path folder_;
};

class ConfigManagerTest : public game_test::GameTest {
 protected:
  // Being a member of the derived fixture, it is built after hw, whose data folder it needs, and
  // destroyed before it.
  ResourceRoot resources{hw.dataDir() / "res"};
};

TEST_F(ConfigManagerTest, WithoutStoredKeyUsesShippedResource) {
  // The resource has to be written before the first call to Instance(), because that call loads
  // the configuration.
  resources.Write(R"({"maxLives": 3})");
  EXPECT_EQ(GameConfigManager::Instance().Configuration()->maxLives, 3);
  // A field left out of the shipped text takes its default.
  EXPECT_EQ(GameConfigManager::Instance().Configuration()->spinBonusFromCollectable, 1);
}

TEST_F(ConfigManagerTest, SavedConfigurationWinsOnLaterRunsEvenIfShippedChanges) {
  resources.Write(R"({"maxLives": 3, "initialCoins": 10})");
  // A copy, so changing it leaves the manager's own configuration alone until it is saved.
  GameConfiguration tuned = *GameConfigManager::Instance().Configuration();
  tuned.maxLives = 8;
  int raised = 0;
  GameConfigManager::Instance().ConfigurationChanged.Subscribe(
      [&raised](const ::Game::ConfigurationPtr& c) { raised = c->maxLives; });
  GameConfigManager::Instance().SaveConfigToPreferences(tuned);
  // Saving notifies subscribers with the new configuration as well as storing it.
  EXPECT_EQ(raised, 8);
  EXPECT_EQ(GameConfigManager::Instance().Configuration()->maxLives, 8);

  resources.Write(R"({"maxLives": 4, "initialCoins": 99})");
  // Drops the loaded state, so the next Instance() has to choose again between the stored text and
  // the changed resource.
  SimulateRestart();
  const auto& config = *GameConfigManager::Instance().Configuration();
  EXPECT_EQ(config.maxLives, 8);
  // Never merged: the stored text's own value, not the new shipped one.
  EXPECT_EQ(config.initialCoins, 10);
}

TEST_F(ConfigManagerTest, StoredTextOmittingFieldsGetsConstructorDefaults) {
  resources.Write(R"({"spinBonusFromCollectable": 5})");
  engine::Prefs::SetString("game_configuration", R"({"maxLives": 2})");
  const auto& config = *GameConfigManager::Instance().Configuration();
  EXPECT_EQ(config.maxLives, 2);
  // The shipped file says 5, but the stored text wins as a whole, so a field it omits becomes the
  // default 1 and not 5.
  EXPECT_EQ(config.spinBonusFromCollectable, 1);
  // The default configuration comes with seven daily bonus entries, and omitting the list keeps
  // them.
  EXPECT_EQ(config.dailyBonus.size(), 7u);
}

TEST_F(ConfigManagerTest, HolderKeepsItsConfigurationAfterReload) {
  resources.Write(R"({"maxLives": 3})");
  // A shared pointer to the current configuration. A reload must put a new object in its place and
  // not alter this one, or code holding it would see values change midway.
  const ::Game::ConfigurationPtr held = GameConfigManager::Instance().Configuration();
  resources.Write(R"({"maxLives": 6})");
  GameConfigManager::Instance().LoadConfigFromFile();
  EXPECT_EQ(held->maxLives, 3);
  EXPECT_EQ(GameConfigManager::Instance().Configuration()->maxLives, 6);
}

struct CorruptStoredCase {
  const char* name;
  const char* stored;  // nullptr: an integer under the key
};
void PrintTo(const CorruptStoredCase& c, std::ostream* os) { *os << c.name; }

// Takes the resource folder from ConfigManagerTest and adds the parameter, so every row starts
// with its own shipped file.
class CorruptStoredConfig : public ConfigManagerTest, public ::testing::WithParamInterface<CorruptStoredCase> {};

TEST_P(CorruptStoredConfig, FallsBackToShippedAndKeepsStoredText) {
  resources.Write(R"({"maxLives": 3})");
  if (GetParam().stored) {
    engine::Prefs::SetString("game_configuration", GetParam().stored);
  } else {
    engine::Prefs::SetInt("game_configuration", 12);
  }
  // An unrelated preference, there to show that a bad configuration does not cause the rest of the
  // store to be wiped.
  engine::Prefs::SetInt("num_coins", 77);

  // The first load does not throw on unreadable stored data: it logs one error and uses the
  // shipped value 3.
  EXPECT_EQ(GameConfigManager::Instance().Configuration()->maxLives, 3);
  EXPECT_EQ(log.Count(engine::LogLevel::Error, "stored configuration cannot be read"), 1);
  // The integer row has no text to compare, so the check for unchanged text applies only to the
  // others.
  if (GetParam().stored) {
    EXPECT_EQ(engine::Prefs::GetString("game_configuration"), GetParam().stored);
  }
  EXPECT_EQ(engine::Prefs::GetInt("num_coins"), 77);
}

INSTANTIATE_TEST_SUITE_P(Cases, CorruptStoredConfig,
                         ::testing::Values(CorruptStoredCase{"Truncated", R"({"maxLives": 8, "dail)"},
                                           CorruptStoredCase{"UnknownField", R"({"livesMax": 8})"},
                                           CorruptStoredCase{"WrongType", R"({"maxLives": [8]})"},
                                           CorruptStoredCase{"Empty", ""},
                                           CorruptStoredCase{"StoredAsInteger", nullptr}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConfigManagerTest, ErrorNamesStoredKeyAndPath) {
  // An empty object is a valid shipped configuration, so the fallback succeeds and the single
  // error concerns the stored text.
  resources.Write("{}");
  // Gems is not a known type, so the error must point at the type of the first entry, index 0.
  engine::Prefs::SetString("game_configuration", R"({"dailyBonus": [{"type": "Gems"}]})");
  (void)GameConfigManager::Instance();
  ASSERT_EQ(log.Count(engine::LogLevel::Error, "preference \"game_configuration\""), 1);
  EXPECT_EQ(log.Count(engine::LogLevel::Error, "/dailyBonus/0/type"), 1);
}

// Slot settings out of range are refused like any other bad value, by file and path.
TEST_F(ConfigManagerTest, SlotSettingsOutOfRangeAreRefused) {
  struct Case {
    const char* text;
    const char* path;
  };
  for (const Case& c : {Case{R"({"slotMachineCoinsToWin": -40})", "/slotMachineCoinsToWin"},
                        Case{R"({"slotMachineOverallChance": 1.5})", "/slotMachineOverallChance"},
                        Case{R"({"slotMachineBoosterChance": -0.1})", "/slotMachineBoosterChance"},
                        Case{R"({"slotMachineGoalChance": 2})", "/slotMachineGoalChance"},
                        Case{R"({"slotMachineMaxSpins": -1})", "/slotMachineMaxSpins"},
                        Case{R"({"spinBonusFromCollectable": -3})", "/spinBonusFromCollectable"}}) {
    SCOPED_TRACE(c.text);
    // Forgets the instance, so that each row loads its own text from the start.
    GameConfigManager::ResetInstance();
    resources.Write(c.text);
    try {
      (void)GameConfigManager::Instance();
      // ADD_FAILURE records the failure and carries on, so the remaining rows still run; FAIL
      // would leave the test at once.
      ADD_FAILURE() << "accepted";
    } catch (const GameConfigError& e) {
      const std::string what = e.what();
      // The message has to name both the resource and the member, since a path alone would not say
      // which file to correct.
      EXPECT_NE(what.find("game_configuration"), std::string::npos) << what;
      EXPECT_NE(what.find(c.path), std::string::npos) << what;
    }
  }
  GameConfigManager::ResetInstance();
  // The limits belong to the range: 0 coins, a chance of exactly 1 and a chance of exactly 0 are
  // all accepted.
  resources.Write(R"({"slotMachineCoinsToWin": 0, "slotMachineOverallChance": 1, "slotMachineGoalChance": 0})");
  EXPECT_EQ(GameConfigManager::Instance().Configuration()->slotMachineOverallChance, 1.0f) << "the ends are in range";
}

TEST_F(ConfigManagerTest, MissingShippedResourceThrowsAndIsRetried) {
  resources.Remove();
  // A failed load leaves no instance behind, so the next call tries again; the test never calls
  // ResetInstance between its attempts.
  EXPECT_THROW((void)GameConfigManager::Instance(), GameConfigError);
  resources.Write("{not json");
  try {
    (void)GameConfigManager::Instance();
    FAIL() << "no error";
  } catch (const GameConfigError& e) {
    EXPECT_NE(std::string(e.what()).find("game_configuration"), std::string::npos) << e.what();
  }
  // The third attempt finds a readable file and succeeds within the same run.
  resources.Write(R"({"maxLives": 4})");
  EXPECT_EQ(GameConfigManager::Instance().Configuration()->maxLives, 4);
}

TEST_F(ConfigManagerTest, FailedReloadKeepsCurrentConfiguration) {
  resources.Write(R"({"maxLives": 4})");
  auto& manager = GameConfigManager::Instance();
  // Valid JSON, but an array where an object is expected.
  engine::Prefs::SetString("game_configuration", "[]");
  // Unlike the first load, which falls back to the shipped file, an explicit reload reports bad
  // stored text by throwing.
  EXPECT_THROW(manager.LoadConfigFromPreferences(), GameConfigError);
  resources.Write(R"({"maxLives": "x"})");
  EXPECT_THROW(manager.LoadConfigFromFile(), GameConfigError);
  // A new configuration takes over only after it has been read completely, so two failed reloads
  // leave the value at 4.
  EXPECT_EQ(manager.Configuration()->maxLives, 4);
}

}  // namespace
