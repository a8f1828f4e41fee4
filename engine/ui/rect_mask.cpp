/*
 * Marks the object's component cache stale when a mask is enabled or disabled.
 */
#include "engine/ui/rect_mask.h"

#include "engine/ui/rect_transform.h"

namespace engine {

void RectMask::OnEnable() { RectTransform::MarkAttachedStale(Object()); }
void RectMask::OnDisable() { RectTransform::MarkAttachedStale(Object()); }

}  // namespace engine
