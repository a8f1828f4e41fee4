/*
 * Decodes image bytes into a surface kept in memory and draws it as a texture. SetPixels replaces
 * the surface and drops the texture; the next visible Draw uploads a new one, so decoding needs no
 * painter. The surface is kept after the upload because another painter needs its own texture.
 */
#include "engine/ui/raw_image.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cmath>

#include "engine/render/texture.h"
#include "engine/ui/ui_internal.h"

namespace engine {

bool RawImage::SetPixels(std::string_view bytes, std::string name) {
  if (bytes.empty()) return false;
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
  if (!rw) return false;
  // The 1 makes SDL close the stream, even on failure. The bytes are not copied by the stream, so
  // they must last until decoding is done.
  SDL_Surface* decoded = IMG_Load_RW(rw, 1);
  if (!decoded) return false;
  if (decoded->w <= 0 || decoded->h <= 0 || decoded->w > kMaxSide || decoded->h > kMaxSide) {
    SDL_FreeSurface(decoded);
    return false;
  }
  // Reached only after every check has passed; the deleter frees the surface with SDL.
  surface_.reset(decoded, &SDL_FreeSurface);
  name_ = std::move(name);
  texture_ = nullptr;
  return true;
}

void RawImage::ClearPixels() {
  surface_.reset();
  texture_ = nullptr;
  name_.clear();
}

Vec2 RawImage::PixelSize() const {
  if (!surface_) return {};
  return {float(surface_->w), float(surface_->h)};
}

void RawImage::Draw(Painter& painter, const ui_detail::DrawState& state) {
  if (!surface_) return;
  const Color c = FinalColor(state.alpha);
  if (c.a <= 0.0f) return;
  Rect dst;
  Vec2 pivot;
  if (!state.LocalToDst(state.rect, dst, pivot)) return;
  // Made on first use and again for a different painter.
  if (!texture_ || !texture_->BelongsTo(painter))
    texture_ = Textures::FromSurface(painter, surface_.get(), "raw:" + name_);
  if (!texture_) return;
  DrawParams params;
  params.tint = c;
  params.rotation = state.rotation;
  params.pivot = pivot;
  params.flipX = state.flipX;
  params.flipY = state.flipY;
  painter.DrawTexture(texture_, dst, params);
}

}  // namespace engine
