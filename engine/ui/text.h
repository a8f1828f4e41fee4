// Text: a string drawn with SDL2_ttf in the rectangle. fontSize and outlineWidth
// are canvas units, so text scales with the canvas.
#pragma once

#include <string>

#include "engine/render/text_renderer.h"
#include "engine/ui/graphic.h"

namespace engine {

class Text : public Graphic {
 public:
  enum class VerticalAlign { Top, Middle, Bottom };

  std::string text;
  std::string font;  // resource path; empty: the default font
  float fontSize = 40.0f;
  bool bold = false;
  TextAlign alignment = TextAlign::Center;
  VerticalAlign verticalAlignment = VerticalAlign::Middle;
  bool wrap = false;  // break lines at the rectangle's width
  float outlineWidth = 0.0f;
  Color outlineColor = Color::Black();

  Text() { raycastTarget = false; }

  // Size the text needs, in canvas units, at the canvas's current scale.
  [[nodiscard]] Vec2 PreferredSize() const;

  void Draw(Painter& painter, const ui_detail::DrawState& state) override;

 private:
  // The rasterisation of the last draw and what it was made from: a frame that
  // draws the same text the same way asks the renderer's cache nothing.
  struct Drawn {
    TextureRef texture;
    const Painter* painter = nullptr;
    std::string text;
    TextStyle style;
  };
  Drawn drawn_;
};

}  // namespace engine
