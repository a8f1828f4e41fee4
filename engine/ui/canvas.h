// Canvas: the root of a screen-space UI tree, drawn over the game world.
//
// Canvas units are scaled to pixels by ScaleFactor(): with screen size S, reference
// resolution R and match m, factor = 2^lerp(log2(S.x/R.x), log2(S.y/R.y), m), so
// m = 0 keeps the reference width across the screen, 1 the reference height, and
// values between blend the two logarithmically. The canvas rectangle is the whole
// screen in canvas units.
//
// Put a Canvas on a root object (it sets its own position and scale). Canvases
// draw in ascending sortOrder (ties in creation order); the pointer goes to the
// highest first. Its tree draws in hierarchy order: later siblings on top.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class Painter;
class RectTransform;
class SceneObject;

class Canvas : public Component {
 public:
  Vec2 referenceResolution{1080.0f, 1920.0f};
  float matchWidthOrHeight = 0.0f;  // 0 width ... 1 height
  int sortOrder = 0;

  // Pixels per canvas unit for a screen size.
  [[nodiscard]] static float ComputeScaleFactor(Vec2 screenPx, Vec2 reference, float match);
  [[nodiscard]] float ScaleFactor() const;
  // Screen size in pixels (the reference resolution when no screen size is set).
  [[nodiscard]] static Vec2 ScreenSize();
  // The canvas rectangle's size in canvas units.
  [[nodiscard]] Vec2 Size() const;
  [[nodiscard]] RectTransform* GetRectTransform() const;

  // Draws this canvas's tree (the UI system draws every canvas in order; this is
  // for render passes that place one canvas themselves).
  void Draw(Painter& painter);

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class UiSystem;
  std::uint64_t order_ = 0;  // registration order, breaks sortOrder ties
};

// A root object with a Canvas and its RectTransform.
Canvas* CreateCanvas(std::string name, int sortOrder = 0);

}  // namespace engine
