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

const std::string& DefaultFont() {
  static const std::string font = TextStyle{}.font;
  return font;
}

const std::string& FontOf(const Text& t) { return t.font.empty() ? DefaultFont() : t.font; }

int SizePx(const Text& t, float scaleY) { return std::max(1, int(std::lround(t.fontSize * scaleY))); }

int OutlinePx(const Text& t, float scaleY) {
  return t.outlineWidth > 0.0f ? std::max(1, int(std::lround(t.outlineWidth * scaleY))) : 0;
}

// The outline goes around the wrapped lines, so they wrap inside it.
int WrapPx(const Text& t, float scaleX, float rectWidth, int outlinePx) {
  return t.wrap ? std::max(1, int(std::lround(rectWidth * scaleX)) - 2 * outlinePx) : 0;
}

// Fills `s` in place: assigning the font keeps its buffer, so a style reused
// from frame to frame allocates nothing.
void FillStyle(TextStyle& s, const Text& t, float scaleX, float scaleY, float rectWidth) {
  s.font = FontOf(t);
  s.sizePx = SizePx(t, scaleY);
  s.color = {t.color.r * t.Tint().r, t.color.g * t.Tint().g, t.color.b * t.Tint().b, 1.0f};
  s.bold = t.bold;
  s.align = t.alignment;
  s.outlinePx = OutlinePx(t, scaleY);
  s.outlineColor = t.outlineColor;
  s.wrapWidthPx = WrapPx(t, scaleX, rectWidth, s.outlinePx);
}

TextStyle StyleFor(const Text& t, float scaleX, float scaleY, float rectWidth) {
  TextStyle s;
  FillStyle(s, t, scaleX, scaleY, rectWidth);
  return s;
}

bool SameColor(const Color& a, const Color& b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

bool SameStyle(const TextStyle& a, const TextStyle& b) {
  return a.sizePx == b.sizePx && SameColor(a.color, b.color) && a.bold == b.bold && a.wrapWidthPx == b.wrapWidthPx &&
         a.align == b.align && a.outlinePx == b.outlinePx && SameColor(a.outlineColor, b.outlineColor) &&
         a.font == b.font;
}

float CanvasScale(const RectTransform* rt) {
  const Canvas* c = rt ? rt->RootCanvas() : nullptr;
  return c ? c->ScaleFactor() : 1.0f;
}

}  // namespace

int Text::FittedPx(float scaleX, float scaleY, Vec2 rectSize) const {
  const int maxPx = SizePx(*this, scaleY);
  if (!shrinkToFit || text.empty() || !(rectSize.x > 0.0f) || !(rectSize.y > 0.0f)) return maxPx;
  // What the fit depends on, as the style has it; the style itself is built
  // only when the fit must be searched again.
  const int outlinePx = OutlinePx(*this, scaleY);
  const int wrapPx = WrapPx(*this, scaleX, rectSize.x, outlinePx);
  const std::string& fontPath = FontOf(*this);
  const float minSize = minFontSize > 0.0f ? std::min(minFontSize, fontSize) : fontSize * 0.5f;
  const int minPx = std::max(1, int(std::lround(minSize * scaleY)));
  const float boxW = rectSize.x * scaleX, boxH = rectSize.y * scaleY;
  FitCache& f = fit_;
  if (f.fittedPx == 0 || f.maxPx != maxPx || f.minPx != minPx || f.wrapPx != wrapPx || f.outlinePx != outlinePx ||
      f.boxW != boxW || f.boxH != boxH || f.bold != bold || f.text != text || f.font != fontPath) {
    const TextStyle s = StyleFor(*this, scaleX, scaleY, rectSize.x);
    f = {text, maxPx, minPx, wrapPx, outlinePx, boxW, boxH, bold, fontPath, 0};
    f.fittedPx = TextRenderer::FitSize(text, s, {boxW, boxH}, minPx);
  }
  return f.fittedPx;
}

TextStyle Text::FittedStyle(float scaleX, float scaleY, Vec2 rectSize) const {
  TextStyle s = StyleFor(*this, scaleX, scaleY, rectSize.x);
  s.sizePx = FittedPx(scaleX, scaleY, rectSize);
  return s;
}

Vec2 Text::PreferredSize() const {
  if (text.empty()) return {};
  const RectTransform* rt = GetRectTransform();
  const float scale = CanvasScale(rt);
  const Vec2 rect = rt ? Vec2{rt->GetRect().width, rt->GetRect().height} : Vec2{};
  const Vec2 px = TextRenderer::Measure(text, FittedStyle(scale, scale, rect));
  return px / scale;
}

float Text::FittedFontSize() const {
  const RectTransform* rt = GetRectTransform();
  const float scale = CanvasScale(rt);
  const Vec2 rect = rt ? Vec2{rt->GetRect().width, rt->GetRect().height} : Vec2{};
  return float(FittedPx(scale, scale, rect)) / scale;
}

bool Text::FitsItsRect() const {
  if (text.empty()) return true;
  const RectTransform* rt = GetRectTransform();
  if (rt == nullptr) return true;
  const float scale = CanvasScale(rt);
  const Rect r = rt->GetRect();
  const TextStyle style = FittedStyle(scale, scale, {r.width, r.height});
  const Vec2 size = TextRenderer::Measure(text, style) / scale;
  const bool multiLine = style.wrapWidthPx > 0 || text.find('\n') != std::string::npos;
  const float slack = 1.0f / scale;
  if (size.x > r.width + slack) return false;
  return !multiLine || size.y <= r.height + slack || size.y <= float(TextRenderer::LineHeight(style)) / scale + slack;
}

void Text::PrefetchDraw() const {
  __builtin_prefetch(text.data());
  __builtin_prefetch(drawn_.text.data());
  __builtin_prefetch(fit_.text.data());
  __builtin_prefetch(drawn_.texture.get());
  __builtin_prefetch(font.data());
  __builtin_prefetch(fit_.font.data());
  __builtin_prefetch(drawn_.style.font.data());
}

void Text::Draw(Painter& painter, const ui_detail::DrawState& state) {
  if (text.empty()) return;
  const Color c = FinalColor(state.alpha);
  if (c.a <= 0.0f || !(state.scaleX > 0.0f) || !(state.scaleY > 0.0f)) return;
  // Alpha stays out of the style so a fade reuses the cached rasterisation.
  // One style reused by every draw (drawing runs on the game's thread only).
  static TextStyle style;
  FillStyle(style, *this, state.scaleX, state.scaleY, state.rect.width);
  // Fitted at the canvas's scale, then drawn at the transform's: a popup's
  // scale-in animation does not search anew every frame.
  // The layout gave the rectangle and the canvas's scale FittedFontSize would look up.
  if (shrinkToFit) {
    const float scale = state.canvasScale;
    const float fitted = float(FittedPx(scale, scale, {state.rect.width, state.rect.height})) / scale;
    style.sizePx = std::max(1, int(std::lround(fitted * state.scaleY)));
  }
  // The same text drawn the same way as last time: the texture it had.
  if (!drawn_.texture || drawn_.painter != &painter || !drawn_.texture->BelongsTo(painter) || drawn_.text != text ||
      !SameStyle(drawn_.style, style)) {
    drawn_.style = style;
    drawn_.texture = TextRenderer::Render(painter, text, style);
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
