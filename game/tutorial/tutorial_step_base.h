// TutorialStepBase: what every step of the first-play tutorial does the same
// way. Showing a step writes its message, points the finger, lifts the step's
// interface parts above the grey-out (into transformsToFrontParent) and
// disables the booster-style buttons inside them; ending it puts the parts back,
// except the records it hands on, which the next step takes over as they are.
//
// A step's own ShowTutorialParts does its work first and then calls this one;
// its HideTutorialParts may add records to the hand-over list before calling
// this one. EndStep hides the parts and, 0.2 s later, calls finishedCallback.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/task.h"

namespace engine {
class RectTransform;
}  // namespace engine

namespace Tessel::Core {
class AnimatedButton;
}  // namespace Tessel::Core

namespace Tutorial {

class TutorialManager;

class TutorialStepBase : public engine::Component {
 public:
  // One lifted part and where it came from.
  class FrontPartData {
   public:
    engine::ObjectHandle Transform;
    engine::ObjectHandle ParentTransform;
    int SilblingIndex = 0;
    engine::Vec2 OriginalPosition{};                   // world
    engine::Ref<engine::RectTransform> RectTransform;  // unset for a node without one
    engine::Vec2 OriginalRectTransformPosition{};      // anchored, with RectTransform only
    engine::Vec2 Scale{1.0f, 1.0f};                    // local
  };
  // Records are handed between steps by identity, as the lists name them.
  using FrontPartDataRef = std::shared_ptr<FrontPartData>;
  using FrontParts = std::vector<FrontPartDataRef>;
  using FinishedCallback = std::function<void(const std::optional<FrontParts>&)>;

  static constexpr std::string_view SwipeUpAnimatorBool = "swipeUp";

  // --- configured --------------------------------------------------------------------
  // Above the grey-out; lifted parts go here and finger positions are in its space.
  engine::ObjectHandle transformsToFrontParent;
  std::vector<engine::ObjectHandle> transformsToFront;
  std::string message;
  engine::Vec2 animatedFingerPosition{};

  // --- run time ----------------------------------------------------------------------
  FrontParts transformsToFrontDatas;
  std::optional<FrontParts> previousStepTransformsToFrontDatas;
  engine::Ref<TutorialManager> tutorialManager;
  FinishedCallback finishedCallback;
  std::vector<engine::Ref<Tessel::Core::AnimatedButton>> boosterButtons;

  void StartStep(FinishedCallback finished, TutorialManager* manager, std::optional<FrontParts> frontPartsToReUse);
  void EndStep(std::optional<FrontParts> frontPartsToReUse);
  // The tutorial stops with this step shown (the level ended): the step undoes
  // what it showed, every part it holds goes back at once, handed on or not,
  // and no next step is asked for.
  void Abandon();

  // Lifts `t` under `newParent` keeping where it is on screen; pops it in.
  FrontPartDataRef BringToFront(engine::SceneObject* t, engine::SceneObject* newParent);
  // Shrinks the part away, then puts it back where it was.
  void ResetFrontPart(const FrontPartDataRef& frontPartData);

  virtual void ShowTutorialParts();
  // Steps may add records to the list before calling this; EndStep hands on
  // the list as it is then.
  virtual void HideTutorialParts(std::optional<FrontParts>& frontPartsToReUse);

  // An interface object's place, and a world point (camera units), in the
  // front parent's space.
  [[nodiscard]] engine::Vec2 FrontSpaceOfInterface(const engine::SceneObject* object) const;
  [[nodiscard]] engine::Vec2 FrontSpaceOfWorld(engine::Vec2 world) const;

 private:
  engine::Task<> FinishAfterDelay(std::optional<FrontParts> frontPartsToReUse);
  // Where the part came from, as it was: parent, place, order and size.
  static void PutBack(const FrontPartData& data);
};

// The first AnimatedButton on the object or below it, or nullptr.
[[nodiscard]] Tessel::Core::AnimatedButton* FirstAnimatedButton(engine::SceneObject* object);
// The records of `datas` whose node is among `nodes`, in their order.
[[nodiscard]] TutorialStepBase::FrontParts RecordsOf(const TutorialStepBase::FrontParts& datas,
                                                     const std::vector<engine::ObjectHandle>& nodes);

}  // namespace Tutorial
