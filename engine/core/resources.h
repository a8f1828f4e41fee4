// Resources loaded by path at run time: "Levels/12" names resources/Levels/12.json.
// The root is the game's resources folder; tests and the --resources flag point it
// elsewhere.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Resources {
 public:
  static void SetRoot(std::filesystem::path root);
  [[nodiscard]] static const std::filesystem::path& Root();

  // Text resources: a path without extension, resolved to "<path>.json" (or
  // "<path>.txt"). Paths that climb out of the root are refused.
  [[nodiscard]] static std::optional<std::string> LoadText(std::string_view path);
  [[nodiscard]] static bool Exists(std::string_view path);

  // Binary assets by file path relative to the root ("art/tiles/candy_red.svg").
  [[nodiscard]] static std::optional<std::vector<std::uint8_t>> LoadBinary(std::string_view file);
  [[nodiscard]] static std::optional<std::filesystem::path> Resolve(std::string_view file);
};

}  // namespace engine
