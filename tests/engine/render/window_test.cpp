// The game executable itself: a real window under the test display, the
// headless screenshot path, and refusal of bad flags.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace {

const std::string kBinary = TESSEL_APP_BINARY;

// Runs the game; its log goes to `log` when given.
int RunGame(const std::string& args, const std::string& env = "", const std::string& log = "/dev/null") {
  const std::string cmd = env + " timeout 120 '" + kBinary + "' " + args + " >'" + log + "' 2>&1";
  const int status = std::system(cmd.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::filesystem::path TempPng(const char* name) {
  return std::filesystem::temp_directory_path() / (std::string("tessel-") + std::to_string(::getpid()) + "-" + name);
}

struct Picture {
  SDL_Surface* s = nullptr;
  explicit Picture(const std::filesystem::path& p) {
    if (SDL_Surface* loaded = IMG_Load(p.c_str())) {
      s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
      SDL_FreeSurface(loaded);
    }
  }
  ~Picture() { SDL_FreeSurface(s); }
  [[nodiscard]] std::uint32_t At(int x, int y) const {
    return static_cast<const std::uint32_t*>(s->pixels)[y * (s->pitch / 4) + x];
  }
  [[nodiscard]] int DistinctColours() const {
    std::set<std::uint32_t> seen;
    for (int y = 0; y < s->h; y += 7)
      for (int x = 0; x < s->w; x += 7) seen.insert(At(x, y) & 0xFFFFFFu);
    return int(seen.size());
  }
};

// Mean per-channel difference of two same-sized pictures, 0..255.
double MeanDifference(const Picture& a, const Picture& b) {
  double sum = 0;
  long n = 0;
  for (int y = 0; y < a.s->h; y += 3) {
    for (int x = 0; x < a.s->w; x += 3, ++n) {
      const std::uint32_t p = a.At(x, y), q = b.At(x, y);
      for (int shift : {0, 8, 16}) sum += std::abs(int((p >> shift) & 0xFF) - int((q >> shift) & 0xFF)) / 3.0;
    }
  }
  return sum / double(n);
}

TEST(GameWindowTest, OpensAWindowDrawsTheGalleryAndMatchesTheHeadlessPicture) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (scripts/test runs this under Xvfb)";
  const auto headless = TempPng("headless.png");
  ASSERT_EQ(RunGame("--headless --gallery --after 1 --screenshot '" + headless.string() + "'", "env -u DISPLAY"), 0);
  const Picture h(headless);
  ASSERT_NE(h.s, nullptr);

  // The accelerated renderer (GL), then the software fallback.
  for (const char* renderer : {"", " --software"}) {
    SCOPED_TRACE(*renderer ? renderer : "default renderer");
    const auto windowed = TempPng("window.png");
    const auto log = TempPng("window.log");
    // A real display driver, whatever this process was told.
    ASSERT_EQ(RunGame("--gallery --after 1 --screenshot '" + windowed.string() + "'" + renderer,
                      "env -u SDL_VIDEODRIVER", log.string()),
              0)
        << ReadFile(log);
    const std::string text = ReadFile(log);
    EXPECT_NE(text.find("Window 540x960 on "), std::string::npos) << text;
    EXPECT_EQ(text.find(" on dummy"), std::string::npos) << text;
    EXPECT_EQ(text.find(" on offscreen"), std::string::npos) << text;

    const Picture w(windowed);
    ASSERT_NE(w.s, nullptr);
    EXPECT_EQ(w.s->w, 540);
    EXPECT_EQ(w.s->h, 960);
    EXPECT_GT(w.DistinctColours(), 200) << "the window's picture looks blank";
    ASSERT_EQ(h.s->w, w.s->w);
    ASSERT_EQ(h.s->h, w.s->h);
    // The window may filter differently, but it shows the same.
    EXPECT_LT(MeanDifference(w, h), 6.0);
    std::filesystem::remove(windowed);
    std::filesystem::remove(log);
  }
  std::filesystem::remove(headless);
}

TEST(GameFlagsTest, HeadlessRunsNeedNoDisplayAndBadFlagsAreRefused) {
  const auto shot = TempPng("demo.png");
  EXPECT_EQ(RunGame("--headless --after 0.5 --size 300x500 --seed 7 --safe-area 0,40,0,20 --screenshot '" + shot.string() + "'",
                "env -u DISPLAY"),
            0);
  {
    const Picture p(shot);
    ASSERT_NE(p.s, nullptr);
    EXPECT_EQ(p.s->w, 300);
    EXPECT_EQ(p.s->h, 500);
    EXPECT_GT(p.DistinctColours(), 50);
  }
  std::filesystem::remove(shot);

  const char* bad[] = {"--bogus", "--size 12", "--size 300by500", "--fps -1", "--after soon",
                       "--safe-area 1,2,3", "--seed", "--scene NoSuchScene --headless --after 0",
                       "--resources /nonexistent/folder --headless --after 0"};
  for (const char* args : bad) EXPECT_EQ(RunGame(args, "env -u DISPLAY"), 2) << args;
  EXPECT_EQ(RunGame("--headless --after 0 --screenshot /nonexistent/dir/x.png", "env -u DISPLAY"), 1);
}

}  // namespace
