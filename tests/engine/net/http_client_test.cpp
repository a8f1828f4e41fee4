/*
 * Exercises the HTTP client, and the download helper built on it, against a real server on the
 * loopback interface. Client callbacks run while the test itself polls, so the tests loop through
 * Drive or Fetch until a flag or result appears, whereas the server answers on threads of its own.
 * Handlers passed to the server decide each reply, and its request log and count of abandoned
 * hangs show what really crossed the connection. Servers are declared before their clients, so a
 * client is destroyed while its server still runs.
 */
#include "engine/net/http_client.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

#include "engine/net/download.h"
#include "tests/engine/net/loopback_server.h"

using namespace std::chrono_literals;
using engine::HttpClient;
using engine::HttpError;
using engine::HttpMethod;
using engine::HttpRequest;
using engine::HttpResponse;
using nettest::LoopbackHttpServer;
using nettest::ServerReply;
using nettest::ServerRequest;

namespace {

// Polls like a frame loop, with a short bounded wait between frames.
template <class Pred>
bool Drive(HttpClient& client, Pred done, std::chrono::milliseconds max = 5000ms) {
  // The steady clock keeps the limit right even if the system time is changed during a run.
  auto deadline = std::chrono::steady_clock::now() + max;
  while (std::chrono::steady_clock::now() < deadline) {
    client.Poll();
    // Testing right after the poll, before the wait, lets a finished request return without
    // another 10 ms pause.
    if (done()) return true;
    client.Wait(10ms);
  }
  // The last wait may run past the deadline, so one more poll picks up whatever arrived during it.
  client.Poll();
  return done();
}

// Sends one request and polls until it completes.
HttpResponse Fetch(HttpClient& client, HttpRequest request) {
  // An empty optional means that no callback has run yet, which a default response could not tell
  // apart from a real one.
  std::optional<HttpResponse> result;
  client.Send(std::move(request), [&](HttpResponse& r) { result = std::move(r); });
  EXPECT_TRUE(Drive(client, [&] { return result.has_value(); }));
  // After a timeout the fallback carries HttpError::Other, so the caller's own checks still have a
  // response to look at.
  return result.value_or(HttpResponse{HttpError::Other, "never completed", 0, {}, {}});
}

HttpRequest Get(std::string url) {
  HttpRequest r;
  r.url = std::move(url);
  return r;
}

}  // namespace

TEST(HttpClient, GetDeliversStatusHeadersAndBody) {
  LoopbackHttpServer server([](const ServerRequest&) {
    return ServerReply{200, {{"X-Reply", "yes"}, {"Content-Type", "text/plain"}}, "hello"};
  });
  HttpClient client;
  HttpRequest request = Get(server.Url("/path/to?q=1"));
  request.headers = {{"X-Test", "abc"}};
  HttpResponse r = Fetch(client, request);

  EXPECT_TRUE(r.Succeeded()) << r.errorText;
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.body, "hello");
  // The server sent "X-Reply"; the lower-case lookup shows that header names match regardless of
  // case. The ASSERT stops the test before a null pointer is dereferenced.
  ASSERT_NE(r.FindHeader("x-reply"), nullptr);
  EXPECT_EQ(*r.FindHeader("x-reply"), "yes");
  EXPECT_EQ(r.FindHeader("X-Missing"), nullptr);

  ASSERT_EQ(server.RequestCount(), 1u);
  ServerRequest seen = server.Requests()[0];
  EXPECT_EQ(seen.method, "GET");
  EXPECT_EQ(seen.target, "/path/to?q=1");
  EXPECT_EQ(seen.Header("X-Test"), "abc");
  EXPECT_EQ(client.PendingCount(), 0u);
}

TEST(HttpClient, PostSendsTheWholeBodyWithItsHeaders) {
  LoopbackHttpServer server([](const ServerRequest& req) {
    // The reply body is the byte count the server received, so a shortened upload shows up in the
    // reply as well as in the request log.
    return ServerReply{201, {}, std::to_string(req.body.size())};
  });
  std::string body;
  // 200000 bytes make 781 full runs of 0 to 255 (199936 bytes) and then 64 more, so each byte
  // value occurs.
  for (int i = 0; i < 200000; ++i) body += char(i % 256);  // binary, NULs included, bigger than one packet

  HttpClient client;
  HttpRequest request;
  request.method = HttpMethod::Post;
  request.url = server.Url("/upload");
  request.headers = {{"Content-Type", "application/octet-stream"}, {"Authorization", "Bearer secret"}};
  request.body = body;
  HttpResponse r = Fetch(client, request);

  EXPECT_EQ(r.status, 201) << r.errorText;
  EXPECT_EQ(r.body, "200000");
  ServerRequest seen = server.Requests().at(0);
  EXPECT_EQ(seen.method, "POST");
  EXPECT_EQ(seen.body, body);
  EXPECT_EQ(seen.Header("Content-Type"), "application/octet-stream");
  EXPECT_EQ(seen.Header("Authorization"), "Bearer secret");
  // Header() returns an empty string for an absent name, so this holds when no Expect header was
  // sent.
  EXPECT_EQ(seen.Header("Expect"), "");  // no 100-continue round trip
}

TEST(HttpClient, EveryStatusIsAReplyAndOnly2xxSucceeds) {
  struct Case {
    int status;
    bool succeeded;
  } cases[] = {{200, true}, {204, true}, {299, true}, {404, false}, {500, false}, {503, false}};
  for (const Case& c : cases) {
    // Capturing c by reference works because the server is destroyed at the end of each pass,
    // before c moves on. A 204 reply has no body by definition, hence the empty string for it.
    LoopbackHttpServer server([&c](const ServerRequest&) {
      return ServerReply{c.status, {}, c.status == 204 ? "" : "x"};
    });
    HttpClient client;
    HttpResponse r = Fetch(client, Get(server.Url("/")));
    // Completed() and Succeeded() differ here: a 404 is a complete reply that did not succeed, so
    // errors of the server and of the transport stay apart.
    EXPECT_TRUE(r.Completed()) << c.status << ": " << r.errorText;
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.Succeeded(), c.succeeded) << c.status;
  }
}

TEST(HttpClient, RedirectsAreKeptUnlessAskedToFollow) {
  LoopbackHttpServer server([](const ServerRequest& req) {
    if (req.target == "/old") return ServerReply{302, {{"Location", "/new"}, {"X-Hop", "first"}}, ""};
    return ServerReply{200, {{"X-Hop", "last"}}, "arrived"};
  });
  HttpClient client;
  // maxRedirects is left at its default, under which the 302 itself is the result and its Location
  // header stays readable.
  HttpResponse kept = Fetch(client, Get(server.Url("/old")));
  EXPECT_EQ(kept.status, 302);
  ASSERT_NE(kept.FindHeader("Location"), nullptr);
  EXPECT_EQ(*kept.FindHeader("Location"), "/new");

  HttpRequest follow = Get(server.Url("/old"));
  follow.maxRedirects = 3;
  HttpResponse followed = Fetch(client, follow);
  EXPECT_EQ(followed.status, 200);
  EXPECT_EQ(followed.body, "arrived");
  ASSERT_NE(followed.FindHeader("X-Hop"), nullptr);
  EXPECT_EQ(*followed.FindHeader("X-Hop"), "last");  // headers of the final reply only
  // The server adds Content-Length and Connection to both replies. The kept 302 thus has four
  // headers with Location and X-Hop, and the final 200 has three. Headers piled up over both hops
  // would give seven.
  EXPECT_EQ(followed.headers.size(), kept.headers.size() - 1);
}

TEST(HttpClient, TimeoutEndsARequestTheServerNeverAnswers) {
  LoopbackHttpServer server([](const ServerRequest&) { return ServerReply::Hang(); });
  HttpClient client;
  HttpRequest request = Get(server.Url("/slow"));
  // Far below the 5000 ms that Drive allows, so the client's own timeout ends the request and not
  // the test's limit.
  request.timeout = 200ms;
  int calls = 0;
  HttpResponse last;
  client.Send(request, [&](HttpResponse& r) {
    ++calls;
    last = r;
  });
  ASSERT_TRUE(Drive(client, [&] { return calls > 0; }));
  EXPECT_EQ(last.error, HttpError::Timeout);
  EXPECT_FALSE(last.errorText.empty());
  EXPECT_FALSE(last.Completed());
  // The server notices the closed connection on its own thread, some time after the callback, so
  // this has to be waited for. The extra polls also give a second callback the chance to show up
  // in calls.
  EXPECT_TRUE(Drive(
      client, [&] { return server.AbandonedHangs() == 1; }, 2000ms));
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(client.PendingCount(), 0u);
}

TEST(HttpClient, CancelDropsAPendingRequestAndItsCallback) {
  LoopbackHttpServer server([](const ServerRequest&) { return ServerReply::Hang(); });
  HttpClient client;
  bool called = false;
  engine::HttpRequestId id = client.Send(Get(server.Url("/wait")), [&](HttpResponse&) { called = true; });
  ASSERT_NE(id, 0u);
  // Waiting until the server has logged the request makes sure that Cancel hits a transfer already
  // under way, unlike the next test.
  ASSERT_TRUE(Drive(client, [&] { return server.RequestCount() == 1; }));

  EXPECT_TRUE(client.Cancel(id));
  EXPECT_EQ(client.PendingCount(), 0u);
  EXPECT_TRUE(Drive(client, [&] { return server.AbandonedHangs() == 1; }));  // the connection really closed
  EXPECT_FALSE(called);
  // An id is spent once cancelled, and 0 never names a request: the ASSERT above relies on Send
  // returning something else.
  EXPECT_FALSE(client.Cancel(id));
  EXPECT_FALSE(client.Cancel(0));
}

TEST(HttpClient, CancelBeforeTheFirstPollSendsNothing) {
  LoopbackHttpServer server([](const ServerRequest&) { return ServerReply{}; });
  HttpClient client;
  bool called = false;
  engine::HttpRequestId id = client.Send(Get(server.Url("/")), [&](HttpResponse&) { called = true; });
  EXPECT_TRUE(client.Cancel(id));
  // Five rounds of polling give a request that was wrongly kept the time to reach the server
  // before the count is checked.
  for (int i = 0; i < 5; ++i) {
    client.Poll();
    client.Wait(5ms);
  }
  EXPECT_FALSE(called);
  EXPECT_EQ(server.RequestCount(), 0u);
}

TEST(HttpClient, ConnectionRefusedIsATransportError) {
  HttpClient client;
  // UnusedPort() has released its port again, so nothing listens there and the connection is
  // refused. No reply means the status stays 0.
  HttpResponse r = Fetch(client, Get("http://127.0.0.1:" + std::to_string(nettest::UnusedPort()) + "/"));
  EXPECT_EQ(r.error, HttpError::Connect);
  EXPECT_EQ(r.status, 0);
  EXPECT_FALSE(r.errorText.empty());
}

TEST(HttpClient, RefusesOtherSchemesAndHeaderInjection) {
  LoopbackHttpServer server([](const ServerRequest&) { return ServerReply{200, {}, "should not be read"}; });
  HttpClient client;
  // The last address points at the running server but holds a line break, so a client that sent it
  // anyway would be seen in the request log.
  for (std::string url :
       {std::string("file:///etc/hostname"), std::string("ftp://127.0.0.1:1/"), std::string("gopher://127.0.0.1:1/"),
        std::string("not an address"), std::string(""), server.Url("/\r\nX-Injected: 1")}) {
    HttpResponse r = Fetch(client, Get(url));
    EXPECT_FALSE(r.Completed()) << url;
    EXPECT_EQ(r.body, "") << url;
  }
  HttpRequest injected = Get(server.Url("/"));
  injected.headers = {{"X-Name", "value\r\nX-Injected: 1"}};
  HttpResponse r = Fetch(client, injected);
  EXPECT_EQ(r.error, HttpError::BadRequest);
  // Covers both line-break cases, the one in the address and the one in the header value: neither
  // may reach the server, not even in part.
  EXPECT_EQ(server.RequestCount(), 0u);
}

TEST(HttpClient, ReplyOverTheSizeLimitIsRefused) {
  // One server announces its length, the other streams without one (limit hit while reading).
  for (bool announce : {true, false}) {
    LoopbackHttpServer server([announce](const ServerRequest&) {
      ServerReply reply{200, {}, std::string(100000, 'x')};
      // With noLength set the server leaves out Content-Length and the body ends where the
      // connection closes. The client can then find out that 100000 bytes exceed its limit of
      // 10000 only by counting.
      reply.noLength = !announce;
      return reply;
    });
    HttpClient client;
    HttpRequest request = Get(server.Url("/big"));
    request.maxResponseBytes = 10000;
    HttpResponse r = Fetch(client, request);
    EXPECT_EQ(r.error, HttpError::TooLarge) << r.errorText;
    // A refused reply hands over nothing, not even the bytes read before the limit was hit.
    EXPECT_TRUE(r.body.empty());
  }
}

TEST(HttpClient, ReplyOverTheSizeLimitCanBeCutShortInstead) {
  for (bool announce : {true, false}) {
    SCOPED_TRACE(announce ? "with Content-Length" : "without Content-Length");
    LoopbackHttpServer server([announce](const ServerRequest&) {
      ServerReply reply{201, {}, std::string(100000, 'x')};
      reply.noLength = !announce;
      return reply;
    });
    HttpClient client;
    HttpRequest request = Get(server.Url("/big"));
    request.maxResponseBytes = 10000;
    request.truncateLargeResponse = true;
    HttpResponse r = Fetch(client, request);
    // With truncation on, the same oversize reply counts as a success. The status 201 is kept, the
    // body is exactly the first 10000 bytes, and bodyTruncated tells it from a complete one.
    EXPECT_TRUE(r.Succeeded()) << r.errorText;
    EXPECT_EQ(r.status, 201);
    EXPECT_EQ(r.body, std::string(10000, 'x'));
    EXPECT_TRUE(r.bodyTruncated);
  }
}

TEST(HttpClient, CallbacksMaySendAndCancelOtherRequests) {
  LoopbackHttpServer server([](const ServerRequest& req) {
    if (req.target == "/hang") return ServerReply::Hang();
    return ServerReply{200, {}, req.target};
  });
  HttpClient client;
  bool hangingCalled = false;
  std::string chainedBody;
  engine::HttpRequestId hanging = client.Send(Get(server.Url("/hang")), [&](HttpResponse&) { hangingCalled = true; });
  client.Send(Get(server.Url("/first")), [&](HttpResponse& r) {
    EXPECT_EQ(r.body, "/first");
    // This runs inside a Poll() call, so the client must cope with its set of requests shrinking
    // and growing while it delivers a result.
    EXPECT_TRUE(client.Cancel(hanging));
    client.Send(Get(server.Url("/second")), [&](HttpResponse& r2) { chainedBody = r2.body; });
  });
  // Only the nested request fills chainedBody, so waiting for it covers both steps: the first
  // callback and the request sent from it.
  ASSERT_TRUE(Drive(client, [&] { return !chainedBody.empty(); }));
  EXPECT_EQ(chainedBody, "/second");
  EXPECT_FALSE(hangingCalled);
  EXPECT_EQ(client.PendingCount(), 0u);
}

TEST(HttpClient, DestroyingTheClientDropsPendingRequestsSilently) {
  LoopbackHttpServer server([](const ServerRequest&) { return ServerReply::Hang(); });
  // Declared outside the inner block so that it outlives the client; a callback run by the
  // destructor would still have a valid flag to set.
  bool called = false;
  {
    HttpClient client;
    client.Send(Get(server.Url("/a")), [&](HttpResponse&) { called = true; });
    client.Send(Get(server.Url("/b")), [&](HttpResponse&) { called = true; });
    // Both requests must be at the server before the block ends, so the client is destroyed with
    // two open transfers.
    ASSERT_TRUE(Drive(client, [&] { return server.RequestCount() == 2; }));
  }
  EXPECT_FALSE(called);
}

TEST(HttpClient, RedactedAddressesKeepNoSecrets) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"https://user:pw@example.com:8443/p/a?code=secret#frag", "https://example.com:8443/p/a"},
      {"http://127.0.0.1:80/cb?state=x", "http://127.0.0.1:80/cb"},
      {"https://example.com", "https://example.com"},
      {"https://example.com?token=t", "https://example.com"},
  };
  // The first case loses the user part, the query and the fragment but keeps port 8443 and the
  // path. The last has a query directly after the host, with no slash to mark where the host ends.
  for (const Case& c : cases) EXPECT_EQ(engine::RedactUrl(c.in), c.out);
}

TEST(Download, BytesOnlyForA2xxAfterRedirects) {
  // The explicit length of 11 is needed because the data contains a NUL, at which the plain string
  // constructor would stop after 8 bytes.
  std::string picture("\x89PNG\r\n\x1a\n\0\x01\x02", 11);
  LoopbackHttpServer server([&picture](const ServerRequest& req) {
    if (req.target == "/moved") return ServerReply{302, {{"Location", "/pic.png"}}, ""};
    if (req.target == "/pic.png") return ServerReply{200, {{"Content-Type", "image/png"}}, picture};
    return ServerReply{404, {}, "missing"};
  });
  HttpClient client;
  struct Case {
    const char* path;
    bool ok;
    const char* error;
  } cases[] = {{"/pic.png", true, ""}, {"/moved", true, ""}, {"/nothing.png", false, "HTTP 404"}};
  for (const Case& c : cases) {
    std::optional<engine::DownloadResult> result;
    // No redirect limit is passed, yet "/moved" is expected to succeed, so DownloadBytes has to
    // follow redirects by itself.
    engine::DownloadBytes(client, server.Url(c.path), [&](engine::DownloadResult r) { result = std::move(r); });
    ASSERT_TRUE(Drive(client, [&] { return result.has_value(); })) << c.path;
    EXPECT_EQ(result->ok, c.ok) << c.path;
    EXPECT_EQ(result->error, c.error) << c.path;
    // For the 404 the server does send the text "missing", but a failed download must leave bytes
    // empty.
    EXPECT_EQ(result->bytes, c.ok ? picture : "") << c.path;
    if (c.ok) {
      EXPECT_EQ(result->contentType, "image/png");
    }
  }
}
