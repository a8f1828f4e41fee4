// UiBurst: the popups' particle effect. A burst of little pictures flies out of
// the object's centre, turns and fades. It draws in the UI, above the popup it
// belongs to (a world particle system would be hidden under the canvas).
//
// The pieces are made on the first Play and reused, so playing again allocates
// nothing. Randomness is the burst's own generator, never the game's.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/random.h"

namespace Tessel::Game::UI {

class UiBurst : public engine::Component {
 public:
  std::string sprite = "art/fx/star_particle.svg";
  int count = 14;
  float duration = 0.8f;  // seconds
  float minDistance = 140.0f;
  float maxDistance = 280.0f;  // canvas units from the centre
  float size = 56.0f;

  void Play();
  [[nodiscard]] bool IsPlaying() const { return playing_; }
  [[nodiscard]] int PlayCount() const { return plays_; }

 protected:
  void Update() override;
  void OnDisable() override;

 private:
  struct Piece {
    engine::ObjectHandle object;
    engine::Vec2 to;
    float spin = 0.0f;
  };
  void MakePieces();
  void Apply(float t);
  void Hide();

  std::vector<Piece> pieces_;
  engine::Rng rng_{0xB0257};
  float elapsed_ = 0.0f;
  bool playing_ = false;
  bool stale_ = false;  // stopped mid-flight by a disable; hidden on the next Update
  int plays_ = 0;
};

}  // namespace Tessel::Game::UI
