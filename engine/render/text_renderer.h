// Text rasterised with SDL2_ttf into cached textures.
#pragma once

#include <string>
#include <string_view>

#include "engine/render/painter.h"

namespace engine {

enum class TextAlign { Left, Center, Right };

struct TextStyle {
  std::string font = "fonts/default.ttf";  // resource path; "" is the default font
  int sizePx = 32;
  Color color = Color::White();
  bool bold = false;
  int wrapWidthPx = 0;  // 0: one line
  TextAlign align = TextAlign::Center;
  // Outline gives readable text on busy backgrounds.
  int outlinePx = 0;
  Color outlineColor = Color::Black();
};

class TextRenderer {
 public:
  // A texture holding the text (white glyphs tinted by the style colour), or
  // nullptr for empty text. Cached by text and style.
  [[nodiscard]] static TextureRef Render(std::string_view utf8, const TextStyle& style);
  // Size in pixels without rendering.
  [[nodiscard]] static Vec2 Measure(std::string_view utf8, const TextStyle& style);
  static void Clear();
};

}  // namespace engine
