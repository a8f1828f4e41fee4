// The game executable: flags → App. See README for the flags.
#include <cstdio>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/options.h"
#include "engine/platform/auth/reply_channel.h"

// Leaks inside system libraries the window uses (D-Bus, the GL driver) are not
// ours to fix; the sanitizer build reports only our own.
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\n"
         "leak:libGLX_mesa.so\n"
         "leak:libGL.so\n"
         "leak:swrast_dri.so\n"
         "leak:libgallium\n"
         "leak:libLLVM\n"
         "leak:libX11.so\n";
}

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  tessel_app::AppOptions options;
  std::string error;
  if (!tessel_app::ParseOptions(args, options, error)) {
    std::fprintf(stderr, "tessel: %s\n%s", error.c_str(), tessel_app::Usage());
    return 2;
  }
  if (options.help) {
    std::fputs(tessel_app::Usage(), stdout);
    return 0;
  }
  if (!options.authReply.empty()) {
    // Started by the desktop for the sign-in redirect: the running game takes it.
    if (engine::auth::AuthReplyChannel::Send(engine::auth::AuthReplyChannel::DefaultPath(), options.authReply))
      return 0;
    std::fprintf(stderr, "tessel: no running game to hand the sign-in reply to\n");
    return 1;
  }
  tessel_app::App app(std::move(options));
  return app.Run();
}
