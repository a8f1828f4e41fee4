#include "app/services.h"

#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/net/http_client.h"
#include "engine/platform/analytics_service.h"
#include "engine/platform/purchasing/purchase_sheet.h"
#include "engine/platform/purchasing/purchasing_service.h"
#include "engine/platform/webview/web_view_backend.h"
#include "engine/storage/data_folder.h"
#include "engine/storage/preference_store.h"
#include "engine/storage/storage_system.h"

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

  world_.AddSystem(this);
  world_.AddSystem(storage_.get());
  world_.AddSystem(store_.get());
  world_.AddSystem(audio_.get());
}

void AppServices::Detach() {
  world_.RemoveSystem(audio_.get());
  world_.RemoveSystem(store_.get());
  world_.RemoveSystem(storage_.get());
  world_.RemoveSystem(this);
}

AppServices::~AppServices() {
  engine::PurchasingService::SetInstance(nullptr);
  engine::AnalyticsSink::SetInstance(nullptr);
  store_.reset();
  sheet_.reset();
  analytics_.reset();
  http_.reset();
  audio_.reset();
  engine::PreferenceStore::CloseInstance();
}

void AppServices::EarlyUpdate(engine::World&) {
  http_->Poll();
  analytics_->Poll();
}

}  // namespace tessel_app
