#include "engine/render/svg_size.h"

#include <charconv>
#include <cmath>
#include <optional>

namespace engine::svg {
namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
  return s;
}

// Calls `visit(name, value)` for each quoted attribute of a tag's text, up to
// the tag's end; quotes are honoured, so a '>' or a name inside a value is not
// taken for one. Stops early when `visit` returns true.
template <typename Visit>
void ForEachAttribute(std::string_view s, Visit&& visit) {
  std::size_t i = 0;
  const std::size_t n = s.size();
  while (i < n) {
    while (i < n && IsSpace(s[i])) ++i;
    if (i >= n || s[i] == '>' || s[i] == '/') return;
    const std::size_t nameStart = i;
    while (i < n && !IsSpace(s[i]) && s[i] != '=' && s[i] != '>' && s[i] != '/') ++i;
    const std::string_view name = s.substr(nameStart, i - nameStart);
    while (i < n && IsSpace(s[i])) ++i;
    if (i >= n || s[i] != '=') {
      if (i == nameStart) ++i;  // a stray character: step over it
      continue;                 // an attribute without a value
    }
    ++i;
    while (i < n && IsSpace(s[i])) ++i;
    if (i >= n) return;
    if (s[i] != '"' && s[i] != '\'') {
      // Not well-formed: an unquoted value is skipped, not read.
      while (i < n && !IsSpace(s[i]) && s[i] != '>') ++i;
      continue;
    }
    const char quote = s[i++];
    const std::size_t valueStart = i;
    while (i < n && s[i] != quote) ++i;
    if (i >= n) return;  // unterminated: the head was cut off or the file is broken
    if (visit(name, s.substr(valueStart, i - valueStart))) return;
    ++i;
  }
}

std::optional<std::string_view> Attribute(std::string_view attributes, std::string_view name) {
  std::optional<std::string_view> found;
  ForEachAttribute(attributes, [&](std::string_view n, std::string_view v) {
    if (n != name) return false;
    found = v;
    return true;
  });
  return found;
}

// A number at the start of `s` ("+1.5e2" included), moving `s` past it.
std::optional<float> Number(std::string_view& s) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  float f = 0.0f;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), f);
  if (ec != std::errc() || !std::isfinite(f)) return std::nullopt;
  s.remove_prefix(std::size_t(end - s.data()));
  return f;
}

// Where the attributes of the first <svg> tag start, or npos.
std::size_t SvgTagAttributes(std::string_view text) {
  for (std::size_t at = text.find("<svg"); at != std::string_view::npos; at = text.find("<svg", at + 4)) {
    const std::size_t after = at + 4;
    if (after >= text.size() || IsSpace(text[after]) || text[after] == '>' || text[after] == '/') return after;
  }
  return std::string_view::npos;
}

}  // namespace

float Length(std::string_view attributes, std::string_view name) {
  const auto value = Attribute(attributes, name);
  if (!value) return 0.0f;
  std::string_view v = Trim(*value);
  const auto f = Number(v);
  if (!f || !(*f > 0.0f)) return 0.0f;
  const std::string_view unit = Trim(v);
  if (unit.empty() || unit == "px") return *f;
  if (unit == "pt") return *f * 96.0f / 72.0f;
  if (unit == "pc") return *f * 16.0f;
  if (unit == "mm") return *f * 96.0f / 25.4f;
  if (unit == "cm") return *f * 96.0f / 2.54f;
  if (unit == "in") return *f * 96.0f;
  return 0.0f;  // %, em, ex: the view box decides
}

Vec2 Size(std::string_view text) {
  const std::size_t start = SvgTagAttributes(text);
  if (start == std::string_view::npos) return {};
  const std::string_view tag = text.substr(start);
  Vec2 size{Length(tag, "width"), Length(tag, "height")};
  if (size.x > 0.0f && size.y > 0.0f) return size;
  const auto box = Attribute(tag, "viewBox");
  if (!box) return {};
  // min-x, min-y, width, height, apart by spaces and/or one comma.
  float v[4] = {0, 0, 0, 0};
  std::string_view s = *box;
  for (int k = 0; k < 4; ++k) {
    while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
    if (k > 0 && !s.empty() && s.front() == ',') {
      s.remove_prefix(1);
      while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
    }
    const auto f = Number(s);
    if (!f) return {};
    v[k] = *f;
  }
  if (!(v[2] > 0.0f) || !(v[3] > 0.0f)) return {};
  // One given side keeps the box's aspect.
  if (size.x > 0.0f) return {size.x, size.x * v[3] / v[2]};
  if (size.y > 0.0f) return {size.y * v[2] / v[3], size.y};
  return {v[2], v[3]};
}

}  // namespace engine::svg
