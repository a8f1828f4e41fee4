// The engine demo: a few candies bouncing around the screen over the map's
// background, shown when no other scene is given.
#include <cmath>

#include "app/scenes.h"
#include "engine/core/object.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/world_text.h"

namespace tessel_app {

// Defined outside this file; declared here so that RegisterAppScenes can call it, so the signature
// must match the definition.
void RegisterGalleryScene();

namespace {

using engine::Vec2;

// Moves in a straight line and bounces off the camera's view; spins and breathes.
class Bouncer : public engine::Component {
 public:
  Vec2 velocity{1.0f, 1.5f};
  float spin = 45.0f;  // degrees per second
  float radius = 0.5f;

 protected:
  // Without a main camera there is no view to bounce off, so the candy stays where it is. Movement
  // and spin are scaled by the frame's time, so their speed does not depend on the frame rate.
  void Update() override {
    const engine::Camera* camera = engine::Camera::Main();
    if (!camera) return;
    const float dt = engine::Time::DeltaTime();
    engine::SceneObject& o = Object();
    Vec2 p = o.Position() + velocity * dt;
    const engine::Rect view = camera->WorldRect();
    // A candy turns back only while it is still heading outwards. With the left edge at -3, radius
    // 0.5, x at -2.6 and a velocity of -2, -3.1 is past the edge and the velocity becomes 2. The
    // position is not clamped, so the next frame may still be past the edge; without the sign test
    // it would flip again and the candy would jitter there.
    if (p.x - radius < view.x && velocity.x < 0) velocity.x = -velocity.x;
    if (p.x + radius > view.x + view.width && velocity.x > 0) velocity.x = -velocity.x;
    if (p.y - radius < view.y && velocity.y < 0) velocity.y = -velocity.y;
    if (p.y + radius > view.y + view.height && velocity.y > 0) velocity.y = -velocity.y;
    o.SetPosition(p);
    o.SetLocalRotation(o.LocalRotation() + spin * dt);
    // Scale runs between 0.94 and 1.06, one cycle in about 2.1 s (2 pi / 3). The bounce test keeps
    // using the fixed radius.
    const float breathe = 1.0f + 0.06f * std::sin(float(engine::Time::TimeSinceStart()) * 3.0f + phase_);
    o.SetLocalScale(breathe);
  }
  // A random start within about one full turn keeps the candies from pulsing in step.
  void Start() override { phase_ = engine::Random::Range(0.0f, 6.28f); }

 private:
  float phase_ = 0.0f;
};

void BuildDemo(engine::World& world) {
  engine::SceneObject* cam = world.CreateObject("Main Camera");
  cam->SetTag("MainCamera");
  auto* camera = cam->AddComponent<engine::Camera>();
  camera->orthographicSize = 5.0f;

  auto* bg = world.CreateObject("Background")->AddComponent<engine::SpriteRenderer>();
  bg->sprite = "art/map/background_1.svg";
  bg->size = {0.0f, 10.0f};
  bg->sortingLayerName = "Background";

  engine::SceneObject* title = world.CreateObject("Title");
  title->SetPosition({0.0f, 3.9f});
  auto* text = title->AddComponent<engine::WorldText>();
  text->text = "Tessel";
  text->fontSize = 0.9f;
  text->bold = true;
  text->outlineWidth = 0.06f;
  text->outlineColor = engine::Color::FromHex(0x6A1B4D);
  text->sortingLayerName = "UI";

  static const char* const kCandies[] = {"art/tiles/candy_red.svg",      "art/tiles/candy_blue.svg",
                                         "art/tiles/candy_green.svg",    "art/tiles/candy_yellow.svg",
                                         "art/tiles/candy_purple.svg",   "art/tiles/candy_orange.svg",
                                         "art/tiles/color_bomb.svg",     "art/tiles/wrapped_red.svg",
                                         "art/tiles/striped_h_blue.svg", "art/tiles/cherry.svg"};
  int i = 0;
  for (const char* art : kCandies) {
    engine::SceneObject* o = world.CreateObject("Candy");
    o->SetPosition({engine::Random::Range(-2.0f, 2.0f), engine::Random::Range(-3.0f, 2.5f)});
    auto* r = o->AddComponent<engine::SpriteRenderer>();
    r->sprite = art;
    // Each candy gets its own order, 0 to 9, so no two tie where they overlap.
    r->sortingOrder = i++;
    auto* b = o->AddComponent<Bouncer>();
    const float angle = engine::Random::Range(0.0f, 2.0f * engine::kPi);
    const float speed = engine::Random::Range(1.0f, 2.5f);
    // Angle and speed give an even choice of direction: a quarter turn at speed 2 is about (0, 2).
    b->velocity = {std::cos(angle) * speed, std::sin(angle) * speed};
    b->spin = engine::Random::Range(-90.0f, 90.0f);
  }
}

}  // namespace

// App::Start calls this before it looks up the first scene; a name not registered by then ends the
// start with exit code 2.
void RegisterAppScenes() {
  engine::Scenes::Register(kDemoScene, BuildDemo);
  RegisterGalleryScene();
}

}  // namespace tessel_app
