#include "game/play/settings_button.h"

#include "engine/anim/animation_clip.h"
#include "engine/core/object.h"
#include "engine/ui/button.h"
#include "game/board/game_board.h"
#include "game/core/background_music.h"
#include "game/core/sound_manager.h"
#include "game/core/sprite_swapper.h"
#include "game/play/play_ui.h"
#include "game/slotmachine/slot_machine_manager.h"

namespace Game {

namespace {

void ShowSwitch(const engine::Ref<Tessel::Core::AnimatedButton>& button, bool on) {
  const Tessel::Core::AnimatedButton* b = button.Get();
  auto* swapper = b != nullptr ? b->Object().GetComponentInChildren<Tessel::Core::SpriteSwapper>(true) : nullptr;
  if (swapper != nullptr) swapper->SetEnabled(on);
}

}  // namespace

void SettingsButton::Awake() {
  // Closed: "open" false, the backdrop clear and letting the pointer through.
  if (engine::Animator* a = animator.Get()) a->SetBool(kOpenParameter, false);
  if (engine::CanvasGroup* backdrop = backgroundImage.Get()) {
    backdrop->alpha = 0.0f;
    backdrop->blocksRaycasts = false;
  }
  if (engine::SceneObject* parent = Object().Parent()) home_ = parent->Handle();
}

void SettingsButton::Start() {
  UpdateButtons();
  FollowArea();
}

void SettingsButton::LateUpdate() {
  FollowArea();
  ShowGear();
  FollowShade();
}

void SettingsButton::DarkenWith(engine::Image* shade) {
  shade_ = shade;
  shaded_ = shade != nullptr;
  FollowShade();
}

void SettingsButton::FollowShade() {
  if (!shaded_) return;
  engine::CanvasGroup* group = gear.Get();
  const engine::Image* shade = shade_.Get();
  if (shade == nullptr || !shade->Object().ActiveInHierarchy()) {
    // The popup has gone: bright and pressable again.
    shaded_ = false;
    shade_ = {};
    TintGear(1.0f);
    if (group != nullptr) group->blocksRaycasts = !gearHidden_;
    return;
  }
  TintGear(1.0f - shade->color.a);
  if (group != nullptr) group->blocksRaycasts = false;
}

void SettingsButton::TintGear(float brightness) {
  const engine::CanvasGroup* group = gear.Get();
  if (group == nullptr) return;
  if (gearColours_.empty()) {
    std::vector<engine::Image*> images;
    group->Object().GetComponentsInChildren<engine::Image>(images, true);
    for (engine::Image* image : images) gearColours_.emplace_back(image, image->color);
  }
  for (const auto& [ref, colour] : gearColours_) {
    if (engine::Image* image = ref.Get()) {
      image->color = {colour.r * brightness, colour.g * brightness, colour.b * brightness, colour.a};
    }
  }
  if (brightness >= 1.0f) gearColours_.clear();
}

void SettingsButton::FollowArea() {
  engine::RectTransform* area = menuArea.Get();
  const engine::RectTransform* follow = followArea.Get();
  if (area != nullptr && follow != nullptr) area->SetAnchorsToScreenRect(follow->ScreenRect());
}

void SettingsButton::ShowGear() {
  const SlotMachine::SlotMachineManager* slot = _slotMachineManager.Get();
  engine::CanvasGroup* group = gear.Get();
  const bool hidden = !open_ && slot != nullptr && slot->IsShown();
  if (group == nullptr || hidden == gearHidden_) return;
  gearHidden_ = hidden;
  group->blocksRaycasts = !hidden;
  gearFade_.Kill();
  // In step with the machine's slide, as the score row; with the backdrop when the menu opens.
  const float time = open_ || slot == nullptr ? kFadeTime : slot->showAnimationTime;
  gearFade_ = engine::Tweens::Fade(group, &group->Object(), hidden ? 0.0f : 1.0f, time);
}

void SettingsButton::ToggleOpen() {
  open_ = !open_;
  // The pause popup's way out leaves the button on the level display's
  // canvas, under the slot machine; open, it has to cover the machine too.
  engine::SceneObject* home = home_.Get();
  if (open_ && home != nullptr && Object().Parent() != home) {
    Object().SetParent(home, true);
    Object().SetAsLastSibling();
  }
  if (engine::Animator* a = animator.Get()) a->SetBool(kOpenParameter, open_);
  // The pause popup's switches may have changed the stored values meanwhile.
  if (open_) UpdateButtons();

  if (engine::CanvasGroup* backdrop = backgroundImage.Get()) {
    fade_.Kill();
    engine::Ref<SettingsButton> self = this;
    fade_ = engine::Tweens::Fade(backdrop, &backdrop->Object(), open_ ? 1.0f : 0.0f, kFadeTime).OnComplete([self] {
      SettingsButton* s = self.Get();
      engine::CanvasGroup* group = s != nullptr ? s->backgroundImage.Get() : nullptr;
      if (group != nullptr) group->blocksRaycasts = s->open_;
    });
  }

  const SlotMachine::SlotMachineManager* slot = _slotMachineManager.Get();
  if (slot == nullptr || !slot->IsShown()) PauseCountdown(open_);
  if (!open_) stoppedCountdown_ = false;
}

void SettingsButton::PauseCountdown(bool open) {
  Tessel::Game::Common::GameBoard* board = _gameBoard.Get();
  if (board == nullptr) return;
  if (open) {
    stoppedCountdown_ = board->IsCountdownRunning();
    board->EndGame();
  } else if (stoppedCountdown_) {
    // Only a clock this menu stopped: not one of a level that has ended or not begun.
    board->ContinueRunningCountdown();
  }
}

void SettingsButton::OnSoundButtonPressed() {
  if (auto* manager = Tessel::Core::SoundManager::instance) manager->ToggleSound();
  UpdateButtons();
}

void SettingsButton::OnMusicButtonPressed() {
  if (auto* manager = Tessel::Core::SoundManager::instance) manager->ToggleMusic();
  UpdateButtons();
}

void SettingsButton::UpdateButtons() {
  ShowSwitch(soundButton, Tessel::Core::SoundManager::IsSoundEnabled());
  ShowSwitch(musicButton, !Tessel::Core::BackgroundMusic::IsMutedStored());
}

// --- the look ------------------------------------------------------------------------

namespace {

using engine::Vec2;
using namespace Tessel::Game::PlayUi;

// Canvas units from the safe area's top-left corner: the row below the score
// row (which ends 380 down), clear of the avatar above and the board.
constexpr Vec2 kGearCentre{70.0f, -454.0f};
constexpr float kGearSize = 112.0f;
// The switches drop from the gear, one under the other.
constexpr float kSwitchSize = 104.0f;
constexpr float kFirstSwitchDrop = 138.0f;
constexpr float kSwitchStep = 128.0f;
constexpr float kPanelHeight = kFirstSwitchDrop + kSwitchStep + kSwitchSize * 0.5f;

// Hidden until "open": grows out of the gear with a little overshoot, shrinks back into it.
engine::AnimatorControllerRef PanelAnimator() {
  static const engine::AnimatorControllerRef controller = [] {
    engine::AnimatorBuilder b;
    b.Bool(std::string(SettingsButton::kOpenParameter));
    b.State("Closed", engine::ClipBuilder().Scale({{0.0f, 0.0f}}).Build());
    b.State("Open",
            engine::ClipBuilder()
                .Scale({{0.0f, 0.0f}, {0.18f, 1.08f, engine::Ease::OutQuad}, {0.26f, 1.0f, engine::Ease::InOutQuad}})
                .Build());
    b.State("Closing", engine::ClipBuilder().Scale({{0.0f, 1.0f}, {0.15f, 0.0f, engine::Ease::InQuad}}).Build());
    for (const char* from : {"Closed", "Closing"}) {
      b.Transition(from, "Open").WhenBool(SettingsButton::kOpenParameter, true);
    }
    b.Transition("Open", "Closing").WhenBool(SettingsButton::kOpenParameter, false);
    return b.Build();
  }();
  return controller;
}

// A round button on the panel with its on/off glyph and a name beside it.
struct SwitchSpec {
  const char* name;
  const char* label;
  const char* onSprite;
  const char* offSprite;
  float drop;  // below the gear's centre
  engine::Ref<Tessel::Core::AnimatedButton> SettingsButton::*field;
  void (SettingsButton::*pressed)();
};

void AddSwitches(engine::SceneObject* panel, SettingsButton* menu) {
  static constexpr SwitchSpec kSwitches[] = {
      {"SoundSwitch", "Sound", "art/ui/sound_on.svg", "art/ui/sound_off.svg", kFirstSwitchDrop,
       &SettingsButton::soundButton, &SettingsButton::OnSoundButtonPressed},
      {"MusicSwitch", "Music", "art/ui/music_on.svg", "art/ui/music_off.svg", kFirstSwitchDrop + kSwitchStep,
       &SettingsButton::musicButton, &SettingsButton::OnMusicButtonPressed},
  };
  const engine::Ref<SettingsButton> self = menu;
  for (const SwitchSpec& spec : kSwitches) {
    const float y = kPanelHeight * 0.5f - spec.drop;  // from the panel's centre
    Tessel::Core::AnimatedButton* button =
        AddButton(panel, spec.name, "art/ui/button_round.svg", {0.0f, y}, {kSwitchSize, kSwitchSize});
    auto* swapper = AddImage(&button->Object(), "Glyph", spec.onSprite, {0.0f, 3.0f}, {64.0f, 64.0f})
                        ->Object()
                        .AddComponent<Tessel::Core::SpriteSwapper>();
    swapper->enabledSprite = spec.onSprite;
    swapper->disabledSprite = spec.offSprite;
    engine::Text* label = AddPlateLabel(panel, std::string(spec.name) + "Label", spec.label,
                                        {kSwitchSize * 0.5f + 110.0f, y}, {190.0f, 60.0f}, 46.0f, kPurpleEdge);
    label->alignment = engine::TextAlign::Left;
    menu->*spec.field = button;
    const auto pressed = spec.pressed;
    button->onClick.Subscribe([self, pressed] {
      if (SettingsButton* m = self.Get()) (m->*pressed)();
    });
  }
}

}  // namespace

SettingsButton* BuildSettingsButton(engine::SceneObject* canvas, engine::RectTransform* followArea) {
  engine::RectTransform* root = Place(canvas, std::string(SettingsButton::kObjectName), {}, {});
  root->Stretch();
  auto* menu = root->Object().AddComponent<SettingsButton>();
  const engine::Ref<SettingsButton> self = menu;
  menu->followArea = followArea;

  // The backdrop over the whole screen; a press on it closes the menu.
  engine::RectTransform* backdrop = Place(&root->Object(), "MenuBackdrop", {}, {});
  backdrop->Stretch();
  auto* shade = backdrop->Object().AddComponent<engine::Image>();
  shade->color = {0.0f, 0.0f, 0.0f, 0.62f};
  auto* closer = backdrop->Object().AddComponent<engine::Button>();
  closer->transition = engine::Selectable::Transition::None;
  closer->onClick.Subscribe([self] {
    if (SettingsButton* m = self.Get(); m != nullptr && m->IsOpen()) m->ToggleOpen();
  });
  menu->backgroundImage = backdrop->Object().AddComponent<engine::CanvasGroup>();

  // Laid over the content area each frame, so the gear keeps to the row below the score.
  engine::RectTransform* area = Place(&root->Object(), "MenuArea", {}, {});
  area->Stretch();
  menu->menuArea = area;

  engine::RectTransform* panel = Place(&area->Object(), "MenuPanel", kGearCentre, {kSwitchSize, kPanelHeight});
  panel->anchorMin = panel->anchorMax = {0.0f, 1.0f};
  panel->pivot = {0.5f, 1.0f};
  panel->Object().SetLocalScale(0.0f);
  // A rail from the gear down to the last switch.
  engine::Image* rail =
      AddImage(&panel->Object(), "Rail", "art/ui/slider_bg.svg",
               {0.0f, (kPanelHeight - kFirstSwitchDrop - kSwitchStep) * 0.5f}, {kFirstSwitchDrop + kSwitchStep, 34.0f});
  rail->Object().SetLocalRotation(90.0f);
  AddSwitches(&panel->Object(), menu);
  auto* panelAnimator = panel->Object().AddComponent<engine::Animator>();
  panelAnimator->controller = PanelAnimator();
  menu->animator = panelAnimator;

  Tessel::Core::AnimatedButton* gearButton =
      AddButton(&area->Object(), "Gear", "art/ui/button_round.svg", kGearCentre, {kGearSize, kGearSize});
  auto* gearRect = gearButton->GetComponent<engine::RectTransform>();
  gearRect->anchorMin = gearRect->anchorMax = {0.0f, 1.0f};
  AddImage(&gearButton->Object(), "Glyph", "art/ui/gear.svg", {0.0f, 3.0f}, {72.0f, 72.0f});
  menu->gear = gearButton->Object().AddComponent<engine::CanvasGroup>();
  gearButton->onClick.Subscribe([self] {
    if (SettingsButton* m = self.Get()) m->ToggleOpen();
  });
  return menu;
}

}  // namespace Game
