// Sorting layers and the base of everything drawn in the sorted world pass.
//
// The world draws in (layer order, sortingOrder, creation order): "Background"
// (-100), "Default" (0) and "UI" (100) exist from the start; more can be added
// by name. A renderer also writes its key to SceneObject::drawOrderKey, so a
// physics point query picks the collider of what is drawn on top.
//
// A layer drawn with the interface ("UI" from the start) is not drawn in the
// world pass but among the canvases, by sortingOrder (canvas.h), so a sprite can
// be lifted over a dimming canvas and under the parts lifted with it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/component.h"

namespace engine {

class Camera;
class Painter;
class SpriteMask;
class World;

class SortingLayers {
 public:
  // Adds a layer, or moves an existing one to `order`.
  static void Register(std::string name, int order);
  [[nodiscard]] static bool Has(std::string_view name);
  // The layer's order; an unknown name is drawn as "Default" (one log line).
  [[nodiscard]] static int Order(std::string_view name);
  // Bumped whenever a layer is added or moved.
  [[nodiscard]] static int Version();
  static void SetDrawnWithInterface(std::string_view name, bool withInterface);
  [[nodiscard]] static bool DrawnWithInterface(std::string_view name);
};

enum class SpriteMaskInteraction : std::uint8_t {
  None,
  // Drawn only inside the nearest enabled SpriteMask among the object and its
  // ancestors; not drawn when there is none.
  VisibleInsideMask,
};

// Derive to take part in the sorted world pass (sprites, world texts, particles).
// Derived classes that override OnEnable/OnDisable must call these.
class SortedRenderer : public Component {
 public:
  std::string sortingLayerName = "Default";
  int sortingOrder = 0;
  SpriteMaskInteraction maskInteraction = SpriteMaskInteraction::None;

  // (layer order, sortingOrder, creation order) packed so that larger draws later.
  [[nodiscard]] std::int64_t SortKey();
  // Writes SortKey() to the object's drawOrderKey now (the render pass also
  // does, every frame).
  void RefreshDrawOrderKey();
  // On a layer drawn with the interface (as of the last SortKey()).
  [[nodiscard]] bool DrawnWithInterface() const { return cachedWithInterface_; }

  // Draws with the camera's view; called in sorted order with any mask applied.
  virtual void Draw(Painter& painter, const Camera& camera) = 0;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class RenderSystem;
  friend class SpriteMask;
  World* world_ = nullptr;  // of the object, kept so the pass need not visit it to filter
  std::string cachedLayer_;
  int cachedOrder_ = 0;
  int cachedVersion_ = -1;
  bool cachedWithInterface_ = false;
  // SpriteMask::For's answer, good while World::TreeChanges still reads maskStamp_
  // (re-parenting, masks added, enabled, disabled or destroyed all count there).
  mutable SpriteMask* cachedMask_ = nullptr;
  mutable std::uint64_t maskStamp_ = ~std::uint64_t{0};
};

}  // namespace engine
