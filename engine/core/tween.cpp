#include "engine/core/tween.h"

namespace engine {

struct TweenManager::Impl {};
TweenManager::TweenManager() : impl_(std::make_unique<Impl>()) {}
TweenManager::~TweenManager() = default;
void TweenManager::Update(Micros) {}
void TweenManager::KillAll(bool) {}
void TweenManager::RemoveDeadTargets() {}

}  // namespace engine
