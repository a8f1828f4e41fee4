/*
 * Turns the two status enumerations into texts that match their enumerator names. The results are
 * string literals, so callers may keep the pointer and must not free it.
 */
#include "game/signin/sign_in_types.h"

const char* ToString(LoginStatus status) {
  switch (status) {
    case LoginStatus::None: return "None";
    case LoginStatus::LoggedIn: return "LoggedIn";
    case LoginStatus::LoggedOut: return "LoggedOut";
  }
  return "None";
}

const char* ToString(OAuthStatus status) {
  // Without a default label, compilers that check enum switches can point out an enumerator added
  // without a text.
  switch (status) {
    case OAuthStatus::None: return "None";
    case OAuthStatus::SignInStarted: return "SignInStarted";
    case OAuthStatus::SignInSuccessful: return "SignInSuccessful";
    case OAuthStatus::SignInCanceledByUser: return "SignInCanceledByUser";
    case OAuthStatus::SignInFailed: return "SignInFailed";
    case OAuthStatus::SignInError: return "SignInError";
    case OAuthStatus::SignOutStarted: return "SignOutStarted";
    case OAuthStatus::SignOutSuccessful: return "SignOutSuccessful";
    case OAuthStatus::SignOutCanceledByUser: return "SignOutCanceledByUser";
    case OAuthStatus::SignOutFailed: return "SignOutFailed";
    case OAuthStatus::SignOutError: return "SignOutError";
    case OAuthStatus::UpdateAccessTokenSuccessful: return "UpdateAccessTokenSuccessful";
    case OAuthStatus::UpdateAccessTokenFailed: return "UpdateAccessTokenFailed";
  }
  // Reached only by a value outside the enumeration, such as 13 cast to OAuthStatus.
  return "None";
}
