// The popups the board opens (regeneration, leftover-move award, booster shop)
// and the few layout helpers their builders share: boxes placed by their centre
// relative to the parent's centre (canvas units, y up), art and labels.
#pragma once

#include <string>

#include "engine/core/math.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/core/ui_build.h"

namespace Tessel::Core {
class AnimatedButton;
}  // namespace Tessel::Core

namespace Tessel::Game::Popups {

// Registers "Popups/RegenLevelPopup", "Popups/SpecialCandiesAwardPopup" and
// "Popups/BuyBoostersPopup"; templates already registered are kept.
void RegisterBoardPopupTemplates();

namespace BoardUi {

inline constexpr engine::Color kInk = engine::Color::FromHex(0x7a1f4f);
inline constexpr engine::Color kInkSoft = engine::Color::FromHex(0x9a5a7c);
inline constexpr engine::Color kGreenEdge = engine::Color::FromHex(0x1d6b2a);
inline constexpr engine::Color kPurpleEdge = engine::Color::FromHex(0x4b1f7a);
inline constexpr engine::Color kRedEdge = engine::Color::FromHex(0x8a1030);

using Tessel::Core::UiBuild::AddImage;
using Tessel::Core::UiBuild::AddLabel;
using Tessel::Core::UiBuild::AddPlateLabel;
using Tessel::Core::UiBuild::Place;
// An image that takes clicks, with a short press pulse.
Tessel::Core::AnimatedButton* AddButton(engine::SceneObject* parent, std::string name, std::string sprite,
                                        engine::Vec2 centre, engine::Vec2 size);
// The panel every board popup stands on: cream body, ribbon with the title,
// the usual pop in and shrink away.
engine::SceneObject* PopupPanel(engine::SceneObject* parent, std::string name, std::string title, engine::Vec2 size);

}  // namespace BoardUi
}  // namespace Tessel::Game::Popups
