// The home screen "HomeScene" and the level map "LevelScene", with every
// template they open.
//
//   Tessel::Game::Scenes::RegisterMapScenes();   // once at start-up, after RegisterPlayScenes
//   world.LoadScene("HomeScene");
//
// The map is built from the data of "map/level_map" (level_map_data.h): one
// background per region, the decorations, one LevelButton per listed level, the
// four cloud curtains with their labels, the top bar (home button, lives bar,
// coins bar) and the prize-wheel button.
#pragma once

namespace Tessel::Game::Scenes {

// Registers both scenes, the avatar and the map's popups. Idempotent.
void RegisterMapScenes();
// Only the popups and the avatar, for tests that build their own scene.
void RegisterMapSceneTemplates();

}  // namespace Tessel::Game::Scenes
