/*
 * Runs a ParticleSystem frame by frame in a headless world and checks the count, motion, look and
 * lifetime it reports. NewEffect builds the effect with a test's settings, and RunFrames or RunFor
 * then moves time on. Most tests run one frame first, so that the burst at time zero has been
 * emitted before they measure. The last test also adds a render system with an offscreen painter
 * and reads pixels back.
 */
#include <gtest/gtest.h>

#include "engine/anim/particle_system.h"
#include "engine/core/random.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "engine/render/screen.h"
#include "engine/render/sdl_painter.h"
#include "engine/testing/headless_world.h"

namespace {

using engine::Color;
using engine::ParticleSystem;
using engine::Vec2;

class ParticleTest : public ::testing::Test {
 protected:
  // An effect as a template builder would make it; playOnEnable starts it.
  ParticleSystem* NewEffect(void (*configure)(ParticleSystem&)) {
    // The scope stays open until the return, so the component is added and configured inside it.
    // The burst at time zero therefore already comes from the test's own settings.
    engine::World::BuildScope scope(hw.world());
    auto* fx = hw.world().CreateObject("fx")->AddComponent<ParticleSystem>();
    // Set before configure runs, so a test can override both. One that does not gets particles
    // that live one second and start at rest.
    fx->startLifetime = 1.0f;
    fx->startSpeed = 0.0f;
    configure(*fx);
    return fx;
  }

  engine::testing::HeadlessWorld hw;
};

TEST_F(ParticleTest, BurstsEmitTheirCountAtTheirTime) {
  ParticleSystem* fx = NewEffect([](ParticleSystem& p) {
    p.duration = 1.0f;
    p.bursts = {{0.0f, 12}, {0.5f, 5}};
  });
  hw.RunFrames(1);
  EXPECT_EQ(fx->ParticleCount(), 12);
  // About 0.45 s stays short of the second burst at 0.5 s, and the next 0.1 s crosses it: 12 + 5 =
  // 17. The one-second lifetime keeps the first burst alive throughout.
  hw.RunFor(0.45);
  EXPECT_EQ(fx->ParticleCount(), 12);
  hw.RunFor(0.1);
  EXPECT_EQ(fx->ParticleCount(), 17);
}

TEST_F(ParticleTest, FullArrayDropsParticlesAndNeverGrows) {
  ParticleSystem* fx = NewEffect([](ParticleSystem& p) {
    p.maxParticles = 20;
    p.bursts = {{0.0f, 50}};
    p.rateOverTime = 200.0f;
    p.looping = true;
    p.startLifetime = {0.1f, 0.4f};
  });
  // Read before the first frame, so growth during the oversized burst would show as well.
  const int capacity = fx->Capacity();
  EXPECT_EQ(capacity, 20);
  hw.RunFrames(1);
  EXPECT_EQ(fx->ParticleCount(), 20);
  // At 200 particles per second living 0.1 to 0.4 s, 20 to 80 would be alive without the cap, so
  // the array keeps refilling as old ones die.
  for (int i = 0; i < 300; ++i) {
    hw.RunFrames(1);
    ASSERT_LE(fx->ParticleCount(), 20);
    ASSERT_EQ(fx->Capacity(), capacity);
  }
  EXPECT_TRUE(fx->IsAlive()) << "a loop keeps going";
}

TEST_F(ParticleTest, LifetimeEndsAndTheEffectIsNoLongerAlive) {
  ParticleSystem* fx = NewEffect([](ParticleSystem& p) {
    p.duration = 0.1f;
    p.startLifetime = 0.5f;
    p.bursts = {{0.0f, 10}};
  });
  hw.RunFrames(1);
  hw.RunFor(0.45);
  EXPECT_EQ(fx->ParticleCount(), 10);
  EXPECT_FALSE(fx->IsEmitting()) << "its 0.1 s cycle is over";
  EXPECT_TRUE(fx->IsAlive()) << "particles still fly";
  // The age is now about 0.55 s, past the 0.5 s lifetime. IsAlive turns false only when emission
  // is over and no particle is left.
  hw.RunFor(0.1);
  EXPECT_EQ(fx->ParticleCount(), 0);
  EXPECT_FALSE(fx->IsAlive());
}

TEST_F(ParticleTest, GravityPullsDownAndSpeedFollowsTheCone) {
  ParticleSystem* fx = NewEffect([](ParticleSystem& p) {
    p.bursts = {{0.0f, 8}};
    p.startSpeed = 2.0f;
    p.direction = 0.0f;  // to the right
    p.spread = 0.0f;
    p.gravity = {0.0f, -10.0f};
  });
  // Moved before the first frame, so the burst starts at (1, 1). After 0.5 s x is 1 + 2 * 0.5 = 2,
  // the vertical speed is -10 * 0.5 = -5, and the fall is about 1.25 units.
  fx->Object().SetPosition({1.0f, 1.0f});
  hw.RunFrames(1);
  hw.RunFor(0.5);
  ASSERT_EQ(fx->ParticleCount(), 8);
  for (const engine::Particle& p : fx->Particles()) {
    EXPECT_NEAR(p.velocity.x, 2.0f, 1e-4f);
    EXPECT_NEAR(p.velocity.y, -5.0f, 0.1f);
    EXPECT_NEAR(p.position.x, 2.0f, 0.05f);
    EXPECT_LT(p.position.y, 1.0f - 1.0f);  // ~ -0.25 g t² below where it started
  }
}

TEST_F(ParticleTest, RateEmitsOverTheCycleAndStopEndsIt) {
  ParticleSystem* fx = NewEffect([](ParticleSystem& p) {
    // Room for 500 and a 10 s lifetime mean that neither the cap nor old age lowers the count, so
    // it equals the number emitted.
    p.maxParticles = 500;
    p.rateOverTime = 60.0f;
    p.looping = true;
    p.startLifetime = 10.0f;
  });
  hw.RunFrames(1);
  hw.RunFor(1.0);
  EXPECT_NEAR(fx->ParticleCount(), 60, 1);
  fx->Stop();
  const int count = fx->ParticleCount();
  hw.RunFor(0.5);
  EXPECT_EQ(fx->ParticleCount(), count) << "stopped: no new particles";
  // A plain Stop leaves living particles to finish; passing true removes them at once.
  fx->Stop(true);
  EXPECT_FALSE(fx->IsAlive());
}

TEST_F(ParticleTest, ColourAndSizeChangeOverLife) {
  ParticleSystem* fx = NewEffect([](ParticleSystem& p) {
    p.bursts = {{0.0f, 1}};
    p.startColor = Color(1.0f, 0.5f, 0.0f, 1.0f);
    p.startSize = 0.4f;
    p.colorOverLife = {{0.0f, Color::White()}, {1.0f, Color::White().WithAlpha(0.0f)}};
    p.sizeOverLife = {{0.0f, 1.0f}, {0.5f, 2.0f}, {1.0f, 0.0f}};
  });
  hw.RunFrames(1);
  // Half of the one-second life: alpha is midway between 1 and 0, and the size is 0.4 * 2 = 0.8.
  // Green can be compared tightly because both colour keys are white, so age does not affect it.
  hw.RunFor(0.5);
  ASSERT_EQ(fx->ParticleCount(), 1);
  const engine::Particle& p = fx->Particles()[0];
  const Color c = fx->ColorOf(p);
  EXPECT_NEAR(c.a, 0.5f, 0.02f);
  EXPECT_FLOAT_EQ(c.g, 0.5f);
  EXPECT_NEAR(fx->SizeOf(p), 0.8f, 0.02f);
}

TEST_F(ParticleTest, PooledEffectStartsOverAndLeavesTheGameRandomAlone) {
  ParticleSystem* fx = NewEffect([](ParticleSystem& p) {
    p.bursts = {{0.0f, 6}};
    p.startSpeed = {1.0f, 3.0f};
    p.startLifetime = {0.5f, 1.5f};
  });
  // A copy in the same state as the global generator. Their next values agree only if the ten
  // frames drew nothing, although the speed and lifetime ranges need random numbers.
  engine::Rng before = engine::Random::Global();
  hw.RunFrames(10);
  EXPECT_EQ(before.NextU64(), engine::Random::Global().NextU64()) << "the global generator was not drawn from";

  fx->Object().SetActive(false);
  EXPECT_EQ(fx->ParticleCount(), 0) << "returned to its pool: cleared";
  EXPECT_FALSE(fx->IsAlive());
  fx->Object().SetActive(true);
  EXPECT_TRUE(fx->IsAlive());
  hw.RunFrames(1);
  EXPECT_EQ(fx->ParticleCount(), 6) << "taken again: the burst plays again";
}

TEST_F(ParticleTest, LocalSpaceParticlesFollowTheirObject) {
  ParticleSystem* fx = NewEffect([](ParticleSystem& p) {
    p.bursts = {{0.0f, 1}};
    p.worldSpace = false;
  });
  hw.RunFrames(1);
  fx->Object().SetPosition({5.0f, 0.0f});
  // No frame runs after the move, so the object's position must be applied when the world position
  // is read.
  EXPECT_NEAR(fx->WorldPositionOf(fx->Particles()[0]).x, 5.0f, 1e-5f);
}

TEST_F(ParticleTest, DrawsItsParticlesInTheWorldPass) {
  engine::OffscreenPainter painter(64, 64);
  ASSERT_TRUE(painter.Ok());
  engine::RenderSystem render(&painter);
  hw.world().AddSystem(&render);
  auto* camObj = hw.world().CreateObject("camera");
  camObj->SetTag("MainCamera");
  camObj->AddComponent<engine::Camera>()->orthographicSize = 1.0f;  // 32 px per unit

  ParticleSystem* fx = NewEffect([](ParticleSystem& p) {
    // At 32 px per unit the square covers about pixels 24 to 40 around the centre, so (32, 32)
    // lies inside it and (2, 2) well outside.
    p.bursts = {{0.0f, 1}};
    p.startSize = 0.5f;  // 16 px square, no sprite
    p.startColor = Color(1.0f, 0.0f, 0.0f, 1.0f);
  });
  hw.RunFrames(2);
  const Color centre = painter.PixelAt(32, 32);
  EXPECT_GT(centre.r, 0.9f);
  EXPECT_LT(centre.g, 0.1f);
  const Color corner = painter.PixelAt(2, 2);
  EXPECT_LT(corner.r, 0.5f) << "only the particle is red";
  EXPECT_GE(render.RenderersDrawn(), 1);

  fx->Stop(true);
  hw.RunFrames(1);
  EXPECT_LT(painter.PixelAt(32, 32).r, 0.5f);
  // The render system and painter are locals, while the world is a fixture member that outlives
  // them, so the system must be taken out before they are destroyed.
  hw.world().RemoveSystem(&render);
}

}  // namespace
