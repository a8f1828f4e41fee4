// Transition: the fading change from one scene to another.
//
//   Transition::LoadLevel("GameScene", 1.0f, engine::Color::Black());
//
// The screen fades to the colour over half the duration, the scene is loaded,
// and it fades back over the other half. The overlay lives on its own canvas,
// "TransitionCanvas", kept across the load and destroyed when the fade-in ends;
// it catches the pointer meanwhile. One change at a time: asking for another
// while one is under way is refused with a log line.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/task.h"

namespace Tessel::Core {

class Transition : public engine::Component {
 public:
  // Draws above every other canvas.
  static constexpr int kCanvasSortOrder = 10000;

  // The overlay canvas object of the transition under way.
  static inline engine::ObjectHandle canvasObject{};
  // The full-screen image object that fades.
  engine::ObjectHandle m_overlay{};

  static void LoadLevel(std::string level, float duration, engine::Color fadeColor);
  // True from the start of a scene change until its fade-in ends.
  [[nodiscard]] static bool IsRunning() { return canvasObject.Alive(); }

  engine::Task<> RunFade(std::string level, float duration, engine::Color fadeColor);

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void EnsureCanvas();
  void SetOverlayAlpha(float alpha);

  engine::ObjectHandle canvas_{};  // this transition's own canvas
  float fadeAlpha_ = 1.0f;         // the fade colour's own alpha scales the overlay's
};

}  // namespace Tessel::Core
