/*
 * Builds one poll list whose first entry is the window system's connection, and sleeps on it with
 * ppoll. Watched descriptors follow that entry, and the wait tells the two kinds apart by
 * position. When the constructor finds no connection, the list stays empty and waits go through
 * SDL.
 */
#include "engine/platform/event_pump.h"

#include <SDL_syswm.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

namespace engine {

EventPump::EventPump(SDL_Window* window) {
  if (window == nullptr) return;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE) return;
#if defined(SDL_VIDEO_DRIVER_X11)
  if (info.subsystem == SDL_SYSWM_X11 && info.info.x11.display != nullptr) {
    connection_ = ConnectionNumber(info.info.x11.display);
    fds_.push_back({connection_, POLLIN, 0});
  }
#endif
}

// Refusing without a connection keeps entry 0 reserved for it, which the scan in Wait() relies on.
bool EventPump::Watch(int fd) {
  if (connection_ < 0 || fd < 0) return false;
  fds_.push_back({fd, POLLIN, 0});
  return true;
}

// Doesn't pump, so Take() must do that first. Twenty queued events come as 16, 4, then 0; an SDL
// error also counts as 0 and ends the caller's loop.
int EventPump::Fetch() {
  const int got = SDL_PeepEvents(batch_, kBatch, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
  return got > 0 ? got : 0;
}

EventPump::Wake EventPump::Wait(std::int64_t micros) {
  if (micros < 0) micros = 0;
  if (connection_ < 0) {
    // Whole milliseconds, rounded up: at most a millisecond late, never early.
    const int ms = int(std::min<std::int64_t>((micros + 999) / 1000, 1 << 30));
    return SDL_WaitEventTimeout(nullptr, ms) ? Wake::Input : Wake::Deadline;
  }
  // 1,500,000 micros become 1 s and 500,000,000 ns.
  const timespec timeout{time_t(micros / 1'000'000), long(micros % 1'000'000) * 1000};
  for (pollfd& p : fds_) p.revents = 0;
  const int ready = ppoll(fds_.data(), nfds_t(fds_.size()), &timeout, nullptr);
  if (ready < 0) return errno == EINTR ? Wake::Interrupted : Wake::Input;
  if (ready == 0) return Wake::Deadline;
  Wake wake = Wake::Input;
  // Starts past the connection; a ready watched descriptor wins even if the connection is ready
  // too.
  for (std::size_t i = 1; i < fds_.size(); ++i) {
    if (fds_[i].revents == 0) continue;
    // Closed behind our back: it would end every wait at once from now on.
    if ((fds_[i].revents & POLLNVAL) != 0) fds_[i].fd = -1;
    wake = Wake::Watched;
  }
  return wake;
}

}  // namespace engine
