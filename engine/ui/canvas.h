// Canvas: the root of a screen-space UI tree, drawn over the game world.
//
// Canvas units are scaled to pixels by ScaleFactor(): with screen size S, reference
// resolution R and match m, factor = 2^lerp(log2(S.x/R.x), log2(S.y/R.y), m), so
// m = 0 keeps the reference width across the screen, 1 the reference height, and
// values between blend the two logarithmically. The canvas rectangle is the whole
// screen in canvas units.
//
// Put a Canvas on a root object (it sets its own position and scale). Canvases
// draw in ascending sortOrder (ties in the order their roots were enabled, a
// nested canvas after the canvases above it); the pointer goes to the highest first. Its tree draws in hierarchy order: later siblings on top.
//
// A Canvas further down a tree is nested: it is laid out as part of its parent's
// tree (anchors, groups above it), and with overrideSorting it draws by itself
// at its own sortOrder, as a root canvas does, so a part of one tree can be
// shown over another canvas; without it, it draws in place. Masks above a
// nested canvas do not clip it.
//
// Sprites on a sorting layer drawn with the interface ("UI", sorting.h) draw
// among the canvases: one of sortingOrder N after every canvas of sortOrder up
// to N, before those above.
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
  bool overrideSorting = false;  // nested canvases only: draw by itself at sortOrder

  // No canvas above it.
  [[nodiscard]] bool IsRoot() const;
  // Draws by itself: a root canvas, or a nested one that overrides its sorting.
  [[nodiscard]] bool DrawsByItself() const { return overrideSorting || IsRoot(); }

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
  std::uint64_t order_ = 0;      // registration order, breaks sortOrder ties
  std::uint64_t treeOrder_ = 0;  // its root canvas's order_ (ties keep a tree together)
  int depth_ = 0;                // canvases above it
};

// A root object with a Canvas and its RectTransform.
Canvas* CreateCanvas(std::string name, int sortOrder = 0);
// A nested canvas filling `parent`'s rectangle, drawn by itself at sortOrder.
Canvas* CreateNestedCanvas(std::string name, SceneObject* parent, int sortOrder);

namespace ui_detail {
// The canvas on `o` when it is a root canvas, else nullptr.
[[nodiscard]] Canvas* RootCanvasOn(const SceneObject& o);
}  // namespace ui_detail

}  // namespace engine
