#include "game/core/base_scene.h"

#include <algorithm>

#include "engine/anim/animator.h"
#include "engine/core/time.h"
#include "engine/render/screen.h"
#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "game/core/animated_button.h"
#include "game/core/popup.h"

namespace Tessel::Core {

// A place in the queue of popups being opened; leaves the queue with the
// opening task however that ends (done, refused, or stopped with the scene).
struct OpeningTicket {
  explicit OpeningTicket(BaseScene& s) : scene(s), id(s.nextTicket_++) { scene.opening_.push_back(id); }
  ~OpeningTicket() { std::erase(scene.opening_, id); }
  OpeningTicket(const OpeningTicket&) = delete;
  OpeningTicket& operator=(const OpeningTicket&) = delete;
  [[nodiscard]] bool IsFirst() const { return !scene.opening_.empty() && scene.opening_.front() == id; }

  BaseScene& scene;
  std::uint64_t id;
};

namespace {

void DestroyIfThere(engine::ObjectHandle handle) {
  if (engine::SceneObject* o = handle.Get()) o->Destroy();
}

}  // namespace

engine::Task<> BaseScene::OpenPopupTask(std::string popupName, PopupCallback onOpened, bool darkenBackground) {
  OpeningTicket ticket(*this);
  const bool known = co_await engine::LoadTemplateAsync(popupName);
  // A popup asked for earlier goes first, so the stack keeps the order of the asks.
  while (!ticket.IsFirst()) {
    co_await engine::NextFrame();
  }
  if (!known) {
    engine::LogError("Cannot open popup " + popupName + ": no such template");
    co_return;
  }
  // Destroyed objects go at the end of the frame; a scene on its way out opens nothing.
  if (Object().IsDestroying()) co_return;
  engine::Canvas* parentCanvas = canvas.Get();
  if (parentCanvas == nullptr) {
    engine::LogError("Cannot open popup " + popupName + ": the scene has no canvas");
    co_return;
  }
  engine::SceneObject& canvasObject = parentCanvas->Object();

  engine::RectTransform* panelRect = engine::CreateUiObject("Panel", nullptr);
  panelRect->Stretch();
  panelRect->pivot = {0.5f, 0.5f};
  engine::SceneObject& panel = panelRect->Object();
  auto* panelImage = panel.AddComponent<engine::Image>();
  panelImage->color = engine::Color(0.0f, 0.0f, 0.0f, 0.0f);
  panel.SetParent(&canvasObject, false);
  currentPanels.push_back(panel.Handle());
  if (darkenBackground) StartTask(FadeIn(panelImage, kPanelFadeTime));

  engine::SceneObject* popupObject = engine::Templates::Instantiate(popupName, &canvasObject);
  Popup* popup = popupObject != nullptr ? popupObject->GetComponent<Popup>() : nullptr;
  if (popupObject != nullptr && popup == nullptr) engine::LogError("Popup " + popupName + " has no Popup component");
  if (popup != nullptr) {
    // Added after the panel, so it draws above it.
    if (popupObject->Parent() != &canvasObject) popupObject->SetParent(&canvasObject, false);
    popupObject->SetAsLastSibling();
    popup->parentScene = this;
  }
  if (popup != nullptr) FitToScreen(*popupObject);
  if (popup == nullptr || !onOpened(*popupObject)) {
    // Refused: take the panel back off, leave nothing half open.
    if (!currentPanels.empty() && currentPanels.back() == panel.Handle()) currentPanels.pop_back();
    panel.Destroy();
    if (popupObject != nullptr) popupObject->Destroy();
    co_return;
  }
  currentPopups.push_back(popupObject->Handle());
}

float BaseScene::FitToScreen(engine::SceneObject& popup) {
  auto* rect = popup.GetComponent<engine::RectTransform>();
  if (rect == nullptr) return 1.0f;
  // Measured at full size: its animator may already have shrunk it to pop in.
  const engine::Vec2 wasScale = popup.LocalScale();
  popup.SetLocalScale({1.0f, 1.0f});
  // Everything drawn counts: a ribbon over the top edge, a close button on the corner.
  std::vector<engine::RectTransform*> parts;
  // Freshly made, it is not active in the scene yet: its hidden parts are told
  // apart by their own flags.
  popup.GetComponentsInChildren<engine::RectTransform>(parts, true);
  const engine::Vec2 centre = rect->ScreenRect().Center();
  float left = 0.0f, right = 0.0f, up = 0.0f, down = 0.0f;
  auto shown = [&popup](const engine::SceneObject* o) {
    for (; o != nullptr && o != &popup; o = o->Parent()) {
      if (!o->ActiveSelf()) return false;
    }
    return true;
  };
  for (const engine::RectTransform* part : parts) {
    if (!shown(&part->Object())) continue;
    const engine::Rect r = part->ScreenRect();
    left = std::max(left, centre.x - r.x);
    right = std::max(right, r.x + r.width - centre.x);
    up = std::max(up, centre.y - r.y);
    down = std::max(down, r.y + r.height - centre.y);
  }
  const engine::Rect safe = engine::Screen::SafeArea();
  constexpr float kMargin = 0.98f;  // a hair of room at the edges
  float scale = 1.0f;
  auto limit = [&scale](float room, float needed) {
    if (needed > 0.0f) scale = std::min(scale, std::max(0.0f, room) * kMargin / needed);
  };
  limit(centre.x - safe.x, left);
  limit(safe.x + safe.width - centre.x, right);
  limit(centre.y - safe.y, up);
  limit(safe.y + safe.height - centre.y, down);
  if (scale >= 1.0f || !(scale > 0.0f)) {
    popup.SetLocalScale(wasScale);
    return 1.0f;
  }
  popup.SetLocalScale(wasScale * scale);
  if (auto* animator = popup.GetComponent<engine::Animator>()) animator->scaleFactor = scale;
  return scale;
}

void BaseScene::BackPressed(engine::World& world) {
  if (BaseScene* scene = world.FindObjectOfType<BaseScene>()) scene->OnBackPressed();
}

bool BaseScene::PressCloseOfCurrentPopup() {
  engine::SceneObject* top = CurrentPopup();
  if (top == nullptr) return false;
  engine::SceneObject* close = top->Find("CloseButton");
  auto* button = close != nullptr && close->ActiveInHierarchy() ? close->GetComponent<AnimatedButton>() : nullptr;
  if (button == nullptr || !button->interactable) return false;
  button->Click();
  return true;
}

void BaseScene::CloseCurrentPopup() {
  engine::SceneObject* top = CurrentPopup();
  if (top == nullptr) return;
  if (Popup* popup = top->GetComponent<Popup>()) popup->Close();
}

void BaseScene::ClosePopup() {
  if (currentPopups.empty()) return;
  const engine::ObjectHandle top = currentPopups.back();
  currentPopups.pop_back();
  if (!top.Alive() || currentPanels.empty()) return;
  const engine::ObjectHandle panelHandle = currentPanels.back();
  currentPanels.pop_back();
  engine::SceneObject* panel = panelHandle.Get();
  if (panel == nullptr) return;
  auto* image = panel->GetComponent<engine::Image>();
  if (image == nullptr || !IsActiveAndEnabled()) {
    // Nothing to fade, or no one to run the fade: the panel just goes.
    panel->Destroy();
    return;
  }
  StartTask(FadeOut(image, kPanelFadeTime, [panelHandle] { DestroyIfThere(panelHandle); }));
}

engine::SceneObject* BaseScene::CurrentPopup() const {
  return currentPopups.empty() ? nullptr : currentPopups.back().Get();
}

namespace {

// Progress of a fade of `total` microseconds after `elapsed`; a zero-length
// fade is over after its first frame.
double Progress(engine::Micros elapsed, engine::Micros total) {
  return total > 0 ? double(elapsed) / double(total) : 1.0;
}

// Moves the image's alpha from where it is toward `to` over `time` seconds, a
// step each frame; false when the image went before the end.
engine::Task<bool> FadeAlpha(engine::Ref<engine::Image> image, float to, float time) {
  engine::Image* target = image.Get();
  if (target == nullptr) co_return false;
  const float from = target->color.a;
  const engine::Micros total = engine::SecondsToMicros(time);
  engine::Micros elapsed = 0;
  double t = 0.0;
  while (t < 1.0) {
    target = image.Get();
    if (target == nullptr) co_return false;
    target->color.a = from + (to - from) * float(t);
    co_await engine::NextFrame();
    elapsed += engine::Time::DeltaMicros();
    t = Progress(elapsed, total);
  }
  co_return true;
}

}  // namespace

engine::Task<> BaseScene::FadeIn(engine::Ref<engine::Image> image, float time) {
  co_await FadeAlpha(std::move(image), kDarkAlpha, time);
}

engine::Task<> BaseScene::FadeOut(engine::Ref<engine::Image> image, float time, std::function<void()> onComplete) {
  const engine::Image* target = image.Get();
  if (target == nullptr) co_return;
  if (target->color.a <= 0.0f) {
    if (onComplete) onComplete();
    co_return;
  }
  if (co_await FadeAlpha(std::move(image), 0.0f, time) && onComplete) onComplete();
}

}  // namespace Tessel::Core
