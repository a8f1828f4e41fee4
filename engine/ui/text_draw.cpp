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

TextStyle StyleFor(const Text& t, float scaleX, float scaleY, float rectWidth) {
  TextStyle s;
  if (!t.font.empty()) s.font = t.font;
  s.sizePx = std::max(1, int(std::lround(t.fontSize * scaleY)));
  s.color = {t.color.r * t.Tint().r, t.color.g * t.Tint().g, t.color.b * t.Tint().b, 1.0f};
  s.bold = t.bold;
  s.wrapWidthPx = t.wrap ? std::max(1, int(std::lround(rectWidth * scaleX))) : 0;
  s.align = t.alignment;
  s.outlinePx = t.outlineWidth > 0.0f ? std::max(1, int(std::lround(t.outlineWidth * scaleY))) : 0;
  s.outlineColor = t.outlineColor;
  return s;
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
  const TextureRef tex = TextRenderer::Render(painter, text, StyleFor(*this, state.scaleX, state.scaleY, state.rect.width));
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
