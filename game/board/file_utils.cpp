/*
 * Fetches a text resource and turns a missing one into a JsonError that names its path.
 */
#include "game/board/file_utils.h"

namespace Tessel::Core {

std::string FileUtils::LoadText(std::string_view path) {
  std::optional<std::string> text = engine::Resources::LoadText(path);
  if (!text) throw engine::json::JsonError(std::string(path), "", "no such resource");
  return std::move(*text);
}

}  // namespace Tessel::Core
