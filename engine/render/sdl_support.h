// Lazy start-up of the SDL helper libraries the renderer uses (private to render/).
#pragma once

namespace engine::render_detail {

// SDL2_image (PNG; SVG needs no start-up). True when usable.
bool EnsureImage();
// SDL2_ttf. True when usable; a failure is logged once.
bool EnsureTtf();

}  // namespace engine::render_detail
