/*
 * Saves the sign-in values in the engine's preferences. PrefsStorage passes calls straight
 * through, while ProtectedPrefsStorage steps in at SetString and GetString to seal and open the
 * token values, then uses the plain versions for the actual access. Integers, key checks and
 * deletion take the plain path for every key.
 */
#include "game/signin/storage.h"

#include "engine/core/log.h"
#include "engine/storage/prefs.h"
#include "engine/storage/token_cipher.h"
#include "game/signin/oauth_data.h"

void PrefsStorage::SetString(const std::string& key, const std::string& value) { engine::Prefs::SetString(key, value); }
void PrefsStorage::SetInt(const std::string& key, int value) { engine::Prefs::SetInt(key, value); }
std::string PrefsStorage::GetString(const std::string& key) { return engine::Prefs::GetString(key, ""); }
int PrefsStorage::GetInt(const std::string& key) { return engine::Prefs::GetInt(key, 0); }
bool PrefsStorage::Has(const std::string& key) { return engine::Prefs::HasKey(key); }
void PrefsStorage::Delete(const std::string& key) {
  if (Has(key)) engine::Prefs::DeleteKey(key);
}
void PrefsStorage::Save() { engine::Prefs::Save(); }

// Compares the text, not the pointers. A new token key in OAuthData must be added here too, or it
// is stored unsealed.
bool ProtectedPrefsStorage::IsProtectedKey(std::string_view key) {
  return key == OAuthData::kAccessTokenKey || key == OAuthData::kIdentityTokenKey || key == OAuthData::kRefreshTokenKey;
}

void ProtectedPrefsStorage::SetString(const std::string& key, const std::string& value) {
  if (!IsProtectedKey(key) || value.empty()) {
    PrefsStorage::SetString(key, value);
    return;
  }
  const std::optional<engine::SecretKey> secret = engine::ProtectedKeyStore::Get(kKeyName, true);
  // Stays empty both when no secret is available and when Seal gives nothing, so one branch
  // handles the two cases.
  std::optional<std::string> sealed;
  if (secret) sealed = engine::TokenCipher::Seal(*secret, key, value);
  if (!sealed) {
    // Never in the clear: without a key the token lives only until the game ends.
    engine::LogWarning("PrefsStorage: " + key + " not stored: no protected key");
    // Also removes a token from an earlier write, which would otherwise be read back as the
    // current one.
    PrefsStorage::Delete(key);
    return;
  }
  PrefsStorage::SetString(key, *sealed);
}

std::string ProtectedPrefsStorage::GetString(const std::string& key) {
  std::string stored = PrefsStorage::GetString(key);
  // An unsealed value is returned before the key store is asked, so ordinary keys do not depend on
  // it.
  if (!IsProtectedKey(key) || !engine::TokenCipher::IsSealed(stored)) return stored;
  const std::optional<engine::SecretKey> secret = engine::ProtectedKeyStore::Get(kKeyName, false);
  if (!secret) {
    engine::LogWarning("PrefsStorage: " + key + " cannot be opened: the protected key is missing");
    return {};
  }
  std::optional<std::string> plain = engine::TokenCipher::Open(*secret, key, stored);
  if (!plain) {
    engine::LogWarning("PrefsStorage: " + key + " cannot be opened: it was sealed under another key or changed");
    return {};
  }
  return std::move(*plain);
}
