/*
 * Builds the story popups as object trees and moves their speech bubbles over a point of the map.
 * Each popup is registered under its template name with a builder that creates the objects, stores
 * references to them in the popup component and binds the buttons to its methods. The close
 * buttons of the two welcome popups first tell the LevelScene to move the map, then close. For a
 * region label, the handler opens the info popup, fills it in a callback and passes itself along,
 * so that closing the popup can switch the highlights off again.
 */
#include "game/map/story_popups.h"

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/storage/prefs.h"
#include "engine/ui/canvas.h"
#include "game/core/base_scene.h"
#include "game/core/pref_keys.h"
#include "game/map/level_scene.h"
#include "game/map/ui_build.h"

namespace Tessel::Game::Popups {

namespace {

// Looks the map up afresh on each call, so no pointer to it is kept. Null when the object or its
// component is missing, which callers must check.
Scenes::LevelScene* FindLevelScene(const engine::Component& from) {
  engine::SceneObject* o = from.Object().GetWorld().Find(Scenes::kLevelScene);
  return o != nullptr ? o->GetComponent<Scenes::LevelScene>() : nullptr;
}

// Screen pixels of `units` map units at the canvas's scale.
float MapUnitsToPixels(const engine::RectTransform& rt, float units) {
  // The result is added to world positions, so the canvas scale has to go in: 1.7 units are 1.7 *
  // 96 = 163.2 canvas units, and 81.6 pixels at a scale of 0.5. Without a root canvas the scale
  // counts as 1.
  engine::Canvas* canvas = rt.RootCanvas();
  return units * kMapUnit * (canvas != nullptr ? canvas->ScaleFactor() : 1.0f);
}

// Lays the rectangle out first, since the x read back and kept is only right once the layout has
// been applied.
void SetWorldY(engine::RectTransform& rt, float y) {
  rt.ApplyLayout();
  const engine::Vec2 p = rt.Object().Position();
  rt.Object().SetPosition({p.x, y});
}

void SetWorldX(engine::RectTransform& rt, float x) {
  rt.ApplyLayout();
  const engine::Vec2 p = rt.Object().Position();
  rt.Object().SetPosition({x, p.y});
}

// An empty reference is skipped, so setting the text of a popup without a body does nothing.
void SetBody(engine::Ref<engine::Text>& body, const std::string& text) {
  if (engine::Text* t = body.Get()) t->text = text;
}

}  // namespace

// --- StoryWelcomePopup ---------------------------------------------------------------

void StoryWelcomePopup::SetText(const std::string& text) { SetBody(bodyText, text); }

// In the built template the pin is a child of the bubble, so it follows the bubble's new height
// and needs only its x set. Bubble and pin are checked separately; either may be missing.
void StoryWelcomePopup::SetSpeechBubblePosition(engine::Vec2 avatarPosition) {
  if (engine::RectTransform* bubble = _speechBubbleRectTransform.Get()) {
    SetWorldY(*bubble, avatarPosition.y + MapUnitsToPixels(*bubble, _yOffsetToAvatar));
  }
  // The pointer shows whom the bubble belongs to.
  if (engine::RectTransform* p = pin.Get()) SetWorldX(*p, avatarPosition.x);
}

void StoryWelcomePopup::OnCloseButtonPressed() {
  // A second press while the popup is closing must not start the map's move again.
  if (IsClosing()) return;
  if (Scenes::LevelScene* map = FindLevelScene(*this)) map->StoryMoveMapUp();
  Close();
}

void StoryWelcomePopup::OnButtonPressed() { Close(); }

// --- StoryWelcomeCharacterPopup --------------------------------------------------------

void StoryWelcomeCharacterPopup::Start() {
  Popup::Start();
  if (engine::Image* image = avatarImage.Get()) {
    // Replaces the sprite the builder put in. A stored 0 means the girl, and any other value gives
    // the boy.
    image->sprite = engine::Prefs::GetInt(Common::PrefKeys::kAvatarSelected) == 0 ? girlAvatarSprite : boyAvatarSprite;
  }
}

void StoryWelcomeCharacterPopup::SetText(const std::string& text) { SetBody(bodyText, text); }

void StoryWelcomeCharacterPopup::OnCloseButtonPressed() {
  // Same guard as in the welcome popup: one press, one scroll back.
  if (IsClosing()) return;
  if (Scenes::LevelScene* map = FindLevelScene(*this)) map->StoryMoveMapBackToStart();
  Close();
}

void StoryWelcomeCharacterPopup::OnButtonPressed() { Close(); }

// --- StoryInfoPopup ----------------------------------------------------------------

void StoryInfoPopup::SetText(const std::string& text) { SetBody(bodyText, text); }

void StoryInfoPopup::SetSpeechBubblePosition(engine::Vec2 position) {
  // Uses the popup's own offset, 2.0 map units unless changed; the other overload takes one for a
  // single call.
  SetSpeechBubblePosition(position, _yOffsetToAvatar);
}

void StoryInfoPopup::SetSpeechBubblePosition(engine::Vec2 position, float yOffsetToAvatar) {
  if (engine::RectTransform* bubble = _speechBubbleRectTransform.Get()) {
    // The bubble's pivot is its bottom edge, so this sets where the bottom lands: for a label at y
    // 100, an offset of 2 and a scale of 1, that is 100 + 2 * 96 = 292.
    SetWorldY(*bubble, position.y + MapUnitsToPixels(*bubble, yOffsetToAvatar));
  }
  if (engine::RectTransform* pin = _pinRectTransform.Get()) SetWorldX(*pin, position.x);
}

void StoryInfoPopup::SetSugarvaleLabelInfoPopupHandlerRef(SugarvaleLabelInfoPopupHandler* labelInfoHandler) {
  _sugarvaleLabelInfoPopupHandler = labelInfoHandler;
}

// Shared by both buttons, so neither way out leaves a highlight on. The handler is reached through
// a reference and may be gone; the popup then still closes.
void StoryInfoPopup::CloseAndHideShine() {
  if (IsClosing()) return;
  if (SugarvaleLabelInfoPopupHandler* h = _sugarvaleLabelInfoPopupHandler.Get()) h->DisableAllLevelMapButtonShine();
  Close();
}

void StoryInfoPopup::OnButtonPressed() { CloseAndHideShine(); }
void StoryInfoPopup::OnCloseButtonPressed() { CloseAndHideShine(); }

// --- templates -----------------------------------------------------------------------

namespace {

using engine::Vec2;
using namespace MapUi;

// A popup that covers the canvas without a panel of its own, so its bubble can
// stand anywhere over the map.
engine::SceneObject* FullScreenRoot(engine::SceneObject* parent, std::string name) {
  engine::RectTransform* rt = engine::CreateUiObject(std::move(name), parent);
  rt->Stretch();
  return &rt->Object();
}

// The bubble: white body, the text, and a row of buttons along its bottom.
struct Bubble {
  engine::RectTransform* rect = nullptr;
  engine::Text* body = nullptr;
};

Bubble AddBubble(engine::SceneObject* root, Vec2 size, const std::string& text) {
  // Placed by its bottom edge, the pointer hangs below it.
  engine::Image* bubble = AddImage(root, "SpeechBubble", "art/map/bubble.svg", {0.0f, 0.0f}, size);
  bubble->GetRectTransform()->pivot = {0.5f, 0.0f};
  // The animator sits on the bubble rather than on the full-screen root, which has no image of its
  // own.
  bubble->Object().AddComponent<engine::Animator>()->controller = Tessel::Core::DefaultPopupAnimator();
  // The text box is smaller than the bubble and raised by 40 to leave room for the buttons: a 900
  // by 440 bubble gets a box of 810 by 270.
  engine::Text* body =
      AddLabel(&bubble->Object(), "BodyText", text, {0.0f, 40.0f}, {size.x - 90.0f, size.y - 170.0f}, 44.0f, kInk);
  body->wrap = true;
  return {bubble->GetRectTransform(), body};
}

engine::SceneObject* BuildStoryWelcome(engine::SceneObject* parent) {
  engine::SceneObject* root = FullScreenRoot(parent, "StoryWelcomePopup");
  auto* popup = root->AddComponent<StoryWelcomePopup>();
  const Vec2 size{900.0f, 440.0f};
  Bubble bubble = AddBubble(root, size, std::string(kStoryWelcomeText));
  // SetSpeechBubblePosition and SetText work through these references; left unset, they would
  // silently do nothing.
  popup->_speechBubbleRectTransform = bubble.rect;
  popup->bodyText = bubble.body;
  // The bubble points down at the avatar.
  popup->pin =
      AddImage(&bubble.rect->Object(), "Pin", "art/map/bubble_pin.svg", {0.0f, -size.y * 0.5f - 30.0f}, {90.0f, 80.0f})
          ->GetRectTransform();
  // "Next" goes on with the story (the close button); "Skip" ends it.
  Bind(AddPlateButton(&bubble.rect->Object(), "CloseButton", "art/ui/button_green.svg", "Next", {150.0f, -135.0f},
                      {300.0f, 120.0f}, kGreenEdge),
       popup, &StoryWelcomePopup::OnCloseButtonPressed);
  Tessel::Core::AnimatedButton* skip =
      AddButton(&bubble.rect->Object(), "SkipButton", "art/ui/button_blue.svg", {-160.0f, -135.0f}, {240.0f, 100.0f});
  AddPlateLabel(&skip->Object(), "Label", "Skip", {0.0f, 5.0f}, {200.0f, 70.0f}, 40.0f, kBlueEdge);
  Bind(skip, popup, &StoryWelcomePopup::OnButtonPressed);
  return root;
}

engine::SceneObject* BuildStoryCharacter(engine::SceneObject* parent) {
  const Vec2 size{960.0f, 700.0f};
  // Unlike the two bubble popups this one is a panel of fixed size, so it has no pin and is never
  // moved to an avatar.
  engine::SceneObject* root = MakePopupPanel(parent, "StoryWelcomeCharacterPopup", size);
  auto* popup = root->AddComponent<StoryWelcomeCharacterPopup>();
  AddRibbonTitle(root, size, "Sugarvale");
  engine::Image* frame = AddImage(root, "AvatarFrame", "art/ui/button_round.svg", {-270.0f, 30.0f}, {300.0f, 300.0f});
  // The girl is only the initial sprite; Start picks the final one from the saved choice.
  popup->avatarImage = AddImage(&frame->Object(), "Avatar", "art/ui/avatar_girl.svg", {0.0f, 8.0f}, {240.0f, 240.0f});
  engine::Text* body = AddLabel(root, "BodyText", std::string(kStoryWelcomeCharacterText), {150.0f, 30.0f},
                                {520.0f, 380.0f}, 42.0f, kInk);
  body->wrap = true;
  popup->bodyText = body;
  // Despite its name, "CloseButton" is the one that goes on: it scrolls the map back before
  // closing, while "StayButton" closes and leaves the map where it is.
  Bind(AddPlateButton(root, "CloseButton", "art/ui/button_green.svg", "Let's go!", {170.0f, -245.0f}, {380.0f, 140.0f},
                      kGreenEdge),
       popup, &StoryWelcomeCharacterPopup::OnCloseButtonPressed);
  Tessel::Core::AnimatedButton* stay =
      AddButton(root, "StayButton", "art/ui/button_blue.svg", {-230.0f, -245.0f}, {300.0f, 120.0f});
  AddPlateLabel(&stay->Object(), "Label", "Look around", {0.0f, 5.0f}, {260.0f, 80.0f}, 38.0f, kBlueEdge);
  Bind(stay, popup, &StoryWelcomeCharacterPopup::OnButtonPressed);
  return root;
}

engine::SceneObject* BuildStoryInfo(engine::SceneObject* parent) {
  engine::SceneObject* root = FullScreenRoot(parent, "StoryInfoPopup");
  auto* popup = root->AddComponent<StoryInfoPopup>();
  const Vec2 size{880.0f, 400.0f};
  // Built with an empty text, because the region's text is known only when the handler's callback
  // sets it.
  Bubble bubble = AddBubble(root, size, "");
  popup->_speechBubbleRectTransform = bubble.rect;
  popup->bodyText = bubble.body;
  // With a height of 400 the pin's centre is at -200 - 30 = -230, 30 below the bubble's bottom
  // edge. Its height of 80 makes it reach 10 up into the bubble, so no gap shows.
  engine::Image* pin =
      AddImage(&bubble.rect->Object(), "Pin", "art/map/bubble_pin.svg", {0.0f, -size.y * 0.5f - 30.0f}, {90.0f, 80.0f});
  popup->_pinRectTransform = pin->GetRectTransform();
  Bind(AddPlateButton(&bubble.rect->Object(), "OkButton", "art/ui/button_green.svg", "OK", {0.0f, -120.0f},
                      {260.0f, 110.0f}, kGreenEdge),
       popup, &StoryInfoPopup::OnButtonPressed);
  // Centred 30 in from the top right corner, at (410, 170). Being 96 wide, it sticks out of the
  // bubble by 18 on both sides.
  Tessel::Core::AnimatedButton* close = AddButton(&bubble.rect->Object(), "CloseButton", "art/ui/button_close.svg",
                                                  {size.x * 0.5f - 30.0f, size.y * 0.5f - 30.0f}, {96.0f, 96.0f});
  Bind(close, popup, &StoryInfoPopup::OnCloseButtonPressed);
  return root;
}

}  // namespace

// Must run before one of these popups is opened, since they are opened by template name.
void RegisterStoryPopupTemplates() {
  engine::Templates::Register(std::string(StoryWelcomePopup::kTemplate),
                              [](engine::World&, engine::SceneObject* p) { return BuildStoryWelcome(p); });
  engine::Templates::Register(std::string(StoryWelcomeCharacterPopup::kTemplate),
                              [](engine::World&, engine::SceneObject* p) { return BuildStoryCharacter(p); });
  engine::Templates::Register(std::string(StoryInfoPopup::kTemplate),
                              [](engine::World&, engine::SceneObject* p) { return BuildStoryInfo(p); });
}

}  // namespace Tessel::Game::Popups

namespace Tessel::Game {

void SugarvaleLabelInfoPopupHandler::Awake() {
  // A scene assigned beforehand wins; the search by name is only the fallback.
  if (_levelScene.Get() != nullptr) return;
  engine::SceneObject* o = Object().GetWorld().Find(Scenes::kLevelScene);
  _levelScene = o != nullptr ? o->GetComponent<Scenes::LevelScene>() : nullptr;
}

void SugarvaleLabelInfoPopupHandler::OnOpenStoryInfoPopup(int labelIndex) {
  Scenes::LevelScene* scene = _levelScene.Get();
  // Valid indices are 0 to 3. They select the same region in the transform, text and shine arrays,
  // so the three must be kept in the same order.
  if (scene == nullptr || labelIndex < 0 || labelIndex >= kLabels) return;
  const auto i = std::size_t(labelIndex);
  // The callback holds a reference instead of a bare this, so it can tell if the handler is gone
  // by the time it runs.
  engine::Ref<SugarvaleLabelInfoPopupHandler> self = this;
  scene->OpenPopup<Popups::StoryInfoPopup>(
      std::string(Popups::StoryInfoPopup::kTemplate),
      [self, i](Popups::StoryInfoPopup* popup) {
        SugarvaleLabelInfoPopupHandler* h = self.Get();
        if (h == nullptr) return;
        if (engine::RectTransform* label = h->_sugarvaleLabelTransforms[i].Get()) {
          // The label's position is read right after, so its layout has to be current.
          label->ApplyLayout();
          popup->SetSpeechBubblePosition(label->Object().Position());
        }
        // Text and highlight are set even when the label is missing; the bubble then just stays
        // where it was built.
        popup->SetText(h->_sugarvaleTextLabels[i]);
        popup->SetSugarvaleLabelInfoPopupHandlerRef(h);
        if (engine::SceneObject* shine = h->_levelMapButtonShine[i].Get()) shine->SetActive(true);
      },
      false);
}

// Switches off all four, so it need not know which label was opened, and calling it again is
// harmless.
void SugarvaleLabelInfoPopupHandler::DisableAllLevelMapButtonShine() {
  for (engine::ObjectHandle shine : _levelMapButtonShine) {
    if (engine::SceneObject* o = shine.Get()) o->SetActive(false);
  }
}

}  // namespace Tessel::Game
