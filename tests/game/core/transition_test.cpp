// The fading scene change: fade out, load, fade in, and the overlay's canvas
// gone at the end. A probe notes what each frame draws (in LateUpdate, before
// the frame is rendered).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/ui/image.h"
#include "game/core/scene_transition.h"
#include "game/core/transition.h"
#include "scenes_fixture.h"

namespace {

using Tessel::Core::SceneTransition;
using Tessel::Core::Transition;

// Drives a fading scene change frame by frame and checks what each drawn frame shows. The fixture
// registers two marker scenes, starts in FromScene and adds a probe object that outlives scene
// loads. Each test starts a change inside a frame with DuringNextFrame and then lets time run. The
// duration test reads the probe's list, where an entry's index is its frame number, while the
// other tests read the world and the count of scene loads. Entries from before the change must be
// cleared first, or the frame numbers shift.
struct Drawn {
  std::string scene;
  float alpha = -1.0f;  // -1: no transition canvas
  engine::Color color;
};

class Probe : public engine::Component {
 public:
  std::vector<Drawn> frames;

 protected:
  void LateUpdate() override {
    engine::World& w = Object().GetWorld();
    Drawn d;
    d.scene = w.ActiveSceneName();
    if (engine::SceneObject* canvas = w.Find("TransitionCanvas")) {
      engine::SceneObject* overlay = canvas->GetChild(0);
      if (auto* image = overlay != nullptr ? overlay->GetComponent<engine::Image>() : nullptr) {
        d.alpha = image->color.a;
        d.color = image->color;
      }
    }
    // Pushed even when no canvas was found, so the list has no gaps and its index stays a frame
    // number.
    frames.push_back(d);
  }
};

class TransitionTest : public scenes_test::ScenesTest {
 protected:
  TransitionTest() {
    for (const char* name : {"FromScene", "ToScene"}) {
      engine::Scenes::Register(name, [name](engine::World& w) { w.CreateObject(std::string(name) + "Marker"); });
    }
    hw.world().LoadScene("FromScene");
    engine::SceneObject* o = hw.world().CreateObject("Probe");
    // Without this the scene change under test would take the probe away with the old scene.
    o->DontDestroyOnLoad();
    probe = o->AddComponent<Probe>();
    // Subscribed after FromScene is loaded, because the tests that never reset sceneLoads rely on
    // that load not being counted: the unknown scene test expects 0.
    loads = hw.world().sceneLoaded.Subscribe([this](const std::string&) { ++sceneLoads; });
    Frame();
    probe->frames.clear();
  }
  // The callback holds this fixture's address, so it must go before the fixture does.
  ~TransitionTest() override { hw.world().sceneLoaded.Unsubscribe(loads); }

  // Index of the first drawn frame of the new scene, and of the first without the
  // canvas; -1 when none.
  [[nodiscard]] int FirstFrameOf(const std::string& sceneName) const {
    for (std::size_t i = 0; i < probe->frames.size(); ++i) {
      if (probe->frames[i].scene == sceneName) return int(i);
    }
    return -1;
  }
  [[nodiscard]] int FirstFrameWithoutCanvas() const {
    for (std::size_t i = 0; i < probe->frames.size(); ++i) {
      if (probe->frames[i].alpha < 0.0f) return int(i);
    }
    return -1;
  }

  Probe* probe = nullptr;
  int sceneLoads = 0;
  engine::EventToken loads = 0;
};

TEST_F(TransitionTest, FadesOutLoadsAndFadesBackOverTheDuration) {
  struct Case {
    const char* name;
    float duration;
    bool viaButton;
    engine::Color color;
    int newSceneFrame;  // first frame drawn in the new scene (frame 0 starts the change)
    int goneFrame;      // first frame drawn without the overlay
    int tolerance;
  };
  // The duration covers both halves of the fade. At 60 frames a second, one second gives 30 frames
  // to each half, so the new scene is first drawn around frame 31 and the overlay is gone around
  // frame 62.
  const Case cases[] = {
      // Spends one frame fully covered, loads, and is clear in the next frame.
      {"zero duration", 0.0f, false, engine::Color::Black(), 1, 2, 0},
      {"a fifth of a second, from a button", 0.2f, true, engine::Color::White(), 7, 14, 1},
      {"one second", 1.0f, false, engine::Color::Black(), 31, 62, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The previous case ended in ToScene, so each case goes back and starts its list and its count
    // afresh.
    hw.world().LoadScene("FromScene");
    probe->frames.clear();
    sceneLoads = 0;
    DuringNextFrame([&c] {
      if (c.viaButton) {
        auto* button = engine::World::Current().CreateObject("PlayButton")->AddComponent<SceneTransition>();
        button->scene = "ToScene";
        button->duration = c.duration;
        button->color = c.color;
        button->PerformTransition();
      } else {
        Transition::LoadLevel("ToScene", c.duration, c.color);
      }
    });
    ASSERT_TRUE(Transition::IsRunning());
    // The extra 0.2 s leaves room for frames drawn after the overlay has gone.
    hw.RunFor(c.duration + 0.2);
    EXPECT_FALSE(Transition::IsRunning());
    EXPECT_EQ(hw.world().Find("TransitionCanvas"), nullptr);
    EXPECT_EQ(sceneLoads, 1);
    EXPECT_EQ(hw.world().Find("FromSceneMarker"), nullptr);
    EXPECT_NE(hw.world().Find("ToSceneMarker"), nullptr);

    const int loaded = FirstFrameOf("ToScene");
    const int gone = FirstFrameWithoutCanvas();
    EXPECT_NEAR(loaded, c.newSceneFrame, c.tolerance);
    EXPECT_NEAR(gone, c.goneFrame, c.tolerance);
    // These two stop the test before a -1 from the searches, or a 0, is used to index the frame
    // before. With zero duration loaded is 1 and gone is 2, so frame 0 must be opaque and frame 1
    // clear.
    ASSERT_GT(loaded, 0);
    ASSERT_GT(gone, loaded);
    const auto& f = probe->frames;
    EXPECT_FLOAT_EQ(f[std::size_t(loaded - 1)].alpha, 1.0f) << "fully covered when the old scene goes";
    EXPECT_FLOAT_EQ(f[std::size_t(gone - 1)].alpha, 0.0f) << "clear before the overlay goes";
    for (int i = 1; i < loaded; ++i) EXPECT_GE(f[std::size_t(i)].alpha, f[std::size_t(i - 1)].alpha) << i;
    // Starts one past the first frame of the new scene, so the rise and the fall are compared
    // separately.
    for (int i = loaded + 1; i < gone; ++i) EXPECT_LE(f[std::size_t(i)].alpha, f[std::size_t(i - 1)].alpha) << i;
    // Rebuilt from red, green and blue because the recorded alpha is the fade's and changes from
    // frame to frame.
    EXPECT_EQ(engine::Color(f[0].color.r, f[0].color.g, f[0].color.b), c.color);
  }
}

TEST_F(TransitionTest, OverlayIsTheCanvasFirstChildAndTheTransitionItsLast) {
  DuringNextFrame([] { Transition::LoadLevel("ToScene", 1.0f, engine::Color::Black()); });
  engine::SceneObject* canvas = Transition::canvasObject.Get();
  ASSERT_NE(canvas, nullptr);
  EXPECT_EQ(canvas->Name(), "TransitionCanvas");
  ASSERT_EQ(canvas->ChildCount(), 2u);
  auto* transition = canvas->GetChild(1)->GetComponent<Transition>();
  ASSERT_NE(transition, nullptr);
  EXPECT_EQ(canvas->GetChild(1)->Name(), "Transition");
  EXPECT_EQ(transition->m_overlay.Get(), canvas->GetChild(0));
  auto* overlay = canvas->GetChild(0)->GetComponent<engine::RectTransform>();
  EXPECT_EQ(overlay->Size(), canvas->GetComponent<engine::Canvas>()->Size());
  EXPECT_TRUE(canvas->GetChild(0)->GetComponent<engine::Image>()->raycastTarget) << "no taps during the change";
}

TEST_F(TransitionTest, SecondChangeWhileOneRunsIsRefused) {
  DuringNextFrame([] { Transition::LoadLevel("ToScene", 0.4f, engine::Color::Black()); });
  hw.RunFor(0.1);
  // Asks for the scene being left, so a change wrongly let through would show in both the load
  // count and the final scene name.
  DuringNextFrame([] { Transition::LoadLevel("FromScene", 0.4f, engine::Color::Black()); });
  hw.RunFor(1.0);
  EXPECT_EQ(sceneLoads, 1);
  EXPECT_EQ(hw.world().ActiveSceneName(), "ToScene");
  EXPECT_FALSE(Transition::IsRunning());
  // Afterwards a change goes through again.
  DuringNextFrame([] { Transition::LoadLevel("FromScene", 0.0f, engine::Color::Black()); });
  // A change of zero duration draws the new scene one frame after its start and loses the overlay
  // in the next.
  Frame(2);
  EXPECT_EQ(hw.world().ActiveSceneName(), "FromScene");
}

TEST_F(TransitionTest, UnknownSceneFadesBackToTheSceneItLeft) {
  DuringNextFrame([] { Transition::LoadLevel("NoSuchScene", 0.2f, engine::Color::Black()); });
  hw.RunFor(0.5);
  EXPECT_EQ(sceneLoads, 0);
  EXPECT_EQ(hw.world().ActiveSceneName(), "FromScene");
  EXPECT_NE(hw.world().Find("FromSceneMarker"), nullptr);
  EXPECT_FALSE(Transition::IsRunning());
}

}  // namespace
