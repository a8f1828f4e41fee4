#include "engine/render/sdl_painter.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>

#include "engine/core/log.h"
#include "engine/render/sdl_support.h"
#include "engine/render/text_renderer.h"
#include "engine/render/texture.h"

namespace engine {

namespace {

Uint8 Byte(float v);

// Colours are drawn as bytes: a fade that moves less than a step draws nothing new.
bool SameBytes(const Color& a, const Color& b) {
  return Byte(a.r) == Byte(b.r) && Byte(a.g) == Byte(b.g) && Byte(a.b) == Byte(b.b) && Byte(a.a) == Byte(b.a);
}

SDL_FRect Snapped(const Rect& r) {
  const float x0 = std::round(r.x), y0 = std::round(r.y);
  return {x0, y0, std::round(r.x + r.width) - x0, std::round(r.y + r.height) - y0};
}

// Where a command draws, in whole pixels: an unrotated one its snapped
// rectangle (as Replay draws it), a turned one the box around its turned
// corners with a pixel to spare for the renderer's rounding.
SDL_Rect Extent(const Rect& dst, float angle, SDL_FPoint center) {
  if (angle == 0.0f) {
    const SDL_FRect d = Snapped(dst);
    return {int(d.x), int(d.y), int(d.w), int(d.h)};
  }
  const float rad = angle * 3.14159265f / 180.0f;
  const float cs = std::cos(rad), sn = std::sin(rad);
  const float px = dst.x + center.x, py = dst.y + center.y;
  float x0 = px, y0 = py, x1 = px, y1 = py;
  for (const SDL_FPoint corner :
       {SDL_FPoint{dst.x, dst.y}, SDL_FPoint{dst.x + dst.width, dst.y}, SDL_FPoint{dst.x, dst.y + dst.height},
        SDL_FPoint{dst.x + dst.width, dst.y + dst.height}}) {
    const float dx = corner.x - px, dy = corner.y - py;
    const float x = px + dx * cs - dy * sn, y = py + dx * sn + dy * cs;
    x0 = std::min(x0, x);
    y0 = std::min(y0, y);
    x1 = std::max(x1, x);
    y1 = std::max(y1, y);
  }
  const int ix = int(std::floor(x0)) - 2, iy = int(std::floor(y0)) - 2;
  return {ix, iy, int(std::ceil(x1)) + 2 - ix, int(std::ceil(y1)) + 2 - iy};
}

}  // namespace

struct SdlPainter::Cmd {
  enum class Kind : std::uint8_t { Clear, Fill, Texture };
  Kind kind = Kind::Fill;
  bool clipped = false;
  SDL_Rect clip{0, 0, 0, 0};
  Rect dst{};
  Color color{};
  const Texture* texture = nullptr;
  SDL_Rect source{0, 0, 0, 0};
  float angle = 0.0f;  // SDL's: degrees clockwise
  SDL_FPoint center{0.0f, 0.0f};
  int flip = SDL_FLIP_NONE;

  // Draws the same pixels: an unrotated rectangle is drawn snapped to whole
  // pixels (Replay), so a move within a pixel changes nothing on screen.
  bool operator==(const Cmd& o) const {
    if (kind != o.kind || clipped != o.clipped || (clipped && !SDL_RectEquals(&clip, &o.clip)) ||
        !SameBytes(color, o.color) || texture != o.texture || source.x != o.source.x || source.y != o.source.y ||
        source.w != o.source.w || source.h != o.source.h || angle != o.angle || center.x != o.center.x ||
        center.y != o.center.y || flip != o.flip) {
      return false;
    }
    if (angle != 0.0f) return dst == o.dst;
    const SDL_FRect a = Snapped(dst), b = Snapped(o.dst);
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
  }
  // Drawn with a clip rectangle, it draws within it exactly the pixels it
  // draws there unclipped: a fill, or a picture copied at its own size.
  [[nodiscard]] bool CutsExactly() const {
    if (kind == Kind::Fill) return true;
    if (kind != Kind::Texture || angle != 0.0f || flip != SDL_FLIP_NONE) return false;
    const SDL_FRect d = Snapped(dst);
    return int(d.w) == source.w && int(d.h) == source.h;
  }
  // The pixels it may touch, within its clip.
  [[nodiscard]] SDL_Rect Touched() const {
    SDL_Rect e = Extent(dst, angle, center);
    if (clipped) SDL_IntersectRect(&e, &clip, &e);
    return e;
  }
};

namespace {

Uint8 Byte(float v) { return Uint8(std::lround(Clamp01(v) * 255.0f)); }

bool Intersect(const Rect& a, const Rect& b, Rect& out) {
  const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
  out = {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
  return x1 > x0 && y1 > y0;
}

// Screen bounds of dst turned about its pivot.
Rect Bounds(const Rect& dst, float angleDeg, Vec2 pivot) {
  if (angleDeg == 0.0f) return dst;
  // A circle around the pivot through the farthest corner is enough for culling.
  const float px = dst.x + dst.width * pivot.x, py = dst.y + dst.height * pivot.y;
  const float dx = std::max(pivot.x, 1.0f - pivot.x) * dst.width, dy = std::max(pivot.y, 1.0f - pivot.y) * dst.height;
  const float r = std::sqrt(dx * dx + dy * dy);
  return {px - r, py - r, 2 * r, 2 * r};
}

}  // namespace

SdlPainter::~SdlPainter() { Shutdown(); }

void SdlPainter::Attach(SDL_Renderer* renderer) {
  renderer_ = renderer;
  RefreshSize();
  cmds_.reserve(1024);
  played_.reserve(1024);
  refs_.reserve(1024);
  playedRefs_.reserve(1024);
}

void SdlPainter::Shutdown() {
  if (!renderer_) return;
  cmds_.clear();
  played_.clear();
  refs_.clear();
  playedRefs_.clear();
  Textures::Forget(*this);
  TextRenderer::Forget(*this);
  EndLife();
  SDL_DestroyRenderer(renderer_);
  renderer_ = nullptr;
}

void SdlPainter::RefreshSize() {
  int w = 0, h = 0;
  if (renderer_ && SDL_GetRendererOutputSize(renderer_, &w, &h) == 0) size_ = {float(w), float(h)};
}

void SdlPainter::BeginFrame() {
  cmds_.clear();
  refs_.clear();
  clips_.clear();
  drawCalls_ = 0;
  inFrame_ = true;
  RefreshSize();
  Textures::Trim();
  TextRenderer::Trim();
}

void SdlPainter::Push(const Cmd& c, const TextureRef* texture) {
  if (!inFrame_) BeginFrame();
  Cmd cmd = c;
  if (!clips_.empty()) {
    const Rect& r = clips_.back();
    cmd.clipped = true;
    const int x0 = int(std::lround(r.x)), y0 = int(std::lround(r.y));
    cmd.clip = {x0, y0, int(std::lround(r.x + r.width)) - x0, int(std::lround(r.y + r.height)) - y0};
  }
  cmds_.push_back(cmd);
  if (texture) refs_.push_back(*texture);
  if (cmd.kind != Cmd::Kind::Clear) ++drawCalls_;
}

void SdlPainter::Clear(Color color) {
  Cmd c;
  c.kind = Cmd::Kind::Clear;
  c.color = color;
  // A clear covers everything, so what came before it this frame is moot.
  cmds_.clear();
  refs_.clear();
  drawCalls_ = 0;
  const auto saved = std::move(clips_);
  clips_.clear();
  Push(c, nullptr);
  clips_ = saved;
}

void SdlPainter::FillRect(const Rect& dst, Color color) {
  if (color.a <= 0.0f || dst.width <= 0.0f || dst.height <= 0.0f) return;
  Rect visible;
  if (!Intersect(dst, {0.0f, 0.0f, size_.x, size_.y}, visible)) return;
  if (!clips_.empty() && !Intersect(visible, clips_.back(), visible)) return;
  Cmd c;
  c.kind = Cmd::Kind::Fill;
  c.dst = dst;
  c.color = color;
  Push(c, nullptr);
}

void SdlPainter::DrawTexture(const TextureRef& texture, const Rect& dst, const DrawParams& params) {
  if (!texture || !texture->Sdl() || !texture->BelongsTo(*this)) return;
  if (params.tint.a <= 0.0f || dst.width == 0.0f || dst.height == 0.0f) return;
  Rect d = dst;
  bool flipX = params.flipX, flipY = params.flipY;
  // Negative sizes mirror, as negative scales do.
  if (d.width < 0) {
    d.x += d.width;
    d.width = -d.width;
    flipX = !flipX;
  }
  if (d.height < 0) {
    d.y += d.height;
    d.height = -d.height;
    flipY = !flipY;
  }
  Rect visible;
  const Rect bounds = Bounds(d, params.rotation, params.pivot);
  if (!Intersect(bounds, {0.0f, 0.0f, size_.x, size_.y}, visible)) return;
  if (!clips_.empty() && !Intersect(visible, clips_.back(), visible)) return;

  const float tw = float(texture->Width()), th = float(texture->Height());
  Cmd c;
  c.kind = Cmd::Kind::Texture;
  c.dst = d;
  c.color = params.tint;
  c.texture = texture.get();
  const int sx = int(std::lround(Clamp01(params.source.x) * tw)), sy = int(std::lround(Clamp01(params.source.y) * th));
  const int ex = int(std::lround(Clamp01(params.source.x + params.source.width) * tw));
  const int ey = int(std::lround(Clamp01(params.source.y + params.source.height) * th));
  c.source = {sx, sy, ex - sx, ey - sy};
  if (c.source.w <= 0 || c.source.h <= 0) return;
  c.angle = -params.rotation;
  c.center = {params.pivot.x * d.width, params.pivot.y * d.height};
  c.flip = (flipX ? SDL_FLIP_HORIZONTAL : 0) | (flipY ? SDL_FLIP_VERTICAL : 0);
  Push(c, &texture);
}

void SdlPainter::PushClip(const Rect& screen) {
  Rect r = screen;
  if (!clips_.empty()) Intersect(clips_.back(), screen, r);
  r.width = std::max(0.0f, r.width);
  r.height = std::max(0.0f, r.height);
  clips_.push_back(r);
}

void SdlPainter::PopClip() {
  if (!clips_.empty()) clips_.pop_back();
}

void SdlPainter::Replay(const std::vector<Cmd>& cmds, const SDL_Rect* within) {
  SDL_Renderer* r = renderer_;
  SDL_RenderSetClipRect(r, within);
  bool clipped = false;
  SDL_Rect clip{0, 0, 0, 0};
  // A clear ignores the clip rectangle: within a part, it is a fill of the part.
  auto clear = [r, within](Color color) {
    SDL_SetRenderDrawColor(r, Byte(color.r), Byte(color.g), Byte(color.b), Byte(color.a));
    if (within == nullptr) {
      SDL_RenderClear(r);
    } else {
      SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
      SDL_RenderFillRect(r, within);
    }
  };
  if (cmds.empty() || cmds.front().kind != Cmd::Kind::Clear) clear(Color{0.0f, 0.0f, 0.0f, 1.0f});
  for (const Cmd& c : cmds) {
    if (c.kind == Cmd::Kind::Clear) {
      clear(c.color);
      continue;
    }
    if (within != nullptr) {
      // Only what reaches the part, clipped to it.
      SDL_Rect touched = c.Touched();
      if (!SDL_IntersectRect(&touched, within, &touched)) continue;
      SDL_Rect part = *within;
      if (c.clipped && !SDL_IntersectRect(&c.clip, within, &part)) continue;
      if (!clipped || !SDL_RectEquals(&part, &clip)) {
        clipped = true;
        clip = part;
        SDL_RenderSetClipRect(r, &clip);
      }
    } else if (c.clipped != clipped || (c.clipped && !SDL_RectEquals(&c.clip, &clip))) {
      clipped = c.clipped;
      clip = c.clip;
      SDL_RenderSetClipRect(r, clipped ? &clip : nullptr);
    }
    // Unrotated rectangles get whole-pixel edges: the renderer truncates position and
    // size apart, which opened one-pixel seams between neighbouring board cells.
    const SDL_FRect dst = c.angle == 0.0f ? Snapped(c.dst) : SDL_FRect{c.dst.x, c.dst.y, c.dst.width, c.dst.height};
    if (c.kind == Cmd::Kind::Fill) {
      SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
      SDL_SetRenderDrawColor(r, Byte(c.color.r), Byte(c.color.g), Byte(c.color.b), Byte(c.color.a));
      SDL_RenderFillRectF(r, &dst);
      continue;
    }
    SDL_Texture* t = c.texture->Sdl();
    SDL_SetTextureColorMod(t, Byte(c.color.r), Byte(c.color.g), Byte(c.color.b));
    SDL_SetTextureAlphaMod(t, Byte(c.color.a));
    if (c.angle == 0.0f && c.flip == SDL_FLIP_NONE) {
      SDL_RenderCopyF(r, t, &c.source, &dst);
    } else {
      SDL_RenderCopyExF(r, t, &c.source, &dst, double(c.angle), &c.center, SDL_RendererFlip(c.flip));
    }
  }
  SDL_RenderSetClipRect(r, nullptr);
}

bool SdlPainter::ChangedPart(SDL_Rect& part) const {
  if (!keepsTarget_ || cmds_.size() != played_.size()) return false;
  bool any = false;
  for (std::size_t i = 0; i < cmds_.size(); ++i) {
    const Cmd& now = cmds_[i];
    const Cmd& before = played_[i];
    if (now == before) continue;
    if (now.kind == Cmd::Kind::Clear || before.kind == Cmd::Kind::Clear) return false;
    for (const SDL_Rect& touched : {now.Touched(), before.Touched()}) {
      if (touched.w <= 0 || touched.h <= 0) continue;
      if (any) {
        SDL_UnionRect(&part, &touched, &part);
      } else {
        part = touched;
        any = true;
      }
    }
  }
  // A scaled or turned picture cut by the part's edge is sampled from other
  // source pixels than when drawn whole: the part grows to take in all of each
  // such picture that reaches into it (fills and 1:1 copies cut exactly).
  const auto inside = [](const SDL_Rect& a, const SDL_Rect& b) {
    return a.x >= b.x && a.y >= b.y && a.x + a.w <= b.x + b.w && a.y + a.h <= b.y + b.h;
  };
  for (bool grew = any; grew;) {
    grew = false;
    for (const Cmd& c : cmds_) {
      if (c.CutsExactly()) continue;
      const SDL_Rect touched = c.Touched();
      if (touched.w <= 0 || touched.h <= 0 || !SDL_HasIntersection(&touched, &part) || inside(touched, part)) continue;
      SDL_UnionRect(&part, &touched, &part);
      grew = true;
    }
  }
  const SDL_Rect screen{0, 0, int(size_.x), int(size_.y)};
  if (!any || !SDL_IntersectRect(&part, &screen, &part)) return false;
  // Beyond half the screen one whole pass costs no more.
  return 2 * std::int64_t(part.w) * part.h < std::int64_t(screen.w) * screen.h;
}

bool SdlPainter::Play(bool force) {
  inFrame_ = false;
  if (!renderer_) return false;
  const bool same = !invalid_ && !force && cmds_ == played_;
  // The target still holds the last frame: only the part that changed is drawn again.
  SDL_Rect part{0, 0, 0, 0};
  const bool partial = !same && !invalid_ && !force && ChangedPart(part);
  std::swap(cmds_, played_);
  std::swap(refs_, playedRefs_);
  cmds_.clear();
  refs_.clear();
  if (same) return false;
  invalid_ = false;
  Replay(played_, partial ? &part : nullptr);
  if (partial) ++partialFrames_;
  ++playedFrames_;
  return true;
}

void SdlPainter::EndFrame() {
  lastPlayed_ = Play(false);
  if (lastPlayed_) Show();
}

int SdlPainter::DistinctTexturesDrawn() const {
  std::set<const Texture*> seen;
  for (const Cmd& c : played_) {
    if (c.kind == Cmd::Kind::Texture) seen.insert(c.texture);
  }
  return int(seen.size());
}

std::vector<std::string> SdlPainter::TexturesDrawn() const {
  std::vector<std::string> names;
  for (const Cmd& c : played_) {
    if (c.kind == Cmd::Kind::Texture) names.push_back(c.texture->Name());
  }
  return names;
}

SDL_Surface* SdlPainter::Capture() {
  if (!renderer_) return nullptr;
  // The window's back buffer is undefined after a present: draw the frame again.
  Replay(played_);
  const int w = int(size_.x), h = int(size_.y);
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!s) return nullptr;
  if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, s->pixels, s->pitch) != 0) {
    LogError(std::string("Could not read the frame: ") + SDL_GetError());
    SDL_FreeSurface(s);
    return nullptr;
  }
  return s;
}

bool SdlPainter::SavePng(const std::string& path) {
  render_detail::EnsureImage();
  SDL_Surface* s = Capture();
  if (!s) return false;
  const bool ok = IMG_SavePNG(s, path.c_str()) == 0;
  if (!ok) LogError("Could not write " + path + ": " + IMG_GetError());
  SDL_FreeSurface(s);
  return ok;
}

// --- window ------------------------------------------------------------------------

namespace {

// Without a graphics device GL is drawn by the processor anyway (Mesa's
// llvmpipe under a virtual display), at the cost of a shader compiler loaded
// into memory and into start-up; SDL's own software renderer draws this 2D
// game for less then. A render driver asked for by name (SDL_RENDER_DRIVER)
// is left to SDL.
bool GlWouldBeSoftware() {
#if defined(__linux__) && !defined(__ANDROID__)
  if (SDL_GetHint(SDL_HINT_RENDER_DRIVER) != nullptr) return false;
  std::error_code ec;
  for (const char* device : {"/dev/dri", "/dev/nvidia0", "/dev/nvidiactl"}) {
    if (std::filesystem::exists(device, ec)) return false;
  }
  return true;
#else
  return false;
#endif
}

}  // namespace

std::unique_ptr<WindowPainter> WindowPainter::Create(const WindowOptions& options) {
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0 && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    LogError(std::string("No video: ") + SDL_GetError());
    return nullptr;
  }
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  SDL_Window* window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        options.width, options.height, flags);
  if (!window) {
    LogError(std::string("Could not open the window: ") + SDL_GetError());
    return nullptr;
  }
  SDL_Renderer* renderer = nullptr;
  bool software = options.forceSoftware;
  if (!software && GlWouldBeSoftware()) {
    software = true;
    LogInfo("No graphics device: drawing with the software renderer");
  }
  if (!software) {
    Uint32 rflags = SDL_RENDERER_ACCELERATED | (options.vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
    renderer = SDL_CreateRenderer(window, -1, rflags);
    if (!renderer) LogWarning(std::string("No accelerated renderer (") + SDL_GetError() + "), drawing in software");
  }
  if (!renderer) {
    software = true;
    // Straight to the window system's surface, not through a GL texture: drawing in
    // software usually means GL is missing or slow.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | (options.vsync ? SDL_RENDERER_PRESENTVSYNC : 0));
  }
  if (!renderer) {
    LogError(std::string("No renderer: ") + SDL_GetError());
    SDL_DestroyWindow(window);
    return nullptr;
  }
  std::unique_ptr<WindowPainter> p(new WindowPainter());
  p->window_ = window;
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) == 0) {
    p->rendererName_ = info.name ? info.name : "";
    p->vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    p->software_ = software || (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    // The software renderer draws into the window's surface, which keeps the
    // frame after it is shown; a GPU's back buffer does not.
    p->keepsTarget_ = p->software_;
  }
  SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
  p->Attach(renderer);
  const char* driver = SDL_GetCurrentVideoDriver();
  LogInfo("Window " + std::to_string(options.width) + "x" + std::to_string(options.height) + " on " +
          (driver ? driver : "?") + ", renderer " + p->rendererName_ + (p->vsync_ ? ", vsync" : ", no vsync") + ", " +
          std::to_string(int(p->OutputSize().x)) + "x" + std::to_string(int(p->OutputSize().y)) + " pixels");
  return p;
}

WindowPainter::~WindowPainter() {
  Shutdown();
  if (window_) SDL_DestroyWindow(window_);
}

void WindowPainter::Show() { SDL_RenderPresent(Sdl()); }

void WindowPainter::ToggleFullscreen() {
  const bool full = IsFullscreen();
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  OnResized();
}

bool WindowPainter::IsFullscreen() const {
  return (SDL_GetWindowFlags(window_) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) != 0;
}

float WindowPainter::PixelRatio() const {
  int ww = 0, wh = 0;
  SDL_GetWindowSize(window_, &ww, &wh);
  return ww > 0 ? OutputSize().x / float(ww) : 1.0f;
}

void WindowPainter::OnResized() {
  RefreshSize();
  Invalidate();
}

// --- offscreen ---------------------------------------------------------------------

OffscreenPainter::OffscreenPainter(int width, int height) {
  surface_ = SDL_CreateRGBSurfaceWithFormat(0, std::max(1, width), std::max(1, height), 32, SDL_PIXELFORMAT_ARGB8888);
  if (!surface_) {
    LogError(std::string("No offscreen surface: ") + SDL_GetError());
    return;
  }
  SDL_Renderer* r = SDL_CreateSoftwareRenderer(surface_);
  if (!r) {
    LogError(std::string("No software renderer: ") + SDL_GetError());
    return;
  }
  SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
  Attach(r);
  keepsTarget_ = true;
}

OffscreenPainter::~OffscreenPainter() {
  Shutdown();
  if (surface_) SDL_FreeSurface(surface_);
}

Color OffscreenPainter::PixelAt(int x, int y) const {
  if (!surface_ || x < 0 || y < 0 || x >= surface_->w || y >= surface_->h) return Color::Clear();
  const auto* row = static_cast<const std::uint8_t*>(surface_->pixels) + y * surface_->pitch;
  const std::uint32_t v = reinterpret_cast<const std::uint32_t*>(row)[x];
  return {float((v >> 16) & 0xFF) / 255.0f, float((v >> 8) & 0xFF) / 255.0f, float(v & 0xFF) / 255.0f,
          float((v >> 24) & 0xFF) / 255.0f};
}

}  // namespace engine
