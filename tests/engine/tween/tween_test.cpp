/*
 * Steps tweens frame by frame in a headless world and checks their values, the frames their
 * callbacks fire on, and what remains active. Tests start tweens through the static Tweens
 * functions, advance time with the fixture's world, then read scene objects or captured locals. At
 * 60 frames per second 0.5 s is 30 frames, and many tests stop at frame 29 and then run one more
 * to pin the exact end. Callbacks capture locals by reference, so those locals must outlive the
 * tweens. OnComplete runs at once when a tween is completed by hand, while OnKill waits for the
 * next tween pass.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/tween.h"
#include "engine/core/world.h"
#include "engine/testing/headless_world.h"

namespace {

using engine::Color;
using engine::Component;
using engine::Ease;
using engine::LoopType;
using engine::SceneObject;
using engine::TweenHandle;
using engine::Tweens;
using engine::Vec2;

// An alpha target as a renderer would carry it.
class AlphaProbe : public Component, public engine::AlphaTarget {
 public:
  float Alpha() const override { return alpha; }
  void SetAlpha(float a) override { alpha = a; }
  // Public so that tests can read it directly. It starts at 1, so a linear fade to 0 stands at 0.5
  // half-way.
  float alpha = 1.0f;
};

// Creates a tween from inside a component's Update, as game code does.
class Starter : public Component {
 public:
  // Borrowed: it must be set before the first Update and stay valid until the tween completes.
  int* completions = nullptr;

 protected:
  void Update() override {
    // Only the first Update makes a tween; without this guard there would be one per frame and the
    // count would keep rising.
    if (started_) return;
    started_ = true;
    // The callback captures a copy of the pointer instead of this, so it does not depend on the
    // component still being there.
    int* c = completions;
    Tweens::Value(0.0f, 1.0f, 0.5f, [](float) {}).OnComplete([c] { ++*c; });
  }

 private:
  bool started_ = false;
};

class TweenTest : public ::testing::Test {
 protected:
  // Frame 0 has run: a tween made now completes 0.5 s later on frame 30.
  TweenTest() { hw.RunFrames(1); }
  // The pointer is borrowed from the world: tests end objects through Destroy and do not delete
  // them.
  SceneObject* Make(const char* name = "o") { return hw.world().CreateObject(name); }
  // During the nth frame after construction this is n, which lets the sequence test list plain
  // frame numbers.
  std::int64_t Frame() { return hw.world().FrameCount(); }
  // Quiet while a test provokes refusals.
  struct QuietLog {
    // SetLogSink hands back the sink it replaces. Keeping it here and restoring it in the
    // destructor also covers a test that returns early from an ASSERT.
    QuietLog() : old(engine::SetLogSink([](engine::LogLevel, std::string_view) {})) {}
    ~QuietLog() { engine::SetLogSink(std::move(old)); }
    engine::LogSink old;
  };

  engine::testing::HeadlessWorld hw;
};

void ExpectNear(Vec2 got, Vec2 want, const char* what) {
  EXPECT_NEAR(got.x, want.x, 1e-3f) << what;
  EXPECT_NEAR(got.y, want.y, 1e-3f) << what;
}

// --- kinds -------------------------------------------------------------------------

struct Ctx {
  // The Float, Vector, Colour and Value rows capture the whole context by reference, so it has to
  // live until their tween has ended.
  SceneObject* obj;
  AlphaProbe* alpha;
  // The Float row runs from this 2 to 4, hence 3 at half time.
  float value = 2.0f;
  Vec2 vec{0.0f, 0.0f};
  Color colour = Color::White();
};

// One row per way of starting a tween. The test runs the same frame counts for each row, so start
// has to make a linear tween of 0.5 s. The lambdas capture nothing, which lets them convert to
// plain function pointers.
struct KindCase {
  const char* name;
  TweenHandle (*start)(Ctx&);
  // Reads the tweened quantity; checked at half time and at the end.
  std::vector<float> (*read)(const Ctx&);
  // The length of read's result sets how many components are compared, so half and end need at
  // least as many entries.
  std::vector<float> half;
  std::vector<float> end;
};

std::vector<float> V(Vec2 v) { return {v.x, v.y}; }

// World values follow from the parent at (10, 0) with scale 2: local (1, 1) is world (12, 2). Move
// to (14, 6) is therefore at (13, 4) half-way. The single-axis rows also read the other axis, to
// show that it stays put.
const KindCase kKinds[] = {
    {"Move",
     [](Ctx& c) {
       return Tweens::Move(c.obj, {14, 6}, 0.5f);
     },
     [](const Ctx& c) { return V(c.obj->Position()); },
     {13, 4},
     {14, 6}},
    {"LocalMove",
     [](Ctx& c) {
       // Starts from local (1, 1), so half-way is (2, 3); taking the world start (12, 2) by
       // mistake would give (7.5, 3.5).
       return Tweens::LocalMove(c.obj, {3, 5}, 0.5f);
     },
     [](const Ctx& c) { return V(c.obj->LocalPosition()); },
     {2, 3},
     {3, 5}},
    {"MoveX",
     [](Ctx& c) { return Tweens::MoveX(c.obj, 16, 0.5f); },
     [](const Ctx& c) { return V(c.obj->Position()); },
     {14, 2},
     {16, 2}},
    {"MoveY",
     [](Ctx& c) { return Tweens::MoveY(c.obj, -2, 0.5f); },
     [](const Ctx& c) { return V(c.obj->Position()); },
     {12, 0},
     {12, -2}},
    {"LocalMoveX",
     [](Ctx& c) { return Tweens::LocalMoveX(c.obj, 3, 0.5f); },
     [](const Ctx& c) { return V(c.obj->LocalPosition()); },
     {2, 1},
     {3, 1}},
    {"LocalMoveY",
     [](Ctx& c) { return Tweens::LocalMoveY(c.obj, -1, 0.5f); },
     [](const Ctx& c) { return V(c.obj->LocalPosition()); },
     {1, 0},
     {1, -1}},
    {"ScaleUniform",
     [](Ctx& c) { return Tweens::Scale(c.obj, 2.0f, 0.5f); },
     [](const Ctx& c) { return V(c.obj->LocalScale()); },
     {1.5f, 1.5f},
     {2, 2}},
    {"ScaleVector",
     [](Ctx& c) {
       return Tweens::Scale(c.obj, Vec2{2, 3}, 0.5f);
     },
     [](const Ctx& c) { return V(c.obj->LocalScale()); },
     {1.5f, 2},
     {2, 3}},
    {"RotateWorld",
     [](Ctx& c) { return Tweens::Rotate(c.obj, 100, 0.5f); },
     [](const Ctx& c) {
       // Both angles are read because the parent is turned by 10 degrees: the world angle goes 10,
       // 55, 100 while the local one goes 0, 45, 90.
       return std::vector<float>{c.obj->Rotation(), c.obj->LocalRotation()};
     },
     {55, 45},
     {100, 90}},
    {"RotateLocal",
     [](Ctx& c) { return Tweens::LocalRotate(c.obj, 90, 0.5f); },
     [](const Ctx& c) { return std::vector<float>{c.obj->LocalRotation()}; },
     {45},
     {90}},
    {"Fade",
     [](Ctx& c) { return Tweens::Fade(c.alpha, c.obj, 0.0f, 0.5f); },
     [](const Ctx& c) { return std::vector<float>{c.alpha->alpha}; },
     {0.5f},
     {0}},
    {"Float",
     [](Ctx& c) {
       // The handle ties the tween to the object although the tweened number lives in the context.
       return Tweens::Float(
           c.obj->Handle(), [&c] { return c.value; }, [&c](float v) { c.value = v; }, 4.0f, 0.5f);
     },
     [](const Ctx& c) { return std::vector<float>{c.value}; },
     {3},
     {4}},
    {"Vector",
     [](Ctx& c) {
       return Tweens::Vector(
           c.obj->Handle(), [&c] { return c.vec; }, [&c](Vec2 v) { c.vec = v; }, {2, 4}, 0.5f);
     },
     [](const Ctx& c) { return V(c.vec); },
     {1, 2},
     {2, 4}},
    {"Colour",
     [](Ctx& c) {
       return Tweens::Colour(
           c.obj->Handle(), [&c] { return c.colour; }, [&c](Color v) { c.colour = v; }, Color::Clear(), 0.5f);
     },
     [](const Ctx& c) {
       // White to clear moves all four channels from 1 to 0, so a channel left out of the
       // interpolation shows at half time.
       return std::vector<float>{c.colour.r, c.colour.g, c.colour.b, c.colour.a};
     },
     {0.5f, 0.5f, 0.5f, 0.5f},
     {0, 0, 0, 0}},
    {"Value",
     [](Ctx& c) { return Tweens::Value(10.0f, 20.0f, 0.5f, [&c](float v) { c.value = v; }); },
     [](const Ctx& c) { return std::vector<float>{c.value}; },
     {15},
     {20}},
};

TEST_F(TweenTest, EveryKindIsHalfWayAtHalfTimeAndExactAtTheEnd) {
  for (const KindCase& k : kKinds) {
    SCOPED_TRACE(k.name);
    // The object sits at local (1, 1) under a parent at (10, 0), scaled 2 and
    // turned 10 degrees, so world and local values differ.
    SceneObject* parent = Make("parent");
    parent->SetLocalPosition({10, 0});
    parent->SetLocalScale(2.0f);
    SceneObject* obj = Make("obj");
    obj->SetParent(parent, false);
    obj->SetLocalPosition({1, 1});
    Ctx ctx{obj, obj->AddComponent<AlphaProbe>()};
    // Only the rows whose name starts with "Rotate" turn the parent. The move rows count on an
    // unturned one, since a turn would shift the world start away from (12, 2). The prefix test
    // keeps "LocalMove" out of the second check.
    if (std::string(k.name).rfind("Rotate", 0) == 0) parent->SetLocalRotation(10);
    if (std::string(k.name).rfind("Move", 0) == 0) ExpectNear(obj->Position(), {12, 2}, "world start");

    int completed = 0;
    TweenHandle t = k.start(ctx).OnComplete([&] { ++completed; });
    ASSERT_TRUE(t.IsActive());
    hw.RunFrames(15);
    const std::vector<float> half = k.read(ctx);
    for (std::size_t i = 0; i < half.size(); ++i) EXPECT_NEAR(half[i], k.half[i], 1e-3f) << "half, component " << i;
    // 15 + 14 = 29 frames, one short of the end, so the next single frame has to be the one that
    // completes.
    hw.RunFrames(14);
    EXPECT_EQ(completed, 0);
    hw.RunFrames(1);
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(t.IsActive());
    const std::vector<float> end = k.read(ctx);
    for (std::size_t i = 0; i < end.size(); ++i) EXPECT_NEAR(end[i], k.end[i], 1e-4f) << "end, component " << i;
    // Extra frames show that completion is not reported twice.
    hw.RunFrames(5);
    EXPECT_EQ(completed, 1);
    parent->Destroy();
    hw.RunFrames(1);
  }
}

TEST_F(TweenTest, EaseShapesTheProgress) {
  SceneObject* o = Make();
  TweenHandle t = Tweens::LocalMoveX(o, 1.0f, 0.5f).SetEase("InQuad");
  // 15 of 30 frames is progress 0.5, and InQuad(0.5) = 0.25.
  hw.RunFrames(15);
  EXPECT_NEAR(o->LocalPosition().x, 0.25f, 1e-4f);
  // The new curve applies to the whole progress so far and does not restart the tween: 18 of 30
  // frames is 0.6, and 1 - 0.4 * 0.4 = 0.84.
  t.SetEase(Ease::OutQuad);  // may change while running
  hw.RunFrames(3);           // 0.3 s: OutQuad(0.6) = 0.84
  EXPECT_NEAR(o->LocalPosition().x, 0.84f, 1e-4f);
  QuietLog quiet;
  // An unknown name logs and leaves the curve as it was; the tween itself still runs, as the
  // half-way value of 0.5 shows.
  TweenHandle u = Tweens::LocalMoveY(o, 1.0f, 0.5f).SetEase("NoSuchEase");
  hw.RunFrames(15);
  EXPECT_NEAR(o->LocalPosition().y, 0.5f, 1e-4f) << "unknown names keep Linear";
  EXPECT_TRUE(u.IsActive());
}

// --- time -----------------------------------------------------------------------------

TEST_F(TweenTest, TimeCountsFromWhenTheTweenIsMade) {
  // Made between frames: the next 30 frames of 1/60 s make 0.5 s.
  int between = 0;
  Tweens::Value(0.0f, 1.0f, 0.5f, [](float) {}).OnComplete([&] { ++between; });
  // Made during frame 1's Update: counts from frame 1, so it ends on frame 31.
  int inside = 0;
  // The component is added between frames, so its Update first runs in the next one. The counter
  // has to be set before then.
  Make("starter")->AddComponent<Starter>()->completions = &inside;
  hw.RunFrames(29);
  EXPECT_EQ(between, 0);
  hw.RunFrames(1);
  EXPECT_EQ(between, 1);
  EXPECT_EQ(inside, 0);
  hw.RunFrames(1);
  EXPECT_EQ(inside, 1);
}

TEST_F(TweenTest, LongTweensDoNotDrift) {
  // 100 s at 60 frames per second: 6,000 steps of 16,666 or 16,667 µs.
  SceneObject* o = Make();
  int completed = 0;
  Tweens::LocalMoveX(o, 6000.0f, 100.0f).OnComplete([&] { ++completed; });
  // The target is 6,000 units in 6,000 frames, so x equals the number of frames run. Steps always
  // cut to 16,666 µs would fall 4 ms behind by the end and miss the last frame.
  hw.RunFrames(5999);
  EXPECT_EQ(completed, 0);
  EXPECT_NEAR(o->LocalPosition().x, 5999.0f, 0.01f);
  hw.RunFrames(1);
  EXPECT_EQ(completed, 1);
  // The end is exact: the last step has to set the target itself, not a value computed close to
  // it.
  EXPECT_EQ(o->LocalPosition().x, 6000.0f);
}

TEST_F(TweenTest, DelayWaitsAndStartValuesAreReadWhenItEnds) {
  SceneObject* o = Make();
  int completed = 0;
  // 0.2 s of delay plus 0.3 s of movement ends on frame 30.
  TweenHandle t = Tweens::LocalMoveX(o, 10.0f, 0.3f).SetDelay(0.2f).OnComplete([&] { ++completed; });
  hw.RunFrames(6);
  EXPECT_EQ(o->LocalPosition().x, 0.0f);
  o->SetLocalPosition({4, 0});  // moved by something else during the delay
  hw.RunFrames(5);
  EXPECT_EQ(o->LocalPosition().x, 4.0f) << "still waiting at 0.183 s";
  // Elapsed leaves the delay out, so it stays at zero until the delay is over.
  EXPECT_EQ(t.Elapsed(), 0.0f);
  hw.RunFrames(10);  // 0.35 s: half of the 0.3 s after the delay
  // The start is the 4 read when the delay ended, so half-way to 10 is 7. A start read at creation
  // would give 5.
  EXPECT_NEAR(o->LocalPosition().x, 7.0f, 1e-4f);
  EXPECT_NEAR(t.Elapsed(), 0.15f, 1e-5f);
  EXPECT_NEAR(t.Duration(), 0.3f, 1e-6f);
  hw.RunFrames(8);
  EXPECT_EQ(completed, 0);
  hw.RunFrames(1);  // frame 30: 0.5 s
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(o->LocalPosition().x, 10.0f);
}

TEST_F(TweenTest, RelativeAndFrom) {
  struct Case {
    const char* name;
    // Each case gets both an object and a float and uses one of them; the test picks the matching
    // one to read.
    TweenHandle (*start)(SceneObject*, float*);
    float first;  // after one frame (1/30 of the way)
    float end;
  };
  // All cases last 30 frames and the object starts at x = 1. Relative adds to the start: 1 + 3 =
  // 4, and 1.1 after one frame. From swaps the ends: 31 back to 1, and 30 after one frame.
  // RelativeFrom first turns 30 into 31 and then swaps. ValueFrom swaps the two numbers it was
  // given.
  const Case kCases[] = {
      {"Relative", [](SceneObject* o, float*) { return Tweens::LocalMoveX(o, 3.0f, 0.5f).SetRelative(); }, 1.1f, 4.0f},
      {"From", [](SceneObject* o, float*) { return Tweens::LocalMoveX(o, 31.0f, 0.5f).From(); }, 30.0f, 1.0f},
      {"RelativeFrom", [](SceneObject* o, float*) { return Tweens::LocalMoveX(o, 30.0f, 0.5f).SetRelative().From(); },
       30.0f, 1.0f},
      {"ValueFrom",
       [](SceneObject*, float* v) { return Tweens::Value(1.0f, 31.0f, 0.5f, [v](float x) { *v = x; }).From(); }, 30.0f,
       1.0f},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    SceneObject* o = Make();
    o->SetLocalPosition({1, 0});
    float value = 0.0f;
    c.start(o, &value);
    const bool isValue = std::string(c.name) == "ValueFrom";
    hw.RunFrames(1);
    EXPECT_NEAR(isValue ? value : o->LocalPosition().x, c.first, 1e-3f);
    hw.RunFrames(29);
    EXPECT_NEAR(isValue ? value : o->LocalPosition().x, c.end, 1e-5f);
    o->Destroy();
  }
}

// --- loops ----------------------------------------------------------------------------

TEST_F(TweenTest, LoopsRestartYoyoAndIncrement) {
  // One loop is 6 frames, so frame 8 is 2 frames into the second. There Restart is at 1/3 again,
  // Yoyo is coming back at 1 - 1/3 = 2/3, and Incremental goes on from 1 to reach 4/3. The end
  // frame is 6 times the loops.
  struct Case {
    const char* name;
    int loops;
    LoopType type;
    float atFrame2;  // loop 0, a third of the way
    float atFrame8;  // loop 1, a third of the way
    // An even number of Yoyo loops ends back at 0 and an odd one at 1; two Incremental loops end
    // at 2.
    float end;
    int endFrame;
  };
  // Loops of 0.1 s (6 frames) from 0 to 1.
  const Case kCases[] = {
      {"Restart2", 2, LoopType::Restart, 1.0f / 3, 1.0f / 3, 1.0f, 12},
      {"Yoyo2", 2, LoopType::Yoyo, 1.0f / 3, 2.0f / 3, 0.0f, 12},
      {"Yoyo3", 3, LoopType::Yoyo, 1.0f / 3, 2.0f / 3, 1.0f, 18},
      {"Incremental2", 2, LoopType::Incremental, 1.0f / 3, 4.0f / 3, 2.0f, 12},
      {"Restart3", 3, LoopType::Restart, 1.0f / 3, 1.0f / 3, 1.0f, 18},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // A value outside the range of the loops, so a setter that was never called is noticed.
    float v = -1.0f;
    int completed = 0;
    const std::int64_t start = Frame();
    Tweens::Value(0.0f, 1.0f, 0.1f, [&](float x) { v = x; }).SetLoops(c.loops, c.type).OnComplete([&] { ++completed; });
    hw.RunFrames(2);
    EXPECT_NEAR(v, c.atFrame2, 1e-4f);
    hw.RunFrames(6);
    EXPECT_NEAR(v, c.atFrame8, 1e-4f);
    while (completed == 0 && Frame() - start < 100) hw.RunFrames(1);
    // The wait above gives up after 100 frames, so a tween that does not complete fails here
    // instead of hanging the run.
    EXPECT_EQ(Frame() - start, c.endFrame);
    EXPECT_EQ(v, c.end);
    hw.RunFrames(10);
    EXPECT_EQ(completed, 1);
  }
}

TEST_F(TweenTest, EndlessLoopsRunUntilKilled) {
  float v = 0.0f;
  int completed = 0;
  int killed = 0;
  TweenHandle t = Tweens::Value(0.0f, 1.0f, 0.1f, [&](float x) { v = x; })
                      .SetLoops(-1, LoopType::Yoyo)
                      .OnComplete([&] { ++completed; })
                      .OnKill([&] { ++killed; });
  // 10 s is 100 loops of 0.1 s. After that many turns the value must still lie between the two
  // ends.
  hw.RunFor(10.0);
  EXPECT_TRUE(t.IsActive());
  EXPECT_GE(v, 0.0f);
  EXPECT_LE(v, 1.0f);
  // A plain kill makes the handle inactive at once but does not count as completing, so OnComplete
  // stays at zero to the end.
  t.Kill();
  EXPECT_FALSE(t.IsActive());
  EXPECT_EQ(killed, 0) << "kill callbacks wait for the tween pass";
  hw.RunFrames(1);
  EXPECT_EQ(killed, 1);
  EXPECT_EQ(completed, 0);
}

// --- sequences ------------------------------------------------------------------------

TEST_F(TweenTest, SequenceStepsFireOnTheirFrames) {
  SceneObject* a = Make("a");
  SceneObject* b = Make("b");
  std::vector<std::pair<std::string, std::int64_t>> events;
  // Builds a callback that records its name and the frame it fires on. The name is held as a bare
  // pointer, which is fine for the string literals passed here.
  auto note = [&](const char* what) { return [&events, this, what] { events.emplace_back(what, Frame()); }; };

  TweenHandle seq = Tweens::Sequence();
  // Append starts at the current end, Join starts together with the step appended last, and Insert
  // takes a fixed time without moving the end. The end grows 0.5, 0.75, 1.0, and the prepended
  // interval then shifts all steps, inserted ones too, to make 1.1.
  seq.Append(Tweens::LocalMove(a, {1, 0}, 0.5f).OnComplete(note("moveA")))      // 0 .. 0.5
      .Join(Tweens::Scale(a, 2.0f, 0.25f).OnComplete(note("scaleA")))           // 0 .. 0.25
      .AppendInterval(0.25f)                                                    // .. 0.75
      .AppendCallback(note("callback"))                                         // 0.75
      .Append(Tweens::LocalMove(b, {0, 1}, 0.25f).OnComplete(note("moveB")))    // 0.75 .. 1.0
      .Insert(0.1f, Tweens::LocalRotate(b, 90, 0.1f).OnComplete(note("rotB")))  // 0.1 .. 0.2
      .InsertCallback(0.3f, note("inserted"))                                   // 0.3
      .PrependInterval(0.1f)                                                    // all 0.1 later
      .OnComplete(note("sequence"));
  EXPECT_NEAR(seq.Duration(), 1.1f, 1e-6f);

  hw.RunFrames(6);  // 0.1 s: nothing has moved yet
  ExpectNear(a->LocalPosition(), {0, 0}, "a waits for the prepended interval");
  // 21 frames are 0.35 s; less the prepended 0.1 s that is 0.25 s, half of a's move.
  hw.RunFrames(15);  // 0.35 s: a's move is half-way
  ExpectNear(a->LocalPosition(), {0.5f, 0}, "a half-way");
  // b's move starts at 0.85 s. Had it kept running as a tween of its own, it would be finished by
  // now.
  hw.RunFrames(19);  // 0.667 s
  ExpectNear(b->LocalPosition(), {0, 0}, "b's move is not stepped on its own");
  hw.RunFrames(40);

  // Time to frame is seconds times 60: rotB ends at 0.1 + 0.1 + 0.1 = 0.3 s, frame 18, and the
  // callback fires at 0.85 s, frame 51. On frame 66 the last step reports before its sequence.
  const std::vector<std::pair<std::string, std::int64_t>> expected = {
      {"rotB", 18}, {"scaleA", 21}, {"inserted", 24}, {"moveA", 36}, {"callback", 51}, {"moveB", 66}, {"sequence", 66},
  };
  EXPECT_EQ(events, expected);
  ExpectNear(b->LocalPosition(), {0, 1}, "b arrived");
  EXPECT_EQ(b->LocalRotation(), 90.0f);
  EXPECT_FALSE(seq.IsActive());
}

TEST_F(TweenTest, StepsOnOnePropertyHandOverTheirValues) {
  // Grow then shrink back: the second step starts from where the first ended,
  // even when one long frame jumps over both.
  for (const int framesPerSecond : {60, 2}) {
    SCOPED_TRACE(framesPerSecond);
    hw.clock().SetFramesPerSecond(framesPerSecond);
    SceneObject* o = Make();
    o->SetLocalScale(1.0f);
    // The second step must read its start when its turn comes. Read at creation it would be 1.0,
    // the same as its target, and nothing would shrink.
    Tweens::Sequence().Append(Tweens::Scale(o, 1.3f, 0.2f)).Append(Tweens::Scale(o, 1.0f, 0.2f));
    // At 2 frames per second one frame is 0.5 s, longer than both steps together, so both must
    // start and end within it, in order.
    hw.RunFrames(framesPerSecond == 60 ? 12 : 1);  // 0.2 s or 0.5 s
    EXPECT_NEAR(o->LocalScale().x, framesPerSecond == 60 ? 1.3f : 1.0f, 1e-5f);
    hw.RunFor(0.5);
    EXPECT_NEAR(o->LocalScale().x, 1.0f, 1e-6f);
    hw.clock().SetFramesPerSecond(60);
  }
}

TEST_F(TweenTest, SequenceLoops) {
  struct Case {
    const char* name;
    LoopType type;
    int loops;
    // A loop is 12 frames, so frame 14 is 2 of 6 frames into a step. Restart is moving x again, at
    // 1/3. Yoyo is undoing y first, at 1 - 1/3 = 2/3, with x still at 1.
    Vec2 atFrame14;  // second loop, two frames in
    Vec2 end;
    // Three forward loops give three calls; Yoyo's two loops include only one forward pass.
    int callbacks;
  };
  // One loop: x from 0 to 1 in 0.1 s, then y from 0 to 1 in 0.1 s (12 frames).
  const Case kCases[] = {
      // Restarting puts y back at its start before x moves again.
      {"Restart", LoopType::Restart, 3, {1.0f / 3, 0.0f}, {1, 1}, 3},
      // Yoyo plays the steps backwards; callbacks fire going forwards only.
      {"Yoyo", LoopType::Yoyo, 2, {1.0f, 2.0f / 3}, {0, 0}, 1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    SceneObject* o = Make();
    int callbacks = 0;
    int completed = 0;
    Tweens::Sequence()
        .Append(Tweens::LocalMoveX(o, 1.0f, 0.1f))
        .Append(Tweens::LocalMoveY(o, 1.0f, 0.1f))
        .AppendCallback([&] { ++callbacks; })
        .SetLoops(c.loops, c.type)
        .OnComplete([&] { ++completed; });
    hw.RunFrames(14);
    ExpectNear(o->LocalPosition(), c.atFrame14, "second loop");
    // Stops one frame before the end: for three loops 36 - 14 - 1 = 21 more frames, which makes
    // frame 35.
    hw.RunFrames(12 * c.loops - 14 - 1);
    EXPECT_EQ(completed, 0);
    hw.RunFrames(1);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(callbacks, c.callbacks);
    EXPECT_EQ(o->LocalPosition(), c.end);
    o->Destroy();
  }
}

TEST_F(TweenTest, SequenceGrowsFromItsOwnCallback) {
  SceneObject* o = Make();
  int completed = 0;
  TweenHandle seq = Tweens::Sequence();
  // The callback is the last step when it fires, so the sequence must look for new steps after
  // running it rather than end there. The handle is captured by reference and stays in scope for
  // the whole test.
  seq.AppendInterval(0.25f).AppendCallback(
      [&] { seq.Append(Tweens::LocalMoveX(o, 2.0f, 0.5f)).AppendCallback([&] { ++completed; }); });
  // 15 frames reach the callback and 15 more are half of the appended 0.5 s move.
  hw.RunFrames(15 + 15);
  EXPECT_NEAR(o->LocalPosition().x, 1.0f, 1e-4f);
  EXPECT_TRUE(seq.IsActive());
  // Frame 45 is 0.25 + 0.5 = 0.75 s, where the grown sequence ends.
  hw.RunFrames(15);
  EXPECT_EQ(completed, 1);
  EXPECT_FALSE(seq.IsActive());
  EXPECT_EQ(o->LocalPosition().x, 2.0f);
}

TEST_F(TweenTest, SequenceRefusesWhatItCannotOwn) {
  QuietLog quiet;
  SceneObject* o = Make();
  TweenHandle running = Tweens::LocalMoveX(o, 1.0f, 0.5f);
  // A few frames make this tween a started one, which a sequence may not take over.
  hw.RunFrames(3);
  TweenHandle seq = Tweens::Sequence();
  // The running tween and the sequence itself are both refused and add no time; only the interval
  // counts.
  seq.Append(running).Append(seq).AppendInterval(0.2f);
  TweenHandle other = Tweens::Sequence();
  TweenHandle owned = Tweens::LocalMoveY(o, 1.0f, 0.1f);
  seq.Append(owned);
  other.Append(owned);                                      // already owned
  running.Append(Tweens::Value(0, 1, 0.1f, [](float) {}));  // not a sequence
  // 0.2 s of interval plus the 0.1 s owned step. The other sequence stays empty because that step
  // already has an owner.
  EXPECT_NEAR(seq.Duration(), 0.3f, 1e-6f);
  EXPECT_NEAR(other.Duration(), 0.0f, 1e-6f);
  // 3 + 27 = 30 frames, the running tween's own length.
  hw.RunFrames(27);
  EXPECT_EQ(o->LocalPosition().x, 1.0f) << "the running tween went on by itself";
}

TEST_F(TweenTest, CompletingASequenceRunsTheRestOfIt) {
  SceneObject* o = Make();
  std::vector<std::string> log;
  TweenHandle seq = Tweens::Sequence()
                        .Append(Tweens::LocalMoveX(o, 1.0f, 0.5f).OnComplete([&] { log.push_back("move"); }))
                        .AppendCallback([&] { log.push_back("callback"); })
                        .Append(Tweens::Scale(o, 3.0f, 0.5f))
                        .OnComplete([&] { log.push_back("sequence"); });
  hw.RunFrames(3);
  // Everything left runs inside this call, in sequence order, including the steps that had not
  // started. The log is checked before another frame runs.
  seq.Complete();
  EXPECT_EQ(log, (std::vector<std::string>{"move", "callback", "sequence"}));
  EXPECT_EQ(o->LocalPosition().x, 1.0f);
  EXPECT_EQ(o->LocalScale().x, 3.0f);
  // More frames than the tweens had left, to show that nothing fires a second time.
  hw.RunFrames(40);
  EXPECT_EQ(log.size(), 3u);
}

// --- kills ----------------------------------------------------------------------------

TEST_F(TweenTest, KillById) {
  for (const bool complete : {false, true}) {
    SCOPED_TRACE(complete ? "completing" : "plain");
    SceneObject* a = Make();
    SceneObject* b = Make();
    SceneObject* c = Make();
    int completed = 0;
    int killed = 0;
    Tweens::LocalMoveX(a, 1.0f, 0.5f).SetId("fall").OnComplete([&] { ++completed; }).OnKill([&] { ++killed; });
    Tweens::LocalMoveX(b, 1.0f, 0.5f).SetId("fall").OnComplete([&] { ++completed; });
    int otherCompleted = 0;
    Tweens::LocalMoveX(c, 1.0f, 0.5f).SetId("other").OnComplete([&] { ++otherCompleted; });
    hw.RunFrames(15);
    EXPECT_TRUE(Tweens::IsTweening("fall"));
    // The return value counts the tweens that were ended. The one with the other id is not among
    // them.
    EXPECT_EQ(Tweens::Kill("fall", complete), 2);
    EXPECT_FALSE(Tweens::IsTweening("fall"));
    EXPECT_EQ(completed, complete ? 2 : 0) << "completing runs OnComplete at once";
    EXPECT_EQ(killed, 0) << "OnKill waits for the tween pass";
    const float stopped = complete ? 1.0f : 0.5f;
    EXPECT_NEAR(a->LocalPosition().x, stopped, 1e-4f);
    // 35 frames in all is past the original end, so a killed tween that still moved would show
    // here.
    hw.RunFrames(20);
    EXPECT_NEAR(a->LocalPosition().x, stopped, 1e-4f);
    EXPECT_NEAR(b->LocalPosition().x, stopped, 1e-4f);
    EXPECT_EQ(completed, complete ? 2 : 0);
    EXPECT_EQ(killed, 1);
    EXPECT_EQ(otherCompleted, 1);
    EXPECT_EQ(Tweens::Kill("fall"), 0);
  }
}

TEST_F(TweenTest, CompletingKillsSpareTweensTheirCallbacksStart) {
  // A pulse that restarts itself when it ends, whoever ends it.
  SceneObject* o = Make();
  int pulses = 0;
  // The callback passes the function itself on, so each completed pulse starts the next one under
  // the same id and target.
  std::function<void()> pulse = [&] {
    ++pulses;
    Tweens::Scale(o, pulses % 2 ? 1.2f : 1.0f, 0.5f).SetId("pulse").OnComplete(pulse);
  };
  pulse();
  // Short tweens that end first leave free slots after the pulse's.
  Tweens::Delay(0.01f, [] {});
  // With free slots behind the pulse, the tween started by its callback can land at a place a kill
  // scan has yet to reach. Such a scan would complete that one too, and then the next.
  Tweens::Delay(0.01f, [] {});
  hw.RunFrames(3);
  // One call ends one pulse, so the count goes to 2 and the new pulse lives on. KillTarget and
  // KillAll are held to the same rule below.
  EXPECT_EQ(Tweens::Kill("pulse", true), 1);
  EXPECT_EQ(pulses, 2);
  EXPECT_TRUE(Tweens::IsTweening("pulse"));
  EXPECT_EQ(Tweens::KillTarget(o, true), 1);
  EXPECT_EQ(pulses, 3);
  Tweens::KillAll(true);
  EXPECT_EQ(pulses, 4);
  EXPECT_EQ(Tweens::ActiveCount(), 1);
  // Without completing, no callback runs, so no new pulse starts and nothing stays active.
  Tweens::KillAll();
  EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenTest, KillByTarget) {
  for (const bool complete : {false, true}) {
    SCOPED_TRACE(complete ? "completing" : "plain");
    SceneObject* a = Make("a");
    SceneObject* b = Make("b");
    auto* alpha = a->AddComponent<AlphaProbe>();
    int completed = 0;
    Tweens::LocalMoveX(a, 1.0f, 0.5f).OnComplete([&] { ++completed; });
    Tweens::Fade(alpha, a, 0.0f, 0.5f).OnComplete([&] { ++completed; });
    int seqDone = 0;
    // The sequence loses a's step but carries on with b's.
    Tweens::Sequence()
        .Append(Tweens::Scale(a, 2.0f, 0.5f).OnComplete([&] { ++completed; }))
        .Join(Tweens::Scale(b, 2.0f, 0.5f))
        .OnComplete([&] { ++seqDone; });
    // A tween on the other object that must not be touched, so IsTweening(b) stays true after the
    // kill.
    Tweens::LocalMoveX(b, 1.0f, 0.5f);
    hw.RunFrames(15);
    EXPECT_TRUE(Tweens::IsTweening(a));
    // Three: the move, the fade, which counts for the object passed with it, and the step inside
    // the sequence.
    EXPECT_EQ(Tweens::KillTarget(a, complete), 3);
    EXPECT_FALSE(Tweens::IsTweening(a));
    EXPECT_TRUE(Tweens::IsTweening(b));
    EXPECT_EQ(completed, complete ? 3 : 0);
    // Frame 35: b's tweens and the sequence have ended by themselves, while a's values stay where
    // the kill left them.
    hw.RunFrames(20);
    EXPECT_NEAR(a->LocalPosition().x, complete ? 1.0f : 0.5f, 1e-4f);
    EXPECT_NEAR(a->LocalScale().x, complete ? 2.0f : 1.5f, 1e-4f);
    EXPECT_NEAR(alpha->alpha, complete ? 0.0f : 0.5f, 1e-4f);
    EXPECT_EQ(b->LocalScale().x, 2.0f);
    EXPECT_EQ(b->LocalPosition().x, 1.0f);
    EXPECT_EQ(seqDone, 1);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
    a->Destroy();
    b->Destroy();
  }
}

// Killing by target looks tweens up by their target's index, not through every
// slot: the lookup must stay right as tweens end, are killed, and their slots go
// to other targets, for targets whose indices land together (over a thousand
// objects) and for one target with more tweens than the lookup keeps at hand.
TEST_F(TweenTest, KillByTargetStaysRightAsSlotsAreReused) {
  constexpr int kObjects = 1100;
  std::vector<SceneObject*> objects;
  for (int i = 0; i < kObjects; ++i) objects.push_back(Make());
  // How many tweens each object should still have. The short move is not counted, because it ends
  // before the first kill.
  std::vector<int> live(kObjects, 0);
  for (int i = 0; i < kObjects; ++i) {
    // 0.1 s is 6 frames, so all of these are over after the 12 frames below and the lookup must
    // have dropped them.
    Tweens::LocalMoveX(objects[i], 1.0f, 0.1f);  // ends on its own
    Tweens::Scale(objects[i], 2.0f, 1.0f);
    ++live[i];
    if (i % 3 == 0) {
      // A tween bound by handle alone, which the lookup has to find like the object's other
      // tweens. Every third object gets one, so the expected counts differ.
      Tweens::Float(
          objects[i]->Handle(), [] { return 0.0f; }, [](float) {}, 1.0f, 1.0f);
      ++live[i];
    }
  }
  hw.RunFrames(12);
  for (int i = 0; i < kObjects; i += 5) {
    // Object 0 has two tweens, the scale and the float, while object 5 has only the scale.
    EXPECT_EQ(Tweens::KillTarget(objects[i]), live[i]) << "object " << i;
    live[i] = 0;
  }
  hw.RunFrames(1);  // frees the slots of the ended and the killed
  // New tweens on other objects take those slots.
  for (int i = 1; i < kObjects; i += 5) {
    // These objects are not among those just killed. Object 6 now has three: the scale, the float
    // and this rotation.
    Tweens::LocalRotate(objects[i], 90.0f, 1.0f);
    ++live[i];
  }
  for (int i = 0; i < kObjects; ++i) {
    EXPECT_EQ(Tweens::IsTweening(objects[i]), live[i] > 0) << "object " << i;
    // The kill comes between the two IsTweening checks, and the pass covers all objects, so a
    // tween filed under the wrong target gives a wrong count for one of them.
    EXPECT_EQ(Tweens::KillTarget(objects[i]), live[i]) << "object " << i;
    EXPECT_FALSE(Tweens::IsTweening(objects[i])) << "object " << i;
  }
  EXPECT_EQ(Tweens::ActiveCount(), 0);
  hw.RunFrames(1);

  // Completing one target's tweens runs their callbacks in slot order, as a
  // scan of every slot would: with more tweens than the lookup keeps at hand,
  // and with a few whose slots were handed out in rising order.
  SceneObject* o = objects[7];
  std::vector<std::uint32_t> slots;
  std::vector<std::uint32_t> completed;
  // Starts a batch of tweens on one object, each noting its own slot when it completes. The slots
  // are then sorted, so the list is the order in which completion is expected.
  auto makeMany = [&](int many, float seconds) {
    slots.clear();
    for (int i = 0; i < many; ++i) {
      TweenHandle h = Tweens::LocalMoveY(o, 1.0f, seconds);
      const std::uint32_t slot = h.Index();
      h.OnComplete([&completed, slot] { completed.push_back(slot); });
      slots.push_back(slot);
    }
    std::sort(slots.begin(), slots.end());
    // Cleared last because the previous batch may have completed in the frames between; only this
    // batch should be compared.
    completed.clear();
  };
  makeMany(150, 1.0f);
  EXPECT_EQ(Tweens::KillTarget(o, true), 150);
  EXPECT_EQ(completed, slots);
  hw.RunFrames(1);
  // 0.05 s is 3 frames, so this batch is over within the five frames below.
  makeMany(40, 0.05f);
  hw.RunFrames(5);  // they end in making order and free their slots so
  makeMany(40, 1.0f);
  EXPECT_EQ(Tweens::KillTarget(o, true), 40);
  EXPECT_EQ(completed, slots);
  EXPECT_FALSE(Tweens::IsTweening(o));
}

TEST_F(TweenTest, KillAllWithAndWithoutCompleting) {
  SceneObject* o = Make();
  int completed = 0;
  for (int i = 0; i < 5; ++i) Tweens::LocalMoveX(o, 1.0f, 0.5f).OnComplete([&] { ++completed; });
  Tweens::KillAll();
  EXPECT_EQ(Tweens::ActiveCount(), 0);
  // A second batch with a different target. The count reaches exactly 5 only if the first batch
  // was dropped without its callbacks.
  for (int i = 0; i < 5; ++i) Tweens::LocalMoveX(o, 2.0f, 0.5f).OnComplete([&] { ++completed; });
  EXPECT_EQ(Tweens::ActiveCount(), 5);
  Tweens::KillAll(true);
  EXPECT_EQ(completed, 5);
  EXPECT_EQ(o->LocalPosition().x, 2.0f);
  hw.RunFrames(40);
  EXPECT_EQ(completed, 5);
}

TEST_F(TweenTest, DestroyedTargetsEndSilently) {
  SceneObject* mover = Make("mover");
  SceneObject* fader = Make("fader");
  SceneObject* valued = Make("valued");
  SceneObject* stepped = Make("stepped");
  SceneObject* keeper = Make("keeper");
  auto* alpha = fader->AddComponent<AlphaProbe>();
  auto* lonelyAlpha = keeper->AddComponent<AlphaProbe>();
  float value = 0.0f;
  int callbacks = 0;
  // Shared by OnComplete and OnKill, so a count of zero means that neither ran.
  auto count = [&] { ++callbacks; };
  std::vector<TweenHandle> dying = {
      Tweens::LocalMoveX(mover, 1.0f, 0.5f).OnComplete(count).OnKill(count),
      Tweens::Fade(alpha, fader, 0.0f, 0.5f).OnComplete(count).OnKill(count),
      Tweens::Float(
          valued->Handle(), [&] { return value; }, [&](float v) { value = v; }, 1.0f, 0.5f)
          .OnComplete(count)
          .OnKill(count),
      Tweens::Fade(lonelyAlpha, keeper, 0.0f, 0.5f).OnComplete(count),  // its component goes alone
  };
  // Inside a sequence the dead step is dropped, and the steps after it still run.
  TweenHandle inSequence = Tweens::LocalMoveX(stepped, 1.0f, 0.5f).OnComplete(count);
  int seqCallback = 0;
  TweenHandle seq = Tweens::Sequence().Append(inSequence).AppendCallback([&] { ++seqCallback; });
  hw.RunFrames(10);
  for (SceneObject* o : {mover, fader, valued, stepped}) o->Destroy();
  // Destroys only the component. Its object stays, so the fade must notice its alpha target going,
  // not just the object it is tied to.
  hw.world().Destroy(lonelyAlpha);
  // Together with the 10 frames before it this runs well past 0.5 s, when each of these tweens
  // would have completed.
  hw.RunFor(1.0);
  EXPECT_EQ(callbacks, 0);
  for (const TweenHandle& t : dying) EXPECT_FALSE(t.IsActive());
  EXPECT_FALSE(inSequence.IsActive());
  EXPECT_EQ(seqCallback, 1) << "the sequence goes on without the dead step";
  EXPECT_FALSE(seq.IsActive());
  EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenTest, SceneLoadDropsTweensOfObjectsItDestroyed) {
  engine::Scenes::Register("TweenTestEmpty", [](engine::World&) {});
  SceneObject* sceneObject = Make("scene");
  SceneObject* kept = Make("kept");
  kept->DontDestroyOnLoad();
  Tweens::LocalMoveX(sceneObject, 1.0f, 0.5f);
  Tweens::LocalMoveX(kept, 1.0f, 0.5f);
  hw.world().LoadScene("TweenTestEmpty");
  // Checked without running a frame: the load itself has to drop the tween of the destroyed
  // object.
  EXPECT_EQ(Tweens::ActiveCount(), 1);
  EXPECT_TRUE(Tweens::IsTweening(kept));
  // The kept object's tween carries on through the load and ends after its usual 30 frames.
  hw.RunFrames(30);
  EXPECT_EQ(kept->LocalPosition().x, 1.0f);
}

// --- callbacks during the pass ----------------------------------------------------------

TEST_F(TweenTest, CallbacksMayKillAndCreateTweensWhileTheyAreStepped) {
  SceneObject* o = Make();
  std::vector<std::string> log;
  TweenHandle b;
  TweenHandle c;
  std::int64_t cMade = 0;
  Tweens::LocalMoveX(o, 1.0f, 0.5f).OnComplete([&] {
    log.push_back("a");
    // Both tweens are due on frame 30 and a was made first, so b is still waiting for its turn.
    // Killed now, it must not log.
    b.Kill();  // b would complete later in this same pass
    cMade = Frame();
    c = Tweens::LocalMoveY(o, 1.0f, 0.5f).OnComplete([&] { log.push_back("c@" + std::to_string(Frame() - cMade)); });
    // Many new tweens at once: storage grows while the pass runs.
    for (int i = 0; i < 600; ++i) Tweens::Value(0, 1, 0.25f, [](float) {});
  });
  b = Tweens::Scale(o, 2.0f, 0.5f).OnComplete([&] { log.push_back("b"); });

  int dUpdates = 0;
  TweenHandle d = Tweens::Value(0, 1, 0.5f, [](float) {});
  d.OnUpdate([&] {
     if (++dUpdates == 5) d.Kill();
   })
      .OnComplete([&] { log.push_back("d"); })
      .OnKill([&] { log.push_back("d killed"); });

  TweenHandle e = Tweens::Value(0, 1, 0.5f, [](float) {});
  // Completes itself on its first update, which makes "e" the first log entry. The callback set
  // while it is completing must not run either.
  e.OnUpdate([&] { e.Complete(); }).OnComplete([&] {
    log.push_back("e");
    e.Complete();  // already completing: no second call
    e.OnComplete([&] { log.push_back("e again"); });
  });

  float fValue = 0.0f;
  TweenHandle f = Tweens::Value(0, 1, 0.5f, [&](float v) {
    fValue = v;
    // Steps are 1/30, so the first value above 0.5 is 16/30, about 0.533. No later value may
    // arrive after the kill.
    if (v > 0.5f) f.Kill();  // the setter kills its own tween
  });

  hw.RunFrames(30);
  EXPECT_EQ(log, (std::vector<std::string>{"e", "d killed", "a"}));
  EXPECT_FALSE(d.IsActive());
  EXPECT_FALSE(f.IsActive());
  EXPECT_GT(fValue, 0.5f);
  EXPECT_LT(fValue, 0.6f);
  EXPECT_EQ(dUpdates, 5);
  EXPECT_TRUE(c.IsActive());
  // The 600 short tweens and c, all made inside the pass of frame 30.
  EXPECT_EQ(Tweens::ActiveCount(), 601);
  hw.RunFrames(30);
  // c counts from the frame it was made in, so it completes exactly 30 frames later.
  EXPECT_EQ(log.back(), "c@30");
  EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenTest, SequenceStepsMayEndTheirOwnSequence) {
  for (const bool complete : {false, true}) {
    SCOPED_TRACE(complete ? "completing" : "plain");
    SceneObject* o = Make();
    std::vector<std::string> log;
    TweenHandle seq = Tweens::Sequence();
    seq.Append(Tweens::LocalMoveX(o, 1.0f, 0.1f).OnComplete([&] {
         log.push_back("first");
         // Ends the sequence from inside one of its own steps. Plain, the remaining steps are
         // dropped; completing, they run in order, before the sequence's own callbacks.
         seq.Kill(complete);
       }))
        .AppendCallback([&] { log.push_back("callback"); })
        .Append(Tweens::LocalMoveY(o, 1.0f, 0.5f))
        .AppendCallback([&] { log.push_back("last"); })
        .OnComplete([&] { log.push_back("sequence"); })
        .OnKill([&] { log.push_back("killed"); });
    hw.RunFrames(6);
    EXPECT_FALSE(seq.IsActive());
    // Runs past the full 0.6 s, so a step that survived the kill would appear in the log or in y.
    hw.RunFrames(60);
    const std::vector<std::string> expected =
        complete ? std::vector<std::string>{"first", "callback", "last", "sequence", "killed"}
                 : std::vector<std::string>{"first", "killed"};
    EXPECT_EQ(log, expected);
    EXPECT_EQ(o->LocalPosition().y, complete ? 1.0f : 0.0f);
    o->Destroy();
  }
}

TEST_F(TweenTest, KillAllFromACallbackStopsTheRestOfThePass) {
  int completed = 0;
  for (int i = 0; i < 4; ++i) {
    Tweens::Value(0, 1, 0.5f, [](float) {}).OnComplete([&] {
      ++completed;
      // All four tweens are due on this frame. The first callback ends the other three, so the
      // count stays at 1.
      Tweens::KillAll();
      // Made after the kill, so it survives and fires 6 frames later: 1 + 10 = 11. A second
      // callback getting through would give a higher total.
      Tweens::Delay(0.1f, [&] { completed += 10; });
    });
  }
  hw.RunFrames(30);
  EXPECT_EQ(completed, 1);
  hw.RunFrames(6);
  EXPECT_EQ(completed, 11);
}

TEST_F(TweenTest, DelayCallsBackOnce) {
  int calls = 0;
  Tweens::Delay(0.5f, [&] { ++calls; });
  hw.RunFrames(29);
  EXPECT_EQ(calls, 0);
  hw.RunFrames(1);
  EXPECT_EQ(calls, 1);
  hw.RunFrames(30);
  EXPECT_EQ(calls, 1);
}

// --- handles ----------------------------------------------------------------------------

TEST_F(TweenTest, StaleHandlesDoNothing) {
  SceneObject* o = Make();
  TweenHandle old = Tweens::LocalMoveX(o, 1.0f, 0.1f);
  // The tween ends on frame 6; one more frame lets its slot be handed out again.
  hw.RunFrames(7);
  ASSERT_FALSE(old.IsActive());
  TweenHandle fresh = Tweens::LocalMoveX(o, 5.0f, 0.5f);
  ASSERT_EQ(fresh.Index(), old.Index()) << "the slot is reused";
  // The slot number is equal, so only the generation tells the old handle from the new one.
  ASSERT_NE(fresh.Generation(), old.Generation());
  old.Kill();
  old.Pause();
  // All of these must miss the new tween in the same slot: it keeps running, gets no id and does
  // not take over the failing callback.
  old.SetEase(Ease::InBack).SetId("x").OnComplete([] { FAIL() << "stale callback"; });
  EXPECT_FALSE(Tweens::IsTweening("x"));
  EXPECT_TRUE(fresh.IsActive());
  TweenHandle none;
  none.Kill(true);
  // Calls on a null handle can still be chained. Append must not take the tween either: it goes on
  // by itself and reaches 5 below.
  none.SetLoops(3).Append(fresh);
  EXPECT_FALSE(none.IsActive());
  EXPECT_EQ(none.Duration(), 0.0f);
  hw.RunFrames(30);
  EXPECT_EQ(o->LocalPosition().x, 5.0f);
}

TEST_F(TweenTest, RefusedTweensGiveNullHandles) {
  QuietLog quiet;
  // One missing part for each call: the object, the alpha target, the setter, then the handle and
  // getter together. None of them may leave an active tween behind.
  EXPECT_TRUE(Tweens::Move(nullptr, {1, 1}, 0.5f).IsNull());
  EXPECT_TRUE(Tweens::Fade(nullptr, Make(), 0.0f, 0.5f).IsNull());
  EXPECT_TRUE(Tweens::Value(0, 1, 0.5f, nullptr).IsNull());
  EXPECT_TRUE(Tweens::Float(
                  {}, nullptr, [](float) {}, 1, 0.5f)
                  .IsNull());
  EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenTest, PauseHoldsTimeAndPlayResumes) {
  SceneObject* o = Make();
  TweenHandle t = Tweens::LocalMoveX(o, 1.0f, 0.5f);
  hw.RunFrames(15);
  t.Pause();
  EXPECT_FALSE(t.IsPlaying());
  // Twice the time that was left, so a pause that only hid the movement would let the tween end.
  hw.RunFrames(30);
  EXPECT_NEAR(o->LocalPosition().x, 0.5f, 1e-4f);
  t.Play();
  // 15 frames before the pause and 14 after it make 29; the next one completes.
  hw.RunFrames(14);
  EXPECT_TRUE(t.IsActive());
  hw.RunFrames(1);
  EXPECT_FALSE(t.IsActive());
  EXPECT_EQ(o->LocalPosition().x, 1.0f);
}

TEST_F(TweenTest, PunchAndShakeComeBackToWhereTheyStarted) {
  SceneObject* o = Make();
  o->SetLocalScale(1.0f);
  o->SetLocalPosition({3, 4});
  Tweens::PunchScale(o, {0.3f, 0.3f}, 0.5f, 6);
  Tweens::ShakePosition(o, 0.5f, 0.5f, 10);
  float maxScale = 1.0f;
  float maxOffset = 0.0f;
  // Watches the 29 frames before the end, because the swing is visible only while the tweens run.
  for (int i = 0; i < 29; ++i) {
    hw.RunFrames(1);
    maxScale = std::max(maxScale, o->LocalScale().x);
    maxOffset = std::max(maxOffset, Vec2::Distance(o->LocalPosition(), {3, 4}));
  }
  // The lower bounds prove that something moved; the upper ones hold the swing to the strength
  // passed in: 1 + 0.3 for the scale and 0.5 for the offset.
  EXPECT_GT(maxScale, 1.1f);
  EXPECT_LE(maxScale, 1.3f);
  EXPECT_GT(maxOffset, 0.1f);
  EXPECT_LE(maxOffset, 0.5f);
  hw.RunFrames(1);
  EXPECT_NEAR(o->LocalScale().x, 1.0f, 1e-5f);
  ExpectNear(o->LocalPosition(), {3, 4}, "shake ends where it began");
}

}  // namespace
