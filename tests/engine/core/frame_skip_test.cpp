// Skipping the frames in which nothing happens: the world says when a task or a
// tween next has something to do, and a run that jumps to those frames sees
// every event in the same frame, at the same time, as a run of every frame.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/core/tween.h"
#include "engine/core/world.h"
#include "engine/testing/headless_world.h"

namespace {

using engine::Micros;
using engine::Tweens;

using Log = std::vector<std::pair<std::string, Micros>>;
Log* g_log = nullptr;

void Note(const char* what) { g_log->emplace_back(what, engine::Time::Now()); }

engine::Task<> Waits() {
  co_await engine::WaitSeconds(0.3);
  Note("task 0.3");
  co_await engine::WaitSeconds(0.25);
  Note("task +0.25");
}

class Host : public engine::Component {
 protected:
  void Start() override {
    StartTask(Waits());
    Tweens::Move(&Object(), {1.0f, 0.0f}, 0.4f).OnComplete([this] {
      Note("move 0.4");
      Tweens::Scale(&Object(), 2.0f, 0.2f).SetDelay(0.1f).OnComplete([] { Note("scale +0.1+0.2"); });
    });
    Tweens::Sequence()
        .AppendInterval(0.5f)
        .AppendCallback([] { Note("sequence 0.5"); })
        .Append(Tweens::Rotate(&Object(), 90.0f, 0.3f))
        .AppendCallback([] { Note("sequence 0.8"); });
    Tweens::Delay(0.7f, [] { Note("delay 0.7"); });
    Tweens::Value(0.0f, 1.0f, 0.35f, [](float) {}).SetLoops(3, engine::LoopType::Yoyo).OnComplete([] {
      Note("value 3 x 0.35");
    });
  }
};

Log Play(bool skip) {
  Log log;
  g_log = &log;
  engine::testing::HeadlessWorld hw;
  hw.world().CreateObject("host")->AddComponent<Host>();
  constexpr Micros kEnd = 2'000'000;
  while (hw.world().NowMicros() < kEnd) {
    if (skip && hw.world().FrameCount() >= 0) {
      const Micros next = hw.world().TimeToNextEvent();
      if (next == INT64_MAX) break;
      const std::int64_t frames = (next * 60 + 999'999) / 1'000'000;
      if (frames > 1) hw.clock().SkipFrames(frames - 1);
    }
    hw.world().Step();
  }
  g_log = nullptr;
  return log;
}

TEST(FrameSkipTest, JumpingToTheNextEventSeesEveryEventInTheSameFrame) {
  const Log everyFrame = Play(false);
  ASSERT_EQ(everyFrame.size(), 8u);
  EXPECT_EQ(Play(true), everyFrame);
}

TEST(FrameSkipTest, WhatLooksEveryFrameAllowsNoJump) {
  engine::testing::HeadlessWorld hw;
  engine::World& w = hw.world();
  auto* host = w.CreateObject("host")->AddComponent<engine::Component>();
  hw.RunFrames(1);
  EXPECT_EQ(w.TimeToNextEvent(), INT64_MAX);  // nothing waits

  engine::TaskHandle wait = host->StartTask([]() -> engine::Task<> { co_await engine::WaitSeconds(1.0); }());
  EXPECT_EQ(w.TimeToNextEvent(), 1'000'000);
  engine::TaskHandle poll =
      host->StartTask([]() -> engine::Task<> { co_await engine::WaitUntil([] { return false; }); }());
  EXPECT_EQ(w.TimeToNextEvent(), 0);
  host->StopTask(poll);
  host->StopTask(wait);
  EXPECT_EQ(w.TimeToNextEvent(), INT64_MAX);

  engine::TweenHandle plain = Tweens::Value(0.0f, 1.0f, 0.5f, [](float) {});
  EXPECT_EQ(w.TimeToNextEvent(), 500'000);
  plain.Kill();
  Tweens::Value(0.0f, 1.0f, 0.5f, [](float) {}).OnUpdate([] {});
  EXPECT_EQ(w.TimeToNextEvent(), 0);
}

TEST(FrameSkipTest, SkippedFramesKeepTheFrameGrid) {
  engine::ManualClock clock(60);
  EXPECT_EQ(clock.NextFrameTime(), 0);
  clock.SkipFrames(29);
  EXPECT_EQ(clock.NextFrameTime(), 500'000);  // frame 30, as thirty steps give
  EXPECT_EQ(clock.NextFrameTime(), 516'666);  // frame 31
}

}  // namespace
