/*
 * Makes a uniquely named temporary folder and deletes it with the object.
 */
#include "engine/testing/temp_folder.h"

#include <cstdlib>
#include <string>
#include <system_error>

namespace engine::testing {

TempFolder::TempFolder(std::string_view stem) {
  std::string tmpl = (std::filesystem::temp_directory_path() / (std::string(stem) + "-XXXXXX")).string();
  // mkdtemp fills in the X characters in place, so it needs a writable buffer.
  if (char* made = ::mkdtemp(tmpl.data())) path_ = made;
}

TempFolder::~TempFolder() {
  std::error_code ec;
  // The error code keeps remove_all from throwing out of a destructor.
  if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

}  // namespace engine::testing
