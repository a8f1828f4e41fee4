/*
 * Reads the level map's JSON text into structs and refuses a map that the scene could not lay out.
 * The Describe functions tie each struct field to its key, and the parser runs the checks on the
 * result. The loader adds the resource lookup and the logging, while the parser itself logs
 * nothing.
 */
#include "game/map/level_map_data.h"

#include <set>

#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/json/json.h"

namespace Tessel::Game::Common {

void Describe(engine::json::Fields& f, MapRegion& r) {
  f.Field("name", r.name);
  f.Field("background", r.background);
  f.Field("tint", r.tint);
  f.Field("info", r.info);
}

void Describe(engine::json::Fields& f, MapButton& b) {
  f.Field("level", b.level);
  f.Field("x", b.x);
  f.Field("y", b.y);
}

void Describe(engine::json::Fields& f, MapDecoration& d) {
  f.Field("sprite", d.sprite);
  f.Field("x", d.x);
  f.Field("y", d.y);
  f.Field("width", d.width);
  f.Field("height", d.height);
  f.Field("rotation", d.rotation);
}

// The nested lists are read through the Describe functions of their element types.
void Describe(engine::json::Fields& f, LevelMapData& m) {
  f.Field("width", m.width);
  f.Field("regionHeight", m.regionHeight);
  f.Field("regions", m.regions);
  f.Field("buttons", m.buttons);
  f.Field("decorations", m.decorations);
  f.Field("storyScrollTo", m.storyScrollTo);
}

// Stops at the first problem, so `error` names one reason even if the map has several.
std::optional<LevelMapData> ParseLevelMapData(std::string_view text, std::string_view resource, std::string* error) {
  auto fail = [&](const std::string& why) -> std::optional<LevelMapData> {
    if (error != nullptr) *error = std::string(resource) + ": " + why;
    return std::nullopt;
  };
  LevelMapData map;
  try {
    map = engine::json::Read<LevelMapData>(text, resource);
  } catch (const engine::json::JsonError& e) {
    if (error != nullptr) *error = e.what();
    return std::nullopt;
  }
  if (map.regions.empty()) return fail("no regions");
  if (map.width <= 0.0f || map.regionHeight <= 0.0f) return fail("width and regionHeight must be positive");
  std::set<int> levels;
  for (const MapButton& b : map.buttons) {
    const std::string which = "button of level " + std::to_string(b.level);
    if (b.level < 1) return fail(which + ": levels start at 1");
    // insert reports false for a number already in the set, which is how a repeated level is
    // found.
    if (!levels.insert(b.level).second) return fail(which + ": level listed twice");
    // The edges count as inside. Four regions of 1920 give a height of 7680, so a centre at y 7680
    // passes and one at 7681 fails.
    if (b.x < 0.0f || b.x > map.width || b.y < 0.0f || b.y > map.Height()) return fail(which + ": outside the map");
  }
  for (MapRegion& r : map.regions) {
    if (r.tint.size() != 3) return fail("region " + r.name + ": tint needs three values");
  }
  return map;
}

std::optional<LevelMapData> LoadLevelMapData(std::string_view resource) {
  const std::optional<std::string> text = engine::Resources::LoadText(resource);
  if (!text) {
    engine::LogError("Level map: no resource " + std::string(resource));
    return std::nullopt;
  }
  std::string error;
  std::optional<LevelMapData> map = ParseLevelMapData(*text, resource, &error);
  if (!map) engine::LogError("Level map: " + error);
  return map;
}

}  // namespace Tessel::Game::Common
