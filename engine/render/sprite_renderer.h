// SpriteRenderer: art drawn at its object's world position, rotation and scale.
//
//   auto* r = obj->AddComponent<SpriteRenderer>();
//   r->sprite = "art/tiles/candy_red.svg";
//   r->sortingOrder = 2;
//
// size is in world units before the object's scale: (0, 0) draws the art one
// unit tall keeping its aspect; with only one side set the other follows the
// aspect. An empty sprite draws a solid rectangle of the colour.
#pragma once

#include <string>

#include "engine/core/math.h"
#include "engine/core/tween.h"
#include "engine/render/painter.h"
#include "engine/render/sorting.h"

namespace engine {

class SpriteRenderer : public SortedRenderer, public AlphaTarget {
 public:
  std::string sprite;  // art path, e.g. "art/tiles/candy_red.svg"
  Vec2 size{};
  Color color = Color::White();
  bool flipX = false;
  bool flipY = false;
  Vec2 pivot{0.5f, 0.5f};  // inside the sprite, (0, 0) its lower-left corner

  [[nodiscard]] float Alpha() const override { return color.a; }
  void SetAlpha(float alpha) override { color.a = alpha; }

  // Size in world units before the object's scale.
  [[nodiscard]] Vec2 DrawnSize() const;
  // Axis-aligned world bounds with the object's transform.
  [[nodiscard]] Rect WorldBounds() const;

  void Draw(Painter& painter, const Camera& camera) override;

 private:
  TextureRef texture_;
  std::string texturePath_;
  const Painter* texturePainter_ = nullptr;
  int textureW_ = 0;
  int textureH_ = 0;
  mutable std::string aspectPath_;
  mutable float aspect_ = 0.0f;
};

}  // namespace engine
