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

#include <cstdint>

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

// Something in the world kept under an interface rectangle after every
// frame's tweens. While the slot machine is out of view and still it lets its
// followers rest: then they place themselves again only when the camera, the
// screen or the interface's layout changed since they last did.
class WindowFollower : public engine::Component {
 public:
  // Places it now.
  void Follow();
  void SetResting(bool resting) { resting_ = resting; }
  [[nodiscard]] bool Resting() const { return resting_; }

 protected:
  virtual void Place() = 0;
  void Start() override { Follow(); }
  void LateUpdate() override;

 private:
  struct Seen {
    engine::Vec2 camera{};
    float cameraSize = 0.0f;
    engine::Vec2 screen{};
    std::uint64_t layouts = 0;
    bool operator==(const Seen&) const = default;
  };
  [[nodiscard]] static Seen Now();
  Seen seen_{};
  bool resting_ = false;
};

class ReelWindow : public WindowFollower {
 public:
  // The window on the panel the reel shows through.
  engine::Ref<engine::RectTransform> window;
  // Local units the window's height spans (rows x row distance).
  float localHeight = 3.0f;
  // Sized to the window, in the reel's local units.
  engine::Ref<engine::SpriteMask> mask;
  engine::Ref<engine::SpriteRenderer> backdrop;

 protected:
  void Place() override;
};

// A world sprite covering an interface rectangle (the panel's back).
class RectSprite : public WindowFollower {
 public:
  engine::Ref<engine::RectTransform> rect;
  engine::Ref<engine::SpriteRenderer> sprite;

 protected:
  void Place() override;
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
