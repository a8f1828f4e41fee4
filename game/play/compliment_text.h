// ComplimentText: the praise that pops up over the board for long cascades and
// won spins. It sits on the pooled effect "Fx/ComplimentText" (a world text that
// grows and goes back to its pool by itself); the game scene adds this component
// the first time it takes one.
//
// A type's sprite, when one is configured and exists, is shown instead of its
// words.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/world_text.h"
#include "game/board/board_links.h"

namespace Tessel::Game::UI {

class ComplimentText : public engine::Component {
 public:
  // Configured: art paths, empty when the words are shown.
  engine::Ref<engine::SpriteRenderer> complimentImage;
  std::string goodSprite;
  std::string superSprite;
  std::string yummySprite;
  std::string extraSpinSprite;
  // The words, where no sprite is set.
  engine::Ref<engine::WorldText> complimentLabel;

  void SetComplimentType(ComplimentType type);

  [[nodiscard]] static std::string_view Words(ComplimentType type);
  [[nodiscard]] const std::string& SpriteFor(ComplimentType type) const;
};

}  // namespace Tessel::Game::UI
