/*
 * Turns UTF-8 text into outlined, coloured pixels and keeps the results per painter. A style
 * resolves to a font file, the file and size to an open SDL_ttf font, and Compose draws white
 * glyphs and tints them into one surface that becomes a texture. Rendering and measuring build the
 * same key from text and style, so a rendered text's size is known without measuring it again.
 * Fonts, textures and sizes live in function-local statics without locks, so calls must not
 * overlap across threads. The cache clock moves only when Trim is called.
 */
#include "engine/render/text_renderer.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <unordered_map>

#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/render/sdl_support.h"
#include "engine/render/texture.h"

namespace engine {
namespace {

constexpr const char* kSystemRegular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kSystemBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
constexpr std::size_t kMaxTextLength = 4096;

struct DefaultFonts {
  std::string regular;
  std::string bold;  // empty: synthesise bold from the regular font
  std::filesystem::path root;
};

bool Contains(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

// Picks by file name in two passes: names with "Regular" or "Bold" first, then, if no regular
// turned up, the first name with neither "Bold" nor "Italic", such as "Title.ttf".
DefaultFonts FindDefaults() {
  DefaultFonts d;
  d.root = Resources::Root();
  std::error_code ec;
  std::vector<std::filesystem::path> files;
  // With the error code, a missing fonts folder gives an empty loop instead of an exception, and
  // the system fonts get their turn.
  for (const auto& e : std::filesystem::directory_iterator(d.root / "fonts", ec)) {
    const std::string ext = e.path().extension().string();
    if (e.is_regular_file(ec) && (ext == ".ttf" || ext == ".otf" || ext == ".TTF")) files.push_back(e.path());
  }
  // Directory order is unspecified; sorting makes the first match the same on every machine.
  std::sort(files.begin(), files.end());
  for (const auto& f : files) {
    const std::string name = f.filename().string();
    if (Contains(name, "Bold") && !Contains(name, "Italic") && d.bold.empty()) d.bold = f.string();
    if (Contains(name, "Regular") && d.regular.empty()) d.regular = f.string();
  }
  for (const auto& f : files) {
    const std::string name = f.filename().string();
    if (d.regular.empty() && !Contains(name, "Bold") && !Contains(name, "Italic")) d.regular = f.string();
  }
  if (d.regular.empty()) {
    if (std::filesystem::exists(kSystemRegular, ec)) {
      d.regular = kSystemRegular;
      if (std::filesystem::exists(kSystemBold, ec)) d.bold = kSystemBold;
    } else if (!d.bold.empty()) {
      // Only a bold font was found, so it serves both weights.
      d.regular = d.bold;
    }
  }
  if (d.regular.empty()) LogError("No font found under " + (d.root / "fonts").string() + " nor " + kSystemRegular);
  return d;
}

// The returned reference stays valid, but its contents are replaced when the resource root
// changes.
const DefaultFonts& Defaults() {
  static DefaultFonts d = FindDefaults();
  if (d.root != Resources::Root()) d = FindDefaults();  // the resources moved (tests, --resources)
  return d;
}

// A font file and whether SDL_ttf must thicken its glyphs to make them bold.
struct Resolved {
  std::string file;
  bool synthBold = false;
};

Resolved ResolveFont(const TextStyle& style) {
  if (!style.font.empty()) {
    if (auto p = Resources::Resolve(style.font)) {
      // A named font has no known bold companion, so bold is synthesised for it.
      return {p->string(), style.bold};
    }
    static std::set<std::string> warned;
    // insert().second is true just the first time, giving one warning per font name. The style's
    // built-in default name may be absent without a warning.
    if (style.font != TextStyle{}.font && warned.insert(style.font).second) {
      LogWarning("Missing font: " + style.font + "; using the default font");
    }
  }
  const DefaultFonts& d = Defaults();
  if (style.bold && !d.bold.empty()) return {d.bold, false};
  return {d.regular, style.bold};
}

struct FontKey {
  std::string file;
  int size;
  bool operator<(const FontKey& o) const { return size != o.size ? size < o.size : file < o.file; }
};

// Owns the open fonts. None is closed before the program ends, so pointers from OpenFont stay
// usable.
struct FontCache {
  std::map<FontKey, TTF_Font*> fonts;
  std::set<std::string> failed;
  ~FontCache() {
    for (auto& [k, f] : fonts) TTF_CloseFont(f);
  }
};

FontCache& Fonts() {
  static FontCache c;
  return c;
}

// Callers go through this clamp for opening fonts and for keys alike, so sizes 600 and 900 both
// mean 512 and share a cache entry.
int SizeOf(const TextStyle& style) { return std::clamp(style.sizePx, 1, 512); }

TTF_Font* OpenFont(const Resolved& r, int size) {
  if (r.file.empty() || !render_detail::EnsureTtf()) return nullptr;
  FontCache& c = Fonts();
  const FontKey key{r.file, size};
  if (auto it = c.fonts.find(key); it != c.fonts.end()) return it->second;
  // Failure is remembered by file, not by size, so a bad file is tried and logged once. Sizes
  // already open were returned above.
  if (c.failed.count(r.file)) return nullptr;
  TTF_Font* f = TTF_OpenFont(r.file.c_str(), size);
  if (!f) {
    LogError("Font could not be opened: " + r.file + " (" + TTF_GetError() + ")");
    c.failed.insert(r.file);
    return nullptr;
  }
  c.fonts.emplace(key, f);
  return f;
}

// Porter-Duff "over" of non-premultiplied ARGB8888 pixels, so anti-aliased edges
// keep their colour on a transparent background (SDL's blend would darken them).
void Over(SDL_Surface* dst, const SDL_Surface* src, int ox, int oy, Color tint) {
  for (int y = 0; y < src->h; ++y) {
    const int dy = y + oy;
    if (dy < 0 || dy >= dst->h) continue;
    // The pitch is in bytes and may include padding, so rows are found through byte pointers
    // before the cast to pixels.
    const auto* srow =
        reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(src->pixels) + y * src->pitch);
    auto* drow = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(dst->pixels) + dy * dst->pitch);
    for (int x = 0; x < src->w; ++x) {
      const int dx = x + ox;
      if (dx < 0 || dx >= dst->w) continue;
      const std::uint32_t s = srow[x];
      const float sa = float(s >> 24) / 255.0f * tint.a;
      // Besides saving work, this keeps oa above zero for the division in mix.
      if (sa <= 0.0f) continue;
      const std::uint32_t d = drow[dx];
      const float da = float(d >> 24) / 255.0f;
      // Half-opaque white over half-opaque black: oa = 0.5 + 0.5 * 0.5 = 0.75, and each channel is
      // 0.5 / 0.75 = 0.667, stored as 170.
      const float oa = sa + da * (1.0f - sa);
      auto mix = [&](int shift, float sc) {
        const float sv = sc;
        const float dv = float((d >> shift) & 0xFF) / 255.0f;
        return std::uint32_t(std::lround(std::clamp((sv * sa + dv * da * (1.0f - sa)) / oa, 0.0f, 1.0f) * 255.0f));
      };
      // Glyph surfaces are white; the tint is the colour.
      const float sr = float((s >> 16) & 0xFF) / 255.0f * tint.r;
      const float sg = float((s >> 8) & 0xFF) / 255.0f * tint.g;
      const float sb = float(s & 0xFF) / 255.0f * tint.b;
      drow[dx] = (std::uint32_t(std::lround(oa * 255.0f)) << 24) | (mix(16, sr) << 16) | (mix(8, sg) << 8) | mix(0, sb);
    }
  }
}

// White glyphs of the text (ARGB8888), or nullptr.
SDL_Surface* Glyphs(TTF_Font* font, const std::string& text, const TextStyle& style, bool synthBold) {
  // Set on each call because normal and synthesised bold text can share one cached font, which
  // keeps the style of its last use.
  TTF_SetFontStyle(font, synthBold ? TTF_STYLE_BOLD : TTF_STYLE_NORMAL);
  const SDL_Color white{255, 255, 255, 255};
  SDL_Surface* s = nullptr;
  // A line break needs the wrapping call even without a width; width 0 then breaks at newlines
  // alone. The max keeps a negative width from becoming a huge unsigned one.
  if (style.wrapWidthPx > 0 || text.find('\n') != std::string::npos) {
    TTF_SetFontWrappedAlign(font, style.align == TextAlign::Left    ? TTF_WRAPPED_ALIGN_LEFT
                                  : style.align == TextAlign::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                                    : TTF_WRAPPED_ALIGN_CENTER);
    s = TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), white, Uint32(std::max(0, style.wrapWidthPx)));
  } else {
    s = TTF_RenderUTF8_Blended(font, text.c_str(), white);
  }
  if (!s) return nullptr;
  // Over reads pixels as 32-bit ARGB. If the conversion fails, the result is nullptr, as for a
  // failed render.
  if (s->format->format != SDL_PIXELFORMAT_ARGB8888) {
    SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(s);
    s = c;
  }
  return s;
}

// The finished text: outline stamped around, fill on top, both in their colours.
SDL_Surface* Compose(std::string_view utf8, const TextStyle& style) {
  if (utf8.empty()) return nullptr;
  // The limit counts bytes, and KeyOf cuts at the same point, so the key describes just the text
  // that is drawn.
  const std::string text(utf8.substr(0, kMaxTextLength));
  const Resolved r = ResolveFont(style);
  TTF_Font* font = OpenFont(r, SizeOf(style));
  if (!font) return nullptr;
  SDL_Surface* glyphs = Glyphs(font, text, style, r.synthBold);
  if (!glyphs) {
    LogWarning(std::string("Text could not be rendered: ") + TTF_GetError());
    return nullptr;
  }
  // Measure and LineHeight use the same clamp; change all three together or sizes stop matching
  // the pictures. Glyphs of 100 x 30 with an outline of 2 give 104 x 34.
  const int o = std::clamp(style.outlinePx, 0, 32);
  SDL_Surface* out =
      SDL_CreateRGBSurfaceWithFormat(0, glyphs->w + 2 * o, glyphs->h + 2 * o, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!out) {
    SDL_FreeSurface(glyphs);
    return nullptr;
  }
  SDL_FillRect(out, nullptr, 0);
  if (o > 0 && style.outlineColor.a > 0.0f) {
    // Stamps on rings out to the outline width, dense enough to leave no gaps.
    for (int ring = 1; ring <= o; ++ring) {
      // About one stamp per pixel of circumference, at least 8: ring 1 takes 8 and ring 3 takes
      // 19.
      const int steps = std::max(8, int(std::ceil(2.0f * kPi * float(ring))));
      for (int i = 0; i < steps; ++i) {
        const float a = 2.0f * kPi * float(i) / float(steps);
        const int dx = int(std::lround(std::cos(a) * float(ring))), dy = int(std::lround(std::sin(a) * float(ring)));
        Over(out, glyphs, o + dx, o + dy, style.outlineColor);
      }
    }
  }
  // Drawn last, so the fill covers the stamps that fell inside the glyphs.
  Over(out, glyphs, o, o, style.color);
  SDL_FreeSurface(glyphs);
  return out;
}

// Must hold everything that changes the picture: a new style field left out here would return
// textures made for another style.
std::string KeyOf(std::string_view text, const TextStyle& s) {
  auto pack = [](Color c) {
    // Colours are compared as the 8-bit channels they round to: 0.5 becomes 128, and opaque white
    // packs to 4294967295.
    return std::to_string((unsigned(std::lround(Clamp01(c.r) * 255)) << 24) |
                          (unsigned(std::lround(Clamp01(c.g) * 255)) << 16) |
                          (unsigned(std::lround(Clamp01(c.b) * 255)) << 8) | unsigned(std::lround(Clamp01(c.a) * 255)));
  };
  std::string k(text.substr(0, kMaxTextLength));
  k += '\x1f';
  k += s.font;
  k += '|' + std::to_string(SizeOf(s)) + '|' + (s.bold ? "b" : "n") + '|' + std::to_string(s.wrapWidthPx) + '|' +
       std::to_string(int(s.align)) + '|' + std::to_string(s.outlinePx) + '|' + pack(s.color) + '|' +
       pack(s.outlineColor);
  return k;
}

struct Entry {
  TextureRef texture;
  std::int64_t lastUse = 0;
};

// Sizes do not depend on a painter and so are shared. Textures are keyed by the painter's address,
// which is why Forget has to run before that address can be reused.
struct TextCache {
  std::map<const Painter*, std::unordered_map<std::string, Entry>> byPainter;
  std::unordered_map<std::string, Vec2> sizes;
  std::int64_t tick = 0;
};

TextCache& Cache() {
  static TextCache c;
  return c;
}

}  // namespace

TextureRef TextRenderer::Render(std::string_view utf8, const TextStyle& style) {
  Painter* p = Painter::Current();
  return p ? Render(*p, utf8, style) : nullptr;
}

TextureRef TextRenderer::Render(Painter& painter, std::string_view utf8, const TextStyle& style) {
  if (utf8.empty() || !painter.Sdl()) return nullptr;
  TextCache& c = Cache();
  std::string key = KeyOf(utf8, style);
  auto& entries = c.byPainter[&painter];
  if (auto it = entries.find(key); it != entries.end()) {
    it->second.lastUse = c.tick;
    return it->second.texture;
  }
  SDL_Surface* s = Compose(utf8, style);
  if (!s) return nullptr;
  // Stored before the texture is made, so Measure can answer even if that step fails.
  c.sizes[key] = {float(s->w), float(s->h)};
  TextureRef t = Textures::FromSurface(painter, s, "text:" + std::string(utf8.substr(0, 64)));
  SDL_FreeSurface(s);
  // A failure leaves no texture entry, so the next call tries again.
  if (!t) return nullptr;
  entries.emplace(std::move(key), Entry{t, c.tick});
  return t;
}

Vec2 TextRenderer::Measure(std::string_view utf8, const TextStyle& style) {
  if (utf8.empty()) return {};
  TextCache& c = Cache();
  std::string key = KeyOf(utf8, style);
  if (auto it = c.sizes.find(key); it != c.sizes.end()) return it->second;
  Vec2 size{};
  const int o = std::clamp(style.outlinePx, 0, 32);
  const Resolved r = ResolveFont(style);
  TTF_Font* font = OpenFont(r, SizeOf(style));
  // Returns without storing a size, so a later call looks for the font again.
  if (!font) return {};
  if (style.wrapWidthPx <= 0 && utf8.find('\n') == std::string_view::npos) {
    // One line: the font can tell without drawing.
    TTF_SetFontStyle(font, r.synthBold ? TTF_STYLE_BOLD : TTF_STYLE_NORMAL);
    int w = 0, h = 0;
    const std::string text(utf8.substr(0, kMaxTextLength));
    if (TTF_SizeUTF8(font, text.c_str(), &w, &h) == 0) size = {float(w + 2 * o), float(h + 2 * o)};
  } else if (SDL_Surface* s = Compose(utf8, style)) {
    size = {float(s->w), float(s->h)};
    SDL_FreeSurface(s);
  }
  // Dropping everything is enough, since a lost size is simply measured again. FitSize adds an
  // entry for each size it tries.
  if (c.sizes.size() > 8192) c.sizes.clear();
  c.sizes.emplace(std::move(key), size);
  return size;
}

int TextRenderer::FitSize(std::string_view utf8, const TextStyle& style, Vec2 box, int minPx) {
  const int maxPx = SizeOf(style);
  // A minimum above the style's size is lowered to it, which keeps the search range valid.
  minPx = std::clamp(minPx, 1, maxPx);
  // Written as negations so that a NaN side also counts as no usable box.
  if (utf8.empty() || !(box.x > 0.0f) || !(box.y > 0.0f)) return maxPx;
  const bool multiLine = style.wrapWidthPx > 0 || utf8.find('\n') != std::string_view::npos;
  auto fits = [&](int px) {
    TextStyle at = style;
    at.sizePx = px;
    const Vec2 size = Measure(utf8, at);
    // Half a pixel of tolerance: a width of 100 fits a box of 99.6.
    if (size.x > box.x + 0.5f) return false;
    if (!multiLine) return true;
    // Wrapped into several lines, the height counts; one line may run taller.
    return size.y <= box.y + 0.5f || size.y <= float(LineHeight(at)) + 0.5f;
  };
  if (fits(maxPx)) return maxPx;
  // Measure is monotonic enough in the size for a binary search.
  int lo = minPx, hi = maxPx - 1;
  // From here on lo fits and hi + 1 does not. When minPx equals maxPx, this returns before the
  // loop sees lo above hi.
  if (!fits(lo)) return minPx;
  while (lo < hi) {
    // Rounds up so that lo = 10, hi = 11 tries 11; rounding down would try 10 forever. From 8 to
    // 32 with 20 the largest fit, it tries 20, 26, 23, 21 and ends at 20.
    const int mid = (lo + hi + 1) / 2;
    if (fits(mid)) {
      lo = mid;
    } else {
      hi = mid - 1;
    }
  }
  return lo;
}

int TextRenderer::LineHeight(const TextStyle& style) {
  TTF_Font* font = OpenFont(ResolveFont(style), SizeOf(style));
  // The outline adds to both top and bottom. Without a font, the pixel size stands in for the
  // height.
  return font ? TTF_FontLineSkip(font) + 2 * std::clamp(style.outlinePx, 0, 32) : SizeOf(style);
}

std::string TextRenderer::FontFile(const TextStyle& style) { return ResolveFont(style).file; }

// Textures still held elsewhere survive through their own references; open fonts and the list of
// failed ones are kept.
void TextRenderer::Clear() {
  TextCache& c = Cache();
  c.byPainter.clear();
  c.sizes.clear();
}

void TextRenderer::Forget(const Painter& painter) { Cache().byPainter.erase(&painter); }

// Each call is one tick, and every 120th sweeps the textures.
void TextRenderer::Trim() {
  TextCache& c = Cache();
  ++c.tick;
  if (c.tick % 120 != 0) return;
  constexpr std::int64_t kKeepTicks = 300;
  for (auto& [p, entries] : c.byPainter) {
    std::erase_if(entries, [&](const auto& kv) {
      // A count of 1 means the cache is the sole holder. Last used at tick 100, a texture survives
      // the sweep at 360 (age 260) and goes at 480 (age 380).
      return kv.second.texture.use_count() == 1 && c.tick - kv.second.lastUse > kKeepTicks;
    });
  }
}

}  // namespace engine
