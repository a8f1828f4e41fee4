// Sealing a short secret (a token) for storage: AES-256-GCM under a key from the
// protected key store, with a fresh 96-bit nonce per value and the storage key
// name bound in as associated data, so a sealed value moved to another key does
// not open.
//
// Sealed text: "enc1:" + base64(nonce | ciphertext | tag).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/storage/protected_key_store.h"

namespace engine::TokenCipher {

inline constexpr std::string_view kPrefix = "enc1:";

[[nodiscard]] bool IsSealed(std::string_view text);
// Nullopt only when the platform's random source or cipher fails.
[[nodiscard]] std::optional<std::string> Seal(const SecretKey& key, std::string_view associated,
                                              std::string_view plain);
// Nullopt when the text is not sealed, was sealed under another key or name, or
// was changed.
[[nodiscard]] std::optional<std::string> Open(const SecretKey& key, std::string_view associated,
                                              std::string_view sealed);

}  // namespace engine::TokenCipher
