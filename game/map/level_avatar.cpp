/*
 * Chooses the player's picture once at start and then moves the avatar by small steps while it
 * floats. The exact bob and the part already applied are kept apart, and just their difference is
 * added to the position. The bob therefore rides on the place LevelScene gave the avatar.
 */
#include "game/map/level_avatar.h"

#include <cmath>

#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/storage/prefs.h"
#include "engine/ui/rect_transform.h"
#include "game/core/pref_keys.h"
#include "game/map/on_screen.h"
#include "game/map/ui_build.h"

namespace Tessel::Game::UI {

void LevelAvatar::Start() {
  if (engine::Image* image = avatarImage.Get()) {
    image->sprite = engine::Prefs::GetInt(Common::PrefKeys::kAvatarSelected) == 0 ? girlAvatarSprite : boyAvatarSprite;
  }
}

void LevelAvatar::Update() {
  if (!floating) return;
  const float dt = engine::Time::DeltaTime();
  // The sum goes on while the avatar is off screen, so the first visible frame catches up in one
  // step.
  bob_ += kBob * std::sin(runningTime + dt);
  runningTime += 2.0f * dt;
  // The layout owns UI positions: the bob goes into the anchored position.
  auto* rt = GetComponent<engine::RectTransform>();
  if (rt == nullptr) return;
  const engine::Rect onScreen = rt->ScreenRect();
  if (!SeenOnScreen(onScreen)) return;
  const float height = rt->GetRect().height;
  // Canvas units per screen pixel: a height of 170 units shown on 85 pixels gives 2. A bob of 2.7
  // is then shown as 2, and one of 3.2 as 4.
  const float pixel = height > 0.0f && onScreen.height > 0.0f ? height / onScreen.height : 0.0f;
  const float shown = pixel > 0.0f ? std::round(bob_ / pixel) * pixel : bob_;
  if (shown == shownBob_) return;
  rt->anchoredPosition.y += shown - shownBob_;
  shownBob_ = shown;
}

void RegisterLevelAvatarTemplate() {
  using namespace MapUi;
  engine::Templates::Register(std::string(LevelAvatar::kTemplate), [](engine::World&, engine::SceneObject* parent) {
    engine::RectTransform* rt = engine::CreateUiObject("LevelAvatar", parent);
    rt->sizeDelta = {150.0f, 170.0f};
    engine::SceneObject* root = &rt->Object();
    AddImage(root, "Shadow", "art/ui/overlay_dark.svg", {0.0f, -98.0f}, {70.0f, 16.0f})->color.a = 0.5f;
    AddImage(root, "Pin", "art/map/avatar_pin.svg", {0.0f, 0.0f}, {150.0f, 170.0f});
    engine::Image* face = AddImage(root, "Avatar", "art/ui/avatar_girl.svg", {0.0f, 12.0f}, {118.0f, 118.0f});
    auto* avatar = root->AddComponent<LevelAvatar>();
    avatar->avatarImage = face;
    return root;
  });
}

}  // namespace Tessel::Game::UI
