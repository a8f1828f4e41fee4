// Shared by the shop, store listener and lives popup tests: a headless world at
// 1080 x 1920 with a fixed wall clock, the sound manager (plays recorded by the
// headless mixer), a scene with its canvas, the root object with a shop
// configuration, and the real local store: its catalogue from the resources, its
// ledger in the test's data folder, a scripted confirmation.
//
// A "run" is the root object with its store listener and a store; EndRun stops
// it as a quit or a crash would (nothing answered, the store closed, the
// preference store reopened from its file) and StartRun begins the next one.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/platform/purchasing/purchasing_service.h"
#include "engine/render/screen.h"
#include "engine/storage/preference_store.h"
#include "engine/storage/prefs.h"
#include "engine/testing/headless_world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/core/alert_popup.h"
#include "game/core/base_scene.h"
#include "game/core/game_config_manager.h"
#include "game/core/popup.h"
#include "game/core/pref_keys.h"
#include "game/core/puzzle_match_manager.h"
#include "game/core/sound_templates.h"
#include "game/map/buy_coins_popup.h"
#include "game/map/buy_lives_popup.h"
#include "game/map/iap_manager.h"
#include "game/map/map_templates.h"
#include "game/map/purchase_alert.h"
#include "game/map/shop_openers.h"
#include "game/map/welcome_offer_popup.h"

namespace shop_test {

namespace Common = Tessel::Game::Common;
namespace Popups = Tessel::Game::Popups;
namespace UI = Tessel::Game::UI;
namespace PrefKeys = Tessel::Game::Common::PrefKeys;

// Store identifiers of resources/store/catalogue.json.
inline const std::string kCoins1 = "com.tessel.quillmoor.coins1";  // "500 Coins", "0,99 €"
inline const std::string kCoins2 = "com.tessel.quillmoor.coins2";  // "1,200 Coins", "1,99 €"
inline const std::string kCoins3 = "com.tessel.quillmoor.coins3";  // "2,600 Coins", "3,99 €"
inline const std::string kCoins4 = "com.tessel.quillmoor.coins4";  // "5,500 Coins", "7,99 €"
inline const std::string kSpins1 = "com.tessel.quillmoor.spins1";  // "10 Spins", "0,99 €"
inline const std::string kSpins2 = "com.tessel.quillmoor.spins2";  // "25 Spins", "1,99 €"
inline const std::string kWelcome = "com.tessel.quillmoor.welcomepack1";
inline const std::string kCombined = "com.tessel.quillmoor.coinsandspins1";

inline Common::IapItem Pack(std::string id, int quantity, int discount = 0, bool popular = false, bool best = false,
                            Common::IapIcon icon = Common::IapIcon::VerySmall, int second = 0) {
  Common::IapItem item;
  item.storeId = std::move(id);
  item.numQuantity = quantity;
  item.optionalNumQuantity = second;
  item.discount = discount;
  item.mostPopular = popular;
  item.bestValue = best;
  item.iapIcon = icon;
  return item;
}

// The shipped configuration with the shop's packs of these tests.
inline std::shared_ptr<Common::GameConfiguration> ShopConfig() {
  auto config = std::make_shared<Common::GameConfiguration>(*::Game::GameConfigManager::Instance().Configuration());
  using Common::IapIcon;
  config->iapItemsCoins = {
      Pack(kCoins1, 500),
      Pack(kCoins2, 1200, 25, false, false, IapIcon::Small),
      Pack(kCoins3, 2600, 10, true, false, IapIcon::MediumSmall),
      Pack(kCoins4, 5500, 40, true, true, IapIcon::VeryLarge),
  };
  config->iapItemsSpins = {
      Pack(kSpins1, 10),
      Pack(kSpins2, 50, 20, false, true, IapIcon::Large),
  };
  config->iapItemsSpinsAndCoins = {
      Pack(kWelcome, 1500, 60, false, true, IapIcon::Large, 20),
      Pack(kCombined, 3000, 30, false, false, IapIcon::MediumLarge, 40),
  };
  config->maxLives = 5;
  config->timeToNextLife = 1800;
  config->livesRefillCost = 150;
  return config;
}

// What the real alert shows (the store listener opens the game's AlertPopup).
inline std::string TitleOf(const Popups::AlertPopup& alert) { return alert.titleText.Get()->text; }
inline std::string BodyOf(const Popups::AlertPopup& alert) { return alert.bodyText.Get()->text; }

// A popup that sent the player to the shop, for the openers' way back.
class SenderPopup : public Tessel::Core::Popup {};

inline void RegisterTestPopups() {
  engine::Templates::Register(std::string(Popups::WelcomeOfferPopup::kTemplate),
                              [](engine::World&, engine::SceneObject* parent) {
                                engine::RectTransform* rt = engine::CreateUiObject("WelcomeOfferPopup", parent);
                                rt->Object().AddComponent<Popups::WelcomeOfferPopup>();
                                return &rt->Object();
                              });
  engine::Templates::Register("Popups/SenderPopup", [](engine::World&, engine::SceneObject* parent) {
    engine::RectTransform* rt = engine::CreateUiObject("SenderPopup", parent);
    rt->Object().AddComponent<SenderPopup>();
    return &rt->Object();
  });
}

inline engine::WallClock::TimePoint FixedNow() {
  return engine::WallClock::TimePoint(std::chrono::seconds(1709640000));  // 2024-03-05 12:00 UTC
}

class ShopTest : public ::testing::Test {
 protected:
  ShopTest() {
    engine::Screen::SetSize(1080, 1920);
    engine::WallClock::SetFake(FixedNow());
    ::Game::GameConfigManager::ResetInstance();
    Common::RegisterCoreTemplates();
    Tessel::Core::RegisterSoundTemplates();
    Popups::RegisterMapTemplates();
    RegisterTestPopups();
    config = ShopConfig();

    engine::Templates::Instantiate(Tessel::Core::kSoundManagerTemplate);
    canvas = engine::CreateCanvas("Canvas");
    scene = hw.world().CreateObject("LevelScene")->AddComponent<Tessel::Core::BaseScene>();
    scene->canvas = canvas;
    StartRun();
  }
  ~ShopTest() override {
    StopStore();
    engine::WallClock::UseSystem();
    ::Game::GameConfigManager::ResetInstance();
  }

  // The root object, its listener and a store; runs the frame in which the
  // balances start and the store reports itself ready (or failed).
  void StartRun(engine::LocalStoreOptions options = {}, bool installStore = true) {
    service = std::make_unique<engine::PurchasingService>(std::move(options));
    service->SetConfirmation(&confirmation);
    hw.world().AddSystem(service.get());
    engine::PurchasingService::SetInstance(installStore ? service.get() : nullptr);
    engine::Templates::Instantiate(Common::PuzzleMatchManager::kRootTemplate);
    root = Common::PuzzleMatchManager::instance;
    root->gameConfig = config;
    Common::AttachStoreListener();
    Frame();
  }
  // Ends the run without answering anything: the store goes first, then the root.
  void EndRun() {
    StopStore();
    if (root != nullptr) root->Object().Destroy();
    root = nullptr;
    Frame();
    engine::PreferenceStore::CloseInstance();
    ::Game::GameConfigManager::ResetInstance();
  }
  void StopStore() {
    if (!service) return;
    hw.world().RemoveSystem(service.get());
    service.reset();
  }

  void Frame(int n = 1) { hw.RunFrames(n); }

  [[nodiscard]] static Common::IapManager& Iap() { return *Common::IapManager::Instance(); }
  [[nodiscard]] static int Coins() { return engine::Prefs::GetInt(PrefKeys::kNumCoins); }
  [[nodiscard]] static int Spins() { return engine::Prefs::GetInt(PrefKeys::kNumSlotMachineSpins); }
  static void SetCoins(int coins) { engine::Prefs::SetInt(PrefKeys::kNumCoins, coins); }
  static void SetSpins(int spins) { engine::Prefs::SetInt(PrefKeys::kNumSlotMachineSpins, spins); }

  template <class T>
  [[nodiscard]] T* Find() {
    return hw.world().template FindObjectOfType<T>();
  }

  // Opens the shop (on the spins page when asked) and runs until its rows are there.
  Popups::BuyCoinsPopup* OpenShop(bool spinsPage = false) {
    if (spinsPage) {
      Popups::OpenSpinsShop(*scene);
    } else {
      Popups::OpenCoinShop(*scene);
    }
    Frame(2);  // the template loads, then the shop's first frame makes its rows
    return Find<Popups::BuyCoinsPopup>();
  }
  [[nodiscard]] static UI::IapRow* RowOf(Popups::BuyCoinsPopup& shop, std::string_view storeId) {
    for (UI::IapRow* row : shop.Rows())
      if (row->cachedItem.storeId == storeId) return row;
    return nullptr;
  }

  // The alert the listener opened, once it is there.
  Popups::AlertPopup* WaitForAlert() {
    hw.RunUntil([this] { return Find<Popups::AlertPopup>() != nullptr; }, 1.0);
    return Find<Popups::AlertPopup>();
  }

  [[nodiscard]] engine::HeadlessAudio& Recorded() { return *engine::Audio::Headless(); }
  [[nodiscard]] int Plays(std::string_view sound) { return Recorded().CountPlayed(sound); }

  engine::testing::HeadlessWorld hw;
  std::shared_ptr<Common::GameConfiguration> config;
  engine::ScriptedPurchaseConfirmation confirmation;
  std::unique_ptr<engine::PurchasingService> service;
  Common::PuzzleMatchManager* root = nullptr;
  engine::Canvas* canvas = nullptr;
  Tessel::Core::BaseScene* scene = nullptr;
};

}  // namespace shop_test
