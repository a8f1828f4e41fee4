/*
 * Shows the goals for a fixed time and then sets play going. SetLevel and SetGoals fill in the
 * title and the items; Start launches the timed close. Play can be started from the end of that
 * wait or from OnDestroy, whichever comes first, and started_ keeps it to one attempt.
 */
#include "game/play/level_goals_popup.h"

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "game/play/game_scene.h"
#include "game/play/play_ui.h"

namespace Tessel::Game::Popups {

void LevelGoalsPopup::SetGoals(const std::vector<std::shared_ptr<Common::Goal>>& levelGoals) {
  goals.SetGoals(levelGoals, true);
}

void LevelGoalsPopup::SetLevel(int levelId) {
  if (engine::Text* t = levelText.Get()) t->text = "Level " + std::to_string(levelId);
}

void LevelGoalsPopup::Start() {
  Popup::Start();
  StartTask(CloseAfterShowTime());
}

engine::Task<> LevelGoalsPopup::CloseAfterShowTime() {
  co_await engine::WaitSeconds(kShowTime);
  Close();
  StartGameOnce();
}

void LevelGoalsPopup::StartGameOnce() {
  if (started_) return;
  // Set before the scene is checked, so the call from OnDestroy after a normal close returns at
  // once, even if the first call found no GameScene to start.
  started_ = true;
  auto* scene = dynamic_cast<Scenes::GameScene*>(parentScene.Get());
  // A scene on its way out (a scene change) starts nothing.
  if (scene != nullptr && !scene->Object().IsDestroying()) scene->StartGame();
}

void LevelGoalsPopup::OnDestroy() { StartGameOnce(); }

// --- template ------------------------------------------------------------------------

namespace {

using engine::Vec2;
using namespace PlayUi;

constexpr Vec2 kPanelSize{900.0f, 660.0f};

engine::SceneObject* BuildLevelGoalsPopup(engine::SceneObject* parent) {
  engine::SceneObject* root = MakePopupPanel(parent, "LevelGoalsPopup", kPanelSize);
  auto* popup = root->AddComponent<LevelGoalsPopup>();
  popup->levelText = AddRibbonTitle(root, kPanelSize, "Level");
  AddLabel(root, "GoalsTitle", "Goals", {0.0f, 120.0f}, {700.0f, 90.0f}, 64.0f, kInk);

  // The goal items on a soft plate, and the score goal's two boxes.
  AddImage(root, "GoalsPlate", "art/ui/panel_header.svg", {0.0f, -50.0f}, {760.0f, 220.0f})->color =
      engine::Color(1.0f, 1.0f, 1.0f, 0.9f);
  // The items' y equals the plate's, so they sit on it; the score line goes 165 units lower, at
  // -215.
  UI::BuildGoalList(root, popup->goals, {.y = -50.0f, .scoreY = -215.0f});
  return root;
}

}  // namespace

void RegisterLevelGoalsPopupTemplate() {
  engine::Templates::Register(std::string(LevelGoalsPopup::kTemplate),
                              [](engine::World&, engine::SceneObject* parent) { return BuildLevelGoalsPopup(parent); });
}

}  // namespace Tessel::Game::Popups
