// PlaySound: lets configured UI events play, loop and stop sounds by name
// through SoundManager::instance (nothing happens without one).
//
//   button->onClick.Subscribe([ps] { ps->Play("Button"); });
#pragma once

#include <string_view>

#include "engine/core/component.h"

namespace Tessel::Core {

class PlaySound : public engine::Component {
 public:
  void Play(std::string_view soundName);
  void PlayLooped(std::string_view soundName);
  void Stop(std::string_view soundName);
};

}  // namespace Tessel::Core
