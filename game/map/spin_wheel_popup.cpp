/*
 * Runs the prize wheel from press to payout. A press picks the segment first and then triggers the
 * clip of that name, built to stop with that segment under the pointer, so the animation shows a
 * result already fixed. When the clip ends, SpinWheel tells the popup, which closes, gives the
 * prize and opens the prize popup. The stored day of the last spin decides between a free and a
 * paid one. Index k means the same segment in kSegmentNames, Widgets, the prize list, the
 * builder's slots and the clips, so their orders must match.
 */
#include "game/map/spin_wheel_popup.h"

#include "engine/anim/animation_clip.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/storage/prefs.h"
#include "game/core/base_scene.h"
#include "game/core/coins_system.h"
#include "game/core/pref_keys.h"
#include "game/core/puzzle_match_manager.h"
#include "game/core/stored_dates.h"
#include "game/map/home_scene.h"
#include "game/map/prize_table.h"
#include "game/map/shop_openers.h"
#include "game/map/ui_build.h"
#include "game/services/firebase_analytics_handler.h"

namespace Tessel::Game::UI {

void SpinWheelWidget::SetInfo(Common::DailyBonusType type, int amount) {
  const auto index = std::size_t(type);
  if (engine::Image* image = itemImage.Get(); image != nullptr && index < itemSprites.size()) {
    image->sprite = itemSprites[index];
  }
  if (engine::Text* t = amountText.Get()) t->text = std::to_string(amount);
}

void SpinWheel::Start() {
  // The end of every spin clip is the wheel's cue.
  if (auto* animator = GetComponent<engine::Animator>()) {
    engine::Ref<SpinWheel> self = this;
    token_ = animator->stateFinished.Subscribe([self](const std::string& state) {
      // Idle is a state of the same animator, so the name is checked: only the end of a colour
      // clip counts as the end of a spin.
      for (std::string_view name : Popups::SpinWheelPopup::kSegmentNames) {
        if (state == name) {
          if (SpinWheel* w = self.Get()) w->OnSpinWheelAnimationFinished();
          return;
        }
      }
    });
  }
}

void SpinWheel::OnSpinWheelAnimationFinished() {
  if (Popups::SpinWheelPopup* p = popup.Get()) p->OnSpinWheelAnimationFinished();
}

}  // namespace Tessel::Game::UI

namespace Tessel::Game::Popups {

namespace StoredDates = Common::StoredDates;
using Common::PuzzleMatchManager;

namespace {

// Names sent to analytics, in the order of the DailyBonusType values, because AwardPrize indexes
// the table by type.
constexpr std::string_view kPrizeNames[] = {"Coins1", "Coins2",   "Coins3", "Coins4", "Coins5",    "Coins6",
                                            "Lives",  "Lollipop", "Bomb",   "Switch", "ColorBomb", "Spins"};

}  // namespace

// Turns the eight named members into a list by segment index. An entry is null when its slot is
// not filled, so a caller has to check each one.
std::array<UI::SpinWheelWidget*, SpinWheelPopup::kSegments> SpinWheelPopup::Widgets() const {
  return {blueDarkItem.Get(), greenItem.Get(), yellowItem.Get(), orangeItem.Get(),
          pinkItem.Get(),     redItem.Get(),   purpleItem.Get(), blueLightItem.Get()};
}

// Has to run before the wheel stops, as AwardPrize looks up the prize in the list kept here. Prize
// k goes to segment k; surplus prizes are not shown, and missing ones leave their segments
// untouched. The cost written here is provisional: Start hides it for a free spin or writes the
// computed price.
void SpinWheelPopup::SetInfo(const std::vector<Common::SpinWheelItem>& items, int cost) {
  spinWheelItems = items;
  const auto widgets = Widgets();
  for (std::size_t k = 0; k < widgets.size() && k < items.size(); ++k) {
    if (widgets[k] != nullptr) widgets[k]->SetInfo(items[k].type, items[k].amount);
  }
  if (items.size() < std::size_t(kSegments)) {
    engine::LogError("SpinWheelPopup: " + std::to_string(items.size()) + " prizes for eight segments");
  }
  if (engine::Text* t = costText.Get()) t->text = std::to_string(cost);
}

// Each start counts once for analytics and then settles the price. No stored day, or one that
// cannot be read, gives the free spin.
void SpinWheelPopup::Start() {
  Popup::Start();
  Quillmoor::FirebaseAnalyticsHandler::WheelCount();
  bool spunToday = false;
  if (engine::Prefs::HasKey(dateLastSpinKey)) {
    const std::string text = engine::Prefs::GetString(dateLastSpinKey);
    if (const auto last = StoredDates::FromDayText(text)) {
      // The same calendar day, or a clock set back before the last spin.
      spunToday = Scenes::HomeScene::CalendarDaysBetween(*last, engine::WallClock::Now()) < 1;
    } else {
      engine::LogWarning("Prize wheel: cannot read the stored day \"" + text + "\"; taken as no spin yet");
    }
  }
  if (spunToday) {
    SetSpinCost();
  } else {
    SetFreeSpin();
  }
}

// Resetting the count starts the day's prices anew: the free spin raises it to 1, and the spin
// after that costs the base price.
void SpinWheelPopup::SetFreeSpin() {
  isFreeSpin = true;
  if (engine::Image* coin = coinImage.Get()) coin->Object().SetActive(false);
  if (engine::Text* t = costText.Get()) t->Object().SetActive(false);
  engine::Prefs::SetInt(numSpinsKey, 0);
}

void SpinWheelPopup::SetSpinCost() {
  isFreeSpin = false;
  const int n = engine::Prefs::GetInt(numSpinsKey);
  // The price is the configuration's, also for a wheel opened without SetInfo.
  const Common::GameConfiguration& config = PuzzleMatchManager::Config();
  // n counts the day's spins including the free one. With a base of 100 and an increment of 50,
  // for example, n = 1 costs 100, n = 2 costs 150 and n = 3 costs 200.
  spinCost = config.spinWheelCost + config.spinWheelCostIncrement * (n - 1);
  if (engine::Text* t = costText.Get()) t->text = std::to_string(spinCost);
}

void SpinWheelPopup::OnSpinButtonPressed() {
  // isSpinning is set below and not cleared when the wheel stops, so one opened wheel gives one
  // spin.
  if (isSpinning || IsClosing()) return;
  if (!isFreeSpin) {
    if (Common::CoinsSystem::CurrentCoins() < spinCost) {
      // Taken before Close, because the shop needs a scene to open on after this popup has begun
      // to leave. Nothing has been spent or recorded yet.
      Tessel::Core::BaseScene* scene = parentScene.Get();
      Close();
      if (scene != nullptr) OpenCoinShop(*scene);
      return;
    }
    if (PuzzleMatchManager* root = PuzzleMatchManager::instance; root != nullptr && root->coinsSystem != nullptr) {
      root->coinsSystem->SpendCoins(spinCost);
    }
  }
  isSpinning = true;
  selectedItem = engine::Random::Range(0, kSegments);
  const std::string_view name = kSegmentNames[std::size_t(selectedItem)];
  engine::Animator* animator = wheelAnimator.Get();
  const float t = GetSpinAnimationTime(animator, name);
  if (animator != nullptr) animator->SetTrigger(name);
  PlaySpinSound(t);
  // Count and day are saved on the press, not at the stop, so leaving in mid-spin does not bring
  // the free spin back. Local midnight is stored because only the calendar day matters.
  engine::Prefs::SetInt(numSpinsKey, engine::Prefs::GetInt(numSpinsKey) + 1);
  engine::Prefs::SetString(dateLastSpinKey,
                           StoredDates::ToDayText(StoredDates::LocalMidnight(engine::WallClock::Now())));
  engine::Prefs::Save();
}

// Searches the controller for a state of that name and returns the length of its clip. The result
// is 0 when the animator, controller, state or clip is missing, and PlaySpinSound takes 0 as no
// sound.
float SpinWheelPopup::GetSpinAnimationTime(const engine::Animator* anim, std::string_view animationToLookFor) {
  if (anim == nullptr || anim->controller == nullptr) return 0.0f;
  for (const auto& state : anim->controller->States()) {
    if (state.name == animationToLookFor && state.clip != nullptr) return state.clip->Duration();
  }
  return 0.0f;
}

// Loops the sound while its pitch rises from low to high and falls back, then stops it. The two
// phases split d by their factors: if d were 4 seconds and both factors 0.5, each would last 2
// seconds.
void SpinWheelPopup::PlaySpinSound(float spinTime) {
  if (engine::Prefs::GetInt(Common::PrefKeys::kSoundEnabled) != 1 || spinTime <= 0.0f) return;
  engine::AudioSource* source = rotateAudioSource.Get();
  if (source == nullptr) return;
  const float d = spinTime * rotateSoundLenghtFactor;
  const float low = rotateAudioSourcePitch[0];
  const float high = rotateAudioSourcePitch[1];
  source->SetLoop(true);
  source->SetPitch(low);
  source->Play();
  // The callbacks run after this method has returned, when the source or the popup may be gone, so
  // they work on copied Refs and values.
  engine::Ref<engine::AudioSource> src = source;
  const engine::ObjectHandle owner = Object().Handle();
  const float lastHalf = d * rotateSoundLastHalfLengthFactor;
  const engine::Ease fall = rotateSoundLastHalf;
  engine::Ref<SpinWheelPopup> self = this;
  auto setPitch = [src](float p) {
    if (engine::AudioSource* s = src.Get()) s->SetPitch(p);
  };
  pitchTween_ = engine::Tweens::Float(
                    owner, [low] { return low; }, setPitch, high, d * rotateSoundFirstHalfLengthFactor)
                    .SetEase(rotateSoundFirstHalf)
                    .OnComplete([self, owner, src, setPitch, high, low, lastHalf, fall] {
                      SpinWheelPopup* p = self.Get();
                      if (p == nullptr) return;
                      // The fall is created only once the rise is complete, and it takes over
                      // pitchTween_, which then holds the tween now running.
                      p->pitchTween_ = engine::Tweens::Float(
                                           owner, [high] { return high; }, setPitch, low, lastHalf)
                                           .SetEase(fall)
                                           .OnComplete([src] {
                                             if (engine::AudioSource* s = src.Get()) s->Stop();
                                           });
                    });
}

void SpinWheelPopup::OnSpinWheelAnimationFinished() {
  // Keeps a repeated event from paying the prize twice.
  if (finished_) return;
  finished_ = true;
  Tessel::Core::BaseScene* scene = parentScene.Get();
  Close();
  AwardPrize();
  if (scene == nullptr || spinWheelItems.empty()) return;
  // A copy, because the list belongs to the closing popup and the callback may run later.
  const Common::SpinWheelItem item = spinWheelItems[std::size_t(selectedItem) % spinWheelItems.size()];
  scene->OpenPopup<SpinWheelPrizePopup>(std::string(SpinWheelPrizePopup::kTemplate),
                                        [item](SpinWheelPrizePopup* p) { p->SetInfo(item); });
}

// The index that chose the clip also chooses the prize. Past the end of the list it is logged and
// nothing is given.
void SpinWheelPopup::AwardPrize() {
  if (std::size_t(selectedItem) >= spinWheelItems.size()) {
    engine::LogError("SpinWheelPopup: no prize for segment " + std::to_string(selectedItem));
    return;
  }
  const Common::SpinWheelItem& item = spinWheelItems[std::size_t(selectedItem)];
  Common::ApplyPrize(item.type, item.amount);
  const auto index = std::size_t(item.type);
  Quillmoor::FirebaseAnalyticsHandler::WheelWin(index < std::size(kPrizeNames) ? kPrizeNames[index] : "Unknown");
}

void SpinWheelPopup::IncreaseBoosters(int type) {
  if (std::size_t(selectedItem) < spinWheelItems.size()) {
    Common::IncreaseBoosters(type, spinWheelItems[std::size_t(selectedItem)].amount);
  }
}

void SpinWheelPrizePopup::SetInfo(const Common::SpinWheelItem& item) {
  const auto index = std::size_t(item.type);
  if (engine::Image* i = image.Get(); i != nullptr && index < sprites.size()) i->sprite = sprites[index];
  if (engine::Text* t = text.Get()) t->text = std::to_string(item.amount);
}

// --- templates ----------------------------------------------------------------------------

namespace {

using engine::Vec2;
using namespace MapUi;

constexpr Vec2 kPanelSize{980.0f, 1400.0f};
constexpr float kWheelSize = 780.0f;
constexpr float kWheelY = 70.0f;
constexpr float kSpinSeconds = 4.2f;
constexpr int kTurns = 5;

// One trigger and one clip per colour; clip k turns the wheel clockwise for a
// few turns and stops with segment k under the pointer.
engine::AnimatorControllerRef WheelAnimator() {
  // Built on first use and shared by every wheel, as the clips do not depend on the popup.
  static const engine::AnimatorControllerRef controller = [] {
    engine::AnimatorBuilder b;
    b.State("Idle");
    for (std::size_t k = 0; k < SpinWheelPopup::kSegmentNames.size(); ++k) {
      const std::string name(SpinWheelPopup::kSegmentNames[k]);
      // Negative angles turn clockwise, and 45 is 360 divided by eight segments. Segment 2 sits 90
      // degrees clockwise of the top; its clip ends at 90 - 1800 = -1710, which is 4.75 turns
      // clockwise and brings it up to the pointer. Another segment count needs a new angle here
      // and in the builder.
      const float end = 45.0f * float(k) - 360.0f * float(kTurns);
      b.Trigger(name);
      b.State(name, engine::ClipBuilder()
                        .Rotation({{0.0f, 0.0f},
                                   {0.35f, -25.0f, engine::Ease::InQuad},
                                   {kSpinSeconds, end, engine::Ease::OutQuart}})
                        .Build());
      // Only Idle leads to a colour state and no transition leads back, so a wheel plays one spin.
      b.Transition("Idle", name).OnTrigger(name);
    }
    return b.Build();
  }();
  return controller;
}

engine::SceneObject* BuildSpinWheel(engine::SceneObject* parent) {
  engine::SceneObject* root = MakePopupPanel(parent, "SpinWheelPopup", kPanelSize);
  auto* popup = root->AddComponent<SpinWheelPopup>();
  AddRibbonTitle(root, kPanelSize, "Prize Wheel");
  AddLabel(root, "Subtitle", "One free spin every day!", {0.0f, -385.0f}, {820.0f, 60.0f}, 42.0f, kInkSoft);

  // The wheel and its prizes turn together; the pointer stays on top.
  engine::Image* wheel = AddImage(root, "Wheel", "art/map/prize_wheel.svg", {0.0f, kWheelY}, {kWheelSize, kWheelSize});
  auto* animator = wheel->Object().AddComponent<engine::Animator>();
  animator->controller = WheelAnimator();
  popup->wheelAnimator = animator;
  // Sits on the wheel object because it looks for the Animator beside itself.
  wheel->Object().AddComponent<UI::SpinWheel>()->popup = popup;
  engine::Ref<UI::SpinWheelWidget>* slots[] = {&popup->blueDarkItem, &popup->greenItem,    &popup->yellowItem,
                                               &popup->orangeItem,   &popup->pinkItem,     &popup->redItem,
                                               &popup->purpleItem,   &popup->blueLightItem};
  const auto& sprites = Common::PrizeSprites();
  for (int k = 0; k < SpinWheelPopup::kSegments; ++k) {
    const float clockwise = 45.0f * float(k);
    const float rad = clockwise * 3.14159265f / 180.0f;
    const float r = kWheelSize * 0.32f;
    // Sine for x and cosine for y measure the angle clockwise from the top. The radius is 249.6,
    // so slot 0 sits at (0, 249.6) and slot 2 at about (249.6, 0).
    engine::RectTransform* slot = Place(&wheel->Object(), std::string(SpinWheelPopup::kSegmentNames[std::size_t(k)]),
                                        {r * std::sin(rad), r * std::cos(rad)}, {150.0f, 190.0f});
    // Turned to face outward, so the prize under the pointer stands upright when the wheel stops.
    slot->Object().SetLocalRotation(-clockwise);
    auto* widget = slot->Object().AddComponent<UI::SpinWheelWidget>();
    widget->itemSprites.assign(sprites.begin(), sprites.end());
    engine::Image* icon = AddImage(&slot->Object(), "Item", sprites[0], {0.0f, 30.0f}, {110.0f, 110.0f});
    icon->preserveAspect = true;
    widget->itemImage = icon;
    widget->amountText =
        AddPlateLabel(&slot->Object(), "Amount", "0", {0.0f, -55.0f}, {150.0f, 60.0f}, 46.0f, kPurpleEdge);
    *slots[k] = widget;
  }
  AddImage(root, "Hub", "art/ui/button_round.svg", {0.0f, kWheelY}, {150.0f, 150.0f});
  AddImage(root, "Star", "art/ui/star_on.svg", {0.0f, kWheelY + 4.0f}, {90.0f, 90.0f});
  AddImage(root, "Pointer", "art/map/wheel_pointer.svg", {0.0f, kWheelY + kWheelSize * 0.5f + 10.0f}, {110.0f, 146.0f});

  Tessel::Core::AnimatedButton* spin =
      AddButton(root, "SpinButton", "art/ui/button_orange.svg", {0.0f, -520.0f}, {520.0f, 180.0f});
  engine::Text* label =
      AddPlateLabel(&spin->Object(), "Label", "Spin", {0.0f, 8.0f}, {220.0f, 110.0f}, 76.0f, kOrangeEdge);
  label->alignment = engine::TextAlign::Center;
  popup->coinImage = AddImage(&spin->Object(), "Coin", "art/ui/coin.svg", {120.0f, 8.0f}, {76.0f, 76.0f});
  engine::Text* cost = AddPlateLabel(&spin->Object(), "Cost", "0", {205.0f, 8.0f}, {120.0f, 90.0f}, 60.0f, kOrangeEdge);
  cost->alignment = engine::TextAlign::Left;
  popup->costText = cost;
  engine::Ref<SpinWheelPopup> self = popup;
  spin->onClick.Subscribe([self] {
    if (SpinWheelPopup* p = self.Get()) p->OnSpinButtonPressed();
  });
  // Free: "Spin" in the middle; paid: "Spin" beside its price.
  engine::Ref<engine::Text> labelRef = label;
  engine::Ref<engine::Image> coinRef = popup->coinImage;

  AddCloseButton(root, kPanelSize)->onClick.Subscribe([self] {
    // Ignored during a spin: the popup pays the prize when the clip ends, so it has to stay until
    // then.
    if (SpinWheelPopup* p = self.Get(); p != nullptr && !p->isSpinning) p->Close();
  });

  auto* source = root->AddComponent<engine::AudioSource>();
  source->SetClip(engine::AudioClips::Sound("WheelSpin"));
  popup->rotateAudioSource = source;
  (void)labelRef;
  (void)coinRef;
  return root;
}

engine::SceneObject* BuildPrize(engine::SceneObject* parent) {
  const Vec2 size{820.0f, 860.0f};
  engine::SceneObject* root = MakePopupPanel(parent, "SpinWheelPrizePopup", size);
  auto* popup = root->AddComponent<SpinWheelPrizePopup>();
  AddRibbonTitle(root, size, "You won!");
  AddImage(root, "Glow", "art/map/shine.svg", {0.0f, 90.0f}, {520.0f, 520.0f});
  const auto& sprites = Common::PrizeSprites();
  popup->sprites.assign(sprites.begin(), sprites.end());
  // Placeholder picture; SetInfo replaces it and the amount when the wheel opens this popup.
  engine::Image* image = AddImage(root, "Prize", sprites[0], {0.0f, 90.0f}, {260.0f, 260.0f});
  image->preserveAspect = true;
  popup->image = image;
  popup->text = AddPlateLabel(root, "Amount", "0", {0.0f, -120.0f}, {600.0f, 130.0f}, 110.0f, kPurpleEdge);
  engine::Ref<SpinWheelPrizePopup> self = popup;
  AddPlateButton(root, "CollectButton", "art/ui/button_green.svg", "Collect", {0.0f, -300.0f}, {440.0f, 150.0f},
                 kGreenEdge)
      ->onClick.Subscribe([self] {
        if (SpinWheelPrizePopup* p = self.Get()) p->OnButtonPressed();
      });
  return root;
}

}  // namespace

void RegisterSpinWheelTemplates() {
  engine::Templates::Register(std::string(SpinWheelPopup::kTemplate),
                              [](engine::World&, engine::SceneObject* p) { return BuildSpinWheel(p); });
  engine::Templates::Register(std::string(SpinWheelPrizePopup::kTemplate),
                              [](engine::World&, engine::SceneObject* p) { return BuildPrize(p); });
}

}  // namespace Tessel::Game::Popups
