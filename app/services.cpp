/*
 * Builds the services a running game needs, wires them to one another and registers those that
 * step with the world, itself included. Analytics borrows the HTTP client and the store borrows
 * the purchase sheet, so teardown has to follow those pointers. Once a frame EarlyUpdate pumps the
 * network, the analytics and any sign-in replies. Detach must run while the world is still alive,
 * because it calls into it.
 */
#include "app/services.h"

#include <utility>

#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/net/http_client.h"
#include "engine/platform/auth/reply_channel.h"
#include "engine/platform/analytics_service.h"
#include "engine/platform/purchasing/purchase_sheet.h"
#include "engine/platform/purchasing/purchasing_service.h"
#include "engine/platform/webview/web_view_backend.h"
#include "engine/storage/data_folder.h"
#include "engine/storage/preference_store.h"
#include "engine/storage/storage_system.h"
#include "game/signin/sign_in_behavior.h"

namespace tessel_app {

AppServices::AppServices(engine::World& world, const ServiceOptions& options) : world_(world) {
  storage_ = std::make_unique<engine::StorageSystem>();
  audio_ = std::make_unique<engine::AudioSystem>(options.headless ? engine::AudioBackendKind::Null
                                                                  : engine::AudioBackendKind::Device);
  http_ = std::make_unique<engine::HttpClient>();
  engine::AnalyticsOptions analytics;
  analytics.uploadUrl = options.analyticsUrl;
  analytics_ = std::make_unique<engine::AnalyticsService>(engine::DataFolder::Get(), analytics, http_.get());
  engine::AnalyticsSink::SetInstance(analytics_.get());

  sheet_ = std::make_unique<engine::PurchaseSheet>();
  store_ = std::make_unique<engine::PurchasingService>(engine::LocalStoreOptions::FromEnvironment());
  store_->SetConfirmation(sheet_.get());
  engine::PurchasingService::SetInstance(store_.get());

  if (options.window) engine::WebViewBackend::Current().SetHostWindow(options.window);

  if (!options.authAuthority.empty()) OAuthConfig::SetAuthoritySetting(options.authAuthority);
  if (!options.authCaFile.empty()) OAuthConfig::SetCaFileSetting(options.authCaFile);
  if (options.authSystemBrowser) OAuthConfig::SetSystemBrowserSetting(true);
  // The desktop's handler for the sign-in scheme hands redirects over here.
  if (!options.headless) {
    authReplies_ = std::make_unique<engine::auth::AuthReplyChannel>();
    // If listening fails the channel is dropped, and the null pointer then serves as the off
    // state: ReplyFd gives -1 and EarlyUpdate skips replies.
    if (!authReplies_->Listen(engine::auth::AuthReplyChannel::DefaultPath())) authReplies_.reset();
  }

  world_.AddSystem(this);
  world_.AddSystem(storage_.get());
  world_.AddSystem(store_.get());
  world_.AddSystem(audio_.get());
}

void AppServices::Detach() {
  // Systems come out in the reverse of the order in which the constructor added them.
  world_.RemoveSystem(audio_.get());
  world_.RemoveSystem(store_.get());
  world_.RemoveSystem(storage_.get());
  world_.RemoveSystem(this);
}

AppServices::~AppServices() {
  // The global pointers are cleared first, so they no longer lead to a service being destroyed.
  // The store then goes before the sheet and analytics before the HTTP client, since the first of
  // each pair was handed a raw pointer to the second.
  engine::PurchasingService::SetInstance(nullptr);
  engine::AnalyticsSink::SetInstance(nullptr);
  store_.reset();
  sheet_.reset();
  analytics_.reset();
  authReplies_.reset();
  http_.reset();
  audio_.reset();
  engine::PreferenceStore::CloseInstance();
}

int AppServices::ReplyFd() const { return authReplies_ ? authReplies_->Fd() : -1; }

void AppServices::EarlyUpdate(engine::World&) {
  http_->Poll();
  analytics_->Poll();
  // Until WatchReplies is called this polls each frame. Afterwards the exchange reads and clears
  // the flag together, so one RepliesWaiting call buys one poll.
  if (authReplies_ && (!repliesWatched_ || std::exchange(repliesWaiting_, false))) {
    authReplies_->Poll([](const std::string& address) {
      SignInBehavior* signIn = SignInBehavior::Existing();
      if (!signIn || !signIn->Config) return;
      // Only the redirect address itself; its query is the reply.
      if (!WebViewBrowser::IsRedirect(address, signIn->Config->RedirectUri)) {
        engine::LogWarning("AuthReplies: an address that is not the sign-in redirect was ignored");
        return;
      }
      signIn->OnAuthReply(WebViewBrowser::QueryOf(address));
    });
  }
}

}  // namespace tessel_app
