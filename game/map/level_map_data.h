// The level map as data, read from the text resource "map/level_map": how tall
// a region is, the regions from the bottom up (name, background art and tint,
// the explanation its label gives), one entry per level button (its level and
// its centre in map units, x from the left edge, y up from the bottom), and the
// decorations drawn between the background and the buttons. Adding levels to
// the map means adding entries here; tools/map/make_map.py writes the file.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine::json {
class Fields;
}

namespace Tessel::Game::Common {

struct MapRegion {
  std::string name;
  std::string background = "art/map/background_1.svg";
  std::vector<float> tint{1.0f, 1.0f, 1.0f};  // multiplies the background art
  std::string info;                           // what the region's label explains
};

struct MapButton {
  int level = 0;
  float x = 0.0f;
  float y = 0.0f;
};

struct MapDecoration {
  std::string sprite;
  float x = 0.0f;
  float y = 0.0f;
  float width = 100.0f;
  float height = 100.0f;
  float rotation = 0.0f;
};

struct LevelMapData {
  float width = 1080.0f;
  float regionHeight = 1920.0f;
  std::vector<MapRegion> regions;
  std::vector<MapButton> buttons;
  std::vector<MapDecoration> decorations;
  // Where the welcome story scrolls the map to (the content's anchored y).
  float storyScrollTo = -7120.0f;

  [[nodiscard]] float Height() const { return regionHeight * float(regions.size()); }
};

void Describe(engine::json::Fields& f, MapRegion& r);
void Describe(engine::json::Fields& f, MapButton& b);
void Describe(engine::json::Fields& f, MapDecoration& d);
void Describe(engine::json::Fields& f, LevelMapData& m);

inline constexpr std::string_view kLevelMapResource = "map/level_map";

// Reads and checks the map: at least one region, every button inside the map
// and no level twice. Nullopt (with the reason logged) when it does not read.
[[nodiscard]] std::optional<LevelMapData> LoadLevelMapData(std::string_view resource = kLevelMapResource);
// The same checks on a text, for tests and tools; `error` gets the reason.
[[nodiscard]] std::optional<LevelMapData> ParseLevelMapData(std::string_view text, std::string_view resource,
                                                            std::string* error = nullptr);

}  // namespace Tessel::Game::Common
