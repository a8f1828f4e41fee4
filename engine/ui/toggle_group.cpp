/*
 * Keeps toggles in registration order and, when one turns on, calls Set(false) on the others that
 * are on.
 */
#include "engine/ui/toggle_group.h"

#include <algorithm>

#include "engine/ui/toggle.h"

namespace engine {

void ToggleGroup::Register(Toggle* t) {
  // A repeated registration keeps the first entry and its position.
  if (std::find(toggles_.begin(), toggles_.end(), t) == toggles_.end()) toggles_.push_back(t);
}

void ToggleGroup::Unregister(Toggle* t) { std::erase(toggles_, t); }

void ToggleGroup::NotifyOn(Toggle* on, bool notify) {
  // Copy: listeners may switch toggles or change the group.
  const std::vector<Toggle*> list = toggles_;
  for (Toggle* t : list) {
    if (t != on && t->IsOn() && std::find(toggles_.begin(), toggles_.end(), t) != toggles_.end()) t->Set(false, notify);
  }
}

bool ToggleGroup::AnyTogglesOn() const { return ActiveToggle() != nullptr; }

Toggle* ToggleGroup::ActiveToggle() const {
  for (Toggle* t : toggles_) {
    if (t->IsOn()) return t;
  }
  return nullptr;
}

void ToggleGroup::SetAllTogglesOff(bool notify) {
  const std::vector<Toggle*> list = toggles_;
  for (Toggle* t : list) {
    // Checked against the live list before t is used: a listener run by an earlier Set may have
    // unregistered it, leaving the copied pointer stale.
    if (std::find(toggles_.begin(), toggles_.end(), t) != toggles_.end()) t->Set(false, notify);
  }
}

}  // namespace engine
