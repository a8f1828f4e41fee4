// Command-line flags of the game executable.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tessel_app {

struct AppOptions {
  std::string resources;        // --resources DIR
  std::string dataDir;          // --data-dir DIR
  bool headless = false;        // --headless: no display, manual clock
  std::string screenshot;       // --screenshot FILE
  std::optional<double> after;  // --after SECONDS
  int width = 540;              // --size WxH
  int height = 960;
  std::optional<std::vector<float>> safeArea;  // --safe-area L,T,R,B (pixels)
  bool gallery = false;                        // --gallery
  std::string scene;                           // --scene NAME
  std::optional<int> level;                    // --level N
  std::string analyticsUrl;                    // --analytics-url URL
  std::string authAuthority;                   // --auth-authority URL (also TESSEL_AUTH_AUTHORITY)
  std::string authCaFile;                      // --auth-ca-file FILE (also TESSEL_AUTH_CA_FILE)
  std::string authReply;                       // --auth-reply URL: hand a sign-in redirect to the running game
  bool authSystemBrowser = false;              // --auth-system-browser (also TESSEL_AUTH_SYSTEM_BROWSER=1)
  std::optional<unsigned long long> seed;      // --seed N
  int fps = 60;                                // --fps N (0: as the display refreshes)
  std::optional<double> idleCpuTest;           // --idle-cpu-test SECONDS
  bool startupReport = false;  // --startup-report: print when the first frame was drawn and the memory at exit
  bool software = false;       // --software: no accelerated renderer
  std::string record;          // --record FILE: write the level's play as a replay
  std::string replay;          // --replay FILE: play a replay back and check its ending
  bool help = false;
};

// --size limits: a side of 16 to 8192 pixels, and no more pixels than an 8K display.
inline constexpr int kMinSide = 16;
inline constexpr int kMaxSide = 8192;
inline constexpr long long kMaxPixels = 7680LL * 4320LL;

// Parses argv; false with a message in `error` for bad input.
bool ParseOptions(const std::vector<std::string>& args, AppOptions& out, std::string& error);
[[nodiscard]] const char* Usage();

}  // namespace tessel_app
