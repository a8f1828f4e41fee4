/*
 * Builds the pause panel and runs it: Start writes the lives left, sets both switches, then lifts
 * the gear onto the popup canvas and hands it this popup's shade. A switch press changes the
 * setting first and then calls UpdateButtons, which reads it back, so the icons keep no state of
 * their own. Resume and the close cross just close the popup; the exit button returns the gear,
 * closes and asks the scene for the exit popup.
 */
#include "game/play/in_game_settings_popup.h"

#include <algorithm>

#include "game/core/lives_gate.h"
#include "game/core/lives_system.h"

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/storage/prefs.h"
#include "game/core/background_music.h"
#include "game/core/base_scene.h"
#include "game/core/pref_keys.h"
#include "game/core/sound_manager.h"
#include "game/core/sprite_swapper.h"
#include "game/play/exit_game_popup.h"
#include "game/play/play_ui.h"
#include "game/play/settings_button.h"

namespace Tessel::Game::Popups {

namespace {

// The swapper is looked for from the button downwards, because AddSwitch puts it on the glyph
// child and not on the button. An empty ref or a button without a swapper changes nothing.
void ShowState(const engine::Ref<Tessel::Core::AnimatedButton>& button, bool on) {
  Tessel::Core::AnimatedButton* b = button.Get();
  if (b == nullptr) return;
  if (auto* swapper = b->Object().GetComponentInChildren<Tessel::Core::SpriteSwapper>(true)) swapper->SetEnabled(on);
}

// Moves the in-level menu's button under `canvasName` as its last child,
// keeping its place on screen.
void MoveSettingsButton(std::string_view canvasName) {
  // Both objects are looked up before anything moves, so a scene without the gear or the canvas is
  // left as it was.
  engine::World& world = engine::World::Current();
  engine::SceneObject* button = world.Find(InGameSettingsPopup::kSettingsButton);
  engine::SceneObject* canvas = world.Find(canvasName);
  if (button == nullptr || canvas == nullptr) return;
  button->SetParent(canvas, true);
  button->SetAsLastSibling();
}

}  // namespace

void InGameSettingsPopup::Start() {
  Popup::Start();
  UpdateButtons();
  if (engine::Text* t = livesText.Get()) t->text = Tessel::Core::LivesLeftText(Common::LivesSystem::CurrentLives());
  MoveSettingsButton(kPopupCanvas);
  // Lifted over this popup's shade, the gear is still drawn as the shade darkens
  // the rest of the level: the paused level reads as one dimmed picture.
  engine::SceneObject* button = engine::World::Current().Find(kSettingsButton);
  auto* menu = button != nullptr ? button->GetComponent<::Game::SettingsButton>() : nullptr;
  if (menu != nullptr) menu->DarkenWith(OwnShade());
}

// Finds this popup's index in the scene's popup list and takes the Image of the panel at that
// index. With no scene, no match, or a panel that is gone or has no Image, the result is nullptr.
engine::Image* InGameSettingsPopup::OwnShade() const {
  const Tessel::Core::BaseScene* scene = parentScene.Get();
  if (scene == nullptr) return nullptr;
  // The scene keeps each popup's shade at the same place in its list.
  const std::size_t n = std::min(scene->currentPopups.size(), scene->currentPanels.size());
  // n is the shorter length, so both lookups stay in range: with 3 popups and 2 panels, indices 0
  // and 1 are tried and the third popup gets nullptr.
  for (std::size_t i = 0; i < n; ++i) {
    if (scene->currentPopups[i].Get() != &Object()) continue;
    engine::SceneObject* panel = scene->currentPanels[i].Get();
    return panel != nullptr ? panel->GetComponent<engine::Image>() : nullptr;
  }
  return nullptr;
}

void InGameSettingsPopup::UpdateButtons() {
  ShowState(soundButton, Tessel::Core::SoundManager::IsSoundEnabled());
  // The music setting is stored as muted, the reverse of the sound setting, hence the negation.
  ShowState(musicButton, !Tessel::Core::BackgroundMusic::IsMutedStored());
}

void InGameSettingsPopup::OnSoundButtonPressed() {
  if (auto* manager = Tessel::Core::SoundManager::instance) {
    manager->ToggleSound();
  } else {
    // Without a manager the stored value is flipped directly: 1 becomes 0 and 0 becomes 1. The
    // flip relies on the value being one of these two.
    engine::Prefs::SetInt(Common::PrefKeys::kSoundEnabled, 1 - engine::Prefs::GetInt(Common::PrefKeys::kSoundEnabled));
  }
  UpdateButtons();
}

void InGameSettingsPopup::OnMusicButtonPressed() {
  if (auto* manager = Tessel::Core::SoundManager::instance) {
    manager->ToggleMusic();
  } else {
    Tessel::Core::BackgroundMusic::StoreMuted(!Tessel::Core::BackgroundMusic::IsMutedStored());
  }
  UpdateButtons();
}

void InGameSettingsPopup::OnExitButtonPressed() {
  // A second press while the popup is closing is dropped, so the exit popup is not opened twice.
  if (IsClosing()) return;
  MoveSettingsButton(kGameUiCanvas);
  // Taken before Close, so the next popup can be opened without reading this popup's members once
  // it has begun to close.
  Tessel::Core::BaseScene* scene = parentScene.Get();
  Close();
  if (scene != nullptr) scene->OpenPopup<ExitGamePopup>(std::string(ExitGamePopup::kTemplate));
}

// --- template ------------------------------------------------------------------------

namespace {

using engine::Vec2;
using namespace PlayUi;

constexpr Vec2 kPanelSize{820.0f, 1040.0f};

// Both sprites go to the swapper on the glyph, so the round plate looks the same in both states.
// The glyph is built with the on art; UpdateButtons picks the right one in Start.
Tessel::Core::AnimatedButton* AddSwitch(engine::SceneObject* root, const char* name, const char* on, const char* off,
                                        Vec2 at) {
  Tessel::Core::AnimatedButton* button = AddButton(root, name, "art/ui/button_round.svg", at, {200.0f, 200.0f});
  engine::Image* glyph = AddImage(&button->Object(), "Glyph", on, {0.0f, 4.0f}, {120.0f, 120.0f});
  auto* swapper = glyph->Object().AddComponent<Tessel::Core::SpriteSwapper>();
  swapper->enabledSprite = on;
  swapper->disabledSprite = off;
  return button;
}

engine::SceneObject* BuildInGameSettingsPopup(engine::SceneObject* parent) {
  engine::SceneObject* root = MakePopupPanel(parent, "InGameSettingsPopup", kPanelSize);
  auto* popup = root->AddComponent<InGameSettingsPopup>();
  // The click handlers hold this Ref, not the raw pointer, and test it on each click, so a click
  // after the popup is gone does nothing.
  engine::Ref<InGameSettingsPopup> self = popup;
  AddRibbonTitle(root, kPanelSize, "Paused");

  Tessel::Core::AnimatedButton* close = AddCloseButton(root, kPanelSize);
  close->onClick.Subscribe([self] {
    if (InGameSettingsPopup* p = self.Get()) p->Close();
  });

  // The lives left, under the ribbon.
  AddImage(root, "Heart", "art/ui/heart.svg", {-150.0f, 320.0f}, {100.0f, 100.0f});
  engine::Text* lives = AddLabel(root, "LivesLeft", "", {110.0f, 320.0f}, {380.0f, 80.0f}, 48.0f, kInk);
  lives->alignment = engine::TextAlign::Left;
  popup->livesText = lives;

  Tessel::Core::AnimatedButton* sound =
      AddSwitch(root, "SoundButton", "art/ui/sound_on.svg", "art/ui/sound_off.svg", {-150.0f, 130.0f});
  AddLabel(root, "SoundLabel", "Sound", {-150.0f, -5.0f}, {260.0f, 70.0f}, 46.0f, kInk);
  Tessel::Core::AnimatedButton* music =
      AddSwitch(root, "MusicButton", "art/ui/music_on.svg", "art/ui/music_off.svg", {150.0f, 130.0f});
  AddLabel(root, "MusicLabel", "Music", {150.0f, -5.0f}, {260.0f, 70.0f}, 46.0f, kInk);
  popup->soundButton = sound;
  popup->musicButton = music;
  sound->onClick.Subscribe([self] {
    if (InGameSettingsPopup* p = self.Get()) p->OnSoundButtonPressed();
  });
  music->onClick.Subscribe([self] {
    if (InGameSettingsPopup* p = self.Get()) p->OnMusicButtonPressed();
  });

  Tessel::Core::AnimatedButton* resume = AddPlateButton(root, "ResumeButton", "art/ui/button_green.svg", "Resume",
                                                        {0.0f, -170.0f}, {460.0f, 160.0f}, kGreenEdge);
  resume->onClick.Subscribe([self] {
    if (InGameSettingsPopup* p = self.Get()) p->Close();
  });
  Tessel::Core::AnimatedButton* exit = AddPlateButton(root, "ExitButton", "art/ui/button_red.svg", "Exit level",
                                                      {0.0f, -340.0f}, {460.0f, 150.0f}, kRedEdge);
  exit->onClick.Subscribe([self] {
    if (InGameSettingsPopup* p = self.Get()) p->OnExitButtonPressed();
  });
  return root;
}

}  // namespace

void RegisterInGameSettingsPopupTemplate() {
  engine::Templates::Register(
      std::string(InGameSettingsPopup::kTemplate),
      [](engine::World&, engine::SceneObject* parent) { return BuildInGameSettingsPopup(parent); });
}

}  // namespace Tessel::Game::Popups
