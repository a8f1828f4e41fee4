// BaseScene: the base of the scene controllers (GameScene, LevelScene, HomeScene)
// with the scene's stack of popups and, in step with it, the stack of the
// background panels behind them.
//
//   scene->OpenPopup<WinPopup>("Popups/WinPopup", [](WinPopup* p) { p->SetStars(3); });
//   scene->OpenPopup<StoryInfoPopup>("Popups/StoryInfoPopup", {}, false);  // not darkened
//   scene->CloseCurrentPopup();
//
// Opening is asynchronous: the template loads on a later frame, then a "Panel"
// (black, alpha 0, stretched over the canvas) and the popup are put under
// `canvas` (the popup shrunk to fit the safe area when it is larger),
// `onOpened` is called with the popup's component, and the popup's
// Start (which raises its onOpen) follows in the next frame. Popups asked for
// while others are loading appear in the order they were asked for.
//
// Lifetime: the stacks hold handles, so an entry whose object is gone reads as
// absent. The opening and fading tasks belong to the scene and end with it; a
// scene change does not close popups first.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/task.h"

namespace engine {
class Canvas;
class Image;
}  // namespace engine

namespace Tessel::Core {

class Popup;

class BaseScene : public engine::Component {
 public:
  // Alpha a darkened background fades up to (220 / 256).
  static constexpr float kDarkAlpha = 0.859375f;
  // Seconds of every panel fade.
  static constexpr float kPanelFadeTime = 0.2f;

  // Configured: the scene's canvas; popups and their panels go under it.
  engine::Ref<engine::Canvas> canvas;

  // Run-time state, topmost last.
  std::vector<engine::ObjectHandle> currentPopups;
  std::vector<engine::ObjectHandle> currentPanels;

  // Opens the popup whose template lies at `popupName`; `T` is its component
  // type. Returns at once. An unknown template or one without a `T` component is
  // refused with a log line.
  template <class T>
  void OpenPopup(std::string popupName, std::function<void(T*)> onOpened = {}, bool darkenBackground = true);

  // The frame task behind OpenPopup.
  template <class T>
  engine::Task<> OpenPopupAsync(std::string popupName, std::function<void(T*)> onOpened = {},
                                bool darkenBackground = true);

  // Closes the topmost popup through its own Close.
  void CloseCurrentPopup();
  // The back key (Esc on the desktop); scenes that answer it override this.
  virtual void OnBackPressed() {}
  // Bookkeeping called by Popup::Close: drops the topmost entry and fades its
  // panel away. The popup itself is destroyed by Close.
  void ClosePopup();

  // Popups asked for that have not appeared yet.
  [[nodiscard]] int OpeningCount() const { return int(opening_.size()); }
  // The topmost popup object still there, or nullptr.
  [[nodiscard]] engine::SceneObject* CurrentPopup() const;

  // Shrinks a popup that would reach past the safe area (its ribbon and close
  // button included) so that all of it shows; the scale used (1: it fits).
  static float FitToScreen(engine::SceneObject& popup);

  // Background fades: alpha toward kDarkAlpha, or toward 0 then onComplete.
  engine::Task<> FadeIn(engine::Ref<engine::Image> image, float time);
  engine::Task<> FadeOut(engine::Ref<engine::Image> image, float time, std::function<void()> onComplete);

 private:
  // Finds the popup's typed component and hands it to the caller's onOpened;
  // false when the popup lacks it.
  using PopupCallback = std::function<bool(engine::SceneObject&)>;
  engine::Task<> OpenPopupTask(std::string popupName, PopupCallback onOpened, bool darkenBackground);
  friend struct OpeningTicket;

  std::deque<std::uint64_t> opening_;  // tickets in the order asked for
  std::uint64_t nextTicket_ = 1;
};

template <class T>
void BaseScene::OpenPopup(std::string popupName, std::function<void(T*)> onOpened, bool darkenBackground) {
  StartTask(OpenPopupAsync<T>(std::move(popupName), std::move(onOpened), darkenBackground));
}

template <class T>
engine::Task<> BaseScene::OpenPopupAsync(std::string popupName, std::function<void(T*)> onOpened,
                                         bool darkenBackground) {
  // Not a coroutine itself: the typed callback is wrapped, the work is shared.
  PopupCallback typed = [onOpened = std::move(onOpened), name = popupName](engine::SceneObject& popup) {
    T* component = popup.GetComponent<T>();
    if (component == nullptr) {
      engine::LogError("Popup " + name + " has no component of the type it was opened as");
      return false;
    }
    if (onOpened) onOpened(component);
    return true;
  };
  return OpenPopupTask(std::move(popupName), std::move(typed), darkenBackground);
}

}  // namespace Tessel::Core
