// Drawing of images; the only part of Image that needs the renderer.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/render/painter.h"
#include "engine/render/texture.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_internal.h"

namespace engine {

// Equal sizes also mean both paths are stored in the same place, so one comparison is enough.
bool Image::KeptPath::Is(const std::string& s) const {
  if (s.size() != size) return false;
  return size <= kInline ? std::memcmp(s.data(), chars, size) == 0 : s == longer;
}

// The size alone tells where the path is kept: up to 48 characters in chars, without a terminator,
// otherwise in longer.
void Image::KeptPath::Set(const std::string& s) {
  size = s.size();
  if (size <= kInline) {
    std::memcpy(chars, s.data(), size);
    longer.clear();
  } else {
    longer = s;
  }
}

// A prefetch does not fault on a null address, so this is fine before the first draw has made a
// texture.
void Image::PrefetchDraw() const {
  __builtin_prefetch(sprite.data());
  __builtin_prefetch(texture_.get());
}

void Image::Draw(Painter& painter, const ui_detail::DrawState& state) {
  const Color c = FinalColor(state.alpha);
  if (c.a <= 0.0f) return;
  // The path is looked at once a draw: the art's aspect and texture are kept for it.
  if (!texturePath_.Is(sprite)) {
    texturePath_.Set(sprite);
    // New art may want the same pixel size as the old, so the size check below would not notice
    // the change.
    texture_.reset();
    aspect_ = -1.0f;
  }
  Rect local = state.rect;
  if (preserveAspect && !sprite.empty() && local.width > 0.0f && local.height > 0.0f) {
    if (aspect_ < 0.0f) aspect_ = Textures::Aspect(sprite);
    const float aspect = aspect_;
    if (aspect > 0.0f) {
      // The largest fit: square art in a 200 by 100 rectangle becomes 100 by 100, moved right by
      // 50.
      const float w = std::fmin(local.width, local.height * aspect);
      const float h = w / aspect;
      local = {local.x + (local.width - w) * 0.5f, local.y + (local.height - h) * 0.5f, w, h};
    }
  }
  // The art is rasterised for the whole rectangle even when only part is shown.
  const int fullW = int(std::lround(local.width * state.scaleX));
  const int fullH = int(std::lround(local.height * state.scaleY));
  DrawParams params;
  if (type == Type::Filled) {
    const float f = Clamp01(fillAmount);
    if (f <= 0.0f) return;
    if (fillOrigin == FillOrigin::Left) {
      local.width *= f;
      params.source = {0.0f, 0.0f, f, 1.0f};
    } else {
      // Rectangle and source are cut alike, so the art is not squeezed. At 0.25 of a width of 200,
      // the last 50 units show the source from 0.75 on.
      local.x += local.width * (1.0f - f);
      local.width *= f;
      params.source = {1.0f - f, 0.0f, f, 1.0f};
    }
  }
  Rect dst;
  Vec2 pivot;
  if (!state.LocalToDst(local, dst, pivot)) return;
  // FillRect takes no rotation, so a rotated plain colour goes through the white texture instead.
  if (sprite.empty() && state.rotation == 0.0f) {
    painter.FillRect(dst, c);
    return;
  }
  // A rectangle under half a pixel rounds to 0, but a texture needs at least one pixel.
  const int wantW = std::max(1, fullW);
  const int wantH = std::max(1, fullH);
  // While the texture is null, each draw asks for it again.
  if (!texture_ || texturePainter_ != &painter || wantW != textureW_ || wantH != textureH_ ||
      !texture_->BelongsTo(painter)) {
    texture_ = sprite.empty() ? Textures::White(painter) : Textures::Get(painter, sprite, wantW, wantH);
    texturePainter_ = &painter;
    textureW_ = wantW;
    textureH_ = wantH;
  }
  const TextureRef& tex = texture_;
  if (!tex) return;
  // A plain colour has no art to cut; the fill has already narrowed dst.
  if (sprite.empty()) params.source = {0.0f, 0.0f, 1.0f, 1.0f};
  params.tint = c;
  params.rotation = state.rotation;
  params.pivot = pivot;
  params.flipX = state.flipX;
  params.flipY = state.flipY;
  painter.DrawTexture(tex, dst, params);
}

void Image::SetNativeSize() {
  if (sprite.empty()) return;
  const Vec2 s = Textures::NaturalSize(sprite);
  // An unusable natural size leaves the rectangle as it was.
  if (!(s.x > 0.0f) || !(s.y > 0.0f)) return;
  if (RectTransform* rt = GetRectTransform()) rt->SetSize(s);
}

}  // namespace engine
