/*
 * Saves a play to a JSON file, reads it back, and runs it again to see whether it ends the same
 * way. While recording, a pointer observer collects inputs stamped with their frame; while playing
 * back, Session feeds those inputs to the world just before the step that produces the same frame.
 * After each step Session looks for the end-of-level popup and captures an Ending, including the
 * board as text, which can be compared with the recorded one. The generators must be seeded at the
 * right moments: the global and shuffle ones before the scene loads, the slot machine's after the
 * first step has built it. The active recorder is a single process-wide pointer.
 */
#include "app/replay/replay.h"

#include <cerrno>
#include <cstring>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/core/world.h"
#include "engine/input/pointer.h"
#include "engine/render/render_system.h"
#include "engine/render/screen.h"
#include "engine/core/random.h"
#include "engine/storage/durable_file.h"
#include "engine/testing/headless_world.h"
#include "game/board/game_board.h"
#include "game/board/level.h"
#include "game/board/list_shuffle.h"
#include "game/board/tile.h"
#include "game/play/end_game_popup.h"
#include "game/play/game_scene.h"
#include "game/play/no_moves_or_time_popup.h"
#include "game/play/play_scenes.h"
#include "game/slotmachine/slot_machine_manager.h"

namespace tessel_replay {
namespace {

using nlohmann::json;
using Tessel::Game::Common::GameBoard;
using Tessel::Game::Scenes::GameScene;

constexpr const char* kFormat = "tessel-replay";
// ReadReplay accepts exactly this number, so raising it makes existing replay files unreadable.
constexpr int kVersion = 1;
// Frames a play back may run past its recorded ending (or its last input) before it gives up.
constexpr std::int64_t kGraceFrames = 60 * 60;

// These words go into the file and must stay the same as the ones ReadReplay compares against.
const char* KindName(InputKind k) {
  switch (k) {
    case InputKind::Down: return "down";
    case InputKind::Move: return "move";
    case InputKind::Up: return "up";
    case InputKind::Wheel: return "wheel";
  }
  return "down";
}

// Each step can be undone modulo 2^64 (the multipliers are odd), so two different inputs never
// give the same result.
std::uint64_t Mix(std::uint64_t x) {
  // SplitMix64's finaliser, as the simulator mixes a play's seed.
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

// The recorder that records now; inputs reach it from the pointer's fold.
InputRecorder* g_recorder = nullptr;

// Indexed by the integer value of a tile's colour. Reordering the letters changes the board text,
// and replays recorded before would no longer match.
const char kLetters[] = {'b', 'g', 'o', 'p', 'r', 'y'};

// The striped and wrapped tests come before the plain Candy one, so a special piece that also
// answers to Candy keeps its suffix. A horizontal stripe of colour value 1 gives "g-"; an object
// with none of these components gives "?".
std::string TokenOf(const engine::SceneObject* object) {
  using namespace Tessel::Game::Common;
  if (object == nullptr) return ".";
  if (const auto* striped = object->GetComponent<StripedCandy>()) {
    return std::string(1, kLetters[static_cast<int>(striped->color) % 6]) +
           (striped->direction == StripeDirection::Horizontal ? "-" : "|");
  }
  if (const auto* wrapped = object->GetComponent<WrappedCandy>()) {
    return std::string(1, kLetters[static_cast<int>(wrapped->color) % 6]) + "+";
  }
  if (const auto* candy = object->GetComponent<Candy>())
    return std::string(1, kLetters[static_cast<int>(candy->color) % 6]);
  if (object->GetComponent<ColorBomb>() != nullptr) return "*";
  if (const auto* block = object->GetComponent<SpecialBlock>()) {
    return block->type == SpecialBlockType::Marshmallow ? "M" : block->type == SpecialBlockType::Chocolate ? "C" : "U";
  }
  if (const auto* collectable = object->GetComponent<Collectable>()) {
    return collectable->type == CollectableType::Cherry ? "K" : "W";
  }
  return "?";
}

}  // namespace

// The global generator gets the seed unchanged; the other two get it xored with different
// constants and then mixed, so the three do not start from the same number.
Seeds SeedsFrom(std::uint64_t seed) { return Seeds{seed, Mix(seed ^ 0x73687566666C65ull), Mix(seed ^ 0x736C6F74ull)}; }

// Cells are separated by a space and rows by a newline, with none at the end. The text is compared
// as a whole when endings are matched, so any change to its layout breaks older recordings. A
// board without a level gives an empty string.
std::string BoardText(const GameBoard& board) {
  std::string out;
  if (!board.level) return out;
  for (int y = 0; y < board.Height(); ++y) {
    if (y > 0) out += '\n';
    for (int x = 0; x < board.Width(); ++x) {
      if (x > 0) out += ' ';
      out += board.level->IsHole(x, y) ? "#" : TokenOf(board.GetTile(x, y));
    }
  }
  return out;
}

// The header and ending go through the JSON library, but the inputs are appended by hand to keep
// each on its own line.
bool WriteReplay(const std::string& path, const Replay& r, std::string& error) {
  json doc = {{"format", kFormat},
              {"version", kVersion},
              {"level", r.level},
              {"fps", r.fps},
              {"screen", {r.width, r.height}},
              {"seeds", {{"random", r.seeds.random}, {"shuffle", r.seeds.shuffle}, {"slot", r.seeds.slot}}}};
  if (r.ending) {
    doc["ending"] = {{"outcome", r.ending->outcome},
                     {"frame", r.ending->frame},
                     {"score", r.ending->score},
                     {"moves", r.ending->moves},
                     {"board", r.ending->board}};
  }
  // One input a line, so a bug report reads (and diffs) input by input.
  std::string text = doc.dump(1);
  // Cuts the object's closing brace and the whitespace before it, so that "inputs" can follow as
  // one more member; the last line of text added below closes the object again.
  text.erase(text.find_last_of('}'));
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  text += ",\n \"inputs\": [";
  for (std::size_t i = 0; i < r.inputs.size(); ++i) {
    const Input& in = r.inputs[i];
    // A line looks like [120,"down",270.0,480.0]. The library prints enough digits for each
    // coordinate to read back as the same float, which an exact play back needs.
    text += (i == 0 ? "\n  " : ",\n  ") + json::array({in.frame, KindName(in.kind), in.at.x, in.at.y}).dump();
  }
  text += r.inputs.empty() ? "]\n}\n" : "\n ]\n}\n";
  // Written beside, then moved over; replays go into bug reports, so others may read them.
  if (engine::DurableFile::Replace(path, text, 0644)) return true;
  error = "cannot write " + path + ": " + std::strerror(errno);
  return false;
}

// Everything is read into a local Replay that is moved to out only at the end, so a file refused
// halfway leaves out as it was.
bool ReadReplay(const std::string& path, Replay& out, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read " + path + ": " + std::strerror(errno);
    return false;
  }
  const json doc = json::parse(in, nullptr, false);
  if (doc.is_discarded() || !doc.is_object() || doc.value("format", "") != kFormat) {
    error = path + ": not a replay file";
    return false;
  }
  // The place in the document being read, kept up to date so that the catch below can name it: a
  // malformed second input is reported at /inputs/1.
  std::string where = "/version";
  try {
    if (doc.at("version").get<int>() != kVersion) {
      error = path + ": /version: replays of version " + std::to_string(kVersion) + " only";
      return false;
    }
    Replay r;
    where = "/level";
    r.level = doc.at("level").get<int>();
    where = "/fps";
    r.fps = doc.at("fps").get<int>();
    where = "/screen";
    r.width = doc.at("screen").at(0).get<int>();
    r.height = doc.at("screen").at(1).get<int>();
    where = "/seeds";
    r.seeds.random = doc.at("seeds").at("random").get<std::uint64_t>();
    r.seeds.shuffle = doc.at("seeds").at("shuffle").get<std::uint64_t>();
    r.seeds.slot = doc.at("seeds").at("slot").get<std::uint64_t>();
    if (r.level < 1 || r.fps < 1 || r.fps > 1000 || r.width < 1 || r.height < 1 || r.width > 16384 ||
        r.height > 16384) {
      error = path + ": level, fps or screen out of range";
      return false;
    }
    const json& inputs = doc.at("inputs");
    std::int64_t last = 0;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
      where = "/inputs/" + std::to_string(i);
      const json& e = inputs.at(i);
      Input input;
      input.frame = e.at(0).get<std::int64_t>();
      const std::string kind = e.at(1).get<std::string>();
      // An unknown word becomes -1, which the next test turns into an error.
      input.kind = kind == "down"    ? InputKind::Down
                   : kind == "move"  ? InputKind::Move
                   : kind == "up"    ? InputKind::Up
                   : kind == "wheel" ? InputKind::Wheel
                                     : InputKind(-1);
      // Frames may repeat but not go back, and none may be negative since last starts at 0.
      // BeforeStep relies on this order: it stops at the first input of a later frame. Frames 10,
      // 10, 9 fail at /inputs/2.
      if (int(input.kind) < 0 || input.frame < last) {
        error = path + ": " + where + ": an input out of order or of an unknown kind";
        return false;
      }
      last = input.frame;
      input.at = {e.at(2).get<float>(), e.at(3).get<float>()};
      r.inputs.push_back(input);
    }
    if (doc.contains("ending")) {
      where = "/ending";
      const json& e = doc.at("ending");
      r.ending = Ending{e.at("outcome").get<std::string>(), e.at("frame").get<std::int64_t>(), e.at("score").get<int>(),
                        e.at("moves").get<int>(), e.at("board").get<std::string>()};
    }
    out = std::move(r);
  } catch (const std::exception& e) {
    error = path + ": " + where + ": " + e.what();
    return false;
  }
  return true;
}

void SeedProcess(const Seeds& seeds) {
  engine::Random::Seed(seeds.random);
  Tessel::Core::ListShuffle::Seed(seeds.shuffle);
}

// Does nothing when the scene has no slot machine.
void SeedScene(engine::World& world, const Seeds& seeds) {
  if (auto* slot = world.FindObjectOfType<SlotMachine::SlotMachineManager>(true)) slot->rand.Seed(seeds.slot);
}

// Recording starts at construction. An earlier recorder is stopped first, because there is one
// observer and one g_recorder; it keeps the inputs it already has.
InputRecorder::InputRecorder() {
  if (g_recorder != nullptr) g_recorder->Stop();
  g_recorder = this;
  active_ = true;
  engine::Pointer::SetObserver([](engine::Pointer::Kind kind, engine::Vec2 at) {
    if (g_recorder == nullptr) return;
    const InputKind k = kind == engine::Pointer::Kind::Down   ? InputKind::Down
                        : kind == engine::Pointer::Kind::Move ? InputKind::Move
                        : kind == engine::Pointer::Kind::Up   ? InputKind::Up
                                                              : InputKind::Wheel;
    g_recorder->inputs_.push_back(Input{engine::World::Current().FrameCount(), k, at});
  });
}

InputRecorder::~InputRecorder() { Stop(); }

// May be called repeatedly; the ending, a newer recorder and the destructor all come through here.
// Only the recorder that is still current removes the observer, and the collected inputs stay
// readable afterwards.
void InputRecorder::Stop() {
  if (!active_) return;
  active_ = false;
  if (g_recorder == this) {
    engine::Pointer::SetObserver(nullptr);
    g_recorder = nullptr;
  }
}

// Playing back, the recorded ending is set aside in expected_, because AfterStep overwrites
// replay_.ending with the one reached. Recording, the given replay serves as the header: its
// level, rate, screen and seeds stay, while its inputs and ending are dropped.
Session::Session(engine::World& world, Mode mode, Replay replay)
    : world_(world), mode_(mode), replay_(std::move(replay)) {
  if (mode_ == Mode::Play) {
    expected_ = replay_.ending;
  } else {
    replay_.inputs.clear();
    replay_.ending.reset();
    recorder_.emplace();
  }
}

Session::~Session() = default;

void Session::BeforeStep() {
  if (mode_ != Mode::Play) return;
  // The world's next step folds the pointer into frame FrameCount() + 1.
  const std::int64_t frame = world_.FrameCount() + 1;
  engine::Pointer& pointer = world_.Input();
  // Feeds everything due by this frame, so several inputs of one frame go in together and in
  // order. An input stamped 120 is fed while FrameCount() is 119. The <= also lets in inputs
  // stamped frame 0, which an == would block for good.
  while (next_ < replay_.inputs.size() && replay_.inputs[next_].frame <= frame) {
    const Input& i = replay_.inputs[next_++];
    switch (i.kind) {
      case InputKind::Down: pointer.FeedDown(i.at); break;
      case InputKind::Move: pointer.FeedMove(i.at); break;
      case InputKind::Up: pointer.FeedUp(i.at); break;
      case InputKind::Wheel: pointer.FeedWheel(i.at.x); break;
    }
  }
}

void Session::AfterStep() {
  if (!seeded_) {
    // The scene is built at the end of the first frame: its slot machine now exists.
    seeded_ = true;
    SeedScene(world_, replay_.seeds);
  }
  if (ended_) return;
  GameScene* scene = world_.FindObjectOfType<GameScene>(true);
  GameBoard* board = scene != nullptr ? scene->gameBoard.Get() : nullptr;
  if (board == nullptr) return;
  // The flag keeps this to one subscription; subscribing after every step would count a single
  // move many times.
  if (!subscribed_) {
    subscribed_ = true;
    board->SuccessMovePerformed.Subscribe([this] { ++moves_; });
  }
  // A finished game is not enough: the outcome is read from the popup on top, so the ending's
  // frame is the one where that popup is first seen. With a different popup on top, or none, the
  // next step looks again.
  if (!scene->gameFinished) return;
  const engine::SceneObject* top = scene->CurrentPopup();
  if (top == nullptr) return;
  std::string outcome;
  if (top->GetComponent<Tessel::Game::Popups::WinPopup>() != nullptr) {
    outcome = "win";
  } else if (top->GetComponent<Tessel::Game::Popups::NoMovesOrTimePopup>() != nullptr ||
             top->GetComponent<Tessel::Game::Popups::LosePopup>() != nullptr) {
    outcome = "loss";
  } else {
    return;
  }
  ended_ = true;
  Ending e{outcome, world_.FrameCount(), board->gameState.score, moves_, BoardText(*board)};
  // The recorder stops here so that presses on the popup do not become part of the play.
  if (mode_ == Mode::Record) {
    recorder_->Stop();
    replay_.inputs = recorder_->Inputs();
    replay_.ending = e;
  } else {
    reached_ = e;
    replay_.ending = e;
  }
}

// Counts from the later of the last input and the recorded ending. With a last input at frame 800
// and an ending at 812, the limit is 812 + 3600 = 4412, and this turns true at frame 4413. While
// recording it stays false.
bool Session::RanOut() const {
  if (mode_ != Mode::Play || reached_) return false;
  std::int64_t end = replay_.inputs.empty() ? 0 : replay_.inputs.back().frame;
  if (expected_) end = std::max(end, expected_->frame);
  return world_.FrameCount() > end + kGraceFrames;
}

// Sets the screen size, safe area, default level and generators for the whole process and does not
// restore them. The loop keeps the order Session needs: feed, step, look for the ending.
std::optional<Ending> PlayHeadless(const Replay& replay, std::string& error) {
  if (!engine::Scenes::Has(std::string(Tessel::Game::Scenes::kGameScene))) Tessel::Game::Scenes::RegisterPlayScenes();
  engine::Screen::SetSize(replay.width, replay.height);
  engine::Screen::ClearSafeArea();
  std::optional<Ending> reached;
  {
    engine::testing::HeadlessWorld hw(replay.fps, replay.seeds.random);
    // Which of two overlapping tiles a finger hits goes by the draw order, which the render system keeps.
    engine::RenderSystem render(nullptr);
    hw.world().AddSystem(&render);
    // Seeding comes after the world and render system are made and before the scene loads, so
    // anything drawn while making them does not shift the play.
    SeedProcess(replay.seeds);
    GameScene::defaultLevel = replay.level;
    hw.world().LoadScene(std::string(Tessel::Game::Scenes::kGameScene));
    {
      Session session(hw.world(), Session::Mode::Play, replay);
      while (!session.Reached() && !session.RanOut()) {
        session.BeforeStep();
        hw.world().Step();
        session.AfterStep();
      }
      // Copied out because the session ends with this block, before the world it refers to.
      reached = session.Reached();
      if (!reached) error = "the play had not ended " + std::to_string(kGraceFrames) + " frames after its last input";
    }
    // The world was given the address of a local that is destroyed before the world is, so it is
    // taken out first.
    hw.world().RemoveSystem(&render);
  }
  return reached;
}

// Describes both endings without judging whether they match. The boards are added only when they
// differ, since the first line already shows the other fields.
std::string DescribeDifference(const Ending& expected, const std::optional<Ending>& reached) {
  const auto line = [](const Ending& e) {
    return e.outcome + " at frame " + std::to_string(e.frame) + ", score " + std::to_string(e.score) + ", " +
           std::to_string(e.moves) + " moves";
  };
  if (!reached) return "recorded: " + line(expected) + "; played back: no ending";
  std::string s = "recorded: " + line(expected) + "; played back: " + line(*reached);
  if (expected.board != reached->board)
    s += "\nrecorded board:\n" + expected.board + "\nplayed-back board:\n" + reached->board;
  return s;
}

}  // namespace tessel_replay
