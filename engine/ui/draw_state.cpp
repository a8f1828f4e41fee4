/*
 * Turns an element's affine transform into what the painter takes: an unrotated rectangle with a
 * pivot, rotation and flip. Finish derives scale, flip and rotation from the matrix and has to run
 * before LocalToDst, which reads them. World space has y up and the screen y down, so heights are
 * mirrored here.
 */
#include <algorithm>
#include <cmath>

#include "engine/ui/ui_internal.h"

namespace engine::ui_detail {

// A negative determinant means one mirrored axis, and it is always reported as flipX. A scale of
// (1, -1) thus becomes flipX plus a half turn, which looks the same.
void DrawState::Finish() {
  const float det = world.a * world.d - world.b * world.c;
  flipX = det < 0.0f;
  flipY = false;
  scaleX = std::sqrt(world.a * world.a + world.b * world.b);
  scaleY = std::sqrt(world.c * world.c + world.d * world.d);
  // A mirrored x axis is drawn as a flip; the rotation comes from the unmirrored one.
  const float ax = flipX ? -world.a : world.a;
  const float bx = flipX ? -world.b : world.b;
  rotation = (ax == 0.0f && bx == 0.0f) ? 0.0f : std::atan2(bx, ax) * 180.0f / kPi;
}

bool DrawState::LocalToDst(const Rect& local, Rect& dst, Vec2& pivot) const {
  const Vec2 p = world.Apply({0.0f, 0.0f});
  const Vec2 ps{p.x, screenHeight - p.y};
  float x0 = local.x * scaleX;
  float x1 = (local.x + local.width) * scaleX;
  // Mirroring swaps the edges: -20..80 becomes -80..20, which puts the pivot at 0.8 of the width.
  if (flipX) {
    const float t = x0;
    x0 = -x1;
    x1 = -t;
  }
  const float top = ps.y - (local.y + local.height) * scaleY;
  const float w = x1 - x0;
  const float h = local.height * scaleY;
  // Written as negations so that NaN sizes are rejected along with empty ones.
  if (!(w > 0.0f) || !(h > 0.0f)) return false;
  dst = {ps.x + x0, top, w, h};
  pivot = {(ps.x - dst.x) / w, (ps.y - dst.y) / h};
  return true;
}

Rect ScreenBounds(const Affine& world, const Rect& r, float screenHeight) {
  const Vec2 c[4] = {world.Apply({r.x, r.y}), world.Apply({r.x, r.y + r.height}),
                     world.Apply({r.x + r.width, r.y + r.height}), world.Apply({r.x + r.width, r.y})};
  float minX = c[0].x, maxX = c[0].x, minY = c[0].y, maxY = c[0].y;
  for (const Vec2& v : c) {
    minX = std::min(minX, v.x);
    maxX = std::max(maxX, v.x);
    minY = std::min(minY, v.y);
    maxY = std::max(maxY, v.y);
  }
  // The highest world y is the top edge on screen.
  return {minX, screenHeight - maxY, maxX - minX, maxY - minY};
}

Rect Intersect(const Rect& a, const Rect& b) {
  const float x0 = std::max(a.x, b.x);
  const float y0 = std::max(a.y, b.y);
  const float x1 = std::min(a.x + a.width, b.x + b.width);
  const float y1 = std::min(a.y + a.height, b.y + b.height);
  // Rectangles that don't overlap give zero size, never a negative one.
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

}  // namespace engine::ui_detail
