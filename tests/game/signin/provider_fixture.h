// The real OpenID provider (scripts/dev-provider) for the sign-in tests: started on
// a free loopback port with its own test authority, stopped when the object goes.
// Also: a form-filling browser that signs the demo account in over plain HTTP (for
// the tests that need no web view) and the file backend of the key store.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "game/signin/mobile_browser.h"

namespace signintest {

class DevProvider {
 public:
  struct Options {
    std::string tlsName;  // empty: a certificate for localhost and 127.0.0.1
    bool testHooks = true;
  };
  DevProvider() : DevProvider(Options{}) {}
  explicit DevProvider(Options options);
  ~DevProvider();
  DevProvider(const DevProvider&) = delete;
  DevProvider& operator=(const DevProvider&) = delete;

  [[nodiscard]] bool Running() const { return pid_ > 0 && !issuer_.empty(); }
  [[nodiscard]] const std::string& Issuer() const { return issuer_; }
  [[nodiscard]] std::string CaFile() const { return (dir_ / "ca.pem").string(); }
  [[nodiscard]] const std::string& StartError() const { return error_; }
  // POST /_test/mode with this JSON (e.g. {"token":"garbage"}); true on 200.
  bool SetMode(const std::string& json) const;
  void Reset() const { SetMode(R"({"token":"normal","tokenDelayMs":0,"accessTokenTtl":3600})"); }
  // Everything the provider printed so far.
  [[nodiscard]] std::string Output() const;

 private:
  std::filesystem::path dir_;
  std::string issuer_;
  std::string error_;
  std::string output_;
  int pid_ = -1;
  int outFd_ = -1;
};

// Walks the provider's pages over HTTP as a player would: the login form with the
// demo account, the consent form, the sign-out confirmation; the redirect to the
// game's scheme ends the walk and its query is the reply.
class FormBrowser : public MobileBrowser {
 public:
  FormBrowser(std::string caFile, std::string redirectUri);
  ~FormBrowser() override;

  void Launch(const std::string& url) override;
  void Dismiss() override { ++dismissed; }
  void SetRedirect(std::string redirect) { redirect_ = std::move(redirect); }

  std::string password = "demo";
  bool deliver = true;                             // false: keep the reply (a reply that never comes)
  std::function<std::string(std::string)> tamper;  // changes the reply before delivery
  std::vector<std::string> launched;
  std::optional<std::string> lastReply;
  std::string lastPage;  // the last HTML page seen (for failures)
  int dismissed = 0;

  // One HTTP step; public for tests that check a page.
  struct Reply {
    long status = 0;
    std::string location;
    std::string body;
  };
  Reply Fetch(const std::string& url, const std::string& postBody = {});

 private:
  std::optional<std::string> Walk(std::string url);
  std::string caFile_;
  std::string redirect_;
  void* share_ = nullptr;  // cookies kept across launches, as a browser keeps them
};

// libsecret's file backend in a folder of this test process's own (call before
// the first key store use).
void UseFileKeyStore();

// A suite whose tests share one provider, started before the first test.
class ProviderSuite : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    UseFileKeyStore();
    provider = new DevProvider();
  }
  static void TearDownTestSuite() {
    delete provider;
    provider = nullptr;
  }
  static inline DevProvider* provider = nullptr;
};

// The bytes of prefs.sqlite and its journal files in `dataDir`.
[[nodiscard]] std::string PrefsFileBytes(const std::filesystem::path& dataDir);

}  // namespace signintest
