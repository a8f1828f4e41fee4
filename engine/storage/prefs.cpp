/*
 * Forwards each call straight to the one PreferenceStore instance. The functions hold no state of
 * their own, so values, pending changes and the outcome of a save all belong to that store, and
 * every caller works on the same data.
 */
#include "engine/storage/prefs.h"

#include "engine/storage/preference_store.h"

namespace engine::Prefs {

int GetInt(std::string_view key, int defaultValue) { return PreferenceStore::Instance().GetInt(key, defaultValue); }
// Returns a string of its own, so the result stays valid after the key is changed or deleted.
std::string GetString(std::string_view key, std::string_view defaultValue) {
  return PreferenceStore::Instance().GetString(key, defaultValue);
}
void SetInt(std::string_view key, int value) { PreferenceStore::Instance().SetInt(key, value); }
void SetString(std::string_view key, std::string_view value) { PreferenceStore::Instance().SetString(key, value); }
bool HasKey(std::string_view key) { return PreferenceStore::Instance().HasKey(key); }
void DeleteKey(std::string_view key) { PreferenceStore::Instance().DeleteKey(key); }
void DeleteAll() { PreferenceStore::Instance().DeleteAll(); }
void SaveSoon() { PreferenceStore::Instance().SaveSoon(); }
bool Save() { return PreferenceStore::Instance().Save(); }

}  // namespace engine::Prefs
