// Text rasterised with SDL2_ttf into cached textures.
//
// The default font is the regular (or, with `bold`, the bold) font found under the
// resources' fonts/ folder, falling back to DejaVu Sans from the system.
#pragma once

#include <string>
#include <string_view>

#include "engine/render/painter.h"

namespace engine {

enum class TextAlign { Left, Center, Right };

struct TextStyle {
  std::string font = "fonts/default.ttf";  // resource path; "" (or a missing file) is the default font
  int sizePx = 32;
  Color color = Color::White();
  bool bold = false;
  int wrapWidthPx = 0;  // 0: one line ("\n" still breaks)
  TextAlign align = TextAlign::Center;
  // Outline gives readable text on busy backgrounds.
  int outlinePx = 0;
  Color outlineColor = Color::Black();
};

class TextRenderer {
 public:
  // A texture holding the text already in the style's colours (fill, outline and
  // their alpha): draw it with a white tint, using the tint's alpha only to fade.
  // nullptr for empty text or when no painter exists. Cached by text and style,
  // for the current painter.
  [[nodiscard]] static TextureRef Render(std::string_view utf8, const TextStyle& style);
  [[nodiscard]] static TextureRef Render(Painter& painter, std::string_view utf8, const TextStyle& style);
  // Size in pixels of what Render gives (outline included); {0, 0} for empty text.
  // Needs no painter.
  [[nodiscard]] static Vec2 Measure(std::string_view utf8, const TextStyle& style);
  // The largest size in [minPx, style.sizePx] at which the text fits a box of
  // `box` pixels: its width always; its height when it runs over more than one
  // line (wrapped or with "\n"), since a single line's leading may exceed a
  // tight box without looking wrong. minPx when even that does not fit.
  // Built on Measure, so wrapping is SDL_ttf's own; results are cached.
  [[nodiscard]] static int FitSize(std::string_view utf8, const TextStyle& style, Vec2 box, int minPx);
  // Height of one line at this style, in pixels.
  [[nodiscard]] static int LineHeight(const TextStyle& style);
  // The font file the style resolves to (for diagnostics).
  [[nodiscard]] static std::string FontFile(const TextStyle& style);
  static void Clear();
  // Drops one painter's cached textures (it is going away).
  static void Forget(const Painter& painter);
  // Drops textures nobody holds that were not asked for in a while.
  static void Trim();
};

}  // namespace engine
