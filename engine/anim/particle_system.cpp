/*
 * Runs a pool of short-lived particles: emission fills free slots, Simulate ages and moves them,
 * and Draw paints them through one cached texture. The first count_ entries of particles_ are the
 * live ones, and Simulate fills holes from the end of that stretch. Bursts, the rate and direct
 * calls all reach EmitOne through Emit. Play only arms a cycle; later Simulate calls carry it out,
 * and Update makes them with the frame's time while anything is emitting or alive.
 */
#include "engine/anim/particle_system.h"

#include <algorithm>
#include <cmath>

#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "engine/render/texture.h"

namespace engine {
namespace {

// Seeds differ per system but follow creation order, so runs repeat.
std::uint64_t NextSeed() {
  static std::uint64_t counter = 0;
  return 0x9E3779B97F4A7C15ull * ++counter;
}

// An empty or reversed range gives min without drawing a number, so turning a constant into a
// range shifts the system's later draws.
float Pick(Rng& rng, const FloatRange& r) { return r.max > r.min ? rng.Range(r.min, r.max) : r.min; }

// Keys must be in rising time order. Outside them the end colours hold; between two, t sets the
// mix: keys at 0.2 and 0.6 with t = 0.3 give a quarter of the way. Two inner keys at the same time
// make a hard step.
Color Gradient(const std::vector<GradientKey>& keys, float t) {
  if (keys.empty()) return Color::White();
  if (t <= keys.front().time) return keys.front().color;
  for (std::size_t i = 1; i < keys.size(); ++i) {
    if (t < keys[i].time) {
      const float span = keys[i].time - keys[i - 1].time;
      return Color::Lerp(keys[i - 1].color, keys[i].color, span > 0.0f ? (t - keys[i - 1].time) / span : 1.0f);
    }
  }
  return keys.back().color;
}

float Curve(const std::vector<CurveKey>& keys, float t) {
  if (keys.empty()) return 1.0f;
  if (t <= keys.front().time) return keys.front().value;
  for (std::size_t i = 1; i < keys.size(); ++i) {
    if (t < keys[i].time) {
      const float span = keys[i].time - keys[i - 1].time;
      return Lerp(keys[i - 1].value, keys[i].value, span > 0.0f ? (t - keys[i - 1].time) / span : 1.0f);
    }
  }
  return keys.back().value;
}

constexpr float kDegToRad = kPi / 180.0f;

}  // namespace

void ParticleSystem::Awake() { rng_.Seed(seed != 0 ? seed : NextSeed()); }

void ParticleSystem::EnsureStorage() {
  const int want = std::clamp(maxParticles, 0, 100000);
  if (int(particles_.size()) == want) return;
  particles_.assign(std::size_t(want), Particle{});
  particles_.shrink_to_fit();
  count_ = std::min(count_, want);
}

void ParticleSystem::Play() {
  EnsureStorage();
  time_ = 0.0f;
  rateCarry_ = 0.0f;
  emitting_ = true;
  fresh_ = true;
}

void ParticleSystem::Stop(bool clear) {
  emitting_ = false;
  if (clear) Clear();
}

void ParticleSystem::Clear() { count_ = 0; }

void ParticleSystem::Emit(int count) {
  EnsureStorage();
  for (int i = 0; i < count && count_ < int(particles_.size()); ++i) EmitOne();
}

void ParticleSystem::EmitOne() {
  if (count_ >= int(particles_.size())) return;
  Particle& p = particles_[std::size_t(count_++)];
  const SceneObject& o = Object();
  Vec2 at{};
  if (shapeRadius > 0.0f) {
    const float a = rng_.Range(0.0f, 2.0f * kPi);
    const float r = shapeRadius * std::sqrt(rng_.Value());  // uniform over the disc
    at = {std::cos(a) * r, std::sin(a) * r};
  }
  // Half the spread goes to each side: direction 90 with spread 60 gives 60 to 120 degrees.
  float angle = direction + rng_.Range(-spread * 0.5f, spread * 0.5f);
  // World-space particles take the object's pose once, at birth; local ones get it at draw time
  // instead.
  if (worldSpace) {
    at = at + o.Position();
    angle += o.Rotation();
  }
  const float speed = Pick(rng_, startSpeed);
  p.position = at;
  p.velocity = {std::cos(angle * kDegToRad) * speed, std::sin(angle * kDegToRad) * speed};
  p.age = 0.0f;
  // The floor keeps age / lifetime finite.
  p.lifetime = std::max(1e-3f, Pick(rng_, startLifetime));
  p.size = Pick(rng_, startSize);
  p.rotation = Pick(rng_, startRotation);
  p.angularVelocity = Pick(rng_, angularVelocity);
}

void ParticleSystem::EmitBurstsIn(float from, float to, bool includeFrom) {
  for (const ParticleBurst& b : bursts) {
    if ((b.time > from || (includeFrom && b.time >= from)) && b.time <= to) Emit(b.count);
  }
}

void ParticleSystem::Simulate(float seconds) {
  if (!(seconds > 0.0f)) seconds = 0.0f;  // NaN and negative steps do nothing
  seconds = std::min(seconds, 10.0f);     // nor does a frame hours long
  EnsureStorage();
  if (seconds > 0.0f) {
    // Drag 0.5 over 0.1 s keeps 0.95 of the velocity; the floor of 0 stops a long step from
    // reversing it.
    const float keep = std::max(0.0f, 1.0f - drag * seconds);
    for (int i = 0; i < count_;) {
      Particle& p = particles_[std::size_t(i)];
      p.age += seconds;
      if (p.age >= p.lifetime) {
        // Swap-remove: order does not matter to sparks, and it stays O(1).
        p = particles_[std::size_t(--count_)];
        // i stays put, because the particle just moved into this slot has not been stepped yet.
        continue;
      }
      p.velocity = (p.velocity + gravity * seconds) * keep;
      p.position += p.velocity * seconds;
      p.rotation += p.angularVelocity * seconds;
      ++i;
    }
  }

  if (!emitting_) return;
  // The first step of a cycle includes its start, so a burst at 0 fires even in
  // a zero-length first frame; later steps cover (from, to].
  const bool fresh = fresh_;
  fresh_ = false;
  if (seconds == 0.0f && !fresh) return;
  const float cycle = std::max(duration, 1e-3f);
  float from = time_;
  float to = time_ + seconds;
  float emitSpan = seconds;
  if (!looping && to >= cycle) {
    // Only the part inside the cycle earns rate particles: 0.9 s into a 1 s cycle, a 0.3 s step
    // counts 0.1 s.
    emitSpan = std::max(0.0f, cycle - from);
    to = cycle;
  }
  bool includeFrom = fresh;
  // A loop that wraps this step ends one cycle and starts the next.
  for (int wraps = 0; looping && to >= cycle; ++wraps) {
    // With cycle 1, from 0.9 and to 1.2, this fires the bursts in (0.9, 1], then the call after
    // the loop covers [0, 0.2]. Ending exactly on the cycle fires the bursts at 0 now; the next
    // step excludes its start and does not repeat them.
    EmitBurstsIn(from, cycle, includeFrom);
    from = 0.0f;
    // After eight wraps fmod drops the remaining whole cycles, which bounds the bursts one step
    // can fire.
    to = wraps < 8 ? to - cycle : std::fmod(to, cycle);
    includeFrom = true;
  }
  EmitBurstsIn(from, to, includeFrom);
  rateCarry_ += rateOverTime * emitSpan;
  // The fraction is carried over: at 6 per second, steps of 0.25 s earn 1.5 each and emit 1, then
  // 2. Particles dropped by a full array are not owed later.
  const int n = int(rateCarry_);
  rateCarry_ -= float(n);
  Emit(n);
  time_ = to;
  if (!looping && time_ >= cycle) emitting_ = false;
}

Color ParticleSystem::ColorOf(const Particle& p) const {
  const Color g = Gradient(colorOverLife, p.age / p.lifetime);
  return {startColor.r * g.r, startColor.g * g.g, startColor.b * g.b, startColor.a * g.a};
}

float ParticleSystem::SizeOf(const Particle& p) const { return p.size * Curve(sizeOverLife, p.age / p.lifetime); }

Vec2 ParticleSystem::WorldPositionOf(const Particle& p) const {
  return worldSpace ? p.position : Object().TransformPoint(p.position);
}

void ParticleSystem::Update() {
  if (IsAlive()) Simulate(Time::DeltaTime());
}

void ParticleSystem::OnEnable() {
  SortedRenderer::OnEnable();
  EnsureStorage();
  // Play leaves old particles flying, so a reused object has to be emptied here.
  Clear();
  emitting_ = false;
  if (playOnEnable) Play();
}

void ParticleSystem::OnDisable() {
  SortedRenderer::OnDisable();
  Clear();
  emitting_ = false;
}

void ParticleSystem::Draw(Painter& painter, const Camera& camera) {
  if (count_ == 0) return;
  const SceneObject& o = Object();
  const float scale = worldSpace ? 1.0f : std::fabs(o.LossyScale().x);
  const float ppu = camera.PixelsPerUnit() * scale;
  float largest = 1.0f;
  for (const CurveKey& k : sizeOverLife) largest = std::max(largest, k.value);
  // A start size up to 0.25, a curve peak of 2 and 100 pixels per unit give 50 px.
  const int px = std::clamp(int(std::ceil(std::max(startSize.min, startSize.max) * largest * ppu)), 1, 1024);

  // One texture at the largest size a particle reaches; smaller ones scale it down.
  if (!texture_ || texturePainter_ != &painter || texturePx_ != px || !texture_->BelongsTo(painter)) {
    textureAspect_ = sprite.empty() ? 1.0f : Textures::Aspect(sprite);
    texture_ = sprite.empty() ? Textures::White(painter)
                              : Textures::Get(painter, sprite, std::max(1, int(float(px) * textureAspect_)), px);
    texturePainter_ = &painter;
    texturePx_ = px;
  }
  if (!texture_) return;

  const float turn = worldSpace ? 0.0f : o.Rotation();
  for (int i = 0; i < count_; ++i) {
    const Particle& p = particles_[std::size_t(i)];
    const Color c = ColorOf(p);
    if (c.a <= 0.0f) continue;
    const float h = SizeOf(p) * ppu;
    const float w = h * textureAspect_;
    if (h < 0.01f) continue;
    const Vec2 at = camera.WorldToScreen(WorldPositionOf(p));
    DrawParams d;
    d.tint = c;
    d.rotation = p.rotation + turn;
    painter.DrawTexture(texture_, {at.x - w * 0.5f, at.y - h * 0.5f, w, h}, d);
  }
}

}  // namespace engine
