// Image: a sprite (art path) stretched over the rectangle, or a plain colour when
// no sprite is set. Filled images show only part of the art, for progress bars.
#pragma once

#include <cstddef>
#include <string>

#include "engine/render/painter.h"
#include "engine/ui/graphic.h"

namespace engine {

class Image : public Graphic {
 public:
  enum class Type { Simple, Filled };
  enum class FillOrigin { Left, Right };

  std::string sprite;  // art path, e.g. "art/ui/panel.svg"; empty: plain colour
  Type type = Type::Simple;
  // Filled: the part shown, 0..1, growing from fillOrigin (horizontal fill).
  float fillAmount = 1.0f;
  FillOrigin fillOrigin = FillOrigin::Left;
  // Fit the art inside the rectangle keeping its aspect, centred.
  bool preserveAspect = false;

  // Sizes the rectangle to the art's own size (SVG units or PNG pixels) in canvas units.
  void SetNativeSize();

  void Draw(Painter& painter, const ui_detail::DrawState& state) override;
  void PrefetchDraw() const override;

 private:
  // The texture of the last draw, asked of the cache again only when the art,
  // its pixel size or the painter changes (no string keys built per frame),
  // and the art's aspect, asked again only when the art changes.
  TextureRef texture_;
  const Painter* texturePainter_ = nullptr;
  // The path they were made for, a short one kept inside the image: telling
  // whether the art changed reads only the path's own characters.
  struct KeptPath {
    static constexpr std::size_t kInline = 48;
    std::size_t size = 0;
    char chars[kInline] = {};
    std::string longer;  // when it does not fit

    [[nodiscard]] bool Is(const std::string& s) const;
    void Set(const std::string& s);
  };
  KeptPath texturePath_;
  float aspect_ = -1.0f;  // < 0: not known yet
  int textureW_ = 0;
  int textureH_ = 0;
};

}  // namespace engine
