/*
 * Keeps world-space objects aligned with rectangles of the UI layout. WorldRectOf turns a laid-out
 * screen rectangle into a world centre and size, and PlaceInWorld moves an object there.
 * WindowFollower decides when its Place has to run again by comparing snapshots of camera, screen
 * and layout. OverlayParticles places itself at its anchor in LateUpdate without such a check, and
 * has its particles drawn by a pass registered with the render system.
 */
#include "game/slotmachine/reel_window.h"

#include "engine/anim/particle_system.h"
#include "engine/core/object.h"
#include "engine/render/camera.h"
#include "engine/render/painter.h"
#include "engine/render/render_system.h"
#include "engine/render/sprite_mask.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"

namespace SlotMachine {

namespace {

// The world point under a rectangle's centre and its world size.
bool WorldRectOf(engine::RectTransform& rect, const engine::Camera& camera, engine::Vec2& centre, engine::Vec2& size) {
  // Applies pending layout first, so the rectangle is current. At 100 pixels per unit, one 200
  // pixels wide becomes 2 units wide.
  const engine::Rect screen = rect.ApplyLayoutAndGetScreenRect();
  const float ppu = camera.PixelsPerUnit();
  // Guards the divisions below; centre and size are left untouched, so callers must check the
  // result.
  if (ppu <= 0.0f) return false;
  centre = camera.ScreenToWorld({screen.x + screen.width * 0.5f, screen.y + screen.height * 0.5f});
  size = {screen.width / ppu, screen.height / ppu};
  return true;
}

// World position and a uniform world scale, whatever the parents' transforms.
void PlaceInWorld(engine::SceneObject& object, engine::Vec2 position, float worldScale) {
  object.SetPosition(position);
  const engine::SceneObject* parent = object.Parent();
  const engine::Vec2 ps = parent != nullptr ? parent->LossyScale() : engine::Vec2{1.0f, 1.0f};
  // Divides out the parent's scale: under a parent scaled by 2, a world scale of 3 needs a local
  // 1.5. A zero parent scale cannot be divided out, so worldScale is used as it is.
  object.SetLocalScale({ps.x != 0.0f ? worldScale / ps.x : worldScale, ps.y != 0.0f ? worldScale / ps.y : worldScale});
  object.SetRotation(0.0f);
}

}  // namespace

WindowFollower::Seen WindowFollower::Now() {
  Seen seen;
  if (const engine::Camera* camera = engine::Camera::Main()) {
    seen.camera = camera->Object().Position();
    seen.cameraSize = camera->orthographicSize;
  }
  seen.screen = engine::Canvas::ScreenSize();
  if (const engine::World* world = engine::World::CurrentOrNull()) {
    if (const engine::UiSystem* ui = engine::UiSystem::For(*world)) seen.layouts = ui->LayoutCount();
  }
  return seen;
}

void WindowFollower::Follow() {
  // Taken before Place, so a change that placing itself causes in these values shows as a
  // difference on the next LateUpdate.
  seen_ = Now();
  Place();
}

void WindowFollower::LateUpdate() {
  // While resting_ is set, a move of the window that changes none of the values in Now() is not
  // followed; with it unset, placing runs every time.
  if (resting_ && Now() == seen_) return;
  Follow();
}

void ReelWindow::Place() {
  engine::RectTransform* rect = window.Get();
  const engine::Camera* camera = engine::Camera::Main();
  if (rect == nullptr || camera == nullptr || localHeight <= 0.0f) return;
  engine::Vec2 centre;
  engine::Vec2 size;
  if (!WorldRectOf(*rect, *camera, centre, size) || size.y <= 0.0f) return;
  // Makes localHeight local units fill the window's height. A window of 6 by 3 world units with
  // localHeight 12 gives scale 0.25 and a local size of 24 by 12.
  const float scale = size.y / localHeight;
  PlaceInWorld(Object(), centre, scale);
  const engine::Vec2 local{size.x / scale, localHeight};
  if (engine::SpriteMask* m = mask.Get()) m->size = local;
  if (engine::SpriteRenderer* b = backdrop.Get()) b->size = local;
}

void RectSprite::Place() {
  engine::RectTransform* r = rect.Get();
  engine::SpriteRenderer* s = sprite.Get();
  const engine::Camera* camera = engine::Camera::Main();
  if (r == nullptr || s == nullptr || camera == nullptr) return;
  engine::Vec2 centre;
  engine::Vec2 size;
  if (!WorldRectOf(*r, *camera, centre, size)) return;
  // With a world scale of 1, the size in world units can be given to the sprite unchanged.
  PlaceInWorld(Object(), centre, 1.0f);
  s->size = size;
}

void OverlayParticles::OnEnable() { Attach(); }

void OverlayParticles::Attach() {
  // Called again from LateUpdate, so this keeps the pass from being added twice.
  if (render_ != nullptr) return;
  render_ = engine::RenderSystem::Current();
  if (render_ == nullptr) return;
  engine::Ref<engine::ParticleSystem> ref = particles;
  // The pass holds its own Ref instead of this, and looks up the particle system at each draw, so
  // a missing or disabled one is simply not drawn.
  overlay_ = render_->AddOverlay(kOverlayOrder, [ref](engine::Painter& painter) {
    engine::ParticleSystem* system = ref.Get();
    const engine::Camera* camera = engine::Camera::Main();
    if (system != nullptr && camera != nullptr && system->IsActiveAndEnabled()) system->Draw(painter, *camera);
  });
}

void OverlayParticles::OnDisable() {
  // Only the render system that took the pass, and only while it still exists.
  if (render_ != nullptr && engine::RenderSystem::Current() == render_) render_->RemoveOverlay(overlay_);
  // Forgetting the render system lets the next OnEnable attach again.
  render_ = nullptr;
  overlay_ = 0;
}

void OverlayParticles::LateUpdate() {
  Attach();  // a render system made after the slot machine
  engine::RectTransform* rect = anchor.Get();
  const engine::Camera* camera = engine::Camera::Main();
  if (rect == nullptr || camera == nullptr) return;
  engine::Vec2 centre;
  engine::Vec2 size;
  if (WorldRectOf(*rect, *camera, centre, size)) PlaceInWorld(Object(), centre, 1.0f);
}

}  // namespace SlotMachine
