// The in-level display and the small popups: goal items and their icons, the
// score goal's boxes, the star progress bar, compliments, the start popup and
// the alert.
#include <gtest/gtest.h>

#include "engine/render/world_text.h"
#include "engine/storage/prefs.h"
#include "game/core/pref_keys.h"
#include "game/core/puzzle_match_manager.h"
#include "game/core/alert_popup.h"
#include "game/play/compliment_text.h"
#include "game/play/end_game_popup.h"
#include "game/play/play_ui.h"
#include "game/play/start_game_popup.h"
#include "tests/game/play/play_fixture.h"

namespace play_test {
namespace {

using namespace Tessel::Game;
using Common::GameState;
namespace Keys = Common::PrefKeys;

// --- goal icons ---------------------------------------------------------------------------

struct IconCase {
  std::shared_ptr<Common::Goal> goal;
  // The resource is the name the goal gives for its icon, and art is the picture file that name
  // maps to. Both are empty for a goal without an icon.
  const char* resource;
  const char* art;
};

// This helper and the three after it build one goal of each collecting kind. The amount of 5 is a
// filler, as the icon depends on the kind and colour alone.
std::shared_ptr<Common::Goal> Candy(Common::CandyColor c) {
  auto g = std::make_shared<Common::CollectCandyGoal>();
  g->candyType = c;
  g->amount = 5;
  return g;
}
std::shared_ptr<Common::Goal> Element(Common::ElementType e) {
  auto g = std::make_shared<Common::CollectElementGoal>();
  g->elementType = e;
  g->amount = 5;
  return g;
}
std::shared_ptr<Common::Goal> Block(Common::SpecialBlockType b) {
  auto g = std::make_shared<Common::CollectSpecialBlockGoal>();
  g->specialBlockType = b;
  g->amount = 5;
  return g;
}
std::shared_ptr<Common::Goal> Collect(Common::CollectableType c) {
  auto g = std::make_shared<Common::CollectCollectableGoal>();
  g->collectableType = c;
  g->amount = 5;
  return g;
}

TEST(GoalIcons, EachGoalKindNamesItsIconAndTheIconHasArt) {
  const IconCase cases[] = {
      {Candy(Common::CandyColor::Red), "Game/RedCandy", "art/tiles/candy_red.svg"},
      {Candy(Common::CandyColor::Blue), "Game/BlueCandy", "art/tiles/candy_blue.svg"},
      {Element(Common::ElementType::Honey), "Game/Honey", "art/tiles/honey.svg"},
      {Element(Common::ElementType::Syrup2), "Game/Syrup2", "art/tiles/syrup2.svg"},
      {Block(Common::SpecialBlockType::Marshmallow), "Game/Marshmallow", "art/tiles/marshmallow.svg"},
      {Collect(Common::CollectableType::Cherry), "Game/Cherry", "art/tiles/cherry.svg"},
      {std::make_shared<Common::DestroyAllChocolateGoal>(), "Game/Chocolate", "art/tiles/chocolate.svg"},
      {std::make_shared<Common::ReachScoreGoal>(), "", ""},
  };
  // The lookup has two steps, goal to resource name and resource name to picture, and each is
  // checked by itself. The score goal's row also shows that an empty name maps to an empty path.
  for (const IconCase& c : cases) {
    EXPECT_EQ(UI::GoalUiElement::IconResource(*c.goal), c.resource);
    EXPECT_EQ(UI::GoalUiElement::IconArt(c.resource), c.art);
  }
}

// --- goal items in the display ---------------------------------------------------------------

class DisplayTest : public PlayTest {
 protected:
  // Takes the goals as the text of a JSON array and writes them as level 1 before opening it. A
  // test may call it again with other goals; it then has to fetch the items anew.
  void Start(const std::string& goals) {
    WriteLevel({.id = 1, .goals = goals});
    OpenAndStart(1);
  }
  // The items stand in the order of the level's goal list, which the tests rely on when they index
  // them.
  std::vector<UI::GoalUiElement*> Items() { return ui->GoalItems(); }
};

TEST_F(DisplayTest, OnlyAScoreGoalShowsTheScoreAloneBox) {
  Start("[" + ScoreGoal(4500) + "]");
  // A score goal makes no item of its own; its target is written in one of the two score boxes.
  EXPECT_TRUE(Items().empty());
  EXPECT_TRUE(ui->scoreGoalOnlyItem.Get()->ActiveSelf());
  EXPECT_FALSE(ui->scoreGoalItem.Get()->ActiveSelf());
  // The target is written without a thousands separator here, unlike in the result popup, which
  // shows 4,500.
  EXPECT_EQ(ui->scoreGoalOnlyItemText.Get()->text, "4500");
}

TEST_F(DisplayTest, AScoreGoalBesideOthersShowsTheSmallScoreBox) {
  Start("[" + CollectCandyGoal("Red", 5) + "," + ScoreGoal(700) + "]");
  // Two goals but one item, since the score goal goes to the small box.
  ASSERT_EQ(Items().size(), 1u);
  EXPECT_FALSE(ui->scoreGoalOnlyItem.Get()->ActiveSelf());
  EXPECT_TRUE(ui->scoreGoalItem.Get()->ActiveSelf());
  EXPECT_EQ(ui->scoreGoalItemText.Get()->text, "700");
}

TEST_F(DisplayTest, GoalsWithoutAScoreGoalHideBothScoreBoxes) {
  Start("[" + CollectCandyGoal("Red", 5) + "]");
  EXPECT_FALSE(ui->scoreGoalOnlyItem.Get()->ActiveSelf());
  EXPECT_FALSE(ui->scoreGoalItem.Get()->ActiveSelf());
}

TEST_F(DisplayTest, ThreeOrMoreGoalItemsAreDrawnAtEightyPercent) {
  Start("[" + CollectCandyGoal("Red", 5) + "," + CollectCandyGoal("Blue", 5) + "]");
  ASSERT_EQ(Items().size(), 2u);
  // Two items still have their full size; the third is what shrinks the whole row.
  EXPECT_EQ(Items()[0]->Object().LocalScale(), (engine::Vec2{1.0f, 1.0f}));

  Start("[" + CollectCandyGoal("Red", 5) + "," + CollectCandyGoal("Blue", 5) + "," + CollectCandyGoal("Green", 5) +
        "]");
  // The level was opened again, so the items are read afresh and not kept from the first start.
  ASSERT_EQ(Items().size(), 3u);
  for (auto* item : Items()) EXPECT_EQ(item->Object().LocalScale(), (engine::Vec2{0.8f, 0.8f}));
  // In list order, left to right.
  EXPECT_EQ(Items()[0]->image.Get()->sprite, "art/tiles/candy_red.svg");
  EXPECT_EQ(Items()[2]->image.Get()->sprite, "art/tiles/candy_green.svg");
  EXPECT_LT(Items()[0]->GetComponent<engine::RectTransform>()->anchoredPosition.x,
            Items()[2]->GetComponent<engine::RectTransform>()->anchoredPosition.x);
}

TEST_F(DisplayTest, AGoalItemCountsDownAndTicksOnceMet) {
  Start("[" + CollectCandyGoal("Red", 5) + "]");
  UI::GoalUiElement* item = Items().at(0);
  EXPECT_EQ(item->amountText.Get()->text, "5");
  EXPECT_FALSE(item->tickImage.Get()->Object().ActiveSelf());
  EXPECT_FALSE(item->crossImage.Get()->Object().ActiveSelf());

  // A state made by hand is passed straight to the display, so no tiles have to be matched. Its
  // counts are totals since the level began, not what the last move added.
  GameState state;
  state.collectedCandies[Common::CandyColor::Blue] = 9;  // another colour counts for nothing
  state.collectedCandies[Common::CandyColor::Red] = 2;
  ClearSounds();
  ui->UpdateGoals(state);
  // The text shows what is left, 5 - 2 = 3, while currentAmount holds what has been collected.
  EXPECT_EQ(item->amountText.Get()->text, "3");
  EXPECT_EQ(item->currentAmount, 2);
  EXPECT_FALSE(item->isCompleted);

  // Seven collected against a goal of five: the amount is capped at 5, so the text stops at 0 and
  // does not go negative.
  state.collectedCandies[Common::CandyColor::Red] = 7;
  ui->UpdateGoals(state);
  EXPECT_EQ(item->currentAmount, 5);
  EXPECT_EQ(item->amountText.Get()->text, "0");
  EXPECT_TRUE(item->isCompleted);
  EXPECT_TRUE(item->tickImage.Get()->Object().ActiveSelf());
  // A further update past the goal must leave the sound count alone, which is why the sounds are
  // counted after it.
  state.collectedCandies[Common::CandyColor::Red] = 9;
  ui->UpdateGoals(state);
  Frame();
  EXPECT_EQ(Played("ReachedGoal"), 1) << "once, when the goal was met";
}

TEST_F(DisplayTest, TheChocolateGoalShowsAllAndCompletesWhenTheLastChocolateGoes) {
  Start(R"([{"$type": "Tessel.Game.Common.DestroyAllChocolateGoal", "completed": false}])");
  UI::GoalUiElement* item = Items().at(0);
  EXPECT_EQ(item->amountText.Get()->text, "All");
  // The completed flag sits on the goal object the item refers to, so the test needs the concrete
  // type to read it.
  auto* goal = dynamic_cast<Common::DestroyAllChocolateGoal*>(item->currentGoal.get());
  ASSERT_NE(goal, nullptr);
  GameState state;
  // A fresh state does not have destroyedAllChocolates set, so this update must leave the goal
  // open.
  ui->UpdateGoals(state);
  EXPECT_FALSE(goal->completed);
  state.destroyedAllChocolates = true;
  ClearSounds();
  // There is no count to compare for this goal: the flag in the state is enough to complete it and
  // show the tick.
  ui->UpdateGoals(state);
  Frame();
  EXPECT_TRUE(goal->completed);
  EXPECT_TRUE(item->tickImage.Get()->Object().ActiveSelf());
  EXPECT_EQ(Played("ReachedGoal"), 1);
  // The move that removed it wins.
  EXPECT_TRUE(SettleAndCheck());
}

// --- the star progress bar ------------------------------------------------------------------

TEST_F(DisplayTest, TheBarFillsInWholePercentAndPlacesTheStarsAtTheirThresholds) {
  WriteLevel({.id = 1, .score1 = 2000, .score2 = 5000, .score3 = 8000});
  OpenAndStart(1);
  UI::ProgressBar* bar = ui->progressBar.Get();
  engine::Image* fill = bar->progressBarImage.Get();
  EXPECT_FLOAT_EQ(fill->fillAmount, 0.0f);
  auto* barRect = fill->GetComponent<engine::RectTransform>();
  // Stars are placed along the bar from its own anchored x, at the percentage their threshold is
  // of the third one. That is 2000 / 8000 = 25 % for the first and 5000 / 8000 = 62.5 % for the
  // second, cut to 62; the third stands at the full width.
  const float width = barRect->Size().x;
  auto x = [](UI::ProgressStar* s) { return s->GetComponent<engine::RectTransform>()->anchoredPosition.x; };
  EXPECT_FLOAT_EQ(x(bar->star1Image.Get()), barRect->anchoredPosition.x + width * 0.25f);
  EXPECT_FLOAT_EQ(x(bar->star2Image.Get()), barRect->anchoredPosition.x + width * 0.62f);
  EXPECT_FLOAT_EQ(x(bar->star3Image.Get()), barRect->anchoredPosition.x + width);

  ClearSounds();
  ui->SetProgressBar(4079);  // 50.98 %: whole percent, 50
  EXPECT_FLOAT_EQ(fill->fillAmount, 0.5f);
  EXPECT_TRUE(bar->star1Achieved);
  EXPECT_TRUE(bar->star1Image.Get()->IsOn());
  EXPECT_FALSE(bar->star2Achieved);
  ui->SetProgressBar(5000);  // equal to the threshold earns it
  EXPECT_TRUE(bar->star2Achieved);
  // Still above the second threshold, so neither of the two earned stars may sound again.
  ui->SetProgressBar(5100);
  Frame();
  EXPECT_EQ(Played("StarProgressBar"), 2) << "once per star";
  // Two and a half times the top threshold; the fill is capped at 1.
  ui->SetProgressBar(20000);
  EXPECT_FLOAT_EQ(fill->fillAmount, 1.0f);
  EXPECT_TRUE(bar->star3Achieved);
}

TEST_F(DisplayTest, ARestartEmptiesTheBarAndPutsTheStarsOut) {
  WriteLevel({.id = 1, .goals = "[]", .score1 = 100, .score2 = 200, .score3 = 300});
  OpenAndStart(1);
  // 250 passes the thresholds at 100 and 200 but not the one at 300, so two stars are lit before
  // the restart.
  ui->SetProgressBar(250);
  scene->RestartGame();
  UI::ProgressBar* bar = ui->progressBar.Get();
  EXPECT_FLOAT_EQ(bar->progressBarImage.Get()->fillAmount, 0.0f);
  EXPECT_FALSE(bar->star1Achieved);
  EXPECT_FALSE(bar->star1Image.Get()->IsOn());
  EXPECT_FALSE(bar->star2Image.Get()->IsOn());
  EXPECT_EQ(ui->scoreText.Get()->text, "0");
}

TEST_F(DisplayTest, TheAvatarFollowsTheStoredChoice) {
  // Stored before the level opens, so the display finds the choice when it is set up. The value 1
  // stands for the boy.
  engine::Prefs::SetInt(Keys::kAvatarSelected, 1);
  Start("[]");
  UI::ProgressBar* bar = ui->progressBar.Get();
  EXPECT_FALSE(bar->girlAvatar.Get()->ActiveSelf());
  EXPECT_TRUE(bar->boyAvatar.Get()->ActiveSelf());
  // The bar's shared animator must be the one of the avatar on show, not of the hidden one.
  EXPECT_EQ(bar->avatarAnimator.Get(), bar->boyAnimator.Get());
}

// --- compliments -------------------------------------------------------------------------------

TEST_F(DisplayTest, ComplimentsShowTheirWordsAndStopOnceTheLevelIsOver) {
  // Fifty red candies keep the goal unmet, so the level goes on until the test ends it.
  Start("[" + CollectCandyGoal("Red", 50) + "]");
  ClearSounds();
  scene->ShowComplimentText(UI::ComplimentType::Super);
  Frame();
  auto* compliment = hw.world().FindObjectOfType<UI::ComplimentText>();
  ASSERT_NE(compliment, nullptr);
  EXPECT_EQ(compliment->complimentLabel.Get()->text, "Super!");
  EXPECT_EQ(Played("ComplimentText"), 1);
  RunFor(1.5);
  // The object is switched off and not destroyed, so the pointer may still be read here.
  EXPECT_FALSE(compliment->Object().ActiveSelf()) << "back in its pool";

  // With no moves left and the goal unmet, the check that follows ends the level.
  board->currentLimit = 0;
  SettleAndCheck();
  ClearSounds();
  scene->ShowComplimentText(UI::ComplimentType::Good);
  Frame();
  // The absence of the sound shows that the second compliment was refused.
  EXPECT_EQ(Played("ComplimentText"), 0);
}

// --- the start popup and the alert ---------------------------------------------------------

TEST_F(DisplayTest, TheStartPopupShowsALevelsNumberStarsAndGoalsAndPlaysIt) {
  WriteLevel({.id = 1, .goals = "[]"});
  WriteLevel({.id = 6, .goals = "[" + CollectCandyGoal("Yellow", 14) + "]"});
  OpenAndStart(1);
  // Two stored stars light the first two pictures and leave the third off.
  engine::Prefs::SetInt(Keys::LevelStars(6), 2);
  // The callback loads level 6 into the popup while level 1 is still being played behind it.
  scene->OpenPopup<Popups::StartGamePopup>(std::string(Popups::StartGamePopup::kTemplate),
                                           [](Popups::StartGamePopup* p) { p->LoadLevelData(6); });
  ASSERT_TRUE(hw.RunUntil([this] { return TopPopup<Popups::StartGamePopup>() != nullptr; }, 1.0));
  auto* popup = TopPopup<Popups::StartGamePopup>();
  EXPECT_EQ(popup->levelText.Get()->text, "Level 6");
  EXPECT_EQ(popup->stars[0].Get()->sprite, popup->onStarSprite);
  EXPECT_EQ(popup->stars[1].Get()->sprite, popup->onStarSprite);
  EXPECT_EQ(popup->stars[2].Get()->sprite, popup->offStarSprite);
  ASSERT_EQ(popup->goals.Items().size(), 1u);
  EXPECT_EQ(popup->goals.Items()[0]->amountText.Get()->text, "14");
  // Gives the popup time to settle before its button is clicked.
  RunFor(0.4);
  Click(InPopup("PlayButton"));
  // The choice is recorded by the press itself, before the scene has changed.
  EXPECT_EQ(Common::PuzzleMatchManager::instance->lastSelectedLevel, 6);
  // The old scene is known gone by its handle: the new one may reuse its address.
  const engine::Ref<GameScene> old = scene;
  ASSERT_TRUE(hw.RunUntil([this, old] { return !old && hw.world().FindObjectOfType<GameScene>() != nullptr; }, 3.0));
  auto* next = hw.world().FindObjectOfType<GameScene>();
  ASSERT_NE(next, nullptr);
  // The new scene exists before it has its level, so the level number gets a wait of its own.
  ASSERT_TRUE(hw.RunUntil([next] { return next->LevelId() == 6; }, 1.0));
}

// No level starts without a life: the start popup's Play opens the lives popup.
TEST_F(DisplayTest, TheStartPopupWithoutLivesOpensTheLivesPopupInstead) {
  WriteLevel({.id = 1, .goals = "[]"});
  WriteLevel({.id = 6, .goals = "[" + CollectCandyGoal("Yellow", 14) + "]"});
  OpenAndStart(1);
  // The lives are taken away after level 1 has started, so that the Play button is the first to
  // meet the empty count.
  engine::Prefs::SetInt(Keys::kNumLives, 0);
  scene->OpenPopup<Popups::StartGamePopup>(std::string(Popups::StartGamePopup::kTemplate),
                                           [](Popups::StartGamePopup* p) { p->LoadLevelData(6); });
  ASSERT_TRUE(hw.RunUntil([this] { return TopPopup<Popups::StartGamePopup>() != nullptr; }, 1.0));
  RunFor(0.4);
  Click(InPopup("PlayButton"));
  ASSERT_TRUE(
      hw.RunUntil([this] { return scene->CurrentPopup() && scene->CurrentPopup()->Name() == "BuyLivesPopup"; }, 1.0));
  // Waits longer than the popup needs, so that a scene change that came late would still be
  // noticed.
  RunFor(2.0);
  EXPECT_EQ(hw.world().FindObjectOfType<GameScene>(), scene) << "no level started";
  EXPECT_NE(Common::PuzzleMatchManager::instance->lastSelectedLevel, 6);
}

// A level won or lost on score alone says what the score had to reach.
TEST_F(DisplayTest, AScoreOnlyResultShowsItsTarget) {
  WriteLevel({.id = 3, .goals = "[" + ScoreGoal(4500) + "]"});
  OpenAndStart(3);
  // The popup is opened directly, without playing the level to a loss.
  scene->OpenLosePopup();
  ASSERT_TRUE(hw.RunUntil([this] { return TopPopup<Popups::LosePopup>() != nullptr; }, 1.0));
  EXPECT_EQ(TextOf(scene->CurrentPopup(), "ScoreOnlyReachedText"), "Target score: 4,500");
  EXPECT_TRUE(scene->CurrentPopup()->Find("ScoreOnlyReachedText")->ActiveSelf());
}

TEST_F(DisplayTest, TheStartPopupRefusesALevelThatDoesNotRead) {
  Start("[]");
  // Level 77 was not written by this test, so loading reports failure. The popup opens all the
  // same and shows its error text.
  scene->OpenPopup<Popups::StartGamePopup>(std::string(Popups::StartGamePopup::kTemplate),
                                           [](Popups::StartGamePopup* p) { EXPECT_FALSE(p->LoadLevelData(77)); });
  ASSERT_TRUE(hw.RunUntil([this] { return TopPopup<Popups::StartGamePopup>() != nullptr; }, 1.0));
  auto* popup = TopPopup<Popups::StartGamePopup>();
  EXPECT_TRUE(popup->errorText.Get()->Object().ActiveSelf());
  // Calls the handler directly, so the refusal must come from the handler itself. The last
  // selected level stays 1, the one Start opened.
  popup->OnPlayButtonPressed();
  RunFor(1.5);
  EXPECT_EQ(Common::PuzzleMatchManager::instance->lastSelectedLevel, 1);
  EXPECT_EQ(hw.world().FindObjectOfType<GameScene>(), scene);
}

TEST_F(DisplayTest, BothButtonsOfTheAlertCloseIt) {
  Start("[]");
  // The alert is opened once for each button, since the first click closes it.
  for (const char* button : {"OkButton", "CloseButton"}) {
    scene->OpenPopup<Popups::AlertPopup>(std::string(Popups::AlertPopup::kTemplate), [](Popups::AlertPopup* p) {
      p->SetTitle("Purchase");
      p->SetText("Thank you!");
    });
    ASSERT_TRUE(hw.RunUntil([this] { return TopPopup<Popups::AlertPopup>() != nullptr; }, 1.0));
    EXPECT_EQ(TextOf(scene->CurrentPopup(), "Ribbon/Title"), "Purchase");
    EXPECT_EQ(TextOf(scene->CurrentPopup(), "Body"), "Thank you!");
    RunFor(0.4);
    Click(InPopup(button));
    // The scene counts the popup as closed right after the click; the run that follows lets it go
    // before the next alert opens.
    EXPECT_FALSE(scene->AnyPopupOpen()) << button;
    RunFor(0.6);
  }
}

}  // namespace
}  // namespace play_test
