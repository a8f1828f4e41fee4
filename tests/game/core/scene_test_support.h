// Clicking buttons and reading what the scene's popups show, shared by the
// fixtures that drive whole scenes in a headless world (the level map, the
// level itself).
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <string_view>

#include "engine/core/object.h"
#include "engine/core/resources.h"
#include "engine/testing/headless_world.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/core/base_scene.h"
#include "game/core/game_config_manager.h"

namespace scene_test {

// One resource folder for the whole test program, made at the first call
// ("<stem>-<pid>" in the temporary folder, removed at exit) with the folders
// `linked` of `shipped` linked in. It must not move between tests: the engine
// caches where art and sounds were found. Levels and the configuration are
// each test's own (UseResources).
inline const std::filesystem::path& SharedResources(const std::filesystem::path& shipped, std::string_view stem,
                                                    std::initializer_list<const char*> linked) {
  static const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / (std::string(stem) + "-" + std::to_string(::getpid()));
  static const bool made = [&] {
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    for (const char* name : linked) std::filesystem::create_directory_symlink(shipped / name, folder / name);
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(folder, ec);
    });
    return true;
  }();
  (void)made;
  return folder;
}

// Makes `folder` the resources with no levels yet and `configuration` as the
// game configuration, read afresh.
inline void UseResources(const std::filesystem::path& folder, std::string_view configuration) {
  std::filesystem::remove_all(folder / "Levels");
  std::filesystem::create_directories(folder / "Levels");
  std::ofstream(folder / "game_configuration.json") << configuration;
  engine::Resources::SetRoot(folder);
  ::Game::GameConfigManager::ResetInstance();
}

// Presses and releases the pointer over the object's rectangle, then waits for
// the button's delayed action.
inline void Click(engine::testing::HeadlessWorld& hw, engine::SceneObject* object) {
  ASSERT_NE(object, nullptr);
  auto* rect = object->GetComponent<engine::RectTransform>();
  ASSERT_NE(rect, nullptr);
  const engine::Vec2 at = rect->ScreenRect().Center();
  hw.PointerDown(at);
  hw.RunFrames(1);
  hw.PointerUp(at);
  hw.RunFrames(1);
  hw.RunFor(0.15);
}

// The object named `path` ("Panel/Button") under the scene's topmost popup;
// fails the test (and gives nullptr) when there is none.
inline engine::SceneObject* InPopup(const Tessel::Core::BaseScene* scene, std::string_view path) {
  engine::SceneObject* top = scene != nullptr ? scene->CurrentPopup() : nullptr;
  EXPECT_NE(top, nullptr) << "no popup is open";
  if (top == nullptr) return nullptr;
  engine::SceneObject* found = top->Find(path);
  EXPECT_NE(found, nullptr) << "no " << path << " in " << top->Name();
  return found;
}

// The text shown by `root` (or by the object `path` below it); a marker saying
// what is missing otherwise, so a failed comparison reads well.
[[nodiscard]] inline std::string TextOf(engine::SceneObject* root, std::string_view path = {}) {
  if (root == nullptr) return "<no object>";
  engine::SceneObject* o = path.empty() ? root : root->Find(path);
  if (o == nullptr) return "<no " + std::string(path) + ">";
  auto* text = o->GetComponent<engine::Text>();
  return text != nullptr ? text->text : "<no text>";
}

}  // namespace scene_test
