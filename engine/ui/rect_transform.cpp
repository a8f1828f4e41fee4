/*
 * Computes UI rectangles from anchors, pivot and offsets, and writes the resulting positions to
 * the scene objects. The const queries work everything out from the fields by recursing through
 * the parents, so they are right even before a layout has run. The layout methods go from the top
 * down and store positions; lastWritten_ and synced_ let them notice when other code has moved an
 * object since. A separate cache lists the object's enabled UI components until it is marked
 * stale.
 */
#include "engine/ui/rect_transform.h"

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/ui_internal.h"

namespace engine {

using ui_detail::Affine;

namespace ui_detail {

// The canvas has its origin at the screen centre, and its scale turns canvas units into pixels.
Affine CanvasMatrix(const Canvas& canvas) {
  const float s = canvas.ScaleFactor();
  return Affine::Trs(Canvas::ScreenSize() * 0.5f, 0.0f, {s, s});
}

// Recursion ends at the root canvas, whose matrix already maps to the screen, or at an object
// without a parent. Positions come from the layout fields, not from what was last written to the
// object.
Affine WorldMatrix(const SceneObject& o) {
  if (const Canvas* c = RootCanvasOn(o)) return CanvasMatrix(*c);
  const RectTransform* rt = o.GetComponent<RectTransform>();
  const Vec2 local = rt ? rt->LocalPivotPosition() : o.LocalPosition();
  const Affine m = Affine::Trs(local, o.LocalRotation(), o.LocalScale());
  return o.Parent() ? WorldMatrix(*o.Parent()) * m : m;
}

}  // namespace ui_detail

void RectTransform::Stretch() {
  anchorMin = {0.0f, 0.0f};
  anchorMax = {1.0f, 1.0f};
  sizeDelta = {};
  anchoredPosition = {};
}

// With an anchored position of 10, a size delta of 100 and a pivot of 0.5, the offsets are -40 and
// 60.
Vec2 RectTransform::OffsetMin() const { return anchoredPosition - Vec2::Scale(sizeDelta, pivot); }

Vec2 RectTransform::OffsetMax() const { return anchoredPosition + Vec2::Scale(sizeDelta, Vec2{1.0f, 1.0f} - pivot); }

// Moves the lower-left corner and keeps the upper-right. From offsets -40 and 60, setting -20
// shrinks the size delta from 100 to 80 and moves the anchored position from 10 to 20, so the far
// offset stays 60.
void RectTransform::SetOffsetMin(Vec2 v) {
  const Vec2 offset = v - OffsetMin();
  sizeDelta -= offset;
  anchoredPosition += Vec2::Scale(offset, Vec2{1.0f, 1.0f} - pivot);
}

void RectTransform::SetOffsetMax(Vec2 v) {
  const Vec2 offset = v - OffsetMax();
  sizeDelta += offset;
  anchoredPosition += Vec2::Scale(offset, pivot);
}

// Anchors spanning a parent 300 wide already give 300, so a size of 200 needs a size delta of
// -100. The result holds for the parent's present size; a later resize changes it again.
void RectTransform::SetSize(Vec2 size) {
  const Rect pr = ParentRect();
  sizeDelta = size - Vec2::Scale(anchorMax - anchorMin, {pr.width, pr.height});
}

Rect RectTransform::ParentRect() const {
  const SceneObject* p = Object().Parent();
  if (!p) {
    const Vec2 s = Canvas::ScreenSize();
    return {0.0f, 0.0f, s.x, s.y};
  }
  if (const RectTransform* prt = p->GetComponent<RectTransform>()) return prt->GetRect();
  // A parent without a RectTransform counts as an empty rectangle at its origin, so only sizeDelta
  // gives the child a size.
  return {};
}

Rect RectTransform::GetRect() const {
  // A root canvas takes its size from the canvas and ignores its own anchors, pivot and size
  // delta.
  if (const Canvas* c = ui_detail::RootCanvasOn(Object())) {
    const Vec2 s = c->Size();
    return {-0.5f * s.x, -0.5f * s.y, s.x, s.y};
  }
  const Rect pr = ParentRect();
  const Vec2 size = Vec2::Scale(anchorMax - anchorMin, {pr.width, pr.height}) + sizeDelta;
  return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

Vec2 RectTransform::Size() const {
  const Rect r = GetRect();
  return {r.width, r.height};
}

Vec2 RectTransform::ReferencePoint(const Rect& pr) const {
  return {pr.x + pr.width * Lerp(anchorMin.x, anchorMax.x, pivot.x),
          pr.y + pr.height * Lerp(anchorMin.y, anchorMax.y, pivot.y)};
}

// Before the first layout there is no written position to compare with, so synced_ keeps the
// object's initial position from counting as a move.
bool RectTransform::MovedExternally() const { return synced_ && Object().LocalPosition() != lastWritten_; }

Vec2 RectTransform::LocalPivotPosition() const {
  if (ui_detail::RootCanvasOn(Object())) return Canvas::ScreenSize() * 0.5f;
  // Reports a pending outside move without folding it into anchoredPosition; LayoutIn does that.
  if (MovedExternally()) return Object().LocalPosition();
  return ReferencePoint(ParentRect()) + anchoredPosition;
}

void RectTransform::ApplyLayout() { (void)LayOutChain(nullptr); }

Rect RectTransform::ApplyLayoutAndGetScreenRect() {
  Affine world;
  const Rect r = LayOutChain(&world);
  return ui_detail::ScreenBounds(world, r, Canvas::ScreenSize().y);
}

// The world matrix is built only when asked for, on the way back down from the root, which saves a
// second walk up the parents.
Rect RectTransform::LayOutChain(Affine* world) {
  SceneObject& o = Object();
  // Ancestors first, so world positions read through the object chain are right too.
  if (Canvas* c = ui_detail::RootCanvasOn(o)) {
    o.SetLocalPosition(Canvas::ScreenSize() * 0.5f);
    o.SetLocalScale(c->ScaleFactor());
    if (world) *world = ui_detail::CanvasMatrix(*c);
    return GetRect();
  }
  SceneObject* p = o.Parent();
  RectTransform* prt = p ? p->GetComponent<RectTransform>() : nullptr;
  Affine parentWorld;
  Rect pr{};
  if (prt) {
    pr = prt->LayOutChain(world ? &parentWorld : nullptr);
  } else if (!p) {
    const Vec2 s = Canvas::ScreenSize();
    pr = {0.0f, 0.0f, s.x, s.y};
  } else if (world) {
    // This parent has no rectangle to lay out, so its matrix is worked out separately and pr stays
    // empty.
    parentWorld = ui_detail::WorldMatrix(*p);
  }
  // Has to come before the local matrix is built, since it writes the position read there.
  const Rect r = LayoutIn(pr);
  if (world) {
    const Affine local = Affine::Trs(o.LocalPosition(), o.LocalRotation(), o.LocalScale());
    *world = p ? parentWorld * local : local;
  }
  return r;
}

Rect RectTransform::LayoutIn(const Rect& pr) {
  SceneObject& o = Object();
  const Vec2 ref = ReferencePoint(pr);
  // Someone moved the object itself: that move becomes the new anchored position.
  if (MovedExternally()) anchoredPosition = o.LocalPosition() - ref;
  const Vec2 p = ref + anchoredPosition;
  o.SetLocalPosition(p);
  // Remembered so that the next layout can tell its own write from someone else's.
  lastWritten_ = p;
  synced_ = true;
  const Vec2 size = Vec2::Scale(anchorMax - anchorMin, {pr.width, pr.height}) + sizeDelta;
  return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

void RectTransform::GetWorldCorners(Vec2 out[4]) const {
  const Affine m = ui_detail::WorldMatrix(Object());
  const Rect r = GetRect();
  out[0] = m.Apply({r.x, r.y});
  out[1] = m.Apply({r.x, r.y + r.height});
  out[2] = m.Apply({r.x + r.width, r.y + r.height});
  out[3] = m.Apply({r.x + r.width, r.y});
}

Rect RectTransform::WorldRect() const {
  const Rect s = ScreenRect();
  const float h = Canvas::ScreenSize().y;
  // Turns y up again: on a screen 600 high, a top of 100 and a height of 50 give a lower edge at
  // 450.
  return {s.x, h - s.y - s.height, s.width, s.height};
}

Rect RectTransform::ScreenRect() const {
  return ui_detail::ScreenBounds(ui_detail::WorldMatrix(Object()), GetRect(), Canvas::ScreenSize().y);
}

Vec2 RectTransform::LocalToScreen(Vec2 local) const {
  const Vec2 w = ui_detail::WorldMatrix(Object()).Apply(local);
  return {w.x, Canvas::ScreenSize().y - w.y};
}

bool RectTransform::ScreenToLocal(Vec2 screen, Vec2& local) const {
  Affine inv;
  // On failure local is left untouched.
  if (!ui_detail::WorldMatrix(Object()).Invert(inv)) return false;
  local = inv.Apply({screen.x, Canvas::ScreenSize().y - screen.y});
  return true;
}

bool RectTransform::ContainsScreenPoint(Vec2 screen) const {
  Vec2 local;
  // Tested in local space, so a rotated rectangle is hit by its true shape, not by its screen
  // bounds.
  return ScreenToLocal(screen, local) && GetRect().Contains(local);
}

Canvas* RectTransform::RootCanvas() const {
  Canvas* found = nullptr;
  for (const SceneObject* o = &Object(); o; o = o->Parent()) {
    // The search goes on after a match, so the topmost of nested canvases is returned.
    if (Canvas* c = o->GetComponent<Canvas>()) found = c;
  }
  return found;
}

void RectTransform::SetAnchorsToScreenRect(const Rect& s) {
  const SceneObject* parent = Object().Parent();
  const Rect pr = ParentRect();
  // Avoids dividing by zero below; every early return leaves the layout fields unchanged.
  if (!(pr.width > 0.0f) || !(pr.height > 0.0f)) return;
  const float h = Canvas::ScreenSize().y;
  Vec2 lo{s.x, h - (s.y + s.height)};
  Vec2 hi{s.x + s.width, h - s.y};
  if (parent) {
    Affine inv;
    if (!ui_detail::WorldMatrix(*parent).Invert(inv)) return;
    // Two opposite corners describe the rectangle only while the parent is not rotated.
    lo = inv.Apply(lo);
    hi = inv.Apply(hi);
  }
  // For a parent starting at -250 and 500 wide, a local x of -200 gives an anchor of 50 / 500 =
  // 0.1.
  anchorMin = {(lo.x - pr.x) / pr.width, (lo.y - pr.y) / pr.height};
  anchorMax = {(hi.x - pr.x) / pr.width, (hi.y - pr.y) / pr.height};
  sizeDelta = {};
  anchoredPosition = {};
}

// The pointers are borrowed from the object's components. A later call may rebuild the lists in
// place, so don't hold on to them across enabling or disabling.
const RectTransform::Attached& RectTransform::AttachedComponents() {
  if (!attachedStale_) return attached_;
  attached_.graphics.clear();
  attached_.group = nullptr;
  attached_.mask = nullptr;
  attached_.canvas = nullptr;
  // Only live components: one that dies is disabled first, which marks this stale.
  for (const auto& c : Object().Components()) {
    Component* p = c.get();
    if (!p->IsActiveAndEnabled()) continue;
    // All graphics are kept in component order, but only the first enabled group, mask and canvas
    // count.
    if (auto* g = ComponentCast<Graphic>(p)) attached_.graphics.push_back(g);
    if (auto* g = ComponentCast<CanvasGroup>(p); g && !attached_.group) attached_.group = g;
    if (auto* m = ComponentCast<RectMask>(p); m && !attached_.mask) attached_.mask = m;
    if (auto* k = ComponentCast<Canvas>(p); k && !attached_.canvas) attached_.canvas = k;
  }
  attachedStale_ = false;
  return attached_;
}

void RectTransform::MarkAttachedStale(SceneObject& object) {
  // Without a RectTransform there is no cache to mark.
  if (RectTransform* rt = object.GetComponent<RectTransform>()) rt->attachedStale_ = true;
}

RectTransform* CreateUiObject(std::string name, SceneObject* parent) {
  // A child is created in its parent's world, which need not be the current one.
  World& w = parent ? parent->GetWorld() : World::Current();
  SceneObject* o = w.CreateObject(std::move(name), parent);
  return o->AddComponent<RectTransform>();
}

}  // namespace engine
