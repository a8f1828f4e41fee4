// The frame loop's event pump: every event handed over once and in order, and a
// wait that ends for what the loop must answer (the window system, a watched
// socket) and otherwise runs out. Waits are long so that a missed wake-up shows
// as a wrong answer, not as a slow test.
#include "engine/platform/event_pump.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/platform/auth/reply_channel.h"
// Last: the X11 headers it brings define names like None and Bool.
#include <SDL_syswm.h>

namespace {

using Wake = engine::EventPump::Wake;
constexpr std::int64_t kLong = 10'000'000;  // ends only if a wake-up was missed

class EventPumpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (scripts/test runs this under Xvfb)";
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    window_ = SDL_CreateWindow("pump", 0, 0, 64, 64, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window_, nullptr) << SDL_GetError();
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    ASSERT_EQ(SDL_GetWindowWMInfo(window_, &info), SDL_TRUE);
    if (info.subsystem != SDL_SYSWM_X11) GTEST_SKIP() << "not an X11 display";
    display_ = info.info.x11.display;
    xwindow_ = info.info.x11.window;
    // What the window system says about a new window does not count.
    engine::EventPump pump(window_);
    for (int i = 0; i < 100 && Drain(pump) + (pump.Wait(50'000) != Wake::Deadline) > 0; ++i) {
    }
  }
  void TearDown() override {
    if (sender_) XCloseDisplay(sender_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  static int Drain(engine::EventPump& pump) {
    return pump.Take([](const SDL_Event&) {});
  }

  // Asks the window to close from another client, as a window manager would;
  // once this returns the message waits on the game's connection.
  void SendClose() {
    if (!sender_) sender_ = XOpenDisplay(nullptr);
    ASSERT_NE(sender_, nullptr);
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = xwindow_;
    e.xclient.message_type = XInternAtom(sender_, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = long(XInternAtom(sender_, "WM_DELETE_WINDOW", False));
    XSendEvent(sender_, xwindow_, False, NoEventMask, &e);
    XSync(sender_, False);
  }

  static void PushUser(int code) {
    SDL_Event e{};
    e.type = SDL_USEREVENT;
    e.user.code = code;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
  }

  SDL_Window* window_ = nullptr;
  Display* display_ = nullptr;
  Window xwindow_ = 0;
  Display* sender_ = nullptr;
};

TEST_F(EventPumpTest, TakesEveryEventOnceInOrderWithThoseQueuedWhileHandling) {
  engine::EventPump pump(window_);
  EXPECT_TRUE(pump.SleepsOnConnection());
  // More than one batch, and one that handling adds.
  for (int i = 0; i < 40; ++i) PushUser(i);
  std::vector<int> codes;
  const int taken = pump.Take([&](const SDL_Event& e) {
    if (e.type != SDL_USEREVENT) return;
    codes.push_back(e.user.code);
    if (e.user.code == 5) PushUser(100);
  });
  std::vector<int> expected;
  for (int i = 0; i < 40; ++i) expected.push_back(i);
  expected.push_back(100);
  EXPECT_EQ(codes, expected);
  EXPECT_EQ(taken, 41);
  EXPECT_EQ(Drain(pump), 0);
}

TEST_F(EventPumpTest, WaitEndsForTheWindowSystemAndRunsOutOtherwise) {
  engine::EventPump pump(window_);
  EXPECT_EQ(pump.Wait(20'000), Wake::Deadline);
  SendClose();
  EXPECT_EQ(pump.Wait(kLong), Wake::Input);
  std::vector<Uint32> types;
  pump.Take([&](const SDL_Event& e) {
    if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE) types.push_back(e.type);
  });
  EXPECT_EQ(types.size(), 1u);
  EXPECT_EQ(pump.Wait(20'000), Wake::Deadline) << "nothing new came";
}

TEST_F(EventPumpTest, EventsReadByARoundTripWhileHandlingAreTakenAtOnce) {
  // A round trip made while handling (a resize's, say) reads the next event off
  // the socket into the library's queue, where a sleep on the socket never sees it.
  engine::EventPump pump(window_);
  PushUser(1);
  bool closed = false;
  pump.Take([&](const SDL_Event& e) {
    if (e.type == SDL_USEREVENT) {
      SendClose();
      XSync(display_, False);
    }
    if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE) closed = true;
  });
  EXPECT_TRUE(closed);
}

TEST_F(EventPumpTest, AWatchedSignInReplyEndsTheWaitAndIsThereToRead) {
  std::string folder = (std::filesystem::temp_directory_path() / "tessel-pump-XXXXXX").string();
  ASSERT_NE(mkdtemp(folder.data()), nullptr);
  const std::string path = folder + "/sub/auth-reply.sock";
  engine::auth::AuthReplyChannel channel;
  ASSERT_TRUE(channel.Listen(path));
  engine::EventPump pump(window_);
  ASSERT_TRUE(pump.Watch(channel.Fd()));
  EXPECT_EQ(pump.Wait(20'000), Wake::Deadline);

  ASSERT_TRUE(engine::auth::AuthReplyChannel::Send(path, "quillmoor.demo://callback?code=a"));
  EXPECT_EQ(pump.Wait(kLong), Wake::Watched);
  std::vector<std::string> got;
  channel.Poll([&](const std::string& a) { got.push_back(a); });
  EXPECT_EQ(got, std::vector<std::string>{"quillmoor.demo://callback?code=a"});
  EXPECT_EQ(pump.Wait(20'000), Wake::Deadline) << "read: it wakes nobody again";
  std::filesystem::remove_all(folder);
}

TEST_F(EventPumpTest, AWatchedDescriptorClosedBehindItsBackWakesOnlyOnce) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  engine::EventPump pump(window_);
  ASSERT_TRUE(pump.Watch(fds[0]));
  ASSERT_EQ(write(fds[1], "x", 1), 1);
  EXPECT_EQ(pump.Wait(kLong), Wake::Watched);
  close(fds[0]);
  close(fds[1]);
  EXPECT_EQ(pump.Wait(kLong), Wake::Watched);
  EXPECT_EQ(pump.Wait(20'000), Wake::Deadline) << "a closed descriptor must not end every wait";
}

TEST(EventPumpWithoutWindow, FallsBackToSdlsWaitAndWatchesNothing) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  engine::EventPump pump(nullptr);
  EXPECT_FALSE(pump.SleepsOnConnection());
  EXPECT_FALSE(pump.Watch(0));
  EXPECT_EQ(pump.Wait(10'000), Wake::Deadline);
  SDL_Event e{};
  e.type = SDL_USEREVENT;
  ASSERT_EQ(SDL_PushEvent(&e), 1);
  EXPECT_EQ(pump.Wait(kLong), Wake::Input);
  EXPECT_EQ(pump.Take([](const SDL_Event&) {}), 1);
  SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

}  // namespace
