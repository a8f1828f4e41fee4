/*
 * Plays one clip and then retires the player: Play sets a deadline, Update checks it, and
 * DisableSoundFx returns or deactivates the object.
 */
#include "game/core/sound_fx.h"

#include "engine/core/object.h"
#include "game/core/object_pool.h"

namespace Tessel::Core {

void SoundFx::Awake() { audioSource = GetComponent<engine::AudioSource>(); }

// StopSound returns a player without clearing scheduled_, so on reuse the old deadline must not
// carry over.
void SoundFx::OnEnable() { scheduled_ = false; }

void SoundFx::Play(const engine::ClipRef& clip, bool loop) {
  engine::AudioSource* source = audioSource.Get();
  if (!clip || source == nullptr) return;
  source->SetClip(clip);
  source->SetLoop(loop);
  source->Play();
  // A deadline checked each frame rather than a task: nothing is allocated per play.
  disableAt_ = engine::Time::Now() + engine::SecondsToMicros(clip->Length() + kReturnDelay);
  // A 2 s clip is due 2.1 s after this call.
  scheduled_ = true;
}

void SoundFx::Update() {
  if (scheduled_ && engine::Time::Now() >= disableAt_) DisableSoundFx();
}

void SoundFx::DisableSoundFx() {
  scheduled_ = false;
  auto* pooled = GetComponent<PooledObject>();
  ObjectPool* pool = pooled != nullptr ? pooled->pool.Get() : nullptr;
  if (pool != nullptr) {
    pool->ReturnObject(&Object());
  } else {
    Object().SetActive(false);
  }
}

}  // namespace Tessel::Core
