// The account widgets: the sign-in button, the account picture, the welcome and
// status texts, a diagnostic text, and PopupFloating, which bobs an object gently.
// Each subscribes to SignInBehavior's events when it is created and unsubscribes
// when destroyed, so a widget may outlive the sign-in component safely.
//
// BuildAccountPanel fills a panel (the home screen's "AccountPanel") with them, and
// makes the sign-in components of the scene when it has none.
#pragma once

#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/handle.h"
#include "engine/core/task.h"
#include "engine/net/http_client.h"
#include "game/signin/sign_in_types.h"

namespace engine {
class Image;
class RawImage;
class Text;
class SceneObject;
class RectTransform;
}  // namespace engine
namespace Tessel::Core {
class AnimatedButton;
}

class SignInBehavior;

// Subscriptions to SignInBehavior, removed when the widget goes, if the sign-in
// component they were made on still exists (held by handle, never dangling).
class SignInWidget : public engine::Component {
 protected:
  void OnDestroy() override;
  // Records a subscription made on `owner`'s `event`.
  template <class EventT, class F>
  void Follow(SignInBehavior* owner, EventT& event, F handler) {
    SetOwner(owner);
    tokens_.push_back({&event, event.Subscribe(std::move(handler))});
    unsubscribe_.push_back([](void* e, engine::EventToken t) { static_cast<EventT*>(e)->Unsubscribe(t); });
  }

 private:
  void SetOwner(SignInBehavior* owner);
  engine::Ref<SignInBehavior> owner_;
  struct Subscription {
    void* event;
    engine::EventToken token;
  };
  std::vector<Subscription> tokens_;
  std::vector<void (*)(void*, engine::EventToken)> unsubscribe_;
};

class SignInButton : public SignInWidget {
 public:
  engine::Ref<Tessel::Core::AnimatedButton> _buttonLogin;
  void ClickSignInAndSignOut();
  // Also follows sign-in and sign-out to say which one a press does.
  engine::Ref<engine::Text> label;

 protected:
  void Awake() override;

 private:
  void LoginButtonVisibilityChanged(bool visible);
  void ShowAction(const LoginData& data);
};

class LoginImage : public SignInWidget {
 public:
  engine::Ref<engine::Image> ImageComponent;       // shows SpriteLoggedOut
  engine::Ref<engine::RawImage> PictureComponent;  // shows the downloaded picture
  std::string SpriteLoggedOut = "art/ui/account_signed_out.svg";
  bool ShowDebugLogs = false;
  std::string _debugText;

  // Downloads seen through (for tests and diagnostics).
  int downloadsFinished = 0;

 protected:
  void Awake() override;
  void Update() override;

 private:
  void OnLoginChanged(const LoginData& loginData);
  engine::Task<> DownloadPicture(std::string url);
  void ShowSignedOut();
  std::unique_ptr<engine::HttpClient> http_;
};

// The texts: each shows what one of SignInBehavior's events reports, on the
// Text of its own object.
class SignInText : public SignInWidget {
 public:
  engine::Ref<engine::Text> textComponent;

 protected:
  // Takes the object's Text; each text's Awake then follows its event.
  void Awake() override;
  // Shows `text` while the Text is there.
  void Show(std::string text);
};

class LoginNameText : public SignInText {
 protected:
  void Awake() override;

 private:
  void OnLoginChanged(const LoginData& loginData);
};

class LoginStatusText : public SignInText {
 protected:
  void Awake() override;

 private:
  void OnLoginChanged(const LoginData& loginData);
};

// Shown in debug builds only (the panel builder leaves it out of release builds).
class LoginDebugText : public SignInText {
 protected:
  void Awake() override;

 private:
  void OnLoginStatusUpdate(OAuthStatus message);
};

// Moves its object up by 0.002 × sin(runningTime + frame time) each frame, then
// adds twice the frame time: a gentle swing with a period of π seconds.
class PopupFloating : public engine::Component {
 public:
  float runningTime = 0.0f;

 protected:
  void Update() override;
};

// Fills `panel` with the account widgets (picture, welcome text, status text,
// sign-in button and, in debug builds, the diagnostic text) and makes sure the
// scene has the sign-in components: SignInBehavior with its OAuthConfig, the token
// store and a web view handler over `webRect` less a margin, below the panel
// (the whole screen when null). Returns the SignInBehavior.
SignInBehavior* BuildAccountPanel(engine::SceneObject* panel, engine::RectTransform* webRect);
