// Hands the preference store's changes to its writer at the end of every frame,
// so a crash loses at most the last moments' writes.
#pragma once

#include "engine/core/world.h"

namespace engine {

class StorageSystem final : public WorldSystem {
 public:
  void EndFrame(World&) override;
};

}  // namespace engine
