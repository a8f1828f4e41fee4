// The platform services a running game has besides drawing: the preference
// store's per-frame flush, sound, the network, analytics and the store.
//
// Lifetime: made after the world. At the end the app detaches the services, lets
// the world go (its components may still log events or save), then destroys the
// services. Systems are added in
// an order that matters: the store completes a purchase at the end of a frame
// only after the preference store has written what the purchase credited.
#pragma once

#include <memory>
#include <string>

#include "engine/core/world.h"

struct SDL_Window;

namespace engine {
class AnalyticsService;
class AudioSystem;
class HttpClient;
class PurchaseSheet;
class PurchasingService;
class StorageSystem;
namespace auth {
class AuthReplyChannel;
}
}  // namespace engine

namespace tessel_app {

struct ServiceOptions {
  bool headless = false;
  std::string analyticsUrl;  // empty: events are only queued
  SDL_Window* window = nullptr;
  std::string authAuthority;  // empty: the environment's or the built-in one
  std::string authCaFile;
  bool authSystemBrowser = false;
};

class AppServices final : public engine::WorldSystem {
 public:
  AppServices(engine::World& world, const ServiceOptions& options);
  ~AppServices() override;
  AppServices(const AppServices&) = delete;
  AppServices& operator=(const AppServices&) = delete;

  void EarlyUpdate(engine::World& world) override;
  // The sign-in reply socket for a loop that sleeps on it (-1: none). Once
  // watched, the socket is read only in the frame after RepliesWaiting().
  [[nodiscard]] int ReplyFd() const;
  void WatchReplies() { repliesWatched_ = true; }
  void RepliesWaiting() { repliesWaiting_ = true; }
  // Stops stepping the services; the world may be destroyed after this.
  void Detach();

 private:
  engine::World& world_;
  std::unique_ptr<engine::StorageSystem> storage_;
  std::unique_ptr<engine::AudioSystem> audio_;
  std::unique_ptr<engine::HttpClient> http_;
  std::unique_ptr<engine::AnalyticsService> analytics_;
  std::unique_ptr<engine::PurchaseSheet> sheet_;
  std::unique_ptr<engine::PurchasingService> store_;
  std::unique_ptr<engine::auth::AuthReplyChannel> authReplies_;
  bool repliesWatched_ = false;
  bool repliesWaiting_ = false;
};

}  // namespace tessel_app
