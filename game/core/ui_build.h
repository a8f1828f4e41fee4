// Small builders the popup and screen templates share: boxes placed by their
// centre relative to the parent's centre (canvas units, y up), art and labels.
#pragma once

#include <string>

#include "engine/core/math.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace Tessel::Core::UiBuild {

engine::RectTransform* Place(engine::SceneObject* parent, std::string name, engine::Vec2 centre, engine::Vec2 size);
engine::Image* AddImage(engine::SceneObject* parent, std::string name, std::string sprite, engine::Vec2 centre,
                        engine::Vec2 size);
engine::Text* AddLabel(engine::SceneObject* parent, std::string name, std::string text, engine::Vec2 centre,
                       engine::Vec2 size, float fontSize, engine::Color color, bool bold = true);
// White bold writing with an outline, for plates, ribbons and the top bar.
engine::Text* AddPlateLabel(engine::SceneObject* parent, std::string name, std::string text, engine::Vec2 centre,
                            engine::Vec2 size, float fontSize, engine::Color outline);

}  // namespace Tessel::Core::UiBuild
