// The game executable itself: a real window under the test display, the
// headless screenshot path, and refusal of bad flags.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

// The build supplies this path as a macro. RunGame puts it in single quotes for the shell, so it
// may contain spaces but not a single quote.
const std::string kBinary = TESSEL_APP_BINARY;

// Runs the game; its log goes to `log` when given.
int RunGame(const std::string& args, const std::string& env = "", const std::string& log = "/dev/null") {
  // `env` comes before `timeout`, so it can be a command prefix such as `env -u DISPLAY`. A run
  // that hangs is ended after 120 seconds with status 124, which no test expects. Both output
  // streams go to the log.
  const std::string cmd = env + " timeout 120 '" + kBinary + "' " + args + " >'" + log + "' 2>&1";
  const int status = std::system(cmd.c_str());
  // `std::system` returns a wait status, not an exit code. The -1 for a shell that did not exit
  // normally cannot be mistaken for the 0, 1 or 2 the tests ask for.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p);
  // A file that cannot be opened reads as an empty string, so a missing log fails the text checks
  // instead of throwing.
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The process id keeps test processes running side by side apart. Within one process, `name` has
// to tell the files apart.
std::filesystem::path TempPng(const char* name) {
  return std::filesystem::temp_directory_path() / (std::string("tessel-") + std::to_string(::getpid()) + "-" + name);
}

// Owns one SDL surface. `s` stays null when loading or converting fails, so check it before
// calling the methods. Pass a Picture by reference, since a copy would free the same surface
// again.
struct Picture {
  SDL_Surface* s = nullptr;
  explicit Picture(const std::filesystem::path& p) {
    if (SDL_Surface* loaded = IMG_Load(p.c_str())) {
      // Converting to one 32-bit format lets At() read a pixel as a single integer, whatever
      // layout the PNG was stored in.
      s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
      SDL_FreeSurface(loaded);
    }
  }
  ~Picture() { SDL_FreeSurface(s); }
  [[nodiscard]] std::uint32_t At(int x, int y) const {
    // `pitch` is the length of a row in bytes and may include padding, so the row step comes from
    // it and not from the width. A pitch of 2160 gives a step of 540 pixels.
    return static_cast<const std::uint32_t*>(s->pixels)[y * (s->pitch / 4) + x];
  }
  // Samples every seventh pixel in both directions and ignores alpha. A 540x960 picture gives 78 x
  // 138 = 10764 samples, which is plenty to tell a drawn scene from a blank one.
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
  // The loop follows the size of `a` and reads `b` at the same coordinates, so callers must first
  // check that the sizes match and are not zero.
  for (int y = 0; y < a.s->h; y += 3) {
    for (int x = 0; x < a.s->w; x += 3, ++n) {
      const std::uint32_t p = a.At(x, y), q = b.At(x, y);
      // The shifts pick blue, green and red; alpha is left out. Pixels 0x102030 and 0x102330
      // differ by 3 in green alone, which adds 3 / 3 = 1.0 to the sum.
      for (int shift : {0, 8, 16}) sum += std::abs(int((p >> shift) & 0xFF) - int((q >> shift) & 0xFF)) / 3.0;
    }
  }
  return sum / double(n);
}

TEST(GameWindowTest, OpensAWindowDrawsTheGalleryAndMatchesTheHeadlessPicture) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (scripts/test runs this under Xvfb)";
  const auto headless = TempPng("headless.png");
  // The reference picture is taken with DISPLAY removed, which also proves that the headless path
  // needs none. The windowed runs use the same `--after` value, so the pictures can be compared.
  ASSERT_EQ(RunGame("--headless --gallery --after 1 --screenshot '" + headless.string() + "'", "env -u DISPLAY"), 0);
  const Picture h(headless);
  ASSERT_NE(h.s, nullptr);

  // The accelerated renderer (GL), then the software fallback.
  for (const char* renderer : {"", " --software"}) {
    // The default renderer adds no flag and its string is empty, so the trace gives it a readable
    // name.
    SCOPED_TRACE(*renderer ? renderer : "default renderer");
    const auto windowed = TempPng("window.png");
    const auto log = TempPng("window.log");
    // A real display driver, whatever this process was told.
    ASSERT_EQ(RunGame("--gallery --after 1 --screenshot '" + windowed.string() + "'" + renderer,
                      "env -u SDL_VIDEODRIVER", log.string()),
              0)
        << ReadFile(log);
    const std::string text = ReadFile(log);
    // The log names the video driver after the size. The next two checks rule out SDL's dummy and
    // offscreen drivers, which would produce a picture without a real window.
    EXPECT_NE(text.find("Window 540x960 on "), std::string::npos) << text;
    EXPECT_EQ(text.find(" on dummy"), std::string::npos) << text;
    EXPECT_EQ(text.find(" on offscreen"), std::string::npos) << text;

    const Picture w(windowed);
    ASSERT_NE(w.s, nullptr);
    EXPECT_EQ(w.s->w, 540);
    EXPECT_EQ(w.s->h, 960);
    EXPECT_GT(w.DistinctColours(), 200) << "the window's picture looks blank";
    // These must be ASSERTs: MeanDifference would read outside the second picture if the sizes
    // differed.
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
  // Size, seed and safe area are all set here, so this run also shows that well-formed values of
  // these flags are accepted.
  EXPECT_EQ(RunGame("--headless --after 0.5 --size 300x500 --seed 7 --safe-area 0,40,0,20 --screenshot '" +
                        shot.string() + "'",
                    "env -u DISPLAY"),
            0);
  {
    const Picture p(shot);
    ASSERT_NE(p.s, nullptr);
    EXPECT_EQ(p.s->w, 300);
    EXPECT_EQ(p.s->h, 500);
    // The bound is lower than for the gallery because the picture is smaller: 300x500 gives 43 x
    // 72 = 3096 samples.
    EXPECT_GT(p.DistinctColours(), 50);
  }
  std::filesystem::remove(shot);

  // Malformed values, a missing value and an unknown flag are refused with status 2, and so are
  // well-formed flags that name a scene or resources folder that does not exist.
  const char* bad[] = {"--bogus",
                       "--size 12",
                       "--size 300by500",
                       "--fps -1",
                       "--after soon",
                       "--safe-area 1,2,3",
                       "--seed",
                       "--scene NoSuchScene --headless --after 0",
                       "--resources /nonexistent/folder --headless --after 0"};
  for (const char* args : bad) EXPECT_EQ(RunGame(args, "env -u DISPLAY"), 2) << args;
  // The flags are valid here and the run itself fails when it cannot write the picture, so the
  // status is 1 and not 2.
  EXPECT_EQ(RunGame("--headless --after 0 --screenshot /nonexistent/dir/x.png", "env -u DISPLAY"), 1);
}

TEST(GameFlagsTest, SizesBeyondAnyDisplayAreRefused) {
  // 8193x64 has just 524352 pixels, fewer than the 1080x1920 used in the signal test, so it is
  // refused for its long side. 8192x8192 keeps both sides under 8193 and is still refused.
  for (const char* size : {"16384x16384", "8193x64", "64x8193", "8192x8192", "7681x4320"}) {
    EXPECT_EQ(RunGame(std::string("--headless --after 0 --size ") + size, "env -u DISPLAY"), 2) << size;
  }
}

// A copy of the shipped resources (links to them) with some entries replaced:
// a path relative to the folder and its new content, or nullptr to leave it out.
struct Replacement {
  const char* path;
  // An empty string writes an empty file, which is a different case from nullptr.
  const char* content;
};

std::filesystem::path ResourcesWith(const std::filesystem::path& dir, const std::vector<Replacement>& changes) {
  namespace fs = std::filesystem;
  const fs::path shipped = fs::path(TESSEL_RESOURCES_DIR);
  // `Levels` is a real folder in the copy, not a link. Through a link, a replaced level would be
  // written into the shipped resources.
  fs::create_directories(dir / "Levels");
  // `rel` is relative to the resources folder, so a level compares as `Levels/3.json` and a
  // top-level file by its bare name.
  auto changed = [&](const fs::path& rel) {
    for (const Replacement& r : changes)
      if (rel == r.path) return true;
    return false;
  };
  for (const auto& e : fs::directory_iterator(shipped)) {
    const fs::path name = e.path().filename();
    if (name == "Levels") {
      for (const auto& level : fs::directory_iterator(e.path()))
        if (!changed(name / level.path().filename()))
          fs::create_symlink(level.path(), dir / name / level.path().filename());
    } else if (!changed(name)) {
      fs::create_symlink(e.path(), dir / name);
    }
  }
  // Replaced entries got no link above, so the stream creates a new file here. Writing through a
  // link would overwrite the shipped one.
  for (const Replacement& r : changes)
    if (r.content != nullptr) std::ofstream(dir / r.path) << r.content;
  return dir;
}

// A run that cannot do what it was started for says why and exits 1.
TEST(GameFlagsTest, ScriptedRunsThatCannotWorkFailWithAReason) {
  namespace fs = std::filesystem;
  const fs::path root = fs::temp_directory_path() / ("tessel-runs-" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "empty");
  // A regular file where a parent folder is needed: `blocker/data` cannot be created, whatever the
  // user's rights.
  std::ofstream(root / "blocker") << "x";
  struct Case {
    const char* name;
    std::vector<Replacement> resources;  // empty: the shipped ones
    // EMPTY and BLOCKED stand for paths under `root` and are filled in by the loop below.
    const char* args;
    const char* reason;
  };
  const std::vector<Case> cases = {
      {"no such level", {}, "--level 999", "level 999 could not be loaded"},
      {"empty level file", {{"Levels/3.json", ""}}, "--level 3", "level 3 could not be loaded"},
      {"invalid level file",
       {{"Levels/3.json", "{\"id\": 3, \"width\": 0}"}},
       "--level 3",
       "level 3 could not be loaded"},
      {"missing configuration", {{"game_configuration.json", nullptr}}, "", "the game configuration cannot be read"},
      {"invalid configuration",
       {{"game_configuration.json", "{\"maxLives\": ["}},
       "",
       "the game configuration cannot be read"},
      {"empty resources folder", {}, "--resources 'EMPTY'", "the game configuration cannot be read"},
      {"data folder cannot be created", {}, "--data-dir 'BLOCKED'", "progress cannot be saved"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a numbered folder, so its data, log and picture cannot affect the next case.
    const fs::path dir = root / std::to_string(n++);
    std::string args = c.args;
    if (!c.resources.empty()) args += " --resources '" + ResourcesWith(dir / "res", c.resources).string() + "'";
    if (auto at = args.find("EMPTY"); at != std::string::npos) args.replace(at, 5, (root / "empty").string());
    if (auto at = args.find("BLOCKED"); at != std::string::npos)
      args.replace(at, 7, (root / "blocker" / "data").string());
    // Cases without their own `--data-dir` get a temporary one, which keeps the run away from the
    // user's saved progress.
    if (args.find("--data-dir") == std::string::npos) args += " --data-dir '" + (dir / "data").string() + "'";
    const fs::path log = dir / "log.txt";
    // The shell opens the log before it starts the game, so the folder must exist by now. Cases
    // without replaced resources have not created it yet.
    fs::create_directories(dir);
    EXPECT_EQ(RunGame("--headless --after 0.5 --screenshot '" + (dir / "shot.png").string() + "' " + args,
                      "env -u DISPLAY", log.string()),
              1);
    const std::string text = ReadFile(log);
    EXPECT_NE(text.find(std::string("tessel: the run failed: ") + c.reason), std::string::npos) << text;
  }
  // The same run with everything in place succeeds.
  EXPECT_EQ(RunGame("--headless --after 0.5 --screenshot '" + (root / "ok.png").string() + "' --data-dir '" +
                        (root / "ok").string() + "'",
                    "env -u DISPLAY"),
            0);
  fs::remove_all(root);
}

// SIGTERM ends the run at the next frame, as a signal would end any process.
TEST(GameSignalTest, SigtermStopsTheGameAtTheNextFrame) {
  const auto data = std::filesystem::temp_directory_path() / ("tessel-term-" + std::to_string(::getpid()));
  const auto log = data.string() + ".log";
  // The test forks by itself because RunGame returns only after the game has ended, and the signal
  // needs the game's process id.
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::unsetenv("DISPLAY");
    // Only stderr goes to the log, so the message checked at the end has to be written there.
    if (std::FILE* f = std::freopen(log.c_str(), "w", stderr)) (void)f;
    ::execl(kBinary.c_str(), kBinary.c_str(), "--headless", "--size", "1080x1920", "--data-dir", data.c_str(),
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ASSERT_GT(pid, 0);
  // Until the game has started its frames (it writes its preferences then).
  for (int i = 0; i < 300 && !std::filesystem::exists(data / "prefs.sqlite"); ++i) ::usleep(100 * 1000);
  ::usleep(500 * 1000);
  // The wait above lasts at most 300 x 100 ms = 30 s, plus half a second. A game that has already
  // exited still accepts the signal until it is reaped, so an early exit shows up in `status`.
  ASSERT_EQ(::kill(pid, SIGTERM), 0);
  int status = 0;
  // Stays 0 while the game runs and becomes its process id once it is reaped. The loop allows 200
  // x 50 ms = 10 s.
  pid_t done = 0;
  // A generous bound: a frame takes milliseconds; this only catches a game that ignores it.
  for (int i = 0; i < 200 && (done = ::waitpid(pid, &status, WNOHANG)) == 0; ++i) ::usleep(50 * 1000);
  if (done == 0) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    FAIL() << "still running 10 s after SIGTERM";
  }
  // The game must exit by itself after handling the signal. Dying from the signal directly would
  // fail here.
  ASSERT_TRUE(WIFEXITED(status)) << status;
  // The shell's convention for a process ended by a signal: 128 + 15 = 143.
  EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
  EXPECT_NE(ReadFile(log).find("tessel: stopped by SIGTERM"), std::string::npos);
  std::filesystem::remove_all(data);
  std::filesystem::remove(log);
}

}  // namespace
