// SignInBehavior: the one owner of the player's sign-in. It starts sign-in and
// sign-out, refreshes the access token before it expires, gives up an operation
// whose reply never comes, and tells the game through six events.
//
// Everything runs on the main thread; the client's calls are frame tasks that
// resume there. `AuthOperationInProgress` and `RefreshRunning` are the only guards:
// one sign-in or sign-out at a time, one refresh at a time.
//
// Lifetime: a scene singleton. Widgets that subscribe must unsubscribe when they
// go, or not outlive it. It owns the AuthClient and every task it starts.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/core/event.h"
#include "engine/core/handle.h"
#include "engine/core/task.h"
#include "game/core/scene_singleton.h"
#include "game/signin/auth_client.h"
#include "game/signin/oauth_config.h"
#include "game/signin/sign_in_types.h"

namespace Game {
class WebViewHandler;
}

struct SignInState {
  bool ReplyReceived = false;
  bool AuthOperationInProgress = false;
  bool SignInOrSignOutCancelled = false;
  bool RefreshRunning = false;
  bool IsSignedIn = false;
  std::optional<SignInTime> WatchForReplyStartTime;
  std::optional<SignInTime> ExpirationTime;
  std::optional<SignInTime> AuthenticationTime;
};

class SignInBehavior : public Quillmoor::Framework::SceneSingleton<SignInBehavior> {
 public:
  static constexpr double MaxSecondsToWaitForAuthReply = 3.0;

  // --- configured ---------------------------------------------------------------------
  engine::Ref<OAuthConfig> Config;
  engine::Ref<Game::WebViewHandler> WebViewHandler;
  bool InitializeOnStart = true;

  // --- events -------------------------------------------------------------------------
  engine::Event<const LoginData&> OnInitialized;
  engine::Event<const LoginData&> OnLoginChanged;
  engine::Event<OAuthStatus> OnLoginStatusUpdate;
  engine::Event<bool> OnLoginButtonVisibilityChanged;
  engine::Event<const std::optional<CustomOAuthData>&> OnAccessDataChanged;
  engine::Event<const std::string&> OnErrorAccured;

  // --- state --------------------------------------------------------------------------
  SignInState _signInState;
  std::unique_ptr<AuthClient> _authClient;

  [[nodiscard]] bool IsInitialized() const { return isInitialized_; }
  // The instance if there is one; never makes one (for handlers going away).
  [[nodiscard]] static SignInBehavior* Existing() { return _instance; }

  void InitializeSignInBehaviour();
  void ClickSignInOrSignOut();
  engine::Task<> OnSignInClickedAsync();
  void OnSignOutClicked();
  // A reply delivered from outside (the redirect handed over by the desktop).
  void OnAuthReply(const std::optional<std::string>& value);
  void CancelAuthOperation();

 protected:
  void Start() override;
  void Update() override;
  void OnApplicationPause(bool paused) override;

 private:
  engine::Task<> SignIn();
  engine::Task<> SignOut();
  engine::Task<> FrameRun();
  engine::Task<> ClickTask();
  engine::Task<> SignOutTask();
  void ResetSignInStatusFlags();
  [[nodiscard]] bool IsAccessTokenExpired(SignInTime now) const;
  [[nodiscard]] bool IsRefreshTokenExpired(SignInTime now) const;
  [[nodiscard]] OAuthConfig& Settings();

  bool isInitialized_ = false;
  std::unique_ptr<OAuthConfig> ownConfig_;  // when the scene configured none
};

// "YYYY-MM-DD HH:MM:SS" local, for the log lines about token times.
[[nodiscard]] std::string SignInTimeText(const std::optional<SignInTime>& time);
