// Checks level files and their slot-machine settings before they ship: what
// does not read (with the game's own loaders), and what reads but cannot be
// played — a goal the level cannot meet, collectables with no way down, cells
// that never refill, a board that starts with a line or with no move, a
// tutorial level without what the tutorial needs, slot settings that offer
// what the level hides or chances that do not add up.
//
// Every problem names its file and the JSON path of the value at fault, so a
// designer goes straight to it.
#pragma once

#include <string>
#include <vector>

namespace tessel_levels {

struct Problem {
  std::string file;
  std::string path;  // JSON pointer, "" for the whole file
  std::string message;
};

struct CheckOptions {
  // Boards built per level, each from its own seed, to see how it starts.
  int seeds = 8;
};

class Checker {
 public:
  explicit Checker(CheckOptions options = {});
  ~Checker();
  Checker(const Checker&) = delete;
  Checker& operator=(const Checker&) = delete;

  // A level file "<dir>/Levels/<n>.json" (its slot settings, when
  // "<dir>/Slotmachines/<n>.json" exists, are checked with it), or a slot
  // settings file on its own (checked against its level when that exists).
  [[nodiscard]] std::vector<Problem> CheckFile(const std::string& path);

 private:
  struct World;
  World* world_ = nullptr;
  CheckOptions options_;
};

// "file: /path: message".
[[nodiscard]] std::string Describe(const Problem& problem);

}  // namespace tessel_levels
