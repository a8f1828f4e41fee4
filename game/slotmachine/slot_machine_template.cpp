/*
 * Builds the whole slot machine in code: the panel with its counters and buttons, the reels that
 * show through its frame, and the manager that runs them. RegisterSlotMachineTemplates hands
 * BuildSlotMachine to the template registry, and each build creates the objects first and wires
 * them into SlotMachineManager at the end. The panel is UI, while the cabinet and reels are world
 * sprites on a shared sorting layer, tied to UI rectangles by follower components. Button handlers
 * hold checked refs, so a click that outlives its target does nothing. SlotTileController supplies
 * one animator controller for the tiles of every reel.
 */
#include "game/slotmachine/slot_machine_template.h"

#include <string>

#include "engine/anim/animation_clip.h"
#include "engine/anim/particle_system.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/world.h"
#include "engine/render/sprite_mask.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "game/slotmachine/reel_window.h"
#include "game/slotmachine/slot_machine_manager.h"
#include "game/slotmachine/spins_manager.h"

namespace SlotMachine {

using engine::Color;
using engine::RectTransform;
using engine::SceneObject;
using engine::Vec2;
using engine::World;

namespace {

// Manager-local canvas units. The rectangle is designed this tall; Layout
// stretches it to the canvas and scales it so the panel fits the screen.
constexpr Vec2 kManagerSize{1080.0f, 1345.0f};
constexpr Vec2 kPanelSize{1080.0f, 1040.0f};
// Above the screen whatever the canvas height: where the panel waits hidden.
constexpr float kPanelHiddenY = 3000.0f;

// The machine frame art: 800 x 480 with window i at x = 40 + 185 i, y = 45,
// 165 x 390 (three rows of 130), drawn 1.2 times as large.
constexpr float kFrameScale = 1.2f;
// Comes to 960 x 576 canvas units. The spin button and the coin piles are placed from this height,
// so a change of scale moves them too.
constexpr Vec2 kFrameSize{800.0f * kFrameScale, 480.0f * kFrameScale};
constexpr float kFrameTop = 250.0f;
// Tied to the frame art: the fourth window starts at 40 + 185 * 3 = 595 and ends at 760, which
// leaves the same margin of 40 on the right of the 800 wide art.
constexpr int kReels = 4;
// Also the manager's visibleItemsPerSlot and the factor in each reel's local height, so the three
// agree.
constexpr int kRows = 3;
constexpr float kRowDistance = 1.2f;  // reel-local units from row to row; tiles are 1 unit

constexpr Color kTextOutline = Color::FromHex(0x3A1760);
constexpr Color kCabinetTint = Color::FromHex(0xB28DFF);

// Both anchors sit on one point, so sizeDelta is the full size of the box and does not depend on
// the size of the parent.
RectTransform* Box(SceneObject* parent, const std::string& name, Vec2 anchor, Vec2 pivot, Vec2 position, Vec2 size) {
  RectTransform* rect = engine::CreateUiObject(name, parent);
  rect->anchorMin = rect->anchorMax = anchor;
  rect->pivot = pivot;
  rect->anchoredPosition = position;
  rect->sizeDelta = size;
  return rect;
}

// `top` below the parent's top edge, centred `x` from its middle.
RectTransform* TopBox(SceneObject* parent, const std::string& name, float x, float top, Vec2 size) {
  // The y axis points up, hence the minus sign. A negative top lifts the box above the parent's
  // edge.
  return Box(parent, name, {0.5f, 1.0f}, {0.5f, 1.0f}, {x, -top}, size);
}

// Pictures ignore the pointer unless asked otherwise, so decoration laid over a button does not
// take its clicks. The image is returned so that callers can tint it.
engine::Image* Picture(RectTransform* rect, std::string sprite, bool catchesPointer = false) {
  auto* image = rect->Object().AddComponent<engine::Image>();
  image->sprite = std::move(sprite);
  image->raycastTarget = catchesPointer;
  return image;
}

// The outline grows with the font: a size of 60 gets a width of 4.8.
engine::Text* Label(RectTransform* rect, std::string text, float size, Color color) {
  auto* label = rect->Object().AddComponent<engine::Text>();
  label->text = std::move(text);
  label->fontSize = size;
  label->bold = true;
  label->color = color;
  label->outlineWidth = size * 0.08f;
  label->outlineColor = kTextOutline;
  return label;
}

// The picture has to catch the pointer here, since it is the area in which the button can be
// pressed.
engine::Button* MakeButton(RectTransform* rect, std::string sprite) {
  Picture(rect, std::move(sprite), true);
  auto* button = rect->Object().AddComponent<engine::Button>();
  button->transition = engine::Selectable::Transition::Scale;
  return button;
}

RectTransform* Stretched(SceneObject* parent, const std::string& name) {
  RectTransform* rect = engine::CreateUiObject(name, parent);
  rect->Stretch();
  return rect;
}

// Makes a burst of coins that waits to be played, as playOnEnable is off. It is anchored to the
// rectangle given as from, which is the coin counter's icon.
engine::ParticleSystem* MakeCoinShower(World& w, SceneObject* parent, RectTransform* from) {
  SceneObject* o = w.CreateObject("CoinsParticles", parent);
  auto* coins = o->AddComponent<engine::ParticleSystem>();
  coins->sprite = "art/ui/coin.svg";
  coins->maxParticles = 40;
  coins->duration = 0.5f;
  coins->playOnEnable = false;
  // One play emits 18 + 12 = 30 coins, under the cap of 40, and the second burst falls well inside
  // the duration of 0.5.
  coins->bursts = {{0.0f, 18}, {0.15f, 12}};
  coins->startLifetime = {0.9f, 1.4f};
  coins->startSpeed = {5.0f, 9.0f};
  coins->startSize = {0.35f, 0.55f};
  coins->angularVelocity = {-360.0f, 360.0f};
  coins->direction = 90.0f;
  coins->spread = 80.0f;
  coins->gravity = {0.0f, -16.0f};
  coins->drag = 0.4f;
  // Coins stay opaque for the first three quarters of their life and then fade out, so one that
  // lives 1.2 begins to fade at 0.9.
  coins->colorOverLife = {{0.0f, Color::White()}, {0.75f, Color::White()}, {1.0f, Color::White().WithAlpha(0.0f)}};
  coins->sizeOverLife = {{0.0f, 0.6f}, {0.2f, 1.0f}, {1.0f, 0.85f}};
  // Not drawn by the world pass (no mask above it): the overlay draws it over the panel.
  coins->maskInteraction = engine::SpriteMaskInteraction::VisibleInsideMask;
  auto* overlay = o->AddComponent<OverlayParticles>();
  overlay->particles = coins;
  overlay->anchor = from;
  return coins;
}

// Creates one reel as a world object. It is not a child of its window; the ReelWindow component
// links the two and also receives the mask and the backdrop.
Configuration::SlotMachineSlot* MakeReel(World& w, SceneObject* parent, int index, RectTransform* window) {
  SceneObject* o = w.CreateObject("Reel" + std::to_string(index), parent);
  auto* reel = o->AddComponent<Configuration::SlotMachineSlot>();
  reel->spinPlaceholderTilesCount = 40;
  reel->yPositionOffset = kRowDistance;
  reel->rotateAudioSourcePitch = {0.9f, 1.5f};
  reel->candyController = SlotTileController();
  auto* sound = o->AddComponent<engine::AudioSource>();
  sound->SetClip(engine::AudioClips::Sound("ReelSpin"));
  sound->SetVolume(0.5f);
  reel->rotateAudioSource = sound;
  auto* mask = o->AddComponent<engine::SpriteMask>();

  SceneObject* backdropObject = w.CreateObject("Backdrop", o);
  auto* backdrop = backdropObject->AddComponent<engine::SpriteRenderer>();
  backdrop->sprite = "art/slot/reel_bg.svg";
  backdrop->sortingLayerName = std::string(Configuration::kReelSortingLayer);
  // Above the cabinet, which has order -20 on the same sorting layer, so the backdrop is not
  // hidden behind it.
  backdrop->sortingOrder = -10;

  auto* follow = o->AddComponent<ReelWindow>();
  follow->window = window;
  // Three rows of 1.2 make 3.6 local units, the height that has to correspond to the full window.
  follow->localHeight = kRowDistance * static_cast<float>(kRows);
  follow->mask = mask;
  follow->backdrop = backdrop;
  return reel;
}

// Creation order matters in places: the reels parent must exist before the cabinet and reels go
// into it, the coin icon before the shower anchored to it, and the followers are collected once
// all of them are in place. Returns the root object, which carries the manager.
SceneObject* BuildSlotMachine(World& w, SceneObject* parent) {
  // The sprites below refer to this layer by name, so it is set up before any of them is made.
  Configuration::EnsureReelSortingLayer();
  // The pivot is the centre, so as designed the top edge lies 922 - 672.5 = 249.5 units below the
  // parent's top.
  RectTransform* root = Box(parent, "SlotMachine", {0.5f, 1.0f}, {0.5f, 0.5f}, {0.0f, -922.0f}, kManagerSize);
  SceneObject* o = &root->Object();
  auto* manager = o->AddComponent<SlotMachineManager>();
  engine::Ref<SlotMachineManager> managerRef(manager);

  // --- reels (world objects under the windows) -------------------------------------
  SceneObject* reels = w.CreateObject("Reels", o);

  // --- the panel ---------------------------------------------------------------------
  // The panel slides inside a clip that the manager fits to the shown panel,
  // so on its way in its buttons stay behind the level's top bar like the cabinet.
  RectTransform* clip = Stretched(o, "SlideClip");
  clip->Object().AddComponent<engine::RectMask>();
  // Anchored to the bottom centre of the clip, so y is the height of the panel's lower edge above
  // the clip's. It starts at the hidden height, and the machine is therefore closed when first
  // built.
  RectTransform* panel =
      Box(&clip->Object(), "Background", {0.5f, 0.0f}, {0.5f, 0.0f}, {0.0f, kPanelHiddenY}, kPanelSize);
  // Clear, but it takes the pointer so nothing under the panel does.
  Picture(panel, "", true)->color = Color::Clear();
  SceneObject* p = &panel->Object();
  // The cabinet is drawn in the world, below the reels that show through the frame.
  SceneObject* cabinetObject = w.CreateObject("Cabinet", reels);
  auto* cabinet = cabinetObject->AddComponent<engine::SpriteRenderer>();
  cabinet->sprite = "art/ui/panel.svg";
  cabinet->color = kCabinetTint;
  cabinet->sortingLayerName = std::string(Configuration::kReelSortingLayer);
  cabinet->sortingOrder = -20;
  // Ties the cabinet sprite to the panel's rectangle, because the sprite is a world object and not
  // a child of the panel.
  auto* cabinetFollow = cabinetObject->AddComponent<RectSprite>();
  cabinetFollow->rect = panel;
  cabinetFollow->sprite = cabinet;

  // The negative top makes the ribbon stick out 60 units above the panel.
  RectTransform* marquee = TopBox(p, "Marquee", 0.0f, -60.0f, {640.0f, 160.0f});
  Picture(marquee, "art/ui/ribbon.svg");
  RectTransform* title = Box(&marquee->Object(), "Title", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 16.0f}, {460.0f, 90.0f});
  Label(title, "LUCKY SPIN", 60.0f, Color::FromHex(0xFFF3A0));

  // Coin counter.
  RectTransform* coinPlate = TopBox(p, "CoinCounter", -270.0f, 140.0f, {400.0f, 96.0f});
  Picture(coinPlate, "art/ui/slider_bg.svg");
  // The icon is centred 20 units in from the plate's left edge and is 120 wide, so it covers the
  // plate up to 80. The amount starts at 95 to stay clear of it.
  RectTransform* coinIcon =
      Box(&coinPlate->Object(), "Coin", {0.0f, 0.5f}, {0.5f, 0.5f}, {20.0f, 0.0f}, {120.0f, 120.0f});
  Picture(coinIcon, "art/ui/coin.svg");
  RectTransform* coinText =
      Box(&coinPlate->Object(), "Amount", {0.0f, 0.5f}, {0.0f, 0.5f}, {95.0f, 0.0f}, {290.0f, 80.0f});
  engine::Text* coins = Label(coinText, "0", 56.0f, Color::White());
  coins->alignment = engine::TextAlign::Left;

  // Spin counter: the balance over a fill bar, the excess above, a buy button.
  RectTransform* spinPlate = TopBox(p, "SpinsCounter", 250.0f, 140.0f, {440.0f, 96.0f});
  Picture(spinPlate, "art/ui/slider_bg.svg");
  SceneObject* sp = &spinPlate->Object();
  RectTransform* meter = Box(sp, "Meter", {0.0f, 0.0f}, {0.0f, 0.0f}, {0.0f, 0.0f}, {0.0f, 0.0f});
  // Replaces the zero-sized box by one stretched over the plate and inset by 66 at the sides and
  // 18 above and below. On the 440 x 96 plate that leaves a meter of 308 x 60.
  meter->SetAnchors({0.0f, 0.0f}, {1.0f, 1.0f});
  meter->SetOffsetMin({66.0f, 18.0f});
  meter->SetOffsetMax({-66.0f, -18.0f});
  auto* slider = meter->Object().AddComponent<engine::Slider>();
  // The slider serves as a display of the balance, so the player must not be able to drag it.
  slider->interactable = false;
  slider->transition = engine::Selectable::Transition::None;
  slider->wholeNumbers = true;
  RectTransform* fill = Stretched(&meter->Object(), "Fill");
  Picture(fill, "art/ui/slider_fill.svg");
  slider->fillRect = fill;
  RectTransform* spinIcon = Box(sp, "SpinIcon", {0.0f, 0.5f}, {0.5f, 0.5f}, {18.0f, 0.0f}, {116.0f, 116.0f});
  Picture(spinIcon, "art/ui/spin.svg");
  RectTransform* spinsText = Box(sp, "Amount", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {300.0f, 70.0f});
  engine::Text* numSpins = Label(spinsText, "", 40.0f, Color::White());
  // Pivot at the bottom and anchor at the plate's top edge, so this text stands 4 units above the
  // plate and not over the meter.
  RectTransform* extraText = Box(sp, "Extra", {0.5f, 1.0f}, {0.5f, 0.0f}, {0.0f, 4.0f}, {300.0f, 44.0f});
  engine::Text* numExtra = Label(extraText, "", 34.0f, Color::FromHex(0xFFE04A));
  RectTransform* buy = Box(sp, "BuyButton", {1.0f, 0.5f}, {0.5f, 0.5f}, {-14.0f, 0.0f}, {96.0f, 96.0f});
  engine::Button* buyButton = MakeButton(buy, "art/ui/plus.svg");
  auto* spins = sp->AddComponent<Spins::SpinsManager>();
  spins->numSpinsText = numSpins;
  spins->numAdditionalSpinsText = numExtra;
  spins->spinsSlider = slider;
  engine::Ref<Spins::SpinsManager> spinsRef(spins);
  buyButton->onClick.Subscribe([spinsRef] {
    if (Spins::SpinsManager* s = spinsRef.Get()) s->OnBuyButtonPressed();
  });

  // The machine: the reel windows, then the frame drawn over the reels' edges.
  RectTransform* frame = TopBox(p, "Frame", 0.0f, kFrameTop, kFrameSize);
  SceneObject* f = &frame->Object();
  std::vector<engine::Ref<Configuration::SlotMachineSlot>> slots;
  for (int i = 0; i < kReels; ++i) {
    // Window 1 starts at (40 + 185) * 1.2 = 270 across and 54 down from the frame's top left
    // corner, and is 198 x 468 in size.
    const Vec2 at{(40.0f + 185.0f * static_cast<float>(i)) * kFrameScale, -45.0f * kFrameScale};
    RectTransform* window = Box(f, "Window" + std::to_string(i), {0.0f, 1.0f}, {0.0f, 1.0f}, at,
                                {165.0f * kFrameScale, 390.0f * kFrameScale});
    // Reels are added from left to right, and this order becomes the slot order the manager uses
    // when it compares and marks tiles.
    slots.emplace_back(MakeReel(w, reels, i, window));
  }
  // Created after the windows so that the frame covers their edges.
  Picture(Stretched(f, "FrameArt"), "art/slot/machine_frame.svg");
  // 45 down to the window and half its height of 390 give the middle of the centre row. Scaled,
  // that is 288 below the frame's top, level with the row that has to match.
  const float lineY = -(45.0f + 195.0f) * kFrameScale;
  Picture(Box(f, "LineMarkerLeft", {0.0f, 1.0f}, {0.5f, 0.5f}, {14.0f, lineY}, {60.0f, 60.0f}),
          "art/slot/line_marker.svg");
  RectTransform* right = Box(f, "LineMarkerRight", {1.0f, 1.0f}, {0.5f, 0.5f}, {-14.0f, lineY}, {60.0f, 60.0f});
  Picture(right, "art/slot/line_marker.svg");
  // The same art serves both sides; the negative x scale mirrors it.
  right->Object().SetLocalScale({-1.0f, 1.0f});
  Picture(TopBox(p, "Lever", 515.0f, 330.0f, {72.0f, 240.0f}), "art/slot/lever.svg");

  // Spin button between two coin piles.
  RectTransform* spinRect = TopBox(p, "SpinButton", 0.0f, kFrameTop + kFrameSize.y + 24.0f, {340.0f, 170.0f});
  engine::Button* spinButton = MakeButton(spinRect, "art/slot/spin_button.svg");
  Label(Box(&spinRect->Object(), "Label", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 6.0f}, {300.0f, 110.0f}), "SPIN", 76.0f,
        Color::White())
      ->outlineColor = Color::FromHex(0x1E6B2A);
  spinButton->onClick.Subscribe([managerRef] {
    if (SlotMachineManager* m = managerRef.Get()) m->Spin();
  });
  Picture(TopBox(p, "CoinPileLeft", -345.0f, kFrameTop + kFrameSize.y + 40.0f, {240.0f, 150.0f}),
          "art/slot/coin_pile.svg");
  RectTransform* pileRight = TopBox(p, "CoinPileRight", 345.0f, kFrameTop + kFrameSize.y + 40.0f, {240.0f, 150.0f});
  Picture(pileRight, "art/slot/coin_pile.svg");
  pileRight->Object().SetLocalScale({-1.0f, 1.0f});

  // Hangs from the panel's lower edge: its top is 24 above that edge, so 82 of its 106 units reach
  // below the panel.
  RectTransform* close = Box(p, "CloseButton", {0.5f, 0.0f}, {0.5f, 1.0f}, {0.0f, 24.0f}, {220.0f, 106.0f});
  engine::Button* closeButton = MakeButton(close, "art/slot/close_button.svg");
  closeButton->onClick.Subscribe([managerRef] {
    if (SlotMachineManager* m = managerRef.Get()) m->Show(false);
  });

  engine::ParticleSystem* shower = MakeCoinShower(w, p, coinIcon);

  // --- the open button, shown while the panel is away -----------------------------------
  // Below the level's score row, so it never covers the star progress.
  RectTransform* openHolder = TopBox(o, "OpenButton", 0.0f, 140.0f, {220.0f, 106.0f});
  engine::Button* openButton = MakeButton(Stretched(&openHolder->Object(), "Button"), "art/slot/open_button.svg");
  openButton->onClick.Subscribe([managerRef] {
    if (SlotMachineManager* m = managerRef.Get()) m->Show(true);
  });
  // The balance rides on the open button, so the player sees what is waiting.
  RectTransform* badge =
      Box(&openHolder->Object(), "SpinsBadge", {1.0f, 0.5f}, {0.5f, 0.5f}, {-4.0f, 4.0f}, {96.0f, 96.0f});
  Picture(badge, "art/ui/spin.svg");
  RectTransform* badgeText =
      Box(&badge->Object(), "Amount", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, -2.0f}, {120.0f, 48.0f});
  // The badge lies outside the spins counter but is filled by the same SpinsManager, so both texts
  // come from one balance.
  spins->spinsTextFieldInMainGame = Label(badgeText, "", 40.0f, Color::White());

  manager->spinsManager = spins;
  manager->openButton = openHolder->Object().Handle();
  manager->closeButton = close->Object().Handle();
  manager->slots = std::move(slots);
  // Collected from under the reels object only after the cabinet and all reels have been built
  // there. A follower added later would be missing from the manager's list.
  std::vector<WindowFollower*> followers;
  reels->GetComponentsInChildren<WindowFollower>(followers, true);
  for (WindowFollower* follower : followers) manager->windowFollowers.emplace_back(follower);
  manager->visibleItemsPerSlot = kRows;
  manager->spinTimeRange = {1.4f, 1.9f};
  manager->spinSlotDelay = 0.3f;
  manager->spinButton = spinButton;
  manager->coinsParticles = shower;
  manager->background = panel;
  manager->slideClip = clip;
  manager->winSlotDelay = 0.6f;
  manager->coinsTextField = coins;
  return o;
}

}  // namespace

// Built on the first call and then shared. Tiles fire these triggers by name, so the strings have
// to match those used by the swipe and marking code exactly.
const engine::AnimatorControllerRef& SlotTileController() {
  static const engine::AnimatorControllerRef controller = [] {
    using engine::AnimatorBuilder;
    using engine::ClipBuilder;
    using engine::Ease;
    AnimatorBuilder b;
    for (const char* trigger : {"Pressed", "Unpressed", "SuggestedMatch", "Reset", "Kill"}) b.Trigger(trigger);
    b.State("Idle");
    // Grows to 1.15 and stays there until another trigger arrives. Unpressed starts from the same
    // 1.15, so letting go after the full growth shows no jump; change the two values together.
    b.State("Pressed", ClipBuilder().Scale({{0.0f, 1.0f}, {0.08f, 1.15f, Ease::OutQuad}}).Build());
    b.State("Unpressed", ClipBuilder().Scale({{0.0f, 1.15f}, {0.1f, 1.0f, Ease::OutQuad}}).Build());
    b.State("SuggestedMatch", engine::Clips::ScalePulse(1.15f, 0.8f, 1, true));
    b.State("Kill", engine::Clips::Shrink(0.25f));
    const std::string_view any = AnimatorBuilder::kAnyState;
    // Transitions from any state let a trigger interrupt whatever is playing, such as a press
    // during the suggestion pulse.
    b.Transition(any, "Kill").OnTrigger("Kill");
    b.Transition(any, "Pressed").OnTrigger("Pressed");
    b.Transition(any, "Unpressed").OnTrigger("Unpressed");
    b.Transition(any, "SuggestedMatch").OnTrigger("SuggestedMatch");
    // AllowSelf lets Reset enter Idle again even when the tile is already idle.
    b.Transition(any, "Idle").OnTrigger("Reset").AllowSelf();
    // The one transition that needs no trigger: a released tile settles into Idle when its clip
    // has run out.
    b.Transition("Unpressed", "Idle").AfterFinish();
    return b.Build();
  }();
  return controller;
}

// Has to run before anything asks for the template by its name. Nothing is built here; the
// registry keeps BuildSlotMachine for later.
void RegisterSlotMachineTemplates() {
  Configuration::EnsureReelSortingLayer();
  engine::Templates::Register(std::string(kSlotMachineTemplate), BuildSlotMachine);
}

}  // namespace SlotMachine
