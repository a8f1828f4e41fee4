// Tweens: timed changes of positions, scales, rotations, alphas and plain values,
// with named easings, delays, loops, sequences, ids and completion callbacks.
//
//   Tweens::Move(obj, {2, 0}, 0.3f).SetEase(Ease::OutQuad).OnComplete([] { ... });
//   auto seq = Tweens::Sequence();
//   seq.Append(Tweens::Scale(obj, 1.2f, 0.1f)).AppendInterval(0.2f).AppendCallback(fn);
//
// A tween holds its target by handle: when the target object is destroyed the tween
// ends silently (no callback). Callbacks run from the frame's tween pass, never from
// inside the code that created or killed the tween (except Kill(complete=true),
// which completes at once). Handles are cheap values; a stale one does nothing.
//
// Timing: a tween counts time from when it is made; start values are read when
// its delay ends. OnKill runs in the tween pass after a kill or a completion.
// A tween handed to a sequence belongs to it (give it its delay and loops first);
// completing a sequence runs the rest of its steps and callbacks at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/handle.h"
#include "engine/core/inplace_function.h"
#include "engine/core/math.h"
#include "engine/core/time.h"

namespace engine {

class SceneObject;

enum class Ease : std::uint8_t {
  Linear,
  InSine,
  OutSine,
  InOutSine,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InQuart,
  OutQuart,
  InOutQuart,
  InQuint,
  OutQuint,
  InOutQuint,
  InExpo,
  OutExpo,
  InOutExpo,
  InCirc,
  OutCirc,
  InOutCirc,
  InBack,
  OutBack,
  InOutBack,
  InElastic,
  OutElastic,
  InOutElastic,
  InBounce,
  OutBounce,
  InOutBounce,
};

// Eased progress for t in [0, 1]; 0 → 0 and 1 → 1 for every curve.
[[nodiscard]] float EaseValue(Ease ease, float t);
// "OutBack" → Ease::OutBack; false for unknown names.
[[nodiscard]] bool ParseEase(std::string_view name, Ease& out);
[[nodiscard]] std::string_view EaseName(Ease ease);

enum class LoopType : std::uint8_t { Restart, Yoyo, Incremental };

// Callbacks and value accessors are stored inline (up to 56 bytes of captures),
// so making a tween allocates nothing; std::function and lambdas convert.
using TweenCallback = InplaceFunction<void()>;
template <typename T>
using TweenGetter = InplaceFunction<T()>;
template <typename T>
using TweenSetter = InplaceFunction<void(T)>;

// Something whose alpha can be faded (sprites, images, texts, canvas groups).
class AlphaTarget {
 public:
  virtual ~AlphaTarget() = default;
  [[nodiscard]] virtual float Alpha() const = 0;
  virtual void SetAlpha(float alpha) = 0;
};

class TweenHandle {
 public:
  TweenHandle() = default;
  TweenHandle(std::uint32_t index, std::uint32_t generation) : index_(index), generation_(generation) {}

  // Setters return *this for chaining. They are ignored on a stale handle.
  TweenHandle& SetEase(Ease ease);
  TweenHandle& SetEase(std::string_view easeName);  // unknown names keep Linear
  TweenHandle& SetDelay(float seconds);
  TweenHandle& SetLoops(int loops, LoopType type = LoopType::Restart);  // -1: forever
  TweenHandle& SetId(std::string id);
  TweenHandle& SetRelative(bool relative = true);  // end value is an offset from the start
  TweenHandle& From();                             // swaps start and end at start time
  TweenHandle& OnComplete(TweenCallback callback);
  TweenHandle& OnUpdate(TweenCallback callback);
  TweenHandle& OnKill(TweenCallback callback);

  // Sequences (only on a handle made by Tweens::Sequence()).
  TweenHandle& Append(TweenHandle tween);
  TweenHandle& Join(TweenHandle tween);  // starts with the last appended one
  TweenHandle& Insert(float atSeconds, TweenHandle tween);
  TweenHandle& AppendInterval(float seconds);
  TweenHandle& PrependInterval(float seconds);
  TweenHandle& AppendCallback(TweenCallback callback);
  TweenHandle& InsertCallback(float atSeconds, TweenCallback callback);

  void Kill(bool complete = false);
  void Complete();  // jumps to the end and completes now
  void Pause();
  void Play();
  [[nodiscard]] bool IsActive() const;
  [[nodiscard]] bool IsPlaying() const;
  [[nodiscard]] float Duration() const;  // one loop, without delay
  [[nodiscard]] float Elapsed() const;   // within the current loop
  [[nodiscard]] bool IsNull() const { return generation_ == 0; }
  [[nodiscard]] std::uint32_t Index() const { return index_; }
  [[nodiscard]] std::uint32_t Generation() const { return generation_; }

 private:
  std::uint32_t index_ = 0;
  std::uint32_t generation_ = 0;
};

// Factories and global operations on the current world's tweens.
class Tweens {
 public:
  static TweenHandle Move(SceneObject* target, Vec2 to, float duration);
  static TweenHandle LocalMove(SceneObject* target, Vec2 to, float duration);
  static TweenHandle MoveX(SceneObject* target, float to, float duration);
  static TweenHandle MoveY(SceneObject* target, float to, float duration);
  static TweenHandle LocalMoveX(SceneObject* target, float to, float duration);
  static TweenHandle LocalMoveY(SceneObject* target, float to, float duration);
  static TweenHandle Scale(SceneObject* target, Vec2 to, float duration);
  static TweenHandle Scale(SceneObject* target, float to, float duration);
  static TweenHandle Rotate(SceneObject* target, float toDegrees, float duration);
  static TweenHandle LocalRotate(SceneObject* target, float toDegrees, float duration);
  // `owner` is the object that carries the alpha target; the tween dies with it.
  static TweenHandle Fade(AlphaTarget* target, SceneObject* owner, float toAlpha, float duration);
  // Plain values: the getter is read when the tween starts (after its delay).
  static TweenHandle Float(ObjectHandle target, TweenGetter<float> getter, TweenSetter<float> setter, float to,
                           float duration);
  static TweenHandle Vector(ObjectHandle target, TweenGetter<Vec2> getter, TweenSetter<Vec2> setter, Vec2 to,
                            float duration);
  static TweenHandle Colour(ObjectHandle target, TweenGetter<Color> getter, TweenSetter<Color> setter, Color to,
                            float duration);
  // A value from `from` to `to` with no target (lives until it ends or is killed).
  static TweenHandle Value(float from, float to, float duration, TweenSetter<float> setter);
  // Punch / shake helpers for juicy UI: oscillate around the current value and return.
  static TweenHandle PunchScale(SceneObject* target, Vec2 punch, float duration, int vibrato = 6);
  static TweenHandle ShakePosition(SceneObject* target, float strength, float duration, int vibrato = 10);
  static TweenHandle Sequence();
  static TweenHandle Delay(float seconds, TweenCallback callback);

  // Returns how many tweens were killed.
  static int Kill(std::string_view id, bool complete = false);
  static int KillTarget(const SceneObject* target, bool complete = false);
  static int KillTarget(ObjectHandle target, bool complete = false);
  static void KillAll(bool complete = false);
  [[nodiscard]] static bool IsTweening(std::string_view id);
  [[nodiscard]] static bool IsTweening(const SceneObject* target);
  [[nodiscard]] static int ActiveCount();  // top-level tweens and sequences
  // Prepares storage for this many simultaneous tweens, so none is allocated later.
  static void SetCapacity(int tweens);
};

// Storage and stepping of every tween of a world (private to the engine).
class TweenManager {
 public:
  TweenManager();
  ~TweenManager();
  TweenManager(const TweenManager&) = delete;
  TweenManager& operator=(const TweenManager&) = delete;

  void Update(Micros delta);
  // Time until a running tween next starts, ends a loop, ends or reaches a
  // sequence step (INT64_MAX: none runs; 0: one calls back every step).
  [[nodiscard]] Micros TimeToNextEvent();
  // Tweens made, completed or killed so far.
  [[nodiscard]] std::uint64_t EventCount() const;
  void KillAll(bool complete);
  void RemoveDeadTargets();
  void Reserve(std::size_t tweens);

  struct Impl;
  [[nodiscard]] Impl& Data() { return *impl_; }

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
