// The game configuration, as shipped or stored: read and its lookups used.
#include "fuzz_support.h"
#include "game/core/game_config_manager.h"
#include "game/core/game_configuration.h"

// Input passes if it parses and survives the lookups, or if it is refused with GameConfigError; an
// abort or any other exception counts as a finding.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::QuietLog();
  try {
    const auto config = ::Game::GameConfigManager::Parse(fuzz::AsText(data, size), "game_configuration");
    if (!config) std::abort();
    (void)config->GetZoomLevel(1080, 1920);
    (void)config->GetCanvasScalingMatch(1080, 1920);
    for (auto type : {Tessel::Game::Common::IapType::Coin, Tessel::Game::Common::IapType::Spin,
                      Tessel::Game::Common::IapType::CoinAndSpin})
      for (const auto& item : config->GetIapItems(type)) (void)config->FindIapItem(type, item.storeId);
    // Parse() must refuse a negative payout itself, so one that gets this far is a failure.
    if (config->slotMachineCoinsToWin < 0) std::abort();
  } catch (const ::Game::GameConfigError&) {
  }
  return 0;
}
