// Rasterises an SVG through SDL2_image, the loader the game uses, into a PNG.
// Build: cc sdl_render.c -o sdl_render $(pkg-config --cflags --libs SDL2_image sdl2)
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <stdio.h>
#include <stdlib.h>
int main(int argc, char **argv) {
  if (argc < 4) { fprintf(stderr, "usage: in.svg w out.png [h]\n"); return 2; }
  int w = atoi(argv[2]); int h = argc > 4 ? atoi(argv[4]) : 0;
  SDL_RWops *rw = SDL_RWFromFile(argv[1], "rb");
  if (!rw) { fprintf(stderr, "%s\n", SDL_GetError()); return 1; }
  SDL_Surface *s = IMG_LoadSizedSVG_RW(rw, w, h);
  if (!s) { fprintf(stderr, "load %s: %s\n", argv[1], IMG_GetError()); return 1; }
  if (IMG_SavePNG(s, argv[3]) != 0) { fprintf(stderr, "save: %s\n", IMG_GetError()); return 1; }
  SDL_FreeSurface(s); SDL_RWclose(rw);
  return 0;
}
