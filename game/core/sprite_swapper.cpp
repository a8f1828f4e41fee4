/*
 * Finds the image in Awake and assigns one of the two configured paths to it, by toggling or by
 * flag; without an image both calls do nothing.
 */
#include "game/core/sprite_swapper.h"

#include "engine/core/object.h"

namespace Tessel::Core {

void SpriteSwapper::Awake() { image = GetComponent<engine::Image>(); }

void SpriteSwapper::SwapSprite() {
  engine::Image* target = image.Get();
  if (target == nullptr) return;
  target->sprite = target->sprite == enabledSprite ? disabledSprite : enabledSprite;
}

void SpriteSwapper::SetEnabled(bool enabled) {
  if (engine::Image* target = image.Get()) target->sprite = enabled ? enabledSprite : disabledSprite;
}

}  // namespace Tessel::Core
