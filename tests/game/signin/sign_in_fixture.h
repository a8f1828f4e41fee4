// A headless world with the sign-in components on one object, pointed at the real
// provider, with every event and log line recorded.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/testing/headless_world.h"
#include "game/signin/oauth_data.h"
#include "game/signin/sign_in_behavior.h"
#include "tests/game/signin/provider_fixture.h"

namespace signintest {

class SignInWorld {
 public:
  // `authority` empty: the provider's issuer.
  SignInWorld(const DevProvider* provider, bool initialize = true);
  ~SignInWorld();

  // Runs frames with a short real pause each, until `done` or `seconds` of real time.
  bool RunUntil(const std::function<bool()>& done, double seconds = 20.0);
  bool RunUntilStatus(OAuthStatus status, double seconds = 20.0);
  void RunFrames(int n) { world.RunFrames(n); }
  // Clicks the button's entry and waits for that status.
  bool Click(OAuthStatus until, double seconds = 20.0);
  void InstallFormBrowser();

  [[nodiscard]] bool Saw(OAuthStatus status) const;
  [[nodiscard]] int Count(OAuthStatus status) const;
  [[nodiscard]] std::string Logs() const;
  // True when no log line holds `secret`.
  [[nodiscard]] bool LogsFree(const std::string& secret) const;

  engine::testing::HeadlessWorld world;
  engine::SceneObject* root = nullptr;
  OAuthConfig* config = nullptr;
  OAuthData* data = nullptr;
  SignInBehavior* signIn = nullptr;
  FormBrowser* browser = nullptr;  // owned by the client

  std::vector<std::string> events;
  std::vector<OAuthStatus> statuses;
  std::vector<std::string> errors;
  std::vector<std::optional<CustomOAuthData>> stored;
  std::vector<LoginData> logins;
  std::vector<LoginData> initialized;
  std::vector<std::string> logLines;

 private:
  engine::LogSink previousSink_;
  const DevProvider* provider_;
};

}  // namespace signintest
