// CanvasGroup: alpha and input switches for a whole subtree.
//
// alpha multiplies down the tree (a group under a group at 0.5 and 0.5 draws at
// 0.25). blocksRaycasts = false lets the pointer pass through the subtree to what
// lies below; interactable = false keeps the subtree catching the pointer (nothing
// below gets it) but its buttons, toggles, sliders and scroll views do nothing.
// ignoreParentGroups stops the walk up at this group.
#pragma once

#include "engine/core/component.h"
#include "engine/core/tween.h"

namespace engine {

class CanvasGroup : public Component, public AlphaTarget {
 public:
  float alpha = 1.0f;
  bool interactable = true;
  bool blocksRaycasts = true;
  bool ignoreParentGroups = false;

  [[nodiscard]] float Alpha() const override { return alpha; }
  void SetAlpha(float a) override { alpha = a; }

  // The product of the alphas of every enabled group on `object` and above it.
  [[nodiscard]] static float AlphaAt(const SceneObject& object);
  // False when an enabled group on `object` or above it is not interactable.
  [[nodiscard]] static bool InteractableAt(const SceneObject& object);
  // False when an enabled group on `object` or above it does not block raycasts.
  [[nodiscard]] static bool BlocksRaycastsAt(const SceneObject& object);

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace engine
