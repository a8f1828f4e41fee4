/*
 * Hands out 32-byte keys by name, backed by libsecret and a cache in memory. Get looks in the
 * cache, then in the key store, and only then, if asked, makes a random key, stores it as hex text
 * and caches it. Get, Remove and Forget share one mutex, which guards the cache and also keeps
 * lookup and creation together as one step. Failures are not cached, so a later call tries the
 * store again.
 */
#include "engine/storage/protected_key_store.h"

#include <libsecret/secret.h>
#include <openssl/rand.h>

#include <cstdlib>
#include <map>
#include <mutex>

#include "engine/core/log.h"

namespace engine {
namespace {

const SecretSchema* Schema() {
  // Static because callers get a pointer to it; the name attribute declared here is the one the
  // lookup, store and clear calls pass.
  static const SecretSchema schema = {
      "org.tessel.CandyReels.Key",
      SECRET_SCHEMA_NONE,
      {{"name", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
      0,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr};
  return &schema;
}

std::mutex g_mutex;
// std::less<> lets find take a string_view without building a string first.
std::map<std::string, SecretKey, std::less<>> g_cache;

// Writes the high nibble first: byte 0xAF gives 10 and 15, so "af". A key becomes 64 characters.
std::string ToHex(const SecretKey& key) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (std::uint8_t b : key) {
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

// Accepts just what ToHex writes: 64 lowercase digits. Uppercase, a wrong length or any other
// character gives nullopt, not a partial key.
std::optional<SecretKey> FromHex(std::string_view text) {
  if (text.size() != 64) return std::nullopt;
  SecretKey key{};
  auto nibble = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  for (std::size_t i = 0; i < 32; ++i) {
    const int hi = nibble(text[2 * i]), lo = nibble(text[2 * i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    key[i] = std::uint8_t(hi * 16 + lo);
  }
  return key;
}

std::string Message(GError* error) { return error && error->message ? error->message : "unknown error"; }

}  // namespace

std::optional<SecretKey> ProtectedKeyStore::Get(std::string_view name, bool create) {
  // Held through lookup and creation, so two threads asking for the same absent name cannot each
  // make a different key.
  std::lock_guard lock(g_mutex);
  if (auto it = g_cache.find(name); it != g_cache.end()) return it->second;
  // The C calls need a terminated string, which a string_view does not promise.
  const std::string nameText(name);

  GError* error = nullptr;
  gchar* stored = secret_password_lookup_sync(Schema(), nullptr, &error, "name", nameText.c_str(), nullptr);
  // Null without an error means no such key. A failed read must end here, or a new key could
  // replace one that still exists and what that key sealed would no longer open.
  if (error) {
    LogWarning("KeyStore: the protected key store cannot be read (" + BackendName() + "): " + Message(error));
    g_error_free(error);
    if (stored) secret_password_free(stored);
    return std::nullopt;
  }
  if (stored) {
    std::optional<SecretKey> key = FromHex(stored);
    secret_password_free(stored);
    // Returns even when create is set, so an unreadable entry is left in place and not
    // overwritten.
    if (!key) {
      LogWarning("KeyStore: the stored key '" + nameText + "' is not a key");
      return std::nullopt;
    }
    g_cache.emplace(nameText, *key);
    return key;
  }
  if (!create) return std::nullopt;

  SecretKey key{};
  if (RAND_bytes(key.data(), int(key.size())) != 1) {
    LogError("KeyStore: no random bytes for a new key");
    return std::nullopt;
  }
  const std::string hex = ToHex(key);
  const std::string label = "Candy Reels: " + nameText;
  const gboolean ok = secret_password_store_sync(Schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), hex.c_str(),
                                                 nullptr, &error, "name", nameText.c_str(), nullptr);
  // The key is cached and returned only once stored; otherwise values could be sealed under a key
  // that is gone after this run.
  if (!ok || error) {
    LogWarning("KeyStore: a new key cannot be stored (" + BackendName() + "): " + Message(error));
    if (error) g_error_free(error);
    return std::nullopt;
  }
  LogInfo("KeyStore: made a new key '" + nameText + "' (" + BackendName() + ")");
  g_cache.emplace(nameText, key);
  return key;
}

bool ProtectedKeyStore::Remove(std::string_view name) {
  std::lock_guard lock(g_mutex);
  const std::string nameText(name);
  // Dropped from the cache first, so even if the store call fails the next Get asks the store
  // again.
  if (auto it = g_cache.find(name); it != g_cache.end()) g_cache.erase(it);
  GError* error = nullptr;
  secret_password_clear_sync(Schema(), nullptr, &error, "name", nameText.c_str(), nullptr);
  // Only an error counts as failure; removing a name that has no key returns true.
  if (error) {
    LogWarning("KeyStore: removing '" + nameText + "' failed: " + Message(error));
    g_error_free(error);
    return false;
  }
  return true;
}

void ProtectedKeyStore::Forget() {
  std::lock_guard lock(g_mutex);
  g_cache.clear();
}

std::string ProtectedKeyStore::BackendName() {
  const char* backend = std::getenv("SECRET_BACKEND");
  return backend && std::string_view(backend) == "file" ? "file" : "secret service";
}

}  // namespace engine
