/*
 * Tracks a level's score against three star thresholds, fills the bar and lights a star when its
 * threshold is reached. Fill begins a play by storing the thresholds that UpdateProgressBar and
 * PlaceStars work from. Each score update then sets the fill, fires newly reached stars and
 * positions them along the bar, and LateUpdate positions them again when the bar's width changes.
 */
#include "game/play/progress_bar.h"

#include "engine/core/object.h"
#include "engine/storage/prefs.h"
#include "engine/ui/rect_transform.h"
#include "game/core/pref_keys.h"
#include "game/play/play_ui.h"

namespace Tessel::Game::UI {

void ProgressStar::SwitchOn() {
  if (engine::Image* i = image.Get()) i->sprite = onSprite;
  if (engine::Animator* a = animator.Get()) a->SetTrigger("Pop");
}

void ProgressStar::SwitchOff() {
  if (engine::Image* i = image.Get()) i->sprite = offSprite;
}

// Reads the state back from the sprite rather than a flag, so a star without an image counts as
// off.
bool ProgressStar::IsOn() const {
  const engine::Image* i = image.Get();
  return i != nullptr && i->sprite == onSprite;
}

void ProgressBar::Start() {
  const bool boy = engine::Prefs::GetInt(Common::PrefKeys::kAvatarSelected) != 0;
  if (engine::SceneObject* girl = girlAvatar.Get()) girl->SetActive(!boy);
  if (engine::SceneObject* b = boyAvatar.Get()) b->SetActive(boy);
  // Stars reached later cheer through this animator, so it must belong to the avatar left active.
  avatarAnimator = boy ? boyAnimator : girlAnimator;
}

void ProgressBar::Fill(int score1, int score2, int score3) {
  if (engine::Image* bar = progressBarImage.Get()) bar->fillAmount = 0.0f;
  star1 = score1;
  star2 = score2;
  star3 = score3;
  // A restart lights the stars anew.
  for (const auto& star : {star1Image, star2Image, star3Image}) {
    if (ProgressStar* s = star.Get()) s->SwitchOff();
  }
  UpdateProgressBar(0);
  // Cleared after the update above, so stars earned in an earlier play can be earned again.
  star1Achieved = star2Achieved = star3Achieved = false;
}

void ProgressBar::UpdateProgressBar(int score) {
  // Whole percent first, as the bar has always shown it; a level without a
  // last threshold shows a full bar rather than dividing by zero.
  const float fill = star3 > 0 ? float(static_cast<long long>(score) * 100 / star3) / 100.0f : 1.0f;
  if (engine::Image* bar = progressBarImage.Get()) bar->fillAmount = fill < 0.0f ? 0.0f : (fill > 1.0f ? 1.0f : fill);

  struct Star {
    int threshold;
    bool* achieved;
    ProgressStar* star;
  };
  const Star stars[] = {{star1, &star1Achieved, star1Image.Get()},
                        {star2, &star2Achieved, star2Image.Get()},
                        {star3, &star3Achieved, star3Image.Get()}};
  for (const Star& s : stars) {
    // A reached star stays lit if the score drops, and one jump in score can light several in
    // turn.
    if (s.threshold > score || *s.achieved) continue;
    *s.achieved = true;
    if (s.star != nullptr) s.star->SwitchOn();
    if (engine::Animator* avatar = avatarAnimator.Get()) avatar->SetTrigger("Happy");
    PlayUi::PlaySound("StarProgressBar");
  }
  PlaceStars();
}

void ProgressBar::LateUpdate() {
  engine::Image* bar = progressBarImage.Get();
  auto* barRect = bar != nullptr ? bar->GetComponent<engine::RectTransform>() : nullptr;
  // Exact comparison works because PlaceStars stores the very width it read from this rectangle.
  if (barRect != nullptr && barRect->Size().x != placedForWidth_) PlaceStars();
}

void ProgressBar::PlaceStars() {
  engine::Image* bar = progressBarImage.Get();
  if (bar == nullptr) return;
  auto* barRect = bar->GetComponent<engine::RectTransform>();
  if (barRect == nullptr) return;
  const float width = barRect->Size().x;
  placedForWidth_ = width;
  const std::pair<int, ProgressStar*> stars[] = {
      {star1, star1Image.Get()}, {star2, star2Image.Get()}, {star3, star3Image.Get()}};
  for (const auto& [threshold, star] : stars) {
    if (star == nullptr) continue;
    auto* rect = star->GetComponent<engine::RectTransform>();
    if (rect == nullptr) continue;
    // Measured from the same point as the bar, so a stretched bar works too.
    const engine::Vec2 reference{engine::Lerp(barRect->anchorMin.x, barRect->anchorMax.x, barRect->pivot.x),
                                 engine::Lerp(barRect->anchorMin.y, barRect->anchorMax.y, barRect->pivot.y)};
    rect->anchorMin = rect->anchorMax = reference;
    // Rounds down to whole percent like the fill, so star and bar edge agree: threshold 300 of
    // 1200 gives 25, which is 157.5 units along a 630-unit bar. The offset counts from the bar's
    // pivot, which therefore has to sit at its left end.
    const int percent = star3 > 0 ? static_cast<int>(static_cast<long long>(threshold) * 100 / star3) : 100;
    rect->anchoredPosition = barRect->anchoredPosition + engine::Vec2{width * float(percent) / 100.0f, 0.0f};
  }
}

}  // namespace Tessel::Game::UI
