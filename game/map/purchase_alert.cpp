#include "game/map/purchase_alert.h"

#include "engine/core/object.h"
#include "engine/ui/text.h"
#include "game/core/base_scene.h"
#include "game/core/popup.h"

namespace Tessel::Game::Common {
namespace {

AlertOpener& Installed() {
  static AlertOpener opener;
  return opener;
}

engine::Text* FindText(engine::SceneObject& root, std::string_view name) {
  for (engine::SceneObject* child : root.Children()) {
    if (child->Name() == name) {
      if (auto* text = child->GetComponent<engine::Text>()) return text;
    }
    if (engine::Text* deeper = FindText(*child, name)) return deeper;
  }
  return nullptr;
}

void OpenByNames(Tessel::Core::BaseScene& scene, const std::string& title, const std::string& text) {
  scene.OpenPopup<Tessel::Core::Popup>(
      std::string(kAlertPopup),
      [title, text](Tessel::Core::Popup* popup) {
        if (engine::Text* t = FindText(popup->Object(), "Title")) t->text = title;
        if (engine::Text* t = FindText(popup->Object(), "Text")) t->text = text;
      },
      false);
}

}  // namespace

void SetAlertOpener(AlertOpener opener) { Installed() = std::move(opener); }

void OpenAlert(Tessel::Core::BaseScene& scene, const std::string& title, const std::string& text) {
  if (const AlertOpener& opener = Installed()) {
    opener(scene, title, text);
  } else {
    OpenByNames(scene, title, text);
  }
}

}  // namespace Tessel::Game::Common
