// Helpers the map's popup builders share: boxes placed by their centre relative to
// the parent's centre (canvas units, y up), art, labels and animated buttons.
// Private to game/map.
#pragma once

#include <string>

#include "engine/core/math.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/core/ui_build.h"
#include "game/core/animated_button.h"

namespace Tessel::Game::MapUi {

// Colours of the popups' writing.
inline constexpr engine::Color kInk = engine::Color::FromHex(0x7a1f4f);       // on the cream panel body
inline constexpr engine::Color kInkSoft = engine::Color::FromHex(0x9a5a7c);
inline constexpr engine::Color kGreenEdge = engine::Color::FromHex(0x1d6b2a);  // outline on green plates
inline constexpr engine::Color kPurpleEdge = engine::Color::FromHex(0x4b1f7a);
inline constexpr engine::Color kRedEdge = engine::Color::FromHex(0x8a1030);
inline constexpr engine::Color kOrangeEdge = engine::Color::FromHex(0x9a3e05);

using Tessel::Core::UiBuild::AddImage;
using Tessel::Core::UiBuild::AddLabel;
using Tessel::Core::UiBuild::AddPlateLabel;
using Tessel::Core::UiBuild::Place;
// An image that takes clicks through an AnimatedButton with the usual press pulse.
Tessel::Core::AnimatedButton* AddButton(engine::SceneObject* parent, std::string name, std::string sprite,
                                        engine::Vec2 centre, engine::Vec2 size);
// The animator of a pressed button (trigger "Pressed": a short pulse).
void AddPressAnimation(engine::SceneObject& object);

}  // namespace Tessel::Game::MapUi
