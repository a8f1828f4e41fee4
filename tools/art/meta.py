"""Meta-game pieces of the home screen and the map: the avatar's pin, speech
bubbles, the daily bonus day plates, coin piles for the prizes, the bars' plate
and plus buttons, and the shine behind the current level and the labels."""

from svgkit import Svg, path, circle, ellipse, group, rrect_d, polar
from style import PALETTE, GOLD, glossy, gloss_fill, shade
from ui import plate, round_plate, coin, stroke_glyph


def avatar_pin():
    # a round frame with a pointer at the bottom; the face is drawn by the game
    svg = Svg(150, 170)
    d = ("M75 164C70 150 58 140 46 132C22 122 8 100 8 75C8 38 38 8 75 8C112 8 142 38 142 75"
         "C142 100 128 122 104 132C92 140 80 150 75 164Z")
    svg.add(glossy(svg, d, PALETTE["red"], gloss=(52, 30, 44, 18, -25)))
    svg.add(circle(75, 75, 58, fill="#fff4fa", stroke=PALETTE["red"][3], stroke_width=4))
    return svg


def bubble():
    svg = Svg(640, 260)
    d = rrect_d(10, 8, 620, 236, 60)
    svg.add(path(d, fill="#000", opacity=0.18, transform="translate(0 8)"),
            path(d, fill="#fffdf8", stroke="#c77aa4", stroke_width=6),
            path(rrect_d(40, 22, 560, 40, 20), fill="#ffffff", opacity=0.8))
    return svg


def bubble_pin():
    svg = Svg(90, 80)
    svg.add(path("M8 4L82 4L45 74Z", fill="#000", opacity=0.15, transform="translate(0 5)"),
            path("M6 0L84 0L45 72Z", fill="#fffdf8", stroke="#c77aa4", stroke_width=6, stroke_linejoin="round"),
            path("M3 0H87", stroke="#fffdf8", stroke_width=8))
    return svg


def day_plate(active):
    svg = Svg(250, 260)
    mat = GOLD if active else ("#f4eefc", "#d9cdee", "#b4a3d2", "#7d6aa6")
    svg.add(*plate(svg, 6, 4, 238, 250, 34, mat, lip=10))
    return svg


def coin_pile(n):
    # n coins: a growing heap, drawn as tilted coins stacked from the back
    size = 160
    svg = Svg(size, size)
    c = coin(64).text()
    body = c[c.index(">", c.index("<svg")) + 1:c.rindex("</svg>")]
    spots = [(48, 48), (22, 70), (74, 70), (48, 86), (8, 92), (88, 92)][:n]
    if n == 1:
        spots = [(32, 40)]
    scale = 1.5 if n == 1 else 1.1
    # gradients are local ids: give each copy its own prefix
    for i, (x, y) in enumerate(sorted(spots, key=lambda p: p[1])):
        copy = body.replace('id="', f'id="c{i}').replace("url(#", f"url(#c{i}")
        svg.add(group([copy], transform=f"translate({x} {y}) scale({scale})"))
    return svg


def bar_plate():
    svg = Svg(330, 104)
    d = rrect_d(6, 10, 318, 86, 43)
    svg.add(path(d, fill="#2b0f4d", opacity=0.55, stroke="#ffffff", stroke_width=4, stroke_opacity=0.6))
    return svg


def bar_plus(enabled):
    svg = Svg(88, 88)
    mat = PALETTE["green"] if enabled else ("#e6e3ee", "#aca6bf", "#7a7391", "#4a4460")
    svg.add(*round_plate(svg, 44, 40, 38, mat, lip=5))
    svg.add(stroke_glyph("M44 22V58M26 40H62", width=12))
    return svg


def shine_rays_path():
    rays = []
    for k in range(12):
        a0 = k * 30
        p1 = polar(128, 128, 124, a0 - 6)
        p2 = polar(128, 128, 124, a0 + 6)
        rays.append(f"M128 128L{p1[0]:.1f} {p1[1]:.1f}L{p2[0]:.1f} {p2[1]:.1f}Z")
    return path("".join(rays), fill="#fff3a0", opacity=0.45)


def shine_glow_disc(svg):
    glow = svg.radial([(0, "#fff7b0", 0.95), (0.45, "#ffe066", 0.55), (1, "#ffd21c", 0)])
    return circle(128, 128, 120, fill=glow)


def shine():
    svg = Svg(256, 256)
    glow = shine_glow_disc(svg)
    svg.add(shine_rays_path(), glow)
    return svg


# The shine in its two layers, for the level map's current level: the rays turn
# (twelve of them, so a thirtieth of a turn looks the same) and the glow over them
# breathes.
def shine_rays():
    svg = Svg(256, 256)
    svg.add(shine_rays_path())
    return svg


def shine_glow():
    svg = Svg(256, 256)
    svg.add(shine_glow_disc(svg))
    return svg


def label_glow():
    svg = Svg(700, 300)
    glow = svg.radial([(0, "#fff7b0", 0.95), (0.5, "#ffe066", 0.6), (1, "#ffd21c", 0)])
    svg.add(ellipse(350, 150, 340, 140, fill=glow))
    return svg


def build(out):
    out("map/avatar_pin.svg", avatar_pin())
    out("map/bubble.svg", bubble())
    out("map/bubble_pin.svg", bubble_pin())
    out("map/day_active.svg", day_plate(True))
    out("map/day_inactive.svg", day_plate(False))
    for n in range(1, 7):
        out(f"map/coins_{n}.svg", coin_pile(n))
    out("map/bar_plate.svg", bar_plate())
    out("map/bar_plus.svg", bar_plus(True))
    out("map/bar_plus_off.svg", bar_plus(False))
    out("map/shine.svg", shine())
    out("map/shine_rays.svg", shine_rays())
    out("map/shine_glow.svg", shine_glow())
    out("map/label_glow.svg", label_glow())
