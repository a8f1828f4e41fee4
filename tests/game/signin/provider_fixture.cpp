/*
 * Runs a real sign-in provider as a child process and walks its web pages without a browser.
 * DevProvider starts the script, learns the issuer address from its output and stops the whole
 * process group when destroyed. FormBrowser fetches pages with curl, follows redirects itself and
 * fills in login, consent and logout forms until it reaches the game's redirect address, whose
 * query it hands on as the answer. Cookies last as long as the FormBrowser, so a login from one
 * launch still holds in the next. The remaining helpers move the key store into a temporary file
 * and read the raw preference files.
 */
#include "tests/game/signin/provider_fixture.h"

#include <curl/curl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>

#include "engine/platform/auth/oidc_client.h"

#ifndef TESSEL_SOURCE_DIR
#error "TESSEL_SOURCE_DIR must name the source tree"
#endif

namespace signintest {
namespace {

// mkdtemp writes the generated name into the pattern itself, hence the modifiable string. On
// failure the path is empty, which the destructor checks before it removes anything.
std::filesystem::path MakeTempDir(const char* stem) {
  std::string pattern = (std::filesystem::temp_directory_path() / (std::string(stem) + "-XXXXXX")).string();
  if (!mkdtemp(pattern.data())) return {};
  return pattern;
}

// curl treats a return value other than the number of bytes offered as a write error and aborts
// the transfer.
size_t Collect(char* data, size_t size, size_t count, void* user) {
  static_cast<std::string*>(user)->append(data, size * count);
  return size * count;
}

std::string Resolve(const std::string& base, const std::string& location) {
  if (location.find("://") != std::string::npos) return location;
  const std::size_t schemeEnd = base.find("://");
  const std::size_t pathStart = base.find('/', schemeEnd + 3);
  const std::string origin = pathStart == std::string::npos ? base : base.substr(0, pathStart);
  if (!location.empty() && location[0] == '/') return origin + location;
  return origin + "/" + location;
}

// Finds the value only when it follows the name inside the same tag. The name goes into the
// pattern unescaped, and HTML entities in the value are not decoded.
std::string FormValue(const std::string& html, const std::string& name) {
  const std::regex re("name=\"" + name + "\"[^>]*value=\"([^\"]*)\"");
  std::smatch m;
  return std::regex_search(html, m, re) ? m[1].str() : std::string();
}

// The whole tag is matched first and then searched, so action may stand before or after id. An
// empty result means there is no such form, which is how Walk tells pages apart.
std::string FormAction(const std::string& html, const std::string& id) {
  const std::regex re("<form[^>]*id=\"" + id + "\"[^>]*>");
  std::smatch m;
  if (!std::regex_search(html, m, re)) return {};
  const std::string tag = m[0].str();
  const std::regex action("action=\"([^\"]*)\"");
  std::smatch a;
  return std::regex_search(tag, a, action) ? a[1].str() : std::string();
}

std::string Escape(const std::string& s) {
  char* e = curl_easy_escape(nullptr, s.c_str(), int(s.size()));
  std::string out = e ? e : "";
  curl_free(e);
  return out;
}

}  // namespace

// ---- DevProvider -------------------------------------------------------------------

DevProvider::DevProvider(Options options) {
  dir_ = MakeTempDir("tessel-provider");
  int pipeFds[2];
  if (pipe(pipeFds) != 0) {
    error_ = "no pipe";
    return;
  }
  const std::string script = std::string(TESSEL_SOURCE_DIR) + "/scripts/dev-provider";
  // Port 0 lets the system pick a free port, so several providers can run side by side; the real
  // address is read back from the ready line.
  std::vector<std::string> args = {"bash", script, "--port", "0", "--dir", dir_.string(), "--issuer-host", "127.0.0.1"};
  if (!options.tlsName.empty()) args.insert(args.end(), {"--tls-name", options.tlsName});
  if (options.testHooks) args.emplace_back("--test-hooks");
  pid_ = fork();
  if (pid_ == 0) {
    // The child leads its own process group, so the destructor can signal the shell together with
    // whatever it started.
    setpgid(0, 0);
    dup2(pipeFds[1], 1);
    dup2(pipeFds[1], 2);
    close(pipeFds[0]);
    close(pipeFds[1]);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execvp("bash", argv.data());
    // Reached only if execvp fails. _exit leaves at once, without running the exit handlers copied
    // from the test program.
    _exit(127);
  }
  // The parent must drop its copy of the write end, or read would not report end of file when the
  // child dies early.
  close(pipeFds[1]);
  outFd_ = pipeFds[0];
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd p{outFd_, POLLIN, 0};
    // Waits at most 200 ms at a time, so the deadline is checked even when the script prints
    // nothing.
    if (poll(&p, 1, 200) <= 0) continue;
    char buf[4096];
    const ssize_t n = read(outFd_, buf, sizeof buf);
    if (n <= 0) break;
    output_.append(buf, std::size_t(n));
    const std::size_t at = output_.find("dev-provider: ready ");
    if (at != std::string::npos) {
      const std::size_t end = output_.find('\n', at);
      // The line may arrive in pieces; until its newline is there, the address could be cut short.
      if (end == std::string::npos) continue;
      // 20 is the length of "dev-provider: ready ", so the issuer is the rest of that line.
      issuer_ = output_.substr(at + 20, end - at - 20);
      return;
    }
  }
  error_ = "the provider did not start: " + output_;
}

DevProvider::~DevProvider() {
  // Also keeps out a failed fork's -1, for which -pid_ would name process 1.
  if (pid_ > 0) {
    kill(-pid_, SIGTERM);
    int status = 0;
    // Up to 50 × 20 ms, about a second, for a normal exit. Once the child is reaped here, the next
    // waitpid returns -1 instead of 0 and the SIGKILL branch is skipped.
    for (int i = 0; i < 50 && waitpid(pid_, &status, WNOHANG) == 0; ++i) usleep(20000);
    if (waitpid(pid_, &status, WNOHANG) == 0) {
      kill(-pid_, SIGKILL);
      waitpid(pid_, &status, 0);
    }
  }
  if (outFd_ >= 0) close(outFd_);
  std::error_code ec;
  // The error_code overload does not throw on a file system error, which matters in a destructor.
  if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
}

std::string DevProvider::Output() const { return output_; }

// True only if the provider answered with status 200; a failed transfer gives false. curl does not
// copy the posted text, so json has to stay alive until the transfer is done.
bool DevProvider::SetMode(const std::string& json) const {
  CURL* e = curl_easy_init();
  std::string body;
  curl_easy_setopt(e, CURLOPT_URL, (issuer_ + "/_test/mode").c_str());
  curl_easy_setopt(e, CURLOPT_CAINFO, CaFile().c_str());
  curl_easy_setopt(e, CURLOPT_POSTFIELDS, json.c_str());
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Collect);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &body);
  curl_easy_setopt(e, CURLOPT_TIMEOUT, 10L);
  const CURLcode rc = curl_easy_perform(e);
  long status = 0;
  curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_cleanup(e);
  return rc == CURLE_OK && status == 200;
}

// ---- FormBrowser ---------------------------------------------------------------------

FormBrowser::FormBrowser(std::string caFile, std::string redirectUri)
    : caFile_(std::move(caFile)), redirect_(std::move(redirectUri)) {
  CURLSH* share = curl_share_init();
  // Each Fetch uses a fresh curl handle, so the cookies live in this share. It has no lock
  // functions, so one FormBrowser must not fetch on two threads at once.
  curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
  share_ = share;
}

FormBrowser::~FormBrowser() { curl_share_cleanup(static_cast<CURLSH*>(share_)); }

FormBrowser::Reply FormBrowser::Fetch(const std::string& url, const std::string& postBody) {
  Reply r;
  CURL* e = curl_easy_init();
  curl_easy_setopt(e, CURLOPT_URL, url.c_str());
  curl_easy_setopt(e, CURLOPT_CAINFO, caFile_.c_str());
  curl_easy_setopt(e, CURLOPT_SHARE, share_);
  curl_easy_setopt(e, CURLOPT_COOKIEFILE, "");
  curl_easy_setopt(e, CURLOPT_TIMEOUT, 20L);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Collect);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &r.body);
  if (!postBody.empty()) curl_easy_setopt(e, CURLOPT_POSTFIELDS, postBody.c_str());
  if (curl_easy_perform(e) == CURLE_OK) {
    curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &r.status);
    char* location = nullptr;
    curl_easy_getinfo(e, CURLINFO_REDIRECT_URL, &location);
    // curl is not told to follow redirects, so Walk sees each hop. The string belongs to the
    // handle and is copied before the handle is cleaned up.
    if (location) r.location = location;
    // A custom scheme is not followed by curl, so its address is in the header.
    if (r.location.empty() && r.status >= 300 && r.status < 400) {
      struct curl_header* h = nullptr;
      if (curl_easy_header(e, "Location", 0, CURLH_HEADER, -1, &h) == CURLHE_OK) r.location = Resolve(url, h->value);
    }
  }
  curl_easy_cleanup(e);
  return r;
}

std::optional<std::string> FormBrowser::Walk(std::string url) {
  std::string post;
  for (int step = 0; step < 20; ++step) {
    // Tested before fetching, because the redirect address may have a scheme that curl cannot
    // open.
    if (WebViewBrowser::IsRedirect(url, redirect_)) return WebViewBrowser::QueryOf(url);
    Reply r = Fetch(url, post);
    // The form data belongs to one request; the request after a redirect is then a plain GET.
    post.clear();
    if (r.status >= 300 && r.status < 400 && !r.location.empty()) {
      url = Resolve(url, r.location);
      continue;
    }
    // Stored before the status check, so a test can still read an error page after the walk has
    // failed.
    lastPage = r.body;
    if (r.status != 200) return std::nullopt;
    if (std::string action = FormAction(r.body, "login"); !action.empty()) {
      url = Resolve(url, action);
      post = "login=demo&password=" + Escape(password);
      // A wrong password brings the login form back. From step 3 on the walk gives up instead of
      // posting it again until the 20 steps run out.
      if (password != "demo" && step > 2) return std::nullopt;
    } else if (std::string consent = FormAction(r.body, "consent"); !consent.empty()) {
      url = Resolve(url, consent);
      post = "prompt=consent";
    } else if (std::string logout = FormAction(r.body, "op.logoutForm"); !logout.empty()) {
      url = Resolve(url, logout);
      // The hidden token from the page is sent back with the form, escaped because it may hold
      // characters with a meaning in form data.
      post = "xsrf=" + Escape(FormValue(r.body, "xsrf")) + "&logout=yes";
    } else {
      return std::nullopt;
    }
  }
  return std::nullopt;
}

void FormBrowser::Launch(const std::string& url) {
  launched.push_back(url);
  std::optional<std::string> reply = Walk(url);
  if (reply && tamper) reply = tamper(*reply);
  // Kept after tampering and whether or not it is delivered; empty when the walk did not reach the
  // redirect. Delivery happens inside this call, before Launch returns.
  lastReply = reply;
  if (deliver && reply) OnAuthReply(*reply);
}

// ---- helpers -------------------------------------------------------------------------------

void UseFileKeyStore() {
  // The process id keeps test programs running at the same time from sharing a key store.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("tessel-keyring-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  // These variables have to be set before the secret library is first used in the process. The
  // final 1 overwrites values already in the environment.
  setenv("SECRET_BACKEND", "file", 1);
  setenv("SECRET_FILE_TEST_PATH", (dir / "keyring").c_str(), 1);
  setenv("SECRET_FILE_TEST_PASSWORD", "test-keyring-password", 1);
}

std::string PrefsFileBytes(const std::filesystem::path& dataDir) {
  std::string all;
  // SQLite can hold recent writes in its side files before they reach the main one, so a search
  // for stored text has to cover them all. A missing file adds nothing.
  for (const char* name : {"prefs.sqlite", "prefs.sqlite-wal", "prefs.sqlite-journal", "prefs.sqlite-shm"}) {
    std::ifstream in(dataDir / name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    all += s.str();
  }
  return all;
}

}  // namespace signintest
