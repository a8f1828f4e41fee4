/*
 * Checks how the data folder is chosen and how the global preference store follows it. A folder
 * given to DataFolder::Set wins over TESSEL_DATA_DIR, which wins over the per-user default. The
 * folder setting, the environment variable and the global store are shared by the whole process,
 * so the fixture closes the store and puts the other two back after each test. Prefs calls go to
 * the global store, which moves to another file when the folder changes.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "engine/storage/data_folder.h"
#include "engine/storage/preference_store.h"
#include "engine/storage/prefs.h"
#include "storage_test_support.h"

namespace {

using engine::DataFolder;
using engine::LogLevel;
using engine::PreferenceStore;
using storage_test::InChild;
using storage_test::LogCapture;
using storage_test::TempFolder;

// Restores the data folder settings each test changes.
class DataFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* env = std::getenv("TESSEL_DATA_DIR")) oldEnv = env;
  }
  void TearDown() override {
    // Runs before `dir` is destroyed, so the global store has let go of its file by then.
    PreferenceStore::CloseInstance();
    DataFolder::Set({});
    if (oldEnv)
      ::setenv("TESSEL_DATA_DIR", oldEnv->c_str(), 1);
    else
      ::unsetenv("TESSEL_DATA_DIR");
  }
  // Empty when the variable was not set, which TearDown must tell apart from a variable set to an
  // empty string.
  std::optional<std::string> oldEnv;
  TempFolder dir;
};

TEST_F(DataFolderTest, FlagBeatsEnvironmentAndGetCreatesTheFolder) {
  const auto fromEnv = dir.path() / "env" / "nested";
  const auto fromFlag = dir.path() / "flag";
  ::setenv("TESSEL_DATA_DIR", fromEnv.c_str(), 1);
  EXPECT_EQ(DataFolder::Resolve(), fromEnv);
  EXPECT_FALSE(std::filesystem::exists(fromEnv));  // Resolve() touches nothing
  EXPECT_EQ(DataFolder::Get(), fromEnv);
  EXPECT_TRUE(std::filesystem::is_directory(fromEnv));

  DataFolder::Set(fromFlag.string() + "/");  // a trailing slash names the same folder
  EXPECT_EQ(DataFolder::Get(), fromFlag);
  EXPECT_TRUE(std::filesystem::is_directory(fromFlag));

  // An empty path withdraws the flag, and the environment applies again.
  DataFolder::Set({});
  EXPECT_EQ(DataFolder::Get(), fromEnv);
}

TEST_F(DataFolderTest, DefaultIsThePerUserFolder) {
  // In a child: the default is looked up once per process.
  const auto xdg = dir.path() / "xdg";
  // The environment changes stay in the child too, so this process keeps its own.
  const int status = InChild([&] {
    ::unsetenv("TESSEL_DATA_DIR");
    ::setenv("XDG_DATA_HOME", xdg.c_str(), 1);
    const auto folder = DataFolder::Get();
    return folder == xdg / "Tessel" / "Quillmoor" && std::filesystem::is_directory(folder) ? 0 : 1;
  });
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST_F(DataFolderTest, GlobalStoreFollowsTheDataFolder) {
  const auto a = dir.path() / "a";
  const auto b = dir.path() / "b";
  DataFolder::Set(a);
  engine::Prefs::SetInt("num_coins", 5);
  EXPECT_EQ(PreferenceStore::Instance().Folder(), a);

  DataFolder::Set(b);
  // The first store use after Set() moves to `b`, where the coins written under `a` must not show.
  EXPECT_FALSE(engine::Prefs::HasKey("num_coins"));
  engine::Prefs::SetString("USER_NAME", "b's");
  EXPECT_TRUE(std::filesystem::exists(b / PreferenceStore::kFileName));

  DataFolder::Set(a);  // switching writes the old store's changes
  EXPECT_EQ(engine::Prefs::GetInt("num_coins"), 5);
  EXPECT_FALSE(engine::Prefs::HasKey("USER_NAME"));

  PreferenceStore::CloseInstance();
  DataFolder::Set(b);
  EXPECT_EQ(engine::Prefs::GetString("USER_NAME"), "b's");
  engine::Prefs::DeleteAll();
  EXPECT_TRUE(engine::Prefs::Save());
  // Closing first makes the next store read the file, so the check covers what DeleteAll and Save
  // left on disk.
  PreferenceStore::CloseInstance();
  PreferenceStore reopened(b);
  EXPECT_FALSE(reopened.HasKey("USER_NAME"));
}

// A test world removes its data folder while the global store still has it open;
// the next folder's store opens quietly and the old folder is not recreated.
TEST_F(DataFolderTest, RemovedFolderIsLeftAlone) {
  const auto gone = dir.path() / "gone";
  ::setenv("TESSEL_DATA_DIR", gone.c_str(), 1);
  engine::Prefs::SetInt("num_lives", 3);
  PreferenceStore::FlushInstance();
  // Leaves a change unsaved when the folder vanishes, so closing the old store has something it
  // could try to write.
  engine::Prefs::SetInt("num_lives", 2);
  std::filesystem::remove_all(gone);

  LogCapture log;
  ::setenv("TESSEL_DATA_DIR", (dir.path() / "next").c_str(), 1);
  // This read makes the global store switch from the removed folder to the new one.
  EXPECT_FALSE(engine::Prefs::HasKey("num_lives"));
  PreferenceStore::CloseInstance();
  EXPECT_FALSE(std::filesystem::exists(gone));
  EXPECT_TRUE(log.AtLeast(LogLevel::Warning).empty());
}

}  // namespace
