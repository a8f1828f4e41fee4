/*
 * Holds the output size, safe area and target frame rate in one process-wide state. The safe area
 * is worked out on each read from the mode set last, so insets follow a later resize while a set
 * area stays as given.
 */
#include "engine/render/screen.h"

#include <algorithm>

namespace engine {
namespace {

enum class SafeMode { Whole, Area, Insets };

struct ScreenState {
  int width = 540;
  int height = 960;
  SafeMode mode = SafeMode::Whole;
  Rect area{};
  float insets[4] = {0, 0, 0, 0};
  int fps = 60;
};

ScreenState& State() {
  static ScreenState s;
  return s;
}

}  // namespace

int Screen::Width() { return State().width; }
int Screen::Height() { return State().height; }

void Screen::SetSize(int width, int height) {
  // At least one pixel each way, so dividing by the height, as Camera::Aspect does, never divides
  // by zero.
  State().width = std::max(1, width);
  State().height = std::max(1, height);
}

Rect Screen::SafeArea() {
  const ScreenState& s = State();
  const float w = float(s.width), h = float(s.height);
  switch (s.mode) {
    case SafeMode::Whole: return {0.0f, 0.0f, w, h};
    case SafeMode::Area: return s.area;
    case SafeMode::Insets: {
      // Insets larger than the screen leave an empty area at the left/top edge.
      const float l = std::clamp(s.insets[0], 0.0f, w), t = std::clamp(s.insets[1], 0.0f, h);
      // The right inset gets only what the left one leaves: on a screen 540 wide, insets of 400
      // and 300 become 400 and 140, a width of zero.
      const float r = std::clamp(s.insets[2], 0.0f, w - l), b = std::clamp(s.insets[3], 0.0f, h - t);
      return {l, t, w - l - r, h - t - b};
    }
  }
  return {0.0f, 0.0f, w, h};
}

void Screen::SetSafeArea(const Rect& area) {
  State().mode = SafeMode::Area;
  State().area = area;
}

void Screen::ClearSafeArea() { State().mode = SafeMode::Whole; }

void Screen::SetSafeAreaInsets(float left, float top, float right, float bottom) {
  ScreenState& s = State();
  s.mode = SafeMode::Insets;
  s.insets[0] = left;
  s.insets[1] = top;
  s.insets[2] = right;
  s.insets[3] = bottom;
}

int Screen::TargetFrameRate() { return State().fps; }
void Screen::SetTargetFrameRate(int fps) { State().fps = fps; }

}  // namespace engine
