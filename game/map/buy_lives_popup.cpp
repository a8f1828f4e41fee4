/*
 * Shows the lives as a row of hearts with the time to the next one, and offers a refill for coins.
 * BuildLivesPopup makes the tree and fills in the popup's references; Start draws the current
 * state and subscribes to the lives system, whose two callbacks redraw it while the countdown runs
 * and when it ends. The refill button either refills on the spot or, when coins are short, gives
 * way to the coin shop, which is handed a callback that opens this popup again.
 */
#include "game/map/buy_lives_popup.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/ui/rect_transform.h"
#include "game/core/base_scene.h"
#include "game/core/coins_system.h"
#include "game/core/puzzle_match_manager.h"
#include "game/core/sound_manager.h"
#include "game/map/shop_openers.h"
#include "game/map/ui_build.h"

namespace Tessel::Game::Popups {

using Common::PuzzleMatchManager;

namespace {

void Play(std::string_view sound) {
  if (auto* manager = Tessel::Core::SoundManager::instance) manager->PlaySound(sound);
}

}  // namespace

std::string BuyLivesPopup::FormatTimeToNextLife(std::chrono::seconds timeSpan) {
  // A negative span is treated as zero and reads "00:00".
  const long long total = std::max<long long>(0, timeSpan.count());
  char text[16];
  // Minutes are taken modulo 60, so whole hours are dropped and the text is always five
  // characters, well within the buffer: 1799 seconds gives "29:59".
  std::snprintf(text, sizeof text, "%02lld:%02lld", (total / 60) % 60, total % 60);
  return text;
}

void BuyLivesPopup::Start() {
  Popup::Start();
  PuzzleMatchManager* root = PuzzleMatchManager::instance;
  if (root != nullptr && root->livesSystem != nullptr) {
    livesSystem_ = root->livesSystem;
    engine::Ref<BuyLivesPopup> self = this;
    subscription_ = root->livesSystem->Subscribe(
        [self](std::chrono::seconds t, int lives) {
          if (BuyLivesPopup* p = self.Get()) p->OnLivesCountdownUpdated(t, lives);
        },
        [self](int lives) {
          if (BuyLivesPopup* p = self.Get()) p->OnLivesCountdownFinished(lives);
        });
  }
  const Common::GameConfiguration& config = PuzzleMatchManager::Config();
  // The count is also read directly, so hearts, wording and button are right even when there is no
  // lives system to call back.
  const int lives = Common::LivesSystem::CurrentLives();
  if (lives >= config.maxLives) DisableRefillButton();
  ShowFull(lives >= config.maxLives);
  UpdateLifeSprites(lives);
  if (engine::Text* t = refillCostText.Get()) t->text = std::to_string(config.livesRefillCost);
}

void BuyLivesPopup::OnDestroy() {
  if (Common::LivesSystem* lives = livesSystem_.Get()) lives->Unsubscribe(subscription_);
  subscription_ = {};
}

void BuyLivesPopup::UpdateLifeSprites(int lives) {
  // Fills the first hearts and leaves the others as they are, which is empty art in a fresh popup:
  // 3 lives fill Heart1 to Heart3. The count is held to kMaxHearts and to the images actually
  // present.
  const int shown = std::min(lives, kMaxHearts);
  for (int i = 0; i < shown && i < int(lifeImages.size()); ++i) {
    if (engine::Image* heart = lifeImages[std::size_t(i)].Get()) heart->sprite = lifeSprite;
  }
  if (shown == PuzzleMatchManager::Config().maxLives) DisableRefillButton();
}

void BuyLivesPopup::DisableRefillButton() {
  if (engine::Image* image = refillButtonImage.Get()) image->sprite = refillButtonDisabledSprite;
  // The sprite only changes the look; this is what stops the presses. Nothing in the popup turns
  // the button on again, so it stays off until the popup is reopened.
  if (Tessel::Core::AnimatedButton* button = refillButton.Get()) button->interactable = false;
}

void BuyLivesPopup::OnLivesCountdownUpdated(std::chrono::seconds timeSpan, int lives) {
  if (engine::Text* t = timeToNextLifeText.Get()) t->text = FormatTimeToNextLife(timeSpan);
  ShowFull(false);
  UpdateLifeSprites(lives);
}

void BuyLivesPopup::OnLivesCountdownFinished(int lives) {
  if (engine::Text* t = timeToNextLifeText.Get()) t->text = "Full";
  ShowFull(true);
  UpdateLifeSprites(lives);
}

// The label and the time text read as one phrase, "Next life in" over "12:30" or "Your lives are"
// over "Full", so each callback sets both.
void BuyLivesPopup::ShowFull(bool full) {
  if (engine::Text* t = nextLifeLabel.Get()) t->text = full ? "Your lives are" : "Next life in";
}

void BuyLivesPopup::OnRefillButtonPressed() {
  const Common::GameConfiguration& config = PuzzleMatchManager::Config();
  PuzzleMatchManager* root = PuzzleMatchManager::instance;
  // A balance equal to the cost is enough.
  if (Common::CoinsSystem::CurrentCoins() >= config.livesRefillCost) {
    if (root == nullptr || root->livesSystem == nullptr) return;
    root->livesSystem->RefillLives();
    if (UI::UiBurst* burst = lifeParticles.Get()) burst->Play();
    Play("BuyPopButton");
    // Done at once, without waiting for a callback from the lives system, so a quick second press
    // cannot ask for another refill.
    DisableRefillButton();
    return;
  }
  Tessel::Core::BaseScene* scene = parentScene.Get();
  if (scene == nullptr) return;
  // This popup closes before the shop opens. From here on only the local `scene` and free
  // functions are used, no members, and the callback is given its scene as an argument, so nothing
  // depends on this popup still existing.
  scene->CloseCurrentPopup();
  Play("Button");
  OpenCoinShop(*scene, [](Tessel::Core::BaseScene& s) { OpenLivesPopup(s); });
}

void BuyLivesPopup::OnCloseButtonPressed() { Close(); }

// --- template ------------------------------------------------------------------------

namespace {

using engine::Vec2;
using namespace MapUi;

constexpr Vec2 kPanelSize{900.0f, 1125.0f};

engine::SceneObject* BuildLivesPopup(engine::SceneObject* parent) {
  engine::SceneObject* root = MakePopupPanel(parent, "BuyLivesPopup", kPanelSize);
  auto* popup = root->AddComponent<BuyLivesPopup>();
  engine::Ref<BuyLivesPopup> self = popup;

  const float top = kPanelSize.y * 0.5f;
  engine::Image* ribbon = AddImage(root, "Ribbon", "art/ui/ribbon.svg", {0, top - 10}, {740, 185});
  AddPlateLabel(&ribbon->Object(), "Title", "Lives", {0, 18}, {420, 110}, 80, kRedEdge);

  Tessel::Core::AnimatedButton* close = AddCloseButton(root, kPanelSize);
  close->onClick.Subscribe([self] {
    if (BuyLivesPopup* p = self.Get()) p->OnCloseButtonPressed();
  });

  // Five hearts in a row; the ones beyond the lives owned stay empty.
  engine::SceneObject* hearts = &Place(root, "Hearts", {0, 250}, {800, 160})->Object();
  for (int i = 0; i < BuyLivesPopup::kMaxHearts; ++i) {
    // Centres run from -300 to 300 in steps of 150, which leaves 20 units between hearts 130 wide.
    engine::Image* heart = AddImage(hearts, "Heart" + std::to_string(i + 1), "art/ui/heart_empty.svg",
                                    {-300.0f + 150.0f * float(i), 0}, {130, 130});
    heart->preserveAspect = true;
    // The order matters: UpdateLifeSprites fills by index, so index 0 has to be the leftmost
    // heart.
    popup->lifeImages.push_back(heart);
  }
  auto* burst = Place(hearts, "LifeParticles", {0, 0}, {10, 10})->Object().AddComponent<UI::UiBurst>();
  burst->sprite = "art/ui/heart.svg";
  burst->size = 70.0f;
  burst->count = 16;
  popup->lifeParticles = burst;

  popup->nextLifeLabel = AddLabel(root, "NextLifeLabel", "Next life in", {0, 95}, {700, 70}, 44, kInkSoft);
  popup->timeToNextLifeText = AddLabel(root, "TimeToNextLife", "Full", {0, 5}, {700, 120}, 96, kInk);

  AddLabel(root, "RefillLabel", "Refill all lives", {0, -150}, {700, 70}, 44, kInkSoft);
  Tessel::Core::AnimatedButton* refill =
      AddButton(root, "RefillButton", "art/ui/button_green.svg", {0, -290}, {480, 170});
  engine::SceneObject* plate = &refill->Object();
  AddPlateLabel(plate, "Label", "Refill", {-80, 6}, {240, 100}, 56, kGreenEdge);
  AddImage(plate, "Coin", "art/ui/coin.svg", {52, 6}, {66, 66});
  engine::Text* cost = AddPlateLabel(plate, "Cost", "0", {162, 6}, {130, 100}, 56, kGreenEdge);
  // The price starts at 97, just past the coin's edge at 85, and longer numbers grow away from the
  // coin.
  cost->alignment = engine::TextAlign::Left;
  popup->refillCostText = cost;
  popup->refillButton = refill;
  // This is the picture AddButton put on the plate itself, the one whose sprite
  // DisableRefillButton swaps.
  popup->refillButtonImage = plate->GetComponent<engine::Image>();
  refill->onClick.Subscribe([self] {
    if (BuyLivesPopup* p = self.Get()) p->OnRefillButtonPressed();
  });
  return root;
}

}  // namespace

void RegisterBuyLivesPopupTemplate() {
  // The lambda captures nothing, so it can be called at any time after registration, once for each
  // popup opened.
  engine::Templates::Register(std::string(BuyLivesPopup::kTemplate),
                              [](engine::World&, engine::SceneObject* parent) { return BuildLivesPopup(parent); });
}

}  // namespace Tessel::Game::Popups
