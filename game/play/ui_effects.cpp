/*
 * Fills interface objects with small animated images. The sparkles are made once and kept in a
 * list, which the per-frame update walks to set fade, size and turn from one shared clock. The
 * coins are made afresh on every play and kept in no list: tweens move and fade each one, and the
 * end of its fade destroys it.
 */
#include "game/play/ui_effects.h"

#include <cmath>

#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/core/tween.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_tweens.h"

namespace Tessel::Game::UI {

void UiSparkles::Build() {
  for (int i = 0; i < count; ++i) {
    engine::RectTransform* rt = engine::CreateUiObject("Sparkle" + std::to_string(i + 1), &Object());
    // With five sparkles the step is 72 degrees, and the 0.4 radians turn the whole ring by about
    // 23 degrees. A count of zero skips the loop, so nothing is divided by it.
    const float angle = engine::kPi * 2.0f * float(i) / float(count) + 0.4f;
    // Alternate near and far, so the ring does not look drawn with a compass.
    const float r = radius * (i % 2 == 0 ? 1.0f : 0.7f);
    rt->anchoredPosition = {std::cos(angle) * r, std::sin(angle) * r};
    rt->sizeDelta = {size, size};
    auto* image = rt->Object().AddComponent<engine::Image>();
    image->sprite = sprite;
    image->color = color;
    image->raycastTarget = false;
    sparkles_.push_back(image);
  }
}

void UiSparkles::Update() {
  time_ += engine::Time::DeltaTime();
  const float n = float(sparkles_.size());
  for (std::size_t i = 0; i < sparkles_.size(); ++i) {
    engine::Image* image = sparkles_[i].Get();
    if (image == nullptr) continue;
    // Each sparkle runs 1/n of a cycle ahead of the one before, so they do not twinkle in unison.
    // A destroyed image keeps its slot, which leaves the others' phases unchanged.
    const float phase = time_ / period + float(i) / n;
    const float wave = 0.5f + 0.5f * std::sin(phase * engine::kPi * 2.0f);
    // Alpha runs from 0.25 to 1 and scale from 0.6 to 1.1, so a sparkle dims but does not vanish.
    image->color.a = 0.25f + 0.75f * wave;
    image->Object().SetLocalScale(0.6f + 0.5f * wave);
    image->Object().SetLocalRotation(phase * 90.0f);
  }
}

void UiCoinBurst::Play() {
  ++plays_;
  for (int i = 0; i < count; ++i) {
    engine::RectTransform* rt = engine::CreateUiObject("Coin", &Object());
    rt->sizeDelta = {size, size};
    auto* image = rt->Object().AddComponent<engine::Image>();
    image->sprite = sprite;
    image->raycastTarget = false;
    const float angle = engine::kPi * 2.0f * float(i) / float(count);
    // Reach cycles through three lengths: with a distance of 260, coins 0, 1 and 2 fly 260, 208
    // and 156 units.
    const float reach = distance * (i % 3 == 0 ? 1.0f : (i % 3 == 1 ? 0.8f : 0.6f));
    engine::UiTweens::AnchoredMove(rt, {std::cos(angle) * reach, std::sin(angle) * reach}, duration)
        .SetEase(engine::Ease::OutQuad);
    // A handle, because the coin may be gone, for instance with its parent, before the fade
    // completes.
    const engine::ObjectHandle coin = rt->Object().Handle();
    engine::Tweens::Fade(image, &rt->Object(), 0.0f, duration).SetEase(engine::Ease::InQuad).OnComplete([coin] {
      if (engine::SceneObject* o = coin.Get()) o->Destroy();
    });
  }
}

}  // namespace Tessel::Game::UI
