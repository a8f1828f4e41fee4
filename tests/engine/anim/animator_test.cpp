/*
 * Checks animator controllers, clips and components by stepping a headless world and reading the
 * state, scale, position and colour they leave on an object. Most tests use the candy controller
 * through the fixture; the shake and colour tests build their own, and the clip test evaluates a
 * clip with no world at all. Parameter changes take effect when a frame runs, while Play switches
 * state at once. Frame counts rest on steps of 1/60 s, so 0.25 s is 15 frames.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/render/sprite_renderer.h"
#include "engine/testing/headless_world.h"

namespace {

using engine::AnimatorBuilder;
using engine::AnimatorCompare;
using engine::AnimatorControllerRef;
using engine::AnimProperty;
using engine::Animator;
using engine::ClipBuilder;
using engine::Color;
using engine::Ease;
using engine::Vec2;
namespace Clips = engine::Clips;

// A candy: idle, a 0.25 s kill, a looping selection pulse, a one-second grow
// that can be played by name, and a press that counts ints.
AnimatorControllerRef CandyController() {
  AnimatorBuilder b;
  b.Trigger("Kill").Trigger("Pressed").Bool("Selected").Int("Level").Float("Heat");
  b.State("Idle");
  b.State("Kill", Clips::Shrink(0.25f));
  b.State("Selected", Clips::ScalePulse(1.2f, 0.5f, 1, true));
  // No transition leads to or from Grow, so only Play enters it and it stays there after its last
  // key.
  b.State("Grow", ClipBuilder().Scale({{0.0f, 1.0f}, {0.5f, 2.0f}, {1.0f, 1.0f}}).Build());
  b.State("Pressed", Clips::ScalePulse(0.9f, 0.1f));
  b.State("Hot");
  // Kill can start from any state, but no transition leaves it, so a killed candy stays shrunk
  // until Play or a reset.
  b.Transition(AnimatorBuilder::kAnyState, "Kill").OnTrigger("Kill");
  b.Transition("Idle", "Selected").WhenBool("Selected", true);
  b.Transition("Selected", "Idle").WhenBool("Selected", false);
  // Pressed is tested from Idle only; the test of a waiting trigger depends on that.
  b.Transition("Idle", "Pressed").OnTrigger("Pressed");
  b.Transition("Pressed", "Idle").AfterFinish();
  // Both conditions must hold and both are strict: level 2 or heat 0.5 keeps the candy in Idle.
  b.Transition("Idle", "Hot")
      .WhenInt("Level", AnimatorCompare::Greater, 2)
      .WhenFloat("Heat", AnimatorCompare::Less, 0.5f);
  return b.Build();
}

class AnimatorTest : public ::testing::Test {
 protected:
  // The default controller is built anew for each call. A test may call this several times; the
  // candies then share one world and `sprite` points at the newest.
  Animator* NewAnimator(AnimatorControllerRef c = CandyController()) {
    engine::World::BuildScope scope(hw.world());
    engine::SceneObject* o = hw.world().CreateObject("candy");
    sprite = o->AddComponent<engine::SpriteRenderer>();
    Animator* a = o->AddComponent<Animator>();
    a->controller = std::move(c);
    return a;
  }

  engine::testing::HeadlessWorld hw;
  engine::SpriteRenderer* sprite = nullptr;
};

TEST_F(AnimatorTest, ClipValuesFollowTheKeysOverFrames) {
  Animator* a = NewAnimator();
  hw.RunFrames(1);
  a->Play("Grow");
  struct Case {
    int frames;
    float scale;
  };
  int done = 0;
  // Frame numbers count from Play, so each pass runs only the difference. Frame 15 is 0.25 s,
  // halfway from 1 to 2, giving 1.5; frame 45 is halfway back down; frame 90 is past the end and
  // holds the last key.
  for (const Case c : {Case{0, 1.0f}, Case{15, 1.5f}, Case{30, 2.0f}, Case{45, 1.5f}, Case{60, 1.0f}, Case{90, 1.0f}}) {
    hw.RunFrames(c.frames - done);
    done = c.frames;
    EXPECT_NEAR(a->Object().LocalScale().x, c.scale, 1e-4f) << "after " << c.frames << " frames";
    EXPECT_NEAR(a->Object().LocalScale().y, c.scale, 1e-4f);
  }
  EXPECT_TRUE(a->IsInState("Grow")) << "no transition leaves it";
  EXPECT_TRUE(a->IsStateFinished());
}

TEST(AnimationClipTest, EasesShapeTheSegmentEndingAtTheirKeyAndLoopsWrap) {
  auto clip = ClipBuilder()
                  .Track(AnimProperty::Rotation, {{1.0f, 90.0f, Ease::OutQuad}, {0.0f, 0.0f}})  // given out of order
                  .Alpha({{0.0f, 1.0f}, {2.0f, 0.0f}})
                  .Loop()
                  .Build();
  EXPECT_FLOAT_EQ(clip->Duration(), 2.0f);
  // Time 0.5 is halfway to the key at 1.0, and that key's ease applies although it was listed
  // first.
  EXPECT_FLOAT_EQ(clip->Evaluate(AnimProperty::Rotation, 0.5f), 90.0f * engine::EaseValue(Ease::OutQuad, 0.5f));
  EXPECT_FLOAT_EQ(clip->Evaluate(AnimProperty::Rotation, 1.5f), 90.0f) << "holds after its last key";
  // The alpha track makes the clip 2 s long, so 2.5 wraps to 0.5, a quarter of the way from 1 to
  // 0: 0.75.
  EXPECT_FLOAT_EQ(clip->Evaluate(AnimProperty::Alpha, 2.5f), 0.75f) << "a loop wraps";
  EXPECT_FLOAT_EQ(clip->Evaluate(AnimProperty::ScaleX, 0.3f, 7.0f), 7.0f) << "no track: the fallback";
}

TEST_F(AnimatorTest, TriggerFiresOnceAndIsConsumed) {
  Animator* a = NewAnimator();
  hw.RunFrames(1);
  a->SetTrigger("Pressed");
  hw.RunFrames(1);
  EXPECT_TRUE(a->IsInState("Pressed"));
  // The press clip lasts 0.1 s, so 0.2 s covers it and the return to Idle.
  hw.RunFor(0.2);
  EXPECT_TRUE(a->IsInState("Idle")) << "back after the press clip finished";
  hw.RunFor(0.5);
  EXPECT_TRUE(a->IsInState("Idle")) << "the trigger was used up";
  EXPECT_FLOAT_EQ(a->Object().LocalScale().x, 1.0f);

  a->SetTrigger("Pressed");
  a->ResetTrigger("Pressed");
  hw.RunFrames(2);
  EXPECT_TRUE(a->IsInState("Idle")) << "a reset trigger does nothing";
}

TEST_F(AnimatorTest, TriggerWaitsUntilATransitionCanUseIt) {
  Animator* a = NewAnimator();
  a->SetBool("Selected", true);
  hw.RunFrames(1);
  ASSERT_TRUE(a->IsInState("Selected"));
  a->SetTrigger("Pressed");  // no transition from Selected tests it
  hw.RunFrames(3);
  EXPECT_TRUE(a->IsInState("Selected"));
  a->SetBool("Selected", false);
  // One frame takes one transition. Idle is therefore seen first, and the stored trigger moves the
  // candy to Pressed only on the next frame.
  hw.RunFrames(1);
  EXPECT_TRUE(a->IsInState("Idle"));
  hw.RunFrames(1);
  EXPECT_TRUE(a->IsInState("Pressed"));
}

TEST_F(AnimatorTest, BoolTransitionsAndLeavingPutsTheScaleBack) {
  Animator* a = NewAnimator();
  hw.RunFrames(1);
  a->SetBool("Selected", true);
  EXPECT_TRUE(a->GetBool("Selected"));
  hw.RunFrames(1);
  EXPECT_TRUE(a->IsInState("Selected"));
  // Longer than the 0.5 s clip, so a state that did not loop would have finished; the check lands
  // about 0.1 s into the second pulse.
  hw.RunFor(0.6);
  EXPECT_TRUE(a->IsInState("Selected")) << "a looping state does not finish";
  EXPECT_FALSE(a->IsStateFinished());
  EXPECT_GT(a->Object().LocalScale().x, 1.0f) << "mid-pulse";
  a->SetBool("Selected", false);
  hw.RunFrames(1);
  EXPECT_TRUE(a->IsInState("Idle"));
  // Idle has no clip to write a scale, so the 1 must come from leaving Selected.
  EXPECT_FLOAT_EQ(a->Object().LocalScale().x, 1.0f) << "interrupted pulse does not leave it grown";
}

TEST_F(AnimatorTest, IntAndFloatConditionsMustAllHold) {
  struct Case {
    int level;
    float heat;
    bool hot;
  };
  // The middle cases sit exactly on one limit each while the other condition holds, so each fails
  // on that limit alone. A new animator per case keeps values from carrying over.
  for (const Case c : {Case{3, 0.2f, true}, Case{2, 0.2f, false}, Case{3, 0.5f, false}, Case{9, -1.0f, true}}) {
    SCOPED_TRACE("level " + std::to_string(c.level) + " heat " + std::to_string(c.heat));
    Animator* a = NewAnimator();
    hw.RunFrames(1);
    a->SetInteger("Level", c.level);
    a->SetFloat("Heat", c.heat);
    hw.RunFrames(1);
    EXPECT_EQ(a->IsInState("Hot"), c.hot);
    EXPECT_EQ(a->GetInteger("Level"), c.level);
  }
}

TEST_F(AnimatorTest, FinishedEventOncePerEntryOfANonLoopingState) {
  Animator* a = NewAnimator();
  std::vector<std::pair<std::string, std::int64_t>> finished;
  a->stateFinished.Subscribe([&](const std::string& s) { finished.emplace_back(s, engine::Time::FrameCount()); });
  hw.RunFrames(1);
  a->SetTrigger("Kill");
  // The trigger is taken in the next frame, hence the 1; the event is due 15 frames after that
  // one.
  const std::int64_t start = hw.world().FrameCount() + 1;
  hw.RunFor(1.0);
  ASSERT_EQ(finished.size(), 1u);
  EXPECT_EQ(finished[0].first, "Kill");
  EXPECT_EQ(finished[0].second, start + 15) << "0.25 s after the state began";
  EXPECT_NEAR(a->Object().LocalScale().x, 0.0f, 1e-6f) << "a finished kill stays shrunk";

  a->SetBool("Selected", true);
  // Play is needed to get out of Kill. With the bool already set, Idle then gives way to Selected,
  // and 2 s spans several of its 0.5 s loops without an event.
  a->Play("Idle");
  hw.RunFor(2.0);
  EXPECT_EQ(finished.size(), 1u) << "loops and clip-less states never finish";
}

TEST_F(AnimatorTest, AnyStateTransitionDoesNotRestartItsOwnTarget) {
  Animator* a = NewAnimator();
  hw.RunFrames(1);
  a->SetTrigger("Kill");
  // About 0.1 s into the 0.25 s shrink, so the clip is still running and a restart would show as a
  // smaller state time.
  hw.RunFrames(6);
  const float t = a->StateTime();
  a->SetTrigger("Kill");
  hw.RunFrames(1);
  EXPECT_GT(a->StateTime(), t) << "a second Kill does not restart the shrink";
}

TEST_F(AnimatorTest, ShakeMovesAroundThePlaceAndReturnsToIt) {
  AnimatorBuilder b;
  b.State("Idle");
  b.State("Shake", Clips::Shake(0.2f, 0.3f));
  Animator* a = NewAnimator(b.Build());
  a->Object().SetLocalPosition({3.0f, 4.0f});
  hw.RunFrames(1);
  a->Play("Shake");
  // The widest offset is kept because the final position alone would also pass if nothing had
  // moved.
  float widest = 0.0f;
  for (int i = 0; i < 30; ++i) {
    hw.RunFrames(1);
    widest = std::max(widest, std::abs(a->Object().LocalPosition().x - 3.0f));
    EXPECT_FLOAT_EQ(a->Object().LocalPosition().y, 4.0f);
  }
  EXPECT_GT(widest, 0.1f);
  EXPECT_LE(widest, 0.2f + 1e-4f);
  EXPECT_NEAR(a->Object().LocalPosition().x, 3.0f, 1e-5f);
}

TEST_F(AnimatorTest, AlphaAndColourTracksReachTheSprite) {
  AnimatorBuilder b;
  b.State("Idle");
  b.State("Fade", Clips::Fade(1.0f, 0.0f, 0.5f));
  b.State("Flash", ClipBuilder().Tint({{0.0f, Color::White()}, {0.5f, Color(1.0f, 0.0f, 0.0f)}}).Build());
  Animator* a = NewAnimator(b.Build());
  sprite->color = Color(1.0f, 1.0f, 1.0f, 1.0f);
  hw.RunFrames(1);
  a->Play("Fade");
  // Half of the 0.5 s fade, so alpha is 0.5.
  hw.RunFrames(15);
  EXPECT_NEAR(sprite->color.a, 0.5f, 1e-4f);
  a->Play("Flash");
  // No frame runs between Play and this check, so alpha is restored by the switch itself.
  EXPECT_FLOAT_EQ(sprite->color.a, 1.0f) << "alpha put back when the fade was left";
  hw.RunFrames(15);
  // Green goes from 1 to 0 and is halfway; red is 1 in both keys and must not change.
  EXPECT_NEAR(sprite->color.g, 0.5f, 1e-4f);
  EXPECT_FLOAT_EQ(sprite->color.r, 1.0f);
  EXPECT_FLOAT_EQ(sprite->color.a, 1.0f) << "a tint keeps alpha";

  Color bound{};
  a->BindColor([&bound] { return bound; }, [&bound](Color c) { bound = c; });
  hw.RunFrames(1);
  EXPECT_GT(bound.r, 0.9f) << "a bound colour replaces the sprite";
  a->BindColor(nullptr, nullptr);  // `bound` dies before the world does
}

TEST_F(AnimatorTest, ReEnablingResetsStateAndParameters) {
  Animator* a = NewAnimator();
  hw.RunFrames(1);
  a->SetBool("Selected", true);
  a->SetTrigger("Kill");
  // Kill wins over Selected though both were set. Ten frames stop short of the 15 the shrink
  // takes, so the candy is disabled partway, with the bool still true.
  hw.RunFrames(10);
  ASSERT_TRUE(a->IsInState("Kill"));
  a->Object().SetActive(false);
  EXPECT_FLOAT_EQ(a->Object().LocalScale().x, 1.0f) << "disabling puts the scale back";
  a->Object().SetActive(true);
  EXPECT_TRUE(a->IsInState("Idle"));
  EXPECT_FALSE(a->GetBool("Selected"));
  // Frames are run so that a leftover bool or trigger would have the chance to move the candy out
  // of Idle.
  hw.RunFrames(2);
  EXPECT_TRUE(a->IsInState("Idle")) << "no leftover trigger or bool";
}

TEST_F(AnimatorTest, UnknownNamesAreHarmlessAndLoggedOnce) {
  std::vector<std::string> lines;
  // The sink is global and writes to a local vector, so the previous one must be put back before
  // the test ends.
  auto previous = engine::SetLogSink([&lines](engine::LogLevel, std::string_view m) { lines.emplace_back(m); });
  Animator* a = NewAnimator();
  hw.RunFrames(1);
  a->SetTrigger("Explode");
  a->SetTrigger("Explode");
  a->SetBool("Kill", true);  // a trigger, not a bool
  a->Play("Nowhere");
  hw.RunFrames(1);
  EXPECT_TRUE(a->IsInState("Idle"));
  // One line each for Explode, despite two calls, for Kill used as a bool, and for Nowhere.
  EXPECT_EQ(lines.size(), 3u);

  lines.clear();
  AnimatorBuilder b;
  b.State("A");
  b.Transition("A", "Missing");
  b.Transition("A", "A").OnTrigger("NoSuchTrigger");
  // Both transitions are dropped: the first has no target state, the second names a trigger that
  // was not declared.
  EXPECT_TRUE(b.Build()->Transitions().empty());
  EXPECT_FALSE(lines.empty());
  engine::SetLogSink(previous);

  // Without a controller there are no states: the calls must do nothing and the state name stays
  // empty.
  Animator* empty = NewAnimator(nullptr);
  empty->SetTrigger("Kill");
  empty->Play("Idle");
  hw.RunFrames(1);
  EXPECT_EQ(empty->CurrentStateName(), "");
}

}  // namespace
