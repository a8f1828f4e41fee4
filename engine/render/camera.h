// Camera: an orthographic view of the world, centred on its object.
//
// orthographicSize is half the visible height in world units; the visible width
// follows the screen's aspect. World y points up, screen y down; the camera's
// rotation and scale are not used.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class Camera : public Component {
 public:
  float orthographicSize = 5.0f;
  Color backgroundColor = Color::FromHex(0x1E2330);

  // The camera that draws the world: the first enabled one tagged "MainCamera" in
  // the current world, else the first enabled one there; nullptr when none.
  [[nodiscard]] static Camera* Main();

  // Screen pixels (origin top left, y down) of the current Screen size.
  [[nodiscard]] Vec2 WorldToScreen(Vec2 world) const;
  [[nodiscard]] Vec2 ScreenToWorld(Vec2 screen) const;
  [[nodiscard]] float PixelsPerUnit() const;
  // The visible part of the world (lower-left corner, world units).
  [[nodiscard]] Rect WorldRect() const;
  // A world rectangle (lower-left corner) as screen pixels (upper-left corner).
  [[nodiscard]] Rect WorldToScreenRect(const Rect& world) const;
  [[nodiscard]] float Aspect() const;

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace engine
