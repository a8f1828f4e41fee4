// Edge cases of the tutorial: when it starts and what it tops up, the step
// framework's hand-over and overlay operations, a lesson whose move sets off
// long cascades, refused swaps, the closing step's end, and leaving midway.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/render/sprite_renderer.h"
#include "engine/storage/prefs.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/board/tile.h"
#include "game/core/animated_button.h"
#include "game/core/pref_keys.h"
#include "game/core/base_scene.h"
#include "game/play/end_game_popup.h"
#include "game/play/in_game_settings_popup.h"
#include "game/slotmachine/slot_machine_slot.h"
#include "tests/game/tutorial/tutorial_fixture.h"

namespace tutorial_test {
namespace {

using Tessel::Game::Common::PrefKeys::kNumSlotMachineSpins;
using Tessel::Game::Common::PrefKeys::kTutorialPlayed;
using Tutorial::TutorialStepBase;
using Tutorial::FirstAnimatedButton;

// Runs the tutorial in the level scene, and also its parts alone: bare TutorialStepBase and
// TutorialManager objects on a small canvas. Scene tests store the prefs first, start the level,
// play up to a chosen step and read the outcome from the current step, the overlay, the prefs and
// the parents of lifted objects. Framework tests watch parts move from a home parent to a front
// parent and back. The start and win tests share AnyReelTileLifted, which counts a reel tile as
// lifted while its sprite is on the "UI" sorting layer; it skips empty entries and needs a
// SpriteRenderer on the tiles.
bool AnyReelTileLifted(SlotMachine::SlotMachineManager* machine) {
  for (const auto& reel : machine->slots) {
    for (const auto& e : reel->SlotTileDatas()) {
      auto* t = e->CurrentTile.Get();
      if (t != nullptr && t->GetComponent<engine::SpriteRenderer>()->sortingLayerName == "UI") return true;
    }
  }
  return false;
}

// --- when it starts -------------------------------------------------------------------

struct StartCase {
  // Also becomes the test's name, so it must be unique and made of letters, digits or underscores.
  const char* name;
  int level;
  std::optional<int> flag;  // "tutorial_played"; none: missing
  int spinsBefore;
  bool starts;
};

class TutorialStartTest : public TutorialTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(TutorialStartTest, OnlyAFirstPlayOfLevelOneStartsItAndTopsTheSpinsUp) {
  const StartCase& c = GetParam();
  // Another level needs a file of its own before it can be opened.
  if (c.level != 1) WriteLevel({.id = c.level});
  // The flag and the spins are stored before the level opens, because the decision to start is
  // made from them.
  if (c.flag) engine::Prefs::SetInt(kTutorialPlayed, *c.flag);
  engine::Prefs::SetInt(kNumSlotMachineSpins, c.spinsBefore);
  OpenAndStart(c.level);
  RunFor(1.0);
  TutorialManager* m = Manager();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->Running(), c.starts);
  // Topped up to the maximum of 10, or lowered to it; untouched when it does not start.
  EXPECT_EQ(Spins(), c.starts ? 10 : c.spinsBefore);
  EXPECT_EQ(AnyReelTileLifted(Machine()), c.starts);
  // A start sets this callback on reel 0 as well as lifting the tiles; without a start both must
  // be left alone.
  EXPECT_EQ(static_cast<bool>(Machine()->slots[0]->CreateTileExtraHandling()), c.starts);
  EXPECT_EQ(engine::Prefs::HasKey(kTutorialPlayed), c.flag.has_value()) << "starting stores nothing";
  // A flag that was there before must keep its value: the stored 2 does not count as played, yet
  // it is not overwritten by the start.
  if (c.flag) {
    EXPECT_EQ(engine::Prefs::GetInt(kTutorialPlayed), *c.flag);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, TutorialStartTest,
                         ::testing::Values(StartCase{"LevelTwo", 2, std::nullopt, 3, false},
                                           StartCase{"LevelOnePlayed", 1, 1, 3, false},
                                           StartCase{"LevelOneFirstPlay", 1, std::nullopt, 3, true},
                                           StartCase{"LevelOneFlagTwo", 1, 2, 3, true},
                                           StartCase{"TwelveSpinsComeDownToTen", 1, std::nullopt, 12, true}),
                         [](const ::testing::TestParamInfo<StartCase>& info) { return info.param.name; });

// --- the step framework, on bare objects --------------------------------------------------

class StepFrameworkTest : public TutorialTest {
 protected:
  StepFrameworkTest() {
    // Parts rest in home and are lifted into front, which covers the canvas. Home sits off centre
    // at (-300, 200), so a part that merely kept its anchored position under the new parent would
    // jump on the screen, and the place check would catch it.
    canvas = engine::CreateCanvas("Canvas", 0);
    home = Box(&canvas->Object(), "Home", {-300.0f, 200.0f}, {600.0f, 400.0f});
    front = engine::CreateUiObject("Front", &canvas->Object());
    front->Stretch();
    front->sizeDelta = {};
  }

  static engine::RectTransform* Box(engine::SceneObject* parent, const char* name, engine::Vec2 at, engine::Vec2 size) {
    engine::RectTransform* rt = engine::CreateUiObject(name, parent);
    rt->anchoredPosition = at;
    rt->sizeDelta = size;
    return rt;
  }

  engine::Canvas* canvas = nullptr;
  engine::RectTransform* home = nullptr;
  engine::RectTransform* front = nullptr;
};

TEST_F(StepFrameworkTest, AStepHandsOnTwoRecordsAndPutsTheOthersBackLastFirst) {
  // The four parts differ on purpose: A is plain, B carries a button, C has a scale of its own and
  // D has no UI rectangle, so one step has to handle each kind.
  engine::RectTransform* a = Box(&home->Object(), "A", {-100.0f, 0.0f}, {80.0f, 80.0f});
  engine::RectTransform* b = Box(&home->Object(), "B", {0.0f, 0.0f}, {80.0f, 80.0f});
  auto* button = b->Object().AddComponent<Tessel::Core::AnimatedButton>();
  engine::RectTransform* c = Box(&home->Object(), "C", {100.0f, 0.0f}, {80.0f, 80.0f});
  c->Object().SetLocalScale(engine::Vec2{1.5f, 1.5f});
  // A world node without a UI rectangle.
  engine::SceneObject* world = hw.world().CreateObject("World");
  engine::SceneObject* d = hw.world().CreateObject("D", world);
  // E stands after D, so D's index 0 is something to restore: appended at the end, D would come
  // back as 1.
  hw.world().CreateObject("E", world);
  d->SetPosition({3.0f, -2.0f});
  Frame();
  // Taken before the lift, as the reference for the place A must keep on the screen under its new
  // parent.
  const engine::Vec2 aScreen = a->ScreenRect().Center();

  auto* first = hw.world().CreateObject("First")->AddComponent<TutorialStepBase>();
  first->transformsToFrontParent = front->Object().Handle();
  first->transformsToFront = {a->Object().Handle(), b->Object().Handle(), c->Object().Handle(), d->Handle()};
  std::optional<TutorialStepBase::FrontParts> handed;
  int finished = 0;
  // The callback receives the records the step hands on. The last argument is what an earlier step
  // handed over; nullopt means none, so the step starts with its own four parts.
  first->StartStep(
      [&](const std::optional<TutorialStepBase::FrontParts>& list) {
        handed = list;
        ++finished;
      },
      nullptr, std::nullopt);
  EXPECT_FALSE(button->interactable) << "buttons inside lifted parts are disabled";
  // 0.3 s lets the pop animation end, so the scales are read at rest.
  RunFor(0.3);
  for (engine::SceneObject* o : {&a->Object(), &b->Object(), &c->Object(), d}) EXPECT_EQ(o->Parent(), &front->Object());
  EXPECT_LT(engine::Vec2::Distance(a->ScreenRect().Center(), aScreen), 0.5f) << "lifted where it was";
  EXPECT_EQ(c->Object().LocalScale(), (engine::Vec2{1.5f, 1.5f})) << "popped back to its own scale";
  ASSERT_EQ(first->transformsToFrontDatas.size(), 4u);

  // The records follow the order of transformsToFront, so 1 and 3 are B and D. These two stay in
  // front, while A and C go home.
  const TutorialStepBase::FrontParts keep = {first->transformsToFrontDatas[1], first->transformsToFrontDatas[3]};
  first->EndStep(keep);
  EXPECT_TRUE(button->interactable) << "re-enabled although its part stays in front";
  // The checks lie on both sides of the delay: at 0.1 s nothing has been handed over, at 0.1 +
  // 0.15 = 0.25 s the callback has run exactly once.
  RunFor(0.1);
  EXPECT_EQ(finished, 0) << "the hand-over waits 0.2 s";
  RunFor(0.15);
  ASSERT_EQ(finished, 1);
  ASSERT_TRUE(handed.has_value());
  EXPECT_EQ(*handed, keep);
  EXPECT_EQ(a->Object().Parent(), &home->Object());
  EXPECT_EQ(c->Object().Parent(), &home->Object());
  EXPECT_EQ(b->Object().Parent(), &front->Object()) << "handed on, not put back";
  EXPECT_EQ(d->Parent(), &front->Object());
  EXPECT_EQ(a->anchoredPosition, (engine::Vec2{-100.0f, 0.0f}));
  EXPECT_EQ(c->Object().LocalScale(), (engine::Vec2{1.5f, 1.5f}));

  // The second step lists no parts of its own. It must take over the two handed records in the
  // same order, without lifting or popping their parts again.
  auto* second = hw.world().CreateObject("Second")->AddComponent<TutorialStepBase>();
  second->transformsToFrontParent = front->Object().Handle();
  second->StartStep([](const std::optional<TutorialStepBase::FrontParts>&) {}, nullptr, handed);
  ASSERT_EQ(second->transformsToFrontDatas.size(), 2u);
  EXPECT_EQ(second->transformsToFrontDatas[0], keep[0]);
  EXPECT_EQ(second->transformsToFrontDatas[1], keep[1]);
  EXPECT_EQ(b->Object().LocalScale(), (engine::Vec2{1.0f, 1.0f})) << "taken over as it is, not lifted again";
  // Nothing is handed on this time, so B and D go back to where the first step found them. The
  // records carry the old places, which is why a step that never lifted a part can still return
  // it.
  second->EndStep(std::nullopt);
  RunFor(0.3);
  ASSERT_EQ(home->Object().Children().size(), 3u);
  EXPECT_EQ(b->Object().Parent(), &home->Object());
  EXPECT_EQ(b->anchoredPosition, (engine::Vec2{0.0f, 0.0f}));

  // Parts lifted and put back by one step, last first, take their old places.
  const std::vector<engine::SceneObject*> order = home->Object().Children();
  auto* third = hw.world().CreateObject("Third")->AddComponent<TutorialStepBase>();
  third->transformsToFrontParent = front->Object().Handle();
  // If the parts are lifted one by one, each is the first of those left and has index 0 at that
  // moment. Putting them back at 0 from last to first restores the order; from first to last would
  // reverse it.
  third->transformsToFront = {order[0]->Handle(), order[1]->Handle(), order[2]->Handle()};
  third->StartStep([](const std::optional<TutorialStepBase::FrontParts>&) {}, nullptr, std::nullopt);
  RunFor(0.3);
  EXPECT_TRUE(home->Object().Children().empty());
  third->EndStep(std::nullopt);
  RunFor(0.3);
  EXPECT_EQ(home->Object().Children(), order);
  // The world node: parent, sibling index, world position and scale.
  EXPECT_EQ(d->Parent(), world);
  EXPECT_EQ(d->SiblingIndex(), 0);
  EXPECT_EQ(d->Position(), (engine::Vec2{3.0f, -2.0f}));
  EXPECT_EQ(d->LocalScale(), (engine::Vec2{1.0f, 1.0f}));
}

class OverlayOperationsTest : public StepFrameworkTest {
 protected:
  OverlayOperationsTest() {
    engine::World::BuildScope scope(hw.world());
    text = engine::CreateUiObject("Text", &canvas->Object())->Object().AddComponent<engine::Text>();
    finger = Box(&front->Object(), "Finger", {}, {0.0f, 0.0f});
    manager = hw.world().CreateObject("Tutorial")->AddComponent<TutorialManager>();
    manager->messageBoxTextField = text;
    manager->animatedFingerRectTransform = finger;
  }
  engine::Text* text = nullptr;
  engine::RectTransform* finger = nullptr;
  TutorialManager* manager = nullptr;
};

TEST_F(OverlayOperationsTest, ANewMessageCrossFadesOverTheOldOne) {
  manager->SetMessageBoxText("First");
  EXPECT_EQ(text->text, "First") << "an empty box takes the text at once";
  EXPECT_FLOAT_EQ(text->color.a, 1.0f);
  manager->SetMessageBoxText("Second");
  // The old text fades out before the new one fades in. At 0.15 s the old one is about half gone,
  // at 0.15 + 0.2 = 0.35 s the text has been exchanged and is still faint, and at 0.65 s it is
  // fully visible.
  RunFor(0.15);
  EXPECT_EQ(text->text, "First");
  EXPECT_NEAR(text->color.a, 0.5f, 0.1f);
  RunFor(0.2);
  EXPECT_EQ(text->text, "Second");
  EXPECT_LT(text->color.a, 0.5f);
  RunFor(0.3);
  EXPECT_FLOAT_EQ(text->color.a, 1.0f);
}

TEST_F(OverlayOperationsTest, TheFingerPopsInOnceAndThenOnlyMoves) {
  // The manager gets one frame to run, after which the finger must be hidden.
  Frame();
  EXPECT_FALSE(finger->Object().ActiveSelf()) << "hidden when the manager is made";
  manager->SetAnimatedFingerPosition({120.0f, -40.0f});
  EXPECT_TRUE(finger->Object().ActiveSelf());
  // The finger becomes active at scale 0 and has grown to 1 by 0.35 s. Later moves must not
  // restart this, or the finger would vanish for a moment each time it is moved.
  EXPECT_EQ(finger->Object().LocalScale(), (engine::Vec2{0.0f, 0.0f}));
  RunFor(0.35);
  EXPECT_EQ(finger->Object().LocalScale(), (engine::Vec2{1.0f, 1.0f}));
  manager->SetAnimatedFingerPosition({-50.0f, 300.0f});
  Frame();
  EXPECT_EQ(finger->anchoredPosition, (engine::Vec2{-50.0f, 300.0f}));
  EXPECT_EQ(finger->Object().LocalScale(), (engine::Vec2{1.0f, 1.0f})) << "a shown finger does not pop again";
  manager->ShowAnimatedFinger(false);
  RunFor(0.35);
  EXPECT_FALSE(finger->Object().ActiveSelf());
}

TEST_F(StepFrameworkTest, ALiftedTileKeepsItsPlaceAndGetsItsSortingBack) {
  engine::SceneObject* tile = hw.world().CreateObject("Tile");
  tile->SetPosition({1.0f, 2.0f});
  auto* sprite = tile->AddComponent<engine::SpriteRenderer>();
  sprite->sortingLayerName = "SlotMachine";
  sprite->sortingOrder = 3;
  // Making the record is what lifts the tile: it remembers layer and order and sets "UI" and 10.
  // Reset writes the remembered pair back.
  Tutorial::TutorialTileData data(tile);
  EXPECT_EQ(sprite->sortingLayerName, "UI");
  EXPECT_EQ(sprite->sortingOrder, 10);
  // The tile moves while it is lifted, as a swiped reel tile does. Restoring the old position
  // would undo that move, so only the sorting is restored.
  tile->SetPosition({4.0f, 5.0f});
  data.Reset();
  EXPECT_EQ(sprite->sortingLayerName, "SlotMachine");
  EXPECT_EQ(sprite->sortingOrder, 3);
  EXPECT_EQ(tile->Position(), (engine::Vec2{4.0f, 5.0f})) << "its place is not put back";
}

TEST_F(StepFrameworkTest, TheColliderFollowsItsRectangleOnlyWhenTheSizeChanges) {
  engine::RectTransform* rect = Box(&canvas->Object(), "Hit", {}, {200.0f, 100.0f});
  auto* collider = rect->Object().AddComponent<engine::BoxCollider2D>();
  auto* adjuster = rect->Object().AddComponent<Tutorial::BoxCollider2DRectTransformAdjuster>();
  adjuster->rectTransform = rect;
  adjuster->boxCollider2D = collider;
  Frame();
  EXPECT_EQ(collider->size, (engine::Vec2{200.0f, 100.0f}));
  // A size written by hand shows whether the adjuster writes again: 1 x 1 must survive the frame,
  // as the rectangle is still 200 x 100.
  collider->size = {1.0f, 1.0f};
  Frame();
  EXPECT_EQ(collider->size, (engine::Vec2{1.0f, 1.0f})) << "written again without a change of size";
  // The rectangle itself changes now, so the next frame must overwrite the size set by hand.
  rect->sizeDelta = {50.0f, 60.0f};
  Frame();
  EXPECT_EQ(collider->size, (engine::Vec2{50.0f, 60.0f}));
}

// --- the board-swipe lessons ------------------------------------------------------------

TEST_F(TutorialTest, ALessonWaitsForTheBoardsLockStateToHoldWhetherLockedOrNot) {
  StartLevelOne();
  ASSERT_TRUE(RunUntilStep(0));
  // A legal swap whose cascades keep flipping the lock: the lesson waits.
  board->SetInputLocked(true);
  // Raising the event by hand makes the lesson believe in a legal swap while no candy moves, so
  // the test alone decides when the lock changes.
  board->SuccessMovePerformed.Raise();
  // A state lasts 0.4 s, which is less than the 0.5 s the lesson waits for. Over the six passes,
  // 2.4 s in all, a flip must restart the wait each time; a timer that merely ran on from the swap
  // would end the lesson here.
  for (int i = 0; i < 6; ++i) {
    RunFor(0.4);
    board->SetInputLocked(!board->InputLocked());
  }
  EXPECT_EQ(Manager()->currentStep, 0) << "ended while the lock kept changing";
  // Locked for good: it ends once that has held for more than 0.5 s.
  board->SetInputLocked(true);
  // Six flips from locked end on locked, so the state last changed just before this. After 0.45 s
  // the wait is not over yet; within the next 0.5 s it must be.
  RunFor(0.45);
  EXPECT_EQ(Manager()->currentStep, 0);
  ASSERT_TRUE(hw.RunUntil([this] { return Manager()->currentStep == 1; }, 0.5));
  EXPECT_TRUE(board->InputLocked());
  board->SetInputLocked(false);
}

// An adjacent pair of plain candies whose swap lines up nothing, or none.
std::optional<std::pair<engine::Vec2, engine::Vec2>> FindRefusedSwap(Tessel::Game::Common::GameBoard& board) {
  const int w = board.Width();
  const int h = board.Height();
  // Gives the colour of a plain candy as a number, or -1 for an empty cell, a tile that is no
  // candy and a striped or wrapped candy.
  auto colour = [&board](int x, int y) -> int {
    engine::SceneObject* t = board.GetTile(x, y);
    const auto* candy = t != nullptr ? t->GetComponent<Tessel::Game::Common::Candy>() : nullptr;
    // Special candies combine when swapped: not a plain refusal.
    if (candy == nullptr || t->GetComponent<Tessel::Game::Common::StripedCandy>() != nullptr ||
        t->GetComponent<Tessel::Game::Common::WrappedCandy>() != nullptr) {
      return -1;
    }
    return static_cast<int>(candy->color);
  };
  // Tries horizontal neighbours only, row by row, and returns the first pair that fits. Stopping
  // at x + 1 < w keeps the right cell on the board.
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x + 1 < w; ++x) {
      const int a = colour(x, y);
      const int b = colour(x + 1, y);
      // Swapping two equal colours changes nothing on the board, so such pairs are passed over
      // along with cells that hold no plain candy.
      if (a < 0 || b < 0 || a == b) continue;
      // Reads the board as it would be after the swap, without moving a tile: the two cells answer
      // with each other's colour. Outside the board it gives -2, which equals neither a colour nor
      // -1, so a run ends at the edge.
      auto at = [&](int cx, int cy) {
        if (cx == x && cy == y) return b;
        if (cx == x + 1 && cy == y) return a;
        return cx < 0 || cy < 0 || cx >= w || cy >= h ? -2 : colour(cx, cy);
      };
      // Tells whether the swapped cell would lie in a line of three, across or down. The run
      // starts at 1 for the cell itself and grows both ways: one match on the left and one on the
      // right make 3.
      auto lines = [&](int cx, int cy) {
        const int c = at(cx, cy);
        for (const auto& [dx, dy] : {std::pair{1, 0}, std::pair{0, 1}}) {
          int run = 1;
          // Only the two swapped cells are asked about, so c is a real colour here and never -2;
          // the count therefore stops at the edge of the board at the latest.
          for (int k = 1; at(cx + dx * k, cy + dy * k) == c; ++k) ++run;
          for (int k = 1; at(cx - dx * k, cy - dy * k) == c; ++k) ++run;
          if (run >= 3) return true;
        }
        return false;
      };
      // Both cells have to be tested, as a swap can complete a line for either of the two candies.
      if (!lines(x, y) && !lines(x + 1, y))
        return std::pair{engine::Vec2{float(x), float(y)}, engine::Vec2{float(x + 1), float(y)}};
    }
  }
  return std::nullopt;
}

TEST_F(TutorialTest, ARefusedSwapDoesNotEndALesson) {
  StartLevelOne();
  ASSERT_TRUE(RunUntilStep(0));
  int refused = 0;
  board->ErrorMovePerformed.Subscribe([&refused] { ++refused; });
  const auto swap = FindRefusedSwap(*board);
  ASSERT_TRUE(swap.has_value());
  // Remembered to show that a refused swap costs no move.
  const int moves = board->currentLimit;
  Swipe(int(swap->first.x), int(swap->first.y), int(swap->second.x), int(swap->second.y));
  // 2 s is far more than the 0.5 s of steady lock state that ends a lesson after a legal swap, so
  // a lesson that took the refusal for a move would have ended by now.
  RunFor(2.0);
  EXPECT_EQ(refused, 1);
  EXPECT_EQ(board->currentLimit, moves);
  EXPECT_EQ(Manager()->currentStep, 0);
  EXPECT_TRUE(Overlay().greyOutShown);
}

// --- the closing step ----------------------------------------------------------------------

enum class Close { RefusedSwap, Wait };

class ClosingStepTest : public TutorialTest, public ::testing::WithParamInterface<Close> {};

TEST_P(ClosingStepTest, EndsOnAnySwapOrFiveSecondsAfterItsMessage) {
  StartLevelOne();
  TutorialManager* m = Manager();
  // A negative time means that the event has not come yet. The subscription stands before
  // PlayTutorial because step 6 is handed over while that call runs.
  double startedAt = -1.0;
  double handedOverAt = -1.0;
  m->StepHandedOver.Subscribe([&](int step) {
    if (step == 6) startedAt = engine::Time::TimeSinceStart();
    if (step == 7) handedOverAt = engine::Time::TimeSinceStart();
  });
  PlayTutorial([](int) {});
  // A fatal failure inside a helper leaves only the helper, so the test has to stop itself here.
  if (HasFatalFailure()) return;
  // The flag is stored already, although the closing step is still on the screen.
  EXPECT_EQ(engine::Prefs::GetInt(kTutorialPlayed), 1);
  ASSERT_GT(startedAt, 0.0);
  if (GetParam() == Close::RefusedSwap) {
    const auto swap = FindRefusedSwap(*board);
    ASSERT_TRUE(swap.has_value());
    Swipe(int(swap->first.x), int(swap->first.y), int(swap->second.x), int(swap->second.y));
    ASSERT_TRUE(hw.RunUntil([&] { return handedOverAt > 0.0; }, 1.0)) << "a refused swap ends it too";
  } else {
    // The step takes 1.5 + 5.0 + 0.2 = 6.7 s from its start, yet the limit is 6.0 s: part of that
    // time has passed by the time PlayTutorial returns.
    ASSERT_TRUE(hw.RunUntil([&] { return handedOverAt > 0.0; }, 6.0));
    // 1.5 s before the message, 5 s with it, then the 0.2 s hand-over.
    EXPECT_NEAR(handedOverAt - startedAt, 1.5 + 5.0 + 0.2, 0.05);
  }
  ASSERT_TRUE(hw.RunUntil([m] { return !m->Running(); }, 1.0)) << "the overlay goes once the last step ends";
}

INSTANTIATE_TEST_SUITE_P(Ways, ClosingStepTest, ::testing::Values(Close::RefusedSwap, Close::Wait),
                         [](const ::testing::TestParamInfo<Close>& info) {
                           return info.param == Close::RefusedSwap ? "RefusedSwap" : "Wait";
                         });

// --- leaving midway -------------------------------------------------------------------------

TEST_F(TutorialTest, LeavingMidwayLeavesTheFlagUnsetAndTheNextStartRunsItOnAWholeLevel) {
  StartLevelOne();
  PlayTutorial([](int) {}, 4);  // the machine is open with a forced result waiting
  if (HasFatalFailure()) return;
  ASSERT_TRUE(Machine()->IsShown());
  // The 4 tells the second start from the first: the 10 found below can only come from a new
  // top-up.
  engine::Prefs::SetInt(kNumSlotMachineSpins, 4);

  StartLevelOne();  // the level again, as after leaving it
  EXPECT_FALSE(engine::Prefs::HasKey(kTutorialPlayed));
  ASSERT_TRUE(RunUntilStep(0)) << "the tutorial runs again";
  EXPECT_EQ(Spins(), 10);
  SlotMachine::SlotMachineManager* machine = Machine();
  EXPECT_FALSE(machine->IsShown());
  // The step that was left had forced a result. Neither that override nor a reel entry without a
  // tile may reach the newly started level.
  EXPECT_EQ(machine->WinningTileOverride(), nullptr);
  for (const auto& reel : machine->slots) {
    for (const auto& e : reel->SlotTileDatas()) EXPECT_NE(e->CurrentTile.Get(), nullptr) << "a reel entry is empty";
  }
  // Runs through the cells row by row: on a board 6 wide, cell 8 is column 8 % 6 = 2 in row 8 / 6
  // = 1.
  for (int i = 0; i < board->Width() * board->Height(); ++i) {
    EXPECT_NE(board->GetTile(i % board->Width(), i / board->Width()), nullptr) << "cell " << i;
  }
  EXPECT_EQ(Message(), Step(0)->message);
}

// Esc while the overlay covers the pause button would open the pause popup
// under the grey-out, where it cannot be used: the key waits for the tutorial.
TEST_F(TutorialTest, TheBackKeyWaitsWhileTheTutorialCoversTheLevel) {
  StartLevelOne();
  ASSERT_TRUE(RunUntilStep(0));
  Tessel::Core::BaseScene::BackPressed(hw.world());
  // 0.8 s gives a popup time to open, so its absence means something.
  RunFor(0.8);
  EXPECT_FALSE(scene->AnyPopupOpen()) << "a pause popup under the grey-out";
  EXPECT_TRUE(Manager()->Running());

  // The same key is tried again without the tutorial. Otherwise the check above would also pass if
  // the key did nothing at all.
  Manager()->StopEarly();
  RunFor(0.5);
  Tessel::Core::BaseScene::BackPressed(hw.world());
  EXPECT_TRUE(hw.RunUntil([this] { return TopPopup<Tessel::Game::Popups::InGameSettingsPopup>() != nullptr; }, 2.0))
      << "without the tutorial the key pauses again";
}

// --- the level ends before the tutorial -----------------------------------------------------

// Level 1 won while its tutorial still runs (both cherries in during the
// lessons or from the machine): the tutorial steps aside, so the win popup's
// buttons answer, everything it lifted is back in its place, and a replay in
// the same scene plays the level without it.
class WonDuringTheTutorialTest : public TutorialTest, public ::testing::WithParamInterface<int> {};

TEST_P(WonDuringTheTutorialTest, TheWinPopupCanBeUsedAndTheTutorialStepsAside) {
  StartLevelOne();
  // The parameter is the step at which the win interrupts the tutorial, so different parts are
  // lifted from case to case.
  PlayTutorial([](int) {}, GetParam());
  if (HasFatalFailure()) return;
  // The machine and the button are looked up before the win, while the lessons may still hold
  // their parts, and the same objects are then followed back to their places.
  SlotMachine::SlotMachineManager* machine = Machine();
  engine::SceneObject* booster = BoosterButton();
  // The last move brings the second cherry down.
  board->currentLimit = 1;
  // The goal is met by filling the game state directly. No move is played, so CheckEndGame has to
  // be called by hand to notice it.
  board->gameState.AddCollectable(Tessel::Game::Common::CollectableType::Cherry);
  board->gameState.AddCollectable(Tessel::Game::Common::CollectableType::Cherry);
  ASSERT_TRUE(scene->CheckEndGame());
  ASSERT_TRUE(hw.RunUntil([this] { return TopPopup<Tessel::Game::Popups::WinPopup>() != nullptr; }, 20.0));
  // The popup is there, but the overlay may still be fading and parts may still be on their way
  // back; 0.8 s covers that.
  RunFor(0.8);
  EXPECT_FALSE(Manager()->Running()) << "the overlay is still up";
  EXPECT_FALSE(Overlay().greyOutActive);
  EXPECT_FALSE(AnyReelTileLifted(machine));
  EXPECT_EQ(machine->openButton.Get()->Parent(), &machine->Object()) << "the open tab is back on the machine";
  bool onTheBar = false;
  // Climbs through all the parents, as the button need not be a direct child of the bar.
  for (engine::SceneObject* o = booster; o != nullptr; o = o->Parent())
    onTheBar = onTheBar || o->Name() == "BoosterBar";
  EXPECT_TRUE(onTheBar) << "the lollipop's button is back on the booster bar";
  // Found now and checked only after the replay, to show that a button disabled by a lesson does
  // not stay disabled.
  engine::SceneObject* plus = machine->Object().Find("SlideClip/Background/SpinsCounter/BuyButton");
  engine::Button* shop = plus != nullptr ? plus->GetComponent<engine::Button>() : nullptr;
  EXPECT_FALSE(engine::Prefs::HasKey(kTutorialPlayed)) << "it was not seen to its end";

  Click(InPopup("ReplayButton"));
  // The replay has begun once the game has started and no popup is left. The further second gives
  // the tutorial its chance to start; the played flag is still unset, so the flag cannot be what
  // holds it back.
  ASSERT_TRUE(hw.RunUntil([this] { return scene->gameStarted && !scene->AnyPopupOpen(); }, 6.0));
  RunFor(1.0);
  EXPECT_FALSE(Manager()->Running()) << "the replay in this scene starts it again";
  // What the lessons had disabled works again.
  EXPECT_TRUE(FirstAnimatedButton(booster)->interactable);
  ASSERT_NE(shop, nullptr);
  EXPECT_TRUE(shop->interactable);
}

// Same, and the win popup's Map button leads to the level map.
TEST_F(TutorialTest, AWinDuringTheFirstLessonLeavesTheMapButtonWorking) {
  StartLevelOne();
  PlayTutorial([](int) {}, 0);
  if (HasFatalFailure()) return;
  // No move is left, but the goals are met, so the level must still end with the win popup.
  board->currentLimit = 0;
  board->gameState.AddCollectable(Tessel::Game::Common::CollectableType::Cherry);
  board->gameState.AddCollectable(Tessel::Game::Common::CollectableType::Cherry);
  ASSERT_TRUE(scene->CheckEndGame());
  ASSERT_TRUE(hw.RunUntil([this] { return TopPopup<Tessel::Game::Popups::WinPopup>() != nullptr; }, 5.0));
  RunFor(0.8);
  Click(InPopup("MapButton"));
  // The scene changes only if the click reaches the button, so this fails if an overlay left in
  // front still takes the pointer.
  EXPECT_TRUE(hw.RunUntil([this] { return hw.world().ActiveSceneName() == "LevelScene"; }, 3.0))
      << "the grey-out keeps the pointer off the win popup";
}

// During a board lesson, with the machine's spin waiting, and while it drags a reel tile.
INSTANTIATE_TEST_SUITE_P(Steps, WonDuringTheTutorialTest, ::testing::Values(1, 3, 4),
                         [](const ::testing::TestParamInfo<int>& info) { return "Step" + std::to_string(info.param); });

}  // namespace
}  // namespace tutorial_test
