"""Booster icons: lollipop, bomb, switch, colour bomb (128 x 128, no background:
the booster buttons draw their own round plate)."""

from svgkit import (Svg, path, circle, ellipse, rect, group, polar, star_d, circle_d,
                    rrect_d, spiral_d, arc_d)
from style import PALETTE, PINK, GOLD, glossy, body_fill
import tiles


def lollipop():
    svg = Svg(128, 128)
    stick = svg.linear([(0, "#ffffff"), (1, "#d9dde8")], 0, 0, 1, 0)
    svg.add(path("M58 70L98 122", stroke="#000", stroke_width=14, stroke_linecap="round", opacity=0.2,
                 transform="translate(0 4)"),
            path("M58 70L98 122", stroke="#8a90a6", stroke_width=14, stroke_linecap="round"),
            path("M58 70L98 122", stroke=stick, stroke_width=9, stroke_linecap="round"))
    d = circle_d(52, 52, 44)
    swirl = path(spiral_d(52, 52, 46, turns=2.4, r_start=2, start=-40), fill="none",
                 stroke="#ffffff", stroke_width=8, stroke_linecap="round")
    svg.add(glossy(svg, d, PINK, details=[swirl], gloss=(38, 30, 22, 12, -30),
                   sparkle=(76, 76, 4)))
    return svg


def bomb():
    svg = Svg(128, 128)
    mat = ("#8b93a8", "#3a4050", "#151822", "#080a10")
    svg.add(glossy(svg, circle_d(58, 74, 46), mat, gloss=(42, 56, 22, 13, -30), sparkle=(84, 96, 4)))
    cap = svg.linear([(0, "#c8cfdc"), (1, "#6b7488")], 0, 0, 1, 0)
    svg.add(path("M74 20l20 12-9 16-20-12z", fill=cap, stroke="#080a10", stroke_width=4,
                 stroke_linejoin="round", transform="translate(-6 2)"),
            path("M84 28Q92 10 108 14", fill="none", stroke="#6b4a2b", stroke_width=5, stroke_linecap="round"))
    glow = svg.radial([(0, "#ffffff"), (0.35, "#fff3a0"), (0.7, "#ff9820", 0.7), (1, "#ff3a4f", 0)])
    svg.add(circle(110, 13, 14, fill=glow),
            path(star_d(110, 13, 12, 4, 4, tip=1, inner=1, start=-45), fill="#ffffff"))
    return svg


def switch():
    svg = Svg(128, 128)
    # two curved arrows chasing each other: swap two neighbours
    blue = PALETTE["blue"]
    green = PALETTE["green"]
    items = []
    for (a0, a1, mat, head_at) in ((200, 330, blue, 330), (20, 150, green, 150)):
        arc = arc_d(64, 64, 40, a0, a1)
        items.append(path(arc, fill="none", stroke="#000", stroke_width=20, opacity=0.2,
                          stroke_linecap="round", transform="translate(0 4)"))
        items.append(path(arc, fill="none", stroke=mat[3], stroke_width=20, stroke_linecap="round"))
        items.append(path(arc, fill="none", stroke=mat[1], stroke_width=13, stroke_linecap="round"))
        tip = polar(64, 64, 40, head_at + 28)
        l = polar(64, 64, 58, head_at)
        r = polar(64, 64, 22, head_at)
        head = f"M{tip[0]:.1f} {tip[1]:.1f}L{l[0]:.1f} {l[1]:.1f}L{r[0]:.1f} {r[1]:.1f}Z"
        items.append(path(head, fill=mat[1], stroke=mat[3], stroke_width=4, stroke_linejoin="round"))
        hl = arc_d(64, 64, 42, a0 + 8, a1 - 14)
        items.append(path(hl, fill="none", stroke=mat[0], stroke_width=3.5, stroke_linecap="round", opacity=0.9))
    svg.add(*items)
    # two tiny candies in the middle
    svg.add(circle(52, 64, 10, fill=PALETTE["red"][1], stroke=PALETTE["red"][3], stroke_width=3),
            circle(76, 64, 10, fill=PALETTE["yellow"][1], stroke=PALETTE["yellow"][3], stroke_width=3),
            circle(49, 61, 3, fill="#ffffff", opacity=0.9), circle(73, 61, 3, fill="#ffffff", opacity=0.9))
    return svg


def color_bomb():
    svg = Svg(128, 128)
    svg.add(tiles.color_bomb_body(svg, 64, 68, 46, seed=9))
    for (x, y, r) in ((18, 22, 9), (110, 20, 7), (112, 104, 6)):
        svg.add(path(star_d(x, y, r, r * 0.3, 4, tip=1, inner=1), fill="#ffffff"),
                path(star_d(x, y, r, r * 0.3, 4, tip=1, inner=1), fill="none", stroke=GOLD[2],
                     stroke_width=1.5, opacity=0.6))
    return svg


def build(out):
    out("boosters/lollipop.svg", lollipop())
    out("boosters/bomb.svg", bomb())
    out("boosters/switch.svg", switch())
    out("boosters/color_bomb.svg", color_bomb())
