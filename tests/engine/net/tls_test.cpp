// TLS against a loopback server with a certificate made by the test: the peer and
// its host name are checked, and nothing lets a caller skip that.
#include <gtest/gtest.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <optional>

#include "engine/net/http_client.h"
#include "tests/engine/net/loopback_server.h"

using namespace std::chrono_literals;

namespace {

// Owns both OpenSSL objects. Pass it by reference or inside its unique_ptr: a member-wise copy
// would free the same pointers twice.
struct Identity {
  EVP_PKEY* key = nullptr;
  X509* cert = nullptr;
  ~Identity() {
    X509_free(cert);
    EVP_PKEY_free(key);
  }
};

// A self-signed certificate that is its own CA, for the names in `altNames`.
std::unique_ptr<Identity> MakeIdentity(const char* altNames) {
  auto id = std::make_unique<Identity>();
  id->key = EVP_EC_gen("P-256");
  id->cert = X509_new();
  X509* x = id->cert;
  // The field counts from zero, so 2 means X.509 version 3, which the extensions below require.
  X509_set_version(x, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(x), 1);
  X509_gmtime_adj(X509_getm_notBefore(x), -3600);
  X509_gmtime_adj(X509_getm_notAfter(x), 24 * 3600);
  X509_set_pubkey(x, id->key);
  X509_NAME* name = X509_get_subject_name(x);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("loopback test"), -1, -1,
                             0);
  // Issuer equal to subject, with a signature by its own key, makes this a root that a client can
  // trust by loading this one certificate.
  X509_set_issuer_name(x, name);
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, x, x, nullptr, nullptr, 0);
  // The alternative name is what the host check compares with the address in the URL. X509_add_ext
  // stores a copy, so the extension is freed in the same pass.
  for (auto [nid, value] :
       {std::pair{NID_subject_alt_name, altNames}, std::pair{NID_basic_constraints, "critical,CA:TRUE"},
        std::pair{NID_key_usage, "critical,digitalSignature,keyCertSign"}}) {
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    X509_add_ext(x, ext, -1);
    X509_EXTENSION_free(ext);
  }
  // Signing comes last because the signature covers the fields and extensions set above; a later
  // change would invalidate it.
  X509_sign(x, id->key, EVP_sha256());
  return id;
}

// Writes the certificate without its key. The process id keeps test processes that run at once
// apart; the caller removes the file.
std::string WritePem(const Identity& id, const std::string& name) {
  std::string path = (std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()) + ".pem"));
  FILE* f = std::fopen(path.c_str(), "w");
  PEM_write_X509(f, id.cert);
  std::fclose(f);
  return path;
}

// Server side of one TLS connection. It borrows the socket and the stop flag; SSL_set_fd leaves
// the descriptor open when ssl_ is freed.
class TlsStream final : public nettest::ServerStream {
 public:
  TlsStream(SSL_CTX* ctx, int fd, const std::atomic<bool>& stopping) : fd_(fd), stopping_(stopping) {
    ssl_ = SSL_new(ctx);
    SSL_set_fd(ssl_, fd);
    timeval tv{5, 0};  // a client that stalls mid-handshake cannot hold the test
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  }
  ~TlsStream() override {
    SSL_shutdown(ssl_);
    SSL_free(ssl_);
  }
  bool Handshake() override { return SSL_accept(ssl_) == 1; }
  long Read(char* buffer, std::size_t size) override {
    // SSL may hold more decrypted bytes than the last read took. After reading 100 bytes of a
    // 300-byte record, 200 are left inside SSL while the socket can look silent, so waiting there
    // first would stall.
    if (SSL_pending(ssl_) == 0 && !nettest::WaitReadable(fd_, stopping_)) return -1;
    int n = SSL_read(ssl_, buffer, int(size));
    if (n > 0) return n;
    // Only the peer's close notice counts as the end of the stream; a timeout or a dropped
    // connection gives -1.
    return SSL_get_error(ssl_, n) == SSL_ERROR_ZERO_RETURN ? 0 : -1;
  }
  bool Write(std::string_view data) override {
    return SSL_write(ssl_, data.data(), int(data.size())) == int(data.size());
  }

 private:
  SSL* ssl_;
  int fd_;
  const std::atomic<bool>& stopping_;
};

class TlsServer {
 public:
  explicit TlsServer(const Identity& id) {
    ctx_ = SSL_CTX_new(TLS_server_method());
    SSL_CTX_use_certificate(ctx_, id.cert);
    SSL_CTX_use_PrivateKey(ctx_, id.key);
    server_ = std::make_unique<nettest::LoopbackHttpServer>(
        [](const nettest::ServerRequest&) {
          return nettest::ServerReply{200, {}, "secure hello"};
        },
        [this](int fd, const std::atomic<bool>& stopping) { return std::make_unique<TlsStream>(ctx_, fd, stopping); });
  }
  ~TlsServer() {
    // The server goes first: its stream factory uses ctx_, so the context has to outlast it.
    server_.reset();
    SSL_CTX_free(ctx_);
  }
  std::string Url() const { return "https://127.0.0.1:" + std::to_string(server_->Port()) + "/"; }
  std::size_t RequestCount() const { return server_->RequestCount(); }

 private:
  SSL_CTX* ctx_;
  std::unique_ptr<nettest::LoopbackHttpServer> server_;
};

// Pumps the client on the calling thread until the callback fills result. The loop allows 6 s
// against the request's 5 s, so the client can report its own timeout first. If nothing arrives,
// the error is Other, which cannot pass for a TLS refusal.
engine::HttpResponse Fetch(engine::HttpClient& client, const std::string& url) {
  std::optional<engine::HttpResponse> result;
  engine::HttpRequest request;
  request.url = url;
  request.timeout = 5000ms;
  client.Send(request, [&](engine::HttpResponse& r) { result = std::move(r); });
  auto deadline = std::chrono::steady_clock::now() + 6s;
  while (!result && std::chrono::steady_clock::now() < deadline) {
    client.Poll();
    client.Wait(10ms);
  }
  client.Poll();
  return result.value_or(engine::HttpResponse{engine::HttpError::Other, "never completed", 0, {}, {}});
}

}  // namespace

TEST(HttpClientTls, PeerAndHostNameAreVerified) {
  std::signal(SIGPIPE, SIG_IGN);  // OpenSSL writes to sockets the client has already dropped
  auto forLoopback = MakeIdentity("IP:127.0.0.1");
  auto forElsewhere = MakeIdentity("DNS:elsewhere.test");
  std::string loopbackCa = WritePem(*forLoopback, "tessel-loopback-ca");
  std::string elsewhereCa = WritePem(*forElsewhere, "tessel-elsewhere-ca");

  // In the third case the CA file holds the server's own certificate, so only the host name is
  // wrong. In the fourth both certificates share a subject name and serial number, so the
  // differing keys have to decide.
  struct Case {
    const char* what;
    const Identity* serverIdentity;
    std::string caFile;  // "" = the system's store, which does not know our certificates
    bool succeeds;
  } cases[] = {
      {"trusted certificate for 127.0.0.1", forLoopback.get(), loopbackCa, true},
      {"unknown issuer", forLoopback.get(), "", false},
      {"trusted certificate for another host", forElsewhere.get(), elsewhereCa, false},
      {"certificate from a different CA", forLoopback.get(), elsewhereCa, false},
  };
  for (const Case& c : cases) {
    TlsServer server(*c.serverIdentity);
    engine::HttpClient client;
    client.SetCaFile(c.caFile);
    engine::HttpResponse r = Fetch(client, server.Url());
    if (c.succeeds) {
      EXPECT_TRUE(r.Succeeded()) << c.what << ": " << r.errorText;
      EXPECT_EQ(r.body, "secure hello") << c.what;
    } else {
      EXPECT_EQ(r.error, engine::HttpError::Tls) << c.what << ": " << r.errorText;
      EXPECT_EQ(server.RequestCount(), 0u) << c.what;  // no request went over an unverified channel
    }
  }
  std::filesystem::remove(loopbackCa);
  std::filesystem::remove(elsewhereCa);
}
