// Small interface effects of the level popups, drawn with the canvas (world
// particles would draw under it): twinkling sparkles around a star, and a burst
// of coins.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/ui/image.h"

namespace Tessel::Game::UI {

// Sparkles that keep twinkling around the object's centre while it is active.
// The builder calls Build once.
class UiSparkles : public engine::Component {
 public:
  std::string sprite = "art/ui/star_small.svg";
  int count = 5;
  float radius = 90.0f;  // canvas units
  float size = 44.0f;
  float period = 1.2f;  // seconds of one twinkle
  engine::Color color = engine::Color::White();

  void Build();

 protected:
  void Update() override;

 private:
  std::vector<engine::Ref<engine::Image>> sparkles_;
  float time_ = 0.0f;
};

// Coins that fly out of the object's centre and fade, once per Play.
class UiCoinBurst : public engine::Component {
 public:
  std::string sprite = "art/ui/coin.svg";
  int count = 12;
  float distance = 260.0f;  // canvas units
  float size = 64.0f;
  float duration = 0.6f;

  void Play();
  [[nodiscard]] int Plays() const { return plays_; }

 private:
  int plays_ = 0;
};

}  // namespace Tessel::Game::UI
