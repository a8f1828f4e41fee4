#include "engine/render/world_text.h"

#include <cmath>

#include "engine/core/object.h"
#include "engine/render/camera.h"
#include "engine/render/texture.h"

namespace engine {

TextStyle WorldText::StyleAt(float pixelsPerUnit) const {
  TextStyle s;
  s.font = font;
  s.sizePx = std::max(1, int(std::lround(fontSize * pixelsPerUnit)));
  s.color = color.WithAlpha(1.0f);  // alpha goes in the tint, so fading reuses the texture
  s.bold = bold;
  s.wrapWidthPx = wrapWidth > 0.0f ? std::max(1, int(std::lround(wrapWidth * pixelsPerUnit))) : 0;
  s.align = alignment;
  s.outlinePx = outlineWidth > 0.0f ? std::max(1, int(std::lround(outlineWidth * pixelsPerUnit))) : 0;
  s.outlineColor = outlineColor;
  return s;
}

void WorldText::Draw(Painter& painter, const Camera& camera) {
  if (text.empty() || color.a <= 0.0f) return;
  const SceneObject& o = Object();
  const Vec2 scale = o.LossyScale();
  const float ppu = camera.PixelsPerUnit() * std::fabs(scale.y);
  if (ppu * fontSize < 1.0f) return;
  TextureRef t = TextRenderer::Render(painter, text, StyleAt(ppu));
  if (!t) return;
  // Drawn at its own pixel size (crisp); a non-uniform scale stretches it across.
  const float w = float(t->Width()) * (scale.y != 0.0f ? std::fabs(scale.x / scale.y) : 1.0f);
  const float h = float(t->Height());
  const float px = scale.x < 0.0f ? 1.0f - pivot.x : pivot.x;
  const float py = scale.y < 0.0f ? 1.0f - pivot.y : pivot.y;
  const Vec2 at = camera.WorldToScreen(o.Position());
  DrawParams p;
  p.tint = Color::White().WithAlpha(color.a);
  p.rotation = o.Rotation();
  p.pivot = {px, 1.0f - py};
  p.flipX = scale.x < 0.0f;
  p.flipY = scale.y < 0.0f;
  // Whole pixels: a glyph texture drawn between pixels blurs under linear filtering.
  const Rect dst{std::round(at.x - px * w), std::round(at.y - (1.0f - py) * h), w, h};
  painter.DrawTexture(t, dst, p);
}

}  // namespace engine
