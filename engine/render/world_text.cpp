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
  const Vec2 at = camera.WorldToScreen(o.Position());
  // Compared field by field against the last texture's style, so a still text
  // builds no style and copies no string.
  const TextStyle& last = textureStyle_;
  const bool same = texture_ && texturePainter_ == &painter &&
                    last.sizePx == std::max(1, int(std::lround(fontSize * ppu))) && last.bold == bold &&
                    last.align == alignment && last.color == color.WithAlpha(1.0f) &&
                    last.outlineColor == outlineColor &&
                    last.wrapWidthPx == (wrapWidth > 0.0f ? std::max(1, int(std::lround(wrapWidth * ppu))) : 0) &&
                    last.outlinePx == (outlineWidth > 0.0f ? std::max(1, int(std::lround(outlineWidth * ppu))) : 0) &&
                    last.font == font && textureText_ == text;
  if (same) {
    // Off screen with the size it had: nothing to do this frame.
    // (The size is kept here: reading it from the texture costs a cache miss per text.)
    const float reach = float(textureW_ + textureH_) * std::max(1.0f, std::fabs(scale.x / scale.y));
    const Vec2 out = painter.OutputSize();
    if (at.x + reach < 0.0f || at.y + reach < 0.0f || at.x - reach > out.x || at.y - reach > out.y) return;
  }
  if (!same || !texture_->BelongsTo(painter)) {
    const TextStyle style = StyleAt(ppu);
    texture_ = TextRenderer::Render(painter, text, style);
    texturePainter_ = &painter;
    textureText_ = text;
    textureStyle_ = style;
    textureW_ = texture_ ? texture_->Width() : 0;
    textureH_ = texture_ ? texture_->Height() : 0;
  }
  const TextureRef& t = texture_;
  if (!t) return;
  // Drawn at its own pixel size (crisp); a non-uniform scale stretches it across.
  const float w = float(t->Width()) * (scale.y != 0.0f ? std::fabs(scale.x / scale.y) : 1.0f);
  const float h = float(t->Height());
  const float px = scale.x < 0.0f ? 1.0f - pivot.x : pivot.x;
  const float py = scale.y < 0.0f ? 1.0f - pivot.y : pivot.y;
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
