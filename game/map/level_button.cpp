/*
 * Draws a level button as locked, current or won, and decides what a press opens. ShowState
 * compares the button's number with the player's frontier and notes whether the level file is
 * missing. OnButtonPressed relies on what ShowState left behind: the sprite tells it that the
 * level is locked, and the missing flag lets an absent level through to its alert.
 */
#include "game/map/level_button.h"

#include "engine/core/object.h"
#include "engine/core/resources.h"
#include "engine/core/world.h"
#include "engine/storage/prefs.h"
#include "game/core/pref_keys.h"
#include "game/core/puzzle_match_manager.h"
#include "game/map/level_scene.h"
#include "game/map/shop_openers.h"
#include "game/core/alert_popup.h"
#include "game/core/lives_gate.h"
#include "game/core/ui_build.h"
#include "game/play/start_game_popup.h"

namespace Tessel::Game::UI {

namespace PrefKeys = Common::PrefKeys;
using Tessel::Core::UiBuild::SetActive;

int LevelButton::PlayerLevel() {
  const int stored = engine::Prefs::GetInt(PrefKeys::kNextLevel);
  return stored == 0 ? 1 : stored;
}

bool LevelButton::LevelFileExists(int level) {
  return level >= 1 && engine::Resources::Exists("Levels/" + std::to_string(level));
}

namespace {

// Switches the label's whole object, not just its text.
void Show(engine::Text* text, bool on) {
  if (text != nullptr) text->Object().SetActive(on);
}

void Light(engine::ObjectHandle star, const std::string& sprite) {
  engine::SceneObject* o = star.Get();
  if (o == nullptr) return;
  o->SetActive(true);
  if (auto* image = o->GetComponent<engine::Image>()) image->sprite = sprite;
}

}  // namespace

void LevelButton::Start() { ShowState(PlayerLevel()); }

// Sets every part in each of the three cases, so it can be called again with another frontier.
// With a frontier of 5, button 4 is won, 5 is current and 6 is locked.
void LevelButton::ShowState(int playerLevel) {
  const std::string number = std::to_string(numLevel);
  engine::Text* blue = numLevelTextBlue.Get();
  engine::Text* pink = numLevelTextPink.Get();
  if (blue != nullptr) blue->text = number;
  if (pink != nullptr) pink->text = number;
  engine::Image* image = buttonImage.Get();
  missingLevel_ = !LevelFileExists(numLevel);

  auto hideStars = [this] {
    SetActive(star1, false);
    SetActive(star2, false);
    SetActive(star3, false);
  };
  if (missingLevel_ || numLevel > playerLevel) {
    // A level that is not there yet looks like one not reached yet.
    if (image != nullptr) image->sprite = lockedButtonSprite;
    Show(blue, false);
    Show(pink, false);
    hideStars();
    SetActive(shineAnimation, false);
  } else if (numLevel == playerLevel) {
    if (image != nullptr) image->sprite = currentButtonSprite;
    hideStars();
    SetActive(shineAnimation, true);
    Show(blue, true);
    Show(pink, false);
  } else {
    if (image != nullptr) image->sprite = playedButtonSprite;
    Show(blue, false);
    Show(pink, true);
    SetActive(shineAnimation, false);
    // Unlit stars stay as drawn; the earned ones turn yellow.
    SetActive(star1, true);
    SetActive(star2, true);
    SetActive(star3, true);
    const int stars = engine::Prefs::GetInt(PrefKeys::LevelStars(numLevel));
    Light(star1, yellowStarSprite);
    // A stored 1 lights one star and 2 lights two; any other value lights all three.
    if (stars != 1) Light(star2, yellowStarSprite);
    if (stars != 1 && stars != 2) Light(star3, yellowStarSprite);
  }
}

void LevelButton::OnButtonPressed() {
  engine::Image* image = buttonImage.Get();
  // The locked state is read from the sprite on show. A missing level has the same sprite but goes
  // on, so that its alert can explain it.
  if (image != nullptr && image->sprite == lockedButtonSprite && !missingLevel_) return;
  Common::PuzzleMatchManager* root = Common::PuzzleMatchManager::instance;
  if (root != nullptr && !root->levelSelectable) return;
  engine::SceneObject* sceneObject = Object().GetWorld().Find(Scenes::kLevelScene);
  auto* scene = sceneObject != nullptr ? sceneObject->GetComponent<Scenes::LevelScene>() : nullptr;
  if (scene == nullptr) return;

  // The life check comes before the file check, so without a life even a missing level does not
  // reach its alert.
  if (Tessel::Core::HasLifeToPlay(*scene)) {
    const int level = numLevel;
    // The file is looked up again because missingLevel_ dates from the last ShowState.
    if (!missingLevel_ && LevelFileExists(level)) {
      scene->OpenPopup<Popups::StartGamePopup>(std::string(Popups::StartGamePopup::kTemplate),
                                               [level](Popups::StartGamePopup* p) { p->LoadLevelData(level); });
    } else {
      scene->OpenPopup<Popups::AlertPopup>(std::string(Popups::AlertPopup::kTemplate),
                                           [](Popups::AlertPopup* p) { p->SetText(std::string(kMissingLevelText)); });
    }
  }
}

}  // namespace Tessel::Game::UI
