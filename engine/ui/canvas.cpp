/*
 * Sizes canvases against the screen and ties them to their world's UiSystem. Enabling a canvas
 * registers it there and disabling takes it out; Draw passes the work to that system. The scale
 * factor and size are computed afresh on each call, so a changed screen or reference resolution
 * shows at once.
 */
#include "engine/ui/canvas.h"

#include <cmath>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/render/screen.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"

namespace engine {

float Canvas::ComputeScaleFactor(Vec2 screen, Vec2 reference, float match) {
  // Written as negated comparisons so that NaN is caught along with zero and negative sizes.
  if (!(screen.x > 0.0f) || !(screen.y > 0.0f) || !(reference.x > 0.0f) || !(reference.y > 0.0f)) return 1.0f;
  // Blending in log space keeps a screen twice as wide and half as tall neutral at 0.5.
  const float logW = std::log2(screen.x / reference.x);
  const float logH = std::log2(screen.y / reference.y);
  // With the screen twice the reference width, the same height and match 0.5, the logs are 1 and
  // 0, so the factor is 2^0.5, about 1.41. A match that is not finite counts as 0.
  const float f = std::exp2(Lerp(logW, logH, std::isfinite(match) ? Clamp01(match) : 0.0f));
  // Always finite and above zero, so Size can divide by it.
  return std::isfinite(f) && f > 0.0f ? f : 1.0f;
}

Vec2 Canvas::ScreenSize() {
  const int w = Screen::Width();
  const int h = Screen::Height();
  if (w <= 0 || h <= 0) return {1080.0f, 1920.0f};
  return {float(w), float(h)};
}

float Canvas::ScaleFactor() const { return ComputeScaleFactor(ScreenSize(), referenceResolution, matchWidthOrHeight); }

Vec2 Canvas::Size() const { return ScreenSize() / ScaleFactor(); }

bool Canvas::IsRoot() const {
  for (const SceneObject* o = Object().Parent(); o; o = o->Parent()) {
    if (o->GetComponent<Canvas>()) return false;
  }
  return true;
}

namespace ui_detail {
Canvas* RootCanvasOn(const SceneObject& o) {
  Canvas* c = o.GetComponent<Canvas>();
  return c != nullptr && c->IsRoot() ? c : nullptr;
}
}  // namespace ui_detail

RectTransform* Canvas::GetRectTransform() const { return Object().GetComponent<RectTransform>(); }

void Canvas::Draw(Painter& painter) {
  // Does nothing when the world has no UI system; only OnEnable creates one.
  if (UiSystem* s = UiSystem::For(Object().GetWorld())) s->DrawCanvas(*this, painter);
}

void Canvas::Awake() {
  if (!Object().GetComponent<RectTransform>()) Object().AddComponent<RectTransform>();
}

void Canvas::OnEnable() {
  RectTransform::MarkAttachedStale(Object());
  UiSystem::Ensure(Object().GetWorld()).Register(this);
}

void Canvas::OnDisable() {
  RectTransform::MarkAttachedStale(Object());
  if (UiSystem* s = UiSystem::For(Object().GetWorld())) s->Unregister(this);
}

Canvas* CreateCanvas(std::string name, int sortOrder) {
  RectTransform* rt = CreateUiObject(std::move(name), nullptr);
  Canvas* c = rt->Object().AddComponent<Canvas>();
  c->sortOrder = sortOrder;
  return c;
}

Canvas* CreateNestedCanvas(std::string name, SceneObject* parent, int sortOrder) {
  RectTransform* rt = CreateUiObject(std::move(name), parent);
  rt->Stretch();
  // On stretched anchors sizeDelta is added to the parent's size, so zero fills it exactly.
  rt->sizeDelta = {};
  Canvas* c = rt->Object().AddComponent<Canvas>();
  c->overrideSorting = true;
  c->sortOrder = sortOrder;
  return c;
}

}  // namespace engine
