// A headless world with the local store polled by its frame loop, a scripted
// confirmation and a listener that records what it hears. Restart() ends the run
// (as quitting or a crash would, without answering anything) and starts another on
// the same data folder.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "engine/platform/purchasing/purchasing_service.h"
#include "engine/testing/headless_world.h"

namespace engine::purchasingtest {

// Runs purchases through a real service that a headless world steps frame by frame, so nothing is
// delivered until a test runs frames. Start wires the service to the scripted confirmation and a
// new listener; the listener stores each callback and replies with a preset answer. The world and
// the confirmation outlive the service, so a restart keeps the data folder. The ledger helpers
// read the file on disk, not the service's own state.
inline const std::string kCoins1 = "com.tessel.quillmoor.coins1";
inline const std::string kSpins1 = "com.tessel.quillmoor.spins1";
inline const std::string kWelcome = "com.tessel.quillmoor.welcomepack1";

class RecordingListener final : public StoreListener {
 public:
  void OnInitialized(StoreController* c, StoreExtensions* e) override {
    ++initialized;
    controller = c;
    extensions = e;
  }
  void OnInitializeFailed(InitializationFailureReason reason) override { initFailures.push_back(reason); }
  // The product is recorded before the hook runs and the answer is read after it, so a hook can
  // inspect `processed` and still change the answer to this very purchase.
  PurchaseAnswer ProcessPurchase(const PurchaseArgs& args) override {
    processed.push_back(args.purchasedProduct);
    if (onProcess) onProcess(args);
    return answer;
  }
  void OnPurchaseFailed(const Product& product, PurchaseFailureReason reason) override {
    failures.emplace_back(product, reason);
  }

  // Ids come in delivery order with repeats kept, so a product delivered twice is listed twice.
  [[nodiscard]] std::vector<std::string> ProcessedIds() const {
    std::vector<std::string> ids;
    for (const Product& p : processed) ids.push_back(p.definition.id);
    return ids;
  }

  int initialized = 0;
  StoreController* controller = nullptr;
  StoreExtensions* extensions = nullptr;
  std::vector<InitializationFailureReason> initFailures;
  std::vector<Product> processed;
  std::vector<std::pair<Product, PurchaseFailureReason>> failures;
  PurchaseAnswer answer = PurchaseAnswer::Complete;
  std::function<void(const PurchaseArgs&)> onProcess;
};

struct LogCapture {
  LogCapture() {
    // The sink captures `this`, which is why copying is deleted. It replaces the old sink without
    // forwarding to it, so nested captures must end in reverse order.
    old = SetLogSink([this](LogLevel level, std::string_view m) {
      if (level >= LogLevel::Warning) warnings.emplace_back(m);
    });
  }
  ~LogCapture() { SetLogSink(std::move(old)); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;
  [[nodiscard]] bool Has(std::string_view part) const {
    for (const auto& w : warnings)
      if (w.find(part) != std::string::npos) return true;
    return false;
  }
  std::vector<std::string> warnings;
  LogSink old;
};

class StoreTest : public ::testing::Test {
 protected:
  // The service must leave the world before the members are destroyed, since `service` is freed
  // before `hw`.
  ~StoreTest() override { Stop(); }

  // Makes the service, registers `ids` and initialises; nothing is polled yet.
  void Start(std::vector<std::string> ids = {kCoins1, kSpins1, kWelcome}, LocalStoreOptions options = {}) {
    // Call Stop before a second Start: this assignment would free a service still added to the
    // world.
    service = std::make_unique<PurchasingService>(std::move(options));
    service->SetConfirmation(&confirmation);
    hw.world().AddSystem(service.get());
    StoreConfiguration configuration(service.get());
    for (auto& id : ids) configuration.AddProduct(id, ProductType::Consumable);
    // A new listener starts its counts at zero, so StartReady can expect exactly one
    // initialisation after a restart too. Until here the previous run's records stay readable.
    listener = std::make_unique<RecordingListener>();
    InitializePurchasing(*listener, std::move(configuration));
  }
  // Start, then run until initialised.
  StoreController& StartReady(std::vector<std::string> ids = {kCoins1, kSpins1, kWelcome}) {
    Start(std::move(ids));
    Frame();
    EXPECT_EQ(listener->initialized, 1);
    return *listener->controller;
  }
  void Stop() {
    // Lets the destructor follow a test that has already called Stop.
    if (!service) return;
    hw.world().RemoveSystem(service.get());
    service.reset();
  }
  // Registers the default three products with default options, whatever the first Start was given.
  // Use the returned controller, not one kept from the ended run.
  StoreController& Restart() {
    Stop();
    return StartReady();
  }
  void Frame(int n = 1) { hw.RunFrames(n); }

  [[nodiscard]] std::filesystem::path LedgerPath() const { return hw.dataDir() / PurchaseLedger::kFileName; }
  [[nodiscard]] std::string LedgerText() const {
    // A missing file gives an empty string, which StoredState reports as "absent".
    std::ifstream in(LedgerPath(), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The state of a transaction as a fresh reader of the file sees it.
  [[nodiscard]] std::string StoredState(const std::string& tx) const {
    std::istringstream lines(LedgerText());
    std::string line, state = "absent";
    while (std::getline(lines, line)) {
      if (line.find("\"tx\":\"" + tx + "\"") == std::string::npos) continue;
      auto at = line.find("\"state\":\"");
      // Later lines overwrite earlier ones, so the last state written wins. The marker is 9
      // characters long: found at 20, with the closing quote at 32, it gives the 3 characters from
      // 29.
      if (at != std::string::npos) state = line.substr(at + 9, line.find('"', at + 9) - at - 9);
    }
    return state;
  }

  testing::HeadlessWorld hw;
  ScriptedPurchaseConfirmation confirmation;
  std::unique_ptr<PurchasingService> service;
  std::unique_ptr<RecordingListener> listener;
};

}  // namespace engine::purchasingtest
