#!/bin/sh
# Renders SVGs to a labelled contact sheet for eyeballing the art.
#   tools/art/contact_sheet.sh OUT.png SIZE FILE.svg...
# RENDER=sdl draws through SDL2_image (what the game shows) instead of librsvg;
# RENDER=both puts the two side by side (librsvg left, SDL2_image right).
# Needs rsvg-convert (librsvg2-bin), montage (imagemagick) and, for sdl, a C
# compiler with libsdl2-image-dev. Dev tools only.
set -eu
out=$1; size=$2; shift 2
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mode=${RENDER:-rsvg}
if [ "$mode" != rsvg ]; then
  cc "$here/sdl_render.c" -o "$tmp/sdl_render" $(pkg-config --cflags --libs SDL2_image sdl2)
fi
i=0
for f in "$@"; do
  i=$((i + 1))
  name=$(basename "$f" .svg)
  base="$tmp/$(printf %03d $i)"
  case $mode in
    rsvg) rsvg-convert -w "$size" -h "$size" --keep-aspect-ratio "$f" -o "${base}_$name.png" ;;
    sdl) "$tmp/sdl_render" "$f" "$size" "${base}_$name.png" ;;
    both)
      rsvg-convert -w "$size" -h "$size" --keep-aspect-ratio "$f" -o "${base}a_$name.png"
      "$tmp/sdl_render" "$f" "$size" "${base}b_${name}_sdl.png" ;;
  esac
done
bg=${SHEET_BG:-#7d5fb2}
montage "$tmp"/*.png -background "$bg" -fill white -pointsize 11 -set label '%t' \
  -geometry "${size}x${size}+6+6" -tile "${SHEET_COLS:-8}x" "$out"
echo "$out"
