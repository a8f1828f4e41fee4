#include "game/play/play_ui.h"

#include <map>
#include <memory>

#include "engine/core/object.h"
#include "game/core/popup.h"
#include "game/core/sound_manager.h"

namespace Tessel::Game::PlayUi {

void AddPulseAnimator(engine::SceneObject& object, std::string_view trigger, float peak, float duration) {
  // One controller per trigger and shape, shared by every object that uses it.
  using Key = std::pair<std::string, std::pair<float, float>>;
  static std::map<Key, engine::AnimatorControllerRef> controllers;
  const Key key{std::string(trigger), {peak, duration}};
  engine::AnimatorControllerRef& controller = controllers[key];
  if (!controller) {
    engine::AnimatorBuilder b;
    b.Trigger(std::string(trigger));
    b.State("Idle");
    b.State(std::string(trigger), engine::Clips::ScalePulse(peak, duration));
    b.Transition(engine::AnimatorBuilder::kAnyState, trigger).OnTrigger(trigger).AllowSelf();
    b.Transition(trigger, "Idle").AfterFinish();
    controller = b.Build();
  }
  object.AddComponent<engine::Animator>()->controller = controller;
}

Tessel::Core::AnimatedButton* AddButton(engine::SceneObject* parent, std::string name, std::string sprite,
                                        engine::Vec2 centre, engine::Vec2 size) {
  engine::Image* image = AddImage(parent, std::move(name), std::move(sprite), centre, size);
  image->raycastTarget = true;
  engine::SceneObject& o = image->Object();
  AddPulseAnimator(o, "Pressed", 1.1f, 0.2f);
  return o.AddComponent<Tessel::Core::AnimatedButton>();
}

Tessel::Core::AnimatedButton* AddPlateButton(engine::SceneObject* parent, std::string name, std::string sprite,
                                             std::string label, engine::Vec2 centre, engine::Vec2 size,
                                             engine::Color outline) {
  Tessel::Core::AnimatedButton* button = AddButton(parent, std::move(name), std::move(sprite), centre, size);
  AddPlateLabel(&button->Object(), "Label", std::move(label), {0.0f, 6.0f}, {size.x - 40.0f, size.y - 30.0f},
                size.y * 0.36f, outline);
  return button;
}

engine::SceneObject* MakePopupPanel(engine::SceneObject* parent, std::string name, engine::Vec2 size) {
  engine::RectTransform* rt = engine::CreateUiObject(std::move(name), parent);
  rt->sizeDelta = size;
  engine::SceneObject* root = &rt->Object();
  root->AddComponent<engine::Image>()->sprite = "art/ui/panel.svg";
  root->AddComponent<engine::Animator>()->controller = Tessel::Core::DefaultPopupAnimator();
  return root;
}

engine::Text* AddRibbonTitle(engine::SceneObject* panel, engine::Vec2 panelSize, std::string title) {
  engine::Image* ribbon = AddImage(panel, "Ribbon", "art/ui/ribbon.svg", {0.0f, panelSize.y * 0.5f - 10.0f},
                                   {740.0f, 185.0f});
  return AddPlateLabel(&ribbon->Object(), "Title", std::move(title), {0.0f, 18.0f}, {560.0f, 110.0f}, 72.0f,
                       kRedEdge);
}

void PlaySound(std::string_view soundName, bool loop) {
  if (auto* manager = Tessel::Core::SoundManager::instance) manager->PlaySound(soundName, loop);
}

}  // namespace Tessel::Game::PlayUi
