/*
 * Flushes the preference store once per frame, from the world's end-of-frame call.
 */
#include "engine/storage/storage_system.h"

#include "engine/storage/preference_store.h"

namespace engine {

void StorageSystem::EndFrame(World&) { PreferenceStore::FlushInstance(); }

}  // namespace engine
