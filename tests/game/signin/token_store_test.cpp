// The stored sign-in record: the eight keys, the tick form, and the tokens sealed
// at rest under the protected key store's key (libsecret's file backend here).
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "engine/core/object.h"
#include "engine/storage/preference_store.h"
#include "engine/storage/prefs.h"
#include "engine/storage/protected_key_store.h"
#include "engine/storage/token_cipher.h"
#include "engine/testing/headless_world.h"
#include "game/signin/oauth_data.h"
#include "tests/game/signin/provider_fixture.h"

namespace {

using namespace std::chrono_literals;

// Drives the sign-in record through OAuthData and the layers beneath it. Tokens, times and account
// details enter by OnAccessDataChanged and OnLoginChanged, land under separate preference keys and
// return by GetData, with tokens passing through the cipher and times through the tick text.
// Several tests go around the component and use Prefs directly, to see what is really stored or to
// plant damaged values. The key store outlives a single test, so SetUp calls Forget and TearDown
// removes the key, and no test inherits the key of the one before. The tick format and the cipher
// are also tested on their own.
class TokenStoreTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { signintest::UseFileKeyStore(); }
  void SetUp() override {
    engine::ProtectedKeyStore::Forget();
    object = world.world().CreateObject("OAuthData");
    data = object->AddComponent<OAuthData>();
  }
  void TearDown() override { engine::ProtectedKeyStore::Remove(ProtectedPrefsStorage::kKeyName); }

  // Built afresh on each call, so tests can compare against it after changing a copy. The times
  // are whole seconds, which tick text holds without loss, and lie 3600 s apart. Name and picture
  // stay empty because they come by OnLoginChanged.
  static CustomOAuthData Record() {
    CustomOAuthData r;
    r.AccessToken = "access-3f9a1c77d2e84b56";
    r.IdentityToken = "identity-8d2b6f01a9c34e7f";
    r.RefreshToken = "refresh-5e7c2a9b04d1f368";
    r.AccessTokenExpiration = std::chrono::system_clock::from_time_t(1'900'000'000);
    r.AuthenticationTime = std::chrono::system_clock::from_time_t(1'899'996'400);
    r.UserIsLoggedIn = 1;
    return r;
  }

  engine::testing::HeadlessWorld world;
  engine::SceneObject* object = nullptr;
  OAuthData* data = nullptr;
};

TEST(StoredTicks, LocalClockTicksRoundTrip) {
  const char* old = std::getenv("TZ");
  // Copied because the later setenv may invalidate the pointer that getenv returned.
  const std::string saved = old ? old : "";
  setenv("TZ", "Europe/Berlin", 1);
  tzset();
  // 2024-01-01 00:00:00 on a Berlin clock is 2023-12-31 23:00:00 UTC.
  const auto midnight = std::chrono::system_clock::from_time_t(1704063600);
  // Ticks are 100 ns steps since 0001-01-01 on the local clock: 738885 days times 864000000000
  // ticks gives this number. Counting in UTC would give 36000000000 less, one hour.
  EXPECT_EQ(StoredTicks::ToText(midnight), "638396640000000000");
  EXPECT_EQ(StoredTicks::FromText("638396640000000000"), midnight);
  // Summer time: 2024-07-01 12:00:00 local is 10:00 UTC.
  const auto summer = std::chrono::system_clock::from_time_t(1719828000) + 1234567us;
  using Ticks = std::chrono::duration<long long, std::ratio<1, 10000000>>;
  // 1234567 us is 12345670 whole ticks, so the fraction must survive completely; floor only brings
  // the expected value into tick units. The offset has to be the two hours of that summer date,
  // not the one hour of January.
  EXPECT_EQ(StoredTicks::FromText(StoredTicks::ToText(summer)), std::chrono::floor<Ticks>(summer));
  // A variable that was unset must be unset again, since an empty TZ is a setting of its own. The
  // tzset afterwards makes the C library reread it for later tests.
  if (old)
    setenv("TZ", saved.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}

TEST(StoredTicks, TextThatIsNoTickCountReadsAsNone) {
  // The whole text must be a number that fits. Trailing letters, a leading space, a fraction, a
  // lone sign and a value beyond 64 bits are each refused, not read in part.
  for (const char* text : {"", "abc", "12x", " 638396640000000000", "99999999999999999999999", "1.5", "+"}) {
    EXPECT_FALSE(StoredTicks::FromText(text).has_value()) << '"' << text << '"';
  }
}

TEST_F(TokenStoreTest, RecordIsStoredUnderItsKeysAndReadBack) {
  data->OnAccessDataChanged(Record());
  // The token in the login data must not overwrite the stored one, as the AccessToken check below
  // confirms.
  data->OnLoginChanged(LoginData{"ignored", "Demo Player", "https://example.test/p.png", LoginStatus::LoggedIn});
  const CustomOAuthData back = data->GetData();
  EXPECT_EQ(back.AccessToken, Record().AccessToken);
  EXPECT_EQ(back.IdentityToken, Record().IdentityToken);
  EXPECT_EQ(back.RefreshToken, Record().RefreshToken);
  EXPECT_EQ(back.AccessTokenExpiration, Record().AccessTokenExpiration);
  EXPECT_EQ(back.AuthenticationTime, Record().AuthenticationTime);
  EXPECT_EQ(back.UserIsLoggedIn, 1);
  EXPECT_EQ(back.UserName, "Demo Player");
  EXPECT_EQ(back.UserImage, "https://example.test/p.png");
  // Unlike the tokens, the expiry is stored as readable tick text, not sealed.
  EXPECT_EQ(engine::Prefs::GetString(OAuthData::kAccessTokenExpirationKey),
            StoredTicks::ToText(*Record().AccessTokenExpiration));
}

TEST_F(TokenStoreTest, TokensAreSealedAtRestAndNeverInThePreferenceFile) {
  data->OnAccessDataChanged(Record());
  for (const char* key : {OAuthData::kAccessTokenKey, OAuthData::kIdentityTokenKey, OAuthData::kRefreshTokenKey}) {
    EXPECT_TRUE(engine::TokenCipher::IsSealed(engine::Prefs::GetString(key))) << key;
  }
  // Writes pending preferences out first; otherwise the search below might run on a file that does
  // not hold the record yet.
  engine::PreferenceStore::FlushInstance();
  const std::string bytes = signintest::PrefsFileBytes(world.dataDir());
  // Searching an empty file would find no token and pass for the wrong reason.
  ASSERT_FALSE(bytes.empty());
  for (const std::string& token : {Record().AccessToken, Record().IdentityToken, Record().RefreshToken}) {
    EXPECT_EQ(bytes.find(token), std::string::npos) << token;
  }
}

TEST_F(TokenStoreTest, MissingTimesLeaveTheStoredOnesAndEmptyTextReadsAsNone) {
  data->OnAccessDataChanged(Record());
  CustomOAuthData later = Record();
  later.AuthenticationTime.reset();
  later.AccessTokenExpiration.reset();
  // An absent time means no news and keeps the stored value. Only an absent record erases, as
  // NoneErasesAllEightKeys shows.
  data->OnAccessDataChanged(later);
  EXPECT_EQ(data->GetData().AuthenticationTime, Record().AuthenticationTime);
  EXPECT_EQ(data->GetData().AccessTokenExpiration, Record().AccessTokenExpiration);

  // Written past the component, since it does not store such text itself when a time is absent.
  engine::Prefs::SetString(OAuthData::kAccessTokenExpirationKey, "");
  engine::Prefs::SetString(OAuthData::kAuthenticationTimeKey, "yesterday");
  EXPECT_FALSE(data->GetData().AccessTokenExpiration.has_value());
  EXPECT_FALSE(data->GetData().AuthenticationTime.has_value());
}

TEST_F(TokenStoreTest, NoneErasesAllEightKeys) {
  data->OnAccessDataChanged(Record());
  // Fills the name and picture keys too, so that all eight have a value to lose.
  data->OnLoginChanged(LoginData{"", "Demo Player", "https://example.test/p.png", LoginStatus::LoggedIn});
  data->OnAccessDataChanged(std::nullopt);
  for (const char* key : {OAuthData::kAccessTokenKey, OAuthData::kIdentityTokenKey, OAuthData::kRefreshTokenKey,
                          OAuthData::kAccessTokenExpirationKey, OAuthData::kAuthenticationTimeKey,
                          OAuthData::kUserIsLoggedInKey, OAuthData::kUserNameKey, OAuthData::kUserImageKey}) {
    EXPECT_FALSE(engine::Prefs::HasKey(key)) << key;
  }
  // With its key gone, the flag reads as 0.
  EXPECT_EQ(data->GetData().UserIsLoggedIn, 0);
}

TEST_F(TokenStoreTest, SignedOutLoginDataForgetsNameAndPicture) {
  data->OnLoginChanged(LoginData{"", "Demo Player", "https://example.test/p.png", LoginStatus::LoggedIn});
  data->OnLoginChanged(LoginData{{}, {}, {}, LoginStatus::LoggedOut});
  // The keys must be gone, not merely hold empty text.
  EXPECT_FALSE(engine::Prefs::HasKey(OAuthData::kUserNameKey));
  EXPECT_FALSE(engine::Prefs::HasKey(OAuthData::kUserImageKey));
}

TEST_F(TokenStoreTest, PlainTokenOfAnOlderVersionIsReadThenSealedAtItsNextWrite) {
  // Stored directly, so the value carries no seal. Reading passes such text through unchanged.
  engine::Prefs::SetString(OAuthData::kRefreshTokenKey, "plain-refresh-token");
  EXPECT_EQ(data->GetData().RefreshToken, "plain-refresh-token");
  CustomOAuthData r = Record();
  r.RefreshToken = "plain-refresh-token";
  // An ordinary write is enough to move an old token to the sealed form; there is no separate
  // conversion step.
  data->OnAccessDataChanged(r);
  EXPECT_TRUE(engine::TokenCipher::IsSealed(engine::Prefs::GetString(OAuthData::kRefreshTokenKey)));
  EXPECT_EQ(data->GetData().RefreshToken, "plain-refresh-token");
}

TEST_F(TokenStoreTest, LostKeyOrChangedValueReadsAsSignedOut) {
  data->OnAccessDataChanged(Record());
  // A changed byte in the sealed text.
  std::string sealed = engine::Prefs::GetString(OAuthData::kAccessTokenKey);
  // Picks a letter that surely differs: writing A unconditionally would change nothing if an A
  // stood there already.
  sealed[sealed.size() - 3] = sealed[sealed.size() - 3] == 'A' ? 'B' : 'A';
  engine::Prefs::SetString(OAuthData::kAccessTokenKey, sealed);
  EXPECT_EQ(data->GetData().AccessToken, "");
  // The damage stays with one token; the others still open.
  EXPECT_EQ(data->GetData().RefreshToken, Record().RefreshToken);
  // A value moved to another key does not open there.
  engine::Prefs::SetString(OAuthData::kIdentityTokenKey, engine::Prefs::GetString(OAuthData::kRefreshTokenKey));
  EXPECT_EQ(data->GetData().IdentityToken, "");
  // The key gone from the key store: nothing opens, nothing crashes.
  ASSERT_TRUE(engine::ProtectedKeyStore::Remove(ProtectedPrefsStorage::kKeyName));
  // The key was in use a moment ago, so Remove must also end the use of any copy held in the
  // process.
  EXPECT_EQ(data->GetData().RefreshToken, "");
}

TEST(TokenCipher, SealedValueOpensOnlyWithItsKeyAndName) {
  // The two keys differ in their first byte only, which must be enough to make Open fail.
  engine::SecretKey a{}, b{};
  a[0] = 1;
  b[0] = 2;
  const std::optional<std::string> sealed = engine::TokenCipher::Seal(a, "ACCESS_TOKEN_KEY", "secret");
  ASSERT_TRUE(sealed);
  EXPECT_NE(*sealed, *engine::TokenCipher::Seal(a, "ACCESS_TOKEN_KEY", "secret"));  // a fresh nonce each time
  EXPECT_EQ(engine::TokenCipher::Open(a, "ACCESS_TOKEN_KEY", *sealed), "secret");
  EXPECT_FALSE(engine::TokenCipher::Open(b, "ACCESS_TOKEN_KEY", *sealed));
  // The name is bound into the sealed value, so the right key under another name fails as well.
  EXPECT_FALSE(engine::TokenCipher::Open(a, "REFRESHTOKEN_TOKEN_KEY", *sealed));
  // A prefix with nothing after it, unreadable characters, a body too short to be a sealed value
  // and text without the prefix all give no value. Since Open refuses plain text, accepting an
  // older unsealed token is decided above the cipher.
  for (const char* broken : {"enc1:", "enc1:!!!!", "enc1:AAAA", "secret"}) {
    EXPECT_FALSE(engine::TokenCipher::Open(a, "ACCESS_TOKEN_KEY", broken)) << broken;
  }
}

}  // namespace
