#include "game/core/ui_build.h"

#include "engine/core/object.h"

namespace Tessel::Core::UiBuild {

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

}  // namespace Tessel::Core::UiBuild
