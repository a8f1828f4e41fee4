#include "engine/render/texture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/render/sdl_support.h"
#include "engine/render/svg_size.h"

namespace engine {

// --- Texture -------------------------------------------------------------------------

Texture::Texture(SDL_Texture* texture, int width, int height, std::string name)
    : Texture(texture, width, height, std::move(name), Painter::Current()) {}

Texture::Texture(SDL_Texture* texture, int width, int height, std::string name, const Painter* owner)
    : texture_(texture), width_(width), height_(height), name_(std::move(name)), inked_{0, 0, width, height} {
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

namespace render_detail {

SDL_Rect InkedBox(const void* pixels, int w, int h, int pitch) {
  int x0 = w, y0 = h, x1 = -1, y1 = -1;
  for (int y = 0; y < h; ++y) {
    const auto* row =
        reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(pixels) + std::ptrdiff_t(y) * pitch);
    int first = 0;
    while (first < w && (row[first] >> 24) == 0) ++first;
    if (first == w) continue;
    int last = w - 1;
    while ((row[last] >> 24) == 0) --last;
    x0 = std::min(x0, first);
    x1 = std::max(x1, last);
    y0 = std::min(y0, y);
    y1 = y;
  }
  if (x1 < 0) return {0, 0, 0, 0};
  return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

}  // namespace render_detail

namespace {

// Where a picture's pixels are not clear, read from the surface it is made of.
SDL_Rect InkedOf(SDL_Surface* surface) {
  const SDL_Rect all{0, 0, surface->w, surface->h};
  if (surface->format->BytesPerPixel != 4 || surface->format->Amask == 0 || SDL_HasColorKey(surface)) return all;
  SDL_Surface* argb = surface->format->format == SDL_PIXELFORMAT_ARGB8888
                          ? surface
                          : SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
  if (argb == nullptr) return all;
  SDL_Rect inked = all;
  if (SDL_LockSurface(argb) == 0) {
    inked = render_detail::InkedBox(argb->pixels, argb->w, argb->h, argb->pitch);
    SDL_UnlockSurface(argb);
  }
  if (argb != surface) SDL_FreeSurface(argb);
  return inked;
}

}  // namespace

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
  std::vector<TextureRef> pending;  // handed out while still being rasterised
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

SDL_Texture* CreateTexture(const Painter& painter, SDL_Surface* surface, const std::string& name) {
  SDL_Texture* t = SDL_CreateTextureFromSurface(painter.Sdl(), surface);
  if (!t) {
    LogError("Texture could not be made for " + name + ": " + SDL_GetError());
    return nullptr;
  }
  PrepareTexture(t);
  return t;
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

}  // namespace

// --- rasterising off the game's thread -------------------------------------------------

namespace render_detail {

// One SVG to rasterise at a size. Only the pool's lock guards `state`; the
// rest is written by whoever runs it and read after it is done.
struct RasterJob {
  enum class State : std::uint8_t { Queued, Running, Done };
  std::string file;
  int width = 0;
  int height = 0;
  State state = State::Queued;
  SDL_Surface* surface = nullptr;
  std::string error;

  RasterJob(std::string f, int w, int h) : file(std::move(f)), width(w), height(h) {}
  RasterJob(const RasterJob&) = delete;
  RasterJob& operator=(const RasterJob&) = delete;
  ~RasterJob() {
    if (surface) SDL_FreeSurface(surface);
  }

  // Parsing and rasterising touch only this job's own buffers and surface,
  // and SDL keeps its error text per thread.
  void Run() {
    SDL_RWops* rw = SDL_RWFromFile(file.c_str(), "rb");
    surface = rw ? IMG_LoadSizedSVG_RW(rw, width, height) : nullptr;
    if (rw) SDL_RWclose(rw);
    if (!surface) error = IMG_GetError();
  }
};

namespace {

// A few workers, started on first use; they sleep while there is nothing to do.
// Whoever needs a job that no worker took yet runs it itself.
class RasterPool {
 public:
  static RasterPool& Instance() {
    static RasterPool pool;
    return pool;
  }
  RasterPool(const RasterPool&) = delete;
  RasterPool& operator=(const RasterPool&) = delete;

  void Add(std::shared_ptr<RasterJob> job) {
    {
      std::lock_guard lock(mutex_);
      if (threads_.empty()) Start();
      queue_.push_back(std::move(job));
    }
    work_.notify_one();
  }

  // Runs `job` here when nobody has started it, else waits for it to be done.
  void Finish(RasterJob& job) {
    std::unique_lock lock(mutex_);
    if (job.state == RasterJob::State::Queued) {
      RunLocked(job, lock);
      return;
    }
    done_.wait(lock, [&] { return job.state == RasterJob::State::Done; });
  }

  // Runs queued jobs on this thread until none is left to start.
  void Help() {
    std::unique_lock lock(mutex_);
    while (!queue_.empty()) {
      std::shared_ptr<RasterJob> job = std::move(queue_.front());
      queue_.pop_front();
      if (job->state == RasterJob::State::Queued) RunLocked(*job, lock);
    }
  }

 private:
  RasterPool() = default;
  ~RasterPool() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
      queue_.clear();
    }
    work_.notify_all();
    for (std::thread& t : threads_) t.join();
  }

  void Start() {
    // Leaves a core to the game's thread, which also rasterises while it waits;
    // a few are enough for one frame's art.
    const int cores = int(std::thread::hardware_concurrency());
    const int workers = std::clamp(cores - 1, 1, 3);
    for (int i = 0; i < workers; ++i) threads_.emplace_back([this] { Work(); });
  }

  void Work() {
    std::unique_lock lock(mutex_);
    for (;;) {
      work_.wait(lock, [&] { return stop_ || !queue_.empty(); });
      if (stop_) {
        // SDL frees what it keeps per thread (its error text) only for threads it made.
        lock.unlock();
        SDL_TLSCleanup();
        return;
      }
      std::shared_ptr<RasterJob> job = std::move(queue_.front());
      queue_.pop_front();
      if (job->state == RasterJob::State::Queued) RunLocked(*job, lock);
    }
  }

  void RunLocked(RasterJob& job, std::unique_lock<std::mutex>& lock) {
    job.state = RasterJob::State::Running;
    lock.unlock();
    job.Run();
    lock.lock();
    job.state = RasterJob::State::Done;
    done_.notify_all();
  }

  std::mutex mutex_;
  std::condition_variable work_;
  std::condition_variable done_;
  std::deque<std::shared_ptr<RasterJob>> queue_;
  std::vector<std::thread> threads_;
  bool stop_ = false;
};

}  // namespace
}  // namespace render_detail

void Texture::Settle() const {
  const std::shared_ptr<render_detail::RasterJob> job = std::move(job_);
  job_.reset();
  render_detail::RasterPool::Instance().Finish(*job);
  SDL_Surface* surface = job->surface;
  job->surface = nullptr;
  if (!surface) {
    LogWarning("Art could not be rasterised: " + name_ + " (" + job->error + ")");
    surface = PlaceholderSurface();
    placeholder_ = true;
  }
  // The painter may have gone meanwhile: then this stays an empty shell.
  if (surface && Alive() && ownerPainter_ && ownerPainter_->Sdl()) {
    texture_ = CreateTexture(*ownerPainter_, surface, name_);
    if (texture_) {
      width_ = surface->w;
      height_ = surface->h;
      inked_ = InkedOf(surface);
      if (placeholder_) SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);  // a crisp checker
    }
  }
  if (surface) SDL_FreeSurface(surface);
}

TextureRef Textures::Make(Painter& painter, SDL_Surface* surface, std::string name) {
  if (!surface || !painter.Sdl()) return nullptr;
  SDL_Texture* t = CreateTexture(painter, surface, name);
  if (!t) return nullptr;
  auto texture = std::make_shared<Texture>(t, surface->w, surface->h, std::move(name), &painter);
  texture->inked_ = InkedOf(surface);
  return texture;
}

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

  if (info.exists && info.svg) {
    // Drawn this frame, rasterised meanwhile; the painter settles it as it plays.
    ++cache.loads;
    auto job = std::make_shared<render_detail::RasterJob>(info.file, rw, rh);
    auto t = std::make_shared<Texture>(nullptr, rw, rh, std::string(artPath), &painter);
    t->job_ = job;
    render_detail::RasterPool::Instance().Add(std::move(job));
    pc.pending.push_back(t);
    pc.entries.emplace(std::move(key), Entry{t, cache.tick});
    return t;
  }

  SDL_Surface* surface = nullptr;
  bool placeholder = false;
  if (info.exists) {
    render_detail::EnsureImage();
    surface = IMG_Load(info.file.c_str());
    ++cache.loads;
    if (!surface) LogWarning("Art could not be rasterised: " + std::string(artPath) + " (" + IMG_GetError() + ")");
  }
  if (!surface) {
    surface = PlaceholderSurface();
    placeholder = true;
  }
  TextureRef t = Make(painter, surface, std::string(artPath));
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
  TextureRef t = Make(painter, s, "white");
  SDL_FreeSurface(s);
  // Kept for the painter's whole life: Trim never sees a recent-enough tick to drop it.
  if (t) pc.entries.emplace(key, Entry{t, std::int64_t(1) << 62});
  return t;
}

TextureRef Textures::FromSurface(Painter& painter, SDL_Surface* surface, std::string name) {
  return Make(painter, surface, std::move(name));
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

void Textures::FinishPending(Painter& painter) {
  auto it = TheCache().byPainter.find(&painter);
  if (it == TheCache().byPainter.end() || it->second.pending.empty()) return;
  render_detail::RasterPool::Instance().Help();
  std::vector<TextureRef> pending = std::move(it->second.pending);
  it->second.pending.clear();
  for (const TextureRef& t : pending) {
    if (t->Pending()) t->Settle();
  }
}

int Textures::LoadCount() { return TheCache().loads; }

}  // namespace engine
