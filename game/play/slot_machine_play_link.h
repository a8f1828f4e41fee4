// What the game scene asks of the slot machine: whether it is shown and has a
// result the player may drag, its per-frame drag input, and hiding it when the
// level ends. The slot machine's manager implements it; the scene builder hands
// it to GameScene::slotMachineManager. Every call is skipped while the link is
// empty (a scene without a slot machine).
#pragma once

namespace Tessel::Game::Scenes {

class SlotMachinePlayLink {
 public:
  virtual ~SlotMachinePlayLink() = default;
  [[nodiscard]] virtual bool IsShown() const = 0;
  [[nodiscard]] virtual bool IsResultReady() const = 0;
  // This frame's pointer, while shown with a result ready.
  virtual void HandleInput() = 0;
  virtual void Show(bool show) = 0;
};

}  // namespace Tessel::Game::Scenes
