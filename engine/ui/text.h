// Text: a string drawn with SDL2_ttf in the rectangle. fontSize and outlineWidth
// are canvas units, so text scales with the canvas.
//
// A text keeps inside its rectangle: with `wrap` it breaks into lines at the
// rectangle's width, and with `shrinkToFit` (on unless a text asks otherwise)
// its font shrinks until it fits, down to minFontSize. A rectangle of zero
// size does not constrain it.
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
  bool shrinkToFit = true;
  float minFontSize = 0.0f;  // 0: half of fontSize
  float outlineWidth = 0.0f;
  Color outlineColor = Color::Black();

  Text() { raycastTarget = false; }

  // Size the text needs, in canvas units, at the canvas's current scale (at
  // the fitted font size).
  [[nodiscard]] Vec2 PreferredSize() const;
  // The font size it is drawn at, after shrinking to fit, in canvas units.
  [[nodiscard]] float FittedFontSize() const;
  // Whether it is drawn inside its rectangle (outline included).
  [[nodiscard]] bool FitsItsRect() const;

  void Draw(Painter& painter, const ui_detail::DrawState& state) override;
  void PrefetchDraw() const override;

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
  // The last fit, so an unchanged text does not search again every frame.
  struct FitCache {
    std::string text;
    int maxPx = 0, minPx = 0, wrapPx = 0, outlinePx = 0;
    float boxW = 0.0f, boxH = 0.0f;
    bool bold = false;
    std::string font;
    int fittedPx = 0;
  };
  // The font size in pixels after shrinking to fit a rectangle (canvas units) at a scale.
  [[nodiscard]] int FittedPx(float scaleX, float scaleY, Vec2 rectSize) const;
  [[nodiscard]] TextStyle FittedStyle(float scaleX, float scaleY, Vec2 rectSize) const;
  mutable FitCache fit_;
};

}  // namespace engine
