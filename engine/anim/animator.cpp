/*
 * Turns named states, parameters and transitions into index-based tables, then plays them on an
 * object one frame at a time. The builder only stores names; Build resolves them to indices and
 * drops what it cannot resolve, so the running component can index its vectors directly. Parameter
 * setters just change a number and mark the transitions as untested; the next LateUpdate advances
 * the clip, takes at most one transition and writes the pose. Scale, alpha and colour are
 * overwritten and later put back from saved rest values, while position and rotation are added as
 * differences that are subtracted again.
 */
#include "engine/anim/animator.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/core/tween.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/world_text.h"

namespace engine {

// --- controller ----------------------------------------------------------------------

int AnimatorController::FindState(std::string_view name) const {
  // The search runs front to back, so of two states with the same name only the first is reachable
  // by name. Parameters follow the same rule.
  for (std::size_t i = 0; i < states_.size(); ++i) {
    if (states_[i].name == name) return int(i);
  }
  return -1;
}

int AnimatorController::FindParam(std::string_view name) const {
  for (std::size_t i = 0; i < params_.size(); ++i) {
    if (params_[i].name == name) return int(i);
  }
  return -1;
}

void AnimatorController::WarnUnknown(std::string_view what, std::string_view name) const {
  // The key joins kind and name, so asking for "x" as an int and then as a float gives two log
  // lines, while repeating either gives none. The list lives in the controller, so animators
  // sharing it also share what has been reported.
  std::string key = std::string(what) + ":" + std::string(name);
  if (std::find(warned_.begin(), warned_.end(), key) != warned_.end()) return;
  LogWarning("Animator: no " + std::string(what) + " \"" + std::string(name) + "\"");
  warned_.push_back(std::move(key));
}

// --- builder -------------------------------------------------------------------------

AnimatorBuilder::TransitionSpec& AnimatorBuilder::TransitionSpec::Add(std::string_view name, AnimatorCompare compare,
                                                                      float threshold) {
  // The spec holds an index rather than a pointer to the transition, because a later Transition
  // call can make the vector reallocate. The builder itself must still be alive and in place while
  // the spec is used.
  b_->transitions_[i_].conditions.push_back({std::string(name), compare, threshold});
  return *this;
}

AnimatorBuilder::TransitionSpec& AnimatorBuilder::TransitionSpec::OnTrigger(std::string_view trigger) {
  return Add(trigger, AnimatorCompare::If, 0.0f);
}

AnimatorBuilder::TransitionSpec& AnimatorBuilder::TransitionSpec::WhenBool(std::string_view name, bool value) {
  // The expected value is folded into the comparison: false becomes IfNot, and the threshold of 0
  // is ignored by both comparisons.
  return Add(name, value ? AnimatorCompare::If : AnimatorCompare::IfNot, 0.0f);
}

AnimatorBuilder::TransitionSpec& AnimatorBuilder::TransitionSpec::WhenInt(std::string_view name,
                                                                          AnimatorCompare compare, int value) {
  return Add(name, compare, float(value));
}

AnimatorBuilder::TransitionSpec& AnimatorBuilder::TransitionSpec::WhenFloat(std::string_view name,
                                                                            AnimatorCompare compare, float value) {
  return Add(name, compare, value);
}

AnimatorBuilder::TransitionSpec& AnimatorBuilder::TransitionSpec::AfterFinish() {
  b_->transitions_[i_].afterFinish = true;
  return *this;
}

AnimatorBuilder::TransitionSpec& AnimatorBuilder::TransitionSpec::AllowSelf() {
  b_->transitions_[i_].allowSelf = true;
  return *this;
}

AnimatorBuilder& AnimatorBuilder::Trigger(std::string name) {
  controller_.params_.push_back({std::move(name), AnimatorParamType::Trigger, 0.0f});
  return *this;
}

AnimatorBuilder& AnimatorBuilder::Bool(std::string name, bool defaultValue) {
  controller_.params_.push_back({std::move(name), AnimatorParamType::Bool, defaultValue ? 1.0f : 0.0f});
  return *this;
}

AnimatorBuilder& AnimatorBuilder::Int(std::string name, int defaultValue) {
  // All parameter types share one float slot, so whole numbers are exact up to 16777216 in
  // magnitude and may be rounded beyond that.
  controller_.params_.push_back({std::move(name), AnimatorParamType::Int, float(defaultValue)});
  return *this;
}

AnimatorBuilder& AnimatorBuilder::Float(std::string name, float defaultValue) {
  controller_.params_.push_back({std::move(name), AnimatorParamType::Float, defaultValue});
  return *this;
}

AnimatorBuilder& AnimatorBuilder::State(std::string name, AnimationClipRef clip, float speed) {
  // The position in this list becomes the state's index, and index 0 is where an animator starts
  // unless DefaultState names another.
  controller_.states_.push_back({std::move(name), std::move(clip), speed});
  return *this;
}

AnimatorBuilder& AnimatorBuilder::DefaultState(std::string name) {
  defaultState_ = std::move(name);
  return *this;
}

AnimatorBuilder::TransitionSpec AnimatorBuilder::Transition(std::string_view from, std::string_view to) {
  // Names are not checked here, so a transition may be described before the states and parameters
  // it mentions.
  transitions_.push_back({std::string(from), std::string(to), {}, false, false});
  return TransitionSpec(*this, transitions_.size() - 1);
}

AnimatorControllerRef AnimatorBuilder::Build() const {
  // Works on a copy, so the builder stays unchanged and can be extended and built again without
  // affecting controllers already handed out.
  auto c = std::make_shared<AnimatorController>(controller_);
  if (!defaultState_.empty()) {
    const int d = c->FindState(defaultState_);
    if (d < 0) LogError("Animator: default state \"" + defaultState_ + "\" does not exist");
    // An unknown name gives -1, which is raised to 0: the controller is still built and starts in
    // its first state.
    c->defaultState_ = std::max(0, d);
  }
  // Any-state transitions first, then the rest, each group in the order given.
  for (int pass = 0; pass < 2; ++pass) {
    // Order is priority, since the animator takes the first transition that passes. Given A to B,
    // any to C, B to A, the stored order is any to C, A to B, B to A.
    for (const PendingTransition& p : transitions_) {
      const bool any = p.from == kAnyState;
      if (any != (pass == 0)) continue;
      AnimatorController::Transition t;
      t.from = any ? -1 : c->FindState(p.from);
      t.to = c->FindState(p.to);
      t.afterFinish = p.afterFinish;
      t.allowSelf = p.allowSelf;
      // A from of -1 means any state, but it is also what a failed lookup returns, so the two are
      // told apart by `any` before the transition is accepted.
      bool ok = (any || t.from >= 0) && t.to >= 0;
      for (const PendingCondition& pc : p.conditions) {
        const int param = c->FindParam(pc.param);
        if (param < 0) {
          ok = false;
          LogError("Animator: transition " + p.from + " -> " + p.to + " tests unknown parameter \"" + pc.param + "\"");
          // Carries on with the remaining conditions so that each unknown parameter is logged
          // before the transition is dropped.
          continue;
        }
        t.conditions.push_back({param, pc.compare, pc.threshold});
      }
      if (!ok) {
        LogError("Animator: transition " + p.from + " -> " + p.to + " dropped");
        continue;
      }
      c->transitions_.push_back(std::move(t));
    }
  }
  return c;
}

// --- animator ------------------------------------------------------------------------

bool Animator::Bind() {
  // Refusing a controller without states guarantees that the default index is valid when Enter
  // uses it.
  if (!controller || controller->States().empty()) return false;
  // Binding is checked lazily by comparing pointers, so assigning another controller takes effect
  // at the next call that binds, with parameters reset. The rest values belong to the animator, so
  // Enter can still undo what a state of the previous controller changed.
  if (bound_ == controller.get()) return true;
  bound_ = controller.get();
  Reset();
  return true;
}

void Animator::Reset() {
  values_.clear();
  // values_ runs parallel to the controller's parameter list; the indices in conditions and those
  // returned by Param rely on this.
  for (const auto& p : bound_->Params()) values_.push_back(p.defaultValue);
  Enter(bound_->DefaultState(), 0.0f);
}

int Animator::Param(std::string_view name, AnimatorParamType type) const {
  if (!bound_) return -1;
  const int i = bound_->FindParam(name);
  // The type has to match as well as the name: asking for a Float parameter through SetInteger is
  // reported like an unknown name and yields -1, which setters ignore and getters turn into false
  // or zero.
  if (i < 0 || bound_->Params()[std::size_t(i)].type != type) {
    bound_->WarnUnknown(type == AnimatorParamType::Trigger ? "trigger"
                        : type == AnimatorParamType::Bool  ? "bool"
                        : type == AnimatorParamType::Int   ? "int"
                                                           : "float",
                        name);
    return -1;
  }
  return i;
}

void Animator::SetTrigger(std::string_view name) {
  if (!Bind()) return;
  if (const int i = Param(name, AnimatorParamType::Trigger); i >= 0) {
    values_[std::size_t(i)] = 1.0f;
    // Nothing switches here; clearing the flag makes the next LateUpdate test the transitions
    // again. Without it a settled state would never notice the trigger.
    transitionsSettled_ = false;
  }
}

void Animator::ResetTrigger(std::string_view name) {
  if (!Bind()) return;
  if (const int i = Param(name, AnimatorParamType::Trigger); i >= 0) {
    values_[std::size_t(i)] = 0.0f;
    // Clearing a trigger can also let a transition pass, because an IfNot condition may test it.
    transitionsSettled_ = false;
  }
}

void Animator::SetBool(std::string_view name, bool value) {
  if (!Bind()) return;
  if (const int i = Param(name, AnimatorParamType::Bool); i >= 0) {
    values_[std::size_t(i)] = value ? 1.0f : 0.0f;
    transitionsSettled_ = false;
  }
}

bool Animator::GetBool(std::string_view name) const {
  // With a controller not bound before, this runs Reset and enters the default state, so a read
  // before the first update returns the parameter's default.
  const_cast<Animator*>(this)->Bind();  // binding only reads the controller
  const int i = Param(name, AnimatorParamType::Bool);
  return i >= 0 && values_[std::size_t(i)] != 0.0f;
}

void Animator::SetInteger(std::string_view name, int value) {
  if (!Bind()) return;
  if (const int i = Param(name, AnimatorParamType::Int); i >= 0) {
    values_[std::size_t(i)] = float(value);
    transitionsSettled_ = false;
  }
}

int Animator::GetInteger(std::string_view name) const {
  const_cast<Animator*>(this)->Bind();  // binding only reads the controller
  const int i = Param(name, AnimatorParamType::Int);
  return i >= 0 ? int(values_[std::size_t(i)]) : 0;
}

void Animator::SetFloat(std::string_view name, float value) {
  if (!Bind()) return;
  if (const int i = Param(name, AnimatorParamType::Float); i >= 0) {
    values_[std::size_t(i)] = value;
    transitionsSettled_ = false;
  }
}

float Animator::GetFloat(std::string_view name) const {
  const_cast<Animator*>(this)->Bind();  // binding only reads the controller
  const int i = Param(name, AnimatorParamType::Float);
  return i >= 0 ? values_[std::size_t(i)] : 0.0f;
}

// Asks the configured controller without binding or logging, and accepts a parameter of any type,
// so it suits optional parameters.
bool Animator::HasParameter(std::string_view name) const { return controller && controller->FindParam(name) >= 0; }

void Animator::Play(std::string_view state, float normalizedTime) {
  if (!Bind()) return;
  const int s = bound_->FindState(state);
  if (s < 0) {
    bound_->WarnUnknown("state", state);
    return;
  }
  // Enters without testing conditions or using up triggers. Apply follows at once so the new pose
  // is visible before the next LateUpdate, which in the same frame does not advance the time.
  Enter(s, normalizedTime);
  Apply();
}

bool Animator::IsInState(std::string_view state) const {
  return bound_ && state_ >= 0 && bound_->States()[std::size_t(state_)].name == state;
}

const std::string& Animator::CurrentStateName() const {
  // A static string gives the returned reference something lasting to point to when no state is
  // active.
  static const std::string kNone;
  return bound_ && state_ >= 0 ? bound_->States()[std::size_t(state_)].name : kNone;
}

float Animator::NormalizedTime() const {
  if (!bound_ || state_ < 0) return 0.0f;
  const auto& clip = bound_->States()[std::size_t(state_)].clip;
  // A missing or zero-length clip counts as complete, which also avoids dividing by zero. Time is
  // not wrapped for loops, so two and a half rounds read as 2.5.
  if (!clip || clip->Duration() <= 0.0f) return 1.0f;
  return float(time_ / clip->Duration());
}

void Animator::BindColor(std::function<Color()> get, std::function<void(Color)> set) {
  getColor_ = std::move(get);
  setColor_ = std::move(set);
}

// Each property's bit is its enum value: ScaleX is 4, ScaleY 8 and Alpha 32, so a clip with those
// three gives 44. Position and rotation are left out because they are undone by subtraction, not
// from rest values.
std::uint16_t Animator::AbsoluteMask(const AnimationClip* clip) {
  if (!clip) return 0;
  std::uint16_t m = 0;
  for (AnimProperty p : {AnimProperty::ScaleX, AnimProperty::ScaleY, AnimProperty::Alpha, AnimProperty::ColorR,
                         AnimProperty::ColorG, AnimProperty::ColorB}) {
    if (clip->Has(p)) m |= std::uint16_t(1u << int(p));
  }
  return m;
}

namespace {
constexpr std::uint16_t Bit(AnimProperty p) { return std::uint16_t(1u << int(p)); }
constexpr std::uint16_t kScaleBits = Bit(AnimProperty::ScaleX) | Bit(AnimProperty::ScaleY);
constexpr std::uint16_t kColorBits = Bit(AnimProperty::ColorR) | Bit(AnimProperty::ColorG) | Bit(AnimProperty::ColorB);
}  // namespace

void Animator::Capture(std::uint16_t mask) {
  if (!mask) return;
  const Vec2 s = Object().LocalScale();
  // Only the masked channels are saved; the others may hold the rest value of a property that is
  // still being animated and must not be overwritten.
  if (mask & Bit(AnimProperty::ScaleX)) restScale_.x = s.x;
  if (mask & Bit(AnimProperty::ScaleY)) restScale_.y = s.y;
  if (mask & Bit(AnimProperty::Alpha)) {
    if (AlphaTarget* a = FindAlpha()) restAlpha_ = a->Alpha();
  }
  if (mask & kColorBits) {
    Color c;
    if (ColorIo(&c, nullptr)) {
      if (mask & Bit(AnimProperty::ColorR)) restColor_.r = c.r;
      if (mask & Bit(AnimProperty::ColorG)) restColor_.g = c.g;
      if (mask & Bit(AnimProperty::ColorB)) restColor_.b = c.b;
    }
  }
}

void Animator::Restore(std::uint16_t mask) {
  if (!mask) return;
  SceneObject& o = Object();
  if (mask & kScaleBits) {
    // Starts from the current scale so that an axis outside the mask keeps whatever it has now.
    // Colour is handled the same way, which also preserves its alpha.
    Vec2 s = o.LocalScale();
    if (mask & Bit(AnimProperty::ScaleX)) s.x = restScale_.x;
    if (mask & Bit(AnimProperty::ScaleY)) s.y = restScale_.y;
    o.SetLocalScale(s);
  }
  if (mask & Bit(AnimProperty::Alpha)) {
    if (AlphaTarget* a = FindAlpha()) a->SetAlpha(restAlpha_);
  }
  if (mask & kColorBits) {
    Color c;
    if (ColorIo(&c, nullptr)) {
      if (mask & Bit(AnimProperty::ColorR)) c.r = restColor_.r;
      if (mask & Bit(AnimProperty::ColorG)) c.g = restColor_.g;
      if (mask & Bit(AnimProperty::ColorB)) c.b = restColor_.b;
      (void)ColorIo(nullptr, &c);
    }
  }
}

void Animator::Enter(int state, float normalizedTime) {
  state_ = state;
  const auto& clip = bound_->States()[std::size_t(state)].clip;
  // Put back what the old state changed and this one leaves alone; remember
  // what this one is about to change. Shared properties keep their old rest.
  const std::uint16_t next = AbsoluteMask(clip.get());
  // Going from a scale clip (mask 12) to one with scale and alpha (44), 12 & ~44 restores nothing
  // and 44 & ~12 captures only alpha. Scale keeps the rest saved before the first clip, so
  // interrupting a pulse with another, or re-entering the same state, does not record a half-grown
  // size as normal.
  Restore(animated_ & std::uint16_t(~next));
  Capture(next & std::uint16_t(~animated_));
  animated_ = next;
  // Half of a 0.25 s clip starts at 0.125 s. micros_ must be set to match, here 125000, because
  // LateUpdate recomputes time_ from it.
  time_ = clip ? double(std::clamp(normalizedTime, 0.0f, 1.0f)) * clip->Duration() : 0.0;
  micros_ = time_ * 1e6;
  enteredFrame_ = Time::FrameCount();
  finished_ = false;
  applyDone_ = false;
  transitionsSettled_ = false;
}

// All conditions must hold, so an empty list passes. Such a transition is taken at the first test,
// or as soon as the clip is over when it has afterFinish.
bool Animator::Passes(const AnimatorController::Transition& t) const {
  for (const auto& c : t.conditions) {
    const float v = values_[std::size_t(c.param)];
    bool ok = false;
    switch (c.compare) {
      case AnimatorCompare::If: ok = v != 0.0f; break;
      case AnimatorCompare::IfNot: ok = v == 0.0f; break;
      case AnimatorCompare::Greater: ok = v > c.threshold; break;
      case AnimatorCompare::Less: ok = v < c.threshold; break;
      case AnimatorCompare::Equals: ok = v == c.threshold; break;
      case AnimatorCompare::NotEqual: ok = v != c.threshold; break;
    }
    if (!ok) return false;
  }
  return true;
}

bool Animator::TryTransition() {
  for (const auto& t : bound_->Transitions()) {
    if (t.from >= 0 && t.from != state_) continue;
    // Keeps an any-state transition from restarting its own target. The trigger is not used up by
    // this skip: it stays set and can still fire once another state is active. Transitions with a
    // named source are not affected by allowSelf.
    if (t.from < 0 && t.to == state_ && !t.allowSelf) continue;
    if (t.afterFinish && !finished_) continue;
    if (!Passes(t)) continue;
    // A taken transition uses up the triggers it tested.
    for (const auto& c : t.conditions) {
      if (bound_->Params()[std::size_t(c.param)].type == AnimatorParamType::Trigger)
        values_[std::size_t(c.param)] = 0.0f;
    }
    Enter(t.to, 0.0f);
    return true;
  }
  return false;
}

AlphaTarget* Animator::FindAlpha() {
  // The raw pointer is trusted only while the handle to its component reports it alive. Otherwise
  // the first matching component not marked destroyed is looked up and cached; when there is none,
  // the search repeats on the next call.
  if (alpha_ && alphaOwner_.Alive()) return alpha_;
  alpha_ = nullptr;
  for (const auto& c : Object().Components()) {
    if (c->IsDestroyed()) continue;
    if (auto* a = ComponentCast<AlphaTarget>(c.get())) {
      alpha_ = a;
      alphaOwner_ = Ref<Component>(c.get());
      break;
    }
  }
  return alpha_;
}

bool Animator::ColorIo(Color* read, const Color* write) {
  // A binding counts only when both functions are set; otherwise a SpriteRenderer is preferred
  // over a WorldText. Either argument may be null, and the result tells whether there was a colour
  // to work on.
  if (getColor_ && setColor_) {
    if (read) *read = getColor_();
    if (write) setColor_(*write);
    return true;
  }
  Color* target = nullptr;
  if (auto* s = GetComponent<SpriteRenderer>())
    target = &s->color;
  else if (auto* w = GetComponent<WorldText>())
    target = &w->color;
  if (!target) return false;
  if (read) *read = *target;
  if (write) *target = *write;
  return true;
}

void Animator::Apply() {
  // Once a finished clip has written its last values, nothing more is written until a state is
  // entered.
  if (state_ < 0 || applyDone_) return;
  const auto& st = bound_->States()[std::size_t(state_)];
  const AnimationClip* clip = st.clip.get();
  Vec2 offset{};
  float rotation = 0.0f;
  if (clip) {
    // A finished clip shows exactly its last keys.
    const float t = finished_ && !clip->Loop() ? clip->Duration() : float(time_);
    SceneObject& o = Object();
    offset = {clip->Evaluate(AnimProperty::PositionX, t), clip->Evaluate(AnimProperty::PositionY, t)};
    rotation = clip->Evaluate(AnimProperty::Rotation, t);
    if (clip->Has(AnimProperty::ScaleX) || clip->Has(AnimProperty::ScaleY)) {
      const Vec2 s = o.LocalScale();
      // An axis without a track keeps its current scale, and scaleFactor does not touch it. With a
      // factor of 0.5, a key of 1.2 gives 0.6.
      const float x = clip->Has(AnimProperty::ScaleX) ? clip->Evaluate(AnimProperty::ScaleX, t) * scaleFactor : s.x;
      const float y = clip->Has(AnimProperty::ScaleY) ? clip->Evaluate(AnimProperty::ScaleY, t) * scaleFactor : s.y;
      o.SetLocalScale(Vec2{x, y});
    }
    if (clip->Has(AnimProperty::Alpha)) {
      if (AlphaTarget* a = FindAlpha()) a->SetAlpha(clip->Evaluate(AnimProperty::Alpha, t));
    }
    if (clip->Has(AnimProperty::ColorR) || clip->Has(AnimProperty::ColorG) || clip->Has(AnimProperty::ColorB)) {
      Color c;
      if (ColorIo(&c, nullptr)) {
        // The current channel is passed as the fallback, so a clip with only a red track leaves
        // green and blue alone.
        c.r = clip->Evaluate(AnimProperty::ColorR, t, c.r);
        c.g = clip->Evaluate(AnimProperty::ColorG, t, c.g);
        c.b = clip->Evaluate(AnimProperty::ColorB, t, c.b);
        (void)ColorIo(nullptr, &c);
      }
    }
  }
  // Offsets: take back the last frame's, add this frame's.
  if (offset != appliedOffset_) {
    SceneObject& o = Object();
    o.SetLocalPosition(o.LocalPosition() - appliedOffset_ + offset);
    appliedOffset_ = offset;
  }
  if (rotation != appliedRotation_) {
    SceneObject& o = Object();
    o.SetLocalRotation(o.LocalRotation() - appliedRotation_ + rotation);
    appliedRotation_ = rotation;
  }
  if (finished_) applyDone_ = true;
}

void Animator::RemoveOffsets() {
  if (appliedOffset_ == Vec2{} && appliedRotation_ == 0.0f) return;
  SceneObject& o = Object();
  o.SetLocalPosition(o.LocalPosition() - appliedOffset_);
  o.SetLocalRotation(o.LocalRotation() - appliedRotation_);
  // Cleared so that a second call subtracts nothing and the next Apply adds its full offset again.
  appliedOffset_ = {};
  appliedRotation_ = 0.0f;
}

void Animator::OnEnable() {
  if (!controller || controller->States().empty()) return;
  // Sets the pointer directly instead of calling Bind, which returns early for a controller
  // already bound and would skip the reset that a re-enabled object needs.
  bound_ = controller.get();
  Reset();
  Apply();
}

void Animator::OnDisable() {
  RemoveOffsets();
  Restore(animated_);
  // With the mask empty, the next Enter restores nothing and captures fresh rest values, so
  // changes made while disabled are respected.
  animated_ = 0;
}

// A state without a clip is over immediately and a looping one never is, so an afterFinish
// transition cannot leave a looping state.
bool Animator::ReachedEnd(const AnimationClip* clip) const {
  // Half a microsecond of slack: durations are floats (0.1f is a hair over 0.1).
  return !clip || (!clip->Loop() && time_ + 5e-7 >= double(clip->Duration()));
}

void Animator::LateUpdate() {
  if (!Bind() || state_ < 0) return;
  const AnimationClip* clip = bound_->States()[std::size_t(state_)].clip.get();
  // Skipped in the frame of entry so that the clip is shown from its starting time. The two speeds
  // multiply: a 10000 microsecond frame at speeds 2 and 1.5 adds 30000.
  if (enteredFrame_ != Time::FrameCount()) {
    // Whole microseconds add up exactly, so 15 frames at 60 fps are 0.25 s.
    micros_ += double(Time::DeltaMicros()) * double(speed) * double(bound_->States()[std::size_t(state_)].speed);
    time_ = micros_ * 1e-6;
  }
  // Checked before the transitions so that one waiting for the end can be taken in this same
  // frame.
  if (!finished_ && ReachedEnd(clip)) {
    finished_ = true;
    transitionsSettled_ = false;
  }

  // Which transition passes depends only on the parameters, the state and
  // whether its clip finished: while none of these changed, none does.
  if (!transitionsSettled_) {
    // Called once per frame, which keeps a cycle of always-passing transitions from hanging the
    // update. After a success the flag stays clear, so the new state is tested next frame.
    if (TryTransition()) {
      clip = bound_->States()[std::size_t(state_)].clip.get();
    } else {
      transitionsSettled_ = true;
    }
  }
  // A state entered now may be over at once (no clip, or zero length).
  if (!finished_ && ReachedEnd(clip)) {
    // An afterFinish transition out of a state that is over on entry is therefore considered in
    // the next frame.
    finished_ = true;
    transitionsSettled_ = false;
  }

  // Must be read before Apply, which sets applyDone_; this is what limits the event to one per
  // entry. It is raised last, so handlers see the final pose and may call Play. States without a
  // clip raise nothing.
  const bool announce = finished_ && !applyDone_;
  Apply();
  if (announce && clip) stateFinished.Raise(bound_->States()[std::size_t(state_)].name);
}

}  // namespace engine
