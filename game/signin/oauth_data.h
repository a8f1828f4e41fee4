// OAuthData: the stored sign-in record. It follows SignInBehavior's
// OnAccessDataChanged (tokens and times) and OnLoginChanged (name and picture)
// and writes what they carry to `Storage`; GetData reads it back.
//
// Times are stored as decimal 100 ns ticks since 0001-01-01 00:00 of the local
// clock (StoredTicks below). Lifetime: a scene singleton; it subscribes when it
// starts and unsubscribes when destroyed, so it must start before the first
// sign-in result arrives.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/core/event.h"
#include "engine/core/handle.h"
#include "game/core/scene_singleton.h"
#include "game/signin/sign_in_types.h"
#include "game/signin/storage.h"

class SignInBehavior;

class OAuthData : public Quillmoor::Framework::SceneSingleton<OAuthData> {
 public:
  static constexpr const char* kAccessTokenKey = "ACCESS_TOKEN_KEY";
  static constexpr const char* kIdentityTokenKey = "IDENTITY_TOKEN_KEY";
  static constexpr const char* kRefreshTokenKey = "REFRESHTOKEN_TOKEN_KEY";
  static constexpr const char* kAccessTokenExpirationKey = "ACCESS_TOKEN_EXPIRATION_TIME_KEY";
  static constexpr const char* kAuthenticationTimeKey = "AUTHENTICATION_TIME_KEY";
  static constexpr const char* kUserIsLoggedInKey = "USER_IS_LOGGED_IN_FLAG";
  static constexpr const char* kUserNameKey = "USER_NAME";
  static constexpr const char* kUserImageKey = "USER_IMAGE";

  // Configured; when none is set the object gets a ProtectedPrefsStorage.
  engine::Ref<BaseStorage> Storage;

  void OnAccessDataChanged(const std::optional<CustomOAuthData>& data);
  void OnLoginChanged(const LoginData& loginData);
  [[nodiscard]] CustomOAuthData GetData();

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  BaseStorage& Store();
  [[nodiscard]] std::optional<SignInTime> ReadTime(const char* key);

  engine::Ref<SignInBehavior> followed_;  // whose events it follows
  engine::EventToken accessToken_ = 0;
  engine::EventToken loginToken_ = 0;
};

// The stored time form: local-clock ticks, written as a decimal integer.
namespace StoredTicks {
[[nodiscard]] std::string ToText(SignInTime time);
// Nullopt for text that is empty or not a 64-bit integer.
[[nodiscard]] std::optional<SignInTime> FromText(std::string_view text);
}  // namespace StoredTicks
