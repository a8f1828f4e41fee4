// One play of one level: a headless world as new (manual clock at 60 frames a
// second, an empty data folder, no window, no audio device), the real
// "GameScene" on the level, and the simulator's player making every move with
// a scripted drag through the board's own swap input until the level is won
// (the win popup opens) or lost (the offer of extra moves or time opens; the
// player declines it). When spins are won the slot machine slides in by itself;
// the player closes it without spinning, or with `spins` set presses its spin
// button while spins remain (at most spinsPerOpening times), drags the marked
// reel tile into the line when a win waits for that, waits for each win to be
// paid, and closes it with its close button. No boosters. With `tutorial`, a
// first play of level 1 follows the tutorial: each board lesson's candy is
// dragged up, the machine's tab, spin and close buttons are clicked and the
// marked reel tile dragged in as the steps ask; the closing message goes with
// the next move.
//
// Everything that draws randomness is seeded from the play's seed (the global
// generator, the shuffle generator, the slot machine's own), so a play depends
// on its seed alone, whichever process runs it and whatever ran before.
//
// PlayResult is plain data: workers send it through a pipe as it is.
#pragma once

#include <cstdint>

namespace tessel_sim {

enum class Outcome : std::int32_t {
  Win = 0,
  Loss = 1,
  Unfinished = 2,  // still running at a bound (time, frames, moves), or stuck
  Failed = 3,      // the level could not be played (e.g. its file does not read)
  Crashed = 4,     // the worker died during the play
  TimedOut = 5,    // the worker took longer than the wall time bound and was killed
};

[[nodiscard]] const char* OutcomeName(Outcome outcome);

struct PlayResult {
  Outcome outcome = Outcome::Unfinished;
  std::int32_t stars = 0;  // of a win
  std::int32_t moves = 0;  // accepted swaps
  std::int32_t score = 0;
  std::int32_t slotOpenings = 0;   // times won spins slid the slot machine in
  std::int32_t spins = 0;          // spins started with the spin button
  std::int32_t spinsPaid = 0;      // wins paid (at once or after a swipe)
  std::int32_t swipes = 0;         // wins completed by dragging a reel tile into the line
  std::int32_t swipesRefused = 0;  // drags of the marked tile the reels bounced back
  std::int32_t slotWin = 0;        // 1: a payout met the last goal and won the level
  std::int32_t timed = 0;          // 1: the level counts seconds, not moves
  std::int32_t limitLeft = 0;      // moves or whole seconds left when a win ended play
  std::int32_t tutorialSteps = 0;  // tutorial steps the player went through (with --tutorial)
  std::int64_t frames = 0;
  std::int64_t simMicros = 0;
  double wallSeconds = 0.0;
  char note[120] = {};  // why a play did not end in a win or a loss
};

struct PlaySettings {
  double maxSimSeconds = 1800.0;
  // Bounds that hold whatever the clock does: a play that makes more moves, or
  // runs more frames, ends as unfinished. Frames 0: twice those of maxSimSeconds.
  int maxMoves = 5000;
  std::int64_t maxFrames = 0;
  double thinkSeconds = 0.0;
  double noise = 1.0;
  bool spins = false;
  int spinsPerOpening = 3;
  // Run every frame while the player waits, instead of jumping to the next event.
  bool frameByFrame = false;
  // Level 1 as a first play: the player does what each tutorial step asks.
  // Without it the tutorial counts as played before the level opens.
  bool tutorial = false;
};

// Once per process before the first play: registers the scene and its
// templates; below Warning the game's log lines are dropped unless `verbose`.
void PrepareProcess(bool verbose);

// Once in the parent, before the workers are forked: decodes every sound and
// music clip into the process-wide cache, which the workers then share (copied
// on write) instead of each decoding its own.
void DecodeSoundsForWorkers();

// Plays the level once. Never throws. Plays in one process share one world:
// each play starts it again as new, keeping only the board's pools (parked at
// the end of the play before, every instance reclaimed as it was made), so
// the pools and their templates are not built again for every play.
[[nodiscard]] PlayResult PlayLevel(int level, std::uint64_t seed, const PlaySettings& settings);

// Frees the plays' shared world (the next play builds a new one); before the
// process ends, or before another world is made.
void ReleaseWorld();

// The seed of play `play` of `level` in a run seeded `runSeed`.
[[nodiscard]] std::uint64_t PlaySeed(std::uint64_t runSeed, int level, int play);

}  // namespace tessel_sim
