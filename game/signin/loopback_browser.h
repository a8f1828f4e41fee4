// LoopbackBrowser: the sign-in page in the player's own browser, the practice
// advised for native apps, with the answer sent to a one-time listener on
// 127.0.0.1 ("http://127.0.0.1:<port>/callback"). Off by default: the game uses
// its web view unless OAuthConfig::UseSystemBrowser is set (--auth-system-browser,
// TESSEL_AUTH_SYSTEM_BROWSER=1).
//
// The listener takes one request for the exact path "/callback" from the loopback
// address, answers with a short page that sends the player back to the game, and
// hands the query back as the reply. It is polled while the call waits, so nothing
// blocks; it closes when the call ends or the bridge is dismissed.
#pragma once

#include <functional>
#include <string>

#include "game/signin/mobile_browser.h"

class LoopbackBrowser : public MobileBrowser {
 public:
  LoopbackBrowser();
  ~LoopbackBrowser() override;

  // Opens the address in the desktop's browser; tests put their own in.
  std::function<void(const std::string&)> openInBrowser;

  // Binds the listener (once per call) and gives the redirect address to use.
  [[nodiscard]] std::string RedirectFor(const std::string& configured) override;
  engine::Task<BrowserResult> InvokeAsync(BrowserOptions options) override;
  void Launch(const std::string& url) override;
  void Dismiss() override;

  [[nodiscard]] int Port() const { return port_; }

 private:
  void PollListener();
  void CloseListener();
  int listenFd_ = -1;
  int port_ = 0;
};
