// Shared by the scene, popup and sound tests: a headless world with a
// 1080 x 1920 screen and canvas, the headless audio backend recording plays,
// a scene controller on that canvas, and test popup templates.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/audio/audio.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/render/screen.h"
#include "engine/testing/headless_world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "game/core/base_scene.h"
#include "game/core/popup.h"

namespace scenes_test {

// What happened, in order, across the popups of a test.
inline std::vector<std::string>& Journal() {
  static std::vector<std::string> j;
  return j;
}

// A generic popup: notes its hooks in the journal and keeps what its opener
// handed it.
class TestPopup : public Tessel::Core::Popup {
 public:
  std::string data;
  int starts = 0;

 protected:
  void Awake() override {
    Popup::Awake();
    Journal().push_back(Object().Name() + ":Awake");
  }
  void Start() override {
    Popup::Start();
    ++starts;
    Journal().push_back(Object().Name() + ":Start");
  }
};

// Something that is not a TestPopup, for opening with the wrong type.
class OtherPopup : public Tessel::Core::Popup {};

inline constexpr const char* kTestPopup = "Popups/TestPopup";
inline constexpr const char* kAnimatedPopup = "Popups/AnimatedTestPopup";
inline constexpr const char* kNotAPopup = "Popups/NotAPopup";

inline engine::SceneObject* BuildTestPopup(engine::World&, engine::SceneObject* parent, bool animated) {
  engine::RectTransform* rect = engine::CreateUiObject(animated ? "AnimatedTestPopup" : "TestPopup", parent);
  rect->sizeDelta = {800.0f, 600.0f};
  engine::SceneObject& o = rect->Object();
  o.AddComponent<engine::Image>()->sprite = "art/ui/panel.svg";
  if (animated) o.AddComponent<engine::Animator>()->controller = Tessel::Core::DefaultPopupAnimator();
  o.AddComponent<TestPopup>();
  return &o;
}

inline void RegisterTestTemplates() {
  engine::Templates::Register(
      kTestPopup, [](engine::World& w, engine::SceneObject* parent) { return BuildTestPopup(w, parent, false); });
  engine::Templates::Register(
      kAnimatedPopup, [](engine::World& w, engine::SceneObject* parent) { return BuildTestPopup(w, parent, true); });
  engine::Templates::Register(kNotAPopup, [](engine::World&, engine::SceneObject* parent) {
    return &engine::CreateUiObject("JustAnImage", parent)->Object();
  });
}

// Calls a function from its Update, so code runs inside a frame as a click would.
class CallInUpdate : public engine::Component {
 public:
  std::function<void()> fn;

 protected:
  void Update() override {
    if (auto f = std::exchange(fn, nullptr)) f();
  }
};

class ScenesTest : public ::testing::Test {
 protected:
  ScenesTest() {
    engine::Screen::SetSize(1080, 1920);
    Journal().clear();
    RegisterTestTemplates();
    hw.world().AddSystem(&audio);
    canvas = engine::CreateCanvas("Canvas");
    scene = hw.world().CreateObject("TestScene")->AddComponent<Tessel::Core::BaseScene>();
    scene->canvas = canvas;
    hw.RunFrames(1);
  }

  void Frame(int n = 1) { hw.RunFrames(n); }
  [[nodiscard]] engine::SceneObject* CanvasObject() const { return &canvas->Object(); }
  [[nodiscard]] engine::HeadlessAudio& Recorded() { return *engine::Audio::Headless(); }

  // Runs `fn` inside the next frame's Update.
  void DuringNextFrame(std::function<void()> fn) {
    if (!caller) {
      engine::SceneObject* o = hw.world().CreateObject("Caller");
      o->DontDestroyOnLoad();
      caller = o->AddComponent<CallInUpdate>();
    }
    caller->fn = std::move(fn);
    Frame();
  }

  // Audio outlives the world, so nothing plays into a closed mixer.
  engine::AudioSystem audio{engine::AudioBackendKind::Headless};
  engine::testing::HeadlessWorld hw;
  engine::Canvas* canvas = nullptr;
  Tessel::Core::BaseScene* scene = nullptr;
  CallInUpdate* caller = nullptr;
};

}  // namespace scenes_test
