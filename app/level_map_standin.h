// Until the level map is built, "LevelScene" is a stand-in that starts the next
// level to play, so win, lose and exit lead on instead of stopping the game.
#pragma once

namespace tessel_app {

// Registers "LevelScene" unless a real one is registered already.
void RegisterLevelMapStandIn();

}  // namespace tessel_app
