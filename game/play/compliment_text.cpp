/*
 * Turns a compliment type into what a pooled effect object shows: its configured sprite when one
 * is set and exists, otherwise a word in a colour chosen by the type. SetComplimentType asks
 * SpriteFor first, falls back to Words, and ends by playing the sound.
 */
#include "game/play/compliment_text.h"

#include "engine/core/object.h"
#include "engine/render/texture.h"
#include "game/play/play_ui.h"

namespace Tessel::Game::UI {

std::string_view ComplimentText::Words(ComplimentType type) {
  switch (type) {
    case ComplimentType::Good: return "Good!";
    case ComplimentType::Super: return "Super!";
    case ComplimentType::Yummy: return "Yummy!";
    case ComplimentType::ExtraSpin: return "Extra spin!";
  }
  return "Good!";
}

const std::string& ComplimentText::SpriteFor(ComplimentType type) const {
  switch (type) {
    case ComplimentType::Good: return goodSprite;
    case ComplimentType::Super: return superSprite;
    case ComplimentType::Yummy: return yummySprite;
    case ComplimentType::ExtraSpin: return extraSpinSprite;
  }
  return goodSprite;
}

void ComplimentText::SetComplimentType(ComplimentType type) {
  const std::string& sprite = SpriteFor(type);
  const bool useSprite = !sprite.empty() && engine::Textures::Exists(sprite);
  // Both parts are written on every call, so an object reused from the pool does not keep the
  // picture or words of its last compliment.
  if (engine::SpriteRenderer* image = complimentImage.Get()) {
    image->sprite = useSprite ? sprite : std::string();
    // Native size: the art's own aspect, one world unit per 128 art units.
    const engine::Vec2 natural = useSprite ? engine::Textures::NaturalSize(sprite) : engine::Vec2{};
    image->size = natural / 128.0f;
    image->SetEnabled(useSprite);
  }
  if (engine::WorldText* label = complimentLabel.Get()) {
    label->text = useSprite ? std::string() : std::string(Words(type));
    // Warmer colours for the bigger praise.
    static constexpr engine::Color kColors[] = {engine::Color::FromHex(0xFFE04A), engine::Color::FromHex(0xFF9820),
                                                engine::Color::FromHex(0xFF5A9A), engine::Color::FromHex(0x6FE3FF)};
    // The mask keeps the index within the four entries: 2 picks the third colour, and a 5 would
    // wrap to the second.
    label->color = kColors[static_cast<int>(type) & 3];
  }
  PlayUi::PlaySound("ComplimentText");
}

}  // namespace Tessel::Game::UI
