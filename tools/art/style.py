"""The shared look: palette, outline width, highlight and drop shadow.

Every piece is drawn as: soft drop shadow, body with a radial gradient lit from
the upper left, details, a white gloss clipped to the body, then the outline on
top in a dark shade of the body colour.
"""

from svgkit import Svg, path, ellipse, circle, group, scale_about, mix, clipped_d, ellipse_poly

OUTLINE = 4          # outline width on a 128 unit tile
SHADOW_DY = 5        # drop shadow offset on a 128 unit tile
SHADOW_OPACITY = 0.22

# light, base, dark, outline for every candy colour
PALETTE = {
    "blue":   ("#9fdcff", "#2f8cff", "#1552c9", "#0c3786"),
    "green":  ("#b4f78c", "#34c84a", "#148a36", "#0a5a22"),
    "orange": ("#ffd98a", "#ff9820", "#e2600a", "#9a3e05"),
    "purple": ("#e7b5ff", "#a550f5", "#6a22c2", "#43118a"),
    "red":    ("#ffa3ad", "#ff3a4f", "#c9122f", "#85091d"),
    "yellow": ("#fff6a8", "#ffd21c", "#f09c00", "#9c6300"),
}
COLORS = ["blue", "green", "orange", "purple", "red", "yellow"]

# other materials: light, base, dark, outline
GOLD = ("#fff3a0", "#ffc72c", "#e08c00", "#8f5600")
SILVER = ("#ffffff", "#cfd8e3", "#8795a8", "#3f4b5c")
CHOCOLATE = ("#a8663a", "#6b3a1c", "#3d1e0b", "#241004")
PINK = ("#ffd0e6", "#ff6fae", "#d83a83", "#8c1a50")
CREAM = ("#fffdf6", "#fff1d6", "#f4d2a4", "#b07a40")
WHITE_ICON = "#ffffff"
ICON_SHADE = "#1b2a4a"

RAINBOW = ["#ff3a4f", "#ff9820", "#ffd21c", "#34c84a", "#2f8cff", "#a550f5", "#ff6fae", "#ffffff"]


def body_fill(svg, mat, fx=0.36, fy=0.3):
    light, base, dark, _ = mat
    return svg.radial([(0, light), (0.45, base), (1, dark)], cx=fx + 0.04, cy=fy + 0.04, r=0.74)


def gloss_fill(svg, strength=0.85):
    return svg.linear([(0, "#ffffff", strength), (1, "#ffffff", 0)], 0, 0, 0, 1)


class Clip:
    """A detail cut to the body it is drawn on: a convex polygon plus attributes."""

    def __init__(self, poly, **attrs):
        self.poly = poly
        self.attrs = attrs


def glossy(svg, d, mat, *, outline=OUTLINE, shadow=True, details=(), gloss=None,
           sparkle=None, fill=None, dy=SHADOW_DY, transform=None, outline_color=None):
    """The standard glossy body of a closed path d.

    details are drawn over the body, under the gloss: markup that already lies
    inside, or Clip objects cut to the body. gloss is an (cx, cy, rx, ry, angle)
    ellipse cut to the body, sparkle a (cx, cy, r) dot."""
    items = []
    if shadow:
        items.append(path(d, fill="#000000", opacity=SHADOW_OPACITY, transform=f"translate(0 {dy})"))
    items.append(path(d, fill=fill or body_fill(svg, mat)))
    for det in details:
        if isinstance(det, Clip):
            cut = clipped_d(d, det.poly)
            if cut:
                items.append(path(cut, **det.attrs))
        else:
            items.append(det)
    if gloss:
        cx, cy, rx, ry, ang = gloss
        cut = clipped_d(d, ellipse_poly(cx, cy, rx, ry, ang))
        if cut:
            items.append(path(cut, fill=gloss_fill(svg)))
    if sparkle:
        sx, sy, sr = sparkle
        items.append(circle(sx, sy, sr, fill="#ffffff", opacity=0.95))
    if outline:
        items.append(path(d, fill="none", stroke=outline_color or mat[3], stroke_width=outline,
                          stroke_linejoin="round"))
    return group(items, transform=transform) if transform else "".join(items)


def icon_glyph(d, *, fill=WHITE_ICON, shade=ICON_SHADE, width=10, extra=""):
    """A white glyph with a soft dark rim, readable on any coloured button."""
    return (path(d, fill=shade, stroke=shade, stroke_width=width, stroke_linejoin="round",
                 stroke_linecap="round", opacity=0.35, transform="translate(0 3)") +
            path(d, fill="none", stroke=shade, stroke_width=width, stroke_linejoin="round",
                 stroke_linecap="round", opacity=0.55) +
            path(d, fill=fill) + extra)


def stroke_glyph(d, *, color=WHITE_ICON, shade=ICON_SHADE, width=14, rim=6):
    """A glyph made of thick round strokes (ticks, crosses, arrows)."""
    return (path(d, fill="none", stroke=shade, stroke_width=width + rim, stroke_linecap="round",
                 stroke_linejoin="round", opacity=0.35, transform="translate(0 3)") +
            path(d, fill="none", stroke=shade, stroke_width=width + rim, stroke_linecap="round",
                 stroke_linejoin="round", opacity=0.6) +
            path(d, fill="none", stroke=color, stroke_width=width, stroke_linecap="round",
                 stroke_linejoin="round"))


def shade(c, t):
    return mix(c, "#000000", t)


def tint(c, t):
    return mix(c, "#ffffff", t)


def new_tile():
    return Svg(128, 128)
