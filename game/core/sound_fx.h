// SoundFx: one pooled sound player. SoundManager takes a player from its pool
// and calls Play; the player goes back to the pool (and falls silent) the
// clip's length plus 0.1 s later, looped clips included, or earlier through
// SoundManager::StopSound.
#pragma once

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/time.h"

namespace Tessel::Core {

class SoundFx : public engine::Component {
 public:
  // Seconds past the clip's end before the player goes back.
  static constexpr double kReturnDelay = 0.1;

  // Looked up on the same object when the component is created.
  engine::Ref<engine::AudioSource> audioSource;

  // An absent clip is ignored.
  void Play(const engine::ClipRef& clip, bool loop = false);
  // Back to the pool (or just inactive when not pooled).
  void DisableSoundFx();

 protected:
  void Awake() override;
  void OnEnable() override;
  void Update() override;

 private:
  engine::Micros disableAt_ = 0;
  bool scheduled_ = false;
};

}  // namespace Tessel::Core
