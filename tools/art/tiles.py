"""Board pieces: candies (one silhouette per colour), specials, layers, blocks."""

import math
import random

from svgkit import (Svg, path, circle, ellipse, rect, group, scale_about, polar,
                    rounded_poly, star_d, regular_points, circle_d, rrect_d, smooth_closed, spiral_d)
from svgkit import ellipse_poly, rect_poly, segment_poly
from style import (PALETTE, COLORS, CHOCOLATE, SILVER, PINK, RAINBOW, OUTLINE, Clip, glossy,
                   body_fill, gloss_fill, new_tile, shade, tint)

C = 64  # tile centre

# ---------------------------------------------------------------- silhouettes
# Each colour has its own outline so colour is never the only cue:
# blue drop, green rounded square, orange ball, purple hexagon, red heart, yellow star.

def shape_d(color):
    if color == "blue":      # drop, point up
        return ("M64 9C57 22 24 52 24 80C24 103 42 119 64 119C86 119 104 103 104 80"
                "C104 52 71 22 64 9Z")
    if color == "green":     # rounded square gem
        return rrect_d(15, 15, 98, 98, 24)
    if color == "orange":    # ball
        return circle_d(64, 64, 51)
    if color == "purple":    # pointy-top hexagon
        return rounded_poly(regular_points(64, 64, 57, 6), 11)
    if color == "red":       # heart
        return ("M64 116C50 104 12 82 12 48C12 29 26 15 43 15C53 15 60 20 64 28"
                "C68 20 75 15 85 15C102 15 116 29 116 48C116 82 78 104 64 116Z")
    if color == "yellow":    # chubby star
        return star_d(64, 68, 60, 30, 5, tip=11, inner=5)
    raise ValueError(color)


# gloss ellipse (cx, cy, rx, ry, angle) and sparkle dot per silhouette
GLOSS = {
    "blue":   ((52, 62, 16, 26, 28), (48, 98, 4)),
    "green":  ((46, 38, 30, 15, -20), (95, 92, 4.5)),
    "orange": ((48, 38, 28, 16, -28), (92, 86, 4.5)),
    "purple": ((48, 40, 26, 15, -30), (90, 88, 4)),
    "red":    ((40, 38, 19, 12, -35), (94, 46, 4)),
    "yellow": ((52, 50, 17, 10, -30), (76, 84, 3.5)),
}


def segments(pairs, width, **attrs):
    return [Clip(segment_poly(a, b, width), **attrs) for a, b in pairs]


def facets(svg, color):
    """Shape-specific inner detail, drawn under the gloss."""
    light, base, dark, line = PALETTE[color]
    if color == "green":
        return [path(rrect_d(36, 36, 56, 56, 12), fill=light, opacity=0.35)] + segments(
            [((15, 15), (37, 37)), ((113, 15), (91, 37)), ((15, 113), (37, 91)), ((113, 113), (91, 91))],
            3, fill=light, opacity=0.5)
    if color == "purple":
        inner = regular_points(64, 64, 32, 6)
        outer = regular_points(64, 64, 60, 6)
        return [path(rounded_poly(inner, 4), fill=light, opacity=0.35)] + segments(
            list(zip(inner, outer)), 3, fill=light, opacity=0.45)
    if color == "orange":
        return [circle(64, 64, 34, fill="none", stroke=light, stroke_width=4, opacity=0.35),
                Clip(ellipse_poly(64, 104, 34, 12), fill=dark, opacity=0.25)]
    if color == "yellow":
        return [path(star_d(64, 70, 31, 15, 5, tip=4, inner=2), fill=light, opacity=0.45)]
    if color == "red":
        return [Clip(ellipse_poly(80, 88, 20, 12, -35), fill=dark, opacity=0.25)]
    if color == "blue":
        return [Clip(ellipse_poly(80, 98, 15, 10, -30), fill=dark, opacity=0.25)]
    return []


def candy_group(svg, color, extra=(), scale=1.0, shadow=True):
    d = shape_d(color)
    g, s = GLOSS[color]
    details = facets(svg, color) + list(extra)
    body = glossy(svg, d, PALETTE[color], details=details, gloss=g, sparkle=s, shadow=shadow)
    if scale != 1.0:
        return group(body, transform=scale_about(C, C, scale))
    return body


def candy(color):
    svg = new_tile()
    svg.add(candy_group(svg, color))
    return svg


def stripes(svg, color, vertical):
    light, base, dark, line = PALETTE[color]
    items = []
    ang = 90 if vertical else 0
    for k in (-1, 0, 1):
        y = 66 + k * 26
        if vertical:
            y = 64 + k * 26
        items.append(Clip(rect_poly(-20, y - 8, 168, 16, ang, 64, 64), fill=line, opacity=0.4))
        items.append(Clip(rect_poly(-20, y - 5.5, 168, 11, ang, 64, 64), fill="#ffffff"))
    return items


def striped(color, vertical):
    svg = new_tile()
    svg.add(candy_group(svg, color, extra=stripes(svg, color, vertical)))
    return svg


def wrapped(color):
    svg = new_tile()
    light, base, dark, line = PALETTE[color]
    end_fill = svg.linear([(0, tint(light, 0.3)), (0.5, base), (1, dark)], 0, 0, 0, 1)
    # twisted ends: pleated fans left and right, behind the body
    left = "M42 64L4 26Q-2 46 7 52Q-1 64 7 76Q-2 82 4 102Z"
    right = "M86 64L124 26Q130 46 121 52Q129 64 121 76Q130 82 124 102Z"
    pleats = ("M42 64L9 50M42 64L9 78M86 64L119 50M86 64L119 78")
    svg.add(path(left, fill="#000", opacity=0.2, transform="translate(0 5)"),
            path(right, fill="#000", opacity=0.2, transform="translate(0 5)"))
    for d in (left, right):
        svg.add(path(d, fill=end_fill, stroke=line, stroke_width=4, stroke_linejoin="round"))
    svg.add(path(pleats, stroke=line, stroke_width=2.5, opacity=0.6, fill="none", stroke_linecap="round"),
            path("M38 60L12 34M90 60L116 34", stroke="#ffffff", stroke_width=3, opacity=0.7,
                 stroke_linecap="round"))
    # the candy itself, a bit smaller, inside a shiny film tinted with its colour
    film = svg.radial([(0, light, 0.15), (0.7, light, 0.3), (1, "#ffffff", 0.6)], r=0.5)
    svg.add(circle(64, 68, 46, fill="#000", opacity=0.18),
            circle(64, 64, 46, fill=film))
    svg.add(candy_group(svg, color, scale=0.68, shadow=False))
    svg.add(circle(64, 64, 46, fill="none", stroke=line, stroke_width=4),
            circle(64, 64, 42, fill="none", stroke="#ffffff", stroke_width=2.5, opacity=0.85),
            path("M34 46Q42 28 62 23", stroke="#ffffff", stroke_width=5, stroke_linecap="round",
                 fill="none", opacity=0.9),
            circle(92, 86, 3, fill="#ffffff"))
    return svg


def sprinkles(seed, cx, cy, radius, count, length=9, width=5.5, colors=RAINBOW[:7]):
    rnd = random.Random(seed)
    placed = []
    out = []
    tries = 0
    while len(placed) < count and tries < 4000:
        tries += 1
        r = radius * math.sqrt(rnd.random())
        a = rnd.random() * 360
        x, y = polar(cx, cy, r, a)
        if any(math.dist((x, y), p) < length + 2 for p in placed):
            continue
        placed.append((x, y))
        ang = rnd.random() * 180
        dx, dy = polar(0, 0, length / 2, ang)
        col = colors[len(placed) % len(colors)]
        out.append(path(f"M{x - dx:.1f} {y - dy:.1f}L{x + dx:.1f} {y + dy:.1f}", stroke=col,
                        stroke_width=width, stroke_linecap="round"))
    return out


def color_bomb_body(svg, cx=64, cy=64, r=50, seed=7):
    d = circle_d(cx, cy, r)
    k = r / 50
    sp = sprinkles(seed, cx, cy, r * 0.8, 22, length=9 * k, width=5.5 * k)
    return glossy(svg, d, CHOCOLATE, details=sp,
                  gloss=(cx - 16 * k, cy - 24 * k, 26 * k, 13 * k, -25),
                  sparkle=(cx + 28 * k, cy + 22 * k, 4 * k))


def color_bomb():
    svg = new_tile()
    svg.add(color_bomb_body(svg))
    return svg


# ---------------------------------------------------------------- element layers
# Layers cover the whole cell and stay see-through in the middle so the candy
# under or over them keeps its colour and shape.

def honey():
    svg = new_tile()
    edge = svg.radial([(0, "#ffc933", 0.15), (0.6, "#ffb300", 0.3), (1, "#e08600", 0.85)], r=0.72)
    svg.add(path(rrect_d(2, 2, 124, 124, 16), fill=edge))
    # honeycomb corners
    comb = ""
    for (x, y) in ((18, 20), (110, 108), (106, 22), (20, 106)):
        comb += path(rounded_poly(regular_points(x, y, 10, 6, start=0), 2), fill="none",
                     stroke="#fff1a0", stroke_width=2.5, opacity=0.7)
    svg.add(comb)
    drip = ("M4 16Q4 4 16 4H112Q124 4 124 16V26Q118 34 112 28Q106 22 100 30V44Q100 52 93 52"
            "Q86 52 86 44V30Q80 22 72 28Q64 36 56 28Q50 22 44 30V38Q44 46 37 46Q30 46 30 38"
            "V30Q22 24 16 32Q8 38 4 28Z")
    dfill = svg.linear([(0, "#ffe066"), (1, "#f29b00")], 0, 0, 0, 1)
    svg.add(path(drip, fill=dfill, opacity=0.92, stroke="#c06d00", stroke_width=2.5, stroke_linejoin="round"),
            path("M14 12H60", stroke="#fffbe0", stroke_width=4, stroke_linecap="round", opacity=0.9),
            circle(93, 44, 2.5, fill="#fffbe0"), circle(37, 38, 2.5, fill="#fffbe0"),
            path(rrect_d(3, 3, 122, 122, 15), fill="none", stroke="#c06d00", stroke_width=3, opacity=0.9))
    return svg


def ice():
    svg = new_tile()
    fill = svg.linear([(0, "#e8fbff", 0.5), (0.5, "#c4efff", 0.18), (1, "#8fd6f5", 0.4)], 0, 0, 1, 1)
    svg.add(path(rrect_d(2, 2, 124, 124, 12), fill=fill),
            path(rrect_d(7, 7, 114, 114, 9), fill="none", stroke="#ffffff", stroke_width=5, opacity=0.85),
            path(rrect_d(2, 2, 124, 124, 12), fill="none", stroke="#4aa8d8", stroke_width=3),
            # shine streaks
            path("M18 46L46 18M18 64L64 18", stroke="#ffffff", stroke_width=6, stroke_linecap="round", opacity=0.7),
            path("M82 110L110 82", stroke="#ffffff", stroke_width=5, stroke_linecap="round", opacity=0.6),
            # cracks near the corners
            path("M124 40L104 48L98 62M104 48L96 42M6 92L22 86L30 96", stroke="#ffffff",
                 stroke_width=2.5, fill="none", stroke_linejoin="round", opacity=0.95))
    return svg


def syrup(layers):
    svg = new_tile()
    op = 0.28 if layers == 1 else 0.42
    base = svg.radial([(0, "#ff7ab8", op * 0.6), (0.7, "#ff4f9a", op), (1, "#d61f6e", op + 0.35)], r=0.72)
    svg.add(path(rrect_d(2, 2, 124, 124, 18), fill=base))
    goo = svg.linear([(0, "#ff9cc9"), (1, "#e0307f")], 0, 0, 0, 1)
    top = ("M4 20Q4 4 20 4H108Q124 4 124 20V30Q116 40 108 32Q100 26 94 34V40Q94 48 86 48Q78 48 78 40"
           "V34Q70 26 60 32Q52 38 46 30Q38 24 32 32V46Q32 54 24 54Q16 54 16 46V34Q10 30 4 36Z")
    bottom = ("M4 108Q4 124 20 124H108Q124 124 124 108V100Q116 94 108 100Q98 106 88 98Q78 92 68 100"
              "Q58 106 48 98Q38 92 28 100Q16 108 4 98Z")
    svg.add(path(top, fill=goo, opacity=0.9, stroke="#a3125a", stroke_width=2.5, stroke_linejoin="round"))
    if layers == 2:
        svg.add(path(bottom, fill=goo, opacity=0.9, stroke="#a3125a", stroke_width=2.5, stroke_linejoin="round"),
                path(rrect_d(10, 10, 108, 108, 12), fill="none", stroke="#ffffff", stroke_width=3,
                     opacity=0.55, stroke_dasharray="10 8"))
    svg.add(path("M14 12H58", stroke="#ffe3f0", stroke_width=4, stroke_linecap="round", opacity=0.95),
            circle(24, 46, 2.5, fill="#ffe3f0"), circle(86, 40, 2.5, fill="#ffe3f0"),
            path(rrect_d(3, 3, 122, 122, 17), fill="none", stroke="#a3125a",
                 stroke_width=3 if layers == 1 else 5, opacity=0.9))
    return svg


# ---------------------------------------------------------------- blocks

def marshmallow():
    svg = new_tile()
    d = smooth_closed([(64, 12), (98, 14), (116, 30), (117, 64), (116, 98), (98, 115), (64, 117),
                       (30, 115), (12, 98), (11, 64), (12, 30), (30, 14)], 1.0)
    mat = ("#ffffff", "#fff2f7", "#f6bfd6", "#c96e98")
    swirl = path(spiral_d(64, 66, 38, turns=2.2, r_start=3, start=200),
                 fill="none", stroke="#ffb3d1", stroke_width=8, stroke_linecap="round", opacity=0.85)
    svg.add(glossy(svg, d, mat, details=[swirl], gloss=(46, 34, 28, 13, -20), sparkle=(96, 92, 4)))
    return svg


def chocolate():
    svg = new_tile()
    svg.add(path(rrect_d(8, 10, 112, 112, 16), fill="#000", opacity=0.25))
    svg.add(path(rrect_d(8, 6, 112, 112, 16), fill=CHOCOLATE[2], stroke=CHOCOLATE[3], stroke_width=OUTLINE))
    top = svg.linear([(0, CHOCOLATE[0]), (1, CHOCOLATE[1])], 0, 0, 1, 1)
    for (x, y) in ((16, 14), (66, 14), (16, 64), (66, 64)):
        svg.add(path(rrect_d(x, y, 46, 46, 9), fill=CHOCOLATE[2]),
                path(rrect_d(x + 4, y + 4, 38, 36, 7), fill=top),
                path(f"M{x + 10} {y + 9}H{x + 30}", stroke="#d9a27a", stroke_width=3.5,
                     stroke_linecap="round", opacity=0.8))
    return svg


def unbreakable():
    svg = new_tile()
    d = rrect_d(8, 8, 112, 112, 18)
    diag = [((8, 8), (120, 120)), ((120, 8), (8, 120))]
    plate = segments(diag, 14, fill=SILVER[2], opacity=0.5) + segments(diag, 4, fill=SILVER[0], opacity=0.6) + [
             path(rrect_d(20, 20, 88, 88, 10), fill="none", stroke=SILVER[3], stroke_width=3, opacity=0.4)]
    svg.add(glossy(svg, d, SILVER, details=plate, gloss=(44, 30, 30, 12, -15), outline=5))
    for (x, y) in ((22, 22), (106, 22), (22, 106), (106, 106), (64, 64)):
        bolt = svg.radial([(0, "#ffffff"), (0.6, "#b8c3d1"), (1, "#5b6778")], fx=0.35, fy=0.3)
        svg.add(circle(x, y + 1.5, 7.5, fill="#000", opacity=0.25), circle(x, y, 7.5, fill=bolt,
                stroke=SILVER[3], stroke_width=2.5),
                path(f"M{x - 4} {y}H{x + 4}", stroke=SILVER[3], stroke_width=2.5, stroke_linecap="round"))
    return svg


def cherry():
    svg = new_tile()
    mat = ("#ff9aa4", "#e8142f", "#9c0618", "#5f0210")
    stems = "M44 78Q50 40 76 16M86 80Q84 46 76 16"
    svg.add(path(stems, fill="none", stroke="#2f6b16", stroke_width=8, stroke_linecap="round"),
            path(stems, fill="none", stroke="#6cc43c", stroke_width=4, stroke_linecap="round"))
    leaf = "M76 18Q92 2 114 12Q104 32 76 18Z"
    svg.add(path(leaf, fill="#4fbf3a", stroke="#21601a", stroke_width=3.5, stroke_linejoin="round"),
            path("M78 18Q94 12 110 13", fill="none", stroke="#a8ee7a", stroke_width=2.5, stroke_linecap="round"))
    for (cx, cy, r) in ((42, 88, 28), (88, 90, 26)):
        svg.add(glossy(svg, circle_d(cx, cy, r), mat, gloss=(cx - 9, cy - 10, 11, 7, -30),
                       sparkle=(cx + 12, cy + 10, 2.8)))
    return svg


def watermelon():
    svg = new_tile()
    # a wedge slice, point down
    rind = "M8 30Q64 46 120 30L64 120Z"
    svg.add(path(rind, fill="#000", opacity=0.22, transform="translate(0 5)"))
    svg.add(path("M6 26Q64 46 122 26L64 122Z", fill="#2f9e3a", stroke="#145b1c", stroke_width=OUTLINE,
                 stroke_linejoin="round"))
    svg.add(path("M14 32Q64 50 114 32L64 112Z", fill="#eaffd8"))
    flesh = svg.radial([(0, "#ff8a96"), (0.6, "#ff3d55"), (1, "#d81b3c")], cx=0.5, cy=0.2, r=0.9)
    svg.add(path("M18 36Q64 54 110 36L64 106Z", fill=flesh))
    for (x, y, a) in ((46, 56, 20), (64, 60, 0), (82, 56, -20), (56, 76, 10), (72, 76, -10), (64, 92, 0)):
        svg.add(ellipse(x, y, 3.2, 5.5, fill="#2a1208", transform=f"rotate({a} {x} {y})"),
                circle(x - 1, y - 2, 1.2, fill="#ffffff", opacity=0.7))
    svg.add(path("M24 42Q40 52 56 54", fill="none", stroke="#ffffff", stroke_width=4,
                 stroke_linecap="round", opacity=0.7))
    return svg


# ---------------------------------------------------------------- board cells

def cell(light):
    svg = new_tile()
    col = "#f0f5ff" if light else "#c9d6f2"
    svg.add(rect(0, 0, 128, 128, fill=col, opacity=0.9),
            path("M2 126V2H126", fill="none", stroke="#ffffff", stroke_width=3, opacity=0.55),
            path("M2 126H126V2", fill="none", stroke="#8d9fc9", stroke_width=3, opacity=0.35))
    return svg


def build(out):
    for c in COLORS:
        out(f"tiles/candy_{c}.svg", candy(c))
        out(f"tiles/striped_h_{c}.svg", striped(c, False))
        out(f"tiles/striped_v_{c}.svg", striped(c, True))
        out(f"tiles/wrapped_{c}.svg", wrapped(c))
    out("tiles/color_bomb.svg", color_bomb())
    out("tiles/honey.svg", honey())
    out("tiles/ice.svg", ice())
    out("tiles/syrup1.svg", syrup(1))
    out("tiles/syrup2.svg", syrup(2))
    out("tiles/marshmallow.svg", marshmallow())
    out("tiles/chocolate.svg", chocolate())
    out("tiles/unbreakable.svg", unbreakable())
    out("tiles/cherry.svg", cherry())
    out("tiles/watermelon.svg", watermelon())
    out("board/cell_light.svg", cell(True))
    out("board/cell_dark.svg", cell(False))
