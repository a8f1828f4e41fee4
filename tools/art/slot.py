"""Slot machine pieces. The frame is 800 x 480 with four see-through reel
windows; window i sits at x = 40 + 185 i, y = 45, 165 x 390 (three rows of 130)."""

from svgkit import (Svg, path, circle, ellipse, rect, group, polar, star_d, circle_d, rrect_d,
                    arc_d, rounded_poly)
from style import PALETTE, GOLD, glossy, gloss_fill, stroke_glyph, shade, tint
from ui import plate, round_plate

WIN_X = [40 + 185 * i for i in range(4)]
WIN_Y, WIN_W, WIN_H, WIN_R = 45, 165, 390, 18


def machine_frame():
    svg = Svg(800, 480)
    red = PALETTE["red"]
    holes = "".join(rrect_d(x, WIN_Y, WIN_W, WIN_H, WIN_R) for x in WIN_X)
    outer = rrect_d(6, 6, 788, 468, 44)
    body = svg.linear([(0, red[0]), (0.2, red[1]), (1, red[2])], 0, 0, 0, 1)
    trim = svg.linear([(0, GOLD[0]), (0.5, GOLD[1]), (1, GOLD[2])], 0, 0, 0, 1)
    svg.add(path(rrect_d(6, 14, 788, 468, 44), fill="#000", opacity=0.28))
    svg.add(path(outer + holes, fill=body, fill_rule="evenodd", stroke=red[3], stroke_width=6))
    svg.add(path(rrect_d(16, 16, 768, 448, 36), fill="none", stroke=trim, stroke_width=6))
    # window rims: dark bevel then gold
    for x in WIN_X:
        svg.add(path(rrect_d(x - 5, WIN_Y - 5, WIN_W + 10, WIN_H + 10, WIN_R + 5), fill="none",
                     stroke=GOLD[3], stroke_width=9),
                path(rrect_d(x - 5, WIN_Y - 5, WIN_W + 10, WIN_H + 10, WIN_R + 5), fill="none",
                     stroke=trim, stroke_width=5),
                path(rrect_d(x, WIN_Y, WIN_W, 28, WIN_R), fill="#000", opacity=0.25),
                path(rrect_d(x, WIN_Y + WIN_H - 24, WIN_W, 24, WIN_R), fill="#000", opacity=0.2))
    # bulbs along top and bottom
    bulb = svg.radial([(0, "#ffffff"), (0.5, "#fff3a0"), (1, "#ffb000")], fx=0.4, fy=0.35)
    for i in range(16):
        x = 40 + i * 48
        for y in (26, 454):
            svg.add(circle(x, y, 7.5, fill=bulb, stroke=GOLD[3], stroke_width=2))
    svg.add(path("M60 12H740", stroke="#ffffff", stroke_width=4, stroke_linecap="round", opacity=0.5))
    return svg


def reel_bg():
    svg = Svg(WIN_W, WIN_H)
    g = svg.linear([(0, "#9d93c2"), (0.12, "#e9e6f6"), (0.5, "#ffffff"), (0.88, "#e9e6f6"),
                    (1, "#9d93c2")], 0, 0, 0, 1)
    svg.add(rect(0, 0, WIN_W, WIN_H, fill=g),
            path(f"M8 130H{WIN_W - 8}M8 260H{WIN_W - 8}", stroke="#b8b0d8", stroke_width=2, opacity=0.8),
            rect(0, 0, 6, WIN_H, fill="#000", opacity=0.08),
            rect(WIN_W - 6, 0, 6, WIN_H, fill="#000", opacity=0.08))
    return svg


def line_marker():
    svg = Svg(64, 64)
    d = rounded_poly([(8, 10), (58, 32), (8, 54), (20, 32)], [5, 6, 5, 3])
    svg.add(glossy(svg, d, GOLD, dy=3, outline=3.5, gloss=(24, 24, 16, 6, 20)))
    return svg


def spin_button():
    svg = Svg(280, 140)
    svg.add(path(rrect_d(2, 2, 276, 134, 54), fill=GOLD[2], stroke=GOLD[3], stroke_width=4))
    svg.add(*plate(svg, 12, 10, 256, 118, 46, PALETTE["green"], lip=10))
    return svg


def lever():
    svg = Svg(96, 320)
    rod = svg.linear([(0, "#ffffff"), (0.5, "#c9d2de"), (1, "#6f7c90")], 0, 0, 1, 0)
    svg.add(path(rrect_d(22, 230, 52, 84, 14), fill="#000", opacity=0.25, transform="translate(0 4)"),
            path(rrect_d(22, 230, 52, 84, 14), fill=GOLD[1], stroke=GOLD[3], stroke_width=4),
            rect(40, 60, 16, 190, rx=8, fill=rod, stroke="#3f4b5c", stroke_width=3))
    svg.add(glossy(svg, circle_d(48, 50, 38), PALETTE["red"], gloss=(36, 34, 16, 9, -30), sparkle=(66, 66, 3.5)))
    return svg


def tab_button(up):
    svg = Svg(200, 96)
    mat = PALETTE["purple"]
    svg.add(*plate(svg, 6, 4, 188, 88, 30, mat, lip=8))
    chevron = "M72 54L100 30L128 54" if up else "M72 32L100 56L128 32"
    svg.add(stroke_glyph(chevron, width=13, rim=5))
    return svg


def coin_pile():
    svg = Svg(256, 160)
    edge = svg.linear([(0, GOLD[1]), (1, GOLD[2])], 0, 0, 0, 1)
    face = svg.radial([(0, GOLD[0]), (0.7, GOLD[1]), (1, GOLD[2])], fx=0.4, fy=0.35)
    svg.add(ellipse(128, 146, 118, 12, fill="#000", opacity=0.2))

    def coin(x, y, rx=34, ry=12, h=10):
        return (path(f"M{x - rx} {y}V{y + h}A{rx} {ry} 0 0 0 {x + rx} {y + h}V{y}Z", fill=edge,
                     stroke=GOLD[3], stroke_width=3) +
                ellipse(x, y, rx, ry, fill=face, stroke=GOLD[3], stroke_width=3) +
                ellipse(x, y, rx * 0.62, ry * 0.6, fill="none", stroke=GOLD[2], stroke_width=2.5))
    # stacks, back to front
    for (x, base, n) in ((84, 118, 5), (172, 118, 4), (128, 132, 7)):
        for k in range(n):
            svg.add(coin(x, base - k * 11))
    for (x, y) in ((40, 138), (214, 138)):
        svg.add(coin(x, y, 26, 9, 7))
    svg.add(path(star_d(150, 40, 12, 3, 4, tip=1, inner=1), fill="#ffffff"),
            path(star_d(60, 62, 8, 2.5, 4, tip=1, inner=1), fill="#ffffff"))
    return svg


def build(out):
    out("slot/machine_frame.svg", machine_frame())
    out("slot/reel_bg.svg", reel_bg())
    out("slot/line_marker.svg", line_marker())
    out("slot/spin_button.svg", spin_button())
    out("slot/lever.svg", lever())
    out("slot/open_button.svg", tab_button(False))
    out("slot/close_button.svg", tab_button(True))
    out("slot/coin_pile.svg", coin_pile())
