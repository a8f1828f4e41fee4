// Replays: a play written down as its seeds, its level and every pointer input
// with the frame that took it, so that playing it back gives the same board,
// score and ending. A bug report is a replay file.
//
// The game (tessel --record FILE / --replay FILE, windowed or headless) and the
// simulator (tessel_sim --record FILE with --play-seed, --replay FILE) write and
// read the same format. A replayed play runs on a fixed 60 frames a second, a
// fresh data folder and the screen size it was recorded at: those, the seeds
// and the inputs are all a play depends on.
//
// The file is JSON:
//   {"format": "tessel-replay", "version": 1, "level": 12, "fps": 60,
//    "screen": [540, 960], "seeds": {"random": .., "shuffle": .., "slot": ..},
//    "inputs": [[frame, "down"|"move"|"up"|"wheel", x, y], ...],
//    "ending": {"outcome": "win"|"loss", "frame": .., "score": .., "moves": ..,
//               "board": "b g r\n..."}}
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace engine {
class World;
}  // namespace engine
namespace Tessel::Game::Common {
class GameBoard;
}  // namespace Tessel::Game::Common
namespace Tessel::Game::Scenes {
class GameScene;
}  // namespace Tessel::Game::Scenes

namespace tessel_replay {

enum class InputKind { Down, Move, Up, Wheel };

struct Input {
  std::int64_t frame = 0;  // the frame that takes it in
  InputKind kind = InputKind::Down;
  engine::Vec2 at{};  // screen pixels; the wheel's delta in x
  bool operator==(const Input&) const = default;
};

// What the play came to.
struct Ending {
  std::string outcome;  // "win" or "loss"
  std::int64_t frame = 0;
  int score = 0;
  int moves = 0;
  std::string board;  // the tiles at the end, one letter group a cell (see BoardText)
  bool operator==(const Ending&) const = default;
};

struct Seeds {
  std::uint64_t random = 0;   // the engine's global generator
  std::uint64_t shuffle = 0;  // the list shuffle's generator
  std::uint64_t slot = 0;     // the slot machine's own generator
};

struct Replay {
  int level = 1;
  int fps = 60;
  int width = 540;
  int height = 960;
  Seeds seeds;
  std::vector<Input> inputs;
  std::optional<Ending> ending;
};

// The three seeds a play draws from, made from one number.
[[nodiscard]] Seeds SeedsFrom(std::uint64_t seed);

bool WriteReplay(const std::string& path, const Replay& replay, std::string& error);
bool ReadReplay(const std::string& path, Replay& replay, std::string& error);

// The board's tiles as text, rows from the top: a b g o p r y letter for a
// candy ("-" "|" "+" after it for striped and wrapped), * colour bomb, M C U
// blocks, K W fruit, . empty, # hole.
[[nodiscard]] std::string BoardText(const Tessel::Game::Common::GameBoard& board);

// Seeds the generators that exist before the scene (the global one and the
// shuffle); the slot machine's is seeded once its scene is built (SeedScene).
void SeedProcess(const Seeds& seeds);
void SeedScene(engine::World& world, const Seeds& seeds);

// Collects every pointer input a frame takes in, with that frame's number (of
// the current world), from its making until Stop() or its end. One at a time.
class InputRecorder {
 public:
  InputRecorder();
  ~InputRecorder();
  InputRecorder(const InputRecorder&) = delete;
  InputRecorder& operator=(const InputRecorder&) = delete;
  void Stop();
  [[nodiscard]] const std::vector<Input>& Inputs() const { return inputs_; }

 private:
  std::vector<Input> inputs_;
  bool active_ = false;
};

// Records or plays back inputs on a world, and notices the ending. Drive it
// from the frame loop: BeforeStep() right before every world step, AfterStep()
// right after.
class Session {
 public:
  enum class Mode { Record, Play };
  Session(engine::World& world, Mode mode, Replay replay);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  void BeforeStep();
  void AfterStep();

  // The level has ended (the win popup, or the offer of extra moves or time).
  [[nodiscard]] bool Ended() const { return replay_.ending.has_value() && ended_; }
  // The replay with what was recorded and its ending.
  [[nodiscard]] const Replay& Result() const { return replay_; }
  // Playing back: the ending that was reached (empty before), and whether it is the recorded one.
  [[nodiscard]] const std::optional<Ending>& Reached() const { return reached_; }
  [[nodiscard]] bool Matches() const { return reached_ && expected_ && *reached_ == *expected_; }
  // Playing back: every input is in and the play still has not ended this long after.
  [[nodiscard]] bool RanOut() const;

 private:
  engine::World& world_;
  Mode mode_;
  Replay replay_;
  std::optional<Ending> expected_;
  std::optional<Ending> reached_;
  std::optional<InputRecorder> recorder_;
  std::size_t next_ = 0;
  bool seeded_ = false;
  bool ended_ = false;
  int moves_ = 0;
  bool subscribed_ = false;
};

// Plays a replay back headless, the simulator's way: its own world, the game
// scene, the recorded screen. The ending reached, or nullopt with a reason.
[[nodiscard]] std::optional<Ending> PlayHeadless(const Replay& replay, std::string& error);

// "win at frame 812, score 9140, 14 moves" and, when the boards differ, both boards.
[[nodiscard]] std::string DescribeDifference(const Ending& expected, const std::optional<Ending>& reached);

}  // namespace tessel_replay
