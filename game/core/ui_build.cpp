/*
 * Assembles UI objects in layers: Place creates a box, AddImage and AddLabel put a component on
 * one, and the plate, button, ribbon and close-button builders call those and adjust the result.
 * The builders hand back what they made, so callers can go on setting fields or hang children on
 * it through Object(). The one thing kept between calls is the table of pulse controllers in
 * AddPulseAnimator.
 */
#include "game/core/ui_build.h"

#include <map>
#include <utility>

#include "engine/anim/animator.h"
#include "engine/core/object.h"
#include "game/core/animated_button.h"
#include "game/core/popup.h"

namespace Tessel::Core::UiBuild {

// Sets position and size only. Anchors and pivot stay as CreateUiObject leaves them, and the
// centre-based coordinates used throughout rest on those defaults.
engine::RectTransform* Place(engine::SceneObject* parent, std::string name, engine::Vec2 centre, engine::Vec2 size) {
  engine::RectTransform* rt = engine::CreateUiObject(std::move(name), parent);
  rt->anchoredPosition = centre;
  rt->sizeDelta = size;
  return rt;
}

engine::RectTransform* Anchor(engine::RectTransform* rt, engine::Vec2 anchorMin, engine::Vec2 anchorMax,
                              engine::Vec2 pivot, engine::Vec2 position, engine::Vec2 size) {
  rt->anchorMin = anchorMin;
  rt->anchorMax = anchorMax;
  rt->pivot = pivot;
  rt->anchoredPosition = position;
  rt->sizeDelta = size;
  return rt;
}

engine::RectTransform* AddTopBar(engine::SceneObject* safe, float height) {
  // Both anchors sit on the parent's top edge and span its width, so a width of 0 means "as wide
  // as the parent"; the pivot at the top makes the bar hang down by `height`.
  engine::RectTransform* top =
      Anchor(Place(safe, "TopBar", {}, {}), {0.0f, 1.0f}, {1.0f, 1.0f}, {0.5f, 1.0f}, {}, {0.0f, height});
  // The pivot is at the strip's bottom, 20 units below the bar's top, so it reaches 580 units
  // above it. The overlap avoids a seam, and the art, added later, draws over it.
  engine::RectTransform* above = Anchor(Place(&top->Object(), "AboveSafeArea", {}, {}), {0.0f, 1.0f}, {1.0f, 1.0f},
                                        {0.5f, 0.0f}, {0.0f, -20.0f}, {0.0f, 600.0f});
  above->Object().AddComponent<engine::Image>()->color = engine::Color::FromHex(0xb070ff);
  engine::RectTransform* art = Place(&top->Object(), "Background", {}, {});
  art->Stretch();
  art->Object().AddComponent<engine::Image>()->sprite = "art/ui/topbar.svg";
  return top;
}

void SetActive(engine::ObjectHandle object, bool active) {
  if (engine::SceneObject* o = object.Get()) o->SetActive(active);
}

engine::Image* AddImage(engine::SceneObject* parent, std::string name, std::string sprite, engine::Vec2 centre,
                        engine::Vec2 size) {
  auto* image = Place(parent, std::move(name), centre, size)->Object().AddComponent<engine::Image>();
  image->sprite = std::move(sprite);
  // Pictures ignore the pointer by default, so an icon laid over a button does not take its
  // clicks.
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
  engine::Text* label =
      AddLabel(parent, std::move(name), std::move(text), centre, size, fontSize, engine::Color::White(), true);
  // The outline follows the writing's size: 46 gets 4 units, while exactly 40 still gets 3.
  label->outlineWidth = fontSize > 40.0f ? 4.0f : 3.0f;
  label->outlineColor = outline;
  return label;
}

void AddPulseAnimator(engine::SceneObject& object, std::string_view trigger, float peak, float duration) {
  using Key = std::pair<std::string, std::pair<float, float>>;
  // Shape is part of the key, so the same trigger with another peak or duration gets its own
  // controller. Objects with equal keys share one, and a change to it would reach them all.
  static std::map<Key, engine::AnimatorControllerRef> controllers;
  engine::AnimatorControllerRef& controller = controllers[Key{std::string(trigger), {peak, duration}}];
  if (!controller) {
    engine::AnimatorBuilder b;
    b.Trigger(std::string(trigger));
    b.State("Idle");
    b.State(std::string(trigger), engine::Clips::ScalePulse(peak, duration));
    // AllowSelf lets the trigger fire again while the pulse is still playing, so quick repeated
    // presses each start it anew.
    b.Transition(engine::AnimatorBuilder::kAnyState, trigger).OnTrigger(trigger).AllowSelf();
    b.Transition(trigger, "Idle").AfterFinish();
    controller = b.Build();
  }
  object.AddComponent<engine::Animator>()->controller = controller;
}

AnimatedButton* AddButton(engine::SceneObject* parent, std::string name, std::string sprite, engine::Vec2 centre,
                          engine::Vec2 size) {
  engine::Image* image = AddImage(parent, std::move(name), std::move(sprite), centre, size);
  // AddImage has just switched this off; a button has to be a pointer target.
  image->raycastTarget = true;
  engine::SceneObject& o = image->Object();
  AddPulseAnimator(o, "Pressed", 1.1f, 0.2f);
  return o.AddComponent<AnimatedButton>();
}

AnimatedButton* AddPlateButton(engine::SceneObject* parent, std::string name, std::string sprite, std::string label,
                               engine::Vec2 centre, engine::Vec2 size, engine::Color outline) {
  AnimatedButton* button = AddButton(parent, std::move(name), std::move(sprite), centre, size);
  // The label is inset by 40 by 30 units and its writing scales with the plate: a height of 100
  // gives size 36 with the thin outline, 120 gives 43.2 with the thick one.
  AddPlateLabel(&button->Object(), "Label", std::move(label), {0.0f, 6.0f}, {size.x - 40.0f, size.y - 30.0f},
                size.y * 0.36f, outline);
  return button;
}

engine::SceneObject* MakePopupPanel(engine::SceneObject* parent, std::string name, engine::Vec2 size) {
  engine::RectTransform* rt = engine::CreateUiObject(std::move(name), parent);
  rt->sizeDelta = size;
  engine::SceneObject* root = &rt->Object();
  root->AddComponent<engine::Image>()->sprite = "art/ui/panel.svg";
  root->AddComponent<engine::Animator>()->controller = DefaultPopupAnimator();
  return root;
}

engine::Text* AddRibbonTitle(engine::SceneObject* panel, engine::Vec2 panelSize, std::string title) {
  // The ribbon's centre lies 10 units below the panel's top edge; being 185 tall, it sticks out
  // 82.5 units above it.
  engine::Image* ribbon =
      AddImage(panel, "Ribbon", "art/ui/ribbon.svg", {0.0f, panelSize.y * 0.5f - 10.0f}, {740.0f, 185.0f});
  return AddPlateLabel(&ribbon->Object(), "Title", std::move(title), {0.0f, 18.0f}, {560.0f, 110.0f}, 72.0f, kRedEdge);
}

AnimatedButton* AddCloseButton(engine::SceneObject* panel, engine::Vec2 panelSize) {
  // The centre is 40 units in from both edges and half the button is 62, so it juts 22 units past
  // the corner.
  return AddButton(panel, "CloseButton", "art/ui/button_close.svg",
                   {panelSize.x * 0.5f - 40.0f, panelSize.y * 0.5f - 40.0f}, {124.0f, 124.0f});
}

}  // namespace Tessel::Core::UiBuild
