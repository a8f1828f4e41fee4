/*
 * Maps between world units and screen pixels for an orthographic view, and finds the camera to
 * draw with. Enabled cameras sit in one process-wide list that the lookup walks in the order they
 * were enabled. The conversions cache nothing: they read the object's position and the current
 * Screen size on each call, so a resize takes effect at once.
 */
#include "engine/render/camera.h"

#include <algorithm>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/render/screen.h"

namespace engine {
namespace {
std::vector<Camera*>& Live() {
  static std::vector<Camera*> list;
  return list;
}
}  // namespace

void Camera::OnEnable() { Live().push_back(this); }
void Camera::OnDisable() { std::erase(Live(), this); }

Camera* Camera::Main() {
  World* w = World::CurrentOrNull();
  if (!w) return nullptr;
  Camera* any = nullptr;
  for (Camera* c : Live()) {
    if (&c->Object().GetWorld() != w || c->Object().IsDestroying()) continue;
    if (c->Object().CompareTag("MainCamera")) return c;
    if (!any) any = c;
  }
  return any;
}

// The floor of 1e-4 keeps a zero or negative size from dividing by zero. A screen 960 pixels high
// at size 5 gives 960 / 10 = 96 pixels per unit.
float Camera::PixelsPerUnit() const { return float(Screen::Height()) / (2.0f * std::max(orthographicSize, 1e-4f)); }

float Camera::Aspect() const { return float(Screen::Width()) / float(Screen::Height()); }

Vec2 Camera::WorldToScreen(Vec2 world) const {
  const Vec2 c = Object().Position();
  const float ppu = PixelsPerUnit();
  return {float(Screen::Width()) * 0.5f + (world.x - c.x) * ppu,
          float(Screen::Height()) * 0.5f - (world.y - c.y) * ppu};
}

Vec2 Camera::ScreenToWorld(Vec2 screen) const {
  const Vec2 c = Object().Position();
  const float ppu = PixelsPerUnit();
  return {c.x + (screen.x - float(Screen::Width()) * 0.5f) / ppu,
          c.y - (screen.y - float(Screen::Height()) * 0.5f) / ppu};
}

Rect Camera::WorldRect() const {
  const Vec2 c = Object().Position();
  const float h = 2.0f * std::max(orthographicSize, 1e-4f);
  const float w = h * Aspect();
  return {c.x - w * 0.5f, c.y - h * 0.5f, w, h};
}

Rect Camera::WorldToScreenRect(const Rect& world) const {
  // World y grows upwards, so the rectangle's top edge, y + height, becomes the smaller screen y.
  const Vec2 a = WorldToScreen({world.x, world.y + world.height});
  const Vec2 b = WorldToScreen({world.x + world.width, world.y});
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
}

}  // namespace engine
