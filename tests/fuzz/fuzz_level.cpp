// Level files: any text either reads as a level the board can build or is
// refused with a JsonError.
#include "fuzz_support.h"
#include "game/board/level.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::QuietLog();
  try {
    const auto level = Tessel::Game::Common::ParseLevel(fuzz::AsText(data, size), "Levels/1");
    if (!level) std::abort();
    // What the board reads of every cell.
    for (int y = 0; y < level->height; ++y)
      for (int x = 0; x < level->width; ++x) (void)level->IsHole(x, y);
  } catch (const engine::json::JsonError&) {
  }
  return 0;
}
