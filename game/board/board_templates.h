// The board's templates, registered with engine::Templates by resource path:
// every tile, element layer, cell background and effect, and the two pool sets
// ("Board/TilePool", "Board/FxPool") whose pools make them.
//
// Tiles draw their art from art/tiles/ one cell (1 x 1 world unit) large, carry
// a cell-sized BoxCollider2D and the tag "Tile" for touch input. `destructable`:
// candies, special candies, marshmallow and chocolate may be destroyed by
// explosions; unbreakable blocks may not, and collectables are not either, so a
// special candy's blast never robs the player of a cherry before it reaches the
// bottom. Element layers and backgrounds have no collider, so a touch always
// finds the tile of the cell.
#pragma once

#include <string>
#include <string_view>

#include "game/common/enums.h"

namespace Tessel::Game::Common::BoardTemplates {

inline constexpr std::string_view kTilePool = "Board/TilePool";
inline constexpr std::string_view kFxPool = "Board/FxPool";
inline constexpr std::string_view kTileTag = "Tile";

// Sorting orders in the "Default" layer: backgrounds under the layers under the
// tiles; ice (+1, set by the board) over the tile; effects over everything.
inline constexpr int kBackgroundOrder = -2;
inline constexpr int kTileOrder = 0;
inline constexpr int kEffectOrder = 5;

// "Tiles/RedCandy", "Tiles/RedCandyHorizontalStriped", "Tiles/ColorBomb", ...
[[nodiscard]] std::string CandyPath(CandyColor color);
[[nodiscard]] std::string SpecialCandyPath(SpecialCandyType type);
[[nodiscard]] std::string SpecialBlockPath(SpecialBlockType type);
[[nodiscard]] std::string CollectablePath(CollectableType type);
[[nodiscard]] std::string ElementPath(ElementType type);  // "" for None
[[nodiscard]] std::string BoosterTilePath(BoosterType type);

// Registers every template above. Idempotent; call once at start-up (tests too).
void Register();

}  // namespace Tessel::Game::Common::BoardTemplates
