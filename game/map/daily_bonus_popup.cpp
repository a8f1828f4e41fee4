/*
 * Builds the daily bonus popup from a template, fills its day cells from the configured bonus list
 * and pays out one prize. The builder makes the cells with placeholder content, so SetInfo has to
 * run on the new popup: it fills the cells and stores the type and amount that the claim button
 * later hands to ApplyPrize.
 */
#include "game/map/daily_bonus_popup.h"

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "game/core/puzzle_match_manager.h"
#include "game/core/sound_manager.h"
#include "game/map/prize_table.h"
#include "game/map/ui_build.h"

namespace Tessel::Game::UI {

void DailyBonusWidget::SetInfo(Common::DailyBonusType type, int amount, bool active) {
  const auto index = std::size_t(type);
  // A type past the end of itemSprites keeps the sprite the cell already has. A negative value
  // becomes a huge index in the cast and fails the same test.
  if (engine::Image* image = itemImage.Get(); image != nullptr && index < itemSprites.size()) {
    image->sprite = itemSprites[index];
  }
  if (engine::Text* t = amountText.Get()) t->text = std::to_string(amount);
  if (engine::Image* bg = bgImage.Get()) bg->sprite = active ? activeBgSprite : inactiveBgSprite;
  if (engine::Image* tick = tickImage.Get()) tick->Object().SetActive(active);
}

}  // namespace Tessel::Game::UI

namespace Tessel::Game::Popups {

// `day` counts from 0 while the labels count from 1: SetInfo(2) ticks the cells "Day 1" to "Day 3"
// and makes the third entry the prize.
void DailyBonusPopup::SetInfo(int day) {
  const auto& bonus = Common::PuzzleMatchManager::Config().dailyBonus;
  // Stops at the shorter of the two lists, so a cell without a configured day keeps its "0" and
  // stays unticked.
  for (std::size_t i = 0; i < items.size() && i < bonus.size(); ++i) {
    if (UI::DailyBonusWidget* w = items[i].Get()) w->SetInfo(bonus[i].type, bonus[i].amount, int(i) <= day);
  }
  // The sign is tested before the cast to an unsigned index. A day outside the list leaves the
  // current type and amount as they were.
  if (day >= 0 && std::size_t(day) < bonus.size()) {
    currentType = bonus[std::size_t(day)].type;
    currentAmount = bonus[std::size_t(day)].amount;
  }
}

void DailyBonusPopup::IncreaseBoosters(int type) { Common::IncreaseBoosters(type, currentAmount); }

void DailyBonusPopup::OnButtonPressed() {
  // One claim per popup, however fast the button is tapped.
  if (claimed_ || IsClosing()) return;
  // Set before the prize is applied, so a press that arrives during ApplyPrize or Close is turned
  // away.
  claimed_ = true;
  Common::ApplyPrize(currentType, currentAmount);
  if (auto* sound = Tessel::Core::SoundManager::instance) sound->PlaySound("CoinsPopButton");
  Close();
}

// --- template ---------------------------------------------------------------------------

namespace {

using engine::Vec2;
using namespace MapUi;

constexpr Vec2 kPanelSize{980.0f, 1300.0f};
constexpr int kDays = 7;

UI::DailyBonusWidget* BuildDay(engine::SceneObject* parent, int day, Vec2 at, Vec2 size) {
  engine::Image* bg = AddImage(parent, "Day" + std::to_string(day + 1), "art/map/day_inactive.svg", at, size);
  auto* widget = bg->Object().AddComponent<UI::DailyBonusWidget>();
  widget->bgImage = bg;
  const auto& sprites = Common::PrizeSprites();
  widget->itemSprites.assign(sprites.begin(), sprites.end());
  AddPlateLabel(&bg->Object(), "DayLabel", "Day " + std::to_string(day + 1), {0.0f, size.y * 0.5f - 36.0f},
                {size.x - 20.0f, 56.0f}, 38.0f, kPurpleEdge);
  // sprites[0] is only a placeholder until SetInfo picks the real one, but PrizeSprites must not
  // be empty.
  engine::Image* item = AddImage(&bg->Object(), "Item", sprites[0], {0.0f, 0.0f}, {size.y * 0.45f, size.y * 0.45f});
  item->preserveAspect = true;
  widget->itemImage = item;
  widget->amountText = AddPlateLabel(&bg->Object(), "Amount", "0", {0.0f, -size.y * 0.5f + 40.0f},
                                     {size.x - 20.0f, 60.0f}, 44.0f, kPurpleEdge);
  engine::Image* tick = AddImage(&bg->Object(), "Tick", "art/ui/tick.svg",
                                 {size.x * 0.5f - 30.0f, size.y * 0.5f - 30.0f}, {70.0f, 70.0f});
  tick->Object().SetActive(false);
  widget->tickImage = tick;
  return widget;
}

engine::SceneObject* BuildDailyBonus(engine::SceneObject* parent) {
  engine::SceneObject* root = MakePopupPanel(parent, "DailyBonusPopup", kPanelSize);
  auto* popup = root->AddComponent<DailyBonusPopup>();
  AddRibbonTitle(root, kPanelSize, "Daily Bonus");
  AddLabel(root, "Subtitle", "Come back every day for a bigger prize!", {0.0f, 440.0f}, {860.0f, 70.0f}, 42.0f,
           kInkSoft);
  // Days 1-3 and 4-6 in two rows, day 7 wide below them.
  const Vec2 cell{250.0f, 260.0f};
  // Steps of 270 and 285 leave gaps of 20 and 25 between cells. For d = 4, row 1 and column 1 give
  // the position (0, -40).
  for (int d = 0; d < 6; ++d) {
    const int row = d / 3;
    const int col = d % 3;
    popup->items.push_back(BuildDay(root, d, {-270.0f + 270.0f * float(col), 245.0f - 285.0f * float(row)}, cell));
  }
  // Its width matches a full row: three cells of 250 and two gaps of 20 make 790. It is pushed
  // last because the index in `items` is the day.
  popup->items.push_back(BuildDay(root, 6, {0.0f, -330.0f}, {790.0f, 260.0f}));
  (void)kDays;

  engine::Ref<DailyBonusPopup> self = popup;
  AddPlateButton(root, "ClaimButton", "art/ui/button_green.svg", "Claim", {0.0f, -540.0f}, {460.0f, 160.0f}, kGreenEdge)
      ->onClick.Subscribe([self] {
        if (DailyBonusPopup* p = self.Get()) p->OnButtonPressed();
      });
  return root;
}

}  // namespace

void RegisterDailyBonusPopupTemplate() {
  engine::Templates::Register(std::string(DailyBonusPopup::kTemplate),
                              [](engine::World&, engine::SceneObject* p) { return BuildDailyBonus(p); });
}

}  // namespace Tessel::Game::Popups
