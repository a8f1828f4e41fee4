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
  engine::RectTransform* group = Place(root, "GoalGroup", {0.0f, -50.0f}, {700.0f, 180.0f});
  popup->goals.goalGroup = group->Object().Handle();
  popup->goals.itemSpacing = 170.0f;

  engine::RectTransform* only = Place(root, "ScoreGoalOnlyItem", {0.0f, -50.0f}, {700.0f, 180.0f});
  AddImage(&only->Object(), "Star", "art/ui/star_on.svg", {-190.0f, 0.0f}, {140.0f, 140.0f});
  AddPlateLabel(&only->Object(), "Reach", "Reach", {90.0f, 40.0f}, {360.0f, 70.0f}, 48.0f, kPurpleEdge);
  popup->goals.scoreGoalOnlyItemText =
      AddPlateLabel(&only->Object(), "Score", "0", {90.0f, -30.0f}, {360.0f, 90.0f}, 72.0f, kPurpleEdge);
  popup->goals.scoreGoalOnlyItem = only->Object().Handle();

  engine::RectTransform* score = Place(root, "ScoreGoalItem", {0.0f, -215.0f}, {700.0f, 80.0f});
  AddImage(&score->Object(), "Star", "art/ui/star_small.svg", {-150.0f, 0.0f}, {64.0f, 64.0f});
  popup->goals.scoreGoalItemText = AddLabel(&score->Object(), "Score", "0", {40.0f, 0.0f}, {300.0f, 80.0f}, 56.0f, kInk);
  popup->goals.scoreGoalItem = score->Object().Handle();
  return root;
}

}  // namespace

void RegisterLevelGoalsPopupTemplate() {
  engine::Templates::Register(std::string(LevelGoalsPopup::kTemplate),
                              [](engine::World&, engine::SceneObject* parent) { return BuildLevelGoalsPopup(parent); });
}

}  // namespace Tessel::Game::Popups
