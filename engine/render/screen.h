// The screen as the game sees it: output size in pixels, the safe area (the part
// not covered by notches and rounded corners) and the target frame rate.
// Set by the platform layer (window or offscreen target); tests set it directly.
// Before anything sets it the size is the game's default portrait 540 x 960.
#pragma once

#include "engine/core/math.h"

namespace engine {

class Screen {
 public:
  [[nodiscard]] static int Width();
  [[nodiscard]] static int Height();
  static void SetSize(int width, int height);
  // Safe area in screen pixels (origin top left, y down). Defaults to the whole
  // screen; the --safe-area flag or the platform narrows it.
  [[nodiscard]] static Rect SafeArea();
  static void SetSafeArea(const Rect& area);
  static void ClearSafeArea();
  // Insets from the edges in pixels (left, top, right, bottom) that follow the
  // screen size when it changes, as a notch does. Replaces a set area.
  static void SetSafeAreaInsets(float left, float top, float right, float bottom);
  // Frames per second the loop aims at; 0 or less means "as the display refreshes".
  [[nodiscard]] static int TargetFrameRate();
  static void SetTargetFrameRate(int fps);
};

}  // namespace engine
