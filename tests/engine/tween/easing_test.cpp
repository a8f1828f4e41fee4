/*
 * Checks the easing curves as pure functions of progress: exact ends, points worked out by hand,
 * the symmetry between In, Out and InOut, the direction of overshoot, and the parsing of names.
 * The curve list drives the tests that visit each listed curve, while the family test reaches
 * curves by casting integers, so it also pins the order of the enum. Nothing here needs a world or
 * a clock. Failure messages name the curve through the engine's own name lookup.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/tween.h"

namespace {

using engine::Ease;
using engine::EaseValue;

// The end-point and name tests see only what is listed here, so a curve left out is skipped
// without any failure.
constexpr Ease kAll[] = {
    Ease::Linear,      Ease::InSine,    Ease::OutSine,    Ease::InOutSine,    Ease::InQuad,   Ease::OutQuad,
    Ease::InOutQuad,   Ease::InCubic,   Ease::OutCubic,   Ease::InOutCubic,   Ease::InQuart,  Ease::OutQuart,
    Ease::InOutQuart,  Ease::InQuint,   Ease::OutQuint,   Ease::InOutQuint,   Ease::InExpo,   Ease::OutExpo,
    Ease::InOutExpo,   Ease::InCirc,    Ease::OutCirc,    Ease::InOutCirc,    Ease::InBack,   Ease::OutBack,
    Ease::InOutBack,   Ease::InElastic, Ease::OutElastic, Ease::InOutElastic, Ease::InBounce, Ease::OutBounce,
    Ease::InOutBounce,
};

std::string Name(Ease e) { return std::string(engine::EaseName(e)); }

TEST(Easing, EveryCurveStartsAtZeroAndEndsAtOne) {
  for (Ease e : kAll) {
    // The ends are compared exactly. The exponential formula alone gives 2^-10, about 0.001, at
    // zero, so the curve has to pin its ends rather than come close to them.
    EXPECT_EQ(EaseValue(e, 0.0f), 0.0f) << Name(e);
    EXPECT_EQ(EaseValue(e, 1.0f), 1.0f) << Name(e);
    // Outside [0, 1] the curve holds its ends.
    EXPECT_EQ(EaseValue(e, -0.5f), 0.0f) << Name(e);
    EXPECT_EQ(EaseValue(e, 2.0f), 1.0f) << Name(e);
  }
}

// One expected sample of a curve. The value may leave [0, 1]: InBack at 0.5 is 2.70158 * 0.125 -
// 1.70158 * 0.25 = -0.0876975.
struct Point {
  Ease ease;
  float at;
  float value;
};

// Values of the standard formulas, worked out by hand.
const Point kPoints[] = {
    {Ease::Linear, 0.5f, 0.5f},          {Ease::Linear, 0.25f, 0.25f},       {Ease::InSine, 0.5f, 0.2928932f},
    {Ease::OutSine, 0.5f, 0.7071068f},   {Ease::InOutSine, 0.5f, 0.5f},      {Ease::InOutSine, 0.25f, 0.1464466f},
    {Ease::InQuad, 0.5f, 0.25f},         {Ease::OutQuad, 0.5f, 0.75f},       {Ease::InOutQuad, 0.5f, 0.5f},
    {Ease::InOutQuad, 0.25f, 0.125f},    {Ease::InCubic, 0.5f, 0.125f},      {Ease::OutCubic, 0.5f, 0.875f},
    {Ease::InOutCubic, 0.5f, 0.5f},      {Ease::InOutCubic, 0.25f, 0.0625f}, {Ease::InQuart, 0.5f, 0.0625f},
    {Ease::OutQuart, 0.5f, 0.9375f},     {Ease::InOutQuart, 0.5f, 0.5f},     {Ease::InQuint, 0.5f, 0.03125f},
    {Ease::OutQuint, 0.5f, 0.96875f},    {Ease::InOutQuint, 0.5f, 0.5f},     {Ease::InExpo, 0.5f, 0.03125f},
    {Ease::OutExpo, 0.5f, 0.96875f},     {Ease::InOutExpo, 0.5f, 0.5f},      {Ease::InCirc, 0.5f, 0.1339746f},
    {Ease::OutCirc, 0.5f, 0.8660254f},   {Ease::InOutCirc, 0.5f, 0.5f},      {Ease::InBack, 0.5f, -0.0876975f},
    {Ease::OutBack, 0.5f, 1.0876975f},   {Ease::InOutBack, 0.5f, 0.5f},      {Ease::InElastic, 0.5f, -0.015625f},
    {Ease::OutElastic, 0.5f, 1.015625f}, {Ease::InOutElastic, 0.5f, 0.5f},   {Ease::InBounce, 0.5f, 0.234375f},
    {Ease::OutBounce, 0.5f, 0.765625f},  {Ease::InOutBounce, 0.5f, 0.5f},    {Ease::OutBounce, 0.2f, 0.3025f},
    {Ease::OutBounce, 0.9f, 0.988125f},
};

TEST(Easing, KnownPoints) {
  for (const Point& p : kPoints) {
    // OutBounce has several arcs, hence its extra points: at 0.2 the first arc gives 7.5625 * 0.04
    // = 0.3025, while 0.9 falls in a later one.
    EXPECT_NEAR(EaseValue(p.ease, p.at), p.value, 1e-5f) << Name(p.ease) << " at " << p.at;
  }
}

// Out is In mirrored, In-out is point-symmetric about the middle: a sign or
// branch slip in one of the three shows up here.
TEST(Easing, FamiliesMirrorEachOther) {
  for (int family = 0; family < 10; ++family) {
    // The casts need Linear at 0 and each family stored as In, Out, InOut in a row: family 0 is 1,
    // 2, 3 and family 9 is 28, 29, 30. Reordering the enum breaks this test.
    const Ease in = Ease(1 + family * 3);
    const Ease out = Ease(2 + family * 3);
    const Ease inOut = Ease(3 + family * 3);
    for (float t = 0.05f; t < 1.0f; t += 0.05f) {
      // For example OutQuad(0.25) = 1 - InQuad(0.75) = 1 - 0.5625 = 0.4375.
      EXPECT_NEAR(EaseValue(out, t), 1.0f - EaseValue(in, 1.0f - t), 2e-5f) << Name(out) << " at " << t;
      EXPECT_NEAR(EaseValue(inOut, t) + EaseValue(inOut, 1.0f - t), 1.0f, 2e-5f) << Name(inOut) << " at " << t;
    }
  }
}

TEST(Easing, OvershootGoesTheRightWay) {
  // Each extreme starts on the far side of the range, so the samples have to move it.
  float minInBack = 1.0f;
  float maxOutBack = 0.0f;
  float minInElastic = 1.0f;
  float maxOutElastic = 0.0f;
  for (float t = 0.01f; t < 1.0f; t += 0.01f) {
    minInBack = std::min(minInBack, EaseValue(Ease::InBack, t));
    maxOutBack = std::max(maxOutBack, EaseValue(Ease::OutBack, t));
    minInElastic = std::min(minInElastic, EaseValue(Ease::InElastic, t));
    maxOutElastic = std::max(maxOutElastic, EaseValue(Ease::OutElastic, t));
    // OutBounce falls back from the end between its arcs but must not pass it.
    EXPECT_GE(EaseValue(Ease::OutBounce, t), 0.0f);
    EXPECT_LE(EaseValue(Ease::OutBounce, t), 1.0f);
  }
  // Back with 1.70158 dips about 10 % below the start and rises as much above the end.
  EXPECT_NEAR(minInBack, -0.1f, 0.002f);
  // OutBack peaks near t = 0.58, the mirror of InBack's dip near 0.42. The tolerance leaves room
  // for the 0.01 sampling step.
  EXPECT_NEAR(maxOutBack, 1.1f, 0.002f);
  // Elastic swings much further than Back, to about 0.35 beyond the end, so a loose bound is
  // enough to prove the direction.
  EXPECT_LT(minInElastic, -0.1f);
  EXPECT_GT(maxOutElastic, 1.1f);
  // Elastic with period 0.3: the first peak of OutElastic comes at t = 0.075 + 0.075.
  EXPECT_NEAR(EaseValue(Ease::OutElastic, 0.15f), 1.0f + std::pow(2.0f, -1.5f), 1e-4f);
}

TEST(Easing, NamesRoundTripAndAcceptCommonSpellings) {
  for (Ease e : kAll) {
    Ease parsed = Ease::Linear;
    ASSERT_TRUE(engine::ParseEase(engine::EaseName(e), parsed)) << Name(e);
    EXPECT_EQ(parsed, e);
  }
  struct Spelling {
    const char* text;
    Ease ease;
  };
  // Together these need a parser that ignores case, hyphens, underscores and a leading "ease".
  const Spelling kSpellings[] = {
      {"outback", Ease::OutBack},
      {"easeInOutCubic", Ease::InOutCubic},
      {"ease-in-out-quad", Ease::InOutQuad},
      {"IN_QUAD", Ease::InQuad},
      {"linear", Ease::Linear},
  };
  for (const Spelling& s : kSpellings) {
    Ease parsed = Ease::Linear;
    EXPECT_TRUE(engine::ParseEase(s.text, parsed)) << s.text;
    EXPECT_EQ(parsed, s.ease) << s.text;
  }
  // Near misses: the bare prefix, a valid name with letters after it, a direction without a curve,
  // and a name longer than the valid ones.
  for (const char* bad : {"", "ease", "OutBackwards", "InOut", "a very long name that is not an ease at all"}) {
    // Starting from a value other than Linear exposes a parser that writes a default before it
    // fails.
    Ease parsed = Ease::OutBounce;
    EXPECT_FALSE(engine::ParseEase(bad, parsed)) << bad;
    EXPECT_EQ(parsed, Ease::OutBounce) << "unchanged on failure";
  }
}

}  // namespace
