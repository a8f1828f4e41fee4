/*
 * Builds the level map scene in code and registers it, along with the home scene and the templates
 * the map needs. The registration functions at the end pass the level builder to the engine under
 * the scene's name. When it runs, it loads the map data, creates the LevelScene controller and
 * lays out regions, decorations, level buttons, curtains and labels inside one scrolled content
 * box, with the bars and round buttons in a separate box above it. The small helpers before it
 * make single pieces and shared animators. While building, it stores references to the pieces in
 * the controller, the bars and the label handler, which work on them afterwards.
 */
#include "game/map/map_scenes.h"

#include <string>
#include <vector>

#include "engine/anim/animation_clip.h"
#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/scroll_rect.h"
#include "game/core/scene_basics.h"
#include "game/map/buy_bars.h"
#include "game/map/daily_bonus_popup.h"
#include "game/map/home_scene.h"
#include "game/map/level_avatar.h"
#include "game/map/level_button.h"
#include "game/map/level_map_data.h"
#include "game/map/level_scene.h"
#include "game/map/map_templates.h"
#include "game/map/on_screen.h"
#include "game/map/quit_game_popup.h"
#include "game/map/settings_popup.h"
#include "game/map/spin_wheel_popup.h"
#include "game/map/story_popups.h"
#include "game/map/ui_build.h"
#include "game/map/welcome_offer_popup.h"
#include "game/play/play_scenes.h"
#include "game/services/safe_area.h"

namespace Tessel::Game::Scenes {

namespace {

using engine::RectTransform;
using engine::SceneObject;
using engine::Vec2;
using namespace MapUi;

// Canvas units. The bar's contents are placed from its centre line, so they stay vertically
// centred if this changes.
constexpr float kTopBarHeight = 190.0f;

// A box placed by its centre in map units (x from the left edge, y up from the bottom).
RectTransform* OnMap(RectTransform* rt, float x, float y) {
  // Both anchors go to the parent's lower left corner, so the coordinates are map units only when
  // the parent covers the whole map. The size is left alone: callers set it before or after this
  // call.
  rt->anchorMin = rt->anchorMax = {0.0f, 0.0f};
  rt->pivot = {0.5f, 0.5f};
  rt->anchoredPosition = {x, y};
  return rt;
}

// Bool "Open": the clouds drift apart and thin out; set back, they gather again.
engine::AnimatorControllerRef CurtainAnimator() {
  // Built on the first call and shared by all curtains; each curtain's own Animator holds its own
  // "Open" value. There are two shut states: "Closed" has no clip and can only be left, while
  // "Close" plays the gathering. A reopened curtain therefore goes from "Close" to "Open".
  static const engine::AnimatorControllerRef controller = [] {
    engine::AnimatorBuilder b;
    b.Bool("Open");
    b.State("Closed");
    b.State("Open", engine::ClipBuilder()
                        .Alpha({{0.0f, 1.0f}, {0.9f, 0.0f, engine::Ease::InQuad}})
                        .Scale({{0.0f, 1.0f}, {0.9f, 1.25f, engine::Ease::OutQuad}})
                        .Build());
    // The first keys repeat the last ones of "Open" (alpha 0, scale 1.25), so the clouds gather
    // from where they stopped without a jump. Keep the two clips in step when changing either.
    // Gathering takes 0.7 seconds against 0.9 for parting.
    b.State("Close", engine::ClipBuilder()
                         .Alpha({{0.0f, 0.0f}, {0.7f, 1.0f, engine::Ease::OutQuad}})
                         .Scale({{0.0f, 1.25f}, {0.7f, 1.0f, engine::Ease::OutQuad}})
                         .Build());
    b.Transition("Closed", "Open").WhenBool("Open", true);
    b.Transition("Close", "Open").WhenBool("Open", true);
    b.Transition("Open", "Close").WhenBool("Open", false);
    return b.Build();
  }();
  return controller;
}

// A glow breathes: 12 % larger and back every two seconds.
std::vector<engine::Keyframe> Breath() {
  // Four breaths are written out to fill eight seconds, the time of the full turn that
  // BreathingAnimator may add to the same clip, so both motions end together. The last key equals
  // the first, so the loop shows no jump.
  return {{0.0f, 1.0f},
          {1.0f, 1.12f, engine::Ease::InOutSine},
          {2.0f, 1.0f, engine::Ease::InOutSine},
          {3.0f, 1.12f, engine::Ease::InOutSine},
          {4.0f, 1.0f, engine::Ease::InOutSine},
          {5.0f, 1.12f, engine::Ease::InOutSine},
          {6.0f, 1.0f, engine::Ease::InOutSine},
          {7.0f, 1.12f, engine::Ease::InOutSine},
          {8.0f, 1.0f, engine::Ease::InOutSine}};
}

// A glow that breathes in a loop; a label's also turns once in eight seconds.
engine::AnimatorControllerRef BreathingAnimator(const char* state, bool turning) {
  // A turn of -360 degrees ends in the orientation it began with, so the looped rotation runs on
  // smoothly. Both scale axes take the same keys, which keeps the glow's proportions.
  engine::ClipBuilder clip;
  if (turning) clip.Rotation({{0.0f, 0.0f}, {8.0f, -360.0f}});
  clip.Track(engine::AnimProperty::ScaleX, Breath()).Track(engine::AnimProperty::ScaleY, Breath()).Loop();
  engine::AnimatorBuilder b;
  b.State(state, clip.Build());
  return b.Build();
}

engine::AnimatorControllerRef ShineAnimator() {
  // One controller, built on first use, serves all label glows; BreathAnimator does the same for
  // the glows of the level buttons.
  static const engine::AnimatorControllerRef controller = BreathingAnimator("Shine", true);
  return controller;
}

engine::AnimatorControllerRef BreathAnimator() {
  static const engine::AnimatorControllerRef controller = BreathingAnimator("Breathe", false);
  return controller;
}

// Creates one button at its map position and fills in the references its LevelButton works with.
// Children are created from back to front: shine, button face, stars. The root stays a plain 150
// by 150 box, so the shine and stars can reach beyond the face.
void BuildLevelButton(SceneObject* content, const Common::MapButton& entry) {
  RectTransform* rt = OnMap(engine::CreateUiObject("Level" + std::to_string(entry.level), content), entry.x, entry.y);
  rt->sizeDelta = {150.0f, 150.0f};
  SceneObject* root = &rt->Object();
  auto* button = root->AddComponent<UI::LevelButton>();
  button->numLevel = entry.level;

  // The current level's shine: rays turning once in eight seconds under a glow
  // that breathes, in two layers, so that each moves in a way that is cheap to draw.
  SceneObject* shine = &Place(root, "Shine", {0.0f, 0.0f}, {250.0f, 250.0f})->Object();
  engine::Image* rays = AddImage(shine, "Rays", "art/map/shine_rays.svg", {0.0f, 0.0f}, {250.0f, 250.0f});
  // The shine is 250 units wide around a 150 unit button. If its layers took part in hit testing,
  // they would catch presses up to 50 units outside the button's edge.
  rays->raycastTarget = false;
  auto* turn = rays->Object().AddComponent<UI::TurnOnScreen>();
  turn->degreesPerSecond = -45.0f;
  // 360 / 12 = 30 degrees, after which the rays look the same again. The value belongs to the
  // drawing: art with another number of rays needs another period. At 45 degrees per second a full
  // turn takes 360 / 45 = 8 seconds.
  turn->period = 30.0f;  // twelve rays
  engine::Image* glow = AddImage(shine, "Glow", "art/map/shine_glow.svg", {0.0f, 0.0f}, {250.0f, 250.0f});
  glow->raycastTarget = false;
  glow->Object().AddComponent<engine::Animator>()->controller = BreathAnimator();
  glow->Object().AddComponent<UI::OnScreenAnimator>();
  // This is the parent of rays and glow, so switching this one object affects both layers.
  button->shineAnimation = shine->Handle();

  Tessel::Core::AnimatedButton* press =
      AddButton(root, "Button", "art/map/level_locked.svg", {0.0f, 0.0f}, {150.0f, 150.0f});
  button->buttonImage = press->GetComponent<engine::Image>();
  Bind(press, button, &UI::LevelButton::OnButtonPressed);
  // Both numbers share the same spot and start empty; the level is passed on only through
  // numLevel.
  button->numLevelTextBlue =
      AddPlateLabel(&press->Object(), "NumberBlue", "", {0.0f, 2.0f}, {140.0f, 80.0f}, 58.0f, kBlueEdge);
  button->numLevelTextPink = AddPlateLabel(&press->Object(), "NumberPink", "", {0.0f, 2.0f}, {140.0f, 80.0f}, 54.0f,
                                           engine::Color::FromHex(0xb0306a));

  const Vec2 starAt[] = {{-46.0f, -70.0f}, {0.0f, -82.0f}, {46.0f, -70.0f}};
  // Pointers to the button's three handle fields let the loop fill them in, from left to right in
  // the order of starAt. The outer stars are centred at -70 and are 54 high, so they span -97 to
  // -43 and straddle the face's lower edge at -75.
  engine::ObjectHandle* stars[] = {&button->star1, &button->star2, &button->star3};
  for (int i = 0; i < 3; ++i) {
    engine::Image* star =
        AddImage(root, "Star" + std::to_string(i + 1), "art/ui/star_off.svg", starAt[i], {54.0f, 54.0f});
    *stars[i] = star->Object().Handle();
  }
}

// A curtain over a region: a soft haze with banks of cloud across it.
engine::Animator* BuildCurtain(SceneObject* content, int index, float bottom, float height, float width) {
  // The curtain is positioned by its centre, while callers pass the region's lower edge, hence the
  // half height added here.
  RectTransform* rt = OnMap(engine::CreateUiObject("CloudCurtain" + std::to_string(index + 1), content), width * 0.5f,
                            bottom + height * 0.5f);
  rt->sizeDelta = {width, height};
  SceneObject* root = &rt->Object();
  // The group gives the curtain a single alpha, so the clips can fade haze and clouds together.
  root->AddComponent<engine::CanvasGroup>();
  engine::Image* haze = AddImage(root, "Haze", "", {0.0f, 0.0f}, {width, height});
  haze->color = engine::Color(0.93f, 0.92f, 1.0f, 0.78f);
  const int rows = 6;
  for (int r = 0; r < rows; ++r) {
    // Spreads the rows evenly from 120 units above the lower edge to 120 below the upper one. With
    // a height of 1440 they lie at -600, -360, -120, 120, 360 and 600. Dividing by rows - 1 puts
    // the last row exactly at the top, so rows must be at least 2. Clouds are 540 high, so the
    // outer rows reach 150 units past the region and hide its border.
    const float y = -height * 0.5f + 120.0f + (height - 240.0f) * float(r) / float(rows - 1);
    // Both clouds of a row move the same way, alternating by row, so the banks don't line up in
    // columns. Their centres stay half the width apart: at a width of 1080 that is 540, so the 700
    // wide clouds overlap by 160.
    const float shift = (r % 2 == 0) ? -40.0f : 40.0f;
    AddImage(root, "CloudLeft" + std::to_string(r + 1), "art/map/cloud_left.svg", {-width * 0.25f + shift, y},
             {700.0f, 540.0f});
    AddImage(root, "CloudRight" + std::to_string(r + 1), "art/map/cloud_right.svg", {width * 0.25f + shift, y},
             {700.0f, 540.0f});
  }
  auto* animator = root->AddComponent<engine::Animator>();
  animator->controller = CurtainAnimator();
  return animator;
}

// Creation order is stacking order: regions at the back, then decorations, level buttons,
// curtains, labels, and last the bars. Moving a block changes what covers what.
void BuildLevelSceneObjects(engine::World& world) {
  Tessel::Core::BuildSceneBasics(world, engine::Color::FromHex(0x7ed35c));

  engine::Canvas* canvas = engine::CreateCanvas("Canvas", 0);
  SceneObject* sceneObject = world.CreateObject(std::string(kLevelScene));
  auto* scene = sceneObject->AddComponent<LevelScene>();
  scene->canvas = canvas;

  const std::optional<Common::LevelMapData> loaded = Common::LoadLevelMapData();
  Common::LevelMapData map = loaded.value_or(Common::LevelMapData{});
  // With this single region both curtain loops below stop on their first pass, and the
  // controller's curtain and label slots stay empty.
  if (!loaded) map.regions.push_back({});  // an empty meadow, so the scene still opens

  // The scrolled map.
  RectTransform* view = Place(&canvas->Object(), "Map", {}, {});
  view->Stretch();
  view->Object().AddComponent<engine::RectMask>();
  auto* scroll = view->Object().AddComponent<engine::ScrollRect>();
  scroll->horizontal = false;
  scroll->movementType = engine::ScrollRect::MovementType::Elastic;
  // The pivot is the middle of the map's lower edge, hung 960 units below the view's centre, so a
  // view 1920 units tall opens at the very bottom of the map. Scrolling to higher levels moves the
  // content down, making its y more negative.
  RectTransform* content = Anchor(Place(&view->Object(), "ScrollView", {}, {}), {0.5f, 0.5f}, {0.5f, 0.5f},
                                  {0.5f, 0.0f}, {0.0f, -960.0f}, {map.width, map.Height()});
  scroll->content = content;
  scene->scrollRect = scroll;
  scene->scrollView = content;
  // The value from the map data replaces the default in LevelScene. It is a position of the
  // content, not a height on the map, which is why it runs negative for places further up.
  scene->_storyScrollviewMapUpPos = {0.0f, map.storyScrollTo};
  SceneObject* c = &content->Object();

  for (std::size_t i = 0; i < map.regions.size(); ++i) {
    const Common::MapRegion& region = map.regions[i];
    // Regions stack upwards from the bottom. With a region height of 1000, the first is centred at
    // 500 and the second at 1500.
    RectTransform* bg = OnMap(Place(c, "Region" + std::to_string(i + 1), {}, {map.width, map.regionHeight}),
                              map.width * 0.5f, map.regionHeight * (float(i) + 0.5f));
    auto* image = bg->Object().AddComponent<engine::Image>();
    image->sprite = region.background;
    image->color = engine::Color(region.tint[0], region.tint[1], region.tint[2], 1.0f);  // the map is dragged by it
  }
  SceneObject* decorations = &Place(c, "Decorations", {}, {})->Object();
  // Stretched to the content's full size, so that this box's lower left corner is the map's and
  // OnMap coordinates hold inside it. The button container below needs the same.
  decorations->GetComponent<RectTransform>()->Stretch();
  for (const Common::MapDecoration& d : map.decorations) {
    engine::Image* image = AddImage(decorations, "Decoration", d.sprite, {}, {d.width, d.height});
    OnMap(image->GetRectTransform(), d.x, d.y);
    image->Object().SetLocalRotation(d.rotation);
    image->preserveAspect = true;
  }
  SceneObject* buttons = &Place(c, "LevelButtons", {}, {})->Object();
  buttons->GetComponent<RectTransform>()->Stretch();
  // LevelScene::FindButton searches below the content in hierarchy order, so the buttons must stay
  // inside it, and if a level were listed twice the earlier entry would be found.
  for (const Common::MapButton& b : map.buttons) BuildLevelButton(buttons, b);

  // Curtains over the regions beyond levels 20, 40, 60, 80, then their labels.
  auto* labels = sceneObject->AddComponent<SugarvaleLabelInfoPopupHandler>();
  labels->_levelScene = scene;
  for (int i = 0; i < LevelScene::kCurtains; ++i) {
    // Curtain i covers region i + 1, since the first region is never hidden. A map with three
    // regions gets curtains 0 and 1, and the remaining slots stay empty.
    const std::size_t region = std::size_t(i + 1);
    if (region >= map.regions.size()) break;
    scene->_cloudCurtains[std::size_t(i)] =
        BuildCurtain(c, i, map.regionHeight * float(region), map.regionHeight, map.width);
  }
  // A second loop, so that every label comes after every curtain. In a single loop, the next
  // curtain's overhanging clouds could be drawn over the label before it.
  for (int i = 0; i < LevelScene::kCurtains; ++i) {
    const std::size_t region = std::size_t(i + 1);
    if (region >= map.regions.size()) break;
    const float y = map.regionHeight * float(region) + 330.0f;
    // Glow and banner share a centre, with the glow created first so it lies behind. At 700 by 300
    // around 620 by 160, it shows 40 units at each side and 70 above and below.
    engine::Image* glow =
        AddImage(c, "LabelShine" + std::to_string(i + 1), "art/map/label_glow.svg", {}, {700.0f, 300.0f});
    OnMap(glow->GetRectTransform(), map.width * 0.5f, y);
    glow->Object().AddComponent<engine::Animator>()->controller = ShineAnimator();
    glow->Object().AddComponent<UI::OnScreenAnimator>();
    glow->Object().SetActive(false);
    labels->_levelMapButtonShine[std::size_t(i)] = glow->Object().Handle();

    Tessel::Core::AnimatedButton* label =
        AddButton(c, "SugarvaleLabel" + std::to_string(i + 1), "art/map/label_banner.svg", {}, {620.0f, 160.0f});
    OnMap(label->GetComponent<RectTransform>(), map.width * 0.5f, y);
    AddPlateLabel(&label->Object(), "Name", map.regions[region].name, {0.0f, 10.0f}, {520.0f, 90.0f}, 52.0f,
                  kPurpleEdge);
    AddImage(&label->Object(), "Lock", "art/ui/lock.svg", {-300.0f, 0.0f}, {110.0f, 110.0f});
    // The label, transform, text and glow arrays all use the same i, which is also the index a
    // press passes on. The name and text come from region i + 1, the one behind the curtain.
    scene->_sugarvaleLabels[std::size_t(i)] = label->Object().Handle();
    labels->_sugarvaleLabelTransforms[std::size_t(i)] = label->GetComponent<RectTransform>();
    labels->_sugarvaleTextLabels[std::size_t(i)] = map.regions[region].info;
    // The press handler captures a checked reference rather than the raw pointer, so a press after
    // the handler is gone does nothing. The index is captured by value, because the loop variable
    // does not outlive its pass.
    engine::Ref<SugarvaleLabelInfoPopupHandler> handler = labels;
    label->onClick.Subscribe([handler, i] {
      if (SugarvaleLabelInfoPopupHandler* h = handler.Get()) h->OnOpenStoryInfoPopup(i);
    });
  }

  // The bars and buttons over the map keep to the safe area.
  RectTransform* safe = Place(&canvas->Object(), "SafeArea", {}, {});
  // Only this box is fitted to the safe area. The map is its sibling under the canvas and still
  // fills the whole screen.
  safe->Stretch();
  safe->Object().AddComponent<::Game::SafeArea>();
  SceneObject* bar = &AddTopBar(&safe->Object(), kTopBarHeight)->Object();

  Tessel::Core::AnimatedButton* home = AddButton(bar, "HomeButton", "art/ui/button_round.svg", {}, {});
  Anchor(home->GetComponent<RectTransform>(), {0.0f, 0.5f}, {0.0f, 0.5f}, {0.5f, 0.5f}, {92.0f, 8.0f},
         {130.0f, 130.0f});
  AddImage(&home->Object(), "Glyph", "art/ui/home.svg", {0.0f, 4.0f}, {74.0f, 74.0f});
  Bind(home, scene, &LevelScene::OnHomeButtonPressed);

  // Lives: heart with the count, the time to the next life, a plus.
  engine::Image* livesPlate = AddImage(bar, "BuyLivesBar", "art/map/bar_plate.svg", {-95.0f, 8.0f}, {330.0f, 104.0f});
  auto* livesBar = livesPlate->Object().AddComponent<UI::BuyLivesBar>();
  livesBar->levelScene = scene;
  engine::Image* heart =
      AddImage(&livesPlate->Object(), "Heart", "art/ui/heart.svg", {-150.0f, 2.0f}, {120.0f, 120.0f});
  livesBar->lifeImage = heart;
  // The count is a child of the heart, so it stays centred on it wherever the heart goes.
  livesBar->numLivesText =
      AddPlateLabel(&heart->Object(), "NumLives", "5", {0.0f, 4.0f}, {90.0f, 70.0f}, 50.0f, kRedEdge);
  livesBar->timeToNextLifeText = AddPlateLabel(&livesPlate->Object(), "TimeToNextLife", "Full", {10.0f, 2.0f},
                                               {190.0f, 70.0f}, 46.0f, kPurpleEdge);
  Tessel::Core::AnimatedButton* livesPlus =
      AddButton(&livesPlate->Object(), "BuyButton", "art/map/bar_plus.svg", {150.0f, 0.0f}, {88.0f, 88.0f});
  livesBar->buttonImage = livesPlus->GetComponent<engine::Image>();
  Bind(livesPlus, livesBar, &UI::BuyLivesBar::OnBuyButtonPressed);

  // Coins: coin, the balance, a plus.
  engine::Image* coinsPlate = AddImage(bar, "BuyCoinsBar", "art/map/bar_plate.svg", {315.0f, 8.0f}, {370.0f, 104.0f});
  auto* coinsBar = coinsPlate->Object().AddComponent<UI::BuyCoinsBar>();
  coinsBar->levelScene = scene;
  AddImage(&coinsPlate->Object(), "Coin", "art/ui/coin.svg", {-170.0f, 2.0f}, {110.0f, 110.0f});
  coinsBar->numCoinsText =
      AddPlateLabel(&coinsPlate->Object(), "NumCoins", "0", {0.0f, 2.0f}, {220.0f, 70.0f}, 48.0f, kPurpleEdge);
  Tessel::Core::AnimatedButton* coinsPlus =
      AddButton(&coinsPlate->Object(), "BuyButton", "art/map/bar_plus.svg", {170.0f, 0.0f}, {88.0f, 88.0f});
  Bind(coinsPlus, coinsBar, &UI::BuyCoinsBar::OnBuyButtonPressed);

  // The prize wheel, bottom right; a rewarded video would sit bottom left.
  Tessel::Core::AnimatedButton* wheel =
      AddButton(&safe->Object(), "SpinWheelButton", "art/map/prize_wheel.svg", {}, {});
  // Anchored to the safe area's lower right corner, so it keeps its distance on any screen shape.
  // The wheel's right edge is 140 - 105 = 35 units from the side; its label plate, hanging below,
  // ends 170 - 105 - 40 = 25 units above the bottom.
  Anchor(wheel->GetComponent<RectTransform>(), {1.0f, 0.0f}, {1.0f, 0.0f}, {0.5f, 0.5f}, {-140.0f, 170.0f},
         {210.0f, 210.0f});
  AddImage(&wheel->Object(), "Pointer", "art/map/wheel_pointer.svg", {0.0f, 100.0f}, {50.0f, 66.0f});
  engine::Image* wheelPlate =
      AddImage(&wheel->Object(), "Plate", "art/ui/button_orange.svg", {0.0f, -105.0f}, {210.0f, 80.0f});
  AddPlateLabel(&wheelPlate->Object(), "Label", "Spin!", {0.0f, 4.0f}, {190.0f, 60.0f}, 42.0f, kOrangeEdge);
  Bind(wheel, scene, &LevelScene::OnSpinWheelButtonPressed);
  Tessel::Core::AnimatedButton* ad = AddButton(&safe->Object(), "RewardedAdButton", "art/map/gift.svg", {}, {});
  Anchor(ad->GetComponent<RectTransform>(), {0.0f, 0.0f}, {0.0f, 0.0f}, {0.5f, 0.5f}, {140.0f, 170.0f},
         {170.0f, 170.0f});
  scene->rewardedAdButton = ad->Object().Handle();
}

}  // namespace

// Declared outside the unnamed namespace on purpose: inside it, this would name a separate
// function local to this file, and the link to the real definition would fail.
void BuildHomeSceneObjects(engine::World& world);

// Templates are asked for by name, as LevelScene does with "UI/LevelAvatar", so they must be
// registered before a map scene opens.
void RegisterMapSceneTemplates() {
  Tessel::Game::Popups::RegisterMapTemplates();
  UI::RegisterLevelAvatarTemplate();
  Popups::RegisterStoryPopupTemplates();
  Popups::RegisterWelcomeOfferPopupTemplate();
  Popups::RegisterDailyBonusPopupTemplate();
  Popups::RegisterSpinWheelTemplates();
  Popups::RegisterSettingsPopupTemplate();
  Popups::RegisterQuitGamePopupTemplate();
}

// Registering passes on the builder functions without calling them; the objects are made when a
// scene opens. The level builder is local to this file, so this call is how the engine reaches it.
// Its key is the same kLevelScene constant that names the controller object.
void RegisterMapScenes() {
  RegisterPlayScenes();
  RegisterMapSceneTemplates();
  engine::Scenes::Register(std::string(kLevelScene), BuildLevelSceneObjects);
  engine::Scenes::Register(std::string(kHomeScene), BuildHomeSceneObjects);
}

}  // namespace Tessel::Game::Scenes
