/*
 * Combines group settings by walking from an object up through its parents, ending at the root or
 * at a group that ignores its parents. Alphas are multiplied, while the two switches stop at the
 * first group that is off. The walk reads groups from a cache on the RectTransform, so enabling or
 * disabling one has to mark that cache stale.
 */
#include "engine/ui/canvas_group.h"

#include "engine/core/object.h"
#include "engine/ui/rect_transform.h"

namespace engine {
namespace {

// The cache holds enabled groups only; without a RectTransform the enabled state is checked here.
const CanvasGroup* LiveGroup(const SceneObject& o) {
  if (RectTransform* rt = o.GetComponent<RectTransform>()) return rt->AttachedComponents().group;
  const CanvasGroup* g = o.GetComponent<CanvasGroup>();
  return g && g->IsActiveAndEnabled() ? g : nullptr;
}

// Calls f on every enabled group from `object` up, until one ignores its parents.
template <typename F>
void ForEachGroup(const SceneObject& object, F&& f) {
  for (const SceneObject* o = &object; o; o = o->Parent()) {
    const CanvasGroup* g = LiveGroup(*o);
    if (!g) continue;
    if (!f(*g) || g->ignoreParentGroups) return;
  }
}

}  // namespace

float CanvasGroup::AlphaAt(const SceneObject& object) {
  float a = 1.0f;
  ForEachGroup(object, [&](const CanvasGroup& g) {
    a *= g.alpha;
    return true;
  });
  return a;
}

bool CanvasGroup::InteractableAt(const SceneObject& object) {
  bool ok = true;
  // The assignment is also the return value, so the first false ends the walk.
  ForEachGroup(object, [&](const CanvasGroup& g) { return ok = g.interactable; });
  return ok;
}

bool CanvasGroup::BlocksRaycastsAt(const SceneObject& object) {
  bool ok = true;
  ForEachGroup(object, [&](const CanvasGroup& g) { return ok = g.blocksRaycasts; });
  return ok;
}

void CanvasGroup::OnEnable() { RectTransform::MarkAttachedStale(Object()); }
void CanvasGroup::OnDisable() { RectTransform::MarkAttachedStale(Object()); }

}  // namespace engine
