// The records and enumerations the sign-in classes pass around: what the events
// carry (LoginData, LoginStatus, OAuthStatus), the stored sign-in record
// (CustomOAuthData) and the results of the client's three operations.
#pragma once

#include <optional>
#include <string>

#include "engine/core/time.h"

using SignInTime = engine::WallClock::TimePoint;

enum class LoginStatus { None = 0, LoggedIn = 1, LoggedOut = 2 };

enum class OAuthStatus {
  None = 0,
  SignInStarted = 1,
  SignInSuccessful = 2,
  SignInCanceledByUser = 3,
  SignInFailed = 4,
  SignInError = 5,
  SignOutStarted = 6,
  SignOutSuccessful = 7,
  SignOutCanceledByUser = 8,
  SignOutFailed = 9,
  SignOutError = 10,
  UpdateAccessTokenSuccessful = 11,
  UpdateAccessTokenFailed = 12,
};

[[nodiscard]] const char* ToString(LoginStatus status);
[[nodiscard]] const char* ToString(OAuthStatus status);

// What OnInitialized and OnLoginChanged carry. "None" texts are empty.
struct LoginData {
  std::string AccessToken;
  std::string UserName;
  std::string UserImage;
  ::LoginStatus LoginStatus = ::LoginStatus::None;
};

// The stored sign-in record.
struct CustomOAuthData {
  std::string AccessToken;
  std::string IdentityToken;
  std::string RefreshToken;
  std::optional<SignInTime> AccessTokenExpiration;
  std::optional<SignInTime> AuthenticationTime;
  int UserIsLoggedIn = 0;
  std::string UserName;
  std::string UserImage;
};

// The client's login result.
struct LoginResult {
  std::string AccessToken;
  std::string IdentityToken;
  std::string RefreshToken;
  std::optional<SignInTime> AccessTokenExpiration;
  std::optional<SignInTime> AuthenticationTime;
};

struct LoginResultDto {
  bool Successful = false;
  std::optional<LoginResult> Result;
  std::string ErrorMessage;
};

struct LogoutResultDto {
  bool Successful = false;
  std::string ErrorMessage;
};

// The client's refresh result.
struct RefreshTokenResult {
  std::string AccessToken;
  std::string IdentityToken;
  std::string RefreshToken;
  int ExpiresIn = 0;
};
