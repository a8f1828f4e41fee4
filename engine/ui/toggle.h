// Toggle: an on/off switch; a click flips it. `graphic` (a check mark) is shown
// only while on. In a ToggleGroup, turning one on turns the others off.
#pragma once

#include "engine/core/event.h"
#include "engine/ui/selectable.h"

namespace engine {

class ToggleGroup;

class Toggle : public Selectable, public PointerClickHandler {
 public:
  Ref<Graphic> graphic;
  Event<bool> onValueChanged;

  [[nodiscard]] bool IsOn() const { return isOn_; }
  // Raises onValueChanged when the value changes.
  void SetIsOn(bool on);
  void SetIsOnWithoutNotify(bool on);
  [[nodiscard]] ToggleGroup* Group() const;
  void SetGroup(ToggleGroup* group);

  void OnPointerClick(const PointerEventData& e) override;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void LateUpdate() override;

 private:
  friend class ToggleGroup;
  void Set(bool on, bool notify);
  void ShowGraphic();

  Ref<ToggleGroup> group_;
  bool isOn_ = false;
};

}  // namespace engine
