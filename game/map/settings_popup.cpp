/*
 * Shows the player's stored choices, lets them be changed and writes them back on Save. The
 * builder creates the controls and subscribes to their change events, Start loads the stored
 * values into them, and the handlers mirror each change into currentAvatar, currentSound and
 * currentMusic. Save stores those three fields, not the controls, so a control must keep its field
 * up to date. The progress reset stands apart: it takes effect on the press, whether or not Save
 * follows.
 */
#include "game/map/settings_popup.h"

#include <cmath>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/storage/prefs.h"
#include "engine/ui/toggle.h"
#include "game/core/base_scene.h"
#include "game/core/pref_keys.h"
#include "game/core/puzzle_match_manager.h"
#include "game/core/sound_manager.h"
#include "game/map/home_scene.h"
#include "game/map/ui_build.h"
#include "game/core/alert_popup.h"

namespace Tessel::Game::Popups {

namespace PrefKeys = Common::PrefKeys;

// Puts the stored values into the controls and then sets the current fields directly, so Save has
// the right values even if a control raised no event because nothing changed.
void SettingsPopup::Start() {
  Popup::Start();
  const int avatar = engine::Prefs::GetInt(PrefKeys::kAvatarSelected);
  if (engine::ToggleGroup* group = avatarToggleGroup.Get()) {
    // Toggles are numbered among themselves: a caption in the group takes no number.
    int i = 0;
    for (engine::SceneObject* child : group->Object().Children()) {
      // The counter moves only for children with a Toggle. With a stored avatar of 1, the first
      // toggle gets false and the second, the boy, gets true.
      if (auto* toggle = child->GetComponent<engine::Toggle>()) toggle->SetIsOn(i++ == avatar);
    }
  }
  // The controls report these values to the handlers, so saving keeps what they show.
  if (engine::Slider* s = soundSlider.Get()) s->SetValue(float(engine::Prefs::GetInt(PrefKeys::kSoundEnabled)));
  if (engine::Slider* s = musicSlider.Get()) s->SetValue(float(engine::Prefs::GetInt(PrefKeys::kMusicEnabled)));
  // Any stored value but 0 counts as the boy, which keeps the field at 0 or 1.
  currentAvatar = avatar == 0 ? 0 : 1;
  // Read back from the slider instead of from Prefs, so the field agrees with the knob even if the
  // slider adjusted the value.
  if (engine::Slider* s = soundSlider.Get()) currentSound = int(std::trunc(s->Value()));
  if (engine::Slider* s = musicSlider.Get()) currentMusic = int(std::trunc(s->Value()));
}

void SettingsPopup::OnGirlAvatarSelected() { currentAvatar = 0; }
void SettingsPopup::OnBoyAvatarSelected() { currentAvatar = 1; }

// Takes the value from the slider, as the subscriber drops the one sent with the event. Without a
// slider the field keeps its last value.
void SettingsPopup::OnSoundSliderValueChanged() {
  if (engine::Slider* s = soundSlider.Get()) currentSound = int(std::trunc(s->Value()));
}

void SettingsPopup::OnMusicSliderValueChanged() {
  if (engine::Slider* s = musicSlider.Get()) currentMusic = int(std::trunc(s->Value()));
}

void SettingsPopup::OnSaveButtonPressed() {
  // A second press while the popup closes must not store and close again.
  if (IsClosing()) return;
  engine::Prefs::SetInt(PrefKeys::kAvatarSelected, currentAvatar);
  // With a sound manager the switches go through it; only without one are the two keys written
  // here. Just 1 means on, so any other value turns the switch off.
  if (auto* sound = Tessel::Core::SoundManager::instance) {
    sound->SetSoundEnabled(currentSound == 1);
    sound->SetMusicEnabled(currentMusic == 1);
  } else {
    engine::Prefs::SetInt(PrefKeys::kSoundEnabled, currentSound == 1 ? 1 : 0);
    engine::Prefs::SetInt(PrefKeys::kMusicEnabled, currentMusic == 1 ? 1 : 0);
  }
  engine::Prefs::Save();
  // Comes after the values are stored, so a refresh can read the new ones. On a scene that is not
  // the home screen the cast gives null and the step is skipped.
  if (auto* home = dynamic_cast<Scenes::HomeScene*>(parentScene.Get())) home->UpdateButtons();
  Close();
}

void SettingsPopup::OnCloseButtonPressed() { Close(); }

// Acts at once, so closing without Save does not bring the progress back. The last selected level
// and the next level return to 0 and the stars are deleted; avatar, sound and music stay as they
// are.
void SettingsPopup::OnResetProgressButtonPressed() {
  Tessel::Core::AnimatedButton* button = resetProgressButton.Get();
  // The disabled button is the mark that the reset was done. A missing button does not block the
  // reset.
  if (button != nullptr && !button->interactable) return;
  if (auto* root = Common::PuzzleMatchManager::instance) root->lastSelectedLevel = 0;
  engine::Prefs::SetInt(PrefKeys::kNextLevel, 0);
  // Level numbers start at 1 and the upper bound is included, so 30 keys go. Stars of levels above
  // kResetLevels would stay.
  for (int level = 1; level <= kResetLevels; ++level) engine::Prefs::DeleteKey(PrefKeys::LevelStars(level));
  engine::Prefs::Save();
  if (engine::Image* image = resetProgressImage.Get()) image->sprite = resetProgressDisabledSprite;
  if (button != nullptr) button->interactable = false;
}

std::string SettingsPopup::AboutText() {
  return "Made with love by the Sugarvale team.\nVersion " + std::string(kGameVersion) + "\nThank you for playing!";
}

// The alert opens on the same scene without closing the settings, so unsaved choices remain. The
// final false leaves the scene undarkened.
void SettingsPopup::OnHelpButtonPressed() {
  if (Tessel::Core::BaseScene* scene = parentScene.Get()) {
    scene->OpenPopup<AlertPopup>(
        std::string(AlertPopup::kTemplate),
        [](AlertPopup* a) {
          a->SetTitle("Help");
          a->SetText("Do you need help?");
        },
        false);
  }
}

void SettingsPopup::OnInfoButtonPressed() {
  if (Tessel::Core::BaseScene* scene = parentScene.Get()) {
    scene->OpenPopup<AlertPopup>(
        std::string(AlertPopup::kTemplate),
        [](AlertPopup* a) {
          a->SetTitle("About");
          a->SetText(AboutText());
        },
        false);
  }
}

// --- template -----------------------------------------------------------------------------

namespace {

using engine::Vec2;
using namespace MapUi;

constexpr Vec2 kPanelSize{960.0f, 1440.0f};

// A slider used as an on/off switch: the track, its fill and the knob.
engine::Slider* AddSwitch(engine::SceneObject* parent, std::string name, Vec2 at) {
  engine::Image* track = AddImage(parent, std::move(name), "art/ui/slider_bg.svg", at, {260.0f, 70.0f});
  track->raycastTarget = true;
  auto* slider = track->Object().AddComponent<engine::Slider>();
  slider->minValue = 0.0f;
  slider->maxValue = 1.0f;
  // Whole numbers between 0 and 1 leave two positions, which makes the slider a switch.
  slider->wholeNumbers = true;
  engine::RectTransform* fillArea = Place(&track->Object(), "FillArea", {}, {});
  fillArea->Stretch();
  // Insets of 12 and 8 on each side leave a 236 by 54 area inside the 260 by 70 track.
  fillArea->SetOffsetMin({12.0f, 8.0f});
  fillArea->SetOffsetMax({-12.0f, -8.0f});
  engine::Image* fill = AddImage(&fillArea->Object(), "Fill", "art/ui/slider_fill.svg", {}, {});
  fill->GetRectTransform()->Stretch();  // the slider moves its right edge to the value
  slider->fillRect = fill->GetRectTransform();
  engine::RectTransform* handleArea = Place(&track->Object(), "HandleArea", {}, {});
  handleArea->Stretch();
  // Taking 35 off each side leaves 190 of the 260 for the knob's travel, so the 90 wide knob hangs
  // only about 10 over either end.
  handleArea->SetOffsetMin({35.0f, 0.0f});
  handleArea->SetOffsetMax({-35.0f, 0.0f});
  engine::Image* knob = AddImage(&handleArea->Object(), "Handle", "art/ui/slider_knob.svg", {}, {90.0f, 90.0f});
  slider->handleRect = knob->GetRectTransform();
  return slider;
}

engine::SceneObject* BuildSettings(engine::SceneObject* parent) {
  engine::SceneObject* root = MakePopupPanel(parent, "SettingsPopup", kPanelSize);
  auto* popup = root->AddComponent<SettingsPopup>();
  AddRibbonTitle(root, kPanelSize, "Settings");

  // The avatar: two portraits in a group, the chosen one ticked.
  AddLabel(root, "AvatarLabel", "Your character", {0.0f, 500.0f}, {800.0f, 70.0f}, 50.0f, kInk);
  engine::RectTransform* avatars = Place(root, "AvatarToggleGroup", {0.0f, 330.0f}, {700.0f, 260.0f});
  auto* group = avatars->Object().AddComponent<engine::ToggleGroup>();
  popup->avatarToggleGroup = group;
  // The order matters: Start numbers the toggles by child order, so the girl must come first to be
  // 0, the value OnGirlAvatarSelected sets.
  const struct {
    const char* name;
    const char* sprite;
    float x;
  } faces[] = {{"Girl", "art/ui/avatar_girl.svg", -160.0f}, {"Boy", "art/ui/avatar_boy.svg", 160.0f}};
  for (const auto& face : faces) {
    engine::Image* frame =
        AddImage(&avatars->Object(), face.name, "art/ui/button_round.svg", {face.x, 0.0f}, {240.0f, 240.0f});
    frame->raycastTarget = true;
    AddImage(&frame->Object(), "Avatar", face.sprite, {0.0f, 6.0f}, {200.0f, 200.0f});
    engine::Image* tick = AddImage(&frame->Object(), "Tick", "art/ui/tick.svg", {80.0f, -80.0f}, {90.0f, 90.0f});
    auto* toggle = frame->Object().AddComponent<engine::Toggle>();
    toggle->graphic = tick;
    toggle->SetGroup(group);
    engine::Ref<SettingsPopup> self = popup;
    // Compared as text; comparing the raw pointers would test addresses.
    const bool girl = std::string_view(face.name) == "Girl";
    toggle->onValueChanged.Subscribe([self, girl](bool on) {
      SettingsPopup* p = self.Get();
      // A toggle that loses its tick can report too, with false; only the one switched on sets the
      // avatar.
      if (p == nullptr || !on) return;
      if (girl) {
        p->OnGirlAvatarSelected();
      } else {
        p->OnBoyAvatarSelected();
      }
    });
  }

  // Sound and music switches.
  const struct {
    const char* name;
    const char* icon;
    float y;
    bool sound;
  } switches[] = {{"Sound", "art/ui/sound_on.svg", 110.0f, true}, {"Music", "art/ui/music_on.svg", -40.0f, false}};
  for (const auto& sw : switches) {
    engine::Image* icon =
        AddImage(root, std::string(sw.name) + "Icon", "art/ui/button_round.svg", {-300.0f, sw.y}, {110.0f, 110.0f});
    AddImage(&icon->Object(), "Glyph", sw.icon, {0.0f, 4.0f}, {64.0f, 64.0f});
    AddLabel(root, std::string(sw.name) + "Label", sw.name, {-110.0f, sw.y}, {240.0f, 70.0f}, 50.0f, kInk)->alignment =
        engine::TextAlign::Left;
    engine::Slider* slider = AddSwitch(root, std::string(sw.name) + "Slider", {210.0f, sw.y});
    engine::Ref<SettingsPopup> self = popup;
    // Copied out of the table entry, since the table is local to the builder and the handler runs
    // later.
    const bool sound = sw.sound;
    slider->onValueChanged.Subscribe([self, sound](float) {
      if (SettingsPopup* p = self.Get()) {
        if (sound) {
          p->OnSoundSliderValueChanged();
        } else {
          p->OnMusicSliderValueChanged();
        }
      }
    });
    (sw.sound ? popup->soundSlider : popup->musicSlider) = slider;
  }

  Tessel::Core::AnimatedButton* reset = AddPlateButton(root, "ResetProgressButton", "art/ui/button_red.svg",
                                                       "Reset progress", {0.0f, -210.0f}, {560.0f, 130.0f}, kRedEdge);
  popup->resetProgressButton = reset;
  popup->resetProgressImage = reset->GetComponent<engine::Image>();
  Bind(reset, popup, &SettingsPopup::OnResetProgressButtonPressed);

  Bind(AddPlateButton(root, "HelpButton", "art/ui/button_blue.svg", "Help", {-200.0f, -370.0f}, {340.0f, 120.0f},
                      kBlueEdge),
       popup, &SettingsPopup::OnHelpButtonPressed);
  Bind(AddPlateButton(root, "InfoButton", "art/ui/button_blue.svg", "About", {200.0f, -370.0f}, {340.0f, 120.0f},
                      kBlueEdge),
       popup, &SettingsPopup::OnInfoButtonPressed);
  Bind(AddPlateButton(root, "SaveButton", "art/ui/button_green.svg", "Save", {0.0f, -560.0f}, {460.0f, 160.0f},
                      kGreenEdge),
       popup, &SettingsPopup::OnSaveButtonPressed);
  Bind(AddCloseButton(root, kPanelSize), popup, &SettingsPopup::OnCloseButtonPressed);
  return root;
}

}  // namespace

void RegisterSettingsPopupTemplate() {
  engine::Templates::Register(std::string(SettingsPopup::kTemplate),
                              [](engine::World&, engine::SceneObject* p) { return BuildSettings(p); });
}

}  // namespace Tessel::Game::Popups
