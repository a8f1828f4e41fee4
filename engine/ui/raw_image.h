// RawImage: pixels that come from outside the game's art (a downloaded account
// picture), decoded from PNG or JPEG bytes and stretched over the rectangle.
//
// Lifetime: the decoded pixels live with the component; the texture is made for
// the painter that draws it, again when the painter changes.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/render/painter.h"
#include "engine/ui/graphic.h"

struct SDL_Surface;

namespace engine {

class RawImage : public Graphic {
 public:
  // Largest picture taken, each way, in pixels.
  static constexpr int kMaxSide = 4096;

  // Decodes the bytes; false (the picture shown before stays) when they are not an
  // image this build reads, or one larger than kMaxSide.
  bool SetPixels(std::string_view bytes, std::string name);
  void ClearPixels();
  [[nodiscard]] bool HasPixels() const { return surface_ != nullptr; }
  [[nodiscard]] Vec2 PixelSize() const;
  [[nodiscard]] const std::string& PixelsName() const { return name_; }

  void Draw(Painter& painter, const ui_detail::DrawState& state) override;

 private:
  std::shared_ptr<SDL_Surface> surface_;
  std::string name_;
  TextureRef texture_;
};

}  // namespace engine
