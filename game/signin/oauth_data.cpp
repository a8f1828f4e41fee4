/*
 * Keeps the stored sign-in record in step with what SignInBehavior announces, and turns times into
 * text and back. Token changes and name changes arrive through two separate handlers; both write
 * to the same store and finish with Save. GetData puts the record together again when
 * SignInBehavior initialises. The store is reached through Store, which supplies one when none is
 * set yet. ToText and FromText must change together, because records already saved are read back
 * through them.
 */
#include "game/signin/oauth_data.h"

#include <charconv>
#include <cstdint>
#include <ctime>

#include "engine/core/object.h"
#include "game/signin/sign_in_behavior.h"

namespace StoredTicks {
namespace {
using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;
constexpr std::int64_t kUnixEpochTicks = 621'355'968'000'000'000;  // 0001-01-01 to 1970-01-01
constexpr std::int64_t kTicksPerSecond = 10'000'000;
}  // namespace

// Reads the time as local clock fields and counts those as UTC seconds, so the zone offset ends up
// in the number. With a UTC clock, 1.5 s after the start of 1970 gives civil 1 and rest 5,000,000,
// hence "621355968015000000".
std::string ToText(SignInTime time) {
  // Rounds down, not toward zero, so that rest stays between 0 and 9,999,999 for times before 1970
  // too.
  const auto seconds = std::chrono::floor<std::chrono::seconds>(time);
  const std::int64_t rest = std::chrono::floor<Ticks>(time - seconds).count();
  const std::time_t t = std::chrono::system_clock::to_time_t(seconds);
  std::tm local{};
  localtime_r(&t, &local);
  // The local clock's reading, counted as if it were UTC.
  const std::int64_t civil = std::int64_t(timegm(&local));
  return std::to_string(civil * kTicksPerSecond + rest + kUnixEpochTicks);
}

std::optional<SignInTime> FromText(std::string_view text) {
  std::int64_t ticks = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, ticks);
  // from_chars stops at the first character it cannot use, so ptr must have reached the end: "12x"
  // is refused, not read as 12.
  if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
  const std::int64_t sinceUnix = ticks - kUnixEpochTicks;
  std::int64_t civilSeconds = sinceUnix / kTicksPerSecond;
  std::int64_t rest = sinceUnix % kTicksPerSecond;
  // Division rounds toward zero. One tick before 1970 gives 0 s and rest -1, which becomes -1 s
  // and rest 9,999,999.
  if (rest < 0) rest += kTicksPerSecond, civilSeconds -= 1;
  const std::time_t civil = std::time_t(civilSeconds);
  std::tm tm{};
  // Only splits the local reading into fields again; the time zone is applied by mktime below.
  if (!gmtime_r(&civil, &tm)) return std::nullopt;
  // gmtime_r has set this to 0; -1 lets mktime work out whether summer time held on that date.
  tm.tm_isdst = -1;
  const std::time_t utc = std::mktime(&tm);
  if (utc == std::time_t(-1) && civilSeconds != -1) return std::nullopt;
  return std::chrono::system_clock::from_time_t(utc) + std::chrono::duration_cast<SignInTime::duration>(Ticks(rest));
}

}  // namespace StoredTicks

void OAuthData::Awake() {
  SceneSingleton<OAuthData>::Awake();
  if (!Storage) {
    BaseStorage* own = GetComponent<BaseStorage>();
    Storage = own ? own : Object().AddComponent<ProtectedPrefsStorage>();
  }
}

void OAuthData::Start() {
  SignInBehavior* signIn = SignInBehavior::Instance();
  if (!signIn) return;
  followed_ = signIn;
  accessToken_ = signIn->OnAccessDataChanged.Subscribe(
      [this](const std::optional<CustomOAuthData>& data) { OnAccessDataChanged(data); });
  loginToken_ = signIn->OnLoginChanged.Subscribe([this](const LoginData& data) { OnLoginChanged(data); });
}

void OAuthData::OnDestroy() {
  // The handlers capture this, so they must be removed before the object goes. The tokens belong
  // to the SignInBehavior that issued them, hence followed_ and not a new Instance() lookup.
  if (SignInBehavior* signIn = followed_.Get()) {
    signIn->OnAccessDataChanged.Unsubscribe(accessToken_);
    signIn->OnLoginChanged.Unsubscribe(loginToken_);
  }
  SceneSingleton<OAuthData>::OnDestroy();
}

BaseStorage& OAuthData::Store() {
  if (!Storage) Storage = Object().AddComponent<ProtectedPrefsStorage>();
  return *Storage.Get();
}

void OAuthData::OnAccessDataChanged(const std::optional<CustomOAuthData>& data) {
  BaseStorage& store = Store();
  if (data) {
    store.SetString(kAccessTokenKey, data->AccessToken);
    store.SetString(kIdentityTokenKey, data->IdentityToken);
    store.SetString(kRefreshTokenKey, data->RefreshToken);
    if (data->AccessTokenExpiration)
      store.SetString(kAccessTokenExpirationKey, StoredTicks::ToText(*data->AccessTokenExpiration));
    if (data->AuthenticationTime)
      store.SetString(kAuthenticationTimeKey, StoredTicks::ToText(*data->AuthenticationTime));
    store.SetInt(kUserIsLoggedInKey, 1);
  } else {
    // Name and picture go as well: a failed sign-in raises this event but not OnLoginChanged, so
    // nothing else would remove them.
    for (const char* key : {kAccessTokenKey, kIdentityTokenKey, kRefreshTokenKey, kAccessTokenExpirationKey,
                            kAuthenticationTimeKey, kUserIsLoggedInKey, kUserNameKey, kUserImageKey}) {
      store.Delete(key);
    }
  }
  store.Save();
}

void OAuthData::OnLoginChanged(const LoginData& loginData) {
  BaseStorage& store = Store();
  if (loginData.LoginStatus == LoginStatus::LoggedIn) {
    store.SetString(kUserNameKey, loginData.UserName);
    store.SetString(kUserImageKey, loginData.UserImage);
  } else {
    store.Delete(kUserNameKey);
    store.Delete(kUserImageKey);
  }
  store.Save();
}

// A missing key and unreadable text both give nullopt, which the expiry checks in SignInBehavior
// take as not expired.
std::optional<SignInTime> OAuthData::ReadTime(const char* key) {
  BaseStorage& store = Store();
  if (!store.Has(key)) return std::nullopt;
  return StoredTicks::FromText(store.GetString(key));
}

CustomOAuthData OAuthData::GetData() {
  BaseStorage& store = Store();
  CustomOAuthData data;
  data.AccessTokenExpiration = ReadTime(kAccessTokenExpirationKey);
  data.AuthenticationTime = ReadTime(kAuthenticationTimeKey);
  data.AccessToken = store.GetString(kAccessTokenKey);
  data.IdentityToken = store.GetString(kIdentityTokenKey);
  data.RefreshToken = store.GetString(kRefreshTokenKey);
  data.UserName = store.GetString(kUserNameKey);
  data.UserImage = store.GetString(kUserImageKey);
  data.UserIsLoggedIn = store.Has(kUserIsLoggedInKey) ? store.GetInt(kUserIsLoggedInKey) : 0;
  return data;
}
