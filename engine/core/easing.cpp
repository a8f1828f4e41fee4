// Easing curves: the classic Penner formulas, computed in double so that long
// tweens keep their precision. Back overshoots by 1.70158 (2.5949095 in-out);
// elastic uses a period of 0.3 of the tween (0.45 in-out) and amplitude 1.
#include <array>
#include <cctype>
#include <cmath>
#include <cstddef>

#include "engine/core/tween.h"

namespace engine {
namespace {

constexpr double kBack = 1.70158;
constexpr double kBackInOut = kBack * 1.525;
constexpr double kElasticPeriod = 0.3;
constexpr double kElasticPeriodInOut = 0.3 * 1.5;
constexpr double kTwoPi = 6.283185307179586476925;
constexpr double kHalfPi = 1.570796326794896619231;

double OutBounce(double t) {
  constexpr double n = 7.5625;
  constexpr double d = 2.75;
  if (t < 1.0 / d) return n * t * t;
  if (t < 2.0 / d) {
    t -= 1.5 / d;
    return n * t * t + 0.75;
  }
  if (t < 2.5 / d) {
    t -= 2.25 / d;
    return n * t * t + 0.9375;
  }
  t -= 2.625 / d;
  return n * t * t + 0.984375;
}

double InElastic(double t, double period) {
  const double s = period / 4.0;
  t -= 1.0;
  return -(std::pow(2.0, 10.0 * t) * std::sin((t - s) * kTwoPi / period));
}

double OutElastic(double t, double period) {
  const double s = period / 4.0;
  return std::pow(2.0, -10.0 * t) * std::sin((t - s) * kTwoPi / period) + 1.0;
}

double Eval(Ease ease, double t) {
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::InSine: return 1.0 - std::cos(t * kHalfPi);
    case Ease::OutSine: return std::sin(t * kHalfPi);
    case Ease::InOutSine: return -0.5 * (std::cos(t * 2.0 * kHalfPi) - 1.0);
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return -t * (t - 2.0);
    case Ease::InOutQuad: t *= 2.0; return t < 1.0 ? 0.5 * t * t : -0.5 * ((t - 1.0) * (t - 3.0) - 1.0);
    case Ease::InCubic: return t * t * t;
    case Ease::OutCubic: t -= 1.0; return t * t * t + 1.0;
    case Ease::InOutCubic:
      t *= 2.0;
      if (t < 1.0) return 0.5 * t * t * t;
      t -= 2.0;
      return 0.5 * (t * t * t + 2.0);
    case Ease::InQuart: return t * t * t * t;
    case Ease::OutQuart: t -= 1.0; return -(t * t * t * t - 1.0);
    case Ease::InOutQuart:
      t *= 2.0;
      if (t < 1.0) return 0.5 * t * t * t * t;
      t -= 2.0;
      return -0.5 * (t * t * t * t - 2.0);
    case Ease::InQuint: return t * t * t * t * t;
    case Ease::OutQuint: t -= 1.0; return t * t * t * t * t + 1.0;
    case Ease::InOutQuint:
      t *= 2.0;
      if (t < 1.0) return 0.5 * t * t * t * t * t;
      t -= 2.0;
      return 0.5 * (t * t * t * t * t + 2.0);
    case Ease::InExpo: return std::pow(2.0, 10.0 * (t - 1.0));
    case Ease::OutExpo: return 1.0 - std::pow(2.0, -10.0 * t);
    case Ease::InOutExpo:
      t *= 2.0;
      if (t < 1.0) return 0.5 * std::pow(2.0, 10.0 * (t - 1.0));
      return 0.5 * (2.0 - std::pow(2.0, -10.0 * (t - 1.0)));
    case Ease::InCirc: return -(std::sqrt(1.0 - t * t) - 1.0);
    case Ease::OutCirc: t -= 1.0; return std::sqrt(1.0 - t * t);
    case Ease::InOutCirc:
      t *= 2.0;
      if (t < 1.0) return -0.5 * (std::sqrt(1.0 - t * t) - 1.0);
      t -= 2.0;
      return 0.5 * (std::sqrt(1.0 - t * t) + 1.0);
    case Ease::InBack: return t * t * ((kBack + 1.0) * t - kBack);
    case Ease::OutBack: t -= 1.0; return t * t * ((kBack + 1.0) * t + kBack) + 1.0;
    case Ease::InOutBack:
      t *= 2.0;
      if (t < 1.0) return 0.5 * (t * t * ((kBackInOut + 1.0) * t - kBackInOut));
      t -= 2.0;
      return 0.5 * (t * t * ((kBackInOut + 1.0) * t + kBackInOut) + 2.0);
    case Ease::InElastic: return InElastic(t, kElasticPeriod);
    case Ease::OutElastic: return OutElastic(t, kElasticPeriod);
    case Ease::InOutElastic:
      t *= 2.0;
      if (t < 1.0) return 0.5 * InElastic(t, kElasticPeriodInOut);
      return 0.5 * OutElastic(t - 1.0, kElasticPeriodInOut) + 0.5;
    case Ease::InBounce: return 1.0 - OutBounce(1.0 - t);
    case Ease::OutBounce: return OutBounce(t);
    case Ease::InOutBounce:
      if (t < 0.5) return 0.5 * (1.0 - OutBounce(1.0 - 2.0 * t));
      return 0.5 * OutBounce(2.0 * t - 1.0) + 0.5;
  }
  return t;
}

constexpr std::array<std::string_view, std::size_t(Ease::InOutBounce) + 1> kNames = {
    "Linear",    "InSine",     "OutSine",    "InOutSine",    "InQuad",     "OutQuad",   "InOutQuad",   "InCubic",
    "OutCubic",  "InOutCubic", "InQuart",    "OutQuart",     "InOutQuart", "InQuint",   "OutQuint",    "InOutQuint",
    "InExpo",    "OutExpo",    "InOutExpo",  "InCirc",       "OutCirc",    "InOutCirc", "InBack",      "OutBack",
    "InOutBack", "InElastic",  "OutElastic", "InOutElastic", "InBounce",   "OutBounce", "InOutBounce",
};

// Lower case without separators, so "OutBack", "outback", "ease-out-back" and
// "easeOutBack" all name the same curve. Returns false when too long to be a name.
bool Normalise(std::string_view in, std::array<char, 32>& out, std::size_t& len) {
  len = 0;
  for (char c : in) {
    if (c == '-' || c == '_' || c == ' ') continue;
    if (len == out.size()) return false;
    out[len++] = char(std::tolower(static_cast<unsigned char>(c)));
  }
  std::string_view s(out.data(), len);
  if (s.size() > 4 && s.substr(0, 4) == "ease") {
    for (std::size_t i = 4; i < len; ++i) out[i - 4] = out[i];
    len -= 4;
  }
  return true;
}

}  // namespace

float EaseValue(Ease ease, float t) {
  // Pinned ends: the curves' formulas land a rounding error away from 0 and 1.
  if (!(t > 0.0f)) return 0.0f;
  if (t >= 1.0f) return 1.0f;
  return float(Eval(ease, double(t)));
}

bool ParseEase(std::string_view name, Ease& out) {
  std::array<char, 32> want{};
  std::size_t wantLen = 0;
  if (!Normalise(name, want, wantLen) || wantLen == 0) return false;
  for (std::size_t i = 0; i < kNames.size(); ++i) {
    std::array<char, 32> have{};
    std::size_t haveLen = 0;
    Normalise(kNames[i], have, haveLen);
    if (std::string_view(have.data(), haveLen) == std::string_view(want.data(), wantLen)) {
      out = Ease(i);
      return true;
    }
  }
  return false;
}

std::string_view EaseName(Ease ease) {
  const auto i = std::size_t(ease);
  return i < kNames.size() ? kNames[i] : std::string_view("Linear");
}

}  // namespace engine
