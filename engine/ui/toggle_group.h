// ToggleGroup: at most one of its toggles is on; with allowSwitchOff = false
// exactly one stays on once one was (clicking the on toggle keeps it on).
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace engine {

class Toggle;

class ToggleGroup : public Component {
 public:
  bool allowSwitchOff = false;

  [[nodiscard]] bool AnyTogglesOn() const;
  // The first toggle that is on, or nullptr.
  [[nodiscard]] Toggle* ActiveToggle() const;
  void SetAllTogglesOff(bool notify = true);
  [[nodiscard]] const std::vector<Toggle*>& Toggles() const { return toggles_; }

 private:
  friend class Toggle;
  void Register(Toggle* t);
  void Unregister(Toggle* t);
  void NotifyOn(Toggle* t, bool notify);

  std::vector<Toggle*> toggles_;  // toggles unregister before they die
};

}  // namespace engine
