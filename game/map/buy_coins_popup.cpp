/*
 * Builds the shop's object tree and runs it. BuildShop makes the panel, attaches the popup
 * component and fills in its references; Start then writes the balances, subscribes to the coin
 * and spin systems and makes the rows. After that, tab clicks switch which page, highlight and
 * balance are active, while system callbacks rewrite a balance with a burst and a sound. OnDestroy
 * ends both subscriptions.
 */
#include "game/map/buy_coins_popup.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/ui/rect_transform.h"
#include "engine/storage/prefs.h"
#include "game/core/play_sound.h"
#include "game/core/pref_keys.h"
#include "game/core/puzzle_match_manager.h"
#include "game/core/sound_manager.h"
#include "game/core/number_format.h"
#include "game/map/ui_build.h"
#include "game/map/vertical_stack.h"

namespace Tessel::Game::Popups {

using Common::IapType;
using Common::PuzzleMatchManager;

using Tessel::Core::UiBuild::SetActive;

void BuyCoinsPopup::Awake() {
  Popup::Awake();
  // The page is picked here and Start leaves it alone, so a switch to the spins page made between
  // the two is kept.
  ShowCoinsShop();
}

void BuyCoinsPopup::Start() {
  Popup::Start();
  // Written straight to the text, not through OnCoinsChanged, so that opening the shop does not
  // set off the burst and sound of a changed balance.
  if (engine::Text* t = numCoinsText.Get()) t->text = Tessel::Core::FormatN0(Common::CoinsSystem::CurrentCoins());
  if (engine::Text* t = numSpinsText.Get()) {
    // A negative stored count is shown as 0.
    t->text = Tessel::Core::FormatN0(std::max(0, engine::Prefs::GetInt(Common::PrefKeys::kNumSlotMachineSpins)));
  }

  PuzzleMatchManager* root = PuzzleMatchManager::instance;
  if (root != nullptr && root->coinsSystem != nullptr) {
    // The system is remembered so that OnDestroy unsubscribes from the very one that issued the
    // token. Coins and spins are handled separately, since either system may be absent.
    coinsSystem_ = root->coinsSystem;
    engine::Ref<BuyCoinsPopup> self = this;
    coinsToken_ = root->coinsSystem->Subscribe([self](int coins) {
      if (BuyCoinsPopup* p = self.Get()) p->OnCoinsChanged(coins);
    });
  }
  if (root != nullptr && root->spinsSystem != nullptr) {
    spinsSystem_ = root->spinsSystem;
    engine::Ref<BuyCoinsPopup> self = this;
    spinsToken_ = root->spinsSystem->Subscribe([self](int spins) {
      if (BuyCoinsPopup* p = self.Get()) p->OnSpinsChanged(spins);
    });
  }

  const Common::GameConfiguration& config = PuzzleMatchManager::Config();
  // Both pages are filled at once, whichever is showing, so changing tabs only has to show and
  // hide them.
  MakeRows(config.iapItemsCoins, iapRowTemplate, iapItemsParent, IapType::Coin);
  MakeRows(config.iapItemsSpins, iapRowSpinsTemplate, iapItemsSpinsParent, IapType::Spin);
}

// Makes one row per pack under `parent`, then lays them out. The rows of a list share one
// template, so the first failure ends the list: the next row would fail in the same way.
void BuyCoinsPopup::MakeRows(const std::vector<Common::IapItem>& items, const std::string& rowTemplate,
                             engine::ObjectHandle parent, IapType type) {
  engine::SceneObject* parentObject = parent.Get();
  if (parentObject == nullptr) {
    engine::LogError("BuyCoinsPopup: no parent for the rows of " + Common::EnumName(type) + " packs");
    return;
  }
  for (const Common::IapItem& item : items) {
    engine::SceneObject* rowObject = engine::Templates::Instantiate(rowTemplate, nullptr);
    if (rowObject == nullptr) return;  // an unknown template is logged once per row list
    rowObject->SetParent(parentObject, false);
    auto* row = rowObject->GetComponent<UI::IapRow>();
    if (row == nullptr) {
      engine::LogError("BuyCoinsPopup: template " + rowTemplate + " has no IapRow");
      // The object already hangs under the page, so without this an unfilled row would stay there.
      rowObject->Destroy();
      return;
    }
    row->buyCoinsPopup = this;
    row->Fill(item, type);
  }
  // One layout pass after the loop, when all the rows are in place. A page without a VerticalStack
  // leaves its rows where the template put them.
  if (auto* stack = parentObject->GetComponent<UI::VerticalStack>()) stack->Arrange();
}

void BuyCoinsPopup::OnDestroy() {
  if (Common::CoinsSystem* coins = coinsSystem_.Get()) coins->Unsubscribe(coinsToken_);
  if (SlotMachine::Spins::SpinsSystem* spins = spinsSystem_.Get()) spins->Unsubscribe(spinsToken_);
  // Zero is the tokens' starting value, meaning no subscription is held.
  coinsToken_ = spinsToken_ = 0;
}

void BuyCoinsPopup::PlaySoundNamed(std::string_view name) {
  // The popup's own PlaySound component comes first and the global manager is the fallback; with
  // neither, the popup is silent. BuildShop adds the component, so the fallback serves popups put
  // together differently.
  if (auto* sound = GetComponent<Tessel::Core::PlaySound>()) {
    sound->Play(name);
  } else if (auto* manager = Tessel::Core::SoundManager::instance) {
    manager->PlaySound(name);
  }
}

// Three pairs change together: highlight, balance and rows. ShowSpinsShop is the exact mirror, so
// anything added to one page's set needs its line in both methods.
void BuyCoinsPopup::ShowCoinsShop() {
  PlaySoundNamed("Button");
  SetActive(coinsActive, true);
  SetActive(spinsActive, false);
  SetActive(coinsBalance, true);
  SetActive(spinsBalance, false);
  SetActive(iapItemsParent, true);
  SetActive(iapItemsSpinsParent, false);
}

void BuyCoinsPopup::ShowSpinsShop() {
  PlaySoundNamed("Button");
  SetActive(coinsActive, false);
  SetActive(spinsActive, true);
  SetActive(coinsBalance, false);
  SetActive(spinsBalance, true);
  SetActive(iapItemsParent, false);
  SetActive(iapItemsSpinsParent, true);
}

bool BuyCoinsPopup::IsShowingSpins() const {
  // The spins page's active flag is itself the record of which tab is open, so there is no second
  // field to keep in step. A missing page counts as not showing.
  const engine::SceneObject* spins = iapItemsSpinsParent.Get();
  return spins != nullptr && spins->ActiveSelf();
}

void BuyCoinsPopup::OnCloseButtonPressed() { Close(); }

void BuyCoinsPopup::OnBuyButtonPressed(int amount) {
  if (PuzzleMatchManager* root = PuzzleMatchManager::instance; root && root->coinsSystem) {
    root->coinsSystem->BuyCoins(amount);
  }
}

void BuyCoinsPopup::OnCoinsChanged(int coins) {
  if (engine::Text* t = numCoinsText.Get()) t->text = Tessel::Core::FormatN0(coins);
  // The new balance is not compared with the old one, so a drop bursts and sounds just as a gain
  // does.
  if (UI::UiBurst* burst = coinsParticles.Get()) burst->Play();
  PlaySoundNamed("CoinsPopButton");
}

void BuyCoinsPopup::OnSpinsChanged(int spins) {
  if (engine::Text* t = numSpinsText.Get()) t->text = Tessel::Core::FormatN0(spins);
  if (UI::UiBurst* burst = spinsParticles.Get()) burst->Play();
  PlaySoundNamed("CoinsPopButton");
}

std::vector<UI::IapRow*> BuyCoinsPopup::Rows() const {
  std::vector<UI::IapRow*> rows;
  for (engine::ObjectHandle parent : {iapItemsParent, iapItemsSpinsParent}) {
    // Both pages add to the same list, in the order of the loop. One page is normally hidden, so
    // `true` is passed to take in its rows too.
    if (engine::SceneObject* o = parent.Get()) o->GetComponentsInChildren<UI::IapRow>(rows, true);
  }
  return rows;
}

// --- template ------------------------------------------------------------------------

namespace {

using engine::Vec2;
using namespace MapUi;

constexpr Vec2 kPanelSize{980.0f, 1600.0f};

// A tab: the plain plate, the highlighted plate over it (shown while its page
// is), a picture and a name.
engine::SceneObject* BuildTab(engine::SceneObject* parent, const std::string& name, Vec2 centre, const char* icon,
                              const char* label, engine::ObjectHandle& active) {
  Tessel::Core::AnimatedButton* tab = AddButton(parent, name, "art/ui/tab_off.svg", centre, {320, 128});
  engine::SceneObject* o = &tab->Object();
  engine::RectTransform* on = engine::CreateUiObject("Active", o);
  on->Stretch();
  auto* onImage = on->Object().AddComponent<engine::Image>();
  onImage->sprite = "art/ui/tab_on.svg";
  // The highlight covers the whole tab, but the AnimatedButton sits on the plate beneath; the
  // highlight must let clicks through to it.
  onImage->raycastTarget = false;
  // Hands the highlight back through the caller's reference, here the popup's coinsActive or
  // spinsActive, which the two Show methods switch.
  active = on->Object().Handle();
  // Icon and label are added after the highlight so that they draw on top of it.
  engine::Image* picture = AddImage(o, "Icon", icon, {-92, -4}, {76, 76});
  picture->preserveAspect = true;
  AddPlateLabel(o, "Label", label, {38, -4}, {180, 80}, 46, kOrangeEdge);
  return o;
}

// In panel coordinates the page runs from 405 down to -685. The tabs end at 421, which leaves a
// gap of 16 above it, and the panel's bottom edge is at -800.
engine::SceneObject* BuildPage(engine::SceneObject* parent, const char* name) {
  // The page fills the panel's body below the tabs; rows stack from its top.
  engine::RectTransform* page = Place(parent, name, {0, -140}, {850, 1090});
  auto* stack = page->Object().AddComponent<UI::VerticalStack>();
  stack->spacing = 24.0f;
  stack->paddingTop = 18.0f;
  return &page->Object();
}

engine::SceneObject* BuildShop(engine::SceneObject* parent) {
  engine::SceneObject* root = MakePopupPanel(parent, "BuyCoinsPopup", kPanelSize);
  root->AddComponent<Tessel::Core::PlaySound>();
  auto* shop = root->AddComponent<BuyCoinsPopup>();
  // The click handlers below capture this Ref, not the raw pointer, so a click that comes after
  // the popup is gone is ignored.
  engine::Ref<BuyCoinsPopup> self = shop;

  const float top = kPanelSize.y * 0.5f;
  engine::Image* ribbon = AddImage(root, "Ribbon", "art/ui/ribbon.svg", {0, top - 10}, {780, 195});
  AddPlateLabel(&ribbon->Object(), "Title", "Shop", {0, 18}, {420, 110}, 80, kRedEdge);

  Tessel::Core::AnimatedButton* close = AddCloseButton(root, kPanelSize);
  close->onClick.Subscribe([self] {
    if (BuyCoinsPopup* p = self.Get()) p->OnCloseButtonPressed();
  });

  // The balance of the page shown, under the ribbon: coins, or spins.
  engine::SceneObject* balance = &Place(root, "Balance", {0, top - 185}, {520, 100})->Object();
  // The two balances occupy the same spot, which works because the Show methods keep just one of
  // them active.
  engine::SceneObject* coinsBalance = &Place(balance, "CoinsBalance", {0, 0}, {520, 100})->Object();
  AddImage(coinsBalance, "Coin", "art/ui/coin.svg", {-150, 0}, {92, 92});
  engine::Text* coins = AddLabel(coinsBalance, "NumCoins", "0", {60, 0}, {320, 100}, 70, kInk);
  // Left-aligned so that the digits start beside the coin however long the number is: the label
  // begins at -100 and the coin ends at -104.
  coins->alignment = engine::TextAlign::Left;
  shop->numCoinsText = coins;
  shop->coinsBalance = coinsBalance->Handle();
  engine::SceneObject* spinsBalance = &Place(balance, "SpinsBalance", {0, 0}, {520, 100})->Object();
  AddImage(spinsBalance, "Spin", "art/ui/spin.svg", {-150, 0}, {92, 92});
  engine::Text* spins = AddLabel(spinsBalance, "NumSpins", "0", {60, 0}, {320, 100}, 70, kInk);
  spins->alignment = engine::TextAlign::Left;
  shop->numSpinsText = spins;
  shop->spinsBalance = spinsBalance->Handle();

  // Bursts over the balance: coins for a coin pack, spins for a spin pack.
  auto* coinBurst = Place(balance, "CoinsParticles", {-150, 0}, {10, 10})->Object().AddComponent<UI::UiBurst>();
  // The bursts hang under `balance`, not under the coin or spin box, so switching tabs does not
  // hide one in flight. Both start at x -150, over the icon.
  coinBurst->sprite = "art/ui/coin.svg";
  coinBurst->size = 64.0f;
  shop->coinsParticles = coinBurst;
  auto* spinBurst = Place(balance, "SpinsParticles", {-150, 0}, {10, 10})->Object().AddComponent<UI::UiBurst>();
  spinBurst->sprite = "art/ui/spin.svg";
  spinBurst->size = 64.0f;
  shop->spinsParticles = spinBurst;

  // Tabs.
  const float tabsY = top - 315;
  // Centres at -170 and 170 with a width of 320 leave 20 units between the tabs.
  engine::SceneObject* coinsTab =
      BuildTab(root, "CoinsTab", {-170, tabsY}, "art/ui/coin.svg", "Coins", shop->coinsActive);
  engine::SceneObject* spinsTab =
      BuildTab(root, "SpinsTab", {170, tabsY}, "art/ui/spin.svg", "Spins", shop->spinsActive);
  // BuildTab returns the object that carries the button, so the component is sure to be found
  // here.
  coinsTab->GetComponent<Tessel::Core::AnimatedButton>()->onClick.Subscribe([self] {
    if (BuyCoinsPopup* p = self.Get()) p->ShowCoinsShop();
  });
  spinsTab->GetComponent<Tessel::Core::AnimatedButton>()->onClick.Subscribe([self] {
    if (BuyCoinsPopup* p = self.Get()) p->ShowSpinsShop();
  });

  shop->iapItemsParent = BuildPage(root, "CoinItems")->Handle();
  shop->iapItemsSpinsParent = BuildPage(root, "SpinItems")->Handle();

  // The waiting indicator: kept hidden.
  engine::Text* loading = AddLabel(root, "Loading", "Please wait...", {0, 0}, {600, 100}, 50, kInk);
  loading->Object().SetActive(false);
  shop->loadingPopup = loading->Object().Handle();

  // Drawn last, so the bursts fly over the rows.
  balance->SetAsLastSibling();
  return root;
}

}  // namespace

void RegisterBuyCoinsPopupTemplate() {
  // Only the builder is stored now; a tree is built each time the template is instantiated.
  engine::Templates::Register(std::string(BuyCoinsPopup::kTemplate),
                              [](engine::World&, engine::SceneObject* parent) { return BuildShop(parent); });
}

}  // namespace Tessel::Game::Popups
