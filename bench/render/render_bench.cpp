// Frame time of the sorted sprite pass drawn by SDL's software renderer into a
// 540 x 960 offscreen target: 300 sprites (a busy in-level moment: board cells,
// tiles, a few spinning and fading effects) and 2,000. Every frame moves the
// sprites a little, so it is really drawn, not skipped as unchanged. The idle
// case shows what an unchanged frame costs; the still screen what a frame
// costs that redraws only the small parts around a few moving pictures.
//
//   build/release/bench/render/bench_render
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "engine/render/sdl_painter.h"
#include "engine/render/sprite_renderer.h"

namespace {

const char* const kArt[] = {"art/tiles/candy_red.svg",     "art/tiles/candy_blue.svg",   "art/tiles/candy_green.svg",
                            "art/tiles/candy_yellow.svg",  "art/tiles/candy_purple.svg", "art/tiles/candy_orange.svg",
                            "art/tiles/striped_h_red.svg", "art/tiles/wrapped_blue.svg", "art/tiles/honey.svg"};

struct Scene {
  explicit Scene(int sprites) : painter(540, 960), render(&painter), world(std::make_unique<engine::ManualClock>(60)) {
    world.AddSystem(&render);
    auto* cam = world.CreateObject("Camera");
    cam->AddComponent<engine::Camera>()->orthographicSize = 5.0f;  // 96 pixels a unit
    // A 9 x 9 board's worth of cells and tiles per layer of the grid, then effects.
    for (int i = 0; i < sprites; ++i) {
      auto* o = world.CreateObject("s");
      const int cell = i % 81, layer = i / 81;
      o->SetPosition({-2.4f + float(cell % 9) * 0.6f, -2.4f + float(cell / 9) * 0.6f + float(layer % 3) * 0.05f});
      auto* r = o->AddComponent<engine::SpriteRenderer>();
      if (layer == 0) {
        r->sprite = (cell + cell / 9) % 2 ? "art/board/cell_dark.svg" : "art/board/cell_light.svg";
        r->size = {0.6f, 0.6f};
      } else {
        r->sprite = kArt[i % 9];
        r->size = {0.55f, 0.55f};
        r->sortingOrder = layer;
        if (i % 10 == 0) o->SetLocalRotation(float(i % 360));     // spinning effects
        if (i % 5 == 0) r->color = engine::Color(1, 1, 1, 0.7f);  // fading ones
      }
      objects.push_back(o);
    }
    for (int i = 0; i < 10; ++i) world.Step();  // rasterise and settle
  }
  void Wiggle(int frame) {
    const float d = (frame % 2 ? 0.01f : -0.01f);
    for (std::size_t i = 1; i < objects.size(); i += 2) {
      engine::Vec2 p = objects[i]->LocalPosition();
      objects[i]->SetLocalPosition({p.x + d, p.y});
    }
  }
  engine::OffscreenPainter painter;
  engine::RenderSystem render;
  engine::World world;
  std::vector<engine::SceneObject*> objects;
};

void BM_DrawSprites(benchmark::State& state) {
  ::setenv("SDL_VIDEODRIVER", "dummy", 1);
  Scene scene(int(state.range(0)));
  int frame = 0;
  for (auto _ : state) {
    scene.Wiggle(frame++);
    scene.world.Step();
  }
  state.counters["drawn"] = double(scene.painter.DrawCalls() ? scene.render.RenderersDrawn() : 0);
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DrawSprites)->Arg(300)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_IdleFrame(benchmark::State& state) {
  ::setenv("SDL_VIDEODRIVER", "dummy", 1);
  Scene scene(int(state.range(0)));
  for (auto _ : state) scene.world.Step();  // nothing moves: recorded, compared, not drawn
  state.counters["played"] = double(scene.painter.LastFramePlayed());
}
BENCHMARK(BM_IdleFrame)->Arg(300)->Unit(benchmark::kMicrosecond);

// A still screen with a few small things moving, as the home screen and the
// map show while nobody touches them: a background and a glow over it, a
// panel, and four candies at the edges bobbing and tilting. Each frame redraws
// only the parts around the candies; this is what such a frame costs.
struct StillScreen {
  StillScreen() : painter(540, 960), render(&painter), world(std::make_unique<engine::ManualClock>(30)) {
    world.AddSystem(&render);
    auto* cam = world.CreateObject("Camera");
    cam->AddComponent<engine::Camera>()->orthographicSize = 5.0f;  // 96 pixels a unit
    Add("art/map/background_3.svg", {0.0f, 0.0f}, {5.9f, 10.3f}, 0);
    Add("art/map/shine.svg", {0.0f, 2.6f}, {4.7f, 4.7f}, 1)->color.a = 0.7f;
    Add("art/ui/panel.svg", {0.0f, -0.8f}, {5.1f, 6.8f}, 2);
    const engine::Vec2 at[] = {{-2.3f, 3.8f}, {2.3f, 3.8f}, {-2.3f, 2.2f}, {2.3f, 2.2f}};
    const char* art[] = {"art/tiles/candy_red.svg", "art/tiles/wrapped_blue.svg", "art/tiles/cherry.svg",
                         "art/tiles/color_bomb.svg"};
    for (int i = 0; i < 4; ++i) candies.push_back(Add(art[i], at[i], {0.75f, 0.75f}, 3));
    for (int i = 0; i < 40; ++i) Step();  // rasterise, make the copies and settle
  }
  engine::SpriteRenderer* Add(const char* art, engine::Vec2 at, engine::Vec2 size, int order) {
    auto* o = world.CreateObject(art);
    o->SetPosition(at);
    auto* r = o->AddComponent<engine::SpriteRenderer>();
    r->sprite = art;
    r->size = size;
    r->sortingOrder = order;
    return r;
  }
  void Step() {
    const float t = float(frame++) / 30.0f;
    for (std::size_t i = 0; i < candies.size(); ++i) {
      engine::SceneObject& o = candies[i]->Object();
      const float phase = t * 2.0f + float(i);
      o.SetLocalPosition({o.LocalPosition().x, (i < 2 ? 3.8f : 2.2f) + 0.08f * std::sin(phase)});
      o.SetLocalRotation(6.0f * std::sin(phase * 0.7f));
    }
    world.Step();
  }
  engine::OffscreenPainter painter;
  engine::RenderSystem render;
  engine::World world;
  std::vector<engine::SpriteRenderer*> candies;
  int frame = 0;
};

void BM_StillScreenFrame(benchmark::State& state) {
  ::setenv("SDL_VIDEODRIVER", "dummy", 1);
  StillScreen screen;
  const std::int64_t drawn = screen.painter.PixelsDrawn(), played = screen.painter.PlayedFrames();
  for (auto _ : state) screen.Step();
  const double frames = double(std::max<std::int64_t>(1, screen.painter.PlayedFrames() - played));
  state.counters["screen%"] = 100.0 * double(screen.painter.PixelsDrawn() - drawn) / frames / (540.0 * 960.0);
  state.counters["partial"] = double(screen.painter.PartialFrames());
  state.counters["kept"] = double(screen.painter.BackdropCommands());
}
BENCHMARK(BM_StillScreenFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
