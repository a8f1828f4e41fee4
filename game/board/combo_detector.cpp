#include "game/board/combo_detector.h"

#include "engine/core/object.h"
#include "game/board/tile.h"

namespace Tessel::Game::Common {
namespace {

template <class T>
bool Is(const engine::SceneObject* object) {
  return object != nullptr && object->GetComponent<T>() != nullptr;
}

template <class C>
std::unique_ptr<Combo> Make(engine::SceneObject* a, engine::SceneObject* b) {
  auto combo = std::make_unique<C>();
  combo->tileA = a->Handle();
  combo->tileB = b->Handle();
  return combo;
}

}  // namespace

std::unique_ptr<Combo> ComboDetector::GetCombo(engine::SceneObject* tileA, engine::SceneObject* tileB) const {
  if (tileA == nullptr || tileB == nullptr) return nullptr;
  const bool bombA = Is<ColorBomb>(tileA);
  const bool bombB = Is<ColorBomb>(tileB);
  const bool wrappedA = Is<WrappedCandy>(tileA);
  const bool wrappedB = Is<WrappedCandy>(tileB);
  const bool stripedA = Is<StripedCandy>(tileA);
  const bool stripedB = Is<StripedCandy>(tileB);
  // Striped and wrapped candies are candies too: the bomb's special partners
  // come before the plain one.
  if (bombA && bombB) return Make<TwoColorBombCombo>(tileA, tileB);
  if ((bombA && wrappedB) || (wrappedA && bombB)) return Make<ColorBombWithWrappedCandyCombo>(tileA, tileB);
  if ((bombA && stripedB) || (stripedA && bombB)) return Make<ColorBombWithStripedCandyCombo>(tileA, tileB);
  if ((bombA && Is<Candy>(tileB)) || (Is<Candy>(tileA) && bombB)) return Make<ColorBombWithCandyCombo>(tileA, tileB);
  if (wrappedA && wrappedB) return Make<TwoWrappedCandyCombo>(tileA, tileB);
  if ((wrappedA && stripedB) || (stripedA && wrappedB)) return Make<WrappedWithStripedCandyCombo>(tileA, tileB);
  if (stripedA && stripedB) return Make<TwoStripedCandyCombo>(tileA, tileB);
  return nullptr;
}

}  // namespace Tessel::Game::Common
