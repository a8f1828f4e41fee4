#include "game/map/ui_build.h"

#include "engine/anim/animator.h"
#include "engine/core/object.h"

namespace Tessel::Game::MapUi {

engine::RectTransform* Place(engine::SceneObject* parent, std::string name, engine::Vec2 centre, engine::Vec2 size) {
  engine::RectTransform* rt = engine::CreateUiObject(std::move(name), parent);
  rt->anchoredPosition = centre;
  rt->sizeDelta = size;
  return rt;
}

engine::Image* AddImage(engine::SceneObject* parent, std::string name, std::string sprite, engine::Vec2 centre,
                        engine::Vec2 size) {
  auto* image = Place(parent, std::move(name), centre, size)->Object().AddComponent<engine::Image>();
  image->sprite = std::move(sprite);
  image->raycastTarget = false;
  return image;
}

engine::Text* AddLabel(engine::SceneObject* parent, std::string name, std::string text, engine::Vec2 centre,
                       engine::Vec2 size, float fontSize, engine::Color color, bool bold) {
  auto* label = Place(parent, std::move(name), centre, size)->Object().AddComponent<engine::Text>();
  label->text = std::move(text);
  label->fontSize = fontSize;
  label->color = color;
  label->bold = bold;
  return label;
}

engine::Text* AddPlateLabel(engine::SceneObject* parent, std::string name, std::string text, engine::Vec2 centre,
                            engine::Vec2 size, float fontSize, engine::Color outline) {
  engine::Text* label = AddLabel(parent, std::move(name), std::move(text), centre, size, fontSize,
                                 engine::Color::White(), true);
  label->outlineWidth = fontSize > 40.0f ? 4.0f : 3.0f;
  label->outlineColor = outline;
  return label;
}

void AddPressAnimation(engine::SceneObject& object) {
  static const engine::AnimatorControllerRef controller = [] {
    engine::AnimatorBuilder b;
    b.Trigger("Pressed");
    b.State("Idle");
    b.State("Pressed", engine::Clips::ScalePulse(1.1f, 0.2f));
    b.Transition(engine::AnimatorBuilder::kAnyState, "Pressed").OnTrigger("Pressed").AllowSelf();
    b.Transition("Pressed", "Idle").AfterFinish();
    return b.Build();
  }();
  object.AddComponent<engine::Animator>()->controller = controller;
}

Tessel::Core::AnimatedButton* AddButton(engine::SceneObject* parent, std::string name, std::string sprite,
                                        engine::Vec2 centre, engine::Vec2 size) {
  engine::Image* image = AddImage(parent, std::move(name), std::move(sprite), centre, size);
  image->raycastTarget = true;
  engine::SceneObject& o = image->Object();
  AddPressAnimation(o);
  return o.AddComponent<Tessel::Core::AnimatedButton>();
}

}  // namespace Tessel::Game::MapUi
