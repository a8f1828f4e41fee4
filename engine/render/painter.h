// Drawing primitives shared by the sprite pass and the UI pass. Coordinates are
// screen pixels, origin top left, y down. One Painter exists per render target
// (the window, or an offscreen surface for screenshots).
//
// Textures come from the cache (texture.h); they stay valid while referenced.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"

struct SDL_Renderer;

namespace engine {

class Texture;
using TextureRef = std::shared_ptr<Texture>;

struct DrawParams {
  Color tint = Color::White();
  float rotation = 0.0f;      // degrees, counter-clockwise on screen
  Vec2 pivot{0.5f, 0.5f};     // rotation pivot inside dst, 0..1 from the top left
  bool flipX = false;
  bool flipY = false;
  // Part of the texture to draw, in 0..1 texture coordinates from the top left.
  Rect source{0.0f, 0.0f, 1.0f, 1.0f};
};

class Painter {
 public:
  virtual ~Painter() = default;

  virtual void DrawTexture(const TextureRef& texture, const Rect& dst, const DrawParams& params = {}) = 0;
  virtual void FillRect(const Rect& dst, Color color) = 0;
  // Nested clip rectangles intersect; Pop restores the previous one.
  virtual void PushClip(const Rect& screen) = 0;
  virtual void PopClip() = 0;

  [[nodiscard]] virtual Vec2 OutputSize() const = 0;  // pixels
  [[nodiscard]] virtual SDL_Renderer* Sdl() const = 0;
  // Counters for benchmarks and tests: draw calls since the frame began.
  [[nodiscard]] virtual int DrawCalls() const = 0;
};

}  // namespace engine
