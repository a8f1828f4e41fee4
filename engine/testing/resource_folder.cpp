/*
 * Builds a resources folder out of links, with one level file written by the test.
 */
#include "engine/testing/resource_folder.h"

#include <fstream>
#include <string>

#include "engine/core/resources.h"

namespace engine::testing {

std::filesystem::path ResourcesWithLevel(const std::filesystem::path& dir, int level, std::string_view levelJson) {
  namespace fs = std::filesystem;
  const fs::path shipped = Resources::Root();
  const fs::path root = dir / "resources";
  const std::string replaced = std::to_string(level) + ".json";
  // Levels is a real folder, not a link, so one file in it can differ from the shipped set.
  fs::create_directories(root / "Levels");
  for (const auto& entry : fs::directory_iterator(shipped)) {
    if (entry.path().filename() != "Levels") fs::create_symlink(entry.path(), root / entry.path().filename());
  }
  for (const auto& entry : fs::directory_iterator(shipped / "Levels")) {
    // Level 7 skips "7.json". Were it linked, the write below would go through the link into the
    // shipped file.
    if (entry.path().filename() != replaced)
      fs::create_symlink(entry.path(), root / "Levels" / entry.path().filename());
  }
  std::ofstream(root / "Levels" / replaced) << levelJson;
  return root;
}

}  // namespace engine::testing
