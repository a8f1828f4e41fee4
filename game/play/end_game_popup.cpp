/*
 * Fills in and runs the win and lose popups and registers the builders that make their object
 * trees. BuildEndGameBody creates the part both share and wires the replay and map buttons;
 * BuildWinPopup adds stars and sparkles, BuildLosePopup the heart, the lives line and the rain
 * sound. A builder leaves default contents, and the opener then calls the setters for level,
 * score, goals, stars or lives. Replay goes back to the popup's parent scene, while the map button
 * changes the scene directly.
 */
#include "game/play/end_game_popup.h"

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/storage/prefs.h"
#include "game/core/lives_gate.h"
#include "game/core/number_format.h"
#include "game/core/lives_system.h"
#include "game/core/play_sound.h"
#include "game/core/pref_keys.h"
#include "game/core/scene_transition.h"
#include "game/play/exit_game_popup.h"
#include "game/play/game_scene.h"
#include "game/play/play_ui.h"
#include "game/play/ui_effects.h"

namespace Tessel::Game::Popups {

void EndGamePopup::Start() {
  Popup::Start();
  // Any non-zero value shows the boy, zero the girl. Both are built at the same spot, so one has
  // to be switched off.
  const bool isBoy = engine::Prefs::GetInt(Common::PrefKeys::kAvatarSelected) != 0;
  if (engine::SceneObject* g = girl.Get()) g->SetActive(!isBoy);
  if (engine::SceneObject* b = boy.Get()) b->SetActive(isBoy);
}

void EndGamePopup::SetLevel(int levelId) {
  if (engine::Text* t = levelText.Get()) t->text = "Level " + std::to_string(levelId);
}

void EndGamePopup::SetScore(int score) {
  if (engine::Text* t = scoreText.Get()) t->text = std::to_string(score);
}

void EndGamePopup::SetGoals(const std::vector<UI::GoalUiElement*>& inLevelGoalItems) {
  engine::SceneObject* scoreOnly = scoreOnlyReachedText.Get();
  // The score line and the goal list lie at the same place on the panel: without items the line is
  // shown, with items it makes room for the copies.
  if (inLevelGoalItems.empty()) {
    if (scoreOnly != nullptr) scoreOnly->SetActive(true);
    return;
  }
  if (scoreOnly != nullptr) scoreOnly->SetActive(false);
  goalGroup.CopyCompleted(inLevelGoalItems);
}

// Writes the text whether the line is shown or not, since SetGoals decides that; the two can be
// called in either order. The handle is to an object, so the text component is looked up on it.
void EndGamePopup::SetTargetScore(int score) {
  engine::SceneObject* line = scoreOnlyReachedText.Get();
  auto* text = line != nullptr ? line->GetComponent<engine::Text>() : nullptr;
  if (text != nullptr) text->text = "Target score: " + Tessel::Core::FormatN0(score);
}

void EndGamePopup::OnReplayButtonPressed() {
  if (IsClosing()) return;
  Tessel::Core::BaseScene* base = parentScene.Get();
  // Without a life the popup stays open, so the player can still try replay again or go to the
  // map.
  if (base == nullptr || !Tessel::Core::HasLifeToPlay(*base)) return;
  if (auto* scene = dynamic_cast<Scenes::GameScene*>(base)) scene->RestartGame();
  Close();
}

// Works only downwards from the built state, where all three stars are lit: with 2 stars, i = 2
// gets the disabled sprite and effects 4 and 5 are switched off. Calling it again with a higher
// number relights nothing.
void WinPopup::SetStars(int stars) {
  for (int i = 0; i < 3; ++i) {
    if (i < stars) continue;
    if (engine::Image* image = starImages[std::size_t(i)].Get()) image->sprite = disabledStarSprite;
    for (int k = 0; k < 2; ++k) {
      if (engine::SceneObject* fx = starParticles[std::size_t(2 * i + k)].Get()) fx->SetActive(false);
    }
  }
}

void LosePopup::SetLivesLeft(int lives) {
  if (engine::Text* t = lifeLostText.Get()) {
    t->text = "You lost a life: " + Tessel::Core::LivesLeftText(lives);
    if (lives <= 0) t->text = "You lost your last life";
  }
}

void LosePopup::OnDestroy() {
  // Ends the loop that the popup's onOpen handler started, since a looped sound does not run out
  // by itself.
  if (auto* sound = GetComponent<Tessel::Core::PlaySound>()) sound->Stop("Rain");
}

// --- templates -----------------------------------------------------------------------

namespace {

using engine::Vec2;
using namespace PlayUi;

constexpr Vec2 kPanelSize{900.0f, 1240.0f};

// What both end popups show: level, avatar, score, goal list, replay and the
// way to the level map.
template <class T>
T* BuildEndGameBody(engine::SceneObject* root, const char* subtitle, const char* mapLabel, const char* mapPlate,
                    engine::Color mapEdge, float contentTop) {
  // The component is added first so that the parts can be stored in it as they are made. The
  // replay handler keeps a Ref and checks it, so a press after the popup is gone does nothing.
  auto* popup = root->AddComponent<T>();
  engine::Ref<T> self = popup;
  popup->levelText = AddRibbonTitle(root, kPanelSize, "Level");
  // contentTop is the height of the subtitle, and the rows below hang from it: the goals plate
  // sits at contentTop - 450, which is -280 in the win popup (170) and -120 in the lose popup
  // (330). The buttons stay at -500 in both.
  AddLabel(root, "Subtitle", subtitle, {0.0f, contentTop}, {760.0f, 90.0f}, 64.0f, kInk);

  engine::Image* girl =
      AddImage(root, "Girl", "art/ui/avatar_girl.svg", {-260.0f, contentTop - 200.0f}, {220.0f, 220.0f});
  engine::Image* boy = AddImage(root, "Boy", "art/ui/avatar_boy.svg", {-260.0f, contentTop - 200.0f}, {220.0f, 220.0f});
  popup->girl = girl->Object().Handle();
  popup->boy = boy->Object().Handle();

  AddLabel(root, "ScoreLabel", "Score", {90.0f, contentTop - 150.0f}, {400.0f, 70.0f}, 48.0f, kInkSoft);
  popup->scoreText = AddLabel(root, "Score", "0", {90.0f, contentTop - 240.0f}, {440.0f, 110.0f}, 96.0f, kInk);

  AddImage(root, "GoalsPlate", "art/ui/panel_header.svg", {0.0f, contentTop - 450.0f}, {760.0f, 200.0f});
  engine::RectTransform* group = Place(root, "GoalGroup", {0.0f, contentTop - 450.0f}, {700.0f, 170.0f});
  popup->goalGroup.goalGroup = group->Object().Handle();
  popup->goalGroup.itemSpacing = 170.0f;
  engine::Text* scoreOnly = AddPlateLabel(root, "ScoreOnlyReachedText", "Target score", {0.0f, contentTop - 450.0f},
                                          {700.0f, 100.0f}, 56.0f, kPurpleEdge);
  popup->scoreOnlyReachedText = scoreOnly->Object().Handle();

  Tessel::Core::AnimatedButton* replay = AddPlateButton(root, "ReplayButton", "art/ui/button_blue.svg", "Replay",
                                                        {-200.0f, -500.0f}, {360.0f, 150.0f}, kBlueEdge);
  replay->onClick.Subscribe([self] {
    if (T* p = self.Get()) p->OnReplayButtonPressed();
  });
  Tessel::Core::AnimatedButton* map =
      AddPlateButton(root, "MapButton", mapPlate, mapLabel, {200.0f, -500.0f}, {360.0f, 150.0f}, mapEdge);
  // The transition sits on the button's own object and is called directly, so going to the map
  // from here takes no life.
  auto* transition = map->Object().AddComponent<Tessel::Core::SceneTransition>();
  transition->scene = std::string(kLevelMapScene);
  engine::Ref<Tessel::Core::SceneTransition> go = transition;
  map->onClick.Subscribe([go] {
    if (Tessel::Core::SceneTransition* t = go.Get()) t->PerformTransition();
  });
  return popup;
}

engine::SceneObject* BuildWinPopup(engine::SceneObject* parent) {
  engine::SceneObject* root = MakePopupPanel(parent, "WinPopup", kPanelSize);
  // Stars first, so the body's texts draw over their sparkles.
  const Vec2 starAt[] = {{-230.0f, 330.0f}, {0.0f, 380.0f}, {230.0f, 330.0f}};
  const float starSize[] = {190.0f, 230.0f, 190.0f};
  std::array<engine::Ref<engine::Image>, 3> stars;
  std::array<engine::ObjectHandle, 6> sparkles;
  for (int i = 0; i < 3; ++i) {
    for (int k = 0; k < 2; ++k) {
      engine::RectTransform* fx =
          Place(root, "Star" + std::to_string(i + 1) + "Particles" + std::to_string(k + 1), starAt[i], {10.0f, 10.0f});
      auto* sparkle = fx->Object().AddComponent<UI::UiSparkles>();
      // Two effects per star, a wider slow one and a tighter quick one: for a star of 190 the
      // radii are 117.8 and 85.5.
      sparkle->radius = starSize[i] * (k == 0 ? 0.62f : 0.45f);
      sparkle->count = k == 0 ? 6 : 4;
      sparkle->size = k == 0 ? 40.0f : 30.0f;
      sparkle->period = k == 0 ? 1.3f : 0.9f;
      sparkle->color = k == 0 ? engine::Color::White() : engine::Color::FromHex(0xFFF6A8);
      sparkle->Build();
      sparkles[std::size_t(2 * i + k)] = fx->Object().Handle();
    }
    engine::Image* star =
        AddImage(root, "Star" + std::to_string(i + 1), "art/ui/star_on.svg", starAt[i], {starSize[i], starSize[i]});
    AddPulseAnimator(star->Object(), "Pop", 1.2f, 0.3f);
    stars[std::size_t(i)] = star;
  }
  auto* popup =
      BuildEndGameBody<WinPopup>(root, "Level complete!", "Next", "art/ui/button_green.svg", kGreenEdge, 170.0f);
  popup->starImages = stars;
  popup->starParticles = sparkles;
  popup->onOpen.Subscribe([] { PlaySound("Win"); });
  return root;
}

engine::SceneObject* BuildLosePopup(engine::SceneObject* parent) {
  engine::SceneObject* root = MakePopupPanel(parent, "LosePopup", kPanelSize);
  auto* popup =
      BuildEndGameBody<LosePopup>(root, "Level failed", "Map", "art/ui/button_orange.svg", kOrangeEdge, 330.0f);
  AddImage(root, "Heart", "art/ui/heart_empty.svg", {-250.0f, 440.0f}, {80.0f, 80.0f});
  engine::Text* lost =
      AddLabel(root, "LifeLost", "You lost a life", {100.0f, 440.0f}, {600.0f, 70.0f}, 42.0f, kInkSoft);
  lost->alignment = engine::TextAlign::Left;
  popup->lifeLostText = lost;
  // On the root, beside the popup component, because LosePopup::OnDestroy looks for it on its own
  // object to stop the rain.
  auto* sound = root->AddComponent<Tessel::Core::PlaySound>();
  engine::Ref<Tessel::Core::PlaySound> rain = sound;
  popup->onOpen.Subscribe([rain] {
    if (Tessel::Core::PlaySound* s = rain.Get()) s->PlayLooped("Rain");
  });
  return root;
}

}  // namespace

// Has to run before either popup is opened by its template name; registering only stores the
// builder functions.
void RegisterEndGamePopupTemplates() {
  engine::Templates::Register(std::string(WinPopup::kTemplate),
                              [](engine::World&, engine::SceneObject* parent) { return BuildWinPopup(parent); });
  engine::Templates::Register(std::string(LosePopup::kTemplate),
                              [](engine::World&, engine::SceneObject* parent) { return BuildLosePopup(parent); });
}

}  // namespace Tessel::Game::Popups
