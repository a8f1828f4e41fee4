// Textures by art path. SVG art is rasterised at the pixel size it is drawn at
// (sizes are bucketed so a scale tween does not rasterise every frame); PNG is
// loaded as is. Cached per renderer; a missing file gives a visible placeholder
// and one log line, never a crash.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/render/painter.h"

struct SDL_Texture;

namespace engine {

class Texture {
 public:
  Texture(SDL_Texture* texture, int width, int height, std::string name);
  ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  [[nodiscard]] SDL_Texture* Sdl() const { return texture_; }
  [[nodiscard]] int Width() const { return width_; }
  [[nodiscard]] int Height() const { return height_; }
  [[nodiscard]] const std::string& Name() const { return name_; }

 private:
  SDL_Texture* texture_;
  int width_;
  int height_;
  std::string name_;
};

class Textures {
 public:
  // "art/tiles/candy_red.svg" drawn about pixelWidth x pixelHeight on screen.
  [[nodiscard]] static TextureRef Get(std::string_view artPath, int pixelWidth, int pixelHeight);
  // The art's own aspect (width / height), read from the SVG's view box or PNG size.
  [[nodiscard]] static float Aspect(std::string_view artPath);
  static void Clear();
};

}  // namespace engine
