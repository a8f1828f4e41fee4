#include "engine/core/inplace_function.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <utility>

namespace {

using engine::InplaceFunction;

// Counts the live copies of a capture, so every path can be checked to
// destroy exactly what it made.
struct Counted {
  explicit Counted(int* live) : live(live) { ++*live; }
  Counted(const Counted& o) : live(o.live) { ++*live; }
  Counted(Counted&& o) noexcept : live(o.live) { ++*live; }
  Counted& operator=(const Counted&) = delete;
  ~Counted() { --*live; }
  int* live;
};

template <std::size_t Padding>
struct Capture {
  Counted counted;
  std::array<char, Padding> padding{};
  int* calls;
  void operator()() const { ++*calls; }
};

using Small = Capture<8>;
using Big = Capture<200>;
static_assert(InplaceFunction<void()>::FitsInline<Small>);
static_assert(!InplaceFunction<void()>::FitsInline<Big>);
static_assert(sizeof(InplaceFunction<void()>) == 64);

struct ThrowingMove {
  ThrowingMove() = default;
  ThrowingMove(const ThrowingMove&) = default;
  ThrowingMove(ThrowingMove&&) noexcept(false) {}
  void operator()() const {}
};
static_assert(!InplaceFunction<void()>::FitsInline<ThrowingMove>);

template <typename C>
class InplaceFunctionCaptureTest : public ::testing::Test {};
using CaptureKinds = ::testing::Types<Small, Big>;
TYPED_TEST_SUITE(InplaceFunctionCaptureTest, CaptureKinds);

TYPED_TEST(InplaceFunctionCaptureTest, CopiesMovesAndDestroysEachCaptureOnce) {
  int live = 0;
  int calls = 0;
  {
    InplaceFunction<void()> f = TypeParam{Counted(&live), {}, &calls};
    EXPECT_EQ(live, 1);
    EXPECT_EQ(f.OnHeap(), !InplaceFunction<void()>::FitsInline<TypeParam>);
    f();
    EXPECT_EQ(calls, 1);

    InplaceFunction<void()> copy = f;
    EXPECT_EQ(live, 2);
    copy();
    EXPECT_EQ(calls, 2);

    InplaceFunction<void()> moved = std::move(f);
    EXPECT_FALSE(f) << "a moved-from function is empty";
    EXPECT_EQ(live, 2);
    moved();
    EXPECT_EQ(calls, 3);

    copy = moved;  // copy-assign over a live target
    EXPECT_EQ(live, 2);
    moved = std::move(copy);  // move-assign over a live target
    EXPECT_FALSE(copy);
    EXPECT_EQ(live, 1);
    moved = moved;  // NOLINT: self-assignment keeps the target
    EXPECT_EQ(live, 1);
    moved();
    EXPECT_EQ(calls, 4);

    moved = nullptr;
    EXPECT_FALSE(moved);
    EXPECT_EQ(live, 0);
    moved = TypeParam{Counted(&live), {}, &calls};
    EXPECT_EQ(live, 1);
  }
  EXPECT_EQ(live, 0);
}

TEST(InplaceFunctionTest, EmptyFromNothingNullAndEmptyTargets) {
  void (*none)() = nullptr;
  const std::function<void()> emptyStd;
  const InplaceFunction<void()> cases[] = {{}, nullptr, none, emptyStd, InplaceFunction<void()>()};
  for (const auto& f : cases) EXPECT_FALSE(f);

  int calls = 0;
  const std::function<void()> fullStd = [&calls] { ++calls; };
  InplaceFunction<void()> wrapped = fullStd;
  ASSERT_TRUE(wrapped);
  wrapped();
  EXPECT_EQ(calls, 1);
  InplaceFunction<void()> captureless = [] {};
  EXPECT_TRUE(captureless);
}

TEST(InplaceFunctionTest, PassesArgumentsAndReturnsResults) {
  InplaceFunction<int(int, std::string&)> f = [](int n, std::string& out) {
    out += std::to_string(n);
    return n * 2;
  };
  std::string text = "n=";
  EXPECT_EQ(f(21, text), 42);
  EXPECT_EQ(text, "n=21");

  // A result the signature does not want is dropped; a convertible one converts.
  int hits = 0;
  InplaceFunction<void(float)> setter = [&hits](float) { return ++hits; };
  setter(1.0f);
  EXPECT_EQ(hits, 1);
  InplaceFunction<float()> getter = [] { return 0.5; };
  EXPECT_FLOAT_EQ(getter(), 0.5f);
}

TEST(InplaceFunctionTest, ATargetMayReplaceItsHolderWhileRunning) {
  // The tween pass moves a callback out before running it, as here.
  int live = 0;
  InplaceFunction<void()> holder;
  holder = [c = Counted(&live), &holder] { holder = [] {}; };
  InplaceFunction<void()> running = std::move(holder);
  running();
  EXPECT_TRUE(holder);
  EXPECT_EQ(live, 1);
  running = nullptr;
  EXPECT_EQ(live, 0);
}

}  // namespace
