/*
 * Two independent tasks drive the popup once it starts: one cycles the dots on its label, the
 * other waits and then closes it. The template builds the panel and hands the label to the
 * component, which is where the text task writes its frames.
 */
#include "game/play/regen_level_popup.h"

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "game/play/board_popups.h"

namespace Tessel::Game::Popups {

void RegenLevelPopup::Start() {
  Popup::Start();
  StartTask(AnimateText());
  StartTask(CloseLater());
}

engine::Task<> RegenLevelPopup::AnimateText() {
  static constexpr const char* kFrames[] = {"Regenerating level.", "Regenerating level..", "Regenerating level..."};
  // 100 rounds of three frames at 0.4 s make 120 s, far longer than the 3 s until CloseLater acts,
  // so the count never cuts the animation short.
  for (int i = 0; i < 100; ++i) {
    for (const char* frame : kFrames) {
      if (engine::Text* label = text.Get()) label->text = frame;
      co_await engine::WaitSeconds(kDotTime);
    }
  }
}

engine::Task<> RegenLevelPopup::CloseLater() {
  co_await engine::WaitSeconds(kOpenTime);
  Close();
}

void RegisterRegenLevelPopupTemplate() {
  engine::Templates::Register(std::string(RegenLevelPopup::kTemplate), [](engine::World&, engine::SceneObject* parent) {
    using namespace BoardUi;
    engine::SceneObject* root = PopupPanel(parent, "RegenLevelPopup", "No moves!", {860, 520});
    auto* popup = root->AddComponent<RegenLevelPopup>();
    AddImage(root, "Icon", "art/boosters/switch.svg", {0, 40}, {150, 150})->preserveAspect = true;
    engine::Text* label = AddLabel(root, "Text", "Regenerating level.", {0, -120}, {760, 100}, 56, kInk);
    popup->text = label;
    return root;
  });
}

}  // namespace Tessel::Game::Popups
