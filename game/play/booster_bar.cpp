/*
 * Builds the four booster buttons and shows or hides them by what a level allows. BuildBoosterBar
 * creates one button per kind, stores each in the bar component and links the bar to the board.
 * SetData later finds the buttons again through Button and refreshes the allowed ones from the
 * stored counts, while presses go directly to the button's own handler.
 */
#include "game/play/booster_bar.h"

#include "engine/core/object.h"
#include "engine/ui/rect_transform.h"
#include "game/play/board_popups.h"
#include "game/board/game_board.h"
#include "game/core/animated_button.h"

namespace Tessel::Game::Common {

// This pairing must match the order of the slots and types in BuildBoosterBar; changing only one
// of them would update the wrong button.
BuyBoosterButton* BoosterBar::Button(BoosterType type) const {
  switch (type) {
    case BoosterType::Lollipop: return button1.Get();
    case BoosterType::Bomb: return button2.Get();
    case BoosterType::Switch: return button3.Get();
    case BoosterType::ColorBomb: return button4.Get();
  }
  return nullptr;
}

void BoosterBar::SetData(const std::map<BoosterType, bool>& availableBoosters) {
  for (BoosterType type : {BoosterType::Lollipop, BoosterType::Bomb, BoosterType::Switch, BoosterType::ColorBomb}) {
    BuyBoosterButton* button = Button(type);
    if (button == nullptr) continue;
    const auto it = availableBoosters.find(type);
    // A kind missing from the map is treated like one marked false.
    const bool allowed = it != availableBoosters.end() && it->second;
    button->Object().SetActive(allowed);
    // A hidden button is not refreshed; it reads its count when a later call allows it again.
    if (allowed) button->UpdateAmount(BuyBoosterButton::StoredCount(type));
  }
}

namespace {

using namespace Popups::BoardUi;

const char* SpriteOf(BoosterType type) {
  switch (type) {
    case BoosterType::Lollipop: return "art/boosters/lollipop.svg";
    case BoosterType::Bomb: return "art/boosters/bomb.svg";
    case BoosterType::Switch: return "art/boosters/switch.svg";
    case BoosterType::ColorBomb: return "art/boosters/color_bomb.svg";
  }
  return "";
}

BuyBoosterButton* BuildButton(engine::SceneObject* parent, BoosterType type, engine::Vec2 centre, GameBoard* board) {
  Tessel::Core::AnimatedButton* pressable = AddButton(parent, "Booster" + std::to_string(static_cast<int>(type)),
                                                      "art/ui/button_round.svg", centre, {170, 170});
  engine::SceneObject* root = &pressable->Object();
  AddImage(root, "Icon", SpriteOf(type), {0, 6}, {120, 120})->preserveAspect = true;
  auto* button = root->AddComponent<BuyBoosterButton>();
  button->boosterType = type;
  button->gameBoard = board;
  // The link is copied as it is now. If the board has no scene yet, the button's SceneLink falls
  // back to the board's link later.
  if (board != nullptr) button->gameScene = board->gameScene;

  // The count sits on a small badge at the lower right; "+" invites a purchase.
  engine::Image* amount = AddImage(root, "AmountGroup", "art/ui/goal_bg.svg", {58, -58}, {76, 76});
  button->amountText = AddPlateLabel(&amount->Object(), "Amount", "0", {0, 2}, {76, 60}, 40, kPurpleEdge);
  // Both badges sit at the same spot, so only one may be active. The count starts visible, and
  // UpdateAmount swaps them.
  engine::Image* more = AddImage(root, "MoreGroup", "art/ui/plus.svg", {58, -58}, {70, 70});
  more->Object().SetActive(false);
  button->amountGroup = amount->Object().Handle();
  button->moreGroup = more->Object().Handle();

  // The click handler checks this reference, so a press after the component is gone does nothing.
  engine::Ref<BuyBoosterButton> self(button);
  pressable->onClick.Subscribe([self] {
    if (BuyBoosterButton* b = self.Get()) b->OnButtonPressed();
  });
  return button;
}

}  // namespace

BoosterBar* BuildBoosterBar(engine::SceneObject* bar, GameBoard* board) {
  auto* component = bar->AddComponent<BoosterBar>();
  // Slots and types are paired by index, so both arrays must keep the same order and length as the
  // loop.
  engine::Ref<BuyBoosterButton>* slots[] = {&component->button1, &component->button2, &component->button3,
                                            &component->button4};
  const BoosterType types[] = {BoosterType::Lollipop, BoosterType::Bomb, BoosterType::Switch, BoosterType::ColorBomb};
  for (int i = 0; i < 4; ++i) {
    engine::SceneObject* slot = bar->Find("Slot" + std::to_string(i + 1));
    // Inside its own slot a button is centred. In a plain row the centres are -375, -125, 125 and
    // 375, and buttons 170 wide leave gaps of 80.
    const engine::Vec2 centre = slot != nullptr ? engine::Vec2{0, 0} : engine::Vec2{-375.0f + 250.0f * float(i), 0};
    *slots[i] = BuildButton(slot != nullptr ? slot : bar, types[i], centre, board);
  }
  if (board != nullptr) board->boosterBar = component;
  return component;
}

}  // namespace Tessel::Game::Common
