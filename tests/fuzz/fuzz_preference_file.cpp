// A damaged prefs.sqlite: the store opens (moving a bad file aside) and a value
// saved with a successful Save() reads back after a reopen.
#include "engine/storage/preference_store.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::QuietLog();
  const auto& folder = fuzz::FreshFolder();
  fuzz::WriteFile(folder / engine::PreferenceStore::kFileName, data, size);
  const int value = 1000 + static_cast<int>(size);
  bool saved = false;
  {
    engine::PreferenceStore store(folder);
    (void)store.GetInt("num_coins");
    (void)store.GetString("game_configuration");
    store.SetInt("num_coins", value);
    saved = store.Save();
  }
  if (!saved) std::abort();  // a fresh file can always be written here
  engine::PreferenceStore reopened(folder);
  if (reopened.GetInt("num_coins") != value) std::abort();
  return 0;
}
