// Drawing primitives shared by the sprite pass and the UI pass. Coordinates are
// screen pixels, origin top left, y down. One Painter exists per render target
// (the window, or an offscreen surface for screenshots).
//
// A frame is BeginFrame → draws → EndFrame (the render system does this). Draws
// are recorded and played on the target at EndFrame; a frame whose draws equal
// the previous frame's is not played again, so an idle scene costs next to
// nothing. Draw only through these methods: Sdl() is for making textures.
//
// Textures come from the cache (texture.h); they stay valid while referenced. A
// texture made for one painter draws nothing on another.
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
  float rotation = 0.0f;   // degrees, counter-clockwise on screen
  Vec2 pivot{0.5f, 0.5f};  // rotation pivot inside dst, 0..1 from the top left
  bool flipX = false;
  bool flipY = false;
  // Part of the texture to draw, in 0..1 texture coordinates from the top left.
  Rect source{0.0f, 0.0f, 1.0f, 1.0f};
};

class Painter {
 public:
  Painter();
  virtual ~Painter();
  Painter(const Painter&) = delete;
  Painter& operator=(const Painter&) = delete;

  virtual void DrawTexture(const TextureRef& texture, const Rect& dst, const DrawParams& params = {}) = 0;
  virtual void FillRect(const Rect& dst, Color color) = 0;
  // Nested clip rectangles intersect; Pop restores the previous one.
  virtual void PushClip(const Rect& screen) = 0;
  virtual void PopClip() = 0;

  [[nodiscard]] virtual Vec2 OutputSize() const = 0;  // pixels
  [[nodiscard]] virtual SDL_Renderer* Sdl() const = 0;
  // Counters for benchmarks and tests: draw calls since the frame began.
  [[nodiscard]] virtual int DrawCalls() const = 0;

  // --- frame ---------------------------------------------------------------------
  virtual void BeginFrame() {}
  // Plays the frame on the target (and shows it, for a window).
  virtual void EndFrame() {}
  // Fills the whole target (the frame's first command, usually).
  virtual void Clear(Color color) { FillRect({0.0f, 0.0f, OutputSize().x, OutputSize().y}, color); }
  // The next EndFrame plays its draws even when they equal the last frame's
  // (after the window was exposed or resized).
  virtual void Invalidate() {}

  // --- which painter draws now -----------------------------------------------------
  // The painter made current last that still exists, else the newest one alive;
  // nullptr when there is none (headless runs that draw nothing).
  [[nodiscard]] static Painter* Current();
  void MakeCurrent();

  // Textures hold this to tell whether their painter (and its SDL renderer) is
  // still there.
  [[nodiscard]] std::weak_ptr<const void> Life() const { return life_; }

 protected:
  // Called by a painter before it frees its renderer: textures made for it turn
  // into empty shells instead of freeing pixels twice.
  void EndLife() { life_.reset(); }

 private:
  std::shared_ptr<int> life_;
};

}  // namespace engine
