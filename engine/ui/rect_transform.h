// RectTransform: the layout rectangle of a UI object, placed inside its parent's
// rectangle by anchors, pivot, anchored position and size delta.
//
// Canvas units, y up: anchor (0, 0) is the parent's lower-left corner, (1, 1) its
// upper-right. The object's local position is the pivot's place relative to the
// parent's pivot; the UI system writes it every frame from the fields below, so
// SceneObject world positions of UI objects are screen pixels with y up (origin at
// the lower-left screen corner). Moving the object itself (a local-move tween,
// SetParent keeping the world position) is folded back into anchoredPosition, as
// if anchoredPosition had been set. The object's scale and rotation apply to the
// rectangle around its pivot.
//
// The root of a UI tree is an object with a Canvas; a RectTransform outside any
// canvas is laid out in screen pixels.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class Canvas;
class CanvasGroup;
class Graphic;
class RectMask;
namespace ui_detail {
struct Affine;
}

class RectTransform final : public Component {
 public:
  // --- configured layout (plain fields; read every frame) ---------------------------
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition{};         // pivot relative to the anchors' reference point
  Vec2 sizeDelta{100.0f, 100.0f};  // size minus the anchors' span

  // --- helpers that set several fields at once --------------------------------------
  void SetAnchors(Vec2 min, Vec2 max) {
    anchorMin = min;
    anchorMax = max;
  }
  // Fills the parent: anchors (0, 0)-(1, 1), no offsets.
  void Stretch();
  // Lower-left corner relative to anchorMin, upper-right relative to anchorMax.
  [[nodiscard]] Vec2 OffsetMin() const;
  [[nodiscard]] Vec2 OffsetMax() const;
  void SetOffsetMin(Vec2 offset);
  void SetOffsetMax(Vec2 offset);
  // Makes the rectangle this size (canvas units) whatever its anchors are.
  void SetSize(Vec2 size);
  // Anchors that make this rectangle cover a screen rectangle (pixels, y down, as
  // Screen::SafeArea gives), offsets zero. For a direct child of a canvas.
  void SetAnchorsToScreenRect(const Rect& screenPx);

  // --- computed (fresh on every call) -----------------------------------------------
  // Rectangle in its own space: origin at the pivot, canvas units, y up.
  [[nodiscard]] Rect GetRect() const;
  [[nodiscard]] Vec2 Size() const;
  // The parent's rectangle in the parent's own space (the screen when outside a canvas).
  [[nodiscard]] Rect ParentRect() const;
  // Axis-aligned bounds in world space (screen pixels, y up).
  [[nodiscard]] Rect WorldRect() const;
  // Axis-aligned bounds in screen pixels (y down, as Painter and Pointer use).
  [[nodiscard]] Rect ScreenRect() const;
  // Lower-left, upper-left, upper-right, lower-right, in world space.
  void GetWorldCorners(Vec2 out[4]) const;
  [[nodiscard]] Vec2 LocalToScreen(Vec2 local) const;
  // False when the rectangle is collapsed (scale zero).
  [[nodiscard]] bool ScreenToLocal(Vec2 screen, Vec2& local) const;
  [[nodiscard]] bool ContainsScreenPoint(Vec2 screen) const;
  // Pivot position in the parent's space as layout places it.
  [[nodiscard]] Vec2 LocalPivotPosition() const;
  // The root canvas above (or on) this object; nullptr outside any canvas.
  [[nodiscard]] Canvas* RootCanvas() const;

  // Writes the object's local position (and its ancestors') from the layout. The
  // UI system does this every frame before Start and after LateUpdate; call it to
  // read SceneObject positions of UI built or changed in this frame.
  void ApplyLayout();
  // ApplyLayout, then ScreenRect, in one walk down from the canvas (for what
  // follows a UI rectangle every frame).
  [[nodiscard]] Rect ApplyLayoutAndGetScreenRect();
  // ApplyLayout with the parent's rectangle already known (the UI system's pass,
  // top down); returns this rectangle.
  Rect LayoutIn(const Rect& parentRect);

  // The object's live UI components, as the frame's passes read them. Graphics,
  // groups, masks and canvases mark it stale when they are enabled or disabled.
  struct Attached {
    std::vector<Graphic*> graphics;
    CanvasGroup* group = nullptr;
    RectMask* mask = nullptr;
    Canvas* canvas = nullptr;
  };
  [[nodiscard]] const Attached& AttachedComponents();
  static void MarkAttachedStale(SceneObject& object);

 private:
  [[nodiscard]] Vec2 ReferencePoint(const Rect& parentRect) const;
  [[nodiscard]] bool MovedExternally() const;
  // Lays out the ancestors top down, then this; gives this rectangle and, when
  // asked, the transform from its space to world pixels.
  Rect LayOutChain(ui_detail::Affine* world);

  Attached attached_;
  Vec2 lastWritten_{};
  bool synced_ = false;
  bool attachedStale_ = true;
};

// A new scene object with a RectTransform, under `parent` (a root when nullptr).
RectTransform* CreateUiObject(std::string name, SceneObject* parent);

}  // namespace engine
