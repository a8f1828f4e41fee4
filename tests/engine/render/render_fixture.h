// A headless world drawing into an offscreen surface through the real render
// system, with a camera at the origin; helpers to read and compare pixels.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "engine/render/screen.h"
#include "engine/render/sdl_painter.h"
#include "engine/render/sprite_renderer.h"
#include "engine/testing/headless_world.h"

namespace render_test {

// Lets tests place sprites in world units, run a frame and read back the pixels drawn. The fixture
// joins a world, an offscreen painter and a render system, and its camera turns world points into
// pixels for PixelAtWorld. Changes to objects show once a frame has run.
inline std::string Hex(engine::Color c) {
  char buf[16];
  // Adding 0.5 rounds to the nearest step: a channel of 0.5 becomes 128, printed as 80. Alpha is
  // left out.
  std::snprintf(buf, sizeof buf, "#%02X%02X%02X", int(c.r * 255 + 0.5f), int(c.g * 255 + 0.5f), int(c.b * 255 + 0.5f));
  return buf;
}

// Per-channel distance in 0..255 steps.
inline int ChannelDistance(engine::Color a, engine::Color b) {
  auto d = [](float x, float y) { return int(std::abs(x - y) * 255.0f + 0.5f); };
  // The worst channel decides: differences of 10, 3 and 0 give 10. Alpha is not compared.
  return std::max({d(a.r, b.r), d(a.g, b.g), d(a.b, b.b)});
}

class RenderFixture : public ::testing::Test {
 protected:
  // 540 x 960 with orthographic size 5: 96 pixels per world unit, the origin at
  // pixel (270, 480).
  explicit RenderFixture(int width = 540, int height = 960) : painter(width, height) {
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    render = std::make_unique<engine::RenderSystem>(&painter);
    world().AddSystem(render.get());
    engine::SceneObject* cam = world().CreateObject("Main Camera");
    cam->SetTag("MainCamera");
    camera = cam->AddComponent<engine::Camera>();
    camera->orthographicSize = 5.0f;
    camera->backgroundColor = engine::Color::Black();
  }
  // `render` is freed before `hw`, so it has to leave the world first.
  ~RenderFixture() override { world().RemoveSystem(render.get()); }

  engine::World& world() { return hw.world(); }

  engine::SpriteRenderer* AddSprite(std::string art, engine::Vec2 at, engine::Vec2 size = {},
                                    engine::SceneObject* parent = nullptr) {
    // The name is taken from `art` here, before the move below empties it.
    engine::SceneObject* o = world().CreateObject(art.empty() ? "Solid" : art, parent);
    o->SetPosition(at);
    auto* r = o->AddComponent<engine::SpriteRenderer>();
    r->sprite = std::move(art);
    r->size = size;
    return r;
  }
  // An empty sprite name makes the renderer fill its rectangle with the plain colour.
  engine::SpriteRenderer* AddSolid(engine::Color c, engine::Vec2 at, engine::Vec2 size, int order = 0) {
    auto* r = AddSprite("", at, size);
    r->color = c;
    r->sortingOrder = order;
    return r;
  }

  engine::Color PixelAtWorld(engine::Vec2 w) {
    // World y goes up and screen y down, so at the default size {0, 1} reads pixel (270, 384). The
    // casts drop the fraction.
    const engine::Vec2 s = camera->WorldToScreen(w);
    return painter.PixelAt(int(s.x), int(s.y));
  }

  engine::testing::HeadlessWorld hw;
  engine::OffscreenPainter painter;
  std::unique_ptr<engine::RenderSystem> render;
  engine::Camera* camera = nullptr;
};

}  // namespace render_test
