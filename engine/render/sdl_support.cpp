/*
 * Starts SDL_image and SDL_ttf on first use, each through a function-local static whose
 * initialiser runs once, so later calls return the stored result.
 */
#include "engine/render/sdl_support.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <string>

#include "engine/core/log.h"

namespace engine::render_detail {

bool EnsureImage() {
  static const bool ok = [] {
    if ((IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) == 0) {
      LogWarning(std::string("SDL_image has no PNG support: ") + IMG_GetError());
    }
    return true;  // SVG is built into SDL_image and needs no start-up
  }();
  return ok;
}

bool EnsureTtf() {
  static const bool ok = [] {
    // A failed start is stored too, so TTF_Init is not tried again.
    if (TTF_WasInit() == 0 && TTF_Init() != 0) {
      LogError(std::string("SDL_ttf could not start: ") + TTF_GetError());
      return false;
    }
    return true;
  }();
  return ok;
}

}  // namespace engine::render_detail
