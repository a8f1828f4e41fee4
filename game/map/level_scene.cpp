/*
 * Runs the level map screen: it places the avatar, scrolls to the player's level, and opens the
 * popups that belong to that moment. Start decides between two paths. After a win that moved the
 * frontier, the avatar walks from the won level to the new one, and then the welcome offer or the
 * start popup follows; otherwise it stands at the current level, and a new player gets the welcome
 * story. The story later moves the map up and back through the two StoryMoveMap methods. Scrolling
 * is held off while the map or the avatar is being moved.
 */
#include "game/map/level_scene.h"

#include <vector>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/storage/prefs.h"
#include "engine/ui/canvas_group.h"
#include "game/core/background_music.h"
#include "game/core/game_configuration.h"
#include "game/core/pref_keys.h"
#include "game/core/puzzle_match_manager.h"
#include "game/core/transition.h"
#include "game/map/home_scene.h"
#include "game/map/level_avatar.h"
#include "game/map/level_button.h"
#include "game/map/spin_wheel_popup.h"
#include "game/map/story_popups.h"
#include "game/map/welcome_offer_popup.h"
#include "game/core/alert_popup.h"
#include "game/play/start_game_popup.h"

namespace Tessel::Game::Scenes {

namespace PrefKeys = Common::PrefKeys;
using Common::PuzzleMatchManager;

namespace {

// LevelButton ignores presses while this flag is false. It lives on the root object, so without a
// root there is nothing to lock.
void SetSelectable(bool on) {
  if (PuzzleMatchManager* root = PuzzleMatchManager::instance) root->levelSelectable = on;
}

// IapManager stores 1 under the pack's identifier once the pack is bought through the offer.
bool PackBought() { return engine::Prefs::GetInt(Popups::WelcomeOfferPopup::WelcomePackStoreId) != 0; }

// Levels at which the welcome offer comes before the start popup: 1, 2, then
// every third from 4 on.
bool OffersWelcomePack(int level) { return level == 1 || level == 2 || (level - 1) % 3 == 0; }

}  // namespace

void GoToLevelMap() { Tessel::Core::Transition::LoadLevel(std::string(kLevelScene), 1.0f, engine::Color::Black()); }

// The layout is applied first so that the result reflects the last anchored position set. Without
// an avatar it is the zero vector.
engine::Vec2 LevelScene::AvatarPosition() const {
  engine::SceneObject* avatar = _avatar.Get();
  if (avatar == nullptr) return {};
  if (auto* rt = avatar->GetComponent<engine::RectTransform>()) rt->ApplyLayout();
  return avatar->Position();
}

// Inactive buttons are searched too. Returns nullptr when the map has no button for the level.
UI::LevelButton* LevelScene::FindButton(int level) const {
  engine::RectTransform* content = scrollView.Get();
  if (content == nullptr) return nullptr;
  std::vector<UI::LevelButton*> buttons;
  content->Object().GetComponentsInChildren<UI::LevelButton>(buttons, true);
  for (UI::LevelButton* b : buttons) {
    if (b->numLevel == level) return b;
  }
  return nullptr;
}

// Goes through world space into the content's space. Start anchors the avatar at the content's
// pivot, so the result can be used directly as its anchored position.
engine::Vec2 LevelScene::StandPosition(const UI::LevelButton& button) const {
  engine::RectTransform* content = scrollView.Get();
  auto* rt = button.GetComponent<engine::RectTransform>();
  if (content == nullptr || rt == nullptr) return {};
  rt->ApplyLayout();
  const engine::Vec2 at = content->Object().InverseTransformPoint(button.Object().Position());
  return {at.x, at.y + kAvatarLift};
}

void LevelScene::PlaceAvatar(engine::Vec2 at) {
  engine::SceneObject* avatar = _avatar.Get();
  if (auto* rt = avatar != nullptr ? avatar->GetComponent<engine::RectTransform>() : nullptr) rt->anchoredPosition = at;
}

engine::TweenHandle LevelScene::WalkTween(engine::Vec2 to) {
  engine::SceneObject* avatar = _avatar.Get();
  auto* rt = avatar != nullptr ? avatar->GetComponent<engine::RectTransform>() : nullptr;
  // Without an avatar a plain delay of the same length takes the walk's place, so the later steps
  // of the sequence still come at the same time.
  if (rt == nullptr) return engine::Tweens::Delay(kWalkTime, [] {});
  engine::Ref<engine::RectTransform> r = rt;
  return engine::Tweens::Vector(
      avatar->Handle(), [r] { return r.Get() != nullptr ? r->anchoredPosition : engine::Vec2{}; },
      [r](engine::Vec2 v) {
        if (engine::RectTransform* t = r.Get()) t->anchoredPosition = v;
      },
      to, kWalkTime);
}

// Switching off also stops the current movement, which would otherwise carry the map on after the
// lock.
void LevelScene::SetScrolling(bool on) {
  if (engine::ScrollRect* s = scrollRect.Get()) {
    s->vertical = on;
    if (!on) s->StopMovement();
  }
}

// Lowers the content until the button reaches the view's origin, but never raises it. With the
// content at y -960, a button 3000 above its pivot gives a = -3000 and the content moves there. A
// button only 500 above gives -500, and the content stays at -960, so low levels do not pull the
// map past its bottom.
void LevelScene::ScrollToButton(UI::LevelButton& button) {
  engine::RectTransform* content = scrollView.Get();
  auto* rt = button.GetComponent<engine::RectTransform>();
  engine::ScrollRect* scroll = scrollRect.Get();
  if (content == nullptr || rt == nullptr || scroll == nullptr) return;
  // Both in the scroll view's space: the content's pivot, and the button.
  rt->ApplyLayout();
  const engine::SceneObject& view = scroll->Object();
  const float contentY = view.InverseTransformPoint(content->Object().Position()).y;
  const float buttonY = view.InverseTransformPoint(button.Object().Position()).y;
  const float a = contentY - buttonY;
  if (content->anchoredPosition.y > a) content->anchoredPosition = {content->anchoredPosition.x, a};
}

void LevelScene::Start() {
  BaseScene::Start();
  if (auto* music = Tessel::Core::BackgroundMusic::Instance) music->Play(Tessel::Core::MusicType::lobby);
  SetScrolling(false);
  if (engine::SceneObject* ad = rewardedAdButton.Get()) ad->SetActive(false);
  engine::RectTransform* content = scrollView.Get();
  if (content != nullptr) {
    engine::SceneObject* avatar = engine::Templates::Instantiate(avatarTemplate, nullptr);
    if (avatar != nullptr) {
      avatar->SetParent(&content->Object(), false);
      // Anchored at the content's pivot, its anchored position is its place in the content.
      if (auto* rt = avatar->GetComponent<engine::RectTransform>()) rt->anchorMin = rt->anchorMax = content->pivot;
      _avatar = avatar->Handle();
    }
  }
  // The flag outlasts neither path by itself: it is set afresh here instead of relying on the
  // value left on the root.
  SetSelectable(true);

  const int playerLevel = UI::LevelButton::PlayerLevel();
  UI::LevelButton* current = FindButton(playerLevel);
  // This happens, for instance, when the frontier lies beyond the last button on the map.
  if (current == nullptr) {
    engine::LogWarning("LevelScene: no button for level " + std::to_string(playerLevel) +
                       "; the map shows no avatar, curtains or popups");
    SetScrolling(true);
    return;
  }
  currentButton_ = current;
  // The map opens with its bottom in view, then moves up to the current level.
  if (engine::ScrollRect* s = scrollRect.Get(); s != nullptr && content != nullptr) {
    // Half the view's height below the anchor: a view 1920 high puts the content at -960.
    // ScrollToButton compares against this value, so it has to be set first.
    if (auto* view = s->GetComponent<engine::RectTransform>()) content->anchoredPosition.y = -view->Size().y * 0.5f;
  }
  ScrollToButton(*current);
  const engine::Vec2 target = StandPosition(*current);
  engine::SceneObject* avatar = _avatar.Get();
  auto* avatarComponent = avatar != nullptr ? avatar->GetComponent<UI::LevelAvatar>() : nullptr;

  PuzzleMatchManager* root = PuzzleMatchManager::instance;
  // The walk needs both the unlock flag and a button for the level last played; otherwise the
  // avatar is put straight at the current level.
  UI::LevelButton* won = root != nullptr && root->unlockedNextLevel ? FindButton(root->lastSelectedLevel) : nullptr;
  if (won != nullptr && avatar != nullptr) {
    // The frontier moved: walk there, then open the new level (or the offer first).
    PlaceAvatar(StandPosition(*won));
    engine::Ref<UI::LevelAvatar> walker = avatarComponent;
    // The sequence can outlive the scene, so its steps hold Refs and check them when they run.
    engine::Ref<LevelScene> self = this;
    engine::TweenHandle sequence = engine::Tweens::Sequence();
    sequence.AppendCallback([] { SetSelectable(false); })
        .AppendInterval(kWalkPause)
        .Append(WalkTween(target))
        .AppendCallback([walker, self] {
          // The bob starts only after the walk, because the walk writes the whole anchored
          // position each step and would overwrite it.
          if (UI::LevelAvatar* a = walker.Get()) a->floating = true;
          if (LevelScene* s = self.Get()) s->SetScrolling(true);
          SetSelectable(true);
        });
    engine::Ref<UI::LevelButton> button = current;
    // With the pack not bought, a new level 7 gets the offer, since (7 - 1) % 3 is 0, while level
    // 8 goes straight to its start popup.
    if (PackBought() || !OffersWelcomePack(current->numLevel)) {
      sequence.AppendCallback([button] {
        if (UI::LevelButton* b = button.Get()) b->OnButtonPressed();
      });
    } else {
      sequence.AppendCallback([self] {
        if (LevelScene* s = self.Get()) s->OpenWelcomeOffer();
      });
      // Comes after the step that opens the offer, because the task waits for an open offer to go
      // away and would find none if it ran first.
      sequence.AppendCallback([self, sequence, button] {
        if (LevelScene* s = self.Get()) s->StartTask(s->WaitForClosedPopups(sequence, button));
      });
    }
  } else {
    PlaceAvatar(target);
    if (avatarComponent != nullptr) avatarComponent->floating = true;
    SetScrolling(true);
    const int stored = engine::Prefs::GetInt(PrefKeys::kNextLevel);
    // Level 1 has not been won yet. The pack's mark is cleared so that PackBought answers false
    // for this player, and the story opens on each such visit.
    if (stored == 0 || stored == 1) {
      engine::Prefs::SetInt(Popups::WelcomeOfferPopup::WelcomePackStoreId, 0);
      engine::Prefs::Save();
      OpenWelcomeStory();
    }
  }
  // The unlock is used up here, after it was read above, so the next visit does not repeat the
  // walk.
  if (root != nullptr) root->unlockedNextLevel = false;

  SetCloudCurtains(playerLevel);
  // Curtains already open when the map opens do not play their opening again.
  for (int i = 0; i < kCurtains; ++i) {
    engine::Animator* curtain = _cloudCurtains[std::size_t(i)].Get();
    if (curtain != nullptr && curtain->GetBool("Open")) curtain->Play("Open", 1.0f);
  }
  SetSugarvaleLabels(playerLevel);
}

void LevelScene::OpenWelcomeOffer() {
  OpenPopup<Popups::WelcomeOfferPopup>(std::string(Popups::WelcomeOfferPopup::kTemplate),
                                       [](Popups::WelcomeOfferPopup* offer) {
                                         offer->Initialize(std::string(Popups::WelcomeOfferPopup::WelcomePackStoreId));
                                       });
}

// The speech bubble is placed from the avatar's position, so Start puts the avatar in place before
// calling this.
void LevelScene::OpenWelcomeStory() {
  engine::Ref<LevelScene> self = this;
  OpenPopup<Popups::StoryWelcomePopup>(
      std::string(Popups::StoryWelcomePopup::kTemplate),
      [self](Popups::StoryWelcomePopup* story) {
        if (LevelScene* s = self.Get()) story->SetSpeechBubblePosition(s->AvatarPosition());
      },
      false);
}

// Presses the current level's button once the welcome offer and then any alert have gone. The
// alert is waited for separately because a purchase made in the offer closes it and shows its own
// message. The 0.4 second pauses give each popup time to appear before it is looked for.
engine::Task<> LevelScene::WaitForClosedPopups(engine::TweenHandle sequence,
                                               engine::Ref<UI::LevelButton> currentButton) {
  (void)sequence;  // ended by now; the press below keeps its place after the walk
  engine::World& world = Object().GetWorld();
  co_await engine::WaitSeconds(0.4);
  co_await engine::WaitUntil([&world] { return world.FindObjectOfType<Popups::WelcomeOfferPopup>(true) == nullptr; });
  co_await engine::WaitSeconds(0.4);
  co_await engine::WaitUntil([&world] { return world.FindObjectOfType<Popups::AlertPopup>(true) == nullptr; });
  // Buttons can be pressed again after the walk, so the player may have opened a start popup
  // already; a second one is not wanted.
  if (world.FindObjectOfType<Popups::StartGamePopup>(true) != nullptr) co_return;
  // A step added to the finished walk waits as long as the walk's own steps did.
  engine::Tweens::Delay(kWalkPause + kWalkTime, [currentButton] {
    if (UI::LevelButton* b = currentButton.Get()) b->OnButtonPressed();
  });
}

// Curtain i opens once the player is past the first i + 1 regions. If a region had 20 levels,
// curtain 0 would open at level 21 and curtain 1 at level 41.
void LevelScene::SetCloudCurtains(int playerLevel) {
  for (int i = 0; i < kCurtains; ++i) {
    if (engine::Animator* curtain = _cloudCurtains[std::size_t(i)].Get()) {
      curtain->SetBool("Open", playerLevel > kLevelsPerRegion * (i + 1));
    }
  }
}

// The exact opposite of the curtain rule, so a label shows while its curtain is closed for the
// same level.
void LevelScene::SetSugarvaleLabels(int playerLevel) {
  for (int i = 0; i < kCurtains; ++i) {
    if (engine::SceneObject* label = _sugarvaleLabels[std::size_t(i)].Get()) {
      label->SetActive(playerLevel <= kLevelsPerRegion * (i + 1));
    }
  }
}

// The curtains open from the bottom up, at 1.1, 2.1, 2.9 and 3.7 seconds. A sequence still running
// is killed first, so that an earlier closing cannot shut curtains behind this one.
void LevelScene::OpenAllCloudCurtains() {
  curtainSequence_.Kill();
  auto open = [this](int i) {
    engine::Ref<engine::Animator> curtain = _cloudCurtains[std::size_t(i)];
    return [curtain] {
      if (engine::Animator* a = curtain.Get()) a->SetBool("Open", true);
    };
  };
  curtainSequence_ = engine::Tweens::Sequence();
  curtainSequence_.AppendInterval(1.1f)
      .AppendCallback(open(0))
      .AppendInterval(1.0f)
      .AppendCallback(open(1))
      .AppendInterval(0.8f)
      .AppendCallback(open(2))
      .AppendInterval(0.8f)
      .AppendCallback(open(3));
}

// Runs in the reverse order, from curtain 3 at once down to curtain 0 after 3 seconds.
void LevelScene::CloseAllCloudCurtains() {
  curtainSequence_.Kill();
  auto close = [this](int i) {
    engine::Ref<engine::Animator> curtain = _cloudCurtains[std::size_t(i)];
    return [curtain] {
      if (engine::Animator* a = curtain.Get()) a->SetBool("Open", false);
    };
  };
  curtainSequence_ = engine::Tweens::Sequence();
  curtainSequence_.AppendCallback(close(3))
      .AppendInterval(1.0f)
      .AppendCallback(close(2))
      .AppendInterval(1.0f)
      .AppendCallback(close(1))
      .AppendInterval(1.0f)
      .AppendCallback(close(0));
}

// First half of the story's map trip. The character popup opens only when the map has arrived,
// while the curtains open during the move.
void LevelScene::StoryMoveMapUp() {
  engine::RectTransform* content = scrollView.Get();
  if (content == nullptr) return;
  // StoryMoveMapBackToStart returns to this position, so this method has to run before it.
  _storyScrollviewOriginPos = content->anchoredPosition;
  SetScrolling(false);
  engine::Ref<LevelScene> self = this;
  engine::Tweens::LocalMove(&content->Object(), _storyScrollviewMapUpPos, _storyMapMoveSpeed)
      .SetEase(engine::Ease::InOutQuad)
      .OnComplete([self] {
        if (LevelScene* s = self.Get()) {
          s->SetScrolling(true);
          s->OpenPopup<Popups::StoryWelcomeCharacterPopup>(
              std::string(Popups::StoryWelcomeCharacterPopup::kTemplate),
              [](Popups::StoryWelcomeCharacterPopup* p) {
                p->SetText(std::string(Popups::kStoryWelcomeCharacterText));
              },
              false);
        }
      });
  // A level far above every region's limit hides all the labels for the trip.
  SetSugarvaleLabels(999999999);
  OpenAllCloudCurtains();
}

// The curtains start closing as the map sets off, but the labels and scrolling come back only on
// arrival.
void LevelScene::StoryMoveMapBackToStart() {
  engine::RectTransform* content = scrollView.Get();
  if (content == nullptr) return;
  SetScrolling(false);
  engine::Ref<LevelScene> self = this;
  engine::Tweens::LocalMove(&content->Object(), _storyScrollviewOriginPos, _storyMapMoveSpeed)
      .SetEase(engine::Ease::InOutQuad)
      .OnComplete([self] {
        if (LevelScene* s = self.Get()) {
          // Level 1 brings all the labels back, which matches the frontier of a player who sees
          // the welcome story.
          s->SetSugarvaleLabels(1);
          s->SetScrolling(true);
        }
      });
  CloseAllCloudCurtains();
}

// The wheel's items and cost are read from the root's configuration and handed over by the popup's
// setup callback.
void LevelScene::OnSpinWheelButtonPressed() {
  OpenPopup<Popups::SpinWheelPopup>(std::string(Popups::SpinWheelPopup::kTemplate), [](Popups::SpinWheelPopup* wheel) {
    const Common::GameConfiguration& config = PuzzleMatchManager::Config();
    wheel->SetInfo(config.spinWheelItems, config.spinWheelCost);
  });
}

void LevelScene::OnHomeButtonPressed() {
  Tessel::Core::Transition::LoadLevel(std::string(kHomeScene), 1.0f, engine::Color::Black());
}

// Closes one popup per press and leaves for the home scene only when none is open.
void LevelScene::OnBackPressed() {
  if (CurrentPopup() != nullptr) {
    CloseCurrentPopup();
    return;
  }
  OnHomeButtonPressed();
}

}  // namespace Tessel::Game::Scenes
