// Loading JSON records from text resources.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/resources.h"
#include "engine/json/json.h"

namespace Tessel::Core {

namespace detail {
template <class T>
concept CheckedRecord = requires(const T& value, std::string_view text) {
  CheckLoaded(value, text, text);
};
}  // namespace detail

class FileUtils {
 public:
  // Loads the text resource at `path` and reads it as a T. Throws
  // engine::json::JsonError naming the path (and the JSON path of the fault) when
  // the resource is missing, is not JSON or does not describe a T. A record with
  // a CheckLoaded(const T&, text, resource) found by argument-dependent lookup is
  // checked by it too (levels check their tiles and goals that way).
  template <class T>
  [[nodiscard]] static T LoadJsonFile(std::string_view path) {
    const std::string text = LoadText(path);
    T value = engine::json::Read<T>(text, path);
    if constexpr (detail::CheckedRecord<T>) CheckLoaded(value, text, path);
    return value;
  }

  // Whether a text resource exists at `path`.
  [[nodiscard]] static bool FileExists(std::string_view path) { return engine::Resources::Exists(path); }

 private:
  // The resource's text; throws JsonError when there is none.
  static std::string LoadText(std::string_view path);
};

}  // namespace Tessel::Core
