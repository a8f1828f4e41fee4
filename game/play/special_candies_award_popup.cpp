/*
 * Shows a fixed bonus message and closes itself after a set wait. The template only lays out the
 * panel and adds the component; the wait begins in Start.
 */
#include "game/play/special_candies_award_popup.h"

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "game/play/board_popups.h"

namespace Tessel::Game::Popups {

void SpecialCandiesAwardPopup::Start() {
  Popup::Start();
  StartTask(CloseLater());
}

engine::Task<> SpecialCandiesAwardPopup::CloseLater() {
  // The length comes from the gameplay constants through kOpenTime, so changing it there also
  // changes how long this popup stays.
  co_await engine::WaitSeconds(kOpenTime);
  Close();
}

void RegisterSpecialCandiesAwardPopupTemplate() {
  engine::Templates::Register(
      std::string(SpecialCandiesAwardPopup::kTemplate), [](engine::World&, engine::SceneObject* parent) {
        using namespace BoardUi;
        engine::SceneObject* root = PopupPanel(parent, "SpecialCandiesAwardPopup", "Bonus!", {860, 560});
        root->AddComponent<SpecialCandiesAwardPopup>();
        AddImage(root, "Striped", "art/boosters/lollipop.svg", {-150, 50}, {150, 150})->preserveAspect = true;
        AddImage(root, "Bomb", "art/boosters/bomb.svg", {150, 50}, {150, 150})->preserveAspect = true;
        AddLabel(root, "Text", "Every move left becomes a special candy!", {0, -140}, {760, 130}, 46, kInk);
        return root;
      });
}

}  // namespace Tessel::Game::Popups
