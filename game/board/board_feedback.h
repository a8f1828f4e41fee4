// The sounds and effects the board's rules play: by name through the sound
// manager (nothing without one, as in a bare test), and pooled effects placed at
// a world point. Included by the board's .cpp files only.
#pragma once

#include <string_view>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/tween.h"
#include "game/core/object_pool.h"
#include "game/core/sound_manager.h"

namespace Tessel::Game::Common {

inline void PlayBoardSound(std::string_view name) {
  if (Core::SoundManager* sounds = Core::SoundManager::instance) sounds->PlaySound(name);
}

// Takes an effect from the pool (none without one) and puts it at the point.
inline engine::SceneObject* ShowFx(Core::ObjectPool* pool, engine::Vec2 position) {
  engine::SceneObject* effect = pool != nullptr ? pool->GetObject() : nullptr;
  if (effect != nullptr) effect->SetPosition(position);
  return effect;
}

// Moves a board tile to a world point, tweened in its parent's frame so the
// move still lands on its cell when the board slides meanwhile.
inline engine::TweenHandle MoveTile(engine::SceneObject* tile, engine::Vec2 world, float duration) {
  const engine::SceneObject* parent = tile->Parent();
  return engine::Tweens::LocalMove(tile, parent != nullptr ? parent->InverseTransformPoint(world) : world, duration);
}

}  // namespace Tessel::Game::Common
