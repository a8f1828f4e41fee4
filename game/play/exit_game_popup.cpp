/*
 * Runs the popup that asks before a level is left. Confirming takes a life and starts the change
 * to the level map; the close and resume buttons both just close the popup. The leaving_ flag, set
 * by the first confirmation and not cleared here, turns away later taps on all three buttons while
 * the scene changes.
 */
#include "game/play/exit_game_popup.h"

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "game/core/lives_system.h"
#include "game/core/puzzle_match_manager.h"
#include "game/play/play_ui.h"

namespace Tessel::Game::Popups {

void ExitGamePopup::OnExitButtonPressed() {
  // Once only: a second tap during the fade must not cost another life.
  if (leaving_) return;
  leaving_ = true;
  // The life is taken before the scene change starts. With no lives system, or in a world whose
  // level did not load, the cost is skipped but the player still leaves.
  if (auto* root = Common::PuzzleMatchManager::instance;
      root != nullptr && root->livesSystem != nullptr && !Common::LivesSystem::LevelNotLoadedIn(Object().GetWorld())) {
    root->livesSystem->RemoveLife();
  }
  if (Tessel::Core::SceneTransition* t = sceneTransition.Get()) t->PerformTransition();
}

void ExitGamePopup::OnCloseButtonPressed() {
  // Once leaving has begun, the popup is not closed any more and stays up during the scene change.
  if (leaving_) return;
  Close();
}

namespace {

using engine::Vec2;
using namespace PlayUi;

constexpr Vec2 kPanelSize{820.0f, 760.0f};

engine::SceneObject* BuildExitGamePopup(engine::SceneObject* parent) {
  engine::SceneObject* root = MakePopupPanel(parent, "ExitGamePopup", kPanelSize);
  auto* popup = root->AddComponent<ExitGamePopup>();
  engine::Ref<ExitGamePopup> self = popup;
  AddRibbonTitle(root, kPanelSize, "Leave level?");
  Tessel::Core::AnimatedButton* close = AddCloseButton(root, kPanelSize);
  close->onClick.Subscribe([self] {
    if (ExitGamePopup* p = self.Get()) p->OnCloseButtonPressed();
  });

  AddImage(root, "Heart", "art/ui/heart.svg", {0.0f, 110.0f}, {170.0f, 170.0f});
  AddPlateLabel(root, "MinusOne", "-1", {0.0f, 104.0f}, {160.0f, 110.0f}, 64.0f, kRedEdge);
  engine::Text* body = AddLabel(root, "Body", "You will lose a life.", {0.0f, -40.0f}, {700.0f, 90.0f}, 50.0f, kInk);
  body->wrap = true;

  Tessel::Core::AnimatedButton* resume = AddPlateButton(root, "ResumeButton", "art/ui/button_green.svg", "Resume",
                                                        {-190.0f, -230.0f}, {340.0f, 150.0f}, kGreenEdge);
  resume->onClick.Subscribe([self] {
    if (ExitGamePopup* p = self.Get()) p->OnCloseButtonPressed();
  });
  Tessel::Core::AnimatedButton* exit = AddPlateButton(root, "ExitButton", "art/ui/button_red.svg", "Leave",
                                                      {190.0f, -230.0f}, {340.0f, 150.0f}, kRedEdge);
  auto* transition = exit->Object().AddComponent<Tessel::Core::SceneTransition>();
  transition->scene = std::string(kLevelMapScene);
  popup->sceneTransition = transition;
  // The press goes through the popup and not straight to the transition, so that the life is taken
  // first.
  exit->onClick.Subscribe([self] {
    if (ExitGamePopup* p = self.Get()) p->OnExitButtonPressed();
  });
  return root;
}

}  // namespace

void RegisterExitGamePopupTemplate() {
  engine::Templates::Register(std::string(ExitGamePopup::kTemplate),
                              [](engine::World&, engine::SceneObject* parent) { return BuildExitGamePopup(parent); });
}

}  // namespace Tessel::Game::Popups
