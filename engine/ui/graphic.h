// Graphic: something a canvas draws in its rectangle (Image, Text). Its colour's
// alpha is what fades tween; canvas groups above multiply it.
//
// raycastTarget graphics catch the pointer: the topmost one under the pointer
// gets it, and nothing below it (UI or board) does.
//
// A subclass that overrides OnEnable or OnDisable calls the base version.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/tween.h"

namespace engine {

class Painter;
class RectTransform;

namespace ui_detail {
struct DrawState;
}

class Graphic : public Component, public AlphaTarget {
 public:
  Color color = Color::White();
  bool raycastTarget = true;
  // With raycastTarget: shields the interface below, but the world (the board)
  // still gets the pointer here.
  bool passesPointerToWorld = false;

  [[nodiscard]] float Alpha() const override { return color.a; }
  void SetAlpha(float a) override { color.a = a; }

  // Multiplied with colour; set by buttons and toggles for their pressed and
  // disabled looks, so colour and fades stay the game's own.
  [[nodiscard]] Color Tint() const { return tint_; }
  void SetTint(Color tint) { tint_ = tint; }

  [[nodiscard]] RectTransform* GetRectTransform() const;

  // Called by the canvas with the graphic's place on screen.
  virtual void Draw(Painter& painter, const ui_detail::DrawState& state) = 0;
  // Asks for memory that Draw reads outside the graphic itself (a hint, called
  // a little before Draw, so that several graphics' waits overlap).
  virtual void PrefetchDraw() const {}

 protected:
  void OnEnable() override;
  void OnDisable() override;
  // colour × tint × the alpha of the groups above.
  [[nodiscard]] Color FinalColor(float groupAlpha) const;

 private:
  Color tint_ = Color::White();
};

}  // namespace engine
