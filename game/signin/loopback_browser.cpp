/*
 * Receives the provider's reply on a local TCP socket while the desktop's browser shows the page.
 * RedirectFor opens the listener and puts its port in the address, InvokeAsync starts the browser
 * and polls the listener whenever its wait is checked, and PollListener passes a matching request
 * to OnAuthReply, which completes the wait. RedirectFor has to come before InvokeAsync, since
 * polling does nothing without a listener.
 */
#include "game/signin/loopback_browser.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "engine/core/log.h"

extern char** environ;

namespace {

// xdg-open ends once the browser has the address; reaped as the listener is polled.
std::vector<pid_t> g_openers;

void ReapOpeners() {
  // waitpid returns 0 while the child still runs; an ended child or an error gives something else
  // and drops the entry. Without this, ended children would stay as zombies.
  std::erase_if(g_openers, [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; });
}

void OpenWithDesktop(const std::string& url) {
  // xdg-open takes the address as one argument: no shell sees it.
  pid_t pid = 0;
  // argv wants writable characters, hence the local copies.
  std::string program = "xdg-open";
  std::string address = url;
  char* argv[] = {program.data(), address.data(), nullptr};
  if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) {
    engine::LogError("LoopbackBrowser: the desktop's browser cannot be started (xdg-open)");
    return;
  }
  g_openers.push_back(pid);
}

const char* kAnswerPage =
    "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nConnection: close\r\nCache-Control: no-store\r\n\r\n"
    "<!doctype html><meta charset=utf-8><title>Candy Reels</title>"
    "<body style=\"font-family:sans-serif;text-align:center;padding:3em\">"
    "<h1>You can go back to the game now.</h1></body>";

}  // namespace

LoopbackBrowser::LoopbackBrowser() : openInBrowser(&OpenWithDesktop) {}

LoopbackBrowser::~LoopbackBrowser() { CloseListener(); }

std::string LoopbackBrowser::RedirectFor(const std::string&) {
  if (listenFd_ < 0) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    // The port stays 0, so the kernel picks a free one, and getsockname below reads it back into
    // the same structure.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 4) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
      if (fd >= 0) close(fd);
      engine::LogError("LoopbackBrowser: no loopback listener");
      return "http://127.0.0.1:1/callback";  // refused by the provider or never answered
    }
    listenFd_ = fd;
    port_ = ntohs(address.sin_port);
  }
  return "http://127.0.0.1:" + std::to_string(port_) + "/callback";
}

engine::Task<BrowserResult> LoopbackBrowser::InvokeAsync(BrowserOptions options) {
  // The coroutine keeps its own reference, so `pending` stays valid even if a later call replaces
  // _task.
  auto call = std::make_shared<PendingBrowserCall>();
  _task = call;
  Launch(options.StartUrl);
  PendingBrowserCall* pending = call.get();
  LoopbackBrowser* self = this;
  engine::WaitUntil replied([self, pending] {
    if (!pending->result) self->PollListener();
    return pending->result.has_value();
  });
  co_await replied;
  CloseListener();
  co_return *call->result;
}

void LoopbackBrowser::Launch(const std::string& url) {
  if (openInBrowser) openInBrowser(url);
}

void LoopbackBrowser::PollListener() {
  ReapOpeners();
  if (listenFd_ < 0) return;
  const int client = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
  if (client < 0) return;
  std::string request;
  // A timed-out poll uses up a round, so a silent client costs at most 50 × 10 ms, half a second.
  for (int round = 0; round < 50 && request.find("\r\n") == std::string::npos && request.size() < 8192; ++round) {
    pollfd p{client, POLLIN, 0};
    if (poll(&p, 1, 10) <= 0) continue;
    char buf[2048];
    const ssize_t n = read(client, buf, sizeof buf);
    if (n <= 0) break;
    request.append(buf, std::size_t(n));
  }
  // "GET /callback?query HTTP/1.1": the exact path, nothing else counts.
  const std::size_t lineEnd = request.find("\r\n");
  const std::string line = request.substr(0, lineEnd);
  std::string target;
  // "GET " has 4 characters and " HTTP/1.1" has 9, so "GET /callback?code=x HTTP/1.1" gives
  // "/callback?code=x".
  if (line.starts_with("GET ") && line.ends_with(" HTTP/1.1")) target = line.substr(4, line.size() - 4 - 9);
  const bool ours = target == "/callback" || target.starts_with("/callback?");
  if (ours) {
    const std::string answer = kAnswerPage;
    (void)!write(client, answer.data(), answer.size());
  } else {
    const char* notFound = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    (void)!write(client, notFound, std::strlen(notFound));
  }
  close(client);
  // "/callback" has 9 characters, so "?code=x" is passed on, and a bare path gives empty text.
  // After any other request the listener stays open for the next poll.
  if (ours) OnAuthReply(target.size() > 9 ? target.substr(9) : std::string());
}

void LoopbackBrowser::CloseListener() {
  if (listenFd_ >= 0) close(listenFd_);
  listenFd_ = -1;
  port_ = 0;
}

// Does not complete a waiting call; only OnAuthReply does that.
void LoopbackBrowser::Dismiss() {
  CloseListener();
  MobileBrowser::Dismiss();
}
