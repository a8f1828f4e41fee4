/*
 * Builds keyframe clips and samples them at a given time. A ClipBuilder gathers one track per
 * animated property, and Build copies the result into a shared clip whose length is settled there.
 * Sampling maps play time to clip time, finds the property's track through an index table and
 * eases between the two keys around that time. The Clips functions are ready-made recipes on top
 * of the builder.
 */
#include "engine/anim/animation_clip.h"

#include <algorithm>
#include <cmath>

namespace engine {

float AnimationTrack::Evaluate(float t) const {
  if (keys.empty()) return 0.0f;
  if (t <= keys.front().time) return keys.front().value;
  if (t >= keys.back().time) return keys.back().value;
  // Keys sharing a time make a step: the scan passes them all, so the last one added holds from
  // there. The ease used is that of the key being approached.
  std::size_t i = 1;
  while (i < keys.size() && keys[i].time <= t) ++i;
  const Keyframe& a = keys[i - 1];
  const Keyframe& b = keys[i];
  const float span = b.time - a.time;
  const float u = span > 0.0f ? (t - a.time) / span : 1.0f;
  return a.value + (b.value - a.value) * EaseValue(b.ease, u);
}

float AnimationClip::ClipTime(float t) const {
  if (t <= 0.0f || duration_ <= 0.0f) return t < 0.0f ? 0.0f : std::min(t, duration_);
  // A loop wraps exactly at its end: with a duration of 1, t = 2.25 samples 0.25 and t = 1 samples
  // 0, so the last key's value is approached but not shown.
  if (loop_) return std::fmod(t, duration_);
  return std::min(t, duration_);
}

float AnimationClip::Evaluate(AnimProperty p, float t, float fallback) const {
  const int i = trackOf_[int(p)];
  return i < 0 ? fallback : tracks_[std::size_t(i)].Evaluate(ClipTime(t));
}

ClipBuilder& ClipBuilder::Track(AnimProperty p, std::vector<Keyframe> keys) {
  // An empty list leaves an earlier track as it was. It also keeps every stored track non-empty,
  // which Build needs to read the last key.
  if (keys.empty()) return *this;
  std::stable_sort(keys.begin(), keys.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
  for (Keyframe& k : keys) k.time = std::max(0.0f, k.time);
  const int existing = clip_.trackOf_[int(p)];
  if (existing >= 0) {
    // A second call for the same property replaces its keys; nothing is merged.
    clip_.tracks_[std::size_t(existing)].keys = std::move(keys);
  } else {
    clip_.trackOf_[int(p)] = int(clip_.tracks_.size());
    clip_.tracks_.push_back({p, std::move(keys)});
  }
  return *this;
}

ClipBuilder& ClipBuilder::Track(AnimProperty p, std::initializer_list<Keyframe> keys) {
  return Track(p, std::vector<Keyframe>(keys));
}

ClipBuilder& ClipBuilder::Scale(std::initializer_list<Keyframe> keys) {
  Track(AnimProperty::ScaleX, keys);
  return Track(AnimProperty::ScaleY, keys);
}

// Alpha in the colour keys is ignored; it needs a track of its own.
ClipBuilder& ClipBuilder::Tint(std::initializer_list<ColorKey> keys) {
  std::vector<Keyframe> r, g, b;
  for (const ColorKey& k : keys) {
    r.push_back({k.time, k.color.r, k.ease});
    g.push_back({k.time, k.color.g, k.ease});
    b.push_back({k.time, k.color.b, k.ease});
  }
  Track(AnimProperty::ColorR, std::move(r));
  Track(AnimProperty::ColorG, std::move(g));
  return Track(AnimProperty::ColorB, std::move(b));
}

ClipBuilder& ClipBuilder::Loop(bool loop) {
  clip_.loop_ = loop;
  return *this;
}

ClipBuilder& ClipBuilder::Duration(float seconds) {
  duration_ = seconds;
  return *this;
}

AnimationClipRef ClipBuilder::Build() const {
  auto clip = std::make_shared<AnimationClip>(clip_);
  float end = 0.0f;
  for (const AnimationTrack& t : clip->tracks_) end = std::max(end, t.keys.back().time);
  // Duration can only lengthen a clip: keys ending at 0.5 with Duration(0.2) still give 0.5, while
  // Duration(1) holds the last values for the other half second.
  clip->duration_ = std::max(end, duration_);
  return clip;
}

namespace Clips {

AnimationClipRef ScalePulse(float peak, float duration, int pulses, bool loop) {
  const int n = std::max(1, pulses);
  std::vector<Keyframe> keys{{0.0f, 1.0f}};
  // Two pulses over 1 s peak at 0.25 and 0.75 and are back at 1 at 0.5 and 1, so a loop joins
  // without a jump.
  const float step = duration / float(n);
  for (int i = 0; i < n; ++i) {
    keys.push_back({step * (float(i) + 0.5f), peak, Ease::OutQuad});
    keys.push_back({step * float(i + 1), 1.0f, Ease::InQuad});
  }
  return ClipBuilder().Track(AnimProperty::ScaleX, keys).Track(AnimProperty::ScaleY, keys).Loop(loop).Build();
}

AnimationClipRef Fade(float from, float to, float duration) {
  return ClipBuilder().Alpha({{0.0f, from}, {duration, to}}).Build();
}

AnimationClipRef Shake(float strength, float duration, int vibrato) {
  // Alternating offsets that shrink to nothing: deterministic, so the same
  // shake looks the same every time and tests can pin it.
  const int n = std::max(1, vibrato);
  std::vector<Keyframe> x{{0.0f, 0.0f}};
  for (int i = 1; i <= n; ++i) {
    const float falloff = 1.0f - float(i - 1) / float(n);
    // Dividing by n + 1 leaves room for the closing zero key. Strength 10, 4 swings, 1 s: 10 at
    // 0.2, -7.5 at 0.4, 5 at 0.6, -2.5 at 0.8.
    x.push_back({duration * float(i) / float(n + 1), (i % 2 ? strength : -strength) * falloff, Ease::InOutSine});
  }
  x.push_back({duration, 0.0f, Ease::InOutSine});
  return ClipBuilder().Track(AnimProperty::PositionX, x).Build();
}

AnimationClipRef Pop(float duration, float overshoot) {
  return ClipBuilder()
      .Scale({{0.0f, 0.0f}, {duration * 0.6f, 1.0f + overshoot, Ease::OutQuad}, {duration, 1.0f, Ease::InOutQuad}})
      .Build();
}

AnimationClipRef Shrink(float duration) {
  return ClipBuilder()
      .Scale({{0.0f, 1.0f}, {duration * 0.3f, 1.15f, Ease::OutQuad}, {duration, 0.0f, Ease::InBack}})
      .Build();
}

// A loop snaps back to 0 degrees at its end, so only whole turns look continuous.
AnimationClipRef Rotate(float degrees, float duration, bool loop) {
  return ClipBuilder().Rotation({{0.0f, 0.0f}, {duration, degrees}}).Loop(loop).Build();
}

AnimationClipRef ColorFlash(Color color, float duration) {
  return ClipBuilder()
      .Tint({{0.0f, Color::White()}, {duration * 0.4f, color, Ease::OutQuad}, {duration, Color::White(), Ease::InQuad}})
      .Build();
}

}  // namespace Clips

}  // namespace engine
