// Rasterising and drawing of texts; the only part of Text that needs the renderer.
#include <algorithm>
#include <cmath>

#include "engine/render/painter.h"
#include "engine/render/texture.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_internal.h"

namespace engine {
namespace {

// The style's numbers, worked out every frame without building a string.
struct StyleNumbers {
  int sizePx;
  Color color;
  bool bold;
  int wrapWidthPx;
  TextAlign align;
  int outlinePx;
  Color outlineColor;
};

StyleNumbers NumbersFor(const Text& t, float scaleX, float scaleY, float rectWidth) {
  return {std::max(1, int(std::lround(t.fontSize * scaleY))),
          {t.color.r * t.Tint().r, t.color.g * t.Tint().g, t.color.b * t.Tint().b, 1.0f},
          t.bold,
          t.wrap ? std::max(1, int(std::lround(rectWidth * scaleX))) : 0,
          t.alignment,
          t.outlineWidth > 0.0f ? std::max(1, int(std::lround(t.outlineWidth * scaleY))) : 0,
          t.outlineColor};
}

TextStyle StyleOf(const Text& t, const StyleNumbers& n) {
  TextStyle s;
  if (!t.font.empty()) s.font = t.font;
  s.sizePx = n.sizePx;
  s.color = n.color;
  s.bold = n.bold;
  s.wrapWidthPx = n.wrapWidthPx;
  s.align = n.align;
  s.outlinePx = n.outlinePx;
  s.outlineColor = n.outlineColor;
  return s;
}

TextStyle StyleFor(const Text& t, float scaleX, float scaleY, float rectWidth) {
  return StyleOf(t, NumbersFor(t, scaleX, scaleY, rectWidth));
}

bool SameColor(const Color& a, const Color& b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

bool SameStyle(const TextStyle& s, const Text& t, const StyleNumbers& n) {
  static const std::string kDefaultFont = TextStyle{}.font;
  return s.sizePx == n.sizePx && SameColor(s.color, n.color) && s.bold == n.bold && s.wrapWidthPx == n.wrapWidthPx &&
         s.align == n.align && s.outlinePx == n.outlinePx && SameColor(s.outlineColor, n.outlineColor) &&
         s.font == (t.font.empty() ? kDefaultFont : t.font);
}

}  // namespace

Vec2 Text::PreferredSize() const {
  if (text.empty()) return {};
  float scale = 1.0f;
  const RectTransform* rt = GetRectTransform();
  if (const Canvas* c = rt ? rt->RootCanvas() : nullptr) scale = c->ScaleFactor();
  const float width = rt ? rt->GetRect().width : 0.0f;
  const Vec2 px = TextRenderer::Measure(text, StyleFor(*this, scale, scale, width));
  return px / scale;
}

void Text::Draw(Painter& painter, const ui_detail::DrawState& state) {
  if (text.empty()) return;
  const Color c = FinalColor(state.alpha);
  if (c.a <= 0.0f || !(state.scaleX > 0.0f) || !(state.scaleY > 0.0f)) return;
  // Alpha stays out of the style so a fade reuses the cached rasterisation.
  const StyleNumbers numbers = NumbersFor(*this, state.scaleX, state.scaleY, state.rect.width);
  if (!drawn_.texture || drawn_.painter != &painter || !drawn_.texture->BelongsTo(painter) || drawn_.text != text ||
      !SameStyle(drawn_.style, *this, numbers)) {
    drawn_.style = StyleOf(*this, numbers);
    drawn_.texture = TextRenderer::Render(painter, text, drawn_.style);
    drawn_.painter = &painter;
    drawn_.text = text;
  }
  const TextureRef& tex = drawn_.texture;
  if (!tex || tex->Width() <= 0 || tex->Height() <= 0) return;
  const Rect& r = state.rect;
  const float w = float(tex->Width()) / state.scaleX;
  const float h = float(tex->Height()) / state.scaleY;
  float x = r.x + (r.width - w) * 0.5f;
  if (alignment == TextAlign::Left) x = r.x;
  if (alignment == TextAlign::Right) x = r.x + r.width - w;
  float y = r.y + (r.height - h) * 0.5f;
  if (verticalAlignment == VerticalAlign::Top) y = r.y + r.height - h;
  if (verticalAlignment == VerticalAlign::Bottom) y = r.y;
  Rect dst;
  Vec2 pivot;
  if (!state.LocalToDst({x, y, w, h}, dst, pivot)) return;
  DrawParams params;
  params.tint = Color::White().WithAlpha(c.a);
  params.rotation = state.rotation;
  params.pivot = pivot;
  params.flipX = state.flipX;
  painter.DrawTexture(tex, dst, params);
}

}  // namespace engine
