// A resources folder for a test: the shipped resources linked into a folder,
// with one level file replaced, so a run can be given a board of the test's own.
#pragma once

#include <filesystem>
#include <string_view>

namespace engine::testing {

// Makes `dir`/resources, linking everything of Resources::Root() except
// Levels/<level>.json, which holds `levelJson`. Returns the new folder.
std::filesystem::path ResourcesWithLevel(const std::filesystem::path& dir, int level, std::string_view levelJson);

}  // namespace engine::testing
