// WorldText: a line (or wrapped block) of text placed in the world and sorted
// with the sprites; rasterised at its on-screen pixel size, so it stays crisp.
#pragma once

#include <string>

#include "engine/core/math.h"
#include "engine/core/tween.h"
#include "engine/render/painter.h"
#include "engine/render/sorting.h"
#include "engine/render/text_renderer.h"

namespace engine {

class WorldText : public SortedRenderer, public AlphaTarget {
 public:
  std::string text;
  std::string font;       // resource path; empty: the default font
  float fontSize = 0.3f;  // world units (the font's pixel size at the camera's scale)
  bool bold = false;
  Color color = Color::White();
  TextAlign alignment = TextAlign::Center;
  float wrapWidth = 0.0f;  // world units; 0: one line
  float outlineWidth = 0.0f;
  Color outlineColor = Color::Black();
  Vec2 pivot{0.5f, 0.5f};  // (0, 0) the text's lower-left corner

  [[nodiscard]] float Alpha() const override { return color.a; }
  void SetAlpha(float alpha) override { color.a = alpha; }

  // The style used at a given pixels-per-unit.
  [[nodiscard]] TextStyle StyleAt(float pixelsPerUnit) const;

  void Draw(Painter& painter, const Camera& camera) override;

 private:
  // The last texture and what it was made from, so a still text costs no lookup.
  TextureRef texture_;
  std::string textureText_;
  TextStyle textureStyle_;
  const Painter* texturePainter_ = nullptr;
  int textureW_ = 0;
  int textureH_ = 0;
};

}  // namespace engine
