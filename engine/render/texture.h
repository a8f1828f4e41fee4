// Textures by art path. SVG art is rasterised at the pixel size it is drawn at
// (sizes are bucketed so a scale tween does not rasterise every frame); PNG is
// loaded as is. Cached per renderer; a missing file gives a visible placeholder
// and one log line, never a crash.
//
// SVG art is rasterised on worker threads: Get hands out the texture at once
// and the painter that draws it waits for its pixels when it plays the frame,
// so the art a frame needs is rasterised side by side. Anything else that
// asks for its pixels or size waits for them there and then.
//
// Lifetime: a Texture belongs to the painter that was current when it was made.
// When that painter goes, its SDL renderer frees the pixels; a Texture still
// referenced then stays a harmless empty shell (painters skip it).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/render/painter.h"

#include <SDL_rect.h>

struct SDL_Texture;
struct SDL_Surface;

namespace engine {

namespace render_detail {
struct RasterJob;
}

class Texture {
 public:
  // Takes ownership of `texture`. `owner` is the painter whose renderer made it;
  // without one, the current painter is assumed.
  Texture(SDL_Texture* texture, int width, int height, std::string name);
  Texture(SDL_Texture* texture, int width, int height, std::string name, const Painter* owner);
  ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  [[nodiscard]] SDL_Texture* Sdl() const {
    if (job_) Settle();
    return texture_;
  }
  [[nodiscard]] int Width() const {
    if (job_) Settle();
    return width_;
  }
  [[nodiscard]] int Height() const {
    if (job_) Settle();
    return height_;
  }
  // Its pixels are still being rasterised (Sdl, Width and Height wait for them).
  [[nodiscard]] bool Pending() const { return job_ != nullptr; }
  // No pixels, and none coming.
  [[nodiscard]] bool Empty() const { return !job_ && !texture_; }
  [[nodiscard]] const std::string& Name() const { return name_; }
  // True while the painter that made it exists.
  [[nodiscard]] bool Alive() const { return !hasOwner_ || !owner_.expired(); }
  [[nodiscard]] bool BelongsTo(const Painter& painter) const;
  // The magenta stand-in for art that could not be loaded.
  [[nodiscard]] bool IsPlaceholder() const {
    if (job_) Settle();
    return placeholder_;
  }
  // The smallest rectangle of its pixels holding every one that is not fully
  // clear (all of it when not known, empty when all are clear): drawn
  // unstretched, it changes nothing outside.
  [[nodiscard]] const SDL_Rect& Inked() const {
    if (job_) Settle();
    return inked_;
  }

 private:
  friend class Textures;
  // Waits for the pixels (or rasterises them here) and makes the SDL texture.
  void Settle() const;
  mutable SDL_Texture* texture_;
  mutable int width_;
  mutable int height_;
  std::string name_;
  std::weak_ptr<const void> owner_;
  const Painter* ownerPainter_ = nullptr;  // compared only while owner_ lives
  bool hasOwner_ = false;
  mutable bool placeholder_ = false;
  mutable SDL_Rect inked_;
  mutable std::shared_ptr<render_detail::RasterJob> job_;
};

namespace render_detail {
// The smallest rectangle of the w x h ARGB8888 pixels (`pitch` bytes a row)
// holding every one whose alpha is not 0; empty (0 x 0) when there is none.
[[nodiscard]] SDL_Rect InkedBox(const void* pixels, int w, int h, int pitch);
}  // namespace render_detail

class Textures {
 public:
  // "art/tiles/candy_red.svg" drawn about pixelWidth x pixelHeight on screen, for
  // the current painter (nullptr when there is none).
  [[nodiscard]] static TextureRef Get(std::string_view artPath, int pixelWidth, int pixelHeight);
  [[nodiscard]] static TextureRef Get(Painter& painter, std::string_view artPath, int pixelWidth, int pixelHeight);
  // The art's own aspect (width / height), read from the SVG's view box or PNG size;
  // 1 for missing art.
  [[nodiscard]] static float Aspect(std::string_view artPath);
  // The art's own size in its units (SVG user units or PNG pixels); {0, 0} when missing.
  [[nodiscard]] static Vec2 NaturalSize(std::string_view artPath);
  [[nodiscard]] static bool Exists(std::string_view artPath);
  // A small white texture, for solid rectangles that rotate or fade like sprites.
  [[nodiscard]] static TextureRef White(Painter& painter);
  // A texture from pixels (an SDL surface; not taken), e.g. a downloaded picture.
  [[nodiscard]] static TextureRef FromSurface(Painter& painter, SDL_Surface* surface, std::string name);

  // Drops every cached texture (all painters).
  static void Clear();
  // Drops the cache entries of one painter (it is going away).
  static void Forget(const Painter& painter);
  // Drops entries nobody else holds that were not asked for in a while.
  static void Trim();
  // Rasterises on this thread what no worker has started yet, then waits for
  // the rest of the painter's textures still being rasterised and makes them.
  static void FinishPending(Painter& painter);
  // Rasterisations since start, for tests and benchmarks.
  [[nodiscard]] static int LoadCount();

 private:
  static TextureRef Make(Painter& painter, SDL_Surface* surface, std::string name);
};

}  // namespace engine
