// Animator: named states that play procedural clips, switched by parameters.
//
//   Index
//   - AnimatorController   states, parameters, transitions (shared, immutable)
//   - AnimatorBuilder      builds one, next to the template that uses it
//   - Animator             the component: parameters, current state, events
//
//   static const auto kCandy = [] {
//     AnimatorBuilder b;
//     b.Trigger("Kill");
//     b.State("Idle");                                   // the first state is the default
//     b.State("Kill", Clips::Shrink(0.25f));
//     b.Transition(AnimatorBuilder::kAnyState, "Kill").OnTrigger("Kill");
//     return b.Build();
//   }();
//   obj->AddComponent<Animator>()->controller = kCandy;
//   ...
//   animator->SetTrigger("Kill");
//
// Timing: the animator runs in LateUpdate, after tweens, so a state's tracks win
// over a tween of the same property. A state entered in a frame shows its clip at
// time 0 in that frame and moves on by the frame time from the next frame on.
// Each frame: the state's time advances, at most one transition is taken, the
// clip is applied, then stateFinished is raised if a non-looping clip reached
// its end. A finished clip stops writing, so tweens may take over afterwards.
//
// Leaving a state puts back the scale, alpha and colour it animated (as they
// were when it was entered), unless the next state animates them too; so an
// interrupted pulse does not leave a tile half-grown. Disabling the component
// puts back everything, offsets included.
//
// Parameters: a trigger stays set until a transition that tests it is taken
// (or ResetTrigger); bools, ints and floats hold their value. Enabling the
// component (first activation, or a pooled object coming back) resets the
// parameters and enters the default state. Unknown names log one line each.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/animation_clip.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/handle.h"

namespace engine {

class AlphaTarget;

enum class AnimatorParamType : std::uint8_t { Trigger, Bool, Int, Float };
enum class AnimatorCompare : std::uint8_t { If, IfNot, Greater, Less, Equals, NotEqual };

class AnimatorController {
 public:
  struct Param {
    std::string name;
    AnimatorParamType type = AnimatorParamType::Bool;
    float defaultValue = 0.0f;
  };
  struct State {
    std::string name;
    AnimationClipRef clip;  // may be empty: a state that changes nothing
    float speed = 1.0f;
  };
  struct Condition {
    int param = -1;
    AnimatorCompare compare = AnimatorCompare::If;
    float threshold = 0.0f;
  };
  struct Transition {
    int from = -1;  // -1: from any state
    int to = 0;
    std::vector<Condition> conditions;
    bool afterFinish = false;  // also needs the current clip to have finished
    bool allowSelf = false;    // for any-state transitions into the current state
  };

  [[nodiscard]] int FindState(std::string_view name) const;
  [[nodiscard]] int FindParam(std::string_view name) const;
  [[nodiscard]] const std::vector<Param>& Params() const { return params_; }
  [[nodiscard]] const std::vector<State>& States() const { return states_; }
  [[nodiscard]] const std::vector<Transition>& Transitions() const { return transitions_; }
  [[nodiscard]] int DefaultState() const { return defaultState_; }

  // One log line per unknown name and controller.
  void WarnUnknown(std::string_view what, std::string_view name) const;

 private:
  friend class AnimatorBuilder;
  std::vector<Param> params_;
  std::vector<State> states_;
  std::vector<Transition> transitions_;
  int defaultState_ = 0;
  mutable std::vector<std::string> warned_;
};

using AnimatorControllerRef = std::shared_ptr<const AnimatorController>;

class AnimatorBuilder {
 public:
  static constexpr std::string_view kAnyState = "*";

  // A transition being described; conditions are all required.
  class TransitionSpec {
   public:
    TransitionSpec& OnTrigger(std::string_view trigger);
    TransitionSpec& WhenBool(std::string_view name, bool value);
    TransitionSpec& WhenInt(std::string_view name, AnimatorCompare compare, int value);
    TransitionSpec& WhenFloat(std::string_view name, AnimatorCompare compare, float value);
    // Taken once the current state's clip has finished (with the other conditions).
    TransitionSpec& AfterFinish();
    TransitionSpec& AllowSelf();

   private:
    friend class AnimatorBuilder;
    TransitionSpec(AnimatorBuilder& b, std::size_t i) : b_(&b), i_(i) {}
    TransitionSpec& Add(std::string_view name, AnimatorCompare compare, float threshold);
    AnimatorBuilder* b_;
    std::size_t i_;
  };

  AnimatorBuilder& Trigger(std::string name);
  AnimatorBuilder& Bool(std::string name, bool defaultValue = false);
  AnimatorBuilder& Int(std::string name, int defaultValue = 0);
  AnimatorBuilder& Float(std::string name, float defaultValue = 0.0f);
  AnimatorBuilder& State(std::string name, AnimationClipRef clip = nullptr, float speed = 1.0f);
  AnimatorBuilder& DefaultState(std::string name);
  // `from` may be kAnyState. Any-state transitions are tested before the others.
  TransitionSpec Transition(std::string_view from, std::string_view to);

  // Transitions naming unknown states or parameters are dropped with a log line.
  [[nodiscard]] AnimatorControllerRef Build() const;

 private:
  struct PendingCondition {
    std::string param;
    AnimatorCompare compare;
    float threshold;
  };
  struct PendingTransition {
    std::string from, to;
    std::vector<PendingCondition> conditions;
    bool afterFinish = false;
    bool allowSelf = false;
  };
  AnimatorController controller_;
  std::vector<PendingTransition> transitions_;
  std::string defaultState_;
};

class Animator : public Component {
 public:
  // Configured.
  AnimatorControllerRef controller;
  float speed = 1.0f;
  // Scale tracks are multiplied by it: a popup shrunk to fit a small window
  // pops in to its fitted size, not to its full one.
  float scaleFactor = 1.0f;

  // The name of a state whose non-looping clip reached its end (once per entry).
  Event<const std::string&> stateFinished;

  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  void SetBool(std::string_view name, bool value);
  [[nodiscard]] bool GetBool(std::string_view name) const;
  void SetInteger(std::string_view name, int value);
  [[nodiscard]] int GetInteger(std::string_view name) const;
  void SetFloat(std::string_view name, float value);
  [[nodiscard]] float GetFloat(std::string_view name) const;
  [[nodiscard]] bool HasParameter(std::string_view name) const;

  // Enters the state now (its clip from `normalizedTime` of its length).
  void Play(std::string_view state, float normalizedTime = 0.0f);
  [[nodiscard]] bool IsInState(std::string_view state) const;
  [[nodiscard]] const std::string& CurrentStateName() const;
  [[nodiscard]] float StateTime() const { return float(time_); }
  // Time over the clip's length (above 1 once a clip has run past its end).
  [[nodiscard]] float NormalizedTime() const;
  [[nodiscard]] bool IsStateFinished() const { return finished_; }

  // Where colour tracks go. Without a binding they tint the object's
  // SpriteRenderer or WorldText.
  void BindColor(std::function<Color()> get, std::function<void(Color)> set);

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;

 private:
  bool Bind();
  void Reset();
  void Enter(int state, float normalizedTime);
  bool TryTransition();
  [[nodiscard]] bool Passes(const AnimatorController::Transition& t) const;
  void Apply();
  void RemoveOffsets();
  [[nodiscard]] static std::uint16_t AbsoluteMask(const AnimationClip* clip);
  void Capture(std::uint16_t mask);
  void Restore(std::uint16_t mask);
  [[nodiscard]] AlphaTarget* FindAlpha();
  [[nodiscard]] bool ColorIo(Color* read, const Color* write);
  [[nodiscard]] bool ReachedEnd(const AnimationClip* clip) const;
  [[nodiscard]] int Param(std::string_view name, AnimatorParamType type) const;

  const AnimatorController* bound_ = nullptr;
  std::vector<float> values_;  // one per parameter; triggers and bools 0 or 1
  int state_ = -1;
  double time_ = 0.0;    // seconds into the state
  double micros_ = 0.0;  // the same, summed in microseconds
  std::int64_t enteredFrame_ = -1;
  bool finished_ = false;
  bool applyDone_ = false;           // a finished clip has written its last values
  bool transitionsSettled_ = false;  // no transition passed, and nothing it tests changed since
  std::uint16_t animated_ = 0;       // absolute properties the current state writes
  Vec2 restScale_{1.0f, 1.0f};
  float restAlpha_ = 1.0f;
  Color restColor_;
  Vec2 appliedOffset_{};
  float appliedRotation_ = 0.0f;
  Ref<Component> alphaOwner_;
  AlphaTarget* alpha_ = nullptr;
  std::function<Color()> getColor_;
  std::function<void(Color)> setColor_;
};

}  // namespace engine
