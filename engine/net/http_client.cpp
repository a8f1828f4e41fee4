/*
 * Runs HTTP transfers on one curl multi handle that moves only when Poll() is called. Send()
 * configures a Transfer and parks it in `active`; Poll() lets curl work, takes ended transfers
 * out, has Finish() fill in their responses and delivers them as a batch. A request that fails its
 * setup goes straight to `done`, so its error reaches the callback by the same route. Cancel() can
 * find a transfer in any of the three containers until its callback starts. The certificate check
 * is shared by all clients and guarded by a mutex.
 */
#include "engine/net/http_client.h"

#include <curl/curl.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include <algorithm>
#include <deque>
#include <mutex>
#include <unordered_map>

#include "engine/core/log.h"

namespace engine {
namespace {

// Several clients may be constructed, even on different threads; call_once lets curl's global
// setup run a single time, before the first handle exists.
void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The size test must come first: std::equal gets no end for b and would read past a shorter one.
// Only ASCII letters are folded, so the locale has no influence.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
           return lower(x) == lower(y);
         });
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
    s.remove_suffix(1);
  return s;
}

// A CR or LF inside a value would start a new header line on the wire, and a NUL would end the C
// string given to curl early. Configure() refuses all three.
bool HasLineBreak(std::string_view s) {
  return s.find_first_of("\r\n") != std::string_view::npos || s.find('\0') != std::string_view::npos;
}

// Connect also covers connections that broke after they were opened, such as a failed send or an
// empty reply. The write error that OnBody() provokes is not listed, because Finish() looks at
// tooLarge before it asks here.
HttpError ErrorKind(CURLcode code) {
  switch (code) {
    case CURLE_OK: return HttpError::None;
    case CURLE_OPERATION_TIMEDOUT: return HttpError::Timeout;
    case CURLE_COULDNT_CONNECT:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR: return HttpError::Connect;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_USE_SSL_FAILED: return HttpError::Tls;
    case CURLE_FILESIZE_EXCEEDED: return HttpError::TooLarge;
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT: return HttpError::BadRequest;
    default: return HttpError::Other;
  }
}

std::mutex g_checkMutex;
HttpClient::CertificateCheck g_check;

// OpenSSL calls this while it walks the certificate chain, with preverified set to 1 where it
// found nothing wrong. Returning 0 ends the handshake; returning 1 goes on to the next step.
int VerifyCallback(int preverified, X509_STORE_CTX* store) {
  if (preverified) return 1;
  HttpClient::CertificateCheck check;
  {
    // The check is copied under the lock and called outside it, so a slow check blocks nobody and
    // one that calls SetCertificateCheck() does not deadlock.
    std::lock_guard lock(g_checkMutex);
    check = g_check;
  }
  if (!check) return 0;
  HttpClient::CertificateProblem problem;
  problem.depth = X509_STORE_CTX_get_error_depth(store);
  problem.code = X509_STORE_CTX_get_error(store);
  problem.text = X509_verify_cert_error_string(problem.code);
  problem.revocationUnknown =
      problem.code == X509_V_ERR_UNABLE_TO_GET_CRL || problem.code == X509_V_ERR_UNABLE_TO_GET_CRL_ISSUER ||
      problem.code == X509_V_ERR_CRL_NOT_YET_VALID || problem.code == X509_V_ERR_CRL_HAS_EXPIRED;
  if (X509* cert = X509_STORE_CTX_get_current_cert(store)) {
    char name[256] = {};
    X509_NAME_oneline(X509_get_subject_name(cert), name, sizeof name - 1);
    problem.subject = name;
  }
  if (!check(problem)) return 0;
  // Without this reset the accepted problem would remain the recorded verification result, and a
  // later look at that result would still reject the peer.
  X509_STORE_CTX_set_error(store, X509_V_OK);
  return 1;
}

// curl calls this for each new TLS context before the handshake. The cast is valid only while curl
// is built on OpenSSL or a library with the same interface.
CURLcode OnSslContext(CURL*, void* sslContext, void*) {
  // Peer verification stays on; only the decision on a found problem is ours.
  SSL_CTX_set_verify(static_cast<SSL_CTX*>(sslContext), SSL_VERIFY_PEER, &VerifyCallback);
  return CURLE_OK;
}

}  // namespace

void HttpClient::SetCertificateCheck(CertificateCheck check) {
  std::lock_guard lock(g_checkMutex);
  g_check = std::move(check);
}

const std::string* HttpResponse::FindHeader(std::string_view name) const {
  for (const HttpHeader& h : headers)
    if (EqualsIgnoreCase(h.name, name)) return &h.value;
  return nullptr;
}

// The last '@' of the authority is the one that counts, so a password containing '@' is removed
// whole. For u:p@h/a?k=1 the authority ends at index 5, the '@' at index 3 drops "u:p@", and the
// path stops at index 7, which leaves h/a.
std::string RedactUrl(std::string_view url) {
  std::size_t schemeEnd = url.find("://");
  std::size_t authStart = schemeEnd == std::string_view::npos ? 0 : schemeEnd + 3;
  std::size_t authEnd = url.find_first_of("/?#", authStart);
  if (authEnd == std::string_view::npos) authEnd = url.size();
  std::string_view authority = url.substr(authStart, authEnd - authStart);
  if (std::size_t at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  std::size_t pathEnd = url.find_first_of("?#", authEnd);
  if (pathEnd == std::string_view::npos) pathEnd = url.size();
  std::string out(url.substr(0, authStart));
  out += authority;
  out += url.substr(authEnd, pathEnd - authEnd);
  return out;
}

struct HttpClient::Impl {
  // curl keeps raw pointers to this object, its error buffer, its request body and its header
  // list. A Transfer therefore lives on the heap and never moves; only the owning pointer travels
  // between the containers.
  struct Transfer {
    HttpRequestId id = 0;
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    HttpRequest request;
    HttpCallback onDone;
    HttpResponse response;
    bool tooLarge = false;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    ~Transfer() {
      // The handle goes before the header list it still refers to. A handle that was added to the
      // multi handle must have been removed from it by then.
      if (easy) curl_easy_cleanup(easy);
      curl_slist_free_all(headerList);
    }
  };
  using TransferPtr = std::unique_ptr<Transfer>;

  CURLM* multi = nullptr;
  HttpRequestId nextId = 1;
  std::unordered_map<HttpRequestId, TransferPtr> active;  // handed to curl
  std::deque<TransferPtr> done;                           // ended, callback not called yet
  std::deque<TransferPtr> delivering;                     // the batch the running Poll() delivers
  bool polling = false;
  std::string caFile;
  std::string userAgent = "tessel-engine/1";

  static size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t n = size * count;
    // A body of exactly the limit passes. With a limit of 10, 8 bytes stored and 5 arriving, 13 is
    // too many: truncation appends 2 and stops, otherwise nothing is appended and the request
    // fails.
    if (t->response.body.size() + n > t->request.maxResponseBytes) {
      if (t->request.truncateLargeResponse) {
        t->response.body.append(data, t->request.maxResponseBytes - t->response.body.size());
        t->response.bodyTruncated = true;
      }
      t->tooLarge = true;
      return 0;  // aborts the transfer with CURLE_WRITE_ERROR
    }
    t->response.body.append(data, n);
    return n;
  }

  static size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t n = size * count;
    std::string_view line(data, n);
    if (line.starts_with("HTTP/")) {
      // A new status line: a redirect or an interim 1xx came before; keep only the last reply's headers.
      t->response.headers.clear();
      return n;
    }
    // The split is at the first colon, so a value may contain more of them. Trim() also takes off
    // the line's CR and LF.
    std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) return n;  // blank end line or a malformed one
    t->response.headers.push_back(
        {std::string(Trim(line.substr(0, colon))), std::string(Trim(line.substr(colon + 1)))});
    return n;
  }

  // Returns an error text when the request cannot be set up.
  std::string Configure(Transfer& t) {
    // An early return may leave a half-configured handle or list behind; the Transfer's destructor
    // frees both, so callers only have to keep it out of the multi handle.
    const HttpRequest& r = t.request;
    for (const HttpHeader& h : r.headers)
      if (h.name.empty() || HasLineBreak(h.name) || HasLineBreak(h.value) || h.name.find(':') != std::string::npos)
        return "invalid header";
    if (HasLineBreak(r.url)) return "invalid address";

    t.easy = curl_easy_init();
    if (!t.easy) return "could not create a transfer";
    CURL* e = t.easy;
    curl_easy_setopt(e, CURLOPT_PRIVATE, &t);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.errorBuffer);
    // Keeps curl from using signals for its timeouts, which would disturb a process with several
    // threads.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    if (curl_easy_setopt(e, CURLOPT_URL, r.url.c_str()) != CURLE_OK) return "invalid address";
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // Never relaxed: an unchecked peer would let anyone on the path read tokens.
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile.empty()) curl_easy_setopt(e, CURLOPT_CAINFO, caFile.c_str());
    curl_easy_setopt(e, CURLOPT_SSL_CTX_FUNCTION, &OnSslContext);
    curl_easy_setopt(e, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
    curl_easy_setopt(e, CURLOPT_USERAGENT, userAgent.c_str());
    curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
    // curl reads 0 as "no time limit", or as its own default for connecting, so zero and negative
    // durations become 1 ms.
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, long(std::max<std::int64_t>(1, r.timeout.count())));
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, long(std::max<std::int64_t>(1, r.connectTimeout.count())));
    // An announced length over the limit is refused before the body comes; a
    // reply that may be cut short must get as far as its body.
    if (!r.truncateLargeResponse) curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(r.maxResponseBytes));
    // A negative count is treated like 0. Passed on to curl, -1 would mean unlimited redirects.
    if (r.maxRedirects > 0) {
      curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
      curl_easy_setopt(e, CURLOPT_MAXREDIRS, long(r.maxRedirects));
    }
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Impl::OnBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Impl::OnHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, &t);

    if (r.method == HttpMethod::Post) {
      curl_easy_setopt(e, CURLOPT_POST, 1L);
      // curl does not copy the body, so it must stay unchanged in t.request until the transfer
      // ends. The explicit size lets it contain NUL bytes.
      curl_easy_setopt(e, CURLOPT_POSTFIELDS, r.body.data());
      curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(r.body.size()));
      // No "Expect: 100-continue" round trip for bigger bodies.
      t.headerList = curl_slist_append(t.headerList, "Expect:");
    }
    for (const HttpHeader& h : r.headers) {
      // curl sends an empty header only when it is written as "Name;". The form "Name:" would
      // remove the header instead.
      std::string line = h.name + (h.value.empty() ? ";" : ": " + h.value);
      // A failed append returns null and leaves the old list intact. Assigning it directly to
      // headerList would lose that list.
      curl_slist* next = curl_slist_append(t.headerList, line.c_str());
      if (!next) return "out of memory";
      t.headerList = next;
    }
    if (t.headerList) curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.headerList);
    return {};
  }

  void Finish(Transfer& t, CURLcode code) {
    HttpResponse& resp = t.response;
    if (t.tooLarge && t.request.truncateLargeResponse) {
      // The reply arrived; only the rest of its body was left unread.
      resp.error = HttpError::None;
      curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &resp.status);
      return;
    }
    // tooLarge outranks curl's code, which is just a write error when OnBody() stopped the
    // transfer. When curl itself refused an announced length, ErrorKind() supplies TooLarge.
    resp.error = t.tooLarge ? HttpError::TooLarge : ErrorKind(code);
    if (resp.error == HttpError::None) {
      long status = 0;
      curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
      resp.status = status;
      return;
    }
    long status = 0;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
    // The status is kept on failure too: a reply that breaks off after its 200 line has status 200
    // and an error, so Succeeded() is still false.
    resp.status = status;
    if (resp.error == HttpError::TooLarge) {
      resp.errorText = "response larger than " + std::to_string(t.request.maxResponseBytes) + " bytes";
    } else {
      // The buffer holds curl's detailed message, but not every failure fills it; the general text
      // for the code stands in then.
      resp.errorText = t.errorBuffer[0] ? std::string(t.errorBuffer) : std::string(curl_easy_strerror(code));
    }
    // A failed response never carries a partial body that a callback could mistake for the whole.
    resp.body.clear();
    LogDebug("HTTP " + std::string(t.request.method == HttpMethod::Post ? "POST " : "GET ") + RedactUrl(t.request.url) +
             " failed: " + resp.errorText);
  }

  // Removes a transfer from wherever it waits; null if unknown.
  TransferPtr Take(HttpRequestId id) {
    if (auto it = active.find(id); it != active.end()) {
      TransferPtr t = std::move(it->second);
      active.erase(it);
      // curl must let go of the handle before the caller can destroy the Transfer. Poll() relies
      // on this as well as Cancel().
      curl_multi_remove_handle(multi, t->easy);
      return t;
    }
    // Searching `delivering` lets one callback cancel another request that ended in the same
    // batch.
    for (std::deque<TransferPtr>* list : {&done, &delivering}) {
      auto it = std::find_if(list->begin(), list->end(), [id](const TransferPtr& t) { return t->id == id; });
      if (it != list->end()) {
        TransferPtr t = std::move(*it);
        list->erase(it);
        return t;
      }
    }
    return nullptr;
  }
};

HttpClient::HttpClient() : impl_(std::make_unique<Impl>()) {
  GlobalInit();
  impl_->multi = curl_multi_init();
  if (!impl_->multi) LogError("HTTP: could not create the transfer pool; every request will fail");
}

// The order matters: handles leave the multi handle, then the transfers are destroyed, and the
// multi handle goes last. No callback runs here.
HttpClient::~HttpClient() {
  for (auto& [id, t] : impl_->active) curl_multi_remove_handle(impl_->multi, t->easy);
  impl_->active.clear();
  impl_->done.clear();
  impl_->delivering.clear();
  if (impl_->multi) curl_multi_cleanup(impl_->multi);
}

HttpRequestId HttpClient::Send(HttpRequest request, HttpCallback onDone) {
  auto t = std::make_unique<Impl::Transfer>();
  t->id = impl_->nextId++;
  t->request = std::move(request);
  t->onDone = std::move(onDone);
  HttpRequestId id = t->id;

  std::string problem = impl_->multi ? impl_->Configure(*t) : std::string("no transfer pool");
  if (problem.empty() && curl_multi_add_handle(impl_->multi, t->easy) != CURLM_OK) problem = "could not start";
  if (!problem.empty()) {
    t->response.error = HttpError::BadRequest;
    t->response.errorText = problem;
    // The failure is queued rather than reported here, so a callback never runs before the caller
    // has the id.
    impl_->done.push_back(std::move(t));
    return id;
  }
  impl_->active.emplace(id, std::move(t));
  return id;
}

// A request whose callback is running has already left the containers, so cancelling it from there
// returns false.
bool HttpClient::Cancel(HttpRequestId id) { return impl_->Take(id) != nullptr; }

void HttpClient::Poll() {
  Impl& m = *impl_;
  if (m.polling) return;  // a callback called Poll()
  // Clears the flag even if a callback throws. The undelivered rest stays in `delivering`, ahead
  // of newer completions, for the next Poll().
  struct Guard {
    bool& flag;
    ~Guard() { flag = false; }
  } guard{m.polling};
  m.polling = true;

  if (m.multi && !m.active.empty()) {
    int running = 0;
    CURLMcode mc = curl_multi_perform(m.multi, &running);
    if (mc != CURLM_OK) LogWarning(std::string("HTTP: transfer pool error: ") + curl_multi_strerror(mc));
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(m.multi, &left)) {
      if (msg->msg != CURLMSG_DONE) continue;
      Impl::Transfer* raw = nullptr;
      curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &raw);
      CURLcode code = msg->data.result;  // msg is invalid after remove_handle
      if (!raw) continue;
      Impl::TransferPtr t = m.Take(raw->id);
      if (!t) continue;
      m.Finish(*t, code);
      m.done.push_back(std::move(t));
    }
  }

  // Only what ended before this point; requests sent by callbacks wait for the next Poll().
  for (auto& t : m.done) m.delivering.push_back(std::move(t));
  m.done.clear();
  while (!m.delivering.empty()) {
    // The transfer is moved out before its callback runs, so the response stays alive while that
    // callback sends or cancels requests and changes the containers.
    Impl::TransferPtr t = std::move(m.delivering.front());
    m.delivering.pop_front();
    if (t->onDone) t->onDone(t->response);
  }
}

void HttpClient::Wait(std::chrono::milliseconds max) {
  // A transfer in `done` needs only a Poll() to be delivered, so sleeping on the network would
  // delay it for nothing.
  if (!impl_->done.empty() || !impl_->multi) return;
  int ready = 0;
  curl_multi_poll(impl_->multi, nullptr, 0, int(std::max<std::int64_t>(0, max.count())), &ready);
}

// A request no longer counts once its callback has started.
std::size_t HttpClient::PendingCount() const {
  return impl_->active.size() + impl_->done.size() + impl_->delivering.size();
}

void HttpClient::SetCaFile(std::string path) { impl_->caFile = std::move(path); }

void HttpClient::SetUserAgent(std::string userAgent) { impl_->userAgent = std::move(userAgent); }

}  // namespace engine
