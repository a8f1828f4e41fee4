// The game's frame loop in a real window sleeps between frames on the window
// system's connection and the sign-in reply socket; what comes on either must
// still reach the game.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

namespace {

const std::string kBinary = TESSEL_APP_BINARY;

std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The game in a window, its sign-in socket in a folder of its own.
class RunningGame {
 public:
  explicit RunningGame(const std::filesystem::path& folder) : runtime_(folder / "run"), log_(folder / "log.txt") {
    std::filesystem::create_directories(runtime_);
    ::chmod(runtime_.c_str(), 0700);
    const std::string data = (folder / "data").string();
    pid_ = ::fork();
    if (pid_ == 0) {
      ::setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
      const int fd = ::open(log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      ::dup2(fd, 1);
      ::dup2(fd, 2);
      ::execl(kBinary.c_str(), kBinary.c_str(), "--data-dir", data.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
  }
  ~RunningGame() { (void)Stop(); }
  RunningGame(const RunningGame&) = delete;
  RunningGame& operator=(const RunningGame&) = delete;

  // A second start of the game with a sign-in address, as the desktop makes it:
  // true when a running game took the address.
  [[nodiscard]] bool HandOver(const std::string& address) const {
    const std::string cmd = "XDG_RUNTIME_DIR='" + runtime_.string() + "' timeout 10 '" + kBinary + "' --auth-reply '" +
                            address + "' >/dev/null 2>&1";
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  [[nodiscard]] std::string Log() const { return ReadFile(log_); }
  // The exit code; the game ends as a signal asked.
  int Stop() {
    if (pid_ <= 0) return -1;
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  std::filesystem::path runtime_;
  std::filesystem::path log_;
  pid_t pid_ = -1;
};

TEST(FrameLoop, ASignInReplyHandedOverByASecondStartReachesTheRunningGame) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (scripts/test runs this under Xvfb)";
  std::string folder = (std::filesystem::temp_directory_path() / "tessel-loop-XXXXXX").string();
  ASSERT_NE(::mkdtemp(folder.data()), nullptr);
  RunningGame game(folder);
  // Not the redirect: the home screen's sign-in says so in the log, which shows
  // that the loop read it. Sent until it shows, as the screen may still be building.
  const std::string kIgnored = "AuthReplies: an address that is not the sign-in redirect was ignored";
  bool handed = false;
  bool seen = false;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!seen && std::chrono::steady_clock::now() < until) {
    handed = game.HandOver("https://example.invalid/elsewhere?code=1") || handed;
    for (int i = 0; i < 10 && !seen; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      seen = game.Log().find(kIgnored) != std::string::npos;
    }
  }
  EXPECT_TRUE(handed) << "no running game took the address";
  EXPECT_TRUE(seen) << game.Log();
  EXPECT_EQ(game.Stop(), 128 + SIGTERM) << game.Log();
  std::filesystem::remove_all(folder);
}

}  // namespace
