/*
 * Keeps a process-wide list of enabled box colliders and answers point queries by testing each
 * one. OnEnable() and OnDisable() maintain the list; among hits the highest drawOrderKey wins, and
 * on a tie the one enabled last.
 */
#include "engine/physics/collider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/object.h"

namespace engine {
namespace {
std::vector<BoxCollider2D*>& Active() {
  static std::vector<BoxCollider2D*> list;
  return list;
}
std::uint64_t g_order = 0;
}  // namespace

bool BoxCollider2D::ContainsPoint(Vec2 world) const {
  // In local space the test needs only half sizes: with size.x 2, x from -1 to 1 is inside, edges
  // included.
  const Vec2 local = Object().InverseTransformPoint(world) - offset;
  return std::fabs(local.x) <= size.x * 0.5f && std::fabs(local.y) <= size.y * 0.5f;
}

void BoxCollider2D::OnEnable() {
  // Each enabling takes a fresh number, so ties have a definite order and a re-enabled collider
  // moves ahead of its equals.
  enableOrder_ = ++g_order;
  Active().push_back(this);
}

void BoxCollider2D::OnDisable() { std::erase(Active(), this); }

void Physics2D::OverlapPointAll(Vec2 world, std::vector<BoxCollider2D*>& out) {
  out.clear();
  for (BoxCollider2D* c : Active()) {
    if (c->ContainsPoint(world)) out.push_back(c);
  }
  std::sort(out.begin(), out.end(), [](const BoxCollider2D* a, const BoxCollider2D* b) {
    if (a->Object().drawOrderKey != b->Object().drawOrderKey)
      return a->Object().drawOrderKey > b->Object().drawOrderKey;
    return a->enableOrder_ > b->enableOrder_;
  });
}

BoxCollider2D* Physics2D::OverlapPoint(Vec2 world) {
  BoxCollider2D* best = nullptr;
  for (BoxCollider2D* c : Active()) {
    if (!c->ContainsPoint(world)) continue;
    if (!best || c->Object().drawOrderKey > best->Object().drawOrderKey ||
        (c->Object().drawOrderKey == best->Object().drawOrderKey && c->enableOrder_ > best->enableOrder_)) {
      best = c;
    }
  }
  return best;
}

BoxCollider2D* Physics2D::Raycast(Vec2 origin, Vec2 /*direction*/, float /*distance*/) { return OverlapPoint(origin); }

}  // namespace engine
