// ProtectedKeyStore: a secret key per name, kept in the desktop's protected key
// store (the Secret Service through libsecret), so what it encrypts cannot be read
// from the data folder alone.
//
// Where no Secret Service answers (a bare session, a CI box), libsecret's own file
// backend is used when SECRET_BACKEND=file is set (tests and CI set it, with
// SECRET_FILE_TEST_PATH and SECRET_FILE_TEST_PASSWORD); otherwise the store fails
// and callers treat the protected values as absent. There is no silent fallback to
// a key beside the data it protects.
//
// Calls talk to the key store synchronously; a key is fetched once per name and
// kept in memory for the run. Lifetime: a process-wide cache; Forget() drops it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

using SecretKey = std::array<std::uint8_t, 32>;

class ProtectedKeyStore {
 public:
  // The key stored under `name`; a new random one is made and stored when there
  // is none and `create` is set. Nullopt (with a log line) when the key store
  // cannot be reached or holds something that is not a key.
  [[nodiscard]] static std::optional<SecretKey> Get(std::string_view name, bool create);
  // Removes the key from the store and the cache (everything it sealed is lost).
  static bool Remove(std::string_view name);
  // Drops the in-memory copies; the next Get asks the store again.
  static void Forget();
  // A short description of the backend in use, for logs ("secret service", "file").
  [[nodiscard]] static std::string BackendName();
};

}  // namespace engine
