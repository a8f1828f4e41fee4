/*
 * Shows a level's stars and goals and starts that level. The template builds the panel and stores
 * its widgets in the component; LoadLevelData then fills them for one level and records whether
 * the level could be read. A press on play does nothing until a load has succeeded; after the life
 * check it stores the level number in the shared manager and begins the scene transition.
 */
#include "game/play/start_game_popup.h"

#include <exception>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/storage/prefs.h"
#include "game/board/file_utils.h"
#include "game/board/level.h"
#include "game/core/base_scene.h"
#include "game/core/lives_gate.h"
#include "game/core/pref_keys.h"
#include "game/core/puzzle_match_manager.h"
#include "game/play/play_ui.h"

namespace Tessel::Game::Popups {

bool StartGamePopup::LoadLevelData(int levelNum) {
  numLevel = levelNum;
  // Cleared before reading, so a failed load after a good one leaves the play button without
  // effect.
  loaded_ = false;
  if (engine::Text* t = levelText.Get()) t->text = "Level " + std::to_string(levelNum);
  std::shared_ptr<Common::Level> level;
  try {
    level = std::make_shared<Common::Level>(
        Tessel::Core::FileUtils::LoadJsonFile<Common::Level>(Common::LevelPath(levelNum)));
  } catch (const std::exception& e) {
    // The exception ends here: level stays null, and the steps below take that as the sign to show
    // the error.
    engine::LogError("StartGamePopup: level " + std::to_string(levelNum) + " cannot be read: " + e.what());
  }
  const int stored = engine::Prefs::GetInt(Common::PrefKeys::LevelStars(levelNum));
  for (int i = 0; i < 3; ++i) {
    // With 2 stars stored, indexes 0 and 1 are lit and index 2 is not; with 0 stored, none is lit.
    if (engine::Image* star = stars[std::size_t(i)].Get()) star->sprite = i < stored ? onStarSprite : offStarSprite;
  }
  // Set in both directions, so a good load also hides the error left by an earlier failed one.
  if (engine::Text* error = errorText.Get()) error->Object().SetActive(!level);
  if (!level) {
    // An empty list replaces the goals of any level loaded before, so they are not left in place
    // beside the error.
    goals.SetGoals({}, true);
    return false;
  }
  goals.SetGoals(level->goals, true);
  loaded_ = true;
  return true;
}

void StartGamePopup::OnPlayButtonPressed() {
  if (!loaded_ || IsClosing()) return;
  if (Tessel::Core::BaseScene* scene = parentScene.Get(); scene != nullptr && !Tessel::Core::HasLifeToPlay(*scene)) {
    return;
  }
  // Stored before the transition starts, because the transition is given only a scene name and not
  // the level.
  if (auto* root = Common::PuzzleMatchManager::instance) root->lastSelectedLevel = numLevel;
  if (Tessel::Core::SceneTransition* t = sceneTransition.Get()) t->PerformTransition();
}

void StartGamePopup::OnCloseButtonPressed() { Close(); }

namespace {

using engine::Vec2;
using namespace PlayUi;

constexpr Vec2 kPanelSize{900.0f, 1040.0f};

engine::SceneObject* BuildStartGamePopup(engine::SceneObject* parent) {
  engine::SceneObject* root = MakePopupPanel(parent, "StartGamePopup", kPanelSize);
  auto* popup = root->AddComponent<StartGamePopup>();
  // The click handlers hold this reference and look the popup up at each press, so a press after
  // it has gone does nothing.
  engine::Ref<StartGamePopup> self = popup;
  popup->levelText = AddRibbonTitle(root, kPanelSize, "Level");
  Tessel::Core::AnimatedButton* close = AddCloseButton(root, kPanelSize);
  close->onClick.Subscribe([self] {
    if (StartGamePopup* p = self.Get()) p->OnCloseButtonPressed();
  });

  // The middle star sits 40 units higher and is 40 units larger than its neighbours, which makes a
  // shallow arc.
  const Vec2 starAt[] = {{-210.0f, 220.0f}, {0.0f, 260.0f}, {210.0f, 220.0f}};
  const float starSize[] = {170.0f, 210.0f, 170.0f};
  for (int i = 0; i < 3; ++i) {
    popup->stars[std::size_t(i)] =
        AddImage(root, "Star" + std::to_string(i + 1), "art/ui/star_off.svg", starAt[i], {starSize[i], starSize[i]});
  }

  AddLabel(root, "GoalsTitle", "Goals", {0.0f, 60.0f}, {700.0f, 80.0f}, 56.0f, kInk);
  AddImage(root, "GoalsPlate", "art/ui/panel_header.svg", {0.0f, -110.0f}, {760.0f, 220.0f});
  UI::BuildGoalList(root, popup->goals,
                    {.y = -110.0f,
                     .scoreY = -265.0f,
                     .onlyStarSize = 130.0f,
                     .scoreStarSize = 60.0f,
                     .scoreTextHeight = 70.0f,
                     .scoreFontSize = 52.0f});
  // Centred at the same height as the goals plate, so the message takes the place of the goals; it
  // stays hidden until a load fails.
  engine::Text* error =
      AddLabel(root, "Error", "This level cannot be played.", {0.0f, -110.0f}, {700.0f, 120.0f}, 48.0f, kRedEdge);
  error->wrap = true;
  error->Object().SetActive(false);
  popup->errorText = error;

  Tessel::Core::AnimatedButton* play = AddPlateButton(root, "PlayButton", "art/ui/button_green.svg", "Play",
                                                      {0.0f, -400.0f}, {460.0f, 170.0f}, kGreenEdge);
  auto* transition = play->Object().AddComponent<Tessel::Core::SceneTransition>();
  transition->scene = std::string(StartGamePopup::kGameScene);
  popup->sceneTransition = transition;
  play->onClick.Subscribe([self] {
    if (StartGamePopup* p = self.Get()) p->OnPlayButtonPressed();
  });
  return root;
}

}  // namespace

void RegisterStartGamePopupTemplate() {
  engine::Templates::Register(std::string(StartGamePopup::kTemplate),
                              [](engine::World&, engine::SceneObject* parent) { return BuildStartGamePopup(parent); });
}

}  // namespace Tessel::Game::Popups
