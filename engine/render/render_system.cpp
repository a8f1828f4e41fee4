/*
 * Draws a world through one painter and stores each renderer's draw order key on its object.
 * Render collects the world's enabled renderers with their keys, draws them sorted, sets aside
 * those drawn with the interface, then runs the overlay passes, which can pull the set-aside ones
 * in between through DrawInterfaceSprites. A camera pointer that is set only during Render marks
 * when such calls have an effect. EndFrame then finishes the painter's frame, at most once per
 * Render.
 */
#include "engine/render/render_system.h"

#include <algorithm>

#include "engine/core/object.h"
#include "engine/render/camera.h"
#include "engine/render/painter.h"
#include "engine/render/render_registry.h"
#include "engine/render/screen.h"
#include "engine/render/sorting.h"
#include "engine/render/sprite_mask.h"

namespace engine {

namespace render_detail {
std::vector<SortedRenderer*>& LiveRenderers() {
  static std::vector<SortedRenderer*> list;
  return list;
}
}  // namespace render_detail

namespace {
std::vector<RenderSystem*>& Systems() {
  static std::vector<RenderSystem*> list;
  return list;
}
}  // namespace

RenderSystem::RenderSystem(Painter* painter) : painter_(painter) {
  Systems().push_back(this);
  queue_.reserve(1024);
  SyncScreen();
}

RenderSystem::~RenderSystem() { std::erase(Systems(), this); }

RenderSystem* RenderSystem::Current() { return Systems().empty() ? nullptr : Systems().back(); }

// Compares addresses without reading through the pointer, so a pointer to a destroyed system may
// be passed.
bool RenderSystem::Exists(const RenderSystem* system) {
  return system && std::find(Systems().begin(), Systems().end(), system) != Systems().end();
}

void RenderSystem::SetPainter(Painter* painter) {
  painter_ = painter;
  // The new painter has not begun a frame, so EndFrame must do nothing until the next Render.
  framePending_ = false;
  SyncScreen();
}

RenderSystem::OverlayId RenderSystem::AddOverlay(int order, std::function<void(Painter&)> draw) {
  const OverlayId id = nextOverlay_++;
  overlays_.emplace(id, Overlay{order, std::move(draw), false});
  return id;
}

void RenderSystem::RemoveOverlay(OverlayId id) {
  auto it = overlays_.find(id);
  if (it == overlays_.end()) return;
  // A pass may remove itself while it runs: erase it once the passes are done.
  if (drawingOverlays_)
    it->second.removed = true;
  else
    overlays_.erase(it);
}

void RenderSystem::SyncScreen() {
  if (!painter_ || !syncScreenSize) return;
  const Vec2 s = painter_->OutputSize();
  if (s.x >= 1.0f && s.y >= 1.0f && (int(s.x) != Screen::Width() || int(s.y) != Screen::Height())) {
    Screen::SetSize(int(s.x), int(s.y));
  }
}

void RenderSystem::EarlyUpdate(World&) { SyncScreen(); }

void RenderSystem::Render(World& world) {
  // Sort keys first: physics picks by them even when nothing is drawn.
  queue_.clear();
  for (SortedRenderer* r : render_detail::LiveRenderers()) {
    if (r->world_ != &world) continue;
    const std::int64_t key = r->SortKey();
    r->Object().drawOrderKey = key;
    queue_.emplace_back(key, r);
  }
  drawn_ = 0;
  interface_.clear();
  interfaceDrawn_ = 0;
  frameCamera_ = nullptr;
  if (!painter_) return;

  painter_->MakeCurrent();
  painter_->BeginFrame();
  framePending_ = true;
  // BeginFrame may pick up a new output size, and the camera conversions used below read Screen.
  SyncScreen();
  Camera* camera = Camera::Main();
  painter_->Clear(camera ? camera->backgroundColor : Color::Black());

  if (camera) {
    // Usually still sorted from the last frame.
    const auto byKey = [](const auto& a, const auto& b) { return a.first < b.first; };
    if (!std::is_sorted(queue_.begin(), queue_.end(), byKey)) std::sort(queue_.begin(), queue_.end(), byKey);
    for (const auto& [key, r] : queue_) {
      if (r->DrawnWithInterface()) {
        // Ordered by sortingOrder first: that is what places them among canvases.
        const std::int64_t order = std::int64_t(std::clamp(r->sortingOrder, -32768, 32767) + 32768);
        // The shift to 0..65535 keeps the packed value positive: order 0 becomes 32768 << 47,
        // which is 2^62, and order -1 sorts just below it. The low 47 bits of the key settle equal
        // orders.
        interface_.emplace_back((order << 47) | (key & ((std::int64_t(1) << 47) - 1)), r);
        continue;
      }
      DrawOne(*r, *camera);
    }
    std::sort(interface_.begin(), interface_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    frameCamera_ = camera;
  }

  // A snapshot, so passes may add or remove passes while drawing.
  overlayOrder_.clear();
  // The order sits in the high half and the id in the low half, so of two passes at order 100, id
  // 3 runs before id 7.
  for (const auto& [id, o] : overlays_) overlayOrder_.emplace_back((std::int64_t(o.order) << 32) | id, id);
  std::sort(overlayOrder_.begin(), overlayOrder_.end());
  const std::size_t count = overlayOrder_.size();
  drawingOverlays_ = true;
  for (std::size_t i = 0; i < count; ++i) {
    auto it = overlays_.find(overlayOrder_[i].second);
    // A pass removed by an earlier one in this loop is only marked, so it has to be skipped here.
    if (it == overlays_.end() || it->second.removed || !it->second.draw) continue;
    it->second.draw(*painter_);
  }
  drawingOverlays_ = false;
  std::erase_if(overlays_, [](const auto& kv) { return kv.second.removed; });
  // Must run before frameCamera_ is reset, since it returns at once without a camera.
  DrawInterfaceSprites(*painter_, std::nullopt);
  frameCamera_ = nullptr;
}

void RenderSystem::DrawOne(SortedRenderer& r, const Camera& camera) {
  if (r.maskInteraction == SpriteMaskInteraction::VisibleInsideMask) {
    SpriteMask* mask = SpriteMask::For(r);
    // With no mask there is no inside to show, so the renderer is skipped and not counted as
    // drawn.
    if (!mask) return;
    painter_->PushClip(camera.WorldToScreenRect(mask->WorldRect()));
    r.Draw(*painter_, camera);
    painter_->PopClip();
  } else {
    r.Draw(*painter_, camera);
  }
  ++drawn_;
}

void RenderSystem::DrawInterfaceSprites(Painter& painter, std::optional<int> belowOrder) {
  if (!frameCamera_ || &painter != painter_) return;
  while (interfaceDrawn_ < interface_.size()) {
    SortedRenderer* r = interface_[interfaceDrawn_].second;
    // The list is sorted by clamped sortingOrder, so the first one at or above the limit ends the
    // run. With orders 1, 5 and 9, a limit of 5 draws 1, and a later call without a limit draws 5
    // and 9.
    if (belowOrder && r->sortingOrder >= *belowOrder) break;
    ++interfaceDrawn_;
    DrawOne(*r, *frameCamera_);
  }
}

void RenderSystem::EndFrame(World&) {
  if (painter_ && framePending_) painter_->EndFrame();
  framePending_ = false;
}

}  // namespace engine
