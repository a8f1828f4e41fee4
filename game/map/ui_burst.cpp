/*
 * Throws small images outwards from the object's centre while they turn, shrink and fade. Play
 * draws a random target and spin for each piece, Update advances the clock, and Apply poses the
 * pieces for that moment until Hide switches them off.
 */
#include "game/map/ui_burst.h"

#include <cmath>

#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/core/tween.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"

namespace Tessel::Game::UI {

// Runs when Play finds no pieces, and they are then reused, so later changes to count, size or
// sprite do not reach them. A negative count reserves nothing.
void UiBurst::MakePieces() {
  pieces_.reserve(std::size_t(count > 0 ? count : 0));
  for (int i = 0; i < count; ++i) {
    engine::RectTransform* rt = engine::CreateUiObject("Piece", &Object());
    rt->sizeDelta = {size, size};
    auto* image = rt->Object().AddComponent<engine::Image>();
    image->sprite = sprite;
    image->raycastTarget = false;
    image->preserveAspect = true;
    rt->Object().SetActive(false);
    pieces_.push_back({rt->Object().Handle(), {}, 0.0f});
  }
}

void UiBurst::Play() {
  ++plays_;
  if (pieces_.empty()) MakePieces();
  constexpr float kTwoPi = 6.28318530718f;
  for (Piece& p : pieces_) {
    const float angle = rng_.Range(0.0f, kTwoPi);
    const float distance = rng_.Range(minDistance, maxDistance);
    p.to = {std::cos(angle) * distance, std::sin(angle) * distance};
    p.spin = rng_.Range(-360.0f, 360.0f);
    if (engine::SceneObject* o = p.object.Get()) o->SetActive(true);
  }
  elapsed_ = 0.0f;
  playing_ = true;
  // Poses the pieces at once, or they would still show the faded end of the previous burst.
  Apply(0.0f);
}

void UiBurst::Update() {
  if (!playing_) {
    if (stale_) Hide();
    return;
  }
  elapsed_ += engine::Time::DeltaTime();
  // A duration of 0 or less ends the burst at the first Update.
  const float t = duration > 0.0f ? elapsed_ / duration : 1.0f;
  if (t >= 1.0f) {
    Hide();
    return;
  }
  Apply(t);
}

// At t = 0.5 a piece has covered 0.75 of its way, with alpha 0.75 and scale 0.8.
void UiBurst::Apply(float t) {
  const float travel = engine::EaseValue(engine::Ease::OutQuad, t);
  const float alpha = 1.0f - t * t;
  const float scale = 1.0f - 0.4f * t;
  for (const Piece& p : pieces_) {
    engine::SceneObject* o = p.object.Get();
    if (o == nullptr) continue;
    if (auto* rt = o->GetComponent<engine::RectTransform>()) rt->anchoredPosition = p.to * travel;
    o->SetLocalRotation(p.spin * t);
    o->SetLocalScale(scale);
    if (auto* image = o->GetComponent<engine::Image>()) image->color.a = alpha;
  }
}

void UiBurst::Hide() {
  playing_ = false;
  stale_ = false;
  for (const Piece& p : pieces_) {
    if (engine::SceneObject* o = p.object.Get()) o->SetActive(false);
  }
}

void UiBurst::OnDisable() {
  // Not here: switching the pieces off while the tree is being switched off
  // would change it under the walk. The next Update puts them away.
  if (playing_) stale_ = true;
  playing_ = false;
}

}  // namespace Tessel::Game::UI
