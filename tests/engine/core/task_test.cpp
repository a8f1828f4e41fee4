/*
 * Runs coroutine tasks on a component in a headless world and checks when they resume, what ends
 * them and where their frame memory goes. Starting a task runs its body up to the first wait, and
 * later world frames resume it. Tasks report through pointers to the test's locals, so those
 * locals must outlive the task. Most helpers here are small coroutines that the tests start on a
 * Host and then step by whole frames. The last tests read the frame pool's counters before and
 * after to see whether memory is reused.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/testing/headless_world.h"

namespace {

using engine::Component;
using engine::NextFrame;
using engine::Task;
using engine::WaitSeconds;
using engine::WaitUntil;

// Adds no behaviour: the tests only need a component that can own tasks.
class Host : public Component {};

Task<> WaitThenMark(double seconds, std::int64_t* resumedFrame) {
  co_await WaitSeconds(seconds);
  *resumedFrame = engine::Time::FrameCount();
}

// Each wait begins on the frame where the one before it ended, so a rounding error per wait would
// add up.
Task<> ChainedWaits(int count, double seconds, std::int64_t* lastFrame) {
  for (int i = 0; i < count; ++i) {
    co_await WaitSeconds(seconds);
  }
  *lastFrame = engine::Time::FrameCount();
}

class TaskTest : public ::testing::Test {
 protected:
  Host* NewHost() { return hw.world().CreateObject("host")->AddComponent<Host>(); }
  engine::testing::HeadlessWorld hw;
};

TEST_F(TaskTest, HalfSecondWaitResumesOnThirtiethFrame) {
  Host* host = NewHost();
  hw.RunFrames(1);  // frame 0 is at time 0
  std::int64_t resumed = -1;
  host->StartTask(WaitThenMark(0.5, &resumed));
  // At 60 frames a second these are frames 1 to 29, which end just short of 0.5 s; frame 30 lands
  // on it exactly.
  hw.RunFrames(29);
  EXPECT_EQ(resumed, -1);
  hw.RunFrames(1);
  EXPECT_EQ(resumed, 30);
}

TEST_F(TaskTest, TenThousandChainedWaitsDoNotDrift) {
  Host* host = NewHost();
  hw.RunFrames(1);
  std::int64_t last = -1;
  host->StartTask(ChainedWaits(10000, 0.5, &last));
  // Each wait takes 30 frames, and 10000 of them take 300000. A single late frame anywhere would
  // leave last at -1.
  hw.RunFrames(300000);
  EXPECT_EQ(last, 300000);
}

TEST_F(TaskTest, ZeroWaitAndNextFrameResumeOnTheNextFrame) {
  Host* host = NewHost();
  hw.RunFrames(1);
  std::int64_t resumed = -1;
  host->StartTask(WaitThenMark(0.0, &resumed));
  EXPECT_EQ(resumed, -1) << "a wait never resumes in the frame it was started";
  hw.RunFrames(1);
  EXPECT_EQ(resumed, 1);
}

Task<int> Produce(int v) {
  co_await NextFrame();
  co_return v * 2;
}

// The second child starts in the same frame in which the first one finishes, so each child costs
// one frame: 4 becomes 8, then 16.
Task<> Consume(std::vector<int>* out) {
  const int a = co_await Produce(4);
  out->push_back(a);
  const int b = co_await Produce(a);
  out->push_back(b);
}

TEST_F(TaskTest, AwaitingChildTasksYieldsTheirResults) {
  Host* host = NewHost();
  std::vector<int> out;
  host->StartTask(Consume(&out));
  hw.RunFrames(1);
  EXPECT_EQ(out, (std::vector<int>{8}));
  hw.RunFrames(1);
  EXPECT_EQ(out, (std::vector<int>{8, 16}));
}

// Reports its own destruction through a flag that outlives it, which makes the release of a
// coroutine frame visible to the test.
struct Flag {
  explicit Flag(bool* b) : destroyed(b) {}
  ~Flag() { *destroyed = true; }
  bool* destroyed;
};

Task<> HoldsResource(bool* destroyed, bool* finished) {
  // The guard is a local of the coroutine, so it lives in the coroutine's frame and goes when that
  // frame is destroyed, even if the wait never ends.
  auto guard = std::make_shared<Flag>(destroyed);
  co_await WaitSeconds(10);
  *finished = true;
}

// Adds a level of nesting: ending the outer task must also destroy the child's frame, which is the
// one holding the guard.
Task<> ParentOfHolder(bool* destroyed, bool* finished) { co_await HoldsResource(destroyed, finished); }

TEST_F(TaskTest, TasksDieWithTheirOwnerAndFreeTheirFrames) {
  struct Case {
    const char* name;
    void (*kill)(engine::testing::HeadlessWorld&, Host*);
  };
  const Case cases[] = {
      {"destroyed", [](auto&, Host* h) { h->Object().Destroy(); }},
      {"deactivated", [](auto&, Host* h) { h->Object().SetActive(false); }},
      {"parent deactivated",
       [](auto& w, Host* h) {
         // The host's own active flag is left alone here; it becomes inactive only through its new
         // parent.
         auto* parent = w.world().CreateObject("parent");
         h->Object().SetParent(parent);
         parent->SetActive(false);
       }},
      {"stopped", [](auto&, Host* h) { h->StopAllTasks(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Host* host = NewHost();
    bool destroyed = false;
    bool finished = false;
    host->StartTask(ParentOfHolder(&destroyed, &finished));
    hw.RunFrames(2);
    c.kill(hw, host);
    // The check comes one frame after the kill, so it does not demand that the memory is released
    // inside the kill call itself.
    hw.RunFrames(1);
    EXPECT_TRUE(destroyed);
    // Runs on past the 10-second wait, when a task that had survived would set finished.
    hw.RunFor(11);
    EXPECT_FALSE(finished);
  }
  EXPECT_EQ(hw.world().Tasks().Count(), 0u);
}

// Takes a pointer to the handle because the body already runs to its first wait inside StartTask,
// before the caller has stored the result. The handle is read only after that wait.
Task<> StopsItself(Host* host, engine::TaskHandle* self, int* steps) {
  ++*steps;
  co_await NextFrame();
  host->StopTask(*self);
  ++*steps;  // runs on until the next wait
  co_await NextFrame();
  ++*steps;
}

TEST_F(TaskTest, TaskStoppingItselfEndsAtItsNextWait) {
  Host* host = NewHost();
  int steps = 0;
  engine::TaskHandle handle;
  handle = host->StartTask(StopsItself(host, &handle, &steps));
  EXPECT_TRUE(host->IsTaskRunning(handle));
  hw.RunFrames(3);
  // One step from the start and one after the stop; the third lies behind a wait that never
  // resumes.
  EXPECT_EQ(steps, 2);
  EXPECT_FALSE(host->IsTaskRunning(handle));
}

Task<> WaitsForFlag(const bool* flag, std::int64_t* frame) {
  co_await WaitUntil([flag] { return *flag; });
  *frame = engine::Time::FrameCount();
}

TEST_F(TaskTest, WaitUntilChecksOncePerFrame) {
  Host* host = NewHost();
  bool flag = false;
  std::int64_t frame = -1;
  host->StartTask(WaitsForFlag(&flag, &frame));
  hw.RunFrames(5);
  EXPECT_EQ(frame, -1);
  // Frames 0 to 4 saw false. The flag changes between frames, so frame 5 is the first check that
  // can see it.
  flag = true;
  hw.RunFrames(1);
  EXPECT_EQ(frame, 5);
}

Task<> Throws() {
  // The wait moves the failure out of StartTask and into a later frame.
  co_await NextFrame();
  throw std::runtime_error("boom");
}

TEST_F(TaskTest, AFailingTaskIsLoggedAndEnds) {
  std::vector<std::string> lines;
  // The sink writes to a local vector, so the old sink must be back before the test returns. That
  // is why it is restored ahead of the ASSERT below, which can leave early.
  auto old = engine::SetLogSink([&](engine::LogLevel, std::string_view m) { lines.emplace_back(m); });
  Host* host = NewHost();
  const auto handle = host->StartTask(Throws());
  hw.RunFrames(2);
  engine::SetLogSink(std::move(old));
  EXPECT_FALSE(host->IsTaskRunning(handle));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("boom"), std::string::npos);
}

TEST_F(TaskTest, StartOnInactiveObjectIsRefused) {
  Host* host = NewHost();
  host->Object().SetActive(false);
  std::int64_t resumed = -1;
  auto old = engine::SetLogSink([](engine::LogLevel, std::string_view) {});
  const auto handle = host->StartTask(WaitThenMark(0.1, &resumed));
  engine::SetLogSink(std::move(old));
  // A refused start is reported by a null handle, not by an exception.
  EXPECT_TRUE(handle.IsNull());
}

Task<> LoadsTemplate(bool* known, std::int64_t* frame) {
  *known = co_await engine::LoadTemplateAsync("Test/Thing");
  *frame = engine::Time::FrameCount();
}

TEST_F(TaskTest, AsyncTemplateLoadCompletesOnALaterFrame) {
  engine::Templates::Register(
      "Test/Thing", [](engine::World& w, engine::SceneObject* parent) { return w.CreateObject("thing", parent); });
  Host* host = NewHost();
  hw.RunFrames(1);
  bool known = false;
  std::int64_t frame = -1;
  host->StartTask(LoadsTemplate(&known, &frame));
  EXPECT_EQ(frame, -1);
  hw.RunFrames(1);
  EXPECT_TRUE(known);
  EXPECT_EQ(frame, 1);
  EXPECT_NE(engine::Templates::Instantiate("Test/Thing"), nullptr);
}

// --- pooled frames ------------------------------------------------------------

Task<int> Child(int value) {
  co_await NextFrame();
  co_return value * 2;
}

// Needs two coroutine frames in each run, its own and the child's, which is why at least two are
// expected in the cache later.
Task<> ParentOfChild(int* result) {
  const int doubled = co_await Child(21);
  *result = doubled;
}

Task<> BigFrame(int* sum) {
  volatile char big[4096] = {};  // lives across the wait: the frame outgrows the pool's sizes
  co_await NextFrame();
  // Using the array after the wait forces it to be stored in the coroutine frame and not on the
  // stack.
  big[7] = 1;
  *sum += big[7];
}

TEST_F(TaskTest, FramesAreReusedWhetherTasksFinishOrDieMidFlight) {
  Host* host = NewHost();
  hw.RunFrames(1);
  struct Case {
    const char* name;
    bool finish;  // else the owner stops it while the child waits
  };
  const Case cases[] = {{"finished", true}, {"stopped mid-flight", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int result = 0;
    // Each run begins and ends with no task alive, so both coroutine frames should be back in the
    // pool whichever way the task ended.
    auto run = [&] {
      result = 0;
      const engine::TaskHandle handle = host->StartTask(ParentOfChild(&result));
      if (c.finish) {
        hw.RunFrames(2);
      } else {
        host->StopTask(handle);
      }
      EXPECT_EQ(result, c.finish ? 42 : 0);
      EXPECT_FALSE(host->IsTaskRunning(handle));
    };
    run();  // warms the lists with both frames
    const engine::detail::FramePoolStats warm = engine::detail::FramePoolStatsOfThisThread();
    EXPECT_GE(warm.cached, 2u);
    // fromHeap is a running total, so an unchanged value after 50 more runs means the pool served
    // each of their frames.
    for (int i = 0; i < 50; ++i) run();
    const engine::detail::FramePoolStats after = engine::detail::FramePoolStatsOfThisThread();
    EXPECT_EQ(after.fromHeap, warm.fromHeap) << "no frame came from the heap again";
    EXPECT_EQ(after.cached, warm.cached) << "every frame went back";
  }
  EXPECT_EQ(hw.world().Tasks().Count(), 0u);
}

TEST_F(TaskTest, ATaskNeverStartedAndABigFrameGoBackToo) {
  {
    // The null pointer is never written through, because the body does not run.
    Task<> unstarted = ParentOfChild(nullptr);  // destroyed before it ever ran
  }
  engine::detail::TrimFramePool();
  EXPECT_EQ(engine::detail::FramePoolStatsOfThisThread().cached, 0u);

  Host* host = NewHost();
  int sum = 0;
  // The baseline is taken after the trim; the checks below look at the growth from here, not at
  // the absolute total.
  const std::size_t before = engine::detail::FramePoolStatsOfThisThread().fromHeap;
  for (int i = 0; i < 3; ++i) host->StartTask(BigFrame(&sum));
  hw.RunFrames(2);
  EXPECT_EQ(sum, 3);
  // Too big for the lists: each came from the heap and went straight back.
  EXPECT_EQ(engine::detail::FramePoolStatsOfThisThread().fromHeap, before + 3);
  EXPECT_EQ(engine::detail::FramePoolStatsOfThisThread().cached, 0u);
}

}  // namespace
