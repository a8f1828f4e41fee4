/*
 * Covers the screen with a coloured overlay, loads a scene behind it and uncovers it again.
 * LoadLevel creates the Transition object, makes sure its canvas exists and starts RunFade, which
 * does the rest frame by frame. The canvas is kept across the load and holds both the overlay and
 * the Transition object, so destroying it ends the whole change.
 */
#include "game/core/transition.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"

namespace Tessel::Core {

void Transition::LoadLevel(std::string level, float duration, engine::Color fadeColor) {
  engine::World* world = engine::World::CurrentOrNull();
  if (world == nullptr) return;
  if (IsRunning()) {
    engine::LogWarning("Transition: a scene change is under way; " + level + " is not loaded");
    return;
  }
  engine::SceneObject* object = world->CreateObject("Transition");
  auto* transition = object->AddComponent<Transition>();
  // Inside a builder Awake waits; the canvas must exist before the fade starts.
  transition->EnsureCanvas();
  engine::SceneObject* canvas = transition->canvas_.Get();
  transition->StartTask(transition->RunFade(std::move(level), duration, fadeColor));
  // Under the kept canvas this object survives LoadScene, and with it the task.
  if (canvas != nullptr) {
    object->SetParent(canvas, false);
    object->SetAsLastSibling();
  }
}

void Transition::Awake() { EnsureCanvas(); }

void Transition::OnDestroy() {
  // A handle outlives its world; clear it so a later world never reads it.
  if (canvasObject == canvas_) canvasObject = {};
}

void Transition::EnsureCanvas() {
  // Awake and LoadLevel both call this; the later call finds the canvas and keeps it.
  if (canvas_.Alive()) return;
  engine::Canvas* overlayCanvas = engine::CreateCanvas("TransitionCanvas", kCanvasSortOrder);
  engine::SceneObject& object = overlayCanvas->Object();
  object.DontDestroyOnLoad();
  canvas_ = object.Handle();
  canvasObject = canvas_;
}

void Transition::SetOverlayAlpha(float alpha) {
  engine::SceneObject* overlay = m_overlay.Get();
  if (overlay == nullptr) return;
  // Scaled by the fade colour's own alpha: 0.5 with a colour alpha of 0.8 gives 0.4.
  if (auto* image = overlay->GetComponent<engine::Image>()) image->color.a = alpha * fadeAlpha_;
}

engine::Task<> Transition::RunFade(std::string level, float duration, engine::Color fadeColor) {
  engine::SceneObject* canvas = canvas_.Get();
  if (canvas == nullptr) co_return;
  auto* overlayCanvas = canvas->GetComponent<engine::Canvas>();
  engine::RectTransform* rect = engine::CreateUiObject("Overlay", nullptr);
  engine::SceneObject& overlay = rect->Object();
  overlay.SetLocalScale(1.0f);
  rect->sizeDelta = overlayCanvas != nullptr ? overlayCanvas->Size() : engine::Canvas::ScreenSize();
  overlay.SetParent(canvas, false);
  overlay.SetAsFirstSibling();
  auto* image = overlay.AddComponent<engine::Image>();
  image->color = fadeColor;
  fadeAlpha_ = fadeColor.a;
  m_overlay = overlay.Handle();
  // The colour was set at its full alpha; hide the overlay before a frame shows it.
  SetOverlayAlpha(0.0f);

  // Integer microseconds, so a fade of 0.5 s at 60 frames per second is 30 frames.
  const engine::Micros half = engine::SecondsToMicros(double(duration) * 0.5);
  engine::Micros time = 0;
  // A duration of 0 skips both loops, so half is never a zero divisor.
  while (time < half) {
    time += engine::Time::DeltaMicros();
    // The last step may overshoot: 510000 of 500000 would be 1.02 without the cap.
    SetOverlayAlpha(std::min(1.0f, float(double(time) / double(half))));
    co_await engine::EndOfFrame();
  }
  SetOverlayAlpha(1.0f);
  // One frame at full cover passes before the load, even when the loop was skipped.
  co_await engine::EndOfFrame();

  engine::World::Current().LoadScene(level);

  time = 0;
  while (time < half) {
    time += engine::Time::DeltaMicros();
    // Counts down: 125000 of 500000 leaves 0.75.
    SetOverlayAlpha(std::max(0.0f, 1.0f - float(double(time) / double(half))));
    co_await engine::EndOfFrame();
  }
  SetOverlayAlpha(0.0f);
  co_await engine::EndOfFrame();

  // Takes the overlay and this object with it.
  if (engine::SceneObject* own = canvas_.Get()) own->Destroy();
}

}  // namespace Tessel::Core
