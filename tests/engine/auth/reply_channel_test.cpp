// The hand-over of a sign-in redirect from a second start of the game to the
// running one, over the user's private socket.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "engine/platform/auth/reply_channel.h"

namespace {

std::filesystem::path TempPath() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tessel-reply-XXXXXX").string();
  EXPECT_NE(mkdtemp(pattern.data()), nullptr);
  return std::filesystem::path(pattern) / "sub" / "auth-reply.sock";
}

TEST(AuthReplyChannel, AddressReachesTheListeningGameOnce) {
  const std::filesystem::path path = TempPath();
  EXPECT_FALSE(engine::auth::AuthReplyChannel::Send(path, "quillmoor.demo://callback?code=a")) << "nobody listens yet";
  engine::auth::AuthReplyChannel channel;
  ASSERT_TRUE(channel.Listen(path));
  struct stat st {};
  ASSERT_EQ(stat(path.parent_path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u) << "only the user may enter the folder";

  ASSERT_TRUE(engine::auth::AuthReplyChannel::Send(path, "quillmoor.demo://callback?code=a&state=b"));
  std::vector<std::string> got;
  for (int i = 0; i < 50 && got.empty(); ++i) {
    channel.Poll([&](const std::string& a) { got.push_back(a); });
    usleep(2000);
  }
  EXPECT_EQ(got, std::vector<std::string>{"quillmoor.demo://callback?code=a&state=b"});
  channel.Poll([&](const std::string& a) { got.push_back(a); });
  EXPECT_EQ(got.size(), 1u);
  // Too long an address is not even sent.
  EXPECT_FALSE(
      engine::auth::AuthReplyChannel::Send(path, std::string(engine::auth::AuthReplyChannel::kMaxAddress + 1, 'x')));
  std::filesystem::remove_all(path.parent_path().parent_path());
}

TEST(AuthReplyChannel, SocketLeftByAGameThatDiedIsTakenOver) {
  const std::filesystem::path path = TempPath();
  {
    engine::auth::AuthReplyChannel first;
    ASSERT_TRUE(first.Listen(path));
  }
  // A stale file where a socket was, as after a crash.
  std::filesystem::create_directories(path.parent_path());
  engine::auth::AuthReplyChannel second;
  EXPECT_TRUE(second.Listen(path));
  std::filesystem::remove_all(path.parent_path().parent_path());
}

}  // namespace
