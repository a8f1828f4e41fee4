// The level map under SDL's software renderer into a 540 x 960 offscreen target:
// the frame time while the map of 100 buttons scrolls (the content moves every
// frame, so every frame is really drawn), and the cost of going from the home
// screen to the map's first drawn frame (the scene change's fade itself lasts
// 0.5 s of game time each way; this is the work inside it: building the map
// from its data, laying it out and drawing it once), and a frame of the map and
// of the home screen at rest (only the shine turns, glows breathe and the
// avatar bobs: what an idle screen costs a frame, the interface's check that
// nothing else moved and its drawing included).
//
//   build/release/bench/map/bench_map
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/render/render_system.h"
#include "engine/render/screen.h"
#include "engine/render/sdl_painter.h"
#include "engine/storage/data_folder.h"
#include "engine/storage/preference_store.h"
#include "engine/storage/prefs.h"
#include "engine/ui/rect_transform.h"
#include "game/core/pref_keys.h"
#include "game/map/level_scene.h"
#include "game/map/map_scenes.h"

namespace {

namespace PrefKeys = Tessel::Game::Common::PrefKeys;

struct Game {
  Game() : painter(540, 960), render(&painter), world(std::make_unique<engine::ManualClock>(60)) {
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    engine::Screen::SetSize(540, 960);
    dataDir = std::filesystem::temp_directory_path() / ("tessel-bench-map-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dataDir);
    engine::DataFolder::Set(dataDir.string());
    Tessel::Game::Scenes::RegisterMapScenes();
    world.AddSystem(&render);
    // A player on level 30: stars behind, curtains ahead, no story.
    engine::Prefs::SetInt(PrefKeys::kNextLevel, 30);
    engine::Prefs::SetString(PrefKeys::kDateLastPlayed, "01/01/2100 00:00:00");
    for (int level = 1; level < 30; ++level) engine::Prefs::SetInt(PrefKeys::LevelStars(level), 1 + level % 3);
  }
  ~Game() {
    engine::PreferenceStore::CloseInstance();
    std::error_code ec;
    std::filesystem::remove_all(dataDir, ec);
  }
  Tessel::Game::Scenes::LevelScene* Map() const { return world.FindObjectOfType<Tessel::Game::Scenes::LevelScene>(); }

  std::filesystem::path dataDir;
  engine::OffscreenPainter painter;
  engine::RenderSystem render;
  engine::World world;
};

void BM_MapScrollFrame(benchmark::State& state) {
  Game game;
  game.world.LoadScene("LevelScene");
  for (int i = 0; i < 120; ++i) game.world.Step();  // rasterise every picture once, settle
  Tessel::Game::Scenes::LevelScene* map = game.Map();
  engine::RectTransform* content = map->scrollView.Get();
  map->scrollRect->vertical = false;  // the benchmark moves the map itself
  float y = -960.0f;
  float step = -24.0f;  // canvas units a frame: a brisk flick
  for (auto _ : state) {
    y += step;
    if (y < -8000.0f || y > -960.0f) step = -step;
    content->anchoredPosition.y = y;
    game.world.Step();
  }
  state.counters["buttons"] = 100;
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MapScrollFrame)->Unit(benchmark::kMillisecond);

// A frame at 30 frames a second, as the window's loop paces a screen at rest.
void AtRestFrame(benchmark::State& state, const char* scene) {
  Game game;
  static_cast<engine::ManualClock&>(game.world.Clock()).SetFramesPerSecond(30);
  game.world.LoadScene(scene);
  for (int i = 0; i < 150; ++i) game.world.Step();  // past the fade in, every picture rasterised
  for (auto _ : state) game.world.Step();
  state.counters["drawn"] = benchmark::Counter(double(game.painter.PlayedFrames()));
  state.counters["draw_calls"] = double(game.painter.DrawCalls());
}
void BM_MapAtRestFrame(benchmark::State& state) { AtRestFrame(state, "LevelScene"); }
void BM_HomeAtRestFrame(benchmark::State& state) { AtRestFrame(state, "HomeScene"); }
BENCHMARK(BM_MapAtRestFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HomeAtRestFrame)->Unit(benchmark::kMicrosecond);

void BM_HomeToFirstMapFrame(benchmark::State& state) {
  Game game;
  game.world.LoadScene("HomeScene");
  for (int i = 0; i < 30; ++i) game.world.Step();
  // Warm the picture cache as a player's earlier visits would.
  game.world.LoadScene("LevelScene");
  for (int i = 0; i < 30; ++i) game.world.Step();
  for (auto _ : state) {
    state.PauseTiming();
    game.world.LoadScene("HomeScene");
    for (int i = 0; i < 5; ++i) game.world.Step();
    state.ResumeTiming();
    game.world.LoadScene("LevelScene");
    game.world.Step();  // the load happens here, and the map's first frame is drawn
    benchmark::DoNotOptimize(game.Map());
  }
}
BENCHMARK(BM_HomeToFirstMapFrame)->Unit(benchmark::kMillisecond);

void BM_HomeToFirstMapFrameCold(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto game = std::make_unique<Game>();
    game->world.LoadScene("HomeScene");
    for (int i = 0; i < 5; ++i) game->world.Step();
    state.ResumeTiming();
    game->world.LoadScene("LevelScene");
    game->world.Step();
    benchmark::DoNotOptimize(game->Map());
    state.PauseTiming();
    game.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_HomeToFirstMapFrameCold)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);  // the first visit of a run: every picture rasterised

}  // namespace

BENCHMARK_MAIN();
