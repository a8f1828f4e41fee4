// Shared by the engine/ui sources only: per-frame draw lists and transforms.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/core/math.h"
#include "engine/ui/affine.h"

namespace engine {
class Canvas;
class CanvasGroup;
class Graphic;
class RectTransform;
class SceneObject;
}  // namespace engine

namespace engine::ui_detail {

// Where a graphic lies on screen this frame.
struct DrawState {
  Affine world;        // graphic space (pivot origin, canvas units, y up) → world pixels (y up)
  Rect rect;           // the graphic's rectangle in its own space
  float alpha = 1.0f;  // canvas groups above, multiplied
  float screenHeight = 0.0f;
  float scaleX = 1.0f;  // pixels per unit along the graphic's axes
  float scaleY = 1.0f;
  float rotation = 0.0f;  // degrees, counter-clockwise on screen
  // The root canvas's scale for a graphic with a RectTransform, else 1: what
  // a text fits its font at.
  float canvasScale = 1.0f;
  bool flipX = false;
  bool flipY = false;

  // Fills the derived fields from world.
  void Finish();
  // A rectangle of the graphic's own space as the painter wants it: the screen
  // rectangle before rotation and the rotation pivot inside it (0..1 from the
  // top left). False when it has no area.
  bool LocalToDst(const Rect& local, Rect& dst, Vec2& pivot) const;
};

struct Item {
  Graphic* graphic;
  DrawState state;
  int clip;  // index into CanvasList::clips, -1: none
  bool blocksRaycasts;
  bool interactable;
  // Taken with the layout, so that drawing and the pointer's search pass over
  // what is out of view or out of reach without reading the graphic.
  bool shown = false;  // may show on screen within its clip
  Rect bounds{};       // the rectangle's screen bounds (pixels, y down)
};

struct Watches;

// One canvas's tree flattened in drawing order. Pointers are valid for the frame
// phase that built it only.
struct CanvasList {
  Canvas* canvas = nullptr;
  std::vector<Item> items;
  std::vector<Rect> clips;  // screen pixels, y down
  float screenHeight = 0.0f;
  // What this layout read, object by object (UiSystem::LayoutStands); null
  // for a one-off collection.
  Watches* watched = nullptr;
  // Its index among the system's lists, for the Watched it adds.
  std::size_t index = 0;
};

// An object as the layout read it: its rectangle's fields, its transform and
// its group's values. Valid while the interface's tree stands. Only what the
// check that the layout stands reads, packed, so that the check of a map of
// some thousand objects each frame reads little more than the objects.
struct Watched {
  SceneObject* object = nullptr;
  RectTransform* rect = nullptr;
  const CanvasGroup* group = nullptr;
  Vec2 anchorMin{}, anchorMax{}, pivot{}, anchoredPosition{}, sizeDelta{};
  Vec2 position{}, scale{};
  float rotation = 0.0f;
  float alpha = 1.0f;
  bool interactable = true, blocksRaycasts = true, ignoreParentGroups = false;

  void Take(SceneObject& o, RectTransform* rt, const CanvasGroup* g);
  // Asks for the memory Same reads, ahead of reading it.
  void Prefetch() const;
  [[nodiscard]] bool Same() const;
};

// Where a Watched object's subtree went, and what it was laid out in, so that
// a change there lays out this subtree alone (UiSystem::RelayoutChanged).
// Objects laid out from a canvas's root or above a nested canvas have no such
// place (inSubtree false): a change there lays out everything.
struct WatchedPlace {
  bool inSubtree = false;
  std::size_t list = 0;  // index of the CanvasList
  std::size_t itemBegin = 0, itemEnd = 0;
  std::size_t clipBegin = 0, clipEnd = 0;
  std::size_t end = 0;  // one past its subtree's last Watched
  Affine parentWorld;
  Rect parentRect{};
  float canvasScale = 1.0f;
  float parentAlpha = 1.0f;
  bool parentBlocks = true, parentInteractable = true;
  int parentClip = -1;
};

// Side by side, one entry each per object.
struct Watches {
  std::vector<Watched> objects;
  std::vector<WatchedPlace> places;

  [[nodiscard]] std::size_t size() const { return objects.size(); }
  // A new object's entry, with its place beside it.
  Watched& Add() {
    places.emplace_back();
    return objects.emplace_back();
  }
  void clear() {
    objects.clear();
    places.clear();
  }
};

struct CanvasSeen {
  const Canvas* canvas = nullptr;
  int sortOrder = 0;
  bool overrideSorting = false;
  float scale = 0.0f;
  Vec2 referenceResolution{};
  float match = 0.0f;
};

// The transform from an object's space to world pixels (y up), fresh from the
// layout fields; a canvas is the root of its tree.
[[nodiscard]] Affine WorldMatrix(const SceneObject& object);
[[nodiscard]] Affine CanvasMatrix(const Canvas& canvas);

// Axis-aligned screen bounds (y down) of a rectangle of some space.
[[nodiscard]] Rect ScreenBounds(const Affine& world, const Rect& rect, float screenHeight);
[[nodiscard]] Rect Intersect(const Rect& a, const Rect& b);

}  // namespace engine::ui_detail
