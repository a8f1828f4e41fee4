/*
 * Sells more moves or time for coins when a level's limit runs out. SetGameScene has to be called
 * on the opened popup: it keeps the scene, counts the offer and picks moves or time, and without a
 * scene the play button does nothing. The price follows the count, which is kept in Prefs and so
 * carries over from one popup to the next. Paying closes the popup and continues the level, a lack
 * of coins leads through the shop to a new offer, and giving up leads to the lose popup.
 */
#include "game/play/no_moves_or_time_popup.h"

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/storage/prefs.h"
#include "game/core/coins_system.h"
#include "game/core/puzzle_match_manager.h"
#include "game/play/game_scene.h"
#include "game/play/play_ui.h"

namespace Tessel::Game::Popups {

using Common::PuzzleMatchManager;

namespace {

// A stored 0 means the girl and any other value the boy; setting both objects from one flag keeps
// them from showing together.
void ShowAvatar(engine::ObjectHandle girl, engine::ObjectHandle boy) {
  const bool isBoy = engine::Prefs::GetInt(Common::PrefKeys::kAvatarSelected) != 0;
  if (engine::SceneObject* g = girl.Get()) g->SetActive(!isBoy);
  if (engine::SceneObject* b = boy.Get()) b->SetActive(isBoy);
}

void SetText(const engine::Ref<engine::Text>& text, std::string value) {
  if (engine::Text* t = text.Get()) t->text = std::move(value);
}

}  // namespace

// n counts from 1, so the first offer costs the plain base. With a base of 100 and an increment of
// 50, n = 1 gives 100 and n = 3 gives 100 + 50 * 2 = 200.
int NoMovesOrTimePopup::ExtraMovesCost(int n) {
  const Common::GameConfiguration& c = PuzzleMatchManager::Config();
  return c.extraMovesCost + c.extraMovesCostIncrement * (n - 1);
}

int NoMovesOrTimePopup::ExtraTimeCost(int n) {
  const Common::GameConfiguration& c = PuzzleMatchManager::Config();
  return c.extraTimeCost + c.extraTimeCostIncrement * (n - 1);
}

// Reads the count again instead of keeping the price; it matches the price on the button as long
// as nothing changes the count after SetGameScene.
int NoMovesOrTimePopup::Cost() const {
  const int n = engine::Prefs::GetInt(kNumOutOfMovesAndTime);
  return timed_ ? ExtraTimeCost(n) : ExtraMovesCost(n);
}

// Touches neither timed_ nor the offer texts, so it can run before or after SetGameScene.
void NoMovesOrTimePopup::Start() {
  Popup::Start();
  SetText(numCoinsText, PlayUi::FormatN0(Common::CoinsSystem::CurrentCoins()));
  ShowAvatar(girl, boy);
}

// Each call raises the stored count that sets the price, so call it once per popup. The count goes
// up before n is read: a stored 0 becomes 1 and the first offer is sold at the base price.
void NoMovesOrTimePopup::SetGameScene(Scenes::GameScene* scene) {
  gameScene = scene;
  // An absent key counts as none before this one.
  engine::Prefs::SetInt(kNumOutOfMovesAndTime, engine::Prefs::GetInt(kNumOutOfMovesAndTime) + 1);
  const Common::GameConfiguration& config = PuzzleMatchManager::Config();
  // A missing scene or level is treated as limited by moves. Cost uses this flag later, so the
  // price charged follows the same mode as the price shown.
  timed_ = scene != nullptr && scene->level && scene->level->limitType == Common::LimitType::Time;
  const int n = engine::Prefs::GetInt(kNumOutOfMovesAndTime);
  // The template builds both groups at the same place, so either branch hides one and shows the
  // other explicitly.
  if (timed_) {
    if (engine::SceneObject* moves = movesGroup.Get()) moves->SetActive(false);
    if (engine::SceneObject* time = timeGroup.Get()) time->SetActive(true);
    SetText(title1Text, "Out of time!");
    SetText(title2Text, "Add +" + std::to_string(config.numExtraTime) + " extra seconds to continue.");
    SetText(costText, std::to_string(ExtraTimeCost(n)));
    SetText(numExtraTimeText, "+" + std::to_string(config.numExtraTime));
  } else {
    if (engine::SceneObject* time = timeGroup.Get()) time->SetActive(false);
    if (engine::SceneObject* moves = movesGroup.Get()) moves->SetActive(true);
    SetText(title1Text, "Out of moves!");
    SetText(title2Text, "Add +" + std::to_string(config.numExtraMoves) + " extra moves to continue.");
    SetText(costText, std::to_string(ExtraMovesCost(n)));
    SetText(numExtraMovesText, "+" + std::to_string(config.numExtraMoves));
  }
}

void NoMovesOrTimePopup::OnPlayButtonPressed() {
  // Stops a second press during closing from spending the coins twice.
  if (IsClosing()) return;
  Scenes::GameScene* scene = gameScene.Get();
  if (scene == nullptr) return;
  const int price = Cost();
  // Having exactly the price is enough: 100 coins buy an offer of 100.
  if (Common::CoinsSystem::CurrentCoins() < price) {
    PlayUi::PlaySound("Button");
    if (!engine::Templates::Has(kBuyCoinsPopup)) {
      // No shop in this build: stay on the offer rather than leave the player nowhere.
      engine::LogWarning("NoMovesOrTimePopup: no coin shop to open");
      return;
    }
    Close();
    // The shop's close handler runs later, when the scene may be gone, so it holds a Ref to the
    // scene and tests it.
    engine::Ref<Scenes::GameScene> self = scene;
    scene->OpenPopup<Tessel::Core::Popup>(std::string(kBuyCoinsPopup), [self](Tessel::Core::Popup* shop) {
      shop->onClose.Subscribe([self] {
        // Back to the offer, counted as one more: the price rises.
        if (Scenes::GameScene* s = self.Get()) s->OpenNoMovesOrTimePopup();
      });
    });
    return;
  }
  if (PuzzleMatchManager* root = PuzzleMatchManager::instance; root != nullptr && root->coinsSystem != nullptr) {
    root->coinsSystem->SpendCoins(price);
  }
  if (UI::UiCoinBurst* burst = coinParticles.Get()) burst->Play();
  PlayUi::PlaySound("CoinsPopButton");
  Close();
  scene->Continue();
}

// The close cross and "Give up" both end here, so dismissing the offer is the same as refusing it.
void NoMovesOrTimePopup::OnExitButtonPressed() {
  if (IsClosing()) return;
  Scenes::GameScene* scene = gameScene.Get();
  Close();
  if (scene != nullptr) scene->OpenLosePopup();
}

// --- template ------------------------------------------------------------------------

namespace {

using engine::Vec2;
using namespace PlayUi;

constexpr Vec2 kPanelSize{900.0f, 1150.0f};

engine::SceneObject* BuildNoMovesOrTimePopup(engine::SceneObject* parent) {
  engine::SceneObject* root = MakePopupPanel(parent, "NoMovesOrTimePopup", kPanelSize);
  auto* popup = root->AddComponent<NoMovesOrTimePopup>();
  engine::Ref<NoMovesOrTimePopup> self = popup;
  // Upper edge of the panel measured from its centre: 1150 * 0.5 = 575, which puts the coins at y
  // 385 and the sentence below them at 275.
  const float top = kPanelSize.y * 0.5f;

  popup->title1Text = AddRibbonTitle(root, kPanelSize, "Out of moves!");
  Tessel::Core::AnimatedButton* close = AddCloseButton(root, kPanelSize);
  close->onClick.Subscribe([self] {
    if (NoMovesOrTimePopup* p = self.Get()) p->OnExitButtonPressed();
  });

  // The coins the player has, top left under the ribbon.
  engine::RectTransform* coins = Place(root, "Coins", {-250.0f, top - 190.0f}, {300.0f, 80.0f});
  AddImage(&coins->Object(), "Coin", "art/ui/coin.svg", {-100.0f, 0.0f}, {72.0f, 72.0f});
  popup->numCoinsText = AddLabel(&coins->Object(), "NumCoins", "0", {40.0f, 0.0f}, {200.0f, 70.0f}, 48.0f, kInk);
  popup->numCoinsText.Get()->alignment = engine::TextAlign::Left;

  engine::Text* title2 = AddLabel(root, "Title2", "", {0.0f, top - 300.0f}, {760.0f, 130.0f}, 48.0f, kInkSoft);
  title2->wrap = true;
  popup->title2Text = title2;

  // The avatar beside what is on offer.
  engine::Image* girl = AddImage(root, "Girl", "art/ui/avatar_girl.svg", {-220.0f, -20.0f}, {300.0f, 300.0f});
  engine::Image* boy = AddImage(root, "Boy", "art/ui/avatar_boy.svg", {-220.0f, -20.0f}, {300.0f, 300.0f});
  // Both portraits share one spot; ShowAvatar, called from Start, switches one of them off.
  popup->girl = girl->Object().Handle();
  popup->boy = boy->Object().Handle();

  engine::RectTransform* moves = Place(root, "MovesGroup", {170.0f, -20.0f}, {360.0f, 300.0f});
  AddImage(&moves->Object(), "Plate", "art/ui/goal_bg.svg", {0.0f, 0.0f}, {300.0f, 300.0f});
  // The amount here, like the seconds and the cost further down, is just a first text;
  // SetGameScene writes the configured values for the mode in use.
  popup->numExtraMovesText =
      AddPlateLabel(&moves->Object(), "NumExtraMoves", "+5", {0.0f, 30.0f}, {300.0f, 150.0f}, 130.0f, kPurpleEdge);
  AddLabel(&moves->Object(), "MovesLabel", "moves", {0.0f, -80.0f}, {300.0f, 70.0f}, 48.0f, kInk);
  popup->movesGroup = moves->Object().Handle();

  engine::RectTransform* time = Place(root, "TimeGroup", {170.0f, -20.0f}, {360.0f, 300.0f});
  AddImage(&time->Object(), "Plate", "art/ui/goal_bg.svg", {0.0f, 0.0f}, {300.0f, 300.0f});
  popup->numExtraTimeText =
      AddPlateLabel(&time->Object(), "NumExtraTime", "+15", {0.0f, 30.0f}, {300.0f, 150.0f}, 120.0f, kBlueEdge);
  AddLabel(&time->Object(), "TimeLabel", "seconds", {0.0f, -80.0f}, {300.0f, 70.0f}, 48.0f, kInk);
  popup->timeGroup = time->Object().Handle();

  // Buy: "Continue" with the price; below it the way out.
  Tessel::Core::AnimatedButton* play =
      AddButton(root, "PlayButton", "art/ui/button_green.svg", {0.0f, -300.0f}, {560.0f, 190.0f});
  engine::SceneObject* plate = &play->Object();
  AddPlateLabel(plate, "Label", "Continue", {-70.0f, 8.0f}, {320.0f, 110.0f}, 62.0f, kGreenEdge);
  AddImage(plate, "Coin", "art/ui/coin.svg", {125.0f, 8.0f}, {76.0f, 76.0f});
  engine::Text* cost = AddPlateLabel(plate, "Cost", "0", {220.0f, 8.0f}, {130.0f, 100.0f}, 56.0f, kGreenEdge);
  // The cost grows to the right, away from the coin beside it.
  cost->alignment = engine::TextAlign::Left;
  popup->costText = cost;
  play->onClick.Subscribe([self] {
    if (NoMovesOrTimePopup* p = self.Get()) p->OnPlayButtonPressed();
  });
  auto* burst = Place(plate, "CoinParticles", {0.0f, 0.0f}, {10.0f, 10.0f})->Object().AddComponent<UI::UiCoinBurst>();
  popup->coinParticles = burst;

  Tessel::Core::AnimatedButton* exit = AddPlateButton(root, "ExitButton", "art/ui/button_red.svg", "Give up",
                                                      {0.0f, -470.0f}, {400.0f, 140.0f}, kRedEdge);
  exit->onClick.Subscribe([self] {
    if (NoMovesOrTimePopup* p = self.Get()) p->OnExitButtonPressed();
  });
  return root;
}

}  // namespace

void RegisterNoMovesOrTimePopupTemplate() {
  engine::Templates::Register(
      std::string(NoMovesOrTimePopup::kTemplate),
      [](engine::World&, engine::SceneObject* parent) { return BuildNoMovesOrTimePopup(parent); });
}

}  // namespace Tessel::Game::Popups
