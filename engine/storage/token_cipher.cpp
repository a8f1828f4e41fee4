/*
 * Seals short texts with AES-256-GCM and opens them again. Seal fills one buffer with nonce,
 * ciphertext and tag, then encodes it as base64 behind the prefix; Open undoes those steps in
 * reverse and returns text only after the tag has matched. Both must be given the same key and the
 * same associated text. The associated text is authenticated but not stored, so the caller has to
 * supply it again.
 */
#include "engine/storage/token_cipher.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>
#include <vector>

namespace engine::TokenCipher {
namespace {

constexpr int kNonceBytes = 12;
constexpr int kTagBytes = 16;

using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

std::string Base64(const std::vector<unsigned char>& bytes) {
  // Four characters for each started group of three bytes: 33 bytes give 44. EncodeBlock also
  // writes a terminating zero, which lands on the string's own terminator.
  std::string out(4 * ((bytes.size() + 2) / 3), '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes.data(), int(bytes.size()));
  out.resize(std::size_t(n));
  return out;
}

std::optional<std::vector<unsigned char>> Unbase64(std::string_view text) {
  if (text.empty() || text.size() % 4 != 0) return std::nullopt;
  std::vector<unsigned char> out(3 * text.size() / 4);
  const int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()), int(text.size()));
  if (n < 0) return std::nullopt;
  // The padding is taken off by hand: "QQ==" decodes to n = 3, less 2, leaving one byte. Without
  // this the tag would be read from the wrong place.
  std::size_t size = std::size_t(n);
  // DecodeBlock counts the padding as zero bytes.
  if (text.ends_with("=="))
    size -= 2;
  else if (text.ends_with("="))
    size -= 1;
  out.resize(size);
  return out;
}

}  // namespace

bool IsSealed(std::string_view text) { return text.starts_with(kPrefix); }

std::optional<std::string> Seal(const SecretKey& key, std::string_view associated, std::string_view plain) {
  // GCM ciphertext is as long as the plain text, so 5 bytes need 12 + 5 + 16 = 33.
  std::vector<unsigned char> out(kNonceBytes + plain.size() + kTagBytes);
  // The nonce must be new for each value, since repeating one under the same key breaks GCM's
  // secrecy and its tag.
  if (RAND_bytes(out.data(), kNonceBytes) != 1) return std::nullopt;
  CipherCtx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
  int len = 0;
  if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.data(), out.data()) != 1)
    return std::nullopt;
  // A null output buffer marks this input as associated data; it has to go in before the text.
  if (EVP_EncryptUpdate(ctx.get(), nullptr, &len, reinterpret_cast<const unsigned char*>(associated.data()),
                        int(associated.size())) != 1)
    return std::nullopt;
  if (EVP_EncryptUpdate(ctx.get(), out.data() + kNonceBytes, &len, reinterpret_cast<const unsigned char*>(plain.data()),
                        int(plain.size())) != 1)
    return std::nullopt;
  int tail = 0;
  if (EVP_EncryptFinal_ex(ctx.get(), out.data() + kNonceBytes + len, &tail) != 1) return std::nullopt;
  if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagBytes, out.data() + kNonceBytes + plain.size()) != 1)
    return std::nullopt;
  return std::string(kPrefix) + Base64(out);
}

std::optional<std::string> Open(const SecretKey& key, std::string_view associated, std::string_view sealed) {
  if (!IsSealed(sealed)) return std::nullopt;
  std::optional<std::vector<unsigned char>> bytes = Unbase64(sealed.substr(kPrefix.size()));
  // Exactly 28 bytes is valid and opens as an empty string; anything shorter would make the
  // subtraction below wrap around.
  if (!bytes || bytes->size() < std::size_t(kNonceBytes + kTagBytes)) return std::nullopt;
  const std::size_t textBytes = bytes->size() - kNonceBytes - kTagBytes;
  CipherCtx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
  if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.data(), bytes->data()) != 1)
    return std::nullopt;
  int len = 0;
  if (EVP_DecryptUpdate(ctx.get(), nullptr, &len, reinterpret_cast<const unsigned char*>(associated.data()),
                        int(associated.size())) != 1)
    return std::nullopt;
  std::string plain(textBytes, '\0');
  if (EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()), &len, bytes->data() + kNonceBytes,
                        int(textBytes)) != 1)
    return std::nullopt;
  // The expected tag must be set before the final call, which compares it. Until that succeeds,
  // plain holds unverified text and must not be returned.
  if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagBytes, bytes->data() + kNonceBytes + textBytes) != 1)
    return std::nullopt;
  int tail = 0;
  if (EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()) + len, &tail) != 1)
    return std::nullopt;
  return plain;
}

}  // namespace engine::TokenCipher
