// ParticleSystem: short-lived sprites emitted in bursts or at a rate, moved by
// speed, gravity and drag, faded and sized over their life. Drawn in the sorted
// world pass like a sprite (sortingLayerName, sortingOrder).
//
//   auto* fx = obj->AddComponent<ParticleSystem>();
//   fx->sprite = "art/fx/spark.svg";
//   fx->bursts = {{0.0f, 12}};
//   fx->startSpeed = {2.0f, 4.0f};
//   fx->gravity = {0.0f, -9.0f};
//   fx->colorOverLife = {{0.0f, Color::White()}, {1.0f, Color::White().WithAlpha(0.0f)}};
//
// Particles live in an array of maxParticles made once (on first enable); a full
// array drops new particles, nothing grows per frame. With playOnEnable a pooled
// effect starts over each time it is taken from its pool; disabling clears it.
// IsAlive() stays true while it emits or any particle lives, so a pool can tell
// when it is done.
//
// Randomness comes from the system's own generator, never the game's global one,
// so effects do not change a seeded game.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/random.h"
#include "engine/render/painter.h"
#include "engine/render/sorting.h"

namespace engine {

struct FloatRange {
  float min = 0.0f;
  float max = 0.0f;
  constexpr FloatRange() = default;
  constexpr FloatRange(float v) : min(v), max(v) {}  // NOLINT: a constant is a range
  constexpr FloatRange(float lo, float hi) : min(lo), max(hi) {}
};

struct ParticleBurst {
  float time = 0.0f;  // seconds into the emission cycle
  int count = 10;
};

struct GradientKey {
  float time = 0.0f;  // 0..1 of a particle's life
  Color color;
};

struct CurveKey {
  float time = 0.0f;  // 0..1 of a particle's life
  float value = 1.0f;
};

struct Particle {
  Vec2 position;  // world, or relative to the object when !worldSpace
  Vec2 velocity;
  float age = 0.0f;
  float lifetime = 1.0f;
  float size = 1.0f;  // start size, world units
  float rotation = 0.0f;
  float angularVelocity = 0.0f;
};

class ParticleSystem : public SortedRenderer {
 public:
  // --- configured ----------------------------------------------------------------
  int maxParticles = 64;
  float duration = 1.0f;  // one emission cycle
  bool looping = false;
  bool playOnEnable = true;
  FloatRange startLifetime{1.0f};
  FloatRange startSpeed{2.0f};
  FloatRange startSize{0.2f};
  FloatRange startRotation{0.0f};    // degrees
  FloatRange angularVelocity{0.0f};  // degrees per second
  Color startColor = Color::White();
  float direction = 90.0f;    // degrees counter-clockwise from +x, turned with the object
  float spread = 360.0f;      // width of the emission cone in degrees
  float shapeRadius = 0.0f;   // particles start within this circle
  Vec2 gravity{};             // world units per second squared
  float drag = 0.0f;          // share of the velocity lost per second
  float rateOverTime = 0.0f;  // particles per second while emitting
  std::vector<ParticleBurst> bursts;
  std::vector<GradientKey> colorOverLife;  // multiplies startColor; empty: none
  std::vector<CurveKey> sizeOverLife;      // multiplies the start size; empty: none
  std::string sprite;                      // art path; empty: squares of the colour
  bool worldSpace = true;                  // particles stay where they were emitted when the object moves
  std::uint64_t seed = 0;                  // 0: a seed of its own per system

  // --- control -------------------------------------------------------------------
  // Starts a new emission cycle (particles already out keep flying).
  void Play();
  // Stops emitting; `clear` also removes the particles.
  void Stop(bool clear = false);
  void Clear();
  // Emits `count` particles now (dropped beyond maxParticles).
  void Emit(int count);
  // Advances by `seconds` (the frame loop does this in Update).
  void Simulate(float seconds);

  [[nodiscard]] bool IsAlive() const { return emitting_ || count_ > 0; }
  [[nodiscard]] bool IsEmitting() const { return emitting_; }
  [[nodiscard]] int ParticleCount() const { return count_; }
  [[nodiscard]] int Capacity() const { return int(particles_.size()); }
  [[nodiscard]] std::span<const Particle> Particles() const { return {particles_.data(), std::size_t(count_)}; }
  // A particle's colour and size now, with the over-life changes.
  [[nodiscard]] Color ColorOf(const Particle& p) const;
  [[nodiscard]] float SizeOf(const Particle& p) const;
  [[nodiscard]] Vec2 WorldPositionOf(const Particle& p) const;

  void Draw(Painter& painter, const Camera& camera) override;

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  void EnsureStorage();
  void EmitOne();
  void EmitBurstsIn(float from, float to, bool includeFrom);

  std::vector<Particle> particles_;
  int count_ = 0;
  float time_ = 0.0f;  // into the emission cycle
  float rateCarry_ = 0.0f;
  bool emitting_ = false;
  bool fresh_ = false;  // no step taken since Play
  Rng rng_;
  TextureRef texture_;
  const Painter* texturePainter_ = nullptr;
  int texturePx_ = 0;
  float textureAspect_ = 1.0f;
};

}  // namespace engine
