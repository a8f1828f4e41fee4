/*
 * Registers the templates of the three board popups and supplies the titled panel for their
 * builders. Each template is registered only when it is missing, so callers can run this every
 * time just before they open a popup.
 */
#include "game/play/board_popups.h"

#include "engine/core/world.h"
#include "game/play/buy_boosters_popup.h"
#include "game/play/regen_level_popup.h"
#include "game/play/special_candies_award_popup.h"

namespace Tessel::Game::Popups {

void RegisterBoardPopupTemplates() {
  if (!engine::Templates::Has(RegenLevelPopup::kTemplate)) RegisterRegenLevelPopupTemplate();
  if (!engine::Templates::Has(SpecialCandiesAwardPopup::kTemplate)) RegisterSpecialCandiesAwardPopupTemplate();
  if (!engine::Templates::Has(BuyBoostersPopup::kTemplate)) RegisterBuyBoostersPopupTemplate();
}

namespace BoardUi {

// The ribbon gets the same size as the panel, so the two stay matched.
engine::SceneObject* PopupPanel(engine::SceneObject* parent, std::string name, std::string title, engine::Vec2 size) {
  engine::SceneObject* root = Tessel::Core::UiBuild::MakePopupPanel(parent, std::move(name), size);
  Tessel::Core::UiBuild::AddRibbonTitle(root, size, std::move(title));
  return root;
}

}  // namespace BoardUi
}  // namespace Tessel::Game::Popups
