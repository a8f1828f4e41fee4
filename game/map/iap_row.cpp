/*
 * Turns a configured pack into a visible shop row and sends the press of its buy button to the
 * store. The template builder creates the pictures, labels, badges and button and leaves
 * references to them in the component. Fill then replaces the placeholder texts and hides the
 * badges that do not apply, and it keeps a copy of the pack. A press uses that copy's store
 * identifier to start the purchase; the credit comes later, through IapManager.
 */
#include "game/map/iap_row.h"

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/ui/rect_transform.h"
#include "game/core/play_sound.h"
#include "game/map/buy_coins_popup.h"
#include "game/map/iap_manager.h"
#include "game/core/number_format.h"
#include "game/map/ui_build.h"

namespace Tessel::Game::UI {

using Common::IapItem;
using Common::IapType;

using Tessel::Core::UiBuild::SetActive;

// Badges are only switched off here and never on again, so Fill expects a row fresh from its
// template.
void IapRow::Fill(const IapItem& item, IapType type) {
  cachedItem = item;
  iapType = type;
  if (engine::Text* t = numCoinsText.Get()) t->text = Tessel::Core::FormatN0(item.numQuantity);

  // A discount of 15 reads "15%"; 0 or a negative value hides the whole ribbon, so the template's
  // "0%" is not shown.
  if (item.discount >= 1) {
    if (engine::Text* t = discountText.Get()) t->text = std::to_string(item.discount) + "%";
  } else {
    SetActive(discount, false);
  }

  // The most-popular badge wins over the best-value one.
  if (item.mostPopular) {
    SetActive(bestValue, false);
  } else {
    SetActive(mostPopular, false);
    // A pack with neither flag loses both badges.
    if (!item.bestValue) SetActive(bestValue, false);
  }

  // The icon's value is an index into coinIcons. One past the end keeps the template's picture and
  // only logs a warning.
  const auto icon = static_cast<std::size_t>(item.iapIcon);
  if (engine::Image* image = coinsImage.Get()) {
    if (icon < coinIcons.size()) {
      image->sprite = coinIcons[icon];
    } else {
      engine::LogWarning("IapRow: no picture for icon " + std::to_string(icon) + " of " + item.storeId);
    }
  }

  // The price needs a listener, a live controller and a product known under this identifier. If
  // one of them is missing, the label keeps the template's "Buy".
  const Common::IapManager* iap = Common::IapManager::Instance();
  engine::StoreController* store = iap ? iap->Controller() : nullptr;
  if (store != nullptr) {
    if (const engine::Product* product = store->Products().WithId(item.storeId)) {
      if (engine::Text* t = priceText.Get()) t->text = product->metadata.localizedPriceText;
    }
  }
}

// Works from the copy made by Fill, so Fill must have run before a press can name a pack.
void IapRow::OnPurchaseButtonPressed() {
  const Common::IapManager* iap = Common::IapManager::Instance();
  if (engine::StoreController* store = iap ? iap->Controller() : nullptr) store->InitiatePurchase(cachedItem.storeId);
  if (Popups::BuyCoinsPopup* shop = buyCoinsPopup.Get()) {
    if (auto* sound = shop->GetComponent<Tessel::Core::PlaySound>()) sound->Play("Button");
  }
}

// --- templates ---------------------------------------------------------------------

namespace {

using engine::Vec2;
using namespace MapUi;

// Both templates share this layout; they differ in the row's name and in the two pictures. The
// texts set here are placeholders for Fill.
engine::SceneObject* BuildRow(engine::SceneObject* parent, std::string_view name, const char* icon,
                              const char* bigIcon) {
  engine::RectTransform* rt = engine::CreateUiObject(std::string(name), parent);
  rt->sizeDelta = {850.0f, 150.0f};
  engine::SceneObject* row = &rt->Object();
  auto* component = row->AddComponent<IapRow>();

  AddImage(row, "Background", "art/ui/panel_header.svg", {0, 0}, {850, 150});

  engine::Image* picture = AddImage(row, "Picture", icon, {-328, -6}, {112, 112});
  picture->preserveAspect = true;
  component->coinsImage = picture;
  // Small packs show one piece, larger ones the heap.
  component->coinIcons = {icon, icon, bigIcon, bigIcon, bigIcon, bigIcon};

  engine::Text* quantity = AddPlateLabel(row, "Quantity", "0", {-105, 0}, {290, 100}, 62, kPurpleEdge);
  quantity->alignment = engine::TextAlign::Left;
  component->numCoinsText = quantity;

  // Badges: best value is a rosette beside the quantity, most popular a banner
  // over the row's top edge, the discount a ribbon over its top left corner.
  engine::Image* best = AddImage(row, "BestValue", "art/ui/badge_best.svg", {92, 0}, {120, 120});
  AddPlateLabel(&best->Object(), "Label", "BEST", {0, 0}, {120, 60}, 28, kRedEdge);
  component->bestValue = best->Object().Handle();

  engine::Image* popular = AddImage(row, "MostPopular", "art/ui/badge_popular.svg", {70, 64}, {224, 82});
  AddPlateLabel(&popular->Object(), "Label", "POPULAR", {0, 2}, {200, 60}, 28, kGreenEdge);
  component->mostPopular = popular->Object().Handle();

  engine::Image* sale = AddImage(row, "Discount", "art/ui/ribbon.svg", {-312, 56}, {192, 50});
  engine::Text* saleText = AddPlateLabel(&sale->Object(), "Label", "0%", {0, 3}, {150, 42}, 30, kRedEdge);
  component->discount = sale->Object().Handle();
  component->discountText = saleText;

  Tessel::Core::AnimatedButton* buy = AddButton(row, "BuyButton", "art/ui/button_green.svg", {280, 0}, {250, 104});
  engine::Text* price = AddPlateLabel(&buy->Object(), "Price", "Buy", {0, 4}, {226, 80}, 44, kGreenEdge);
  component->priceText = price;
  // The handler keeps a Ref and looks the row up at each click, so a click after the row has gone
  // does nothing.
  engine::Ref<IapRow> self = component;
  buy->onClick.Subscribe([self] {
    if (IapRow* r = self.Get()) r->OnPurchaseButtonPressed();
  });
  return row;
}

}  // namespace

// Must run before the shop makes its first row from either template name.
void RegisterIapRowTemplates() {
  engine::Templates::Register(std::string(kCoinRowTemplate), [](engine::World&, engine::SceneObject* parent) {
    return BuildRow(parent, "IapRow", "art/ui/coin.svg", "art/slot/coin_pile.svg");
  });
  engine::Templates::Register(std::string(kSpinRowTemplate), [](engine::World&, engine::SceneObject* parent) {
    // The same picture is passed for small and large packs, so all six icon values show it.
    return BuildRow(parent, "IapRowSpins", "art/ui/spin.svg", "art/ui/spin.svg");
  });
}

}  // namespace Tessel::Game::UI
