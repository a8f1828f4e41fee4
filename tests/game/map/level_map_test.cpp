// The level map through the real scene: what a player sees on arriving (first
// start, after a frontier win, after a repeat win, far along), and what the
// level buttons, the labels and the story do when clicked.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/platform/purchasing/purchase_confirmation.h"
#include "engine/platform/purchasing/purchasing_service.h"
#include "engine/platform/analytics_service.h"
#include "engine/ui/image.h"
#include "game/map/iap_manager.h"
#include "game/map/buy_lives_popup.h"
#include "game/map/level_avatar.h"
#include "game/map/level_button.h"
#include "game/map/level_map_data.h"
#include "game/map/level_scene.h"
#include "game/map/story_popups.h"
#include "game/map/welcome_offer_popup.h"
#include "game/core/alert_popup.h"
#include "game/play/start_game_popup.h"
#include "map_fixture.h"

namespace map_test {
namespace {

using Tessel::Game::Scenes::LevelScene;
using Tessel::Game::UI::LevelAvatar;
using Tessel::Game::UI::LevelButton;
namespace Popups = Tessel::Game::Popups;

// Each test writes the saved state first, then opens the real map scene and runs frames while
// clicking and watching what appears. The map reads the frontier, the stars, the lives and the
// pack's mark from the preferences, and learns from the root object which level was just played
// and whether that won the frontier. Those values must therefore be in place before OpenMap. Most
// checks depend on time: a wait is chosen to fall between two steps of a walk, a story or a popup
// chain, so changing a delay in the game can move a check past its step.
class LevelMapTest : public MapTest {
 protected:
  // A player whose frontier is `nextLevel`, arriving after playing `played`
  // (`unlocked`: that play won the frontier).
  LevelScene* Arrive(int nextLevel, int played = 0, bool unlocked = false) {
    SetInt(PrefKeys::kNextLevel, nextLevel);
    // The root outlives scenes: make it as the level's scene did, with what the level left.
    if (PuzzleMatchManager::instance == nullptr) engine::Templates::Instantiate(PuzzleMatchManager::kRootTemplate);
    // The root carries what the last level left. Both fields are set on every arrival, so a second
    // Arrive in one test does not inherit the first one's win.
    if (PuzzleMatchManager* root = PuzzleMatchManager::instance) {
      root->lastSelectedLevel = played;
      root->unlockedNextLevel = unlocked;
    }
    return OpenMap();
  }
  [[nodiscard]] static engine::Vec2 AvatarAt(LevelScene& map) {
    auto* rt = map._avatar.Get()->GetComponent<engine::RectTransform>();
    return rt->anchoredPosition;
  }
  // Reads the animator's "Open" parameter, which flips when the curtain is told to open, not when
  // its animation has finished.
  [[nodiscard]] static bool CurtainOpen(LevelScene& map, int i) {
    return map._cloudCurtains[std::size_t(i)]->GetBool("Open");
  }
  [[nodiscard]] static bool LabelShown(LevelScene& map, int i) {
    return map._sugarvaleLabels[std::size_t(i)].Get()->ActiveSelf();
  }
  [[nodiscard]] static std::string Picture(LevelButton& b) { return b.buttonImage->sprite; }
  // A star counts when it is active and carries the yellow picture, so a grey star that is merely
  // visible adds nothing.
  [[nodiscard]] static int LitStars(LevelButton& b) {
    int n = 0;
    for (engine::ObjectHandle s : {b.star1, b.star2, b.star3}) {
      engine::SceneObject* o = s.Get();
      if (o != nullptr && o->ActiveSelf() && o->GetComponent<engine::Image>()->sprite == b.yellowStarSprite) ++n;
    }
    return n;
  }
  // The click goes to the child named "Button". FindButton's result is used without a check, so
  // the level must be on the map.
  void ClickButton(LevelScene& map, int level) { Click(map.FindButton(level)->Object().Find("Button")); }
};

TEST(LevelMapData, TheShippedMapHasOneHundredLevelsInFiveRegions) {
  const auto map = Tessel::Game::Common::LoadLevelMapData();
  ASSERT_TRUE(map.has_value());
  EXPECT_EQ(map->regions.size(), 5u);
  ASSERT_EQ(map->buttons.size(), 100u);
  for (int i = 0; i < 100; ++i) {
    const auto& b = map->buttons[std::size_t(i)];
    EXPECT_EQ(b.level, i + 1);
    // Level 20 k + 1 ... 20 (k + 1) lie in region k.
    EXPECT_EQ(int(b.y / map->regionHeight), i / 20) << "level " << b.level;
  }
  // Neighbours never overlap.
  for (std::size_t i = 1; i < map->buttons.size(); ++i) {
    const auto& a = map->buttons[i - 1];
    const auto& b = map->buttons[i];
    // Centres of consecutive levels must lie more than 150 apart in a straight line; levels that
    // are not neighbours in number are not compared.
    EXPECT_GT(std::hypot(a.x - b.x, a.y - b.y), 150.0f) << "levels " << a.level << " and " << b.level;
  }
}

// Each text breaks one rule, and the check looks for a fragment of the reason, so a map refused
// for some other fault does not pass.
TEST(LevelMapData, BrokenMapsAreRefusedWithTheReason) {
  struct Case {
    const char* text;
    const char* reason;
  };
  const Case cases[] = {
      {R"({"regions": []})", "no regions"},
      {R"({"regions": [{}], "buttons": [{"level": 1, "x": 10, "y": 10}, {"level": 1, "x": 20, "y": 20}]})", "twice"},
      {R"({"regions": [{}], "buttons": [{"level": 2, "x": 10, "y": 5000}]})", "outside the map"},
      {R"({"regions": [{}], "buttons": [{"level": 0, "x": 10, "y": 10}]})", "start at 1"},
      {R"({"regions": [{"tint": [1, 1]}]})", "three values"},
      {R"({"regions": [{}], "buttons": "many"})", "buttons"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(Tessel::Game::Common::ParseLevelMapData(c.text, "test_map", &error).has_value()) << c.text;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}

// Nothing is saved about progress beforehand, so this is the map's own default: level 1 is the
// frontier, marked by the shine and the blue number, and the later regions stay behind curtains
// with their labels in front.
TEST_F(LevelMapTest, FirstStartShowsLevelOneTheClosedCurtainsAndTheStory) {
  LevelScene* map = OpenMap();
  ASSERT_NE(map, nullptr);
  LevelButton* first = map->CurrentButton();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->numLevel, 1);
  EXPECT_EQ(Picture(*first), first->currentButtonSprite);
  EXPECT_TRUE(first->shineAnimation.Get()->ActiveSelf());
  EXPECT_TRUE(first->numLevelTextBlue->Object().ActiveSelf());
  EXPECT_FALSE(first->numLevelTextPink->Object().ActiveSelf());
  EXPECT_EQ(first->numLevelTextBlue->text, "1");
  LevelButton* second = map->FindButton(2);
  EXPECT_EQ(Picture(*second), second->lockedButtonSprite);
  for (int i = 0; i < 4; ++i) {
    EXPECT_FALSE(CurtainOpen(*map, i)) << i;
    EXPECT_TRUE(LabelShown(*map, i)) << i;
  }
  // HasKey comes first because a missing key could also read as 0. The map itself has to write the
  // mark, with 0 for a pack not bought.
  ASSERT_TRUE(engine::Prefs::HasKey(PrefKeys::kWelcomePackStoreId));
  EXPECT_EQ(Int(PrefKeys::kWelcomePackStoreId), 0);
  auto* story = WaitForPopup<Popups::StoryWelcomePopup>();
  ASSERT_NE(story, nullptr);
  Frame();
  // The bubble stands over the avatar, which stands over level 1.
  const float bubbleY = story->_speechBubbleRectTransform->Object().Position().y;
  // World y grows upwards, so the two comparisons put the button lowest, the avatar above it and
  // the bubble on top.
  EXPECT_GT(bubbleY, map->AvatarPosition().y);
  EXPECT_GT(map->AvatarPosition().y, first->Object().Position().y);
  EXPECT_TRUE(map->_avatar.Get()->GetComponent<LevelAvatar>()->floating);
}

// The times below follow one timeline from the click: the first curtain is open by 1.2 s and all
// four by 4.2 s, and the character appears between 4.2 and 6.7 s, once the scroll has ended.
// Closing the character plays it backwards.
TEST_F(LevelMapTest, TheStoryScrollsUpOpensTheCurtainsAndComesBack) {
  LevelScene* map = OpenMap();
  ASSERT_NE(WaitForPopup<Popups::StoryWelcomePopup>(), nullptr);
  RunFor(0.5);
  // Taken after the map has settled, as the place to which the story must bring the player back.
  const engine::Vec2 start = map->scrollView->anchoredPosition;
  Click(InPopup("SpeechBubble/CloseButton"));
  ASSERT_EQ(Find<Popups::StoryWelcomePopup>(), nullptr);
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(LabelShown(*map, i)) << "labels go at once";
  RunFor(1.2);
  EXPECT_TRUE(CurtainOpen(*map, 0));
  // The curtains open one after another. With the first open and the second still closed, this
  // moment lies between the two steps.
  EXPECT_FALSE(CurtainOpen(*map, 1));
  RunFor(3.0);
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(CurtainOpen(*map, i)) << i;
  EXPECT_EQ(Find<Popups::StoryWelcomeCharacterPopup>(), nullptr) << "not before the map arrives";
  auto* character = WaitForPopup<Popups::StoryWelcomeCharacterPopup>(2.5);
  ASSERT_NE(character, nullptr);
  EXPECT_NEAR(map->scrollView->anchoredPosition.y, map->_storyScrollviewMapUpPos.y, 1.0f);

  Click(InPopup("CloseButton"));
  RunFor(1.0);
  EXPECT_FALSE(CurtainOpen(*map, 3)) << "the last curtain closes first";
  EXPECT_TRUE(CurtainOpen(*map, 0));
  // The returning label marks the end of the way back, so the scroll position and the curtains are
  // checked after it and not at a fixed time.
  ASSERT_TRUE(RunUntil([&] { return LabelShown(*map, 0); }, 7.0));
  EXPECT_NEAR(map->scrollView->anchoredPosition.y, start.y, 1.0f);
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(CurtainOpen(*map, i)) << i;
}

TEST_F(LevelMapTest, SkippingTheStoryLeavesTheMapAsItIs) {
  LevelScene* map = OpenMap();
  ASSERT_NE(WaitForPopup<Popups::StoryWelcomePopup>(), nullptr);
  RunFor(0.5);
  Click(InPopup("SpeechBubble/SkipButton"));
  // Seven seconds are longer than the 6.7 s within which the played story must show its character,
  // so a story that ran in spite of the skip would be noticed.
  RunFor(7.0);
  EXPECT_EQ(Find<Popups::StoryWelcomeCharacterPopup>(), nullptr);
  EXPECT_TRUE(LabelShown(*map, 0));
  EXPECT_FALSE(CurtainOpen(*map, 0));
}

TEST_F(LevelMapTest, WinningTheFrontierWalksTheAvatarThenOffersThePackThenOpensTheLevel) {
  // The player has just won level 3, which made 4 the new frontier, so the avatar starts at level
  // 3's button.
  LevelScene* map = Arrive(4, 3, true);
  ASSERT_NE(map, nullptr);
  const engine::Vec2 from = AvatarAt(*map);
  RunFor(0.4);
  EXPECT_EQ(AvatarAt(*map).y, from.y) << "a pause before the walk";
  // Levels cannot be selected while the avatar waits and walks. The flag comes back on when it
  // arrives, 1.4 s after opening at the latest.
  EXPECT_FALSE(PuzzleMatchManager::instance->levelSelectable);
  RunFor(1.0);
  // By now the walk must be over: the avatar is higher on the map and floats again. Floating would
  // otherwise move it during the pause checked above.
  const engine::Vec2 to = AvatarAt(*map);
  EXPECT_GT(to.y, from.y);
  EXPECT_TRUE(PuzzleMatchManager::instance->levelSelectable);
  EXPECT_TRUE(map->_avatar.Get()->GetComponent<LevelAvatar>()->floating);

  auto* offer = WaitForPopup<Popups::WelcomeOfferPopup>();
  ASSERT_NE(offer, nullptr) << "level 4 offers the pack while it is not bought";
  EXPECT_EQ(offer->cachedStoreId, std::string(PrefKeys::kWelcomePackStoreId));
  EXPECT_EQ(TextOf(InPopup("CoinsPlate/Amount")), "1,500");
  EXPECT_EQ(TextOf(InPopup("SpinsPlate/Amount")), "20");
  EXPECT_EQ(TextOf(InPopup("OldPrice")), "6,99");
  EXPECT_EQ(Find<Popups::StartGamePopup>(), nullptr);
  // The level's start popup is held back by the offer, so closing the offer is what lets the chain
  // go on.
  Click(InPopup("CloseButton"));
  RunFor(1.5);
  EXPECT_EQ(Find<Popups::StartGamePopup>(), nullptr) << "the start waits as long as the walk did";
  // Together with the check before it this places the start popup between 1.5 and 3.5 s after the
  // offer was closed.
  auto* start = WaitForPopup<Popups::StartGamePopup>(2.0);
  ASSERT_NE(start, nullptr);
  EXPECT_EQ(start->numLevel, 4);
}

TEST_F(LevelMapTest, WinningLevelFiveOpensLevelSixDirectly) {
  // The level the player walks to needs its file, since a level without one looks locked and
  // answers with an alert instead of a start popup.
  WriteLevels(6);
  LevelScene* map = Arrive(6, 5, true);
  ASSERT_NE(map, nullptr);
  auto* start = WaitForPopup<Popups::StartGamePopup>(3.0);
  ASSERT_NE(start, nullptr);
  EXPECT_EQ(start->numLevel, 6);
  EXPECT_EQ(Find<Popups::WelcomeOfferPopup>(), nullptr);
}

TEST_F(LevelMapTest, ABoughtPackIsNotOfferedAgain) {
  WriteLevels(7);
  // Level 7 would make the offer, so the mark alone is what leads straight to the start popup
  // here.
  SetInt(PrefKeys::kWelcomePackStoreId, 1);
  Arrive(7, 6, true);
  auto* start = WaitForPopup<Popups::StartGamePopup>(3.0);
  ASSERT_NE(start, nullptr);
  EXPECT_EQ(start->numLevel, 7);
  EXPECT_EQ(Find<Popups::WelcomeOfferPopup>(), nullptr);
}

TEST_F(LevelMapTest, ARepeatWinDoesNotWalkAndShowsTheStarsEarned) {
  SetInt(PrefKeys::LevelStars(1), 1);
  SetInt(PrefKeys::LevelStars(2), 2);
  SetInt(PrefKeys::LevelStars(3), 3);
  // The frontier is 4 but level 2 was played again, so there is nothing new to walk to and no
  // popup to open.
  LevelScene* map = Arrive(4, 2, false);
  ASSERT_NE(map, nullptr);
  const engine::Vec2 at = AvatarAt(*map);
  RunFor(2.0);
  // The avatar floats up and down where it stands. 15 units leave room for that but not for a walk
  // to another button.
  EXPECT_NEAR(AvatarAt(*map).y, at.y, 15.0f) << "only the bob moves it";
  EXPECT_EQ(Find<Popups::StartGamePopup>(), nullptr);
  EXPECT_EQ(Find<Popups::StoryWelcomePopup>(), nullptr);
  EXPECT_EQ(map->CurrentButton()->numLevel, 4);
  const int stars[] = {1, 2, 3};
  for (int level = 1; level <= 3; ++level) {
    LevelButton* b = map->FindButton(level);
    EXPECT_EQ(Picture(*b), b->playedButtonSprite);
    // Levels 1, 2 and 3 were saved with 1, 2 and 3 stars, so a button that read its neighbour's
    // stars would show the wrong number.
    EXPECT_EQ(LitStars(*b), stars[level - 1]) << level;
    EXPECT_TRUE(b->numLevelTextPink->Object().ActiveSelf());
    EXPECT_FALSE(b->numLevelTextBlue->Object().ActiveSelf());
  }
}

TEST_F(LevelMapTest, FarAlongTheFirstTwoCurtainsAreOpen) {
  WriteLevels(41);
  LevelScene* map = Arrive(41);
  ASSERT_NE(map, nullptr);
  // Level 41 is the first of region 2, since (41 - 1) / 20 = 2. The curtains in front of regions 1
  // and 2 are open, and those of regions 3 and 4 keep their labels.
  const bool open[] = {true, true, false, false};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(CurtainOpen(*map, i), open[i]) << i;
    EXPECT_EQ(LabelShown(*map, i), !open[i]) << i;
  }
  // The parameter would be true during the opening animation as well. Asking for the state shows
  // that the curtain stands open from the start.
  EXPECT_TRUE(map->_cloudCurtains[0]->IsInState("Open")) << "no opening played again";
  EXPECT_GT(map->scrollView->anchoredPosition.y, -10000.0f);
  // The content moves down as the view goes up, so a higher level gives a more negative y; the two
  // bounds leave room for how the level is placed on the screen.
  EXPECT_LT(map->scrollView->anchoredPosition.y, -3000.0f) << "scrolled up to level 41";
}

TEST_F(LevelMapTest, ALevelButtonOpensItsStartPopupAndLockedOnesDoNothing) {
  LevelScene* map = Arrive(3);
  ClickButton(*map, 2);
  auto* start = WaitForPopup<Popups::StartGamePopup>();
  ASSERT_NE(start, nullptr);
  EXPECT_EQ(start->numLevel, 2);
  Click(InPopup("CloseButton"));
  // Gives the closed popup time to leave, so that it neither covers level 4's button nor counts as
  // a popup opened by it.
  RunFor(0.8);
  ClickButton(*map, 4);
  RunFor(0.5);
  EXPECT_EQ(Find<Popups::StartGamePopup>(), nullptr);
}

TEST_F(LevelMapTest, WithoutLivesALevelButtonOpensTheLivesPopup) {
  SetInt(PrefKeys::kNumLives, 0);
  LevelScene* map = Arrive(3);
  ClickButton(*map, 3);
  EXPECT_NE(WaitForPopup<Popups::BuyLivesPopup>(), nullptr);
  EXPECT_EQ(Find<Popups::StartGamePopup>(), nullptr);
}

TEST_F(LevelMapTest, ALevelWithoutItsFileLooksLockedAndSaysSo) {
  // The file is removed before the map opens, because the button chooses its picture when the map
  // is built.
  RemoveLevel(3);
  LevelScene* map = Arrive(3);
  LevelButton* three = map->FindButton(3);
  EXPECT_EQ(Picture(*three), three->lockedButtonSprite);
  // Though it looks locked, level 3 is the frontier, so a click gets an explanation; a level past
  // the frontier stays silent.
  ClickButton(*map, 3);
  auto* alert = WaitForPopup<Popups::AlertPopup>();
  ASSERT_NE(alert, nullptr);
  EXPECT_EQ(alert->bodyText->text, "This level does not exist.");
  EXPECT_EQ(Find<Popups::StartGamePopup>(), nullptr);
}

// Frontier 500 has no button on a map of 100 levels. The arrival also claims a fresh win, so the
// walk and the popups that would follow it must be given up when there is no button to go to.
TEST_F(LevelMapTest, AFrontierBeyondTheMapShowsNoAvatarCurtainsOrPopups) {
  LevelScene* map = Arrive(500, 499, true);
  ASSERT_NE(map, nullptr);
  RunFor(3.0);
  EXPECT_EQ(map->CurrentButton(), nullptr);
  EXPECT_EQ(Scene()->CurrentPopup(), nullptr);
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(CurtainOpen(*map, i));
}

TEST_F(LevelMapTest, TappingALabelExplainsItsRegionAndHighlightsIt) {
  LevelScene* map = Arrive(3);
  auto* handler = map->GetComponent<Tessel::Game::SugarvaleLabelInfoPopupHandler>();
  ASSERT_NE(handler, nullptr);
  // Scroll the label into view as a player would, then tap it.
  map->scrollView->anchoredPosition.y = -(1920.0f * 3 + 330.0f);
  Frame(2);
  Click(map->_sugarvaleLabels[2].Get());
  auto* info = WaitForPopup<Popups::StoryInfoPopup>();
  ASSERT_NE(info, nullptr);
  Frame();
  EXPECT_EQ(info->bodyText->text, handler->_sugarvaleTextLabels[2]);
  // Label 2 belongs to the region after level 60, which is the end of the third group of twenty
  // levels.
  EXPECT_NE(info->bodyText->text.find("level 60"), std::string::npos);
  EXPECT_TRUE(handler->_levelMapButtonShine[2].Get()->ActiveSelf());
  const engine::Vec2 label = map->_sugarvaleLabels[2].Get()->Position();
  // The pin must point at the tapped label, so the two share an x, while the bubble stands above
  // it.
  EXPECT_NEAR(info->_pinRectTransform->Object().Position().x, label.x, 1.0f);
  EXPECT_GT(info->_speechBubbleRectTransform->Object().Position().y, label.y);
  Click(InPopup("SpeechBubble/OkButton"));
  for (engine::ObjectHandle shine : handler->_levelMapButtonShine) EXPECT_FALSE(shine.Get()->ActiveSelf());
}

TEST_F(LevelMapTest, BuyingThePackCreditsItClosesTheOfferAndItIsNotOfferedAgain) {
  engine::ScriptedPurchaseConfirmation confirmation;
  confirmation.SetDefault(engine::PurchaseDecision::Buy());
  auto service = std::make_unique<engine::PurchasingService>();
  service->SetConfirmation(&confirmation);
  hw.world().AddSystem(service.get());
  engine::PurchasingService::SetInstance(service.get());
  // The service is ready before the listener is installed, and both come before Arrive, because
  // the listener attaches when a scene is loaded.
  Tessel::Game::Common::InstallStoreListener(hw.world());

  Arrive(4, 3, true);
  auto* offer = WaitForPopup<Popups::WelcomeOfferPopup>();
  ASSERT_NE(offer, nullptr);
  Frame(2);
  // The balances are read after arriving, so the comparison does not depend on what the fixture or
  // the map set before the purchase.
  const int coins = Coins();
  const int spins = Int(PrefKeys::kNumSlotMachineSpins);
  Click(InPopup("PurchaseButton"));
  ASSERT_TRUE(RunUntil([this] { return Find<Popups::AlertPopup>() != nullptr; }, 3.0));
  EXPECT_EQ(Coins(), coins + 1500);
  EXPECT_EQ(Int(PrefKeys::kNumSlotMachineSpins), spins + 20);
  EXPECT_EQ(Int(PrefKeys::kWelcomePackStoreId), 1);
  EXPECT_EQ(Find<Popups::AlertPopup>()->bodyText->text, "You purchased 1500 coins and 20 spins!");
  RunFor(1.0);
  EXPECT_EQ(Find<Popups::WelcomeOfferPopup>(), nullptr) << "the offer closed";
  // After closing, the offer would normally lead on to the start popup. It must wait for the alert
  // as well, or two popups would compete for the player.
  EXPECT_EQ(Find<Popups::StartGamePopup>(), nullptr) << "not while the purchase alert is open";
  Find<Popups::AlertPopup>()->Close();
  auto* start = WaitForPopup<Popups::StartGamePopup>(3.0);
  ASSERT_NE(start, nullptr);
  EXPECT_EQ(start->numLevel, 4);

  // Level 7 would offer it; bought, the start popup opens directly.
  WriteLevels(7);
  Arrive(7, 6, true);
  ASSERT_NE(WaitForPopup<Popups::StartGamePopup>(3.0), nullptr);
  EXPECT_EQ(Find<Popups::WelcomeOfferPopup>(), nullptr);

  // The world and the global instance hold plain pointers to the service. Both let go of it before
  // reset destroys it; the other order would leave them pointing at freed memory.
  engine::PurchasingService::SetInstance(nullptr);
  hw.world().RemoveSystem(service.get());
  service.reset();
}

TEST_F(LevelMapTest, NoThanksReportsTheCloseAndTheCornerDoesNot) {
  engine::RecordingAnalyticsSink analytics;
  // The scope sends analytics events to the local recorder until the test ends. It is declared
  // after the recorder, so it is undone first.
  engine::ScopedAnalyticsSink scope{&analytics};
  // Counts the events whose name contains "welcome" in either spelling. An event name holding both
  // still counts once, because the two tests are joined before the addition.
  auto closes = [&analytics] {
    int n = 0;
    for (const auto& e : analytics.events)
      n += e.name.find("welcome") != std::string::npos || e.name.find("Welcome") != std::string::npos;
    return n;
  };
  Arrive(4, 3, true);
  ASSERT_NE(WaitForPopup<Popups::WelcomeOfferPopup>(), nullptr);
  Frame(2);
  Click(InPopup("CloseButton"));
  EXPECT_EQ(closes(), 0);
  // Waits until the chain has moved on to the start popup, which must be closed before the map is
  // opened a second time.
  RunFor(3.0);
  Scene()->CloseCurrentPopup();  // level 4's start popup
  RunFor(0.8);
  Arrive(4, 3, true);
  ASSERT_NE(WaitForPopup<Popups::WelcomeOfferPopup>(), nullptr);
  Frame(2);
  Click(InPopup("CloseWithoutBuyButton"));
  // The recorder still holds the events of the first visit, but that count was 0, so this 1 comes
  // from the button pressed here.
  EXPECT_EQ(closes(), 1);
}

}  // namespace
}  // namespace map_test
