// UiSystem: lays out, routes the pointer to and draws every canvas of a world.
//
// It installs itself in a world when the first canvas there is enabled and goes
// when the last one is disabled, so game code never creates it.
//
// In LateFrame it lays out (fields → object positions, and the draw lists),
// so positions read after the frame are current, but only when something the
// last layout read has changed: the interface's part of the tree (objects made,
// destroyed, moved in the hierarchy, switched on or off, components enabled),
// the screen, a canvas's settings, or a laid-out object's rectangle fields,
// transform or canvas group values (compared one by one with what the layout
// read). While the tree stands, only the subtrees of the objects whose values
// changed are laid out again: a glow turning on a long map costs its own
// subtree, not the map. Drawing and pointer routing use that layout while it stands. In
// EarlyUpdate (before components Update): find the topmost
// raycast-target graphic under the pointer (highest canvas sortOrder first, then
// the last drawn), and send press, release, click, drag and wheel events to its
// handlers (pointer_events.h). While the pointer is over such a graphic, or a
// gesture that began on the UI is under way, Pointer::OverUi() is true so the
// board and anything under the UI ignore it.
//
// Drawing: the system adds one overlay pass (order kOverlayOrder) to the newest
// RenderSystem, so every canvas draws over the sprites; a render system made
// later is picked up before the next frame is drawn. Sprites on a sorting layer
// drawn with the interface ("UI") are drawn in this pass, between the canvases:
// one of sortingOrder N after the canvases of sortOrder up to N.
//
// A graphic that passesPointerToWorld (a dimming layer) keeps the pointer from
// the interface below it but leaves it to the world: Pointer::OverUi() stays
// false over it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/world.h"
#include "engine/ui/pointer_events.h"

namespace engine {

class Canvas;
class CanvasGroup;
class Graphic;
class Painter;
class RectTransform;
class RenderSystem;

namespace ui_detail {
struct CanvasList;
struct CanvasSeen;
struct Watches;
}  // namespace ui_detail

class UiSystem final : public WorldSystem {
 public:
  ~UiSystem() override;
  UiSystem(const UiSystem&) = delete;
  UiSystem& operator=(const UiSystem&) = delete;

  // The system of a world, or nullptr while it has no enabled canvas.
  [[nodiscard]] static UiSystem* For(const World& world);

  static constexpr int kOverlayOrder = 100;

  // Pixels the pointer must move before a press becomes a drag.
  float dragThresholdPx = 10.0f;

  void EarlyUpdate(World& world) override;
  void LateFrame(World& world) override;

  // Draws every canvas, lowest sortOrder first.
  void Draw(Painter& painter);
  void DrawCanvas(Canvas& canvas, Painter& painter);

  // The topmost raycast-target graphic at a screen point (pixels, y down), or
  // nullptr when the pointer would reach what lies under the UI there.
  [[nodiscard]] Graphic* Raycast(Vec2 screen);
  // Lays out every canvas now (fields → object positions).
  void Layout();
  // Layout() and a note of the tree it saw.
  void LayoutNow();
  [[nodiscard]] bool TreeUnchangedSinceLayout() const;
  // False when something the last layout read may have changed since: the
  // interface's tree, the screen, a canvas's settings, or a laid-out object's
  // rectangle fields, transform or group values (each compared with its value then).
  [[nodiscard]] bool LayoutStands() const;
  // Brings the layout up to date: nothing when it stands; while the tree and
  // the canvases stand, only the subtrees of the objects whose values changed;
  // otherwise everything.
  void Refresh();
  // Layouts run so far, whole or in part (a frame in which nothing changed runs none).
  [[nodiscard]] std::uint64_t LayoutCount() const { return layouts_; }
  // Of those, the layouts of everything.
  [[nodiscard]] std::uint64_t WholeLayoutCount() const { return wholeLayouts_; }

  [[nodiscard]] const std::vector<Canvas*>& Canvases() const { return canvases_; }
  [[nodiscard]] bool IsDragging() const { return dragging_; }
  [[nodiscard]] bool GestureOnUi() const { return gesture_; }

 private:
  friend class Canvas;
  explicit UiSystem(World& world);
  static UiSystem& Ensure(World& world);
  static UiSystem* FindByPointer(const World* world);
  void AttachToRenderer();
  void Register(Canvas* c);
  void Unregister(Canvas* c);
  void SortCanvases();
  [[nodiscard]] bool CanvasesStand() const;
  // Lays out again, in place, the subtree of each laid-out object whose values
  // changed. False (some of it done) when only a whole layout can stand: a
  // change at a canvas's root or above a nested canvas, or a tree that changed.
  bool RelayoutChanged();
  void Collect(Canvas& canvas, ui_detail::CanvasList& out);
  void CollectNested(Canvas& canvas, ui_detail::CanvasList& out);
  void RoutePointer(World& world);
  void UpdateHover(const PointerEventData& e, SceneObject* hit);
  void BeginDrag(PointerEventData& e);
  void CancelGesture(const PointerEventData& e);
  void ResetGesture();
  void ReleaseIfEmpty();

  struct Hit {
    Graphic* graphic = nullptr;
    bool interactable = true;
  };
  [[nodiscard]] Hit RaycastHit(Vec2 screen);

  World* world_;
  RenderSystem* render_ = nullptr;
  int overlayId_ = 0;
  std::vector<Canvas*> canvases_;
  std::vector<std::unique_ptr<ui_detail::CanvasList>> lists_;
  std::unique_ptr<ui_detail::CanvasList> scratch_;
  std::vector<SceneObject*> chainScratch_;
  std::uint64_t nextOrder_ = 1;
  int busy_ = 0;  // inside our own callbacks: do not delete ourselves yet
  bool releasePending_ = false;

  // What the last layout read, object by object and canvas by canvas, to tell
  // whether it stands (ui_internal.h).
  std::unique_ptr<ui_detail::Watches> watched_;
  std::vector<ui_detail::CanvasSeen> canvasesSeen_;
  std::uint64_t layouts_ = 0;
  std::uint64_t wholeLayouts_ = 0;

  // What the last layout saw, so that drawing and the next frames' pointer
  // routing reuse it while it stands.
  std::uint64_t laidOutTree_ = 0;
  std::int64_t laidOutFrame_ = -1;
  Vec2 laidOutScreen_{};
  bool listsKept_ = false;  // lists_ still hold the layout of laidOutFrame_
  Vec2 routedPosition_{};   // where the pointer was at the last routing

  // The gesture in progress.
  bool gesture_ = false;
  bool dragging_ = false;
  bool pressCancelled_ = false;
  Vec2 pressPosition_{};
  Vec2 lastPosition_{};
  Ref<Component> pressTarget_;  // PointerDown/Up handler
  Ref<Component> clickTarget_;  // PointerClick handler at the press
  Ref<Component> dragTarget_;   // DragHandler
  std::vector<Ref<Component>> hovered_;
  std::vector<Ref<Component>> hoverScratch_;
};

}  // namespace engine
