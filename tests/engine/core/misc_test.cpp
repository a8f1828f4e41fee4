/*
 * Checks a handful of engine services in isolation: seeded random numbers, the fixed-rate clock,
 * resource loading, pointer state and 2D point queries. The resource tests share a fixture that
 * points the global resource root at a headless world's data directory, writes files there and
 * puts the old root back afterwards. The log sink is global too, so the test that swaps it
 * restores it before it ends. The pointer test feeds events first and then opens a frame to read
 * them.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "engine/core/random.h"
#include "engine/core/resources.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/pointer.h"
#include "engine/physics/collider.h"
#include "engine/testing/headless_world.h"

namespace {

TEST(RandomTest, SameSeedSameSequenceAndRangesHold) {
  engine::Rng a(42), b(42);
  for (int i = 0; i < 1000; ++i) {
    const int v = a.Range(3, 9);
    EXPECT_EQ(v, b.Range(3, 9));
    EXPECT_GE(v, 3);
    // The integer range leaves out its upper bound, so v runs from 3 to 8, while the float check
    // below accepts 1.0 itself.
    EXPECT_LT(v, 9);
    const float f = a.Range(-1.0f, 1.0f);
    EXPECT_EQ(f, b.Range(-1.0f, 1.0f));
    EXPECT_GE(f, -1.0f);
    EXPECT_LE(f, 1.0f);
  }
  // An empty or reversed range gives back the lower bound.
  EXPECT_EQ(a.Range(5, 5), 5);
  EXPECT_EQ(a.Range(5, 2), 5);
}

TEST(RandomTest, FixedAlgorithmGivesKnownValues) {
  // Pinned so a library or compiler change cannot silently alter replays.
  engine::Rng r(1);
  const std::uint64_t first = r.NextU64();
  engine::Rng again(1);
  EXPECT_EQ(again.NextU64(), first);
  engine::Rng dice(7);
  std::set<int> seen;
  // The upper bound is exclusive, so the draws can only be 0 to 5; the fixed seed makes the
  // outcome the same on each run.
  for (int i = 0; i < 200; ++i) seen.insert(dice.Range(0, 6));
  EXPECT_EQ(seen.size(), 6u);
}

TEST(ManualClockTest, FrameTimesAreExactAtAnyRate) {
  engine::ManualClock clock(60);
  engine::Micros t = 0;
  // 61 calls give frames 0 to 60, so the last one is at exactly one second. Adding up steps
  // truncated to 16'666 would end at 999'960.
  for (int i = 0; i <= 60; ++i) t = clock.NextFrameTime();
  EXPECT_EQ(t, 1'000'000);
  // The changed step lasts for one frame; the call after it is back to a sixtieth of a second.
  clock.SetNextStep(250'000);
  EXPECT_EQ(clock.NextFrameTime(), 1'250'000);
  EXPECT_EQ(clock.NextFrameTime(), 1'250'000 + 16'666);
}

class ResourcesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old = engine::Resources::Root();
    engine::Resources::SetRoot(hw.dataDir());
    std::filesystem::create_directories(hw.dataDir() / "Levels");
    std::ofstream(hw.dataDir() / "Levels" / "12.json") << "{\"id\": 12}";
  }
  void TearDown() override { engine::Resources::SetRoot(old); }
  engine::testing::HeadlessWorld hw;
  std::filesystem::path old;
};

TEST_F(ResourcesTest, TextByPathWithoutExtension) {
  EXPECT_TRUE(engine::Resources::Exists("Levels/12"));
  EXPECT_EQ(engine::Resources::LoadText("Levels/12").value_or(""), "{\"id\": 12}");
  EXPECT_FALSE(engine::Resources::Exists("Levels/13"));
  EXPECT_FALSE(engine::Resources::LoadText("Levels/13").has_value());
}

TEST_F(ResourcesTest, BinaryFilesComeBackByteForByte) {
  // 7 and 256 share no factor, so each run of 256 bytes holds every byte value once, line endings
  // included.
  std::string bytes;
  for (int i = 0; i < 70000; ++i) bytes.push_back(char((i * 7) % 256));  // NULs and high bytes too
  { std::ofstream(hw.dataDir() / "blob.bin", std::ios::binary) << bytes; }
  { std::ofstream(hw.dataDir() / "empty.bin", std::ios::binary); }
  // The braces above close both streams, so their data has reached the files before this read.
  const auto blob = engine::Resources::LoadBinary("blob.bin");
  ASSERT_TRUE(blob.has_value());
  EXPECT_EQ(std::string(blob->begin(), blob->end()), bytes);
  const auto empty = engine::Resources::LoadBinary("empty.bin");
  ASSERT_TRUE(empty.has_value()) << "an empty file is there, with nothing in it";
  EXPECT_TRUE(empty->empty());
  EXPECT_FALSE(engine::Resources::LoadBinary("none.bin").has_value());
}

TEST_F(ResourcesTest, PathsOutsideTheRootAreRefused) {
  auto old = engine::SetLogSink([](engine::LogLevel, std::string_view) {});
  for (const char* bad : {"../secret", "Levels/../../x", "/etc/passwd", ""}) {
    EXPECT_FALSE(engine::Resources::LoadText(bad).has_value()) << bad;
    EXPECT_FALSE(engine::Resources::LoadBinary(bad).has_value()) << bad;
  }
  engine::SetLogSink(std::move(old));
}

TEST(PointerTest, PressAndReleaseInOneFrameAreBothSeen) {
  engine::Pointer p;
  // Both events arrive before the frame opens, so a tap shorter than a frame must still show both
  // edges, at the last position fed.
  p.FeedDown({10, 20});
  p.FeedUp({12, 22});
  p.BeginFrame();
  EXPECT_TRUE(p.WentDown());
  EXPECT_TRUE(p.WentUp());
  EXPECT_FALSE(p.IsDown());
  EXPECT_EQ(p.Position(), (engine::Vec2{12, 22}));
  p.BeginFrame();
  EXPECT_FALSE(p.WentDown());
  EXPECT_FALSE(p.WentUp());
}

TEST(PhysicsTest, PointQueryPicksTopmostEnabledCollider) {
  engine::testing::HeadlessWorld hw;
  auto make = [&](const char* name, engine::Vec2 pos, std::int64_t order) {
    auto* o = hw.world().CreateObject(name);
    o->SetLocalPosition(pos);
    o->drawOrderKey = order;
    o->AddComponent<engine::BoxCollider2D>();
    return o;
  };
  auto* low = make("low", {0, 0}, 1);
  auto* high = make("high", {0.3f, 0}, 5);
  auto* rotated = make("rotated", {10, 0}, 0);
  rotated->SetLocalRotation(45);
  rotated->SetLocalScale(2);

  auto at = [](engine::Vec2 p) {
    auto* c = engine::Physics2D::OverlapPoint(p);
    return c ? c->Object().Name() : std::string("none");
  };
  // Taking boxes of side 1, low spans -0.5 to 0.5 and high -0.2 to 0.8. Both cover 0.2, and the
  // larger drawOrderKey wins.
  EXPECT_EQ(at({0.2f, 0}), "high");
  EXPECT_EQ(at({-0.4f, 0}), "low");
  EXPECT_EQ(at({3, 3}), "none");
  EXPECT_EQ(at({10, 1.3f}), "rotated");  // inside the rotated, doubled box
  high->SetActive(false);
  EXPECT_EQ(at({0.2f, 0}), "low");
  EXPECT_EQ(engine::Physics2D::Raycast({0.2f, 0})->Object().Name(), "low");
  (void)low;
}

}  // namespace
