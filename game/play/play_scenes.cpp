#include "game/play/play_scenes.h"

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/tween.h"
#include "engine/core/world.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "game/play/board_popups.h"
#include "game/board/board_templates.h"
#include "game/play/booster_bar.h"
#include "game/board/game_board.h"
#include "game/board/tile_pool.h"
#include "game/core/object_pool.h"
#include "game/core/puzzle_match_manager.h"
#include "game/core/scene_basics.h"
#include "game/core/sound_templates.h"
#include "game/core/alert_popup.h"
#include "game/play/end_game_popup.h"
#include "game/play/exit_game_popup.h"
#include "game/play/game_scene.h"
#include "game/play/game_ui.h"
#include "game/play/goal_ui_element.h"
#include "game/play/in_game_settings_popup.h"
#include "game/play/level_goals_popup.h"
#include "game/play/no_moves_or_time_popup.h"
#include "game/play/play_ui.h"
#include "game/play/settings_button.h"
#include "game/play/slot_machine_scene_links.h"
#include "game/play/start_game_popup.h"
#include "game/services/safe_area.h"
#include "game/slotmachine/slot_machine_manager.h"
#include "game/slotmachine/slot_machine_template.h"
#include "game/slotmachine/spins_manager.h"
#include "game/tutorial/tutorial_scene.h"
#include "game/tutorial/tutorial_manager.h"

namespace Tessel::Game::Scenes {

namespace {

using engine::RectTransform;
using engine::SceneObject;
using engine::Vec2;
using namespace PlayUi;

constexpr int kLevelTweenCapacity = 1024;

// Canvas units of the display's bands (1080 wide).
constexpr float kTopBarHeight = 230.0f;
constexpr float kScoreRowHeight = 150.0f;
constexpr float kBottomBarHeight = 210.0f;

// The bars' backgrounds, full width: the top one reaches up over whatever the
// safe area leaves above it, the bottom one is the top one's art upside down.
void BuildBarBackgrounds(SceneObject* safe, UI::GameUi* ui) {
  AddTopBar(safe, kTopBarHeight);

  // Grows downwards over the area below the safe area.
  RectTransform* bottom = Anchor(Place(safe, "BottomBar", {}, {}), {0.0f, 0.0f}, {1.0f, 0.0f}, {0.5f, 1.0f},
                                 {0.0f, kBottomBarHeight}, {0.0f, kBottomBarHeight});
  ui->bottomBarBackgroundRectTransform = bottom;
  RectTransform* bottomArt = Place(&bottom->Object(), "Background", {}, {});
  bottomArt->Stretch();
  bottomArt->Object().SetLocalRotation(180.0f);
  bottomArt->Object().AddComponent<engine::Image>()->sprite = "art/ui/topbar.svg";
}

// On the top bar: the limit at the left, the goals in the middle, pause at the right.
void BuildTopBar(SceneObject* content, UI::GameUi* ui, GameScene* scene) {
  RectTransform* bar = Anchor(Place(content, "TopBarContent", {}, {}), {0.0f, 1.0f}, {1.0f, 1.0f}, {0.5f, 1.0f}, {},
                              {0.0f, kTopBarHeight});
  SceneObject* top = &bar->Object();

  // The limit.
  engine::Image* limitPlate = AddImage(top, "LimitPanel", "art/ui/goal_bg.svg", {}, {});
  Anchor(limitPlate->GetRectTransform(), {0.0f, 1.0f}, {0.0f, 1.0f}, {0.5f, 0.5f}, {135.0f, -108.0f}, {210.0f, 190.0f});
  ui->limitTitleText =
      AddLabel(&limitPlate->Object(), "LimitTitle", "Moves", {0.0f, 55.0f}, {200.0f, 56.0f}, 40.0f, kInk);
  // Drawn at 36 %, so the time's 200 fits the plate as "mm:ss".
  engine::Text* limit = AddPlateLabel(&limitPlate->Object(), "Limit", "0", {0.0f, -22.0f}, {560.0f, 300.0f},
                                      ui->movesFontSize, kPurpleEdge);
  limit->outlineWidth = 12.0f;
  limit->Object().SetLocalScale(0.36f);
  ui->limitText = limit;

  // The goals, between the limit and the pause button.
  engine::Image* goalsPlate = AddImage(top, "GoalsPanel", "art/ui/goal_bg.svg", {}, {});
  RectTransform* goalsRect =
      Anchor(goalsPlate->GetRectTransform(), {0.0f, 1.0f}, {1.0f, 1.0f}, {0.5f, 0.5f}, {0.0f, -108.0f}, {0.0f, 190.0f});
  goalsRect->SetOffsetMin({255.0f, goalsRect->OffsetMin().y});
  goalsRect->SetOffsetMax({-175.0f, goalsRect->OffsetMax().y});
  SceneObject* goals = &goalsPlate->Object();
  ui->goalGroup = Place(goals, "GoalGroup", {0.0f, 0.0f}, {540.0f, 170.0f})->Object().Handle();
  RectTransform* only = Place(goals, "ScoreGoalOnlyItem", {0.0f, 0.0f}, {540.0f, 170.0f});
  AddImage(&only->Object(), "Star", "art/ui/star_on.svg", {-170.0f, 0.0f}, {120.0f, 120.0f});
  AddLabel(&only->Object(), "Reach", "Reach", {60.0f, 36.0f}, {320.0f, 56.0f}, 42.0f, kInkSoft);
  ui->scoreGoalOnlyItemText = AddLabel(&only->Object(), "Score", "0", {60.0f, -26.0f}, {320.0f, 80.0f}, 68.0f, kInk);
  ui->scoreGoalOnlyItem = only->Object().Handle();
  // Beside other goals the score goal is a tag under the goal panel.
  RectTransform* tag = Place(goals, "ScoreGoalItem", {0.0f, -100.0f}, {220.0f, 50.0f});
  tag->Object().AddComponent<engine::Image>()->sprite = "art/ui/panel_header.svg";
  AddImage(&tag->Object(), "Star", "art/ui/star_small.svg", {-75.0f, 2.0f}, {40.0f, 40.0f});
  ui->scoreGoalItemText =
      AddPlateLabel(&tag->Object(), "Score", "0", {20.0f, 2.0f}, {160.0f, 46.0f}, 34.0f, kPurpleEdge);
  ui->scoreGoalItem = tag->Object().Handle();

  // Pause.
  Tessel::Core::AnimatedButton* pause = AddButton(top, "PauseButton", "art/ui/button_round.svg", {}, {});
  Anchor(pause->GetComponent<RectTransform>(), {1.0f, 1.0f}, {1.0f, 1.0f}, {0.5f, 0.5f}, {-88.0f, -105.0f},
         {130.0f, 130.0f});
  AddImage(&pause->Object(), "Glyph", "art/ui/pause.svg", {0.0f, 4.0f}, {70.0f, 70.0f});
  engine::Ref<GameScene> self = scene;
  pause->onClick.Subscribe([self] {
    if (GameScene* s = self.Get()) s->OnPauseButtonPressed();
  });
}

// The score row: the avatar at the left, the star progress bar, the score at the right.
// Returns the row's group, which fades while the slot machine covers it.
engine::CanvasGroup* BuildScoreRow(SceneObject* content, UI::GameUi* ui) {
  RectTransform* row = Anchor(Place(content, "ScoreRow", {}, {}), {0.0f, 1.0f}, {1.0f, 1.0f}, {0.5f, 1.0f},
                              {0.0f, -kTopBarHeight}, {0.0f, kScoreRowHeight});
  SceneObject* r = &row->Object();
  auto* bar = r->AddComponent<UI::ProgressBar>();

  for (const bool girl : {true, false}) {
    engine::Image* avatar =
        AddImage(r, girl ? "Girl" : "Boy", girl ? "art/ui/avatar_girl.svg" : "art/ui/avatar_boy.svg", {}, {});
    Anchor(avatar->GetRectTransform(), {0.0f, 0.5f}, {0.0f, 0.5f}, {0.5f, 0.5f}, {95.0f, -10.0f}, {150.0f, 150.0f});
    AddPulseAnimator(avatar->Object(), "Happy", 1.2f, 0.5f);
    auto* animator = avatar->GetComponent<engine::Animator>();
    (girl ? bar->girlAvatar : bar->boyAvatar) = avatar->Object().Handle();
    (girl ? bar->girlAnimator : bar->boyAnimator) = animator;
  }

  // The bar runs from the avatar to the score, its pivot at its left end.
  auto stretchBar = [](RectTransform* rt) {
    Anchor(rt, {0.0f, 0.5f}, {1.0f, 0.5f}, {0.0f, 0.5f}, {0.0f, -20.0f}, {0.0f, 60.0f});
    rt->SetOffsetMin({195.0f, rt->OffsetMin().y});
    rt->SetOffsetMax({-255.0f, rt->OffsetMax().y});
  };
  stretchBar(AddImage(r, "ProgressBackground", "art/ui/progress_bg.svg", {}, {})->GetRectTransform());
  engine::Image* fill = AddImage(r, "ProgressFill", "art/ui/progress_fill.svg", {}, {});
  stretchBar(fill->GetRectTransform());
  fill->type = engine::Image::Type::Filled;
  fill->fillAmount = 0.0f;
  bar->progressBarImage = fill;
  engine::Ref<UI::ProgressStar>* stars[] = {&bar->star1Image, &bar->star2Image, &bar->star3Image};
  for (int i = 0; i < 3; ++i) {
    engine::Image* image = AddImage(r, "Star" + std::to_string(i + 1), "art/ui/star_off.svg", {}, {76.0f, 76.0f});
    AddPulseAnimator(image->Object(), "Pop", 1.45f, 0.35f);
    auto* star = image->Object().AddComponent<UI::ProgressStar>();
    star->image = image;
    star->animator = image->GetComponent<engine::Animator>();
    *stars[i] = star;
  }
  ui->progressBar = bar;

  for (engine::Text* label : {AddPlateLabel(r, "ScoreLabel", "Score", {}, {}, 36.0f, kPurpleEdge),
                              AddPlateLabel(r, "Score", "0", {}, {}, 60.0f, kPurpleEdge)}) {
    const bool title = label->fontSize < 40.0f;
    Anchor(label->GetRectTransform(), {1.0f, 0.5f}, {1.0f, 0.5f}, {0.5f, 0.5f}, {-125.0f, title ? 22.0f : -28.0f},
           {title ? 240.0f : 280.0f, title ? 50.0f : 70.0f});
    if (!title) ui->scoreText = label;
  }
  return r->AddComponent<engine::CanvasGroup>();
}

// Where the booster buttons go: four slots across the bottom bar.
SceneObject* BuildBoosterSlots(SceneObject* content) {
  RectTransform* boosters = Anchor(Place(content, "BoosterBar", {}, {}), {0.5f, 0.0f}, {0.5f, 0.0f}, {0.5f, 0.5f},
                                   {0.0f, kBottomBarHeight * 0.5f}, {1000.0f, kBottomBarHeight});
  for (int i = 0; i < 4; ++i) {
    Place(&boosters->Object(), "Slot" + std::to_string(i + 1), {-375.0f + 250.0f * float(i), 0.0f}, {180.0f, 180.0f});
  }
  return &boosters->Object();
}

// The booster mode's overlay: the top and bottom of the display darken under
// the prompt, so only the board stays bright.
void BuildBoosterOverlay(SceneObject* safe, GameScene* scene) {
  RectTransform* overlay = Place(safe, "IngameBoosterPanel", {0.0f, 0.0f}, {0.0f, 0.0f});
  overlay->Stretch();
  auto* group = overlay->Object().AddComponent<engine::CanvasGroup>();
  group->alpha = 0.0f;
  group->blocksRaycasts = false;
  scene->ingameBoosterPanel = group;
  const engine::Color dark{0.0f, 0.0f, 0.0f, 0.62f};
  RectTransform* top =
      Place(&overlay->Object(), "Top", {0.0f, 600.0f}, {0.0f, kTopBarHeight + kScoreRowHeight + 600.0f});
  top->anchorMin = {0.0f, 1.0f};
  top->anchorMax = {1.0f, 1.0f};
  top->pivot = {0.5f, 1.0f};
  top->Object().AddComponent<engine::Image>()->color = dark;
  RectTransform* bottom =
      Place(&overlay->Object(), "Bottom", {0.0f, kBottomBarHeight}, {0.0f, kBottomBarHeight + 600.0f});
  bottom->anchorMin = {0.0f, 0.0f};
  bottom->anchorMax = {1.0f, 0.0f};
  bottom->pivot = {0.5f, 1.0f};
  bottom->Object().AddComponent<engine::Image>()->color = dark;
  // Between the two, beside the board; sized to it when the mode starts.
  for (const bool leftSide : {true, false}) {
    RectTransform* side = Place(&overlay->Object(), leftSide ? "Left" : "Right", {}, {});
    side->anchorMin = {leftSide ? 0.0f : 1.0f, 0.0f};
    side->anchorMax = {leftSide ? 0.0f : 1.0f, 1.0f};
    side->SetOffsetMin({leftSide ? -600.0f : 0.0f, kBottomBarHeight});
    side->SetOffsetMax({leftSide ? 0.0f : 600.0f, -(kTopBarHeight + kScoreRowHeight)});
    side->Object().AddComponent<engine::Image>()->color = dark;
  }

  engine::Text* prompt =
      AddPlateLabel(safe, "IngameBoosterText", "", {0.0f, 0.0f}, {1000.0f, 120.0f}, 56.0f, kPurpleEdge);
  RectTransform* promptRect = prompt->GetRectTransform();
  promptRect->anchorMin = promptRect->anchorMax = {0.5f, 1.0f};
  promptRect->anchoredPosition = {0.0f, -(kTopBarHeight + kScoreRowHeight * 0.5f)};
  auto* promptGroup = prompt->Object().AddComponent<engine::CanvasGroup>();
  promptGroup->alpha = 0.0f;
  promptGroup->blocksRaycasts = false;
  scene->ingameBoosterText = prompt;
}

// The slot machine, on the popups' canvas so popups open over it, joined to
// the scene and the board through SlotMachineSceneLinks. Null without one.
SlotMachine::SlotMachineManager* BuildSlotMachine(engine::Canvas* popups, GameScene* scene, Common::GameBoard* board,
                                                  SceneObject* tiles, SceneObject* effects,
                                                  engine::CanvasGroup* scoreRow) {
  SceneObject* machine = engine::Templates::Instantiate(SlotMachine::kSlotMachineTemplate, &popups->Object());
  auto* manager = machine != nullptr ? machine->GetComponent<SlotMachine::SlotMachineManager>() : nullptr;
  if (manager == nullptr) {
    engine::LogError("GameScene: no slot machine template; the level plays without it");
    return nullptr;
  }
  auto* links = scene->Object().AddComponent<SlotMachineSceneLinks>();
  links->scene = scene;
  links->manager = manager;
  links->coveredDisplay = scoreRow;
  // The open tab hangs just under the score row, tucked a little into it.
  manager->openButtonTop = kTopBarHeight + kScoreRowHeight - 10.0f;
  manager->tilePool = tiles != nullptr ? tiles->GetComponent<Common::TilePool>() : nullptr;
  manager->fxPool = effects != nullptr ? effects->GetComponent<Common::FxPool>() : nullptr;
  manager->gameScene = links;
  manager->analytics = links;
  if (SlotMachine::Spins::SpinsManager* spins = manager->spinsManager.Get()) spins->baseScene = scene;
  board->slotMachineManager = manager;
  scene->slotMachineManager = links;
  return manager;
}

void BuildGameScene(engine::World& world) {
  // Room for the busiest cascade with the reels spinning, so play makes no more.
  engine::Tweens::SetCapacity(kLevelTweenCapacity);
  Tessel::Core::BuildSceneBasics(world, engine::Color::FromHex(0x2a1450));

  auto* background = world.CreateObject("Background")->AddComponent<engine::SpriteRenderer>();
  background->sprite = "art/map/background_3.svg";
  background->sortingLayerName = "Background";
  background->color = engine::Color(0.78f, 0.74f, 0.86f, 1.0f);  // a little dimmer, so the board stands out

  SceneObject* boardObject = world.CreateObject("GameBoard");
  auto* board = boardObject->AddComponent<Common::GameBoard>();
  // Pools a driver of many plays parked are lent again instead of built.
  SceneObject* tiles = Tessel::Core::InstantiatePools(Common::BoardTemplates::kTilePool, boardObject);
  SceneObject* effects = Tessel::Core::InstantiatePools(Common::BoardTemplates::kFxPool, boardObject);
  SceneObject* centre = world.CreateObject("BoardCenter");

  // The in-level display.
  engine::Canvas* hud = engine::CreateCanvas("GameUICanvas", 0);
  RectTransform* safe = Place(&hud->Object(), "SafeArea", {0.0f, 0.0f}, {0.0f, 0.0f});
  safe->Stretch();
  auto* safeArea = safe->Object().AddComponent<::Game::SafeArea>();
  auto* ui = safe->Object().AddComponent<UI::GameUi>();
  ui->safeArea = safeArea;
  RectTransform* playArea = Place(&safe->Object(), "PlayArea", {0.0f, 0.0f}, {0.0f, 0.0f});
  playArea->Stretch();
  playArea->SetOffsetMin({0.0f, kBottomBarHeight});
  playArea->SetOffsetMax({0.0f, -(kTopBarHeight + kScoreRowHeight)});

  engine::Canvas* popups = engine::CreateCanvas("Canvas", 10);

  SceneObject* sceneObject = world.CreateObject(std::string(kGameScene));
  auto* scene = sceneObject->AddComponent<GameScene>();
  auto* links = sceneObject->AddComponent<GameSceneLinks>();
  links->scene = scene;

  BuildBarBackgrounds(&safe->Object(), ui);
  // What sits on the bars keeps to a phone's width on wide screens.
  RectTransform* content = Place(&safe->Object(), "Content", {}, {});
  content->Stretch();
  ui->contentArea = content;
  engine::CanvasGroup* scoreRow = BuildScoreRow(&content->Object(), ui);
  SceneObject* boosterSlots = BuildBoosterSlots(&content->Object());
  BuildTopBar(&content->Object(), ui, scene);
  BuildBoosterOverlay(&safe->Object(), scene);

  scene->canvas = popups;
  scene->gameBoard = board;
  scene->gameUi = ui;
  scene->fxPool = effects != nullptr ? effects->GetComponent<Common::FxPool>() : nullptr;
  scene->playArea = playArea;
  scene->background = background;

  board->gameScene = links;
  board->gameUi = ui;
  board->tilePool = tiles != nullptr ? tiles->GetComponent<Common::TilePool>() : nullptr;
  board->fxPool = scene->fxPool;
  board->boardCenter = centre->Handle();
  // The booster buttons, once the board knows its scene.
  Common::BoosterBar* boosterBar = Common::BuildBoosterBar(boosterSlots, board);

  SlotMachine::SlotMachineManager* machine = BuildSlotMachine(popups, scene, board, tiles, effects, scoreRow);
  if (machine != nullptr) machine->safeArea = safeArea;

  // Level 1's first play: over the machine, under the settings menu's popup.
  Common::BuyBoosterButton* lollipop = boosterBar->Button(Common::BoosterType::Lollipop);
  Tutorial::TutorialManager* tutorial =
      Tutorial::BuildTutorial({.canvas = popups,
                               .board = board,
                               .machine = machine,
                               .topBar = safe->Object().Find("TopBar")->GetComponent<RectTransform>(),
                               .boosterButton = lollipop != nullptr ? &lollipop->Object() : nullptr,
                               .bottomBarHeight = kBottomBarHeight,
                               .levelOver = [ref = engine::Ref<GameScene>(scene)] {
                                 const GameScene* s = ref.Get();
                                 return s != nullptr && s->gameFinished;
                               }});
  scene->backKeyHeld = [ref = engine::Ref<Tutorial::TutorialManager>(tutorial)] {
    const Tutorial::TutorialManager* t = ref.Get();
    return t != nullptr && t->Running();
  };

  // The in-level settings menu, after the machine so that, open, it covers it.
  // Its gear keeps to the safe area's edge: on a wide screen the board, framed
  // by height, leaves room at the sides, not below the score row.
  ::Game::SettingsButton* menu = ::Game::BuildSettingsButton(&popups->Object(), safe);
  menu->_gameBoard = board;
  menu->_slotMachineManager = machine;
}

}  // namespace

void RegisterPlayTemplates() {
  UI::RegisterGoalUiElementTemplate();
  Popups::RegisterLevelGoalsPopupTemplate();
  Popups::RegisterNoMovesOrTimePopupTemplate();
  Popups::RegisterEndGamePopupTemplates();
  Popups::RegisterInGameSettingsPopupTemplate();
  Popups::RegisterExitGamePopupTemplate();
  Popups::RegisterAlertPopupTemplate();
  Popups::RegisterStartGamePopupTemplate();
}

void RegisterPlayScenes() {
  Common::RegisterCoreTemplates();
  Tessel::Core::RegisterSoundTemplates();
  Common::BoardTemplates::Register();
  Popups::RegisterBoardPopupTemplates();
  RegisterPlayTemplates();
  SlotMachine::RegisterSlotMachineTemplates();
  engine::Scenes::Register(std::string(kGameScene), BuildGameScene);
}

}  // namespace Tessel::Game::Scenes
