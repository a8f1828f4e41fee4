/*
 * Shows the sign-in state on a panel and passes the button's press back to the sign-in component.
 * State flows one way: SignInBehavior raises an event, and each widget's handler rewrites its own
 * text, picture or button from the data it carries. The widgets look up SignInBehavior once, in
 * Awake, so it has to exist before them; BuildAccountPanel therefore finds or creates it first.
 * The account picture is the one slow step: a coroutine downloads it while the signed-out image
 * stays in place.
 */
#include "game/signin/account_widgets.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/net/download.h"
#include "engine/ui/image.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/core/animated_button.h"
#include "game/core/ui_build.h"
#include "game/services/web_view_handler.h"
#include "game/signin/oauth_data.h"
#include "game/signin/sign_in_behavior.h"

// ---- subscriptions ------------------------------------------------------------------

void SignInWidget::SetOwner(SignInBehavior* owner) { owner_ = owner; }

// The two lists run in parallel: entry i of unsubscribe_ knows the real type behind the untyped
// event pointer in entry i of tokens_, so they must grow and be cleared together. One owner is
// remembered for the whole widget, so all its subscriptions have to be made on the same
// SignInBehavior.
void SignInWidget::OnDestroy() {
  // Only while the sign-in component lives: its events go with it.
  if (owner_.Get()) {
    for (std::size_t i = 0; i < tokens_.size(); ++i) unsubscribe_[i](tokens_[i].event, tokens_[i].token);
  }
  tokens_.clear();
  unsubscribe_.clear();
}

// ---- SignInButton ---------------------------------------------------------------------

void SignInButton::Awake() {
  // Without a sign-in component the button subscribes to nothing and does not try again later.
  SignInBehavior* signIn = SignInBehavior::Instance();
  if (!signIn) return;
  Follow(signIn, signIn->OnLoginButtonVisibilityChanged,
         [this](bool visible) { LoginButtonVisibilityChanged(visible); });
  // Both events lead to the same handler, so the label is right for the state found at start-up as
  // well as after each later change.
  Follow(signIn, signIn->OnInitialized, [this](const LoginData& d) { ShowAction(d); });
  Follow(signIn, signIn->OnLoginChanged, [this](const LoginData& d) { ShowAction(d); });
}

void SignInButton::ClickSignInAndSignOut() {
  if (SignInBehavior* signIn = SignInBehavior::Instance()) signIn->ClickSignInOrSignOut();
}

void SignInButton::LoginButtonVisibilityChanged(bool visible) {
  Tessel::Core::AnimatedButton* button = _buttonLogin.Get();
  if (!button) return;
  button->interactable = visible;
  // Still there, only greyed while an operation runs.
  if (auto* image = button->GetComponent<engine::Image>()) image->color.a = visible ? 1.0f : 0.55f;
}

// Only LoggedIn offers signing out; every other status, a failed or unfinished one included, reads
// "Sign in".
void SignInButton::ShowAction(const LoginData& data) {
  if (engine::Text* text = label.Get()) text->text = data.LoginStatus == LoginStatus::LoggedIn ? "Sign out" : "Sign in";
}

// ---- LoginImage --------------------------------------------------------------------------

void LoginImage::Awake() {
  SignInBehavior* signIn = SignInBehavior::Instance();
  if (!signIn) return;
  Follow(signIn, signIn->OnInitialized, [this](const LoginData& d) { OnLoginChanged(d); });
  Follow(signIn, signIn->OnLoginChanged, [this](const LoginData& d) { OnLoginChanged(d); });
}

// The client is made by the first download, so until then there is nothing to poll.
void LoginImage::Update() {
  if (http_) http_->Poll();
}

// Any status other than LoggedIn brings back the signed-out image. For LoggedIn the images are
// left as they are here, and DownloadPicture swaps them once it has a usable picture.
void LoginImage::OnLoginChanged(const LoginData& loginData) {
  _debugText = std::string("OnLoginChanged ") + ToString(loginData.LoginStatus) + "\n";
  if (loginData.LoginStatus == LoginStatus::LoggedIn) {
    StartTask(DownloadPicture(loginData.UserImage));
    _debugText += "UserImage: " + loginData.UserImage + "\nwww complete\n";
  } else {
    _debugText += "Set Logout Pic";
    ShowSignedOut();
  }
  if (ShowDebugLogs) engine::LogInfo(_debugText);
}

// The reverse of the swap at the end of DownloadPicture: the two objects take turns, one active
// and the other not.
void LoginImage::ShowSignedOut() {
  if (engine::Image* image = ImageComponent.Get()) {
    image->sprite = SpriteLoggedOut;
    image->Object().SetActive(true);
  }
  if (engine::RawImage* picture = PictureComponent.Get()) picture->Object().SetActive(false);
}

namespace {
// Where the download's callback leaves its result for the waiting coroutine; empty means still
// running.
struct PictureSlot {
  std::optional<engine::DownloadResult> result;
};
}  // namespace

// The address is taken by value because the coroutine goes on after the event handler has
// returned, when a reference into its LoginData might no longer hold.
engine::Task<> LoginImage::DownloadPicture(std::string url) {
  if (!http_) {
    http_ = std::make_unique<engine::HttpClient>();
    // The provider's own authority (a test one on a development machine) also
    // vouches for the picture it serves.
    if (const std::string ca = OAuthConfig::DefaultCaFile(); !ca.empty()) http_->SetCaFile(ca);
  }
  // Owned by both the coroutine and the callback. If the coroutine goes away first, a late answer
  // still writes into live memory.
  auto slot = std::make_shared<PictureSlot>();
  // A plain pointer is enough for the wait condition and the result below, since this coroutine's
  // own slot keeps the object alive.
  PictureSlot* pending = slot.get();
  engine::DownloadOptions options;
  // Bounds on what a remote address can cost: 15 seconds, and 4 << 20 = 4,194,304 bytes.
  options.timeout = std::chrono::milliseconds(15000);
  options.maxBytes = std::size_t{4} << 20;
  const engine::HttpRequestId id = engine::DownloadBytes(
      *http_, url, [slot](engine::DownloadResult r) { slot->result = std::move(r); }, options);
  (void)id;
  engine::WaitUntil done([pending] { return pending->result.has_value(); });
  co_await done;
  engine::DownloadResult& r = *pending->result;
  // Counted before the checks, so failed downloads and unreadable pictures count too.
  ++downloadsFinished;
  if (!r.ok) {
    // Without an error text the status stands in for it, for example "HTTP 404". The images are
    // not touched on failure, so whatever was showing stays.
    engine::LogWarning("LoginImage: " + (r.error.empty() ? "HTTP " + std::to_string(r.status) : r.error));
    co_return;
  }
  engine::RawImage* picture = PictureComponent.Get();
  // The pixels are set before either object is switched, so a picture that cannot be read does not
  // leave an empty frame.
  if (!picture || !picture->SetPixels(r.bytes, url)) {
    engine::LogWarning("LoginImage: the account picture is not an image");
    co_return;
  }
  if (ShowDebugLogs) engine::LogInfo("successful");
  picture->Object().SetActive(true);
  if (engine::Image* image = ImageComponent.Get()) image->Object().SetActive(false);
}

// ---- texts ---------------------------------------------------------------------------------

void SignInText::Awake() { textComponent = GetComponent<engine::Text>(); }

void SignInText::Show(std::string text) {
  if (engine::Text* shown = textComponent.Get()) shown->text = std::move(text);
}

// The base Awake has to run first: it finds the Text that Show writes to, and without it Show does
// nothing.
void LoginNameText::Awake() {
  SignInText::Awake();
  if (SignInBehavior* signIn = SignInBehavior::Instance())
    Follow(signIn, signIn->OnLoginChanged, [this](const LoginData& d) { OnLoginChanged(d); });
}

// Follows changes only, not OnInitialized, so the greeting set by BuildAccountPanel stays until
// the first change of login.
void LoginNameText::OnLoginChanged(const LoginData& loginData) {
  Show(loginData.LoginStatus == LoginStatus::LoggedIn ? "Willkommen " + loginData.UserName : "Auf Wiedersehen");
}

void LoginStatusText::Awake() {
  SignInText::Awake();
  if (SignInBehavior* signIn = SignInBehavior::Instance())
    Follow(signIn, signIn->OnLoginChanged, [this](const LoginData& d) { OnLoginChanged(d); });
}

void LoginStatusText::OnLoginChanged(const LoginData& loginData) {
  Show(std::string("New Status: ") + ToString(loginData.LoginStatus));
}

void LoginDebugText::Awake() {
  SignInText::Awake();
  if (SignInBehavior* signIn = SignInBehavior::Instance())
    Follow(signIn, signIn->OnLoginStatusUpdate, [this](OAuthStatus s) { OnLoginStatusUpdate(s); });
}

void LoginDebugText::OnLoginStatusUpdate(OAuthStatus message) { Show(std::string("DebugEvent: ") + ToString(message)); }

// ---- PopupFloating --------------------------------------------------------------------------

void PopupFloating::Update() {
  // The step is added to the current position, so a move made elsewhere is kept. Steps are
  // positive for the first half of the cycle and negative for the second: the object rises from
  // where it began and sinks back, by about 0.12 units at 60 frames a second.
  const float dt = engine::Time::DeltaTime();
  engine::Vec2 p = Object().Position();
  p.y += 0.002f * std::sin(runningTime + dt);
  Object().SetPosition(p);
  runningTime += 2.0f * dt;
}

// ---- the panel ---------------------------------------------------------------------------------

SignInBehavior* BuildAccountPanel(engine::SceneObject* panel, engine::RectTransform* webRect) {
  using namespace Tessel::Core::UiBuild;
  engine::World& world = *engine::World::CurrentOrNull();

  // The sign-in components, once per scene.
  SignInBehavior* signIn = world.FindObjectOfType<SignInBehavior>();
  // A scene that already has a SignInBehavior keeps its components and its web area; webRect is
  // not used then.
  if (!signIn) {
    engine::SceneObject* holder = world.CreateObject("SignIn");
    OAuthConfig* config = holder->AddComponent<OAuthConfig>();
    holder->AddComponent<OAuthData>();
    signIn = holder->AddComponent<SignInBehavior>();
    signIn->Config = config;
    engine::SceneObject* webObject = world.CreateObject("SignInWebView");
    auto* handler = webObject->AddComponent<Game::WebViewHandler>();
    // The provider's pages under the account panel, which stays in sight.
    engine::RectTransform* area = webRect ? engine::CreateUiObject("SignInWebArea", &webRect->Object()) : nullptr;
    if (area) {
      area->Stretch();
      // Measured from the stretched edges: 30 units on the left, right and bottom, and 250 at the
      // top for the panel. A parent of 1080 by 1920 leaves an area of 1020 by 1640.
      area->SetOffsetMin({30.0f, 30.0f});
      area->SetOffsetMax({-30.0f, -250.0f});
    }
    // With no area the handler falls back to covering the whole screen.
    handler->_webRect = area;
    // Activating this object is what opens the web view, so it rests inactive until a page is to
    // be shown. Its address is still empty here, so adding the handler has opened nothing.
    webObject->SetActive(false);
    signIn->WebViewHandler = handler;
  }

  // A soft plate keeps the writing readable over any background.
  engine::RectTransform* plate = Place(panel, "Plate", {0.0f, 0.0f}, {0.0f, 0.0f});
  plate->Stretch();
  engine::Image* plateImage = plate->Object().AddComponent<engine::Image>();
  plateImage->sprite = "art/ui/panel.svg";
  plateImage->color.a = 0.88f;
  plateImage->raycastTarget = false;

  // Picture on the left, the texts beside it, the button on the right.
  engine::RectTransform* frame = Place(panel, "LoginImage", {-330.0f, 0.0f}, {170.0f, 170.0f});
  frame->anchorMin = frame->anchorMax = {0.5f, 0.5f};
  engine::Image* ring = frame->Object().AddComponent<engine::Image>();
  ring->sprite = "art/ui/button_round.svg";
  engine::Image* signedOut =
      AddImage(&frame->Object(), "SignedOut", "art/ui/account_signed_out.svg", {0.0f, 0.0f}, {130.0f, 130.0f});
  engine::RectTransform* pictureRect = Place(&frame->Object(), "Picture", {0.0f, 0.0f}, {130.0f, 130.0f});
  auto* picture = pictureRect->Object().AddComponent<engine::RawImage>();
  // Starts hidden to match the signed-out image, which is active from the start.
  pictureRect->Object().SetActive(false);
  auto* loginImage = frame->Object().AddComponent<LoginImage>();
  // Set after the component is added, which works because LoginImage's Awake only subscribes; its
  // handlers look at these references when an event arrives.
  loginImage->ImageComponent = signedOut;
  loginImage->PictureComponent = picture;
  // Sits on the frame, so the ring and both images inside it swing together.
  frame->Object().AddComponent<PopupFloating>();

  engine::Text* name =
      AddPlateLabel(panel, "LoginNameText", "Guten Tag", {-30.0f, 34.0f}, {380.0f, 70.0f}, 33.0f, kPurpleEdge);
  name->alignment = engine::TextAlign::Left;
  name->Object().AddComponent<LoginNameText>();
  engine::Text* status =
      AddLabel(panel, "LoginStatusText", "New Status: None", {-20.0f, -22.0f}, {400.0f, 44.0f}, 30.0f, kInk, false);
  status->alignment = engine::TextAlign::Left;
  status->Object().AddComponent<LoginStatusText>();

  Tessel::Core::AnimatedButton* button = AddPlateButton(panel, "SignInButton", "art/ui/button_green.svg", "Sign in",
                                                        {370.0f, 0.0f}, {230.0f, 104.0f}, kGreenEdge);
  auto* signInButton = button->Object().AddComponent<SignInButton>();
  signInButton->_buttonLogin = button;
  // The label is found by its object name. If no such child exists the reference stays empty, and
  // the button works without changing its wording.
  if (engine::SceneObject* labelObject = button->Object().Find("Label"))
    signInButton->label = labelObject->GetComponent<engine::Text>();
  // The click handler holds a handle rather than a pointer, so a press after the widget is gone
  // does nothing.
  const engine::Ref<SignInButton> self(signInButton);
  button->onClick.Subscribe([self] {
    if (SignInButton* b = self.Get()) b->ClickSignInAndSignOut();
  });

#ifndef NDEBUG
  engine::Text* debug =
      AddLabel(panel, "LoginDebugText", "", {-20.0f, -62.0f}, {400.0f, 32.0f}, 22.0f, kInkSoft, false);
  debug->alignment = engine::TextAlign::Left;
  debug->Object().AddComponent<LoginDebugText>();
#endif
  return signIn;
}
