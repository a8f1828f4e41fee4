/*
 * Turns the arguments into an AppOptions, left to right, and stops at the first bad one with a
 * message that main prints above the usage text. Flags with a value pull it from the next
 * argument; numbers must then be well formed and in range before they are narrowed into their
 * field. A repeated flag overwrites its earlier value. Options stored before an error stay in the
 * struct, so it is meaningful only when ParseOptions returns true.
 */
#include "app/options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>

namespace tessel_app {
namespace {

// Accepts the text only if strtod consumed all of it: "2.5" passes, "2.5s" leaves end at the 's'
// and fails. Empty text needs its own test, since end then already points at the terminator. errno
// is cleared first because strtod does not reset it on success, and isfinite turns away "inf" and
// "nan", which strtod parses.
bool ToDouble(const std::string& s, double& out) {
  char* end = nullptr;
  errno = 0;
  out = std::strtod(s.c_str(), &end);
  return !s.empty() && end && *end == '\0' && errno == 0 && std::isfinite(out);
}

bool ToInt(const std::string& s, long long min, long long max, long long& out) {
  char* end = nullptr;
  errno = 0;
  out = std::strtoll(s.c_str(), &end, 10);
  return !s.empty() && end && *end == '\0' && errno == 0 && out >= min && out <= max;
}

}  // namespace

// The default size, frame rate and size limits are spelled out by hand, so change them together
// with AppOptions and the constants in options.h. The text ends in a newline because main prints
// it as it is.
const char* Usage() {
  return "usage: tessel [options]\n"
         "  --resources DIR       game resources (default: the source tree's resources/)\n"
         "  --data-dir DIR        where preferences and other saved data go\n"
         "  --headless            no window: manual clock, offscreen drawing\n"
         "  --screenshot FILE     write a PNG of the screen (after --after seconds) and exit\n"
         "  --after SECONDS       frame time to run before the screenshot\n"
         "  --size WxH            window or screen size in pixels (default 540x960; at most 8192 a side\n"
         "                        and 7680x4320 in all)\n"
         "  --safe-area L,T,R,B   pixel insets of a notched screen\n"
         "  --gallery             show every sprite of resources/art\n"
         "  --scene NAME          start in this scene\n"
         "  --level N             start straight into level N\n"
         "  --analytics-url URL   send analytics events there (also TESSEL_ANALYTICS_URL)\n"
         "  --auth-authority URL  the OpenID provider to sign in at (also TESSEL_AUTH_AUTHORITY)\n"
         "  --auth-ca-file FILE   also trust this certificate authority for it (also TESSEL_AUTH_CA_FILE)\n"
         "  --auth-reply URL      hand a sign-in redirect to the running game and exit\n"
         "  --auth-system-browser sign in in the desktop's browser (also TESSEL_AUTH_SYSTEM_BROWSER=1)\n"
         "  --seed N              seed of the global random generator\n"
         "  --fps N               target frame rate (default 60; 0: the display's)\n"
         "  --software            draw with the software renderer\n"
         "  --idle-cpu-test SEC   after 3 s at rest, run the loop that long and print the CPU share used\n"
         "  --record FILE         write the level's play as a replay (seed, level, every input)\n"
         "  --replay FILE         play a replay back (windowed or --headless) and check its ending\n"
         "  --startup-report      print when the first frame was drawn, and the memory used at exit\n";
}

bool ParseOptions(const std::vector<std::string>& args, AppOptions& o, std::string& error) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the following argument and moves i onto it, so the loop's own ++i then steps past
    // both. The value is not examined: "--scene --headless" makes "--headless" the scene name.
    auto value = [&](std::string& v) {
      if (i + 1 >= args.size()) {
        error = a + " needs a value";
        return false;
      }
      v = args[++i];
      return true;
    };
    std::string v;
    if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--headless") {
      o.headless = true;
    } else if (a == "--gallery") {
      o.gallery = true;
    } else if (a == "--software") {
      o.software = true;
    } else if (a == "--startup-report") {
      o.startupReport = true;
    } else if (a == "--resources") {
      if (!value(o.resources)) return false;
    } else if (a == "--data-dir") {
      if (!value(o.dataDir)) return false;
    } else if (a == "--screenshot") {
      if (!value(o.screenshot)) return false;
    } else if (a == "--scene") {
      if (!value(o.scene)) return false;
    } else if (a == "--analytics-url") {
      if (!value(o.analyticsUrl)) return false;
    } else if (a == "--auth-authority") {
      if (!value(o.authAuthority)) return false;
    } else if (a == "--auth-ca-file") {
      if (!value(o.authCaFile)) return false;
    } else if (a == "--auth-system-browser") {
      o.authSystemBrowser = true;
    } else if (a == "--auth-reply") {
      if (!value(o.authReply)) return false;
    } else if (a == "--level") {
      if (!value(v)) return false;
      long long n = 0;
      if (!ToInt(v, 1, 100000, n)) {
        error = "--level: expected a level number, got " + v;
        return false;
      }
      o.level = int(n);
    } else if (a == "--after" || a == "--idle-cpu-test") {
      if (!value(v)) return false;
      double d = 0;
      if (!ToDouble(v, d) || d < 0 || d > 24 * 3600) {
        error = a + ": not a number of seconds: " + v;
        return false;
      }
      (a == "--after" ? o.after : o.idleCpuTest) = d;
    } else if (a == "--size") {
      if (!value(v)) return false;
      const auto x = v.find('x');
      long long w = 0, h = 0;
      // The split is at the first 'x', so "540x960x2" leaves "960x2" for the height and ToInt
      // refuses it.
      if (x == std::string::npos || !ToInt(v.substr(0, x), kMinSide, kMaxSide, w) ||
          !ToInt(v.substr(x + 1), kMinSide, kMaxSide, h)) {
        error = "--size: expected WxH (" + std::to_string(kMinSide) + ".." + std::to_string(kMaxSide) + "), got " + v;
        return false;
      }
      // Each frame is drawn at this size: beyond a real display it only costs
      // seconds and gigabytes a frame.
      if (w * h > kMaxPixels) {
        // Each side can pass alone and the pair still fail: 8192x8192 is 67108864 pixels against a
        // limit of 33177600.
        error = "--size: " + v + " is larger than any display (at most " + std::to_string(kMaxPixels) +
                " pixels, as 7680x4320)";
        return false;
      }
      o.width = int(w);
      o.height = int(h);
    } else if (a == "--safe-area") {
      if (!value(v)) return false;
      std::vector<float> insets;
      std::size_t start = 0;
      while (start <= v.size()) {
        const std::size_t comma = v.find(',', start);
        const std::string part = v.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        double d = 0;
        if (!ToDouble(part, d) || d < 0 || d > 16384) {
          error = "--safe-area: expected L,T,R,B pixel insets, got " + v;
          return false;
        }
        insets.push_back(float(d));
        if (comma == std::string::npos) break;
        start = comma + 1;
      }
      if (insets.size() != 4) {
        error = "--safe-area: expected four values L,T,R,B, got " + v;
        return false;
      }
      o.safeArea = insets;
    } else if (a == "--seed") {
      if (!value(v)) return false;
      long long n = 0;
      // The upper bound of 2^62 still fits the signed type ToInt works in, so the cast below keeps
      // the value.
      if (!ToInt(v, 0, (1LL << 62), n)) {
        error = "--seed: not a non-negative integer: " + v;
        return false;
      }
      o.seed = (unsigned long long)n;
    } else if (a == "--record" || a == "--replay") {
      if (!value(v)) return false;
      (a == "--record" ? o.record : o.replay) = v;
    } else if (a == "--fps") {
      if (!value(v)) return false;
      long long n = 0;
      if (!ToInt(v, 0, 1000, n)) {
        error = "--fps: expected 0..1000, got " + v;
        return false;
      }
      o.fps = int(n);
    } else {
      error = "unknown option: " + a;
      return false;
    }
  }
  // Checked after the loop so that the order of the two flags does not matter. An empty file name
  // counts as not given.
  if (!o.record.empty() && !o.replay.empty()) {
    error = "--record and --replay: one at a time";
    return false;
  }
  return true;
}

}  // namespace tessel_app
