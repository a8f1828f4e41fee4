// Where OAuthData keeps the sign-in record: BaseStorage, its preference-store
// form PrefsStorage, and ProtectedPrefsStorage, which seals the three token keys
// under a key from the protected key store (engine/storage/token_cipher.h).
#pragma once

#include <string>
#include <string_view>

#include "engine/core/component.h"

class BaseStorage : public engine::Component {
 public:
  virtual void SetString(const std::string& key, const std::string& value) = 0;
  virtual void SetInt(const std::string& key, int value) = 0;
  [[nodiscard]] virtual std::string GetString(const std::string& key) = 0;
  [[nodiscard]] virtual int GetInt(const std::string& key) = 0;
  [[nodiscard]] virtual bool Has(const std::string& key) = 0;
  virtual void Delete(const std::string& key) = 0;
  virtual void Save() = 0;
};

class PrefsStorage : public BaseStorage {
 public:
  void SetString(const std::string& key, const std::string& value) override;
  void SetInt(const std::string& key, int value) override;
  [[nodiscard]] std::string GetString(const std::string& key) override;
  [[nodiscard]] int GetInt(const std::string& key) override;
  [[nodiscard]] bool Has(const std::string& key) override;
  void Delete(const std::string& key) override;
  void Save() override;
};

// The token keys are written sealed and read opened; a token still stored in plain
// text is read as it is and sealed at its next write. A sealed value that does not
// open (another key, changed bytes) or a key store that cannot be reached reads as
// the empty text, which the game takes as signed out. When no key can be had, a
// token is not written at all rather than written in the clear.
class ProtectedPrefsStorage : public PrefsStorage {
 public:
  // The key's name in the protected key store.
  static constexpr const char* kKeyName = "sign-in tokens";

  [[nodiscard]] static bool IsProtectedKey(std::string_view key);

  void SetString(const std::string& key, const std::string& value) override;
  [[nodiscard]] std::string GetString(const std::string& key) override;
};
