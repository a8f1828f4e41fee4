// A fresh folder under the system's temporary folder, removed with all it holds
// when the object goes.
#pragma once

#include <filesystem>
#include <string_view>

namespace engine::testing {

class TempFolder {
 public:
  // Named "<stem>-XXXXXX"; the path is empty when the folder could not be made.
  explicit TempFolder(std::string_view stem = "tessel-test");
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  [[nodiscard]] const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace engine::testing
