/*
 * Builds one object with the sign-in components and steps its world frame by frame until a
 * condition holds. Event callbacks append a text to `events`, which keeps the order across all
 * kinds, and most also store their payload in a typed vector. The waiting helpers read those
 * vectors, so a test acts, waits, then compares. Replacing the client destroys the browser it
 * owns, so InstallFormBrowser must run again before `browser` is used.
 */
#include "tests/game/signin/sign_in_fixture.h"

#include <unistd.h>

#include <chrono>
#include <thread>

namespace signintest {

SignInWorld::SignInWorld(const DevProvider* provider, bool initialize) : provider_(provider) {
  previousSink_ = engine::SetLogSink([this](engine::LogLevel, std::string_view line) { logLines.emplace_back(line); });
  root = world.world().CreateObject("SignIn");
  config = root->AddComponent<OAuthConfig>();
  if (provider_) {
    config->Authority = provider_->Issuer();
    config->CaFile = provider_->CaFile();
  }
  config->RequestTimeoutSeconds = 5;
  data = root->AddComponent<OAuthData>();
  signIn = root->AddComponent<SignInBehavior>();
  signIn->Config = config;
  // Set before the first frame, as are the subscriptions below; otherwise OnInitialized could pass
  // unrecorded.
  signIn->InitializeOnStart = initialize;
  signIn->OnInitialized.Subscribe([this](const LoginData& d) {
    initialized.push_back(d);
    events.push_back(std::string("OnInitialized(") + ToString(d.LoginStatus) + ")");
  });
  signIn->OnLoginChanged.Subscribe([this](const LoginData& d) {
    logins.push_back(d);
    events.push_back(std::string("OnLoginChanged(") + ToString(d.LoginStatus) + ")");
  });
  signIn->OnLoginStatusUpdate.Subscribe([this](OAuthStatus s) {
    statuses.push_back(s);
    events.push_back(std::string("OnLoginStatusUpdate(") + ToString(s) + ")");
  });
  signIn->OnLoginButtonVisibilityChanged.Subscribe([this](bool v) {
    events.push_back(std::string("OnLoginButtonVisibilityChanged(") + (v ? "true" : "false") + ")");
  });
  signIn->OnAccessDataChanged.Subscribe([this](const std::optional<CustomOAuthData>& d) {
    stored.push_back(d);
    events.push_back(std::string("OnAccessDataChanged(") + (d ? "data" : "none") + ")");
  });
  signIn->OnErrorAccured.Subscribe([this](const std::string& e) {
    errors.push_back(e);
    events.push_back("OnErrorAccured");
  });
  world.RunFrames(1);
  // The client is looked for only after this frame, because InstallFormBrowser does nothing while
  // `_authClient` is null.
  if (initialize) InstallFormBrowser();
}

SignInWorld::~SignInWorld() {
  // The sink captures `this`, so it goes back before the members are destroyed; a line logged
  // during the world's teardown would otherwise reach a dead vector.
  engine::WallClock::UseSystem();
  engine::SetLogSink(previousSink_);
}

void SignInWorld::InstallFormBrowser() {
  if (!signIn->_authClient || !provider_) return;
  auto b = std::make_unique<FormBrowser>(provider_->CaFile(), config->RedirectUri);
  browser = b.get();
  signIn->_authClient->SetBrowser(std::move(b));
}

bool SignInWorld::RunUntil(const std::function<bool()>& done, double seconds) {
  // Real time on the steady clock, so a faked WallClock neither shortens nor stretches the wait.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < deadline) {
    if (done()) return true;
    world.RunFrames(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return done();
}

bool SignInWorld::RunUntilStatus(OAuthStatus status, double seconds) {
  // Looks at the whole history: a status seen earlier ends the wait at once, without a frame.
  return RunUntil([&] { return Saw(status); }, seconds);
}

bool SignInWorld::Click(OAuthStatus until, double seconds) {
  // Counting first makes an earlier status of the same kind not end this wait.
  const int before = Count(until);
  signIn->ClickSignInOrSignOut();
  // The button comes back after the status: wait for both.
  return RunUntil([&] { return Count(until) > before && !signIn->_signInState.AuthOperationInProgress; }, seconds);
}

bool SignInWorld::Saw(OAuthStatus status) const { return Count(status) > 0; }

int SignInWorld::Count(OAuthStatus status) const { return int(std::count(statuses.begin(), statuses.end(), status)); }

std::string SignInWorld::Logs() const {
  std::string all;
  for (const std::string& l : logLines) all += l + "\n";
  return all;
}

bool SignInWorld::LogsFree(const std::string& secret) const {
  // An empty text is found in every line, so it is answered separately.
  if (secret.empty()) return true;
  for (const std::string& l : logLines)
    if (l.find(secret) != std::string::npos) return false;
  return true;
}

}  // namespace signintest
