#include "engine/render/texture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <unordered_map>

#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/render/sdl_support.h"
#include "engine/render/svg_size.h"

namespace engine {

// --- Texture -------------------------------------------------------------------------

Texture::Texture(SDL_Texture* texture, int width, int height, std::string name)
    : Texture(texture, width, height, std::move(name), Painter::Current()) {}

Texture::Texture(SDL_Texture* texture, int width, int height, std::string name, const Painter* owner)
    : texture_(texture), width_(width), height_(height), name_(std::move(name)) {
  if (owner) {
    owner_ = owner->Life();
    ownerPainter_ = owner;
    hasOwner_ = true;
  }
}

Texture::~Texture() {
  // Without a known owner the texture is ours to free; with one, only while the
  // owner's renderer (which frees all its textures) is still there.
  if (texture_ && (!hasOwner_ || !owner_.expired())) SDL_DestroyTexture(texture_);
}

bool Texture::BelongsTo(const Painter& painter) const {
  // A new painter may reuse a dead one's address: the expired life tells them apart.
  return !hasOwner_ || (ownerPainter_ == &painter && !owner_.expired());
}

// --- art information -------------------------------------------------------------

namespace {

struct ArtInfo {
  bool exists = false;
  bool svg = false;
  Vec2 size{};  // natural size
  std::string file;
};

bool EndsWith(std::string_view s, std::string_view suffix) {
  if (s.size() < suffix.size()) return false;
  for (std::size_t i = 0; i < suffix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(s[s.size() - suffix.size() + i])) != suffix[i]) return false;
  }
  return true;
}

std::map<std::string, ArtInfo, std::less<>>& InfoCache() {
  static std::map<std::string, ArtInfo, std::less<>> cache;
  return cache;
}

const ArtInfo& Info(std::string_view artPath) {
  auto& cache = InfoCache();
  if (auto it = cache.find(artPath); it != cache.end()) return it->second;
  ArtInfo info;
  if (auto file = Resources::Resolve(artPath)) {
    info.file = file->string();
    info.svg = EndsWith(artPath, ".svg");
    if (info.svg) {
      std::ifstream in(*file, std::ios::binary);
      std::string head(8192, '\0');
      in.read(head.data(), std::streamsize(head.size()));
      head.resize(std::size_t(in.gcount()));
      info.size = svg::Size(head);
      info.exists = info.size.x > 0.0f && info.size.y > 0.0f;
      if (!info.exists) LogWarning("Art has no usable size (width/height or viewBox): " + std::string(artPath));
    } else {
      render_detail::EnsureImage();
      if (SDL_Surface* s = IMG_Load(info.file.c_str())) {
        info.size = {float(s->w), float(s->h)};
        info.exists = true;
        SDL_FreeSurface(s);
      } else {
        LogWarning("Art could not be read: " + std::string(artPath) + " (" + IMG_GetError() + ")");
      }
    }
  } else if (!artPath.empty()) {
    LogWarning("Missing art: " + std::string(artPath));
  }
  return cache.emplace(std::string(artPath), std::move(info)).first->second;
}

// --- cache ---------------------------------------------------------------------------

struct Entry {
  TextureRef texture;
  std::int64_t lastUse = 0;
};

struct PainterCache {
  std::unordered_map<std::string, Entry> entries;
};

struct Cache {
  std::map<const Painter*, PainterCache> byPainter;
  std::int64_t tick = 0;
  int loads = 0;
};

Cache& TheCache() {
  static Cache c;
  return c;
}

constexpr int kMaxSide = 4096;
constexpr int kBucketsPerOctave = 8;

void PrepareTexture(SDL_Texture* t) {
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
}

TextureRef MakeTexture(Painter& painter, SDL_Surface* surface, std::string name) {
  if (!surface || !painter.Sdl()) return nullptr;
  SDL_Texture* t = SDL_CreateTextureFromSurface(painter.Sdl(), surface);
  if (!t) {
    LogError("Texture could not be made for " + name + ": " + SDL_GetError());
    return nullptr;
  }
  PrepareTexture(t);
  return std::make_shared<Texture>(t, surface->w, surface->h, std::move(name), &painter);
}

SDL_Surface* PlaceholderSurface() {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 16, 16, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!s) return nullptr;
  auto* px = static_cast<std::uint32_t*>(s->pixels);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      const bool dark = ((x / 4) + (y / 4)) % 2 == 1;
      px[y * (s->pitch / 4) + x] = dark ? 0xFF200020u : 0xFFFF00FFu;
    }
  }
  return s;
}

SDL_Surface* RasteriseSvg(const ArtInfo& info, int width, int height) {
  std::ifstream in(info.file, std::ios::binary);
  std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (data.empty()) return nullptr;
  SDL_RWops* rw = SDL_RWFromConstMem(data.data(), int(data.size()));
  if (!rw) return nullptr;
  SDL_Surface* s = IMG_LoadSizedSVG_RW(rw, width, height);
  SDL_RWclose(rw);
  return s;
}

}  // namespace

TextureRef Textures::Get(std::string_view artPath, int pixelWidth, int pixelHeight) {
  Painter* p = Painter::Current();
  return p ? Get(*p, artPath, pixelWidth, pixelHeight) : nullptr;
}

TextureRef Textures::Get(Painter& painter, std::string_view artPath, int pixelWidth, int pixelHeight) {
  if (!painter.Sdl()) return nullptr;
  Cache& cache = TheCache();
  const ArtInfo& info = Info(artPath);

  std::string key(artPath);
  int rw = 0, rh = 0;
  if (!info.exists) {
    key += "#missing";
  } else if (info.svg) {
    // Bucket the scale so nearby sizes share one rasterisation; round up so the
    // art is only ever scaled down when drawn.
    const float want = std::max({float(pixelWidth) / info.size.x, float(pixelHeight) / info.size.y, 1e-3f});
    int bucket = int(std::ceil(std::log2(want) * kBucketsPerOctave - 1e-3f));
    float scale = std::exp2(float(bucket) / kBucketsPerOctave);
    const float maxScale = float(kMaxSide) / std::max(info.size.x, info.size.y);
    if (scale > maxScale) {
      scale = maxScale;
      bucket = 1 << 20;
    }
    rw = std::max(1, int(std::lround(info.size.x * scale)));
    rh = std::max(1, int(std::lround(info.size.y * scale)));
    key += '#';
    key += std::to_string(bucket);
  }

  PainterCache& pc = cache.byPainter[&painter];
  if (auto it = pc.entries.find(key); it != pc.entries.end()) {
    it->second.lastUse = cache.tick;
    return it->second.texture;
  }

  SDL_Surface* surface = nullptr;
  bool placeholder = false;
  if (info.exists) {
    render_detail::EnsureImage();
    surface = info.svg ? RasteriseSvg(info, rw, rh) : IMG_Load(info.file.c_str());
    ++cache.loads;
    if (!surface) LogWarning("Art could not be rasterised: " + std::string(artPath) + " (" + IMG_GetError() + ")");
  }
  if (!surface) {
    surface = PlaceholderSurface();
    placeholder = true;
  }
  TextureRef t = MakeTexture(painter, surface, std::string(artPath));
  if (surface) SDL_FreeSurface(surface);
  if (!t) return nullptr;
  t->placeholder_ = placeholder;
  if (placeholder) SDL_SetTextureScaleMode(t->Sdl(), SDL_ScaleModeNearest);  // a crisp checker
  pc.entries.emplace(std::move(key), Entry{t, cache.tick});
  return t;
}

float Textures::Aspect(std::string_view artPath) {
  const ArtInfo& info = Info(artPath);
  return info.exists ? info.size.x / info.size.y : 1.0f;
}

Vec2 Textures::NaturalSize(std::string_view artPath) {
  const ArtInfo& info = Info(artPath);
  return info.exists ? info.size : Vec2{};
}

bool Textures::Exists(std::string_view artPath) { return Info(artPath).exists; }

TextureRef Textures::White(Painter& painter) {
  if (!painter.Sdl()) return nullptr;
  PainterCache& pc = TheCache().byPainter[&painter];
  static const std::string key = "#white";
  if (auto it = pc.entries.find(key); it != pc.entries.end()) return it->second.texture;
  // Not 1 x 1: SDL's clipped, scaled blits round a single texel away.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!s) return nullptr;
  SDL_FillRect(s, nullptr, 0xFFFFFFFFu);
  TextureRef t = MakeTexture(painter, s, "white");
  SDL_FreeSurface(s);
  // Kept for the painter's whole life: Trim never sees a recent-enough tick to drop it.
  if (t) pc.entries.emplace(key, Entry{t, std::int64_t(1) << 62});
  return t;
}

TextureRef Textures::FromSurface(Painter& painter, SDL_Surface* surface, std::string name) {
  return MakeTexture(painter, surface, std::move(name));
}

void Textures::Clear() {
  Cache& c = TheCache();
  c.byPainter.clear();
  InfoCache().clear();
}

void Textures::Forget(const Painter& painter) { TheCache().byPainter.erase(&painter); }

void Textures::Trim() {
  Cache& c = TheCache();
  ++c.tick;
  constexpr std::int64_t kKeepTicks = 600;  // ten seconds at 60 frames per second
  if (c.tick % 120 != 0) return;
  for (auto& [painter, pc] : c.byPainter) {
    std::erase_if(pc.entries, [&](const auto& kv) {
      return kv.second.texture.use_count() == 1 && c.tick - kv.second.lastUse > kKeepTicks;
    });
  }
}

int Textures::LoadCount() { return TheCache().loads; }

}  // namespace engine
