// Flushes the preference store at the end of every frame, so a crash loses at
// most that frame's writes.
#pragma once

#include "engine/core/world.h"

namespace engine {

class StorageSystem final : public WorldSystem {
 public:
  void EndFrame(World&) override;
};

}  // namespace engine
