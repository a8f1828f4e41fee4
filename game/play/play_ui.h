// Helpers the level-play builders share: boxes placed by their centre relative
// to the parent's centre (canvas units, y up), art, labels, animated buttons,
// the small animators of the in-level display, and number forms. Private to
// game/play.
#pragma once

#include <string>
#include <string_view>

#include "engine/anim/animator.h"
#include "engine/core/math.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/core/ui_build.h"
#include "game/core/animated_button.h"
#include "game/core/number_format.h"

namespace Tessel::Game::PlayUi {

// Colours of the writing.
inline constexpr engine::Color kInk = engine::Color::FromHex(0x7a1f4f);  // on the cream panel body
inline constexpr engine::Color kInkSoft = engine::Color::FromHex(0x9a5a7c);
inline constexpr engine::Color kGreenEdge = engine::Color::FromHex(0x1d6b2a);  // outline on green plates
inline constexpr engine::Color kPurpleEdge = engine::Color::FromHex(0x4b1f7a);
inline constexpr engine::Color kRedEdge = engine::Color::FromHex(0x8a1030);
inline constexpr engine::Color kOrangeEdge = engine::Color::FromHex(0x9a3e05);
inline constexpr engine::Color kBlueEdge = engine::Color::FromHex(0x0c3786);

using Tessel::Core::UiBuild::AddImage;
using Tessel::Core::UiBuild::AddLabel;
using Tessel::Core::UiBuild::AddPlateLabel;
using Tessel::Core::UiBuild::Place;
// An image that takes clicks through an AnimatedButton with the usual press pulse.
Tessel::Core::AnimatedButton* AddButton(engine::SceneObject* parent, std::string name, std::string sprite,
                                        engine::Vec2 centre, engine::Vec2 size);
// A plate button with a label on it.
Tessel::Core::AnimatedButton* AddPlateButton(engine::SceneObject* parent, std::string name, std::string sprite,
                                             std::string label, engine::Vec2 centre, engine::Vec2 size,
                                             engine::Color outline);
// The usual popup body: the cream panel with the pop-in / shrink-away animator.
engine::SceneObject* MakePopupPanel(engine::SceneObject* parent, std::string name, engine::Vec2 size);
// A ribbon with a title across the top edge of a popup panel of `panelSize`.
engine::Text* AddRibbonTitle(engine::SceneObject* panel, engine::Vec2 panelSize, std::string title);

// Animators with one trigger that plays a short scale pulse: "Pressed" on
// buttons, "Pop" on stars, "Happy" on avatars, "GoalAchieved" on goal items.
void AddPulseAnimator(engine::SceneObject& object, std::string_view trigger, float peak, float duration);

// Plays a sound by name through SoundManager::instance (nothing without one).
void PlaySound(std::string_view soundName, bool loop = false);

using Tessel::Core::FormatN0;

}  // namespace Tessel::Game::PlayUi
