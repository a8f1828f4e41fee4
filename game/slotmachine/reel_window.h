// Keeping world drawings in step with the slot panel's interface.
//
// The panel is interface (a canvas draws it over the world), while reel tiles
// are board tiles, that is world sprites. So the panel's back is a world
// sprite too (RectSprite), the machine frame on the interface has see-through
// windows, and each reel, a world object, is placed under its window every
// frame: centred on it, scaled so its rows fill it, its mask and backdrop
// sized to it. The coin shower is drawn in a pass of its own after the
// interface, so it flies over the panel.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"

namespace engine {
class ParticleSystem;
class RectTransform;
class RenderSystem;
class SpriteMask;
class SpriteRenderer;
}  // namespace engine

namespace SlotMachine {

class ReelWindow : public engine::Component {
 public:
  // The window on the panel the reel shows through.
  engine::Ref<engine::RectTransform> window;
  // Local units the window's height spans (rows x row distance).
  float localHeight = 3.0f;
  // Sized to the window, in the reel's local units.
  engine::Ref<engine::SpriteMask> mask;
  engine::Ref<engine::SpriteRenderer> backdrop;

  // Places the reel now (done after every frame's tweens).
  void Follow();

 protected:
  void Start() override { Follow(); }
  void LateUpdate() override { Follow(); }
};

// A world sprite covering an interface rectangle (the panel's back).
class RectSprite : public engine::Component {
 public:
  engine::Ref<engine::RectTransform> rect;
  engine::Ref<engine::SpriteRenderer> sprite;

  void Follow();

 protected:
  void Start() override { Follow(); }
  void LateUpdate() override { Follow(); }
};

class OverlayParticles : public engine::Component {
 public:
  engine::Ref<engine::ParticleSystem> particles;
  // Emits from this rectangle's centre.
  engine::Ref<engine::RectTransform> anchor;
  // Pass order: just after the interface's.
  static constexpr int kOverlayOrder = 101;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;

 private:
  void Attach();
  engine::RenderSystem* render_ = nullptr;
  int overlay_ = 0;
};

}  // namespace SlotMachine
