/*
 * Holds an on/off state, shows it by enabling a graphic, and keeps it in step with an optional
 * group. Clicks and setters go through Set, which updates the state, then tells the group, then
 * raises the event. A toggle registers with its group only while active and enabled, through
 * OnEnable or SetGroup.
 */
#include "engine/ui/toggle.h"

#include "engine/ui/graphic.h"
#include "engine/ui/toggle_group.h"

namespace engine {

ToggleGroup* Toggle::Group() const { return group_.Get(); }

void Toggle::SetIsOn(bool on) { Set(on, true); }
void Toggle::SetIsOnWithoutNotify(bool on) { Set(on, false); }

void Toggle::Set(bool on, bool notify) {
  if (isOn_ == on) {
    ShowGraphic();
    return;
  }
  // Stored before the group is told, so a nested Set with the same value returns early instead of
  // looping.
  isOn_ = on;
  ShowGraphic();
  // The others go off first, so listeners never see two toggles on.
  if (on) {
    if (ToggleGroup* g = group_.Get(); g && IsActiveAndEnabled()) g->NotifyOn(this, notify);
  }
  if (notify) onValueChanged.Raise(on);
}

void Toggle::ShowGraphic() {
  if (Graphic* g = graphic.Get()) g->SetEnabled(isOn_);
}

void Toggle::SetGroup(ToggleGroup* group) {
  ToggleGroup* old = group_.Get();
  if (old == group) return;
  if (old) old->Unregister(this);
  group_ = group;
  // An inactive toggle only stores the group here; OnEnable registers it later.
  if (group && IsActiveAndEnabled()) {
    group->Register(this);
    if (isOn_) group->NotifyOn(this, true);
  }
}

void Toggle::OnPointerClick(const PointerEventData& e) {
  if (e.button != PointerButton::Left || !IsActiveAndEnabled() || !IsInteractable()) return;
  ToggleGroup* g = group_.Get();
  if (isOn_ && g && !g->allowSwitchOff) return;  // the group keeps one on
  Set(!isOn_, true);
}

void Toggle::OnEnable() {
  ShowGraphic();
  if (ToggleGroup* g = group_.Get()) {
    g->Register(this);
    if (isOn_) g->NotifyOn(this, false);
  }
}

void Toggle::OnDisable() {
  Selectable::OnDisable();
  if (ToggleGroup* g = group_.Get()) g->Unregister(this);
}

void Toggle::LateUpdate() {
  Selectable::LateUpdate();
  ShowGraphic();  // the check mark may have been set after the toggle was enabled
}

void Toggle::OnDestroy() {
  if (ToggleGroup* g = group_.Get()) g->Unregister(this);
}

}  // namespace engine
