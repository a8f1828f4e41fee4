// EventPump: takes a window's events and sleeps between frames, waking for input.
//
// SDL_PollEvent and SDL_WaitEventTimeout each ask the window system for news
// (under X11 several reads of its socket that find nothing), and a wait asks up
// to three times before it sleeps. A frame loop needs one look a frame: Take()
// asks once and hands over everything queued; Wait() then sleeps on the window
// system's connection (and on any watched descriptor) without asking again,
// since nothing reads that connection in between. A wait that runs out means
// nothing came since the last Take(), so the frame after it starts with its
// input taken.
//
// Events pushed from another thread do not end a wait; they are taken at the
// next Take(). Without a connection to sleep on (a window system other than
// X11), Wait() falls back to SDL's own wait and watches nothing.
#pragma once

#include <SDL.h>
#include <poll.h>

#include <cstdint>
#include <vector>

namespace engine {

class EventPump {
 public:
  // `window` may be null: then the pump only ever uses SDL's own wait.
  explicit EventPump(SDL_Window* window);

  // Asks the window system once and hands every queued event, oldest first, to
  // `handle`; events that handling queues are handed over too. The number handed.
  template <typename Handle>
  int Take(Handle&& handle) {
    int taken = 0;
    for (;;) {
      SDL_PumpEvents();
      int round = 0;
      for (int got; (got = Fetch()) > 0; round += got) {
        for (int i = 0; i < got; ++i) handle(batch_[i]);
      }
      taken += round;
      // What handling did may have read more from the connection (a round trip
      // of a resize, say) into a queue that the socket no longer shows.
      if (round == 0) return taken;
    }
  }

  enum class Wake {
    Deadline,     // the time ran out and nothing came
    Input,        // the window system has something: Take() it
    Watched,      // a watched descriptor can be read
    Interrupted,  // a signal came
  };
  // Sleeps at most `micros`. Call Take() first: events already queued do not end it.
  Wake Wait(std::int64_t micros);

  // Also ends a wait when `fd` can be read (or is closed). False when this pump
  // cannot (SDL's own wait): whoever reads `fd` must then look every frame.
  bool Watch(int fd);

  // True when waits sleep on the window system's connection itself.
  [[nodiscard]] bool SleepsOnConnection() const { return connection_ >= 0; }

 private:
  static constexpr int kBatch = 16;
  int Fetch();

  int connection_ = -1;
  // The connection first, then the watched descriptors.
  std::vector<pollfd> fds_;
  SDL_Event batch_[kBatch];
};

}  // namespace engine
