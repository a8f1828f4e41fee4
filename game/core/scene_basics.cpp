/*
 * Creates the shared scene objects in the given world and returns the new camera component, so the
 * caller can go on configuring it.
 */
#include "game/core/scene_basics.h"

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "game/core/loader.h"
#include "game/core/sound_templates.h"

namespace Tessel::Core {

engine::Camera* BuildSceneBasics(engine::World& world, engine::Color background) {
  world.CreateObject("Loader")->AddComponent<Game::Common::Loader>();
  // RegisterSoundTemplates must have run by now, since it registers both names.
  engine::Templates::Instantiate(kSoundManagerTemplate);
  engine::Templates::Instantiate(kBackgroundMusicTemplate);
  engine::SceneObject* cam = world.CreateObject("Main Camera");
  cam->SetTag("MainCamera");
  auto* camera = cam->AddComponent<engine::Camera>();
  camera->backgroundColor = background;
  return camera;
}

}  // namespace Tessel::Core
