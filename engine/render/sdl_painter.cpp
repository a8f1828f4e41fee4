#include "engine/render/sdl_painter.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>
#include <unordered_map>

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

// Stretched pictures larger than a few screens (a zoom far in) get no sized
// copy: they are drawn stretched as they come.
constexpr std::int64_t kMaxCopyPixels = std::int64_t(2048) * 2048;
// Smaller stretched pictures cut by a redrawn part are drawn whole instead.
constexpr std::int64_t kCopyPixels = 64 * 64;

struct SdlPainter::Cmd {
  enum class Kind : std::uint8_t { Clear, Fill, Texture };
  Kind kind = Kind::Fill;
  bool clipped = false;
  SDL_Rect clip{0, 0, 0, 0};
  Rect dst{};
  Color color{};
  const Texture* texture = nullptr;
  SDL_Rect source{0, 0, 0, 0};
  // A picture still being rasterised: the share of it drawn, made `source`
  // once its size is known (as the frame is played).
  bool pending = false;
  Rect part{};
  float angle = 0.0f;  // SDL's: degrees clockwise
  SDL_FPoint center{0.0f, 0.0f};
  int flip = SDL_FLIP_NONE;
  // A small turned picture on a software target: its angle a multiple of a
  // fraction of a degree, drawn within `placed` from a copy turned once (or
  // turned there as drawn, when it has too many angles to keep copies of).
  bool turned = false;
  SDL_Rect placed{0, 0, 0, 0};
  int width = 0, height = 0;  // the turned picture's size in whole pixels
  // The picture already stretched (or turned) to how it is drawn, drawn pixel
  // for pixel instead of `texture`; not part of what the command draws.
  SDL_Texture* sized = nullptr;
  std::int64_t* sizedUse = nullptr;  // the last frame that drew that copy, in the copies' book
  // Where on the target what it draws is not fully clear (w < 0: not known):
  // a clear pixel changes nothing, so it touches nothing outside.
  SDL_Rect ink{0, 0, -1, -1};

  // Draws the same pixels: an unrotated rectangle is drawn snapped to whole
  // pixels (Replay), so a move within a pixel changes nothing on screen.
  bool operator==(const Cmd& o) const {
    if (kind != o.kind || clipped != o.clipped || (clipped && !SDL_RectEquals(&clip, &o.clip)) ||
        !SameBytes(color, o.color) || texture != o.texture || source.x != o.source.x || source.y != o.source.y ||
        source.w != o.source.w || source.h != o.source.h || angle != o.angle || center.x != o.center.x ||
        center.y != o.center.y || flip != o.flip || turned != o.turned) {
      return false;
    }
    // A turned copy lands on whole pixels, as an unrotated rectangle does.
    if (turned) return SDL_RectEquals(&placed, &o.placed) && width == o.width && height == o.height;
    if (angle != 0.0f) return dst == o.dst;
    const SDL_FRect a = Snapped(dst), b = Snapped(o.dst);
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
  }
  // A picture drawn unturned at another size than its source's: the software
  // renderer's scaled blit samples a cut one from other source pixels than a
  // whole one, so it is drawn from a copy stretched once to the drawn size.
  [[nodiscard]] bool Stretched() const {
    if (kind != Kind::Texture || angle != 0.0f || flip != SDL_FLIP_NONE) return false;
    const SDL_FRect d = Snapped(dst);
    return int(d.w) != source.w || int(d.h) != source.h;
  }
  // Drawn with a clip rectangle, it draws within it exactly the pixels it
  // draws there unclipped: a fill, a picture copied at its own size, or one
  // turned or mirrored (the software renderer scales and turns the whole
  // picture aside, then copies it pixel for pixel).
  [[nodiscard]] bool CutsExactly() const {
    if (kind == Kind::Fill) return true;
    if (kind != Kind::Texture) return false;
    return !Stretched() || sized != nullptr;
  }
  [[nodiscard]] bool TooLargeToCopy() const {
    const SDL_FRect d = Snapped(dst);
    return std::int64_t(d.w) * std::int64_t(d.h) > kMaxCopyPixels;
  }
  // On a software target a small picture is turned from a copy (the renderer
  // would turn it anew on every draw): its angle is rounded to a step that
  // moves its corners by at most half a pixel, so a tilting picture needs a
  // few dozen copies. Larger ones are turned as drawn.
  void TurnFromCopy() {
    const int w = int(std::lround(dst.width)), h = int(std::lround(dst.height));
    const float radius = 0.5f * std::sqrt(float(w) * float(w) + float(h) * float(h));
    if (w <= 0 || h <= 0 || radius > kMaxTurnedRadius) return;
    float step = 1.0f;  // degrees
    while (step > 0.125f && step * 3.14159265f / 180.0f * radius > 0.5f) step *= 0.5f;
    float turn = std::fmod(angle, 360.0f);
    if (turn < 0.0f) turn += 360.0f;
    turn = std::round(turn / step) * step;
    if (turn >= 360.0f) turn -= 360.0f;
    angle = turn;
    if (angle == 0.0f) return;  // drawn unturned
    const float rad = angle * 3.14159265f / 180.0f;
    const float cs = std::cos(rad), sn = std::sin(rad);
    // Room for the turned picture and the renderer's rounding; the margins
    // even, so the picture sits on whole pixels inside the copy.
    int bw = int(std::ceil(std::fabs(float(w) * cs) + std::fabs(float(h) * sn))) + 4;
    int bh = int(std::ceil(std::fabs(float(w) * sn) + std::fabs(float(h) * cs))) + 4;
    bw += (bw - w) & 1;
    bh += (bh - h) & 1;
    // The picture's middle turned about the pivot: the copy is centred there.
    const float px = dst.x + center.x, py = dst.y + center.y;
    const float mx = dst.x + dst.width * 0.5f - px, my = dst.y + dst.height * 0.5f - py;
    const float cx = px + mx * cs - my * sn, cy = py + mx * sn + my * cs;
    turned = true;
    width = w;
    height = h;
    placed = {int(std::lround(cx - float(bw) * 0.5f)), int(std::lround(cy - float(bh) * 0.5f)), bw, bh};
  }
  static constexpr float kMaxTurnedRadius = 128.0f;
  // The pixels it may touch, within its clip.
  [[nodiscard]] SDL_Rect Touched() const {
    if (ink.w < 0) return Reach();
    SDL_Rect e = ink;
    if (clipped && !SDL_IntersectRect(&e, &clip, &e)) return {e.x, e.y, 0, 0};
    return e;
  }
  // All it may cover, clear pixels too, within its clip.
  [[nodiscard]] SDL_Rect Reach() const {
    SDL_Rect e = turned ? placed : Extent(dst, angle, center);
    if (clipped) SDL_IntersectRect(&e, &clip, &e);
    return e;
  }
  // Points it at the inked part of `inked` (in the pixels of what it draws
  // from) placed where it draws.
  void Ink(const SDL_Rect& inked) {
    const SDL_FRect d = Snapped(dst);
    const int x = turned ? placed.x : int(d.x), y = turned ? placed.y : int(d.y);
    ink = {x + inked.x, y + inked.y, inked.w, inked.h};
  }
  // Drawn pixel for pixel from its art, it touches only where that is inked.
  void InkFrom(const Texture& art) {
    if (angle != 0.0f || flip != SDL_FLIP_NONE || Stretched()) return;
    SDL_Rect inked;
    if (!SDL_IntersectRect(&art.Inked(), &source, &inked)) inked = {source.x, source.y, 0, 0};
    Ink({inked.x - source.x, inked.y - source.y, inked.w, inked.h});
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

// --- sized copies -------------------------------------------------------------------

// Stretched pictures of a software target, each made once at the size it is
// drawn at. A copy lives while frames draw it and a while after (a scale pulse
// comes back to its sizes), within a budget of bytes.
class SdlPainter::Copies {
 public:
  explicit Copies(SDL_Renderer* renderer) : renderer_(renderer) {}
  ~Copies() {
    for (auto& [key, entry] : entries_) SDL_DestroyTexture(entry.copy);
  }
  Copies(const Copies&) = delete;
  Copies& operator=(const Copies&) = delete;

  // When a missing copy is made: never; when an earlier frame drew the
  // picture at that size (else this one is noted); or at once.
  enum class Make : std::uint8_t { No, IfSeen, Yes };

  // Points `c` at the copy it draws from (its picture stretched to the drawn
  // size, or turned), made when missing as `make` says; at none when too
  // large to keep or not made. Returns the copy.
  SDL_Texture* Take(const TextureRef& source, Cmd& c, std::int64_t frame, Make make) {
    c.sized = nullptr;
    c.sizedUse = nullptr;
    c.ink = {0, 0, -1, -1};
    const SDL_FRect d = Snapped(c.dst);
    const int w = c.turned ? c.placed.w : int(d.w), h = c.turned ? c.placed.h : int(d.h);
    if (w <= 0 || h <= 0 || std::int64_t(w) * h > kMaxCopyPixels) return nullptr;
    const int eighths = c.turned ? int(std::lround(c.angle * 8.0f)) : 0;
    const Key key{source.get(),
                  c.source.x,
                  c.source.y,
                  c.source.w,
                  c.source.h,
                  w,
                  h,
                  eighths,
                  c.turned ? c.width : 0,
                  c.turned ? c.height : 0,
                  c.flip};
    if (auto it = entries_.find(key); it != entries_.end()) {
      it->second.lastFrame = frame;
      c.sizedUse = &it->second.lastFrame;
      c.Ink(it->second.inked);
      return c.sized = it->second.copy;
    }
    if (make == Make::No) return nullptr;
    if (make == Make::IfSeen) {
      const auto [it, first] = seen_.try_emplace(key, frame);
      if (first || it->second >= frame) return nullptr;
      seen_.erase(it);
    }
    // A picture that keeps turning (or turns while it grows) would need a copy
    // a frame: past a tilt's worth of copies of its art it is turned as drawn.
    if (c.turned) {
      Turned& t = turnedOf_[source->Name()];
      if (frame < t.refusedUntil) return nullptr;
      if (t.live >= kMaxTurnedCopies) {
        t.refusedUntil = frame + kRefuseFrames;
        return nullptr;
      }
    }
    SDL_Rect inked{0, 0, w, h};
    SDL_Texture* copy = MakeCopy(source->Sdl(), c, w, h, inked);
    if (copy == nullptr) return nullptr;
    const std::size_t bytes = std::size_t(w) * std::size_t(h) * 4;
    Entry& entry = entries_.emplace(key, Entry{source, copy, frame, bytes, c.turned, inked}).first->second;
    bytes_ += bytes;
    if (c.turned) ++turnedOf_[source->Name()].live;
    c.sizedUse = &entry.lastFrame;
    c.Ink(inked);
    return c.sized = copy;
  }

  // Drops copies no frame drew for long, and the least recently drawn while
  // over budget. Before a frame takes its copies: it makes again what it needs.
  void Trim(std::int64_t frame) {
    if (bytes_ <= kBudgetBytes && frame % 30 != 0) return;
    // A zoom or a scale-in passes through many sizes once: their notes go.
    if (seen_.size() > kMaxSeen) seen_.clear();
    std::erase_if(seen_, [&](const auto& kv) { return kv.second + kKeepFrames < frame; });
    std::erase_if(entries_, [&](const auto& kv) {
      if (kv.second.lastFrame + kKeepFrames >= frame) return false;
      Drop(kv.second);
      return true;
    });
    // What the frame on screen drew stays: drawn stretched instead, a copied
    // picture would not match its pixels left on screen.
    while (bytes_ > kBudgetBytes) {
      auto oldest = entries_.end();
      for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->second.lastFrame + 1 < frame &&
            (oldest == entries_.end() || it->second.lastFrame < oldest->second.lastFrame))
          oldest = it;
      }
      if (oldest == entries_.end()) break;
      Drop(oldest->second);
      entries_.erase(oldest);
    }
  }

  [[nodiscard]] int Count() const { return int(entries_.size()); }
  [[nodiscard]] std::size_t Bytes() const { return bytes_; }
  // Copies dropped so far: a new copy may take a dropped one's address.
  [[nodiscard]] std::int64_t Drops() const { return drops_; }

 private:
  // Played frames a copy no frame drew is kept: longer than a slow tilt or
  // pulse takes to come back to an angle or size (ten seconds at 60 a second).
  static constexpr std::int64_t kKeepFrames = 600;
  static constexpr std::size_t kBudgetBytes = std::size_t(8) << 20;
  static constexpr int kMaxTurnedCopies = 48;
  static constexpr std::int64_t kRefuseFrames = 1800;
  static constexpr std::size_t kMaxSeen = 4096;

  struct Key {
    const Texture* texture;
    int x, y, w, h, width, height;
    int eighths, turnedW, turnedH, flip;  // a turned copy: the angle in eighths of a degree
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& k) const {
      std::size_t h = std::hash<const void*>()(k.texture);
      for (int v : {k.x, k.y, k.w, k.h, k.width, k.height, k.eighths, k.turnedW, k.turnedH, k.flip})
        h = h * 1000003u ^ std::size_t(unsigned(v));
      return h;
    }
  };
  struct Entry {
    TextureRef source;  // held, so its address names no other texture meanwhile
    SDL_Texture* copy = nullptr;
    std::int64_t lastFrame = 0;
    std::size_t bytes = 0;
    bool turned = false;
    SDL_Rect inked{0, 0, 0, 0};  // in the copy's pixels
  };

  void Drop(const Entry& e) {
    SDL_DestroyTexture(e.copy);
    bytes_ -= e.bytes;
    ++drops_;
    if (e.turned) {
      auto it = turnedOf_.find(e.source->Name());
      if (it != turnedOf_.end() && --it->second.live <= 0 && it->second.refusedUntil == 0) turnedOf_.erase(it);
    }
  }

  // `inked` is set to where the copy is not clear.
  SDL_Texture* MakeCopy(SDL_Texture* source, const Cmd& c, int w, int h, SDL_Rect& inked) {
    SDL_Texture* copy = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    if (copy == nullptr) return nullptr;
    SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
    SDL_ScaleMode scale = SDL_ScaleModeLinear;
    SDL_GetTextureBlendMode(source, &blend);
    SDL_GetTextureScaleMode(source, &scale);
    SDL_Texture* target = SDL_GetRenderTarget(renderer_);
    // The picture replaces the copy's pixels, colour and alpha as they are;
    // the rest of a turned copy stays clear.
    bool ok = SDL_SetRenderTarget(renderer_, copy) == 0;
    if (ok) {
      SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
      SDL_RenderClear(renderer_);
      SDL_SetTextureBlendMode(source, SDL_BLENDMODE_NONE);
      SDL_SetTextureColorMod(source, 255, 255, 255);
      SDL_SetTextureAlphaMod(source, 255);
      if (c.turned) {
        const SDL_FRect inner{float((w - c.width) / 2), float((h - c.height) / 2), float(c.width), float(c.height)};
        const SDL_FPoint middle{float(c.width) * 0.5f, float(c.height) * 0.5f};
        ok = SDL_RenderCopyExF(renderer_, source, &c.source, &inner, double(c.angle), &middle,
                               SDL_RendererFlip(c.flip)) == 0;
      } else {
        ok = SDL_RenderCopy(renderer_, source, &c.source, nullptr) == 0;
      }
      SDL_SetTextureBlendMode(source, blend);
      pixels_.resize(std::size_t(w) * std::size_t(h));
      if (ok && SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels_.data(), w * 4) == 0)
        inked = render_detail::InkedBox(pixels_.data(), w, h, w * 4);
    }
    SDL_SetRenderTarget(renderer_, target);
    if (!ok) {
      SDL_DestroyTexture(copy);
      return nullptr;
    }
    SDL_SetTextureBlendMode(copy, blend);
    SDL_SetTextureScaleMode(copy, scale);
    return copy;
  }

  SDL_Renderer* renderer_;
  std::unordered_map<Key, Entry, KeyHash> entries_;
  std::unordered_map<Key, std::int64_t, KeyHash> seen_;  // stretched without a copy: the first frame drawn so
  struct Turned {
    int live = 0;                   // copies
    std::int64_t refusedUntil = 0;  // the frame until which it is turned as drawn
  };
  std::unordered_map<std::string, Turned> turnedOf_;  // by art
  std::size_t bytes_ = 0;
  std::int64_t drops_ = 0;
  std::vector<std::uint32_t> pixels_;  // a copy read back, to find its ink
};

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
  FreeBackdrop();
  copies_.reset();
  Textures::Forget(*this);
  TextRenderer::Forget(*this);
  EndLife();
  SDL_DestroyRenderer(renderer_);
  renderer_ = nullptr;
}

void SdlPainter::RefreshSize() {
  int w = 0, h = 0;
  if (!renderer_ || SDL_GetRendererOutputSize(renderer_, &w, &h) != 0) return;
  if (float(w) != size_.x || float(h) != size_.y) {
    FreeBackdrop();  // made for the old size
  }
  size_ = {float(w), float(h)};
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

namespace {

// The share `part` (0..1) of a picture of tw x th texels, in texels.
SDL_Rect SourceTexels(const Rect& part, float tw, float th) {
  const int sx = int(std::lround(Clamp01(part.x) * tw)), sy = int(std::lround(Clamp01(part.y) * th));
  const int ex = int(std::lround(Clamp01(part.x + part.width) * tw));
  const int ey = int(std::lround(Clamp01(part.y + part.height) * th));
  return {sx, sy, ex - sx, ey - sy};
}

}  // namespace

void SdlPainter::SettlePending() {
  Textures::FinishPending(*this);
  if (!pendingCmds_) return;
  pendingCmds_ = false;
  // A picture that came out empty, or whose share is under a texel, is not
  // drawn. refs_ holds one reference per picture, in order: both go together.
  std::size_t keptCmds = 0, keptRefs = 0, ref = 0;
  for (Cmd& c : cmds_) {
    bool drop = false;
    if (c.pending) {
      c.pending = false;
      drop = !c.texture->Sdl();
      if (!drop) {
        c.source = SourceTexels(c.part, float(c.texture->Width()), float(c.texture->Height()));
        drop = c.source.w <= 0 || c.source.h <= 0;
        if (!drop) c.InkFrom(*c.texture);
      }
    }
    if (c.kind == Cmd::Kind::Texture) {
      if (!drop) {
        if (keptRefs != ref) refs_[keptRefs] = std::move(refs_[ref]);
        ++keptRefs;
      }
      ++ref;
    }
    if (!drop) cmds_[keptCmds++] = c;
  }
  cmds_.resize(keptCmds);
  refs_.resize(keptRefs);
}

void SdlPainter::DrawTexture(const TextureRef& texture, const Rect& dst, const DrawParams& params) {
  if (!texture || texture->Empty() || !texture->BelongsTo(*this)) return;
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

  Cmd c;
  c.kind = Cmd::Kind::Texture;
  c.dst = d;
  c.color = params.tint;
  c.texture = texture.get();
  if (texture->Pending()) {
    // Its pixels come from a worker meanwhile: asking for its size would wait.
    c.pending = true;
    c.part = params.source;
    pendingCmds_ = true;
  } else {
    c.source = SourceTexels(params.source, float(texture->Width()), float(texture->Height()));
    if (c.source.w <= 0 || c.source.h <= 0) return;
  }
  c.angle = -params.rotation;
  c.center = {params.pivot.x * d.width, params.pivot.y * d.height};
  c.flip = (flipX ? SDL_FLIP_HORIZONTAL : 0) | (flipY ? SDL_FLIP_VERTICAL : 0);
  if (keepsTarget_ && c.angle != 0.0f) c.TurnFromCopy();
  if (!c.pending) c.InkFrom(*texture);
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

void SdlPainter::Replay(const std::vector<Cmd>& cmds, const SDL_Rect* within, SDL_Texture* backdrop, std::size_t from) {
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
  if (backdrop != nullptr) {
    SDL_RenderCopy(r, backdrop, within, within);
  } else {
    from = 0;
    if (cmds.empty() || cmds.front().kind != Cmd::Kind::Clear) clear(Color{0.0f, 0.0f, 0.0f, 1.0f});
  }
  for (std::size_t i = from; i < cmds.size(); ++i) {
    const Cmd& c = cmds[i];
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
    SDL_Texture* t = c.sized != nullptr ? c.sized : c.texture->Sdl();
    SDL_SetTextureColorMod(t, Byte(c.color.r), Byte(c.color.g), Byte(c.color.b));
    SDL_SetTextureAlphaMod(t, Byte(c.color.a));
    if (c.turned && c.sized != nullptr) {
      SDL_RenderCopy(r, t, nullptr, &c.placed);
    } else if (c.turned) {
      // Turned as the copy would have been, in its place.
      const SDL_FRect inner{float(c.placed.x + (c.placed.w - c.width) / 2),
                            float(c.placed.y + (c.placed.h - c.height) / 2), float(c.width), float(c.height)};
      const SDL_FPoint middle{float(c.width) * 0.5f, float(c.height) * 0.5f};
      SDL_RenderCopyExF(r, t, &c.source, &inner, double(c.angle), &middle, SDL_RendererFlip(c.flip));
    } else if (c.sized != nullptr) {
      SDL_RenderCopyF(r, t, nullptr, &dst);
    } else if (c.angle == 0.0f && c.flip == SDL_FLIP_NONE) {
      SDL_RenderCopyF(r, t, &c.source, &dst);
    } else {
      SDL_RenderCopyExF(r, t, &c.source, &dst, double(c.angle), &c.center, SDL_RendererFlip(c.flip));
    }
  }
  SDL_RenderSetClipRect(r, nullptr);
}

namespace {

[[nodiscard]] std::int64_t Area(const SDL_Rect& r) { return std::int64_t(r.w) * r.h; }

[[nodiscard]] SDL_Rect Union(const SDL_Rect& a, const SDL_Rect& b) {
  SDL_Rect u;
  SDL_UnionRect(&a, &b, &u);
  return u;
}

[[nodiscard]] bool Inside(const SDL_Rect& a, const SDL_Rect& b) {
  return a.x >= b.x && a.y >= b.y && a.x + a.w <= b.x + b.w && a.y + a.h <= b.y + b.h;
}

// Joins rectangles whose union costs little more to draw than both apart (a
// pass over the frame's commands has a cost of its own), and the closest ones
// while there are more than a frame should make passes for.
void Coalesce(std::vector<SDL_Rect>& rects) {
  constexpr std::size_t kMaxParts = 12;
  constexpr std::int64_t kPassPixels = 64 * 64;
  for (bool joined = true; joined;) {
    joined = false;
    for (std::size_t i = 0; i < rects.size() && !joined; ++i) {
      for (std::size_t j = i + 1; j < rects.size(); ++j) {
        const SDL_Rect u = Union(rects[i], rects[j]);
        if (Area(u) <= Area(rects[i]) + Area(rects[j]) + kPassPixels) {
          rects[i] = u;
          rects.erase(rects.begin() + std::ptrdiff_t(j));
          joined = true;
          break;
        }
      }
    }
  }
  while (rects.size() > kMaxParts) {
    std::size_t bi = 0, bj = 1;
    std::int64_t best = INT64_MAX;
    for (std::size_t i = 0; i < rects.size(); ++i) {
      for (std::size_t j = i + 1; j < rects.size(); ++j) {
        const std::int64_t growth = Area(Union(rects[i], rects[j])) - Area(rects[i]) - Area(rects[j]);
        if (growth < best) {
          best = growth;
          bi = i;
          bj = j;
        }
      }
    }
    rects[bi] = Union(rects[bi], rects[bj]);
    rects.erase(rects.begin() + std::ptrdiff_t(bj));
  }
}

}  // namespace

bool SdlPainter::ChangedParts(std::vector<SDL_Rect>& parts, std::size_t kept) {
  parts.clear();
  const SDL_Rect screen{0, 0, int(size_.x), int(size_.y)};
  changedPixels_ = Area(screen);
  if (cmds_.size() != played_.size()) return false;
  for (std::size_t i = 0; i < cmds_.size(); ++i) {
    const Cmd& now = cmds_[i];
    const Cmd& before = played_[i];
    if (now == before) continue;
    if (now.kind == Cmd::Kind::Clear || before.kind == Cmd::Kind::Clear) return false;
    for (const SDL_Rect& touched : {now.Touched(), before.Touched()}) {
      SDL_Rect visible;
      if (SDL_IntersectRect(&touched, &screen, &visible)) parts.push_back(visible);
    }
  }
  if (parts.empty()) return false;
  Coalesce(parts);
  changedPixels_ = 0;
  for (const SDL_Rect& part : parts) changedPixels_ += Area(part);
  if (!keepsTarget_) return false;
  // A picture that does not cut exactly (stretched, with no copy) is drawn
  // whole: a part it reaches into grows to take all of it in. A large one
  // (the background, a glow) gets a copy to be cut from instead; this once it
  // is drawn whole from it, as what is on screen of it was drawn stretched.
  // The backdrop holds the first `kept` drawn whole: they are not drawn again.
  const std::int64_t frame = playedFrames_;
  // A stretched picture a part reaches, drawn at this size in an earlier
  // frame too (a glow pulsing, a picture moving), gets a copy at that size:
  // drawn from it, it costs less and cuts exactly. This once it is drawn whole.
  if (copies_) {
    bool added = false;
    std::size_t ref = 0;
    for (std::size_t i = 0; i < cmds_.size(); ++i) {
      Cmd& c = cmds_[i];
      if (c.kind != Cmd::Kind::Texture) continue;
      const TextureRef& texture = refs_[ref++];
      if (i < kept || c.sized != nullptr || !c.Stretched() || c.TooLargeToCopy()) continue;
      SDL_Rect touched = c.Reach();
      if (!SDL_IntersectRect(&touched, &screen, &touched)) continue;
      bool reached = false, inside = false;
      for (const SDL_Rect& part : parts) {
        reached = reached || SDL_HasIntersection(&touched, &part);
        inside = inside || Inside(touched, part);
      }
      if (!reached || copies_->Take(texture, c, frame, Copies::Make::IfSeen) == nullptr) continue;
      if (!inside) {
        parts.push_back(touched);
        added = true;
      }
    }
    if (added) Coalesce(parts);
  }
  for (bool grew = true; grew;) {
    grew = false;
    std::size_t ref = 0;
    for (std::size_t i = 0; i < cmds_.size(); ++i) {
      Cmd& c = cmds_[i];
      const TextureRef* texture = c.kind == Cmd::Kind::Texture ? &refs_[ref++] : nullptr;
      if (i < kept || c.CutsExactly()) continue;
      SDL_Rect touched = c.Reach();
      if (!SDL_IntersectRect(&touched, &screen, &touched)) continue;
      SDL_Rect* cut = nullptr;
      for (SDL_Rect& part : parts) {
        if (SDL_HasIntersection(&touched, &part) && !Inside(touched, part)) {
          cut = &part;
          break;
        }
      }
      if (cut == nullptr) continue;
      grew = true;
      // One that grows or shrinks (a popup scaling in) would need a copy a frame.
      const SDL_FRect now = Snapped(c.dst), before = Snapped(played_[i].dst);
      const bool sameSize = played_[i].texture == c.texture && now.w == before.w && now.h == before.h;
      if (texture != nullptr && copies_ && sameSize && Area(touched) >= kCopyPixels && !c.TooLargeToCopy() &&
          copies_->Take(*texture, c, frame, Copies::Make::Yes) != nullptr) {
        parts.push_back(touched);
      } else {
        *cut = Union(*cut, touched);
      }
    }
    if (grew) Coalesce(parts);
  }
  std::int64_t area = 0;
  for (const SDL_Rect& part : parts) area += Area(part);
  // Beyond half the screen one whole pass costs no more.
  return 2 * area < Area(screen);
}

void SdlPainter::TakeCopies() {
  if (!keepsTarget_) return;
  if (!copies_) copies_ = std::make_unique<Copies>(renderer_);
  copies_->Trim(playedFrames_);
  const std::int64_t frame = playedFrames_;
  std::size_t ref = 0;
  for (std::size_t i = 0; i < cmds_.size(); ++i) {
    Cmd& c = cmds_[i];
    if (c.kind != Cmd::Kind::Texture) continue;
    const TextureRef& texture = refs_[ref++];
    if (!c.turned && !c.Stretched()) continue;
    // Drawn as in the last frame, it draws as it did: from the same copy
    // (which Trim keeps, as that frame drew it), or stretched, as what is on
    // screen of it was (ChangedParts gives it a copy and draws it whole).
    if (i < played_.size() && c == played_[i]) {
      c.sized = played_[i].sized;
      c.sizedUse = played_[i].sizedUse;
      c.ink = played_[i].ink;
      if (c.sizedUse != nullptr) *c.sizedUse = frame;
      continue;
    }
    // Without a copy a turned picture is turned in its place, as exactly.
    copies_->Take(texture, c, frame, c.turned ? Copies::Make::Yes : Copies::Make::No);
  }
}

bool SdlPainter::Play(bool force) {
  inFrame_ = false;
  if (!renderer_) return false;
  SettlePending();
  const bool same = !invalid_ && !force && cmds_ == played_;
  if (same) {
    cmds_.clear();
    refs_.clear();
    return false;
  }
  // The target still holds the last frame: only the parts that changed are drawn again.
  const SDL_Rect screen{0, 0, int(size_.x), int(size_.y)};
  changedPixels_ = Area(screen);
  TakeCopies();
  const std::size_t kept = BackdropFits();
  if (kept == 0) DropBackdrop();
  const bool partial = !invalid_ && !force && ChangedParts(parts_, kept);
  if (!partial) parts_.assign(1, screen);
  std::size_t unchanged = 0;
  for (const std::size_t n = std::min(cmds_.size(), played_.size());
       unchanged < n && cmds_[unchanged] == played_[unchanged] && cmds_[unchanged].sized == played_[unchanged].sized;)
    ++unchanged;
  std::swap(cmds_, played_);
  std::swap(refs_, playedRefs_);
  cmds_.clear();
  refs_.clear();
  invalid_ = false;
  SDL_Texture* backdrop = kept > 0 ? backdrop_ : nullptr;
  if (partial) {
    for (const SDL_Rect& part : parts_) {
      Replay(played_, &part, backdrop, kept);
      pixelsDrawn_ += Area(part);
    }
    ++partialFrames_;
  } else {
    Replay(played_, nullptr, backdrop, kept);
    pixelsDrawn_ += std::int64_t(size_.x) * std::int64_t(size_.y);
  }
  ++playedFrames_;
  KeepBackdrop(unchanged);
  return true;
}

std::size_t SdlPainter::BackdropFits() const {
  const std::size_t n = backdropCmds_.size();
  if (n == 0 || backdrop_ == nullptr || n > cmds_.size()) return 0;
  if (copies_ && copies_->Drops() != backdropCopyDrops_) return 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (!(cmds_[i] == backdropCmds_[i]) || cmds_[i].sized != backdropCmds_[i].sized) return 0;
  }
  return n;
}

void SdlPainter::KeepBackdrop(std::size_t unchanged) {
  // Played frames whose bottom must stay the same before it is kept: a
  // backdrop costs a whole drawing of that bottom.
  constexpr int kSteadyFrames = 10;
  if (!keepsTarget_ || targetFormat_ == 0) return;
  unchangedMin_ = unchangedFrames_ == 0 ? unchanged : std::min(unchangedMin_, unchanged);
  if (++unchangedFrames_ < kSteadyFrames) return;
  const std::size_t n = std::min(unchangedMin_, played_.size());
  unchangedFrames_ = 0;
  if (n <= backdropCmds_.size()) return;
  std::size_t pictures = 0;
  for (std::size_t i = 0; i < n; ++i) pictures += played_[i].kind == Cmd::Kind::Texture ? 1 : 0;
  if (pictures == 0) return;  // a clear or a few fills: as cheap to draw again
  if (backdrop_ == nullptr) {
    backdrop_ = SDL_CreateTexture(renderer_, targetFormat_, SDL_TEXTUREACCESS_TARGET, int(size_.x), int(size_.y));
    if (backdrop_ == nullptr) {
      targetFormat_ = 0;  // not offered: do without
      return;
    }
    SDL_SetTextureBlendMode(backdrop_, SDL_BLENDMODE_NONE);
  }
  SDL_Texture* target = SDL_GetRenderTarget(renderer_);
  if (SDL_SetRenderTarget(renderer_, backdrop_) != 0) {
    DropBackdrop();
    return;
  }
  backdropCmds_.assign(played_.begin(), played_.begin() + std::ptrdiff_t(n));
  backdropRefs_.assign(playedRefs_.begin(), playedRefs_.begin() + std::ptrdiff_t(pictures));
  Replay(backdropCmds_);
  SDL_SetRenderTarget(renderer_, target);
  backdropCopyDrops_ = copies_ ? copies_->Drops() : 0;
}

void SdlPainter::DropBackdrop() {
  backdropCmds_.clear();
  backdropRefs_.clear();
}

void SdlPainter::FreeBackdrop() {
  DropBackdrop();
  if (backdrop_) SDL_DestroyTexture(backdrop_);
  backdrop_ = nullptr;
}

const std::vector<SDL_Rect>& SdlPainter::LastParts() const { return parts_; }

int SdlPainter::BackdropCommands() const { return int(backdropCmds_.size()); }

int SdlPainter::SizedCopies() const { return copies_ ? copies_->Count() : 0; }

std::size_t SdlPainter::SizedCopyBytes() const { return copies_ ? copies_->Bytes() : 0; }

void SdlPainter::EndFrame() {
  lastPlayed_ = Play(false);
  if (lastPlayed_) Show(parts_);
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
  if (p->keepsTarget_) {
    // The software renderer draws into the window's surface.
    if (const SDL_Surface* surface = SDL_GetWindowSurface(window)) p->targetFormat_ = surface->format->format;
  }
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

void WindowPainter::Show(const std::vector<SDL_Rect>& parts) {
  const bool whole = parts.empty() || (parts.size() == 1 && parts[0].x == 0 && parts[0].y == 0 &&
                                       parts[0].w >= int(OutputSize().x) && parts[0].h >= int(OutputSize().y));
  // The software renderer draws into the window's surface: only what changed
  // goes to the window system (a whole window is 2 MB a frame otherwise).
  if (software_ && !whole && SDL_RenderFlush(Sdl()) == 0 &&
      SDL_UpdateWindowSurfaceRects(window_, parts.data(), int(parts.size())) == 0) {
    return;
  }
  SDL_RenderPresent(Sdl());
}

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
  targetFormat_ = surface_->format->format;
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
