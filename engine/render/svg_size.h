// The natural size of SVG art, read from the <svg> tag's width, height and
// viewBox without a full XML parse (the start-up reads it for every piece of art).
#pragma once

#include <string_view>

#include "engine/core/math.h"

namespace engine::svg {

// The length attribute `name` ("width", "height") of an <svg> tag's attribute
// text, in pixels: "128", "128px", "96pt", "2in" and the like. 0 when absent,
// empty, not a positive number, or relative (%, em), which leaves the size to
// the view box.
[[nodiscard]] float Length(std::string_view attributes, std::string_view name);

// The size of a document from the start of its text: width and height, or the
// view box's size, or one given side with the view box's aspect. {0, 0} when it
// has neither.
[[nodiscard]] Vec2 Size(std::string_view text);

}  // namespace engine::svg
