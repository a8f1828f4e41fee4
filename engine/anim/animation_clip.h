// Procedural animation clips: keyframe tracks over an object's local position,
// scale and rotation, an alpha target's alpha and a sprite's colour.
//
//   auto pulse = ClipBuilder()
//       .Scale({{0.0f, 1.0f}, {0.1f, 1.2f, Ease::OutQuad}, {0.25f, 1.0f, Ease::InQuad}})
//       .Build();
//   auto kill = Clips::Shrink(0.25f);   // ready-made: pulse, fade, shake, pop, rotate, flash
//
// Track semantics:
//   PositionX/Y, Rotation   offsets added to the object's own value and taken
//                           back when they change or the state ends, so a shake
//                           works wherever the object stands;
//   ScaleX/Y, Alpha, Color  absolute values (a pop from 0 ends at exactly 1).
// A key's ease shapes the segment that ends at that key. Before the first key a
// track holds the first value, after the last key the last value.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/tween.h"

namespace engine {

enum class AnimProperty : std::uint8_t {
  PositionX,
  PositionY,
  ScaleX,
  ScaleY,
  Rotation,
  Alpha,
  ColorR,
  ColorG,
  ColorB
};
inline constexpr int kAnimPropertyCount = 9;

struct Keyframe {
  float time = 0.0f;
  float value = 0.0f;
  Ease ease = Ease::Linear;
};

struct ColorKey {
  float time = 0.0f;
  Color color;
  Ease ease = Ease::Linear;
};

struct AnimationTrack {
  AnimProperty property = AnimProperty::ScaleX;
  std::vector<Keyframe> keys;  // sorted by time
  [[nodiscard]] float Evaluate(float t) const;
};

class AnimationClip {
 public:
  // Length of one play; at least the last key's time.
  [[nodiscard]] float Duration() const { return duration_; }
  [[nodiscard]] bool Loop() const { return loop_; }
  [[nodiscard]] bool Has(AnimProperty p) const { return trackOf_[int(p)] >= 0; }
  // The property's value at `t` seconds (wrapped for loops); `fallback` when the
  // clip has no such track.
  [[nodiscard]] float Evaluate(AnimProperty p, float t, float fallback = 0.0f) const;
  [[nodiscard]] const std::vector<AnimationTrack>& Tracks() const { return tracks_; }
  // Maps a play time to clip time: wrapped for loops, clamped to the end otherwise.
  [[nodiscard]] float ClipTime(float t) const;

 private:
  friend class ClipBuilder;
  std::vector<AnimationTrack> tracks_;
  int trackOf_[kAnimPropertyCount] = {-1, -1, -1, -1, -1, -1, -1, -1, -1};
  float duration_ = 0.0f;
  bool loop_ = false;
};

using AnimationClipRef = std::shared_ptr<const AnimationClip>;

class ClipBuilder {
 public:
  ClipBuilder& Track(AnimProperty p, std::initializer_list<Keyframe> keys);
  ClipBuilder& Track(AnimProperty p, std::vector<Keyframe> keys);
  ClipBuilder& Scale(std::initializer_list<Keyframe> keys);  // both axes
  ClipBuilder& ScaleX(std::initializer_list<Keyframe> keys) { return Track(AnimProperty::ScaleX, keys); }
  ClipBuilder& ScaleY(std::initializer_list<Keyframe> keys) { return Track(AnimProperty::ScaleY, keys); }
  ClipBuilder& OffsetX(std::initializer_list<Keyframe> keys) { return Track(AnimProperty::PositionX, keys); }
  ClipBuilder& OffsetY(std::initializer_list<Keyframe> keys) { return Track(AnimProperty::PositionY, keys); }
  ClipBuilder& Rotation(std::initializer_list<Keyframe> keys) { return Track(AnimProperty::Rotation, keys); }
  ClipBuilder& Alpha(std::initializer_list<Keyframe> keys) { return Track(AnimProperty::Alpha, keys); }
  // Red, green and blue (alpha is the Alpha track's).
  ClipBuilder& Tint(std::initializer_list<ColorKey> keys);
  ClipBuilder& Loop(bool loop = true);
  // Longer than the keys: the clip holds its last values until then.
  ClipBuilder& Duration(float seconds);
  [[nodiscard]] AnimationClipRef Build() const;

 private:
  AnimationClip clip_;
  float duration_ = 0.0f;
};

// Ready-made clips for tiles, popups and buttons.
namespace Clips {
// Scale 1 → peak → 1, `pulses` times within `duration`.
[[nodiscard]] AnimationClipRef ScalePulse(float peak = 1.2f, float duration = 0.3f, int pulses = 1, bool loop = false);
[[nodiscard]] AnimationClipRef Fade(float from, float to, float duration);
// Side-to-side offsets of `strength` world units, fading out over `duration`.
[[nodiscard]] AnimationClipRef Shake(float strength = 0.1f, float duration = 0.3f, int vibrato = 8);
// Scale 0 → 1 + overshoot → 1 (appearing popups and tiles).
[[nodiscard]] AnimationClipRef Pop(float duration = 0.3f, float overshoot = 0.15f);
// Scale 1 → 0 with a little swell first (a candy going away).
[[nodiscard]] AnimationClipRef Shrink(float duration = 0.25f);
// Turns `degrees` over `duration` (a loop spins forever).
[[nodiscard]] AnimationClipRef Rotate(float degrees, float duration, bool loop = false);
// Tint white → colour → white.
[[nodiscard]] AnimationClipRef ColorFlash(Color color, float duration = 0.2f);
}  // namespace Clips

}  // namespace engine
