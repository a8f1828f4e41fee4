/*
 * Carries one tutorial step from show to hand-over. StartStep stores the callback, the manager and
 * the records inherited from the step before, then shows the parts; EndStep hides them and, after
 * a short wait, passes the kept records to the callback. Each lifted part has a shared record
 * filled in before it moves, and PutBack replays that record, after a shrink tween in
 * ResetFrontPart or at once in Abandon. Records are compared by pointer, so a part stays lifted
 * between steps only if the same record is passed on.
 */
#include "game/tutorial/tutorial_step_base.h"

#include <algorithm>

#include "engine/core/object.h"
#include "engine/core/tween.h"
#include "engine/render/camera.h"
#include "engine/ui/rect_transform.h"
#include "game/core/animated_button.h"
#include "game/tutorial/tutorial_manager.h"

namespace Tutorial {

namespace {
// Used for both the pop-in and the shrink-out. It equals the hand-over delay, so shrinking parts
// are about gone when the next step starts.
constexpr float kPopTime = 0.2f;
constexpr double kHandOverDelay = 0.2;
}  // namespace

Tessel::Core::AnimatedButton* FirstAnimatedButton(engine::SceneObject* object) {
  if (object == nullptr) return nullptr;
  if (auto* own = object->GetComponent<Tessel::Core::AnimatedButton>()) return own;
  return object->GetComponentInChildren<Tessel::Core::AnimatedButton>(true);
}

TutorialStepBase::FrontParts RecordsOf(const TutorialStepBase::FrontParts& datas,
                                       const std::vector<engine::ObjectHandle>& nodes) {
  // The result keeps the order of `datas`, not of `nodes`. Null records are dropped.
  TutorialStepBase::FrontParts out;
  for (const auto& d : datas) {
    if (d && std::find(nodes.begin(), nodes.end(), d->Transform) != nodes.end()) out.push_back(d);
  }
  return out;
}

// The three members must be set before ShowTutorialParts runs, because it reads the manager and
// the inherited records.
void TutorialStepBase::StartStep(FinishedCallback finished, TutorialManager* manager,
                                 std::optional<FrontParts> frontPartsToReUse) {
  finishedCallback = std::move(finished);
  tutorialManager = manager;
  previousStepTransformsToFrontDatas = std::move(frontPartsToReUse);
  ShowTutorialParts();
}

void TutorialStepBase::EndStep(std::optional<FrontParts> frontPartsToReUse) {
  // Hiding comes before the move: it takes the list by reference and an override may add records,
  // which must reach the next step too.
  HideTutorialParts(frontPartsToReUse);
  StartTask(FinishAfterDelay(std::move(frontPartsToReUse)));
}

void TutorialStepBase::Abandon() {
  finishedCallback = nullptr;
  StopAllTasks();
  std::optional<FrontParts> handedOn;
  HideTutorialParts(handedOn);
  // PutBack also kills the shrink that HideTutorialParts has just begun. Last lifted goes back
  // first, since each sibling index was read after the earlier parts had left: lifting A then B
  // from A, B, C records 0 and 0, and only B then A restores A, B, C.
  for (auto it = transformsToFrontDatas.rbegin(); it != transformsToFrontDatas.rend(); ++it) {
    if (*it) PutBack(**it);
  }
  if (handedOn) {
    // The list started empty, so its records were added by an override; those not in
    // transformsToFrontDatas are reached only here.
    for (const FrontPartDataRef& data : *handedOn) {
      if (data) PutBack(*data);
    }
  }
}

// The list is taken by value so that the coroutine owns it across the wait. The callback is tested
// after the wait, as Abandon may have cleared it.
engine::Task<> TutorialStepBase::FinishAfterDelay(std::optional<FrontParts> frontPartsToReUse) {
  co_await engine::WaitSeconds(kHandOverDelay);
  if (finishedCallback) {
    // The callback starts the next step, which may be this one again.
    FinishedCallback callback = finishedCallback;
    // If this step is started again, StartStep assigns finishedCallback; the local copy keeps the
    // running function alive.
    callback(frontPartsToReUse);
  }
}

void TutorialStepBase::ShowTutorialParts() {
  TutorialManager* manager = tutorialManager.Get();
  if (manager != nullptr) {
    manager->SetMessageBoxText(message);
    manager->SetAnimatedFingerPosition(animatedFingerPosition);
  }
  transformsToFrontDatas.clear();
  if (previousStepTransformsToFrontDatas) {
    // Inherited parts are already lifted. Taking their records as they are keeps the first home; a
    // new BringToFront would record the front parent as the home.
    transformsToFrontDatas.assign(previousStepTransformsToFrontDatas->begin(),
                                  previousStepTransformsToFrontDatas->end());
  }
  engine::SceneObject* parent = transformsToFrontParent.Get();
  for (const engine::ObjectHandle& node : transformsToFront) {
    if (engine::SceneObject* t = node.Get(); t != nullptr && parent != nullptr) {
      transformsToFrontDatas.push_back(BringToFront(t, parent));
    }
  }
  boosterButtons.clear();
  for (const engine::ObjectHandle& node : transformsToFront) {
    // Only this step's own parts are searched, so buttons inside inherited parts keep the state
    // they came with.
    if (Tessel::Core::AnimatedButton* button = FirstAnimatedButton(node.Get())) {
      button->interactable = false;
      boosterButtons.emplace_back(button);
    }
  }
}

void TutorialStepBase::HideTutorialParts(std::optional<FrontParts>& frontPartsToReUse) {
  if (TutorialManager* manager = tutorialManager.Get()) manager->ShowAnimatedFinger(false);
  for (auto it = transformsToFrontDatas.rbegin(); it != transformsToFrontDatas.rend(); ++it) {
    const bool kept = frontPartsToReUse &&
                      std::find(frontPartsToReUse->begin(), frontPartsToReUse->end(), *it) != frontPartsToReUse->end();
    if (!kept) ResetFrontPart(*it);
  }
  // Buttons become interactable again even when their part is handed on.
  for (const auto& ref : boosterButtons) {
    if (Tessel::Core::AnimatedButton* button = ref.Get()) button->interactable = true;
  }
}

TutorialStepBase::FrontPartDataRef TutorialStepBase::BringToFront(engine::SceneObject* t,
                                                                  engine::SceneObject* newParent) {
  auto data = std::make_shared<FrontPartData>();
  if (t == nullptr) return data;
  engine::RectTransform* rect = t->GetComponent<engine::RectTransform>();
  if (rect != nullptr) rect->ApplyLayout();  // positions as drawn this frame
  data->Transform = t->Handle();
  data->ParentTransform = t->Parent() != nullptr ? t->Parent()->Handle() : engine::ObjectHandle{};
  // Place, scale and sibling index must be read before SetParent changes them.
  data->OriginalPosition = t->Position();
  data->RectTransform = rect;
  data->Scale = t->LocalScale();
  data->SilblingIndex = t->SiblingIndex();
  if (rect != nullptr) data->OriginalRectTransformPosition = rect->anchoredPosition;

  t->SetParent(newParent, true);
  if (rect != nullptr) rect->ApplyLayout();  // the move becomes the new anchored position
  // Read after the move, because keeping the world size can change the local scale. This is the
  // pop's target; data->Scale is the one for the old parent.
  const engine::Vec2 scale = t->LocalScale();
  engine::Tweens::KillTarget(t);
  t->SetLocalScale(engine::Vec2{0.0f, 0.0f});
  engine::Tweens::Scale(t, scale, kPopTime);
  return data;
}

void TutorialStepBase::ResetFrontPart(const FrontPartDataRef& frontPartData) {
  if (!frontPartData) return;
  engine::SceneObject* t = frontPartData->Transform.Get();
  if (t == nullptr) return;
  // Put back once even when the record was handed on twice.
  engine::Tweens::KillTarget(t);
  const FrontPartDataRef data = frontPartData;
  // The lambda shares ownership of the record, so it survives the step clearing its list before
  // the shrink ends.
  engine::Tweens::Scale(t, engine::Vec2{0.0f, 0.0f}, kPopTime).OnComplete([data] { PutBack(*data); });
}

void TutorialStepBase::PutBack(const FrontPartData& data) {
  engine::SceneObject* node = data.Transform.Get();
  if (node == nullptr) return;
  engine::Tweens::KillTarget(node);
  engine::SceneObject* parent = data.ParentTransform.Get();
  if (parent != nullptr) node->SetParent(parent, true);
  node->SetPosition(data.OriginalPosition);
  // The index counts among the parent's children, so it is set after SetParent.
  node->SetSiblingIndex(data.SilblingIndex);
  if (engine::RectTransform* rect = data.RectTransform.Get()) {
    // Taken as written, so the anchored place wins over the world one.
    rect->ApplyLayout();
    rect->anchoredPosition = data.OriginalRectTransformPosition;
    rect->ApplyLayout();
  }
  // Set last: the shrink may have left the scale at zero, and reparenting can change it.
  node->SetLocalScale(data.Scale);
}

// A zero vector also stands for failure, so callers can't tell a missing object from the origin of
// the front space.
engine::Vec2 TutorialStepBase::FrontSpaceOfInterface(const engine::SceneObject* object) const {
  const engine::SceneObject* parent = transformsToFrontParent.Get();
  auto* space = parent != nullptr ? parent->GetComponent<engine::RectTransform>() : nullptr;
  if (object == nullptr || space == nullptr) return {};
  engine::Vec2 screen{};
  if (auto* rect = object->GetComponent<engine::RectTransform>()) {
    rect->ApplyLayout();
    screen = rect->LocalToScreen({0.0f, 0.0f});
  }
  engine::Vec2 local{};
  if (!space->ScreenToLocal(screen, local)) return {};
  return local;
}

engine::Vec2 TutorialStepBase::FrontSpaceOfWorld(engine::Vec2 world) const {
  const engine::SceneObject* parent = transformsToFrontParent.Get();
  auto* space = parent != nullptr ? parent->GetComponent<engine::RectTransform>() : nullptr;
  const engine::Camera* camera = engine::Camera::Main();
  if (space == nullptr || camera == nullptr) return {};
  engine::Vec2 local{};
  if (!space->ScreenToLocal(camera->WorldToScreen(world), local)) return {};
  return local;
}

}  // namespace Tutorial
