/*
 * Checks that analytics events are cleaned, appended to a queue file as JSON lines, posted in
 * batches and removed from the file once a server accepts them. The fixture gives its tests a
 * temporary folder, an HTTP client and a clock they set by hand; opening another service on the
 * same folder plays the part of a restart. An upload moves on only while both the client and the
 * service are polled, which Drive and FinishUpload do. Send intervals and retry pauses follow the
 * hand-set clock, while socket waits run in real time. Name cleaning and the global sink are
 * tested without the fixture.
 */
#include "engine/platform/analytics_service.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>

#include "engine/core/log.h"
#include "tests/engine/net/loopback_server.h"

using namespace std::chrono_literals;
using engine::AnalyticsOptions;
using engine::AnalyticsService;
using nettest::LoopbackHttpServer;
using nettest::ServerReply;
using nettest::ServerRequest;
using Json = nlohmann::json;

namespace {

// A missing file gives no lines, just like an empty one, so an empty result does not show that the
// file exists. A last line without a newline is still returned.
std::vector<std::string> ReadLines(const std::filesystem::path& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A line that is not valid JSON makes parse throw, which fails the calling test.
std::vector<Json> ReadEvents(const std::filesystem::path& path) {
  std::vector<Json> events;
  for (const std::string& line : ReadLines(path)) events.push_back(Json::parse(line));
  return events;
}

std::vector<std::uint64_t> Seqs(const Json& array) {
  std::vector<std::uint64_t> out;
  for (const Json& e : array) out.push_back(e.at("seq").get<std::uint64_t>());
  return out;
}

// Both ends are included: Range(4, 5) gives 4 and 5.
std::vector<std::uint64_t> Range(std::uint64_t first, std::uint64_t last) {
  std::vector<std::uint64_t> out;
  for (std::uint64_t i = first; i <= last; ++i) out.push_back(i);
  return out;
}

class AnalyticsServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/tessel-analytics-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    // The sink captures the fixture, so TearDown must put the previous one back before the fixture
    // is destroyed. Lines below Warning are ignored, which lets tests demand an empty warnings_.
    previousSink_ = engine::SetLogSink([this](engine::LogLevel level, std::string_view line) {
      if (level >= engine::LogLevel::Warning) warnings_.emplace_back(line);
    });
  }
  void TearDown() override {
    engine::SetLogSink(previousSink_);
    std::filesystem::remove_all(dir_);
  }

  // Defaults for a quick test: no gap between batches, and pauses of 1000 to 4000 ms that pass
  // only when a test moves now_. With an empty address the service just queues.
  AnalyticsOptions Options(std::string url = "") {
    AnalyticsOptions o;
    o.uploadUrl = std::move(url);
    o.sendInterval = 0ms;
    o.retryMin = 1000ms;
    o.retryMax = 4000ms;
    o.requestTimeout = 3000ms;
    // Reads the fixture's clock through this, so a service must not outlive the fixture.
    o.clockMillis = [this] { return now_.load(); };
    return o;
  }
  std::filesystem::path QueueFile() const { return dir_ / "analytics_queue.jsonl"; }

  // Frames of the game loop: HTTP and service polled, a short bounded wait between.
  template <class Pred>
  bool Drive(AnalyticsService& service, Pred done, std::chrono::milliseconds max = 5000ms) {
    // The limit is in real time, since now_ stands still here and would never end the loop.
    auto deadline = std::chrono::steady_clock::now() + max;
    while (std::chrono::steady_clock::now() < deadline) {
      http_.Poll();
      service.Poll();
      // Checked after both polls, so the condition sees what this frame's completions changed.
      if (done()) return true;
      http_.Wait(5ms);
    }
    return done();
  }
  // Runs until the upload started by this frame (if any) has ended.
  void FinishUpload(AnalyticsService& service) {
    http_.Poll();
    service.Poll();
    // When no upload was due, this holds in the first frame, so the call also serves to show that
    // nothing was sent. A failed assertion leaves only this helper; the calling test goes on.
    ASSERT_TRUE(Drive(service, [&] { return !service.UploadInFlight(); }));
  }
  // Counts warning lines, not occurrences: a line that holds the text twice adds one.
  std::size_t WarningsContaining(std::string_view text) const {
    std::size_t n = 0;
    for (const std::string& w : warnings_) n += w.find(text) != std::string::npos;
    return n;
  }

  std::filesystem::path dir_;
  // Shared by the services of a test, which are locals of the test body and so end before it.
  engine::HttpClient http_;
  // The time in milliseconds that services see through Options; it moves only when a test assigns
  // it.
  std::atomic<std::int64_t> now_{0};
  std::vector<std::string> warnings_;
  engine::LogSink previousSink_;
};

}  // namespace

TEST(AnalyticsNames, OneCleaningRule) {
  // The expected results fix the order of the steps. Characters other than ASCII letters, digits
  // and underscore become '_', then a name that does not start with a letter gets "e_", and the
  // cut to 40 comes last. The last case shows it: 43 characters become 45 with the prefix, and the
  // cut leaves "e_" and the first 38.
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"level_start_3", "level_start_3"},
      {"booster_win_num_boosters_0_level_7", "booster_win_num_boosters_0_level_7"},
      {"a234567890123456789012345678901234567890", "a234567890123456789012345678901234567890"},   // 40: fits
      {"a2345678901234567890123456789012345678901", "a234567890123456789012345678901234567890"},  // 41: cut
      {"welcome_offer_close_com.example.game.welcomepack1", "welcome_offer_close_com_example_game_wel"},
      {"amo unt", "amo_unt"},
      {"wheel-win/lives", "wheel_win_lives"},
      {"3rd_level", "e_3rd_level"},
      {"_hidden", "e__hidden"},
      {"", "e_"},
      {"caf\xC3\xA9_open", "caf__open"},    // é is one character, so one '_'
      {"\xF0\x9F\x8E\xB0slot", "e__slot"},  // a 4-byte character, then the prefix
      {"\x80\x80stray", "e___stray"},       // stray continuation bytes: one '_' each
      {"9234567890123456789012345678901234567890xyz", "e_92345678901234567890123456789012345678"},
  };
  for (const Case& c : cases) {
    std::string cleaned = engine::CleanAnalyticsName(c.in);
    EXPECT_EQ(cleaned, c.out) << c.in;
    EXPECT_LE(cleaned.size(), engine::kAnalyticsNameMax);
    // A cleaned name must pass through unchanged. "3rd_level" becomes "e_3rd_level", which starts
    // with a letter and so gains no second prefix.
    EXPECT_EQ(engine::CleanAnalyticsName(cleaned), cleaned) << "cleaning twice changes " << c.in;
  }
}

TEST(AnalyticsSinkInstance, ForwardsToTheInstalledSinkOnly) {
  engine::LogAnalyticsEvent("dropped", "amount", 1);  // no sink: nothing happens
  // The two recorders show that a nested scope replaces the outer sink instead of adding to it,
  // and that leaving the scope brings the outer one back. The name with a dot and a space arrives
  // as given: this path does no cleaning.
  engine::RecordingAnalyticsSink outer, inner;
  {
    engine::ScopedAnalyticsSink useOuter(&outer);
    engine::LogAnalyticsEvent("first", "amount", 1);
    {
      engine::ScopedAnalyticsSink useInner(&inner);
      engine::LogAnalyticsEvent("second.raw name", "coins", -5);
    }
    engine::LogAnalyticsEvent("third", "amount", 1);
  }
  EXPECT_EQ(engine::AnalyticsSink::Instance(), nullptr);
  EXPECT_EQ(outer.events, (std::vector<engine::AnalyticsEvent>{{"first", "amount", 1}, {"third", "amount", 1}}));
  EXPECT_EQ(inner.events, (std::vector<engine::AnalyticsEvent>{{"second.raw name", "coins", -5}}));
}

TEST_F(AnalyticsServiceTest, EachEventIsOneJsonLineWrittenAtOnce) {
  AnalyticsService service(dir_, Options(), nullptr);
  // Event times come from the system clock, not from now_, which is still 0 here. Reading that
  // clock before and after the calls gives bounds that hold however slow the machine is.
  auto before =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count();
  service.LogEvent("level_start_3", "amount", 1);
  service.LogEvent("coins_at_start_level_3", "coins", 1500);
  service.LogEvent("welcome_offer_close_com.example.game.welcomepack1", "amo unt", -7);
  auto after =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count();

  // Read while the service is alive: nothing waits in a buffer.
  std::vector<Json> events = ReadEvents(QueueFile());
  ASSERT_EQ(events.size(), 3u);
  const std::regex iso(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)");
  // The form of a random (version 4) UUID: the third group starts with 4 and the fourth with 8, 9,
  // a or b.
  const std::regex uuid("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
  EXPECT_TRUE(std::regex_match(service.RunId(), uuid)) << service.RunId();
  for (std::size_t i = 0; i < events.size(); ++i) {
    const Json& e = events[i];
    EXPECT_EQ(e.at("run"), service.RunId());
    EXPECT_EQ(e.at("seq"), i + 1);
    std::string time = e.at("time");
    EXPECT_TRUE(std::regex_match(time, iso)) << time;
    std::int64_t ms = e.at("epoch_ms");
    EXPECT_GE(ms, before);
    EXPECT_LE(ms, after);
    // Both time fields must describe the same instant. In "2024-05-01T12:00:00.250Z" the three
    // characters from index 20 are 250, which is also the remainder of 1714564800250 divided by
    // 1000.
    EXPECT_EQ(std::stoi(time.substr(20, 3)), ms % 1000) << time;
  }
  EXPECT_EQ(events[0].at("name"), "level_start_3");
  EXPECT_EQ(events[0].at("param"), "amount");
  EXPECT_EQ(events[0].at("value"), 1);
  EXPECT_EQ(events[1].at("param"), "coins");
  EXPECT_EQ(events[1].at("value"), 1500);
  EXPECT_EQ(events[2].at("name"), "welcome_offer_close_com_example_game_wel");
  EXPECT_EQ(events[2].at("param"), "amo_unt");
  EXPECT_EQ(events[2].at("value"), -7);
  EXPECT_EQ(service.QueuedCount(), 3u);
  EXPECT_TRUE(service.Durable());
}

TEST_F(AnalyticsServiceTest, QueueSurvivesARestart) {
  std::string firstRun;
  {
    AnalyticsService service(dir_, Options(), nullptr);
    firstRun = service.RunId();
    for (int i = 0; i < 3; ++i) service.LogEvent("slot_spins", "amount", 1);
  }
  // Taken between two runs, so the comparison below can show that a later run appends and does not
  // rewrite.
  std::vector<std::string> afterFirst = ReadLines(QueueFile());
  {
    AnalyticsService service(dir_, Options(), nullptr);
    EXPECT_EQ(service.QueuedCount(), 3u);
    EXPECT_NE(service.RunId(), firstRun);
    service.LogEvent("slot_entered", "amount", 1);
    service.LogEvent("slot_entered", "amount", 1);
  }
  AnalyticsService service(dir_, Options(), nullptr);
  EXPECT_EQ(service.QueuedCount(), 5u);
  std::vector<std::string> lines = ReadLines(QueueFile());
  // Fatal on purpose: the comparison and lines[3] below rely on there being five lines.
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_TRUE(std::equal(afterFirst.begin(), afterFirst.end(), lines.begin()));  // old lines untouched
  EXPECT_EQ(Json::parse(lines[3]).at("seq"), 1);                                 // each run numbers from 1
  EXPECT_TRUE(warnings_.empty());
}

TEST_F(AnalyticsServiceTest, AKilledProcessLosesNothingAlreadyLogged) {
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child writes to the same folder as the parent and must not return from this block, or it
  // would carry on as a second test runner. The _exit is there in case the kill fails.
  if (child == 0) {
    AnalyticsService service(dir_, Options(), nullptr);
    for (int i = 0; i < 4; ++i) service.LogEvent("shop_opened", "amount", 1);
    ::kill(::getpid(), SIGKILL);  // no destructor, no flush at exit
    ::_exit(1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // Proves that the child died from a signal; reaching _exit(1) would fail here.
  ASSERT_TRUE(WIFSIGNALED(status));
  AnalyticsService service(dir_, Options(), nullptr);
  EXPECT_EQ(service.QueuedCount(), 4u);
}

TEST_F(AnalyticsServiceTest, DamagedLinesAreSkippedAndSetAside) {
  const std::string good1 =
      R"({"time":"2024-05-01T12:00:00.250Z","epoch_ms":1714564800250,"run":"r1","seq":1,"name":"level_start","param":"amount","value":1})";
  const std::string good2 =
      R"({"time":"2024-05-01T12:00:01.000Z","epoch_ms":1714564801000,"run":"r1","seq":2,"name":"slot_win","param":"coins","value":-20})";
  // One defect per line: not JSON, not an object, no value, a value of 2^32 that does not fit 32
  // bits, an empty name, and a time given as a string.
  const std::vector<std::string> damaged = {
      "{not json",
      "[1,2,3]",
      R"({"time":"t","epoch_ms":1,"run":"r1","seq":3,"name":"no_value","param":"amount"})",
      R"({"time":"t","epoch_ms":1,"run":"r1","seq":4,"name":"too_big","param":"coins","value":4294967296})",
      R"({"time":"t","epoch_ms":1,"run":"r1","seq":5,"name":"","param":"amount","value":1})",
      R"({"time":"t","epoch_ms":"1","run":"r1","seq":6,"name":"x","param":"amount","value":1})",
  };
  const std::string cutShort = good1.substr(0, 40);  // a write a crash cut off: no newline
  {
    std::ofstream out(QueueFile(), std::ios::binary);
    // The file's lines are good1, damaged[0], a blank, damaged[1], damaged[2], good2, the other
    // three damaged ones and the cut piece. The blank line is neither kept nor reported.
    out << good1 << "\n" << damaged[0] << "\n\n" << damaged[1] << "\n" << damaged[2] << "\n" << good2 << "\n";
    for (std::size_t i = 3; i < damaged.size(); ++i) out << damaged[i] << "\n";
    out << cutShort;
  }
  {
    AnalyticsService service(dir_, Options(), nullptr);
    EXPECT_EQ(service.QueuedCount(), 2u);
    // The number is the position in the file, counted from 1. The space after it keeps a line such
    // as 20 from matching.
    EXPECT_EQ(WarningsContaining("damaged line 2 "), 1u);
    // Six from the list and the cut piece make 7.
    EXPECT_EQ(WarningsContaining("7 damaged lines in all"), 1u);
    service.LogEvent("after_repair", "amount", 1);
  }
  std::vector<std::string> kept = ReadLines(QueueFile());
  ASSERT_EQ(kept.size(), 3u);
  EXPECT_EQ(kept[0], good1);
  EXPECT_EQ(kept[1], good2);
  EXPECT_EQ(Json::parse(kept[2]).at("name"), "after_repair");  // not glued to the cut line

  std::vector<std::string> setAside = ReadLines(dir_ / "analytics_queue.damaged");
  // Damaged text is set aside unchanged and in file order; the cut piece ends up as a line of its
  // own.
  std::vector<std::string> expected = damaged;
  expected.push_back(cutShort);
  EXPECT_EQ(setAside, expected);

  warnings_.clear();
  // The repair has to be on disk: a second start finds the two old events and the new one, with
  // nothing left to warn about.
  AnalyticsService reopened(dir_, Options(), nullptr);
  EXPECT_EQ(reopened.QueuedCount(), 3u);
  EXPECT_TRUE(warnings_.empty());
}

TEST_F(AnalyticsServiceTest, UnwritableFolderKeepsEventsInMemory) {
  // A regular file in the folder's place stops writing even for root, whom permission bits would
  // not hold back.
  std::filesystem::path notAFolder = dir_ / "plain_file";
  std::ofstream(notAFolder) << "x";
  AnalyticsService service(notAFolder, Options(), nullptr);
  EXPECT_FALSE(service.Durable());
  service.LogEvent("level_start", "amount", 1);
  EXPECT_EQ(service.QueuedCount(), 1u);
  EXPECT_GE(WarningsContaining("kept in memory only"), 1u);
}

TEST_F(AnalyticsServiceTest, BatchesGoToTheServerAndLeaveTheQueue) {
  LoopbackHttpServer server([](const ServerRequest&) { return ServerReply{204, {}, ""}; });
  AnalyticsService service(dir_, Options(server.Url("/events")), &http_);
  ASSERT_TRUE(service.UploadEnabled());
  // 120 events make batches of 50, 50 and 20. With no send interval they follow one another
  // without moving now_.
  for (int i = 0; i < 120; ++i) service.LogEvent("slot_spins", "amount", 1);

  // Waiting for both conditions means that the last reply has been handled as well, so the request
  // list is complete.
  ASSERT_TRUE(Drive(service, [&] { return service.QueuedCount() == 0 && !service.UploadInFlight(); }));
  std::vector<ServerRequest> requests = server.Requests();
  ASSERT_EQ(requests.size(), 3u);
  std::vector<std::vector<std::uint64_t>> batches;
  for (const ServerRequest& r : requests) {
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.target, "/events");
    EXPECT_EQ(r.Header("Content-Type"), "application/json");
    Json body = Json::parse(r.body);
    ASSERT_TRUE(body.is_array());
    for (const Json& e : body) EXPECT_EQ(e.at("run"), service.RunId());
    batches.push_back(Seqs(body));
  }
  EXPECT_EQ(batches[0], Range(1, 50));
  EXPECT_EQ(batches[1], Range(51, 100));
  EXPECT_EQ(batches[2], Range(101, 120));
  EXPECT_TRUE(ReadLines(QueueFile()).empty());
  // A second service reads the file afresh, so this checks what is stored and not the first one's
  // memory.
  EXPECT_EQ(AnalyticsService(dir_, Options(), nullptr).QueuedCount(), 0u);
}

// A server that accepts the batch and says a lot about it has still accepted it.
TEST_F(AnalyticsServiceTest, ALargeSuccessfulReplyDeliversTheBatch) {
  for (bool announce : {true, false}) {
    SCOPED_TRACE(announce ? "with Content-Length" : "without Content-Length");
    LoopbackHttpServer server([announce](const ServerRequest&) {
      // 204,802 bytes of valid JSON: an empty array padded with spaces.
      ServerReply reply{200, {{"Content-Type", "application/json"}}, "[" + std::string(200 * 1024, ' ') + "]"};
      reply.noLength = !announce;
      return reply;
    });
    AnalyticsService service(dir_, Options(server.Url("/events")), &http_);
    for (int i = 0; i < 60; ++i) service.LogEvent("slot_spins", "amount", 1);
    ASSERT_TRUE(Drive(service, [&] { return service.QueuedCount() == 0 && !service.UploadInFlight(); }));
    // 60 events are a batch of 50 and one of 10; a third request would mean that a delivered batch
    // was sent again. Both passes use the same folder, so the first has to leave it empty for this
    // count to hold.
    EXPECT_EQ(server.RequestCount(), 2u) << "each batch sent once";
    EXPECT_TRUE(ReadLines(QueueFile()).empty());
  }
}

TEST_F(AnalyticsServiceTest, EventsLoggedDuringAnUploadWaitForTheNextBatch) {
  LoopbackHttpServer server([](const ServerRequest&) { return ServerReply{200, {}, "{}"}; });
  AnalyticsService service(dir_, Options(server.Url("/events")), &http_);
  for (int i = 0; i < 3; ++i) service.LogEvent("a", "amount", 1);
  // Starts the upload with the three events queued so far. http_ is not polled until Drive, after
  // the next two events are logged.
  service.Poll();
  ASSERT_TRUE(service.UploadInFlight());
  service.LogEvent("b", "amount", 1);
  service.LogEvent("b", "amount", 1);
  ASSERT_TRUE(Drive(service, [&] { return service.QueuedCount() == 0 && !service.UploadInFlight(); }));
  std::vector<ServerRequest> requests = server.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(Seqs(Json::parse(requests[0].body)), Range(1, 3));
  // The second batch starts at 4: the first took neither of the late events, and removing it from
  // the queue left them in place.
  EXPECT_EQ(Seqs(Json::parse(requests[1].body)), Range(4, 5));
}

TEST_F(AnalyticsServiceTest, UnsentEventsStayUntilAServerTakesThem) {
  enum class Failure { Refused, Error500, Error404, Timeout };
  struct Case {
    const char* what;
    Failure failure;
  } cases[] = {{"connection refused", Failure::Refused},
               {"HTTP 500", Failure::Error500},
               {"HTTP 404", Failure::Error404},
               {"no answer", Failure::Timeout}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share the fixture, so the queue, clock and warnings are reset to keep one case
    // from affecting the next.
    std::filesystem::remove(QueueFile());
    now_ = 0;
    warnings_.clear();
    // The port is chosen before any server exists because the refused case starts its server on it
    // only later, while the service keeps the address it was given.
    int port = nettest::UnusedPort();
    // Atomic because the handler reads it on server threads. It is declared before the server, so
    // it outlives them.
    std::atomic<bool> healthy{false};
    auto handler = [&healthy, &c](const ServerRequest&) {
      if (healthy) return ServerReply{200, {}, ""};
      if (c.failure == Failure::Timeout) return ServerReply::Hang();
      return ServerReply{c.failure == Failure::Error500 ? 500 : 404, {}, "nope"};
    };
    std::unique_ptr<LoopbackHttpServer> server;
    if (c.failure != Failure::Refused)
      server = std::make_unique<LoopbackHttpServer>(handler, nettest::StreamFactory{}, port);

    AnalyticsOptions options = Options("http://127.0.0.1:" + std::to_string(port) + "/events");
    // This timeout passes in real time while now_ stays at 0; 300 ms keeps the case short.
    if (c.failure == Failure::Timeout) options.requestTimeout = 300ms;
    AnalyticsService service(dir_, options, &http_);
    for (int i = 0; i < 5; ++i) service.LogEvent("slot_win", "coins", 10 * i);
    // A snapshot to show that a failed upload leaves the file exactly as it was.
    std::vector<std::string> logged = ReadLines(QueueFile());

    FinishUpload(service);
    EXPECT_EQ(WarningsContaining("upload of 5 events failed"), 1u);
    EXPECT_EQ(service.QueuedCount(), 5u);
    EXPECT_EQ(ReadLines(QueueFile()), logged);

    // Within the pause nothing is sent again.
    now_ = 999;
    // The failure at 0 sets the next try for 1000, so at 999 none of these frames may send.
    // Another attempt would fail too and raise the warning count to 2.
    for (int i = 0; i < 5; ++i) FinishUpload(service);
    EXPECT_EQ(WarningsContaining("upload of 5 events failed"), 1u);

    // The queue also survives a restart while the server is away.
    EXPECT_EQ(AnalyticsService(dir_, Options(), nullptr).QueuedCount(), 5u);

    healthy = true;
    if (!server) server = std::make_unique<LoopbackHttpServer>(handler, nettest::StreamFactory{}, port);
    // The pause ends exactly at 1000, not one step after it.
    now_ = 1000;
    ASSERT_TRUE(Drive(service, [&] { return service.QueuedCount() == 0 && !service.UploadInFlight(); }));
    EXPECT_TRUE(ReadLines(QueueFile()).empty());
  }
}

TEST_F(AnalyticsServiceTest, RetryPauseDoublesUpToItsLimit) {
  LoopbackHttpServer server([](const ServerRequest&) { return ServerReply{503, {}, ""}; });
  AnalyticsService service(dir_, Options(server.Url("/events")), &http_);
  service.LogEvent("slot_spins", "amount", 1);
  std::vector<std::int64_t> attempts;
  // The clock stands still while an upload runs, so each recorded time is the moment the attempt
  // began. The gaps are 1000, 2000, 4000 and 4000; without the cap the last would be 8000 and the
  // attempt would fall at 15000, outside the loop.
  for (now_ = 0; now_ <= 12000; now_ += 250) {
    http_.Poll();
    service.Poll();
    if (service.UploadInFlight()) {
      attempts.push_back(now_);
      ASSERT_TRUE(Drive(service, [&] { return !service.UploadInFlight(); }));
    }
  }
  // retryMin 1 s, doubling, capped at 4 s.
  EXPECT_EQ(attempts, (std::vector<std::int64_t>{0, 1000, 3000, 7000, 11000}));
  // Five refusals have not cost the event its place in the queue.
  EXPECT_EQ(service.QueuedCount(), 1u);
}

TEST_F(AnalyticsServiceTest, SendIntervalGroupsLaterEvents) {
  LoopbackHttpServer server([](const ServerRequest&) { return ServerReply{200, {}, ""}; });
  AnalyticsOptions options = Options(server.Url("/events"));
  options.sendInterval = 30000ms;
  AnalyticsService service(dir_, options, &http_);
  service.LogEvent("first", "amount", 1);
  // The first event goes out at time 0: the interval separates uploads and does not delay the
  // first one.
  FinishUpload(service);
  ASSERT_EQ(server.RequestCount(), 1u);
  for (int i = 0; i < 4; ++i) service.LogEvent("later", "amount", 1);
  // One millisecond short of the interval, so the four waiting events must stay; at 30000 they go
  // together as numbers 2 to 5.
  now_ = 29999;
  FinishUpload(service);
  EXPECT_EQ(server.RequestCount(), 1u);
  now_ = 30000;
  FinishUpload(service);
  ASSERT_EQ(server.RequestCount(), 2u);
  EXPECT_EQ(Seqs(Json::parse(server.Requests()[1].body)), Range(2, 5));
}

TEST_F(AnalyticsServiceTest, UploadIsOffWithoutAUsableAddress) {
  LoopbackHttpServer server([](const ServerRequest&) { return ServerReply{200, {}, ""}; });
  // Three addresses fail on their own: none at all and two schemes other than HTTP. The last one
  // is good, but the service has no client to send with.
  struct Case {
    std::string url;
    bool withClient;
  } cases[] = {{"", true}, {"ftp://127.0.0.1/events", true}, {"file:///tmp/x", true}, {server.Url("/events"), false}};
  for (const Case& c : cases) {
    AnalyticsService service(dir_, Options(c.url), c.withClient ? &http_ : nullptr);
    EXPECT_FALSE(service.UploadEnabled()) << c.url;
    service.LogEvent("level_start", "amount", 1);
    // A few frames, so that an upload started by mistake would have the chance to show.
    for (int i = 0; i < 3; ++i) {
      service.Poll();
      http_.Poll();
    }
    EXPECT_FALSE(service.UploadInFlight());
  }
  EXPECT_EQ(server.RequestCount(), 0u);
  // The cases share one folder and log one event each, so all four are still queued.
  EXPECT_EQ(AnalyticsService(dir_, Options(), nullptr).QueuedCount(), 4u);
}

TEST_F(AnalyticsServiceTest, FullQueueDropsTheOldest) {
  AnalyticsOptions options = Options();
  options.maxQueuedEvents = 10;
  {
    AnalyticsService service(dir_, options, nullptr);
    for (int i = 1; i <= 25; ++i) service.LogEvent("e", "n", i);
    // An upper bound and not an exact count, which leaves open how many events are dropped at a
    // time.
    EXPECT_LE(service.QueuedCount(), 10u);
    // Events are dropped with 25 logged against a limit of 10, yet the warning appears once.
    EXPECT_EQ(WarningsContaining("dropping the oldest"), 1u);
  }
  std::vector<Json> events = ReadEvents(QueueFile());
  ASSERT_FALSE(events.empty());
  ASSERT_LE(events.size(), 10u);
  EXPECT_EQ(events.back().at("value"), 25);
  // Numbers without a gap, ending at the newest event, show that events were removed only from the
  // front.
  for (std::size_t i = 1; i < events.size(); ++i)
    EXPECT_EQ(events[i].at("seq").get<int>(), events[i - 1].at("seq").get<int>() + 1);
}

TEST_F(AnalyticsServiceTest, DestroyingDuringAnUploadKeepsItsEvents) {
  LoopbackHttpServer server([](const ServerRequest&) { return ServerReply::Hang(); });
  {
    AnalyticsService service(dir_, Options(server.Url("/events")), &http_);
    service.LogEvent("level_start", "amount", 1);
    service.Poll();
    // Waits until the server holds the request, so the service is destroyed while an answer is
    // really outstanding.
    ASSERT_TRUE(Drive(service, [&] { return server.RequestCount() == 1; }));
  }
  // Destroying the service has to withdraw its request from the client, which lives on.
  EXPECT_EQ(http_.PendingCount(), 0u);
  for (int i = 0; i < 3; ++i) http_.Poll();  // a late completion must not reach the dead service
  // An unanswered batch counts as undelivered, so its event is still in the file for the next
  // start.
  EXPECT_EQ(AnalyticsService(dir_, Options(), nullptr).QueuedCount(), 1u);
}
