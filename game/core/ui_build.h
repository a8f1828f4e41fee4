// Small builders the popup and screen templates share: boxes placed by their
// centre relative to the parent's centre (canvas units, y up), art, labels,
// animated buttons, the popup body, and the colours of the writing.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace Tessel::Core {
class AnimatedButton;
}  // namespace Tessel::Core

namespace Tessel::Core::UiBuild {

// Colours of the writing: ink on the cream panel body, outlines on plates.
inline constexpr engine::Color kInk = engine::Color::FromHex(0x7a1f4f);
inline constexpr engine::Color kInkSoft = engine::Color::FromHex(0x9a5a7c);
inline constexpr engine::Color kGreenEdge = engine::Color::FromHex(0x1d6b2a);
inline constexpr engine::Color kPurpleEdge = engine::Color::FromHex(0x4b1f7a);
inline constexpr engine::Color kRedEdge = engine::Color::FromHex(0x8a1030);
inline constexpr engine::Color kOrangeEdge = engine::Color::FromHex(0x9a3e05);
inline constexpr engine::Color kBlueEdge = engine::Color::FromHex(0x0c3786);

engine::RectTransform* Place(engine::SceneObject* parent, std::string name, engine::Vec2 centre, engine::Vec2 size);
// Sets a box's anchors, pivot, position and size in one go.
engine::RectTransform* Anchor(engine::RectTransform* rt, engine::Vec2 anchorMin, engine::Vec2 anchorMax,
                              engine::Vec2 pivot, engine::Vec2 position, engine::Vec2 size);
// The bar across the top of the safe area `safe`, `height` tall, with its art;
// its colour reaches up over whatever the safe area leaves above it.
engine::RectTransform* AddTopBar(engine::SceneObject* safe, float height);
engine::Image* AddImage(engine::SceneObject* parent, std::string name, std::string sprite, engine::Vec2 centre,
                        engine::Vec2 size);
engine::Text* AddLabel(engine::SceneObject* parent, std::string name, std::string text, engine::Vec2 centre,
                       engine::Vec2 size, float fontSize, engine::Color color, bool bold = true);
// White bold writing with an outline, for plates, ribbons and the top bar.
engine::Text* AddPlateLabel(engine::SceneObject* parent, std::string name, std::string text, engine::Vec2 centre,
                            engine::Vec2 size, float fontSize, engine::Color outline);

// Shows or hides the object behind `object`, if it is still there.
void SetActive(engine::ObjectHandle object, bool active);

// An animator with one trigger that plays a short scale pulse ("Pressed" on
// buttons, "Pop" on stars, ...); one controller per trigger and shape.
void AddPulseAnimator(engine::SceneObject& object, std::string_view trigger, float peak, float duration);
// An image that takes clicks through an AnimatedButton with the usual press pulse.
AnimatedButton* AddButton(engine::SceneObject* parent, std::string name, std::string sprite, engine::Vec2 centre,
                          engine::Vec2 size);
// A plate button with a label on it.
AnimatedButton* AddPlateButton(engine::SceneObject* parent, std::string name, std::string sprite, std::string label,
                               engine::Vec2 centre, engine::Vec2 size, engine::Color outline);
// The usual popup body: the cream panel with the pop-in / shrink-away animator.
engine::SceneObject* MakePopupPanel(engine::SceneObject* parent, std::string name, engine::Vec2 size);
// A ribbon with a title across the top edge of a popup panel of `panelSize`.
engine::Text* AddRibbonTitle(engine::SceneObject* panel, engine::Vec2 panelSize, std::string title);
// The round close button on the top right corner of a popup panel of `panelSize`.
AnimatedButton* AddCloseButton(engine::SceneObject* panel, engine::Vec2 panelSize);

}  // namespace Tessel::Core::UiBuild
