// The templates of the sound and music players that every scene builder
// instantiates (the first scene's copies are kept, later ones step aside):
//
//   engine::Templates::Instantiate(kSoundManagerTemplate);
//   engine::Templates::Instantiate(kBackgroundMusicTemplate);
#pragma once

#include <array>
#include <string_view>

namespace Tessel::Core {

inline constexpr std::string_view kSoundManagerTemplate = "SoundManager";
inline constexpr std::string_view kSoundFxTemplate = "SoundFx";
inline constexpr std::string_view kBackgroundMusicTemplate = "BackgroundMusic";

// Every name the game plays through SoundManager (resources/sounds/<name>.wav).
inline constexpr std::array<std::string_view, 24> kSoundNames = {"CandyMatch",
                                                                 "Error",
                                                                 "Honey",
                                                                 "Syrup",
                                                                 "Ice",
                                                                 "Marshmallow",
                                                                 "Chocolate",
                                                                 "Collectable",
                                                                 "ChocolateExpand",
                                                                 "CandyFalling",
                                                                 "ColorBomb",
                                                                 "LineVerticalHorizontal",
                                                                 "CandyWrap",
                                                                 "BoosterAward",
                                                                 "StarProgressBar",
                                                                 "ReachedGoal",
                                                                 "ComplimentText",
                                                                 "Button",
                                                                 "CoinsPopButton",
                                                                 "BuyPopButton",
                                                                 "Rain",
                                                                 "open_slot",
                                                                 "Win",
                                                                 "WinStarPop"};

// Players made by the pool at start; it grows when more sounds overlap.
inline constexpr int kSoundPoolSize = 8;

// Registers the three templates above. Call once at start-up.
void RegisterSoundTemplates();

}  // namespace Tessel::Core
