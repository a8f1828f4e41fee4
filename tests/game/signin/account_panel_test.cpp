// The account widgets on the home screen: what each shows for the sign-in events,
// and the home screen drawn offscreen signed out and signed in (name and picture
// from the real provider). TESSEL_SIGNIN_SHOTS=<folder> keeps the pictures.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/world.h"
#include "engine/render/render_system.h"
#include "engine/render/sdl_painter.h"
#include "engine/render/screen.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "game/core/base_scene.h"
#include <thread>
#include "engine/ui/raw_image.h"
#include "engine/ui/text.h"
#include "game/core/animated_button.h"
#include "game/map/map_scenes.h"
#include "game/play/play_scenes.h"
#include "game/signin/account_widgets.h"
#include "tests/game/signin/sign_in_fixture.h"

namespace {

using namespace std::chrono_literals;

class AccountPanelTest : public ::testing::Test {
 protected:
  // HomeShotTest calls this again for its own suite, so the key store set-up and the scene
  // registrations must bear being repeated in one process. The key store comes first, before a
  // test makes a sign-in object.
  static void SetUpTestSuite() {
    signintest::UseFileKeyStore();
    Tessel::Game::Scenes::RegisterPlayScenes();
    Tessel::Game::Scenes::RegisterMapScenes();
  }

  // The panel built on a fresh object in `w`, with the world's sign-in components.
  static engine::SceneObject* Panel(signintest::SignInWorld& w) {
    engine::Canvas* canvas = engine::CreateCanvas("Canvas", 0);
    engine::RectTransform* panel = engine::CreateUiObject("AccountPanel", &canvas->Object());
    panel->sizeDelta = {1000.0f, 200.0f};
    // The builder must pick up the sign-in object the world already has. With a second one, the
    // events the tests raise on w.signIn would not reach these widgets.
    EXPECT_EQ(BuildAccountPanel(&panel->Object(), nullptr), w.signIn);
    w.RunFrames(1);
    return &panel->Object();
  }
  // Gives null when either the child or its text component is missing, so callers check before
  // they read.
  static engine::Text* TextOf(engine::SceneObject* panel, const char* name) {
    engine::SceneObject* o = panel->Find(name);
    return o ? o->GetComponent<engine::Text>() : nullptr;
  }
};

TEST_F(AccountPanelTest, TextsFollowSignInAndSignOut) {
  signintest::SignInWorld w(nullptr, false);
  engine::SceneObject* panel = Panel(w);
  engine::Text* name = TextOf(panel, "LoginNameText");
  engine::Text* status = TextOf(panel, "LoginStatusText");
  ASSERT_TRUE(name && status);
  // Copies, because the texts themselves are overwritten further down.
  const std::string sceneName = name->text, sceneStatus = status->text;

  // Start-up with stored tokens: only the picture follows OnInitialized.
  w.signIn->OnInitialized.Raise(LoginData{"a", "Demo Player", "", LoginStatus::LoggedIn});
  EXPECT_EQ(name->text, sceneName);
  EXPECT_EQ(status->text, sceneStatus);
  auto* image = panel->Find("LoginImage")->GetComponent<LoginImage>();
  // The picture widget logs OnInitialized under the same label as a login change. With no picture
  // address the line after "UserImage: " is empty and completion is logged at once, without a
  // frame in between.
  EXPECT_EQ(image->_debugText, "OnLoginChanged LoggedIn\nUserImage: \nwww complete\n");

  w.signIn->OnLoginChanged.Raise(LoginData{"a", "Demo Player", "", LoginStatus::LoggedIn});
  EXPECT_EQ(name->text, "Willkommen Demo Player");
  EXPECT_EQ(status->text, "New Status: LoggedIn");
  // A refresh after a restart knows no name.
  w.signIn->OnLoginChanged.Raise(LoginData{"b", "", "", LoginStatus::LoggedIn});
  // An empty name is put into the greeting as it is, so the trailing space stays.
  EXPECT_EQ(name->text, "Willkommen ");
  w.signIn->OnLoginChanged.Raise(LoginData{{}, {}, {}, LoginStatus::LoggedOut});
  EXPECT_EQ(name->text, "Auf Wiedersehen");
  EXPECT_EQ(status->text, "New Status: LoggedOut");
  // The earlier login lines are gone: the widget starts its debug text anew for a change and does
  // not append to it.
  EXPECT_EQ(image->_debugText, "OnLoginChanged LoggedOut\nSet Logout Pic");
  EXPECT_TRUE(panel->Find("LoginImage")->Find("SignedOut")->ActiveSelf());
  EXPECT_FALSE(panel->Find("LoginImage")->Find("Picture")->ActiveSelf());

#ifndef NDEBUG
  // The status line is checked in debug builds only; with NDEBUG defined this part is not
  // compiled.
  w.signIn->OnLoginStatusUpdate.Raise(OAuthStatus::SignInStarted);
  EXPECT_EQ(TextOf(panel, "LoginDebugText")->text, "DebugEvent: SignInStarted");
#endif
}

// Despite the event's name, false does not hide the button: its object stays active and only stops
// taking input.
TEST_F(AccountPanelTest, ButtonIsOnlyGreyedWhileAnOperationRuns) {
  signintest::SignInWorld w(nullptr, false);
  engine::SceneObject* panel = Panel(w);
  auto* button = panel->Find("SignInButton")->GetComponent<Tessel::Core::AnimatedButton>();
  w.signIn->OnLoginButtonVisibilityChanged.Raise(false);
  EXPECT_FALSE(button->interactable);
  EXPECT_TRUE(button->Object().ActiveSelf());
  w.signIn->OnLoginButtonVisibilityChanged.Raise(true);
  EXPECT_TRUE(button->interactable);
}

TEST_F(AccountPanelTest, WidgetsLetGoOfTheSignInEventsWhenDestroyed) {
  signintest::SignInWorld w(nullptr, false);
  // Measured before the panel exists and used as the baseline, since the sign-in world may have
  // subscribers of its own. The count has to return to this number, not to zero.
  const std::size_t before = w.signIn->OnLoginChanged.Count();
  engine::SceneObject* panel = Panel(w);
  EXPECT_GT(w.signIn->OnLoginChanged.Count(), before);
  panel->Destroy();
  w.RunFrames(2);
  EXPECT_EQ(w.signIn->OnLoginChanged.Count(), before);
  w.signIn->OnLoginChanged.Raise(LoginData{{}, {}, {}, LoginStatus::LoggedOut});  // reaches no dead widget
}

TEST_F(AccountPanelTest, FloatingSwingsAboutItsRestingHeightWithAPeriodOfPi) {
  engine::testing::HeadlessWorld hw(60);
  engine::SceneObject* o = hw.world().CreateObject("Float");
  o->AddComponent<PopupFloating>();
  hw.RunFrames(1);
  // Read after one frame, so the resting height is taken from an object that is already running.
  const float start = o->Position().y;
  float lowest = start, highest = start;
  // 60 × π is about 188.5, so 188 frames end half a frame short of a full period. The tolerance on
  // the last check covers that.
  for (int i = 0; i < 188; ++i) {  // π seconds at 60 frames a second
    hw.RunFrames(1);
    lowest = std::min(lowest, o->Position().y);
    highest = std::max(highest, o->Position().y);
  }
  // Up for half the period, down for the other: 0.002 per frame at the steepest,
  // 0.002 × 60 = 0.12 units from bottom to top.
  EXPECT_NEAR(highest - lowest, 0.12f, 0.005f);
  EXPECT_NEAR(o->Position().y, start, 0.01f) << "back after one period";
}

class HomeShotTest : public AccountPanelTest {
 protected:
  // This hides the base class's function of the same name, and the test framework calls only this
  // one, so the base set-up is called by hand. One provider process then serves the whole suite.
  static void SetUpTestSuite() {
    AccountPanelTest::SetUpTestSuite();
    provider = new signintest::DevProvider();
  }
  static void TearDownTestSuite() {
    delete provider;
    provider = nullptr;
  }
  // Without the environment variable nothing is written and the test checks the same things as
  // before.
  void Keep(engine::OffscreenPainter& painter, const char* file) {
    if (const char* dir = std::getenv("TESSEL_SIGNIN_SHOTS")) {
      EXPECT_TRUE(painter.SavePng(std::string(dir) + "/" + file));
    }
  }
  static inline signintest::DevProvider* provider = nullptr;
};

TEST_F(HomeShotTest, HomeScreenSignedOutThenSignedInWithNameAndPicture) {
  ASSERT_TRUE(provider->Running()) << provider->StartError();
  // Both settings are in place before the scene loads, because sign-in initializes soon after and
  // has to find this provider and accept its certificate.
  OAuthConfig::SetAuthoritySetting(provider->Issuer());
  OAuthConfig::SetCaFileSetting(provider->CaFile());
  engine::testing::HeadlessWorld hw;
  engine::Screen::SetSize(540, 960);
  engine::OffscreenPainter painter{540, 960};
  engine::RenderSystem render{&painter};
  ASSERT_TRUE(painter.Ok());
  hw.world().AddSystem(&render);
  hw.world().LoadScene("HomeScene");
  hw.RunFor(0.2);
  SignInBehavior* signIn = SignInBehavior::Instance();
  ASSERT_NE(signIn, nullptr);
  ASSERT_TRUE(signIn->IsInitialized());
  // Past the daily bonus, so the home screen itself shows.
  hw.RunFor(1.0);
  engine::World& world = hw.world();
  auto closePopups = [&] {
    // Closing one popup can bring up the next, so the scene is asked again on each pass, with 0.6
    // seconds for the closing to finish. Five passes bound the loop if popups keep coming.
    for (int i = 0; i < 5; ++i) {
      if (auto* scene = world.FindObjectOfType<Tessel::Core::BaseScene>(); scene && scene->CurrentPopup()) {
        scene->CloseCurrentPopup();
        hw.RunFor(0.6);
      }
    }
  };
  closePopups();
  hw.RunFor(0.5);
  Keep(painter, "home_signed_out.png");

  auto browser = std::make_unique<signintest::FormBrowser>(provider->CaFile(), "quillmoor.demo://callback");
  // Replaces the real browser before the click. The walker fills in the provider's forms itself,
  // so the sign-in needs no window and no player.
  signIn->_authClient->SetBrowser(std::move(browser));
  signIn->ClickSignInOrSignOut();
  auto* image = world.FindObjectOfType<LoginImage>();
  ASSERT_NE(image, nullptr);
  // A wall-clock limit, because the sign-in and the picture download are real network traffic and
  // do not keep pace with the world's frames. The finished download is the last step, so waiting
  // for it covers the whole sign-in.
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (image->downloadsFinished == 0 && std::chrono::steady_clock::now() < deadline) {
    hw.RunFrames(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  hw.RunFor(0.3);
  ASSERT_TRUE(signIn->_signInState.IsSignedIn);
  auto* picture = image->PictureComponent.Get();
  ASSERT_TRUE(picture && picture->HasPixels());
  EXPECT_EQ(picture->PixelSize().x, 96.0f);
  Keep(painter, "home_signed_in.png");
  engine::Text* name = world.FindObjectOfType<LoginNameText>()->textComponent.Get();
  EXPECT_EQ(name->text, "Willkommen Demo Player");
  // The picture's blue disc is drawn where the signed-out picture was.
  bool blue = false;
  // One matching pixel in the row y = 55, x from 60 to 149, is enough. The limits on red and green
  // keep white or light grey from passing as blue.
  for (int x = 60; x < 150 && !blue; ++x) {
    const engine::Color c = painter.PixelAt(x, 55);
    blue = c.b > 0.85f && c.r < 0.45f && c.g < 0.6f;
  }
  EXPECT_TRUE(blue);
  // The render system and painter are declared after the world and are destroyed before it, so the
  // world has to let go of the system first.
  hw.world().RemoveSystem(&render);
  // These settings are static and outlive the test, so they must not go on naming a provider that
  // ends with this suite.
  OAuthConfig::SetAuthoritySetting("");
  OAuthConfig::SetCaFileSetting("");
}

}  // namespace
