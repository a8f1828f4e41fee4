#include "engine/render/sprite_renderer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_mask.h"
#include "engine/render/texture.h"

namespace engine {

Vec2 SpriteRenderer::DrawnSize() const {
  if (size.x > 0.0f && size.y > 0.0f) return size;
  if (aspectPath_ != sprite || aspect_ <= 0.0f) {
    // A lookup by path is a string-keyed search: once per art change, not per frame.
    aspectPath_ = sprite;
    aspect_ = sprite.empty() ? 1.0f : Textures::Aspect(sprite);
  }
  const float aspect = aspect_;
  if (size.y > 0.0f) return {size.y * aspect, size.y};
  if (size.x > 0.0f) return {size.x, size.x / aspect};
  return {aspect, 1.0f};
}

Rect SpriteRenderer::WorldBounds() const {
  const SceneObject& o = Object();
  const Vec2 s = DrawnSize();
  const Vec2 corners[4] = {{-pivot.x * s.x, -pivot.y * s.y},
                           {(1 - pivot.x) * s.x, -pivot.y * s.y},
                           {-pivot.x * s.x, (1 - pivot.y) * s.y},
                           {(1 - pivot.x) * s.x, (1 - pivot.y) * s.y}};
  float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
  for (const Vec2& c : corners) {
    const Vec2 w = o.TransformPoint(c);
    x0 = std::min(x0, w.x);
    y0 = std::min(y0, w.y);
    x1 = std::max(x1, w.x);
    y1 = std::max(y1, w.y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

void SpriteRenderer::Draw(Painter& painter, const Camera& camera) {
  if (color.a <= 0.0f) return;
  const SceneObject& o = Object();
  const Vec2 scale = o.LossyScale();
  const Vec2 s = DrawnSize();
  const float ppu = camera.PixelsPerUnit();
  const float pw = s.x * std::fabs(scale.x) * ppu, ph = s.y * std::fabs(scale.y) * ppu;
  if (pw < 0.01f || ph < 0.01f) return;
  // Off screen whatever the pivot and rotation: skip the rest early.
  const Vec2 at = camera.WorldToScreen(o.Position());
  const float reach = pw + ph;
  const Vec2 out = painter.OutputSize();
  if (at.x + reach < 0.0f || at.y + reach < 0.0f || at.x - reach > out.x || at.y - reach > out.y) return;

  const float rotation = o.Rotation();
  if (sprite.empty() && std::fmod(rotation, 360.0f) == 0.0f) {
    // A plain rectangle: a fill clips exactly where a stretched texel would not.
    const float px = scale.x < 0.0f ? 1.0f - pivot.x : pivot.x;
    const float py = scale.y < 0.0f ? 1.0f - pivot.y : pivot.y;
    painter.FillRect({at.x - px * pw, at.y - (1.0f - py) * ph, pw, ph}, color);
    return;
  }

  // Ask the cache only when what we need changed; the common frame reuses it.
  const int wantW = int(std::ceil(pw)), wantH = int(std::ceil(ph));
  if (!texture_ || texturePainter_ != &painter || texturePath_ != sprite || wantW != textureW_ || wantH != textureH_ ||
      !texture_->BelongsTo(painter)) {
    texture_ = sprite.empty() ? Textures::White(painter) : Textures::Get(painter, sprite, wantW, wantH);
    texturePath_ = sprite;
    texturePainter_ = &painter;
    textureW_ = wantW;
    textureH_ = wantH;
  }
  if (!texture_) return;

  // A negative scale mirrors about the pivot: the pivot's place in the drawn
  // rectangle mirrors with it.
  const float px = scale.x < 0.0f ? 1.0f - pivot.x : pivot.x;
  const float py = scale.y < 0.0f ? 1.0f - pivot.y : pivot.y;
  DrawParams p;
  p.tint = color;
  p.rotation = rotation;
  p.pivot = {px, 1.0f - py};
  p.flipX = flipX != (scale.x < 0.0f);
  p.flipY = flipY != (scale.y < 0.0f);
  painter.DrawTexture(texture_, {at.x - px * pw, at.y - (1.0f - py) * ph, pw, ph}, p);
}

// --- mask --------------------------------------------------------------------------

Rect SpriteMask::WorldRect() const {
  const SceneObject& o = Object();
  const Vec2 scale = o.LossyScale();
  const Vec2 c = o.Position() + Vec2::Scale(offset, scale);
  const float w = std::fabs(size.x * scale.x), h = std::fabs(size.y * scale.y);
  return {c.x - w * 0.5f, c.y - h * 0.5f, w, h};
}

SpriteMask* SpriteMask::For(const SortedRenderer& renderer) {
  // Walking the ancestors of every masked sprite each frame showed in idle
  // profiles; the answer only changes with the tree.
  const std::uint64_t stamp = renderer.Object().GetWorld().TreeChanges();
  if (renderer.maskStamp_ == stamp) return renderer.cachedMask_;
  SpriteMask* found = nullptr;
  for (const SceneObject* o = &renderer.Object(); o && !found; o = o->Parent()) {
    for (const auto& c : o->Components()) {
      if (auto* m = ComponentCast<SpriteMask>(c.get()); m && m->IsActiveAndEnabled()) {
        found = m;
        break;
      }
    }
  }
  renderer.cachedMask_ = found;
  renderer.maskStamp_ = stamp;
  return found;
}

}  // namespace engine
