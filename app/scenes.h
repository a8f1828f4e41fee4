// The engine's own scenes: "EngineDemo" (a few sprites moving, shown when no
// other scene is given) and "Gallery" (every SVG of resources/art in a grid).
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace tessel_app {

inline constexpr const char* kDemoScene = "EngineDemo";
inline constexpr const char* kGalleryScene = "Gallery";

// Registers both scenes with engine::Scenes (idempotent).
void RegisterAppScenes();

// Every .svg under the resources' art/ folder, as "art/..." paths sorted by path.
[[nodiscard]] std::vector<std::string> ListArt();

// Lays the gallery out for the current screen and scrolls it with the wheel or a
// drag. Sits on the camera's object.
class GalleryView : public engine::Component {
 public:
  float wheelStep = 0.6f;  // world units per wheel notch

  [[nodiscard]] int ItemCount() const { return int(items_.size()); }
  [[nodiscard]] float Scroll() const { return scroll_; }
  [[nodiscard]] float MaxScroll() const;
  void SetScroll(float units);
  [[nodiscard]] int Columns() const { return columns_; }

 protected:
  void Start() override;
  void LateUpdate() override;

 private:
  void Build();
  void Layout();
  void PlaceCamera();

  struct Item {
    engine::SceneObject* cell = nullptr;
    std::string path;
    bool header = false;
  };
  std::vector<Item> items_;
  int columns_ = 0;
  int laidOutFor_[2] = {0, 0};
  float contentHeight_ = 0.0f;
  float scroll_ = 0.0f;
  bool dragging_ = false;
  engine::Vec2 lastPointer_{};
};

}  // namespace tessel_app
