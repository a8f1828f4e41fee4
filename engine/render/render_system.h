// RenderSystem: draws a world each frame through one Painter.
//
// Order: the main camera's background, every enabled SortedRenderer (sprites,
// world texts, particles) by (layer order, sortingOrder, creation order), then
// the overlay passes by their order (the UI draws its canvases in one, with the
// renderers of layers drawn with the interface between them; whatever of those
// no pass drew is drawn after the last pass). The
// frame is shown in EndFrame, so a system whose Render runs after this one may
// still draw into Painter::Current().
//
//   RenderSystem render(&painter);          // painter outlives the system
//   world.AddSystem(&render);
//   int id = render.AddOverlay(100, [](Painter& p) { ... });
//
// With no painter (a headless run that draws nothing) it still keeps the draw
// order keys that physics queries use. The system does not own the painter.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "engine/core/world.h"

namespace engine {

class Camera;
class Painter;
class SortedRenderer;

class RenderSystem final : public WorldSystem {
 public:
  explicit RenderSystem(Painter* painter);
  ~RenderSystem() override;
  RenderSystem(const RenderSystem&) = delete;
  RenderSystem& operator=(const RenderSystem&) = delete;

  // The newest render system alive; nullptr when none.
  [[nodiscard]] static RenderSystem* Current();
  // Whether this pointer is a render system that still exists.
  [[nodiscard]] static bool Exists(const RenderSystem* system);

  void SetPainter(Painter* painter);
  [[nodiscard]] Painter* GetPainter() const { return painter_; }

  using OverlayId = int;
  // Draw passes over the world, ascending order (ties: first added first).
  // Passes may add or remove passes while drawing; changes apply next frame.
  OverlayId AddOverlay(int order, std::function<void(Painter&)> draw);
  void RemoveOverlay(OverlayId id);

  // Keeps Screen's size equal to the painter's output (default on).
  bool syncScreenSize = true;

  void EarlyUpdate(World& world) override;
  void Render(World& world) override;
  void EndFrame(World& world) override;

  // Renderers drawn in the last frame (after culling by the pass, not the painter).
  [[nodiscard]] int RenderersDrawn() const { return drawn_; }

  // For the UI pass: draws this frame's not yet drawn renderers of layers drawn
  // with the interface whose sortingOrder is below `belowOrder` (all: nullopt).
  void DrawInterfaceSprites(Painter& painter, std::optional<int> belowOrder);

 private:
  void SyncScreen();
  void DrawOne(SortedRenderer& r, const Camera& camera);

  struct Overlay {
    int order;
    std::function<void(Painter&)> draw;
    bool removed;
  };
  Painter* painter_;
  std::map<OverlayId, Overlay> overlays_;
  std::vector<std::pair<std::int64_t, OverlayId>> overlayOrder_;
  std::vector<std::pair<std::int64_t, SortedRenderer*>> queue_;
  // Layers drawn with the interface: by (sortingOrder, key), and how far drawn.
  std::vector<std::pair<std::int64_t, SortedRenderer*>> interface_;
  std::size_t interfaceDrawn_ = 0;
  const Camera* frameCamera_ = nullptr;
  OverlayId nextOverlay_ = 1;
  int drawn_ = 0;
  bool framePending_ = false;
  bool drawingOverlays_ = false;
};

}  // namespace engine
