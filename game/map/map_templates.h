// Registers the templates of the coin shop, its rows and the lives popup.
// Call once at start-up, beside the other Register...Templates calls.
#pragma once

namespace Tessel::Game::Popups {

void RegisterMapTemplates();

}  // namespace Tessel::Game::Popups
