"""Level map: three tall sections (1080 x 1920) whose top and bottom edges are
the same meadow green, so they stack in any order; buttons, clouds, the prize
wheel (segment k centred k * 45 degrees clockwise from the top) and chests."""

import math
import random

from svgkit import (Svg, path, circle, ellipse, rect, group, polar, star_d, circle_d, rrect_d,
                    sector_d, arc_d, rounded_poly, smooth_closed, smooth_open, spiral_d, scale_about)
from style import (PALETTE, GOLD, SILVER, PINK, CHOCOLATE, glossy, gloss_fill, stroke_glyph,
                   shade, tint)
from ui import round_plate, plate, lock_parts

W, H = 1080, 1920
GRASS = "#7ed35c"
GRASS_D = "#5fb845"
GRASS_L = "#a4e67c"


def meadow_base(svg, rnd):
    svg.add(rect(0, 0, W, H, fill=GRASS))
    # soft lighter and darker patches
    for i in range(9):
        x = rnd.uniform(0, W)
        y = rnd.uniform(200, H - 200)
        col = GRASS_L if i % 2 else GRASS_D
        svg.add(ellipse(x, y, rnd.uniform(160, 320), rnd.uniform(70, 130), fill=col, opacity=0.35))
    # grass tufts
    tufts = []
    for i in range(40):
        x = rnd.uniform(20, W - 20)
        y = rnd.uniform(60, H - 60)
        tufts.append(f"M{x:.0f} {y:.0f}l-8 -16m8 16l0 -20m0 20l8 -16")
    svg.add(path("".join(tufts), stroke=GRASS_D, stroke_width=4, stroke_linecap="round", fill="none"))


def tree(x, y, s=1.0, canopy="#3fae3a", fruit=None):
    trunk = rect(x - 10 * s, y - 20 * s, 20 * s, 60 * s, rx=6 * s, fill="#8a5a2b", stroke="#4f2f12",
                 stroke_width=4)
    crown = smooth_closed([polar(x, y - 60 * s, r * s, a) for a, r in
                           zip(range(0, 360, 45), (58, 64, 56, 66, 58, 64, 56, 62))])
    items = [ellipse(x, y + 40 * s, 50 * s, 12 * s, fill="#000", opacity=0.15), trunk,
             path(crown, fill=canopy, stroke=shade(canopy, 0.45), stroke_width=5),
             ellipse(x - 18 * s, y - 84 * s, 26 * s, 16 * s, fill="#ffffff", opacity=0.25)]
    if fruit:
        for (dx, dy) in ((-28, -52), (20, -78), (26, -38), (-6, -96)):
            items.append(circle(x + dx * s, y + dy * s, 7 * s, fill=fruit, stroke=shade(fruit, 0.4),
                                stroke_width=2))
    return "".join(items)


def flower(x, y, col):
    petals = "".join(circle(*polar(x, y, 9, a), 7, fill=col) for a in range(0, 360, 72))
    return petals + circle(x, y, 6, fill="#fff3a0")


def bush(x, y, s=1.0, col="#4cbb3f"):
    d = smooth_closed([(x - 60 * s, y), (x - 50 * s, y - 34 * s), (x - 16 * s, y - 50 * s),
                       (x + 22 * s, y - 46 * s), (x + 56 * s, y - 28 * s), (x + 60 * s, y)])
    return (ellipse(x, y + 4 * s, 62 * s, 12 * s, fill="#000", opacity=0.12) +
            path(d, fill=col, stroke=shade(col, 0.45), stroke_width=4) +
            ellipse(x - 14 * s, y - 32 * s, 20 * s, 9 * s, fill="#ffffff", opacity=0.25))


def background_1():
    svg = Svg(W, H)
    rnd = random.Random(101)
    meadow_base(svg, rnd)
    # rolling hills
    for (cx, cy, rx, ry, col) in ((200, 520, 420, 150, "#6cc94f"), (900, 1060, 460, 170, "#6cc94f"),
                                  (300, 1500, 480, 160, "#8ddb69")):
        svg.add(ellipse(cx, cy, rx, ry, fill=col, stroke=GRASS_D, stroke_width=4, opacity=0.9))
    # pond
    pond = smooth_closed([(720, 380), (860, 340), (960, 420), (930, 520), (780, 540), (690, 470)])
    svg.add(path(pond, fill="#5cc6f2", stroke="#2f8cc4", stroke_width=6),
            path("M740 420Q800 390 860 400", stroke="#ffffff", stroke_width=6, fill="none",
                 stroke_linecap="round", opacity=0.7))
    for (x, y, s, fr) in ((120, 300, 1.0, "#ff3a4f"), (960, 760, 1.1, None), (140, 1080, 0.9, "#ff9820"),
                          (980, 1420, 1.0, "#ff3a4f"), (560, 1760, 0.8, None), (420, 240, 0.7, None),
                          (60, 640, 0.8, None), (70, 1300, 1.0, None), (1030, 1100, 0.8, "#ffd21c"),
                          (1020, 260, 0.9, None), (60, 1820, 0.9, "#ff3a4f"), (1000, 1840, 0.7, None)):
        svg.add(tree(x, y, s, canopy="#3fae3a" if fr else "#2f9e3a", fruit=fr))
    # mushrooms
    for (x, y) in ((240, 1240), (860, 600), (640, 1560)):
        svg.add(rect(x - 8, y - 6, 16, 26, rx=6, fill="#fff6e0", stroke="#8a5a2b", stroke_width=3),
                path(f"M{x - 26} {y}Q{x - 26} {y - 30} {x} {y - 30}Q{x + 26} {y - 30} {x + 26} {y}Z",
                     fill="#ff3a4f", stroke="#85091d", stroke_width=3),
                circle(x - 10, y - 14, 4, fill="#ffffff"), circle(x + 9, y - 20, 3, fill="#ffffff"))
    for (x, y, s) in ((300, 860, 1.0), (780, 1260, 0.9), (180, 1680, 1.1), (900, 1800, 0.8)):
        svg.add(bush(x, y, s))
    cols = ["#ff6fae", "#ffd21c", "#ffffff", "#a550f5", "#ff3a4f"]
    for i in range(28):
        svg.add(flower(rnd.uniform(40, W - 40), rnd.uniform(120, H - 120), cols[i % len(cols)]))
    return svg


def background_2():
    svg = Svg(W, H)
    rnd = random.Random(202)
    meadow_base(svg, rnd)
    river = [(-80, 420), (260, 380), (560, 560), (820, 760), (1160, 760)]
    river2 = [(1160, 1240), (820, 1200), (520, 1360), (240, 1560), (-80, 1540)]
    for pts in (river, river2):
        d = smooth_open(pts)
        svg.add(path(d, fill="none", stroke="#e9d39a", stroke_width=250, stroke_linecap="butt"),
                path(d, fill="none", stroke="#2f8cc4", stroke_width=206),
                path(d, fill="none", stroke="#5cc6f2", stroke_width=190),
                path(d, fill="none", stroke="#8fdcff", stroke_width=60, opacity=0.6))
        # ripples
        for k in range(1, len(pts) - 1):
            x, y = pts[k]
            svg.add(path(f"M{x - 60} {y - 30}q30 -14 60 0", stroke="#ffffff", stroke_width=6,
                         fill="none", stroke_linecap="round", opacity=0.8),
                    path(f"M{x + 10} {y + 40}q24 -12 48 0", stroke="#ffffff", stroke_width=5,
                         fill="none", stroke_linecap="round", opacity=0.7))
    # wooden bridges across both rivers
    for (x, y, ang) in ((560, 560, 35), (520, 1360, -32)):
        planks = "".join(rect(-130 + i * 26, -60, 22, 120, rx=4, fill="#c98b4a", stroke="#6b3f18",
                              stroke_width=3) for i in range(10))
        rails = (rect(-136, -70, 272, 14, rx=7, fill="#a8682e", stroke="#5a3210", stroke_width=3) +
                 rect(-136, 56, 272, 14, rx=7, fill="#a8682e", stroke="#5a3210", stroke_width=3))
        svg.add(group([rect(-136, -56, 272, 124, fill="#000", opacity=0.2), planks, rails],
                      transform=f"translate({x} {y}) rotate({ang + 90})"))
    # lily pads and rocks
    for (x, y) in ((220, 400), (860, 770), (900, 1215), (300, 1530)):
        svg.add(path(sector_d(x, y, 22, 30, 330), fill="#3fae3a", stroke="#1f6a1c", stroke_width=3),
                circle(x + 4, y - 6, 6, fill="#ff9fcb"))
    for (x, y, s) in ((90, 860, 1), (980, 420, 0.8), (980, 1620, 1.1), (120, 1100, 0.7)):
        svg.add(ellipse(x, y, 46 * s, 30 * s, fill="#b7bfcc", stroke="#59627a", stroke_width=4),
                ellipse(x - 12 * s, y - 10 * s, 18 * s, 8 * s, fill="#ffffff", opacity=0.5))
    for (x, y, s, fr) in ((900, 980, 1.0, "#ffd21c"), (160, 260, 0.9, None), (160, 1820, 0.9, "#ff3a4f"),
                          (960, 1820, 0.8, None), (70, 1010, 0.8, None), (1020, 1420, 0.8, "#ff9820"),
                          (1000, 180, 0.8, None), (420, 1780, 0.7, None)):
        svg.add(tree(x, y, s, fruit=fr))
    for (x, y, s) in ((700, 1000, 0.9), (320, 980, 1.0), (760, 180, 0.8)):
        svg.add(bush(x, y, s))
    cols = ["#ff6fae", "#ffd21c", "#ffffff", "#a550f5"]
    for i in range(18):
        x, y = rnd.uniform(40, W - 40), rnd.uniform(120, H - 120)
        if 250 < y < 900 or 1100 < y < 1700:
            y = rnd.choice((160, 1000, 1800)) + rnd.uniform(-60, 60)
        svg.add(flower(x, y, cols[i % len(cols)]))
    return svg


def candy_cane(x, y, s, ang):
    d = f"M0 120V0A30 30 0 0 1 60 0V10"
    body = (path(d, fill="none", stroke="#8a0a1f", stroke_width=30, stroke_linecap="round") +
            path(d, fill="none", stroke="#ffffff", stroke_width=22, stroke_linecap="round") +
            path(d, fill="none", stroke="#ff3a4f", stroke_width=22, stroke_dasharray="14 14"))
    return group([ellipse(30, 126, 40, 10, fill="#000", opacity=0.15), body],
                 transform=f"translate({x} {y}) rotate({ang}) scale({s})")


def gumdrop(x, y, s, col):
    d = f"M{x - 60 * s} {y}Q{x - 60 * s} {y - 90 * s} {x} {y - 90 * s}Q{x + 60 * s} {y - 90 * s} {x + 60 * s} {y}Z"
    return (ellipse(x, y + 4, 64 * s, 14 * s, fill="#000", opacity=0.15) +
            path(d, fill=col, stroke=shade(col, 0.45), stroke_width=5) +
            ellipse(x - 20 * s, y - 62 * s, 16 * s, 10 * s, fill="#ffffff", opacity=0.6) +
            "".join(circle(x + dx * s, y + dy * s, 4 * s, fill="#ffffff", opacity=0.8)
                    for dx, dy in ((-30, -24), (10, -40), (30, -16), (-6, -14))))


def lolly_tree(x, y, s, col):
    return (rect(x - 6 * s, y - 110 * s, 12 * s, 120 * s, rx=5 * s, fill="#ffffff", stroke="#9aa1b8",
                 stroke_width=3) +
            circle(x, y - 130 * s, 52 * s, fill=col, stroke=shade(col, 0.45), stroke_width=5) +
            path(spiral_d(x, y - 130 * s, 48 * s, turns=2.3, r_start=2), fill="none", stroke="#ffffff",
                 stroke_width=9 * s, stroke_linecap="round", opacity=0.9) +
            ellipse(x - 18 * s, y - 152 * s, 14 * s, 8 * s, fill="#ffffff", opacity=0.6))


def background_3():
    svg = Svg(W, H)
    rnd = random.Random(303)
    meadow_base(svg, rnd)
    # pink frosting land with a wavy rim, away from the top and bottom edges
    top = [(x, 200 + 30 * math.sin(x / 70)) for x in range(-40, W + 80, 80)]
    bot = [(x, 1720 + 30 * math.sin(x / 70 + 1)) for x in range(W + 40, -80, -80)]
    land = smooth_closed(top + [(W + 40, 960)] + bot + [(-40, 960)])
    fill = svg.linear([(0, "#ffd0e6"), (1, "#ffb3d6")], 0, 0, 0, 1)
    svg.add(path(land, fill="#f48cbc", transform="translate(0 14)"),
            path(land, fill=fill, stroke="#e0609c", stroke_width=6))
    # chocolate river
    d = smooth_open([(-60, 1000), (300, 900), (620, 1080), (1140, 980)])
    svg.add(path(d, fill="none", stroke=CHOCOLATE[3], stroke_width=150),
            path(d, fill="none", stroke=CHOCOLATE[1], stroke_width=136),
            path(d, fill="none", stroke=CHOCOLATE[0], stroke_width=36, opacity=0.6))
    # sprinkles scattered on the frosting
    cols = ["#ff3a4f", "#ffd21c", "#34c84a", "#2f8cff", "#a550f5", "#ffffff"]
    spr = []
    for i in range(70):
        x, y = rnd.uniform(30, W - 30), rnd.uniform(280, 1660)
        if 860 < y < 1140:
            continue
        a = rnd.uniform(0, 180)
        dx, dy = polar(0, 0, 9, a)
        spr.append(path(f"M{x - dx:.0f} {y - dy:.0f}L{x + dx:.0f} {y + dy:.0f}", stroke=cols[i % len(cols)],
                        stroke_width=7, stroke_linecap="round"))
    svg.add(*spr)
    for (x, y, s, c) in ((160, 520, 1.0, "#2f8cff"), (900, 700, 1.2, "#34c84a"), (220, 1500, 1.1, "#a550f5"),
                         (880, 1600, 0.9, "#ff9820"), (560, 420, 0.7, "#ffd21c")):
        svg.add(gumdrop(x, y, s, c))
    for (x, y, s, a) in ((420, 700, 1.0, -10), (700, 1400, 1.1, 12), (980, 420, 0.8, 0)):
        svg.add(candy_cane(x, y, s, a))
    for (x, y, s, c) in ((120, 820, 0.9, "#ff6fae"), (960, 1260, 1.0, "#ff3a4f"), (620, 1780, 0.8, "#a550f5"),
                         (80, 1860, 0.7, "#2f8cff")):
        svg.add(lolly_tree(x, y, s, c))
    for (x, y) in ((300, 1860), (900, 120), (150, 140)):
        svg.add(bush(x, y, 0.9))
    return svg


# ---------------------------------------------------------------- map pieces

def path_dot():
    svg = Svg(32, 32)
    svg.add(circle(16, 18, 12, fill="#000", opacity=0.2),
            circle(16, 15, 12, fill="#fff6e0", stroke="#b07a40", stroke_width=3),
            circle(12, 11, 3.5, fill="#ffffff"))
    return svg


def level_button(state):
    svg = Svg(128, 128)
    mats = {"locked": ("#e6e3ee", "#aca6bf", "#7a7391", "#4a4460"),
            "open": PALETTE["blue"],
            "current": PALETTE["orange"],
            "done": PALETTE["purple"]}
    if state == "current":
        glow = svg.radial([(0.6, "#fff3a0", 0.9), (0.8, "#ffd21c", 0.5), (1, "#ffd21c", 0)])
        svg.add(circle(64, 62, 64, fill=glow))
    svg.add(*round_plate(svg, 64, 58, 46 if state == "current" else 44, mats[state], lip=7))
    if state == "current":
        svg.add(circle(64, 58, 38, fill="none", stroke="#ffffff", stroke_width=4, opacity=0.85,
                       stroke_dasharray="8 7"))
    if state == "locked":
        svg.add(group(lock_parts(svg), transform="translate(36 30) scale(0.44)"))
    if state == "done":
        svg.add(circle(98, 94, 16, fill=PALETTE["green"][1], stroke=PALETTE["green"][3], stroke_width=3),
                path("M90 94L96 100L106 88", fill="none", stroke="#ffffff", stroke_width=4.5,
                     stroke_linecap="round", stroke_linejoin="round"))
    return svg


def cloud(mirror):
    svg = Svg(540, 420)
    fill = svg.linear([(0, "#ffffff"), (0.7, "#f2f6ff"), (1, "#c9d6f2")], 0, 0, 0, 1)
    # only the outer side (left for the left curtain) is cut by the picture edge
    puffs = [(20, 210, 190), (170, 120, 100), (290, 170, 95), (400, 235, 90), (310, 300, 95),
             (160, 315, 85), (460, 310, 60), (80, 340, 66)]
    shade_items = [circle(x + 6, y + 12, r, fill="#9fb3dc") for x, y, r in puffs]
    body = [circle(x, y, r, fill=fill) for x, y, r in puffs]
    hi = [ellipse(160, 70, 50, 18, fill="#ffffff"), ellipse(290, 120, 36, 12, fill="#ffffff")]
    tr = "translate(540 0) scale(-1 1)" if mirror else None
    svg.add(group(shade_items + body + hi, transform=tr))
    return svg


def label_banner():
    svg = Svg(480, 120)
    wood = svg.linear([(0, "#e0a868"), (0.5, "#c98b4a"), (1, "#9c6230")], 0, 0, 0, 1)
    d = rrect_d(8, 12, 464, 96, 22)
    svg.add(path(d, fill="#000", opacity=0.25, transform="translate(0 6)"),
            path(d, fill=wood, stroke="#5a3210", stroke_width=5),
            path("M30 44H450M30 76H450", stroke="#9c6230", stroke_width=3, opacity=0.6),
            path(rrect_d(24, 20, 432, 18, 9), fill="#ffffff", opacity=0.25))
    for x in (34, 446):
        svg.add(circle(x, 60, 7, fill=SILVER[1], stroke=SILVER[3], stroke_width=2.5))
    return svg


def story_panel():
    svg = Svg(640, 900)
    paper = svg.linear([(0, "#fffaf0"), (1, "#ffe9c8")], 0, 0, 0, 1)
    roll = svg.linear([(0, "#f7d9a8"), (0.5, "#fff4dc"), (1, "#c9935a")], 0, 0, 0, 1)
    svg.add(path(rrect_d(40, 70, 560, 780, 20), fill="#000", opacity=0.2, transform="translate(0 8)"),
            path(rrect_d(40, 60, 560, 780, 20), fill=paper, stroke="#b07a40", stroke_width=5),
            path(rrect_d(64, 90, 512, 720, 14), fill="none", stroke="#e0b27a", stroke_width=4,
                 stroke_dasharray="14 10"))
    for y in (40, 820):
        svg.add(path(rrect_d(10, y, 620, 48, 24), fill=roll, stroke="#8a5a2b", stroke_width=5),
                ellipse(34, y + 24, 14, 20, fill="#c9935a", stroke="#8a5a2b", stroke_width=4),
                ellipse(606, y + 24, 14, 20, fill="#c9935a", stroke="#8a5a2b", stroke_width=4))
    for (x, y, c) in ((86, 120, PALETTE["red"][1]), (554, 120, PALETTE["blue"][1]),
                      (86, 780, PALETTE["yellow"][1]), (554, 780, PALETTE["green"][1])):
        svg.add(circle(x, y, 9, fill=c, stroke=shade(c, 0.4), stroke_width=2.5))
    return svg


WHEEL = [("BlueDark", "#2350d6"), ("Green", "#34c84a"), ("Yellow", "#ffd21c"), ("Orange", "#ff9820"),
         ("Pink", "#ff6fae"), ("Red", "#ff3a4f"), ("Purple", "#a550f5"), ("BlueLight", "#5ec8ff")]


def prize_wheel():
    svg = Svg(512, 512)
    c, R = 256, 236
    rim = svg.linear([(0, GOLD[0]), (0.5, GOLD[1]), (1, GOLD[2])], 0, 0, 0, 1)
    svg.add(circle(c, c + 8, R + 14, fill="#000", opacity=0.25),
            circle(c, c, R + 14, fill=rim, stroke=GOLD[3], stroke_width=5))
    for k, (_, col) in enumerate(WHEEL):
        a0 = -90 + k * 45 - 22.5
        svg.add(path(sector_d(c, c, R - 8, a0, a0 + 45), fill=col, stroke="#ffffff", stroke_width=4,
                     stroke_linejoin="round"),
                path(sector_d(c, c, R - 22, a0 + 4, a0 + 41, 150), fill=tint(col, 0.25), opacity=0.6))
    shine = svg.radial([(0, "#ffffff", 0.35), (0.6, "#ffffff", 0.05), (1, "#ffffff", 0)], cx=0.4, cy=0.3, r=0.6)
    svg.add(circle(c, c, R - 8, fill=shine))
    bulb = svg.radial([(0, "#ffffff"), (0.5, "#fff3a0"), (1, "#ffb000")], fx=0.4, fy=0.35)
    for k in range(16):
        x, y = polar(c, c, R + 3, -90 + k * 22.5 + 11.25)
        svg.add(circle(x, y, 7, fill=bulb, stroke=GOLD[3], stroke_width=2))
    hub = svg.radial([(0, GOLD[0]), (0.6, GOLD[1]), (1, GOLD[2])], fx=0.4, fy=0.35)
    svg.add(circle(c, c + 4, 40, fill="#000", opacity=0.25),
            circle(c, c, 40, fill=hub, stroke=GOLD[3], stroke_width=5),
            path(star_d(c, c + 2, 22, 10, 5, tip=3, inner=2), fill=GOLD[0], stroke=GOLD[2], stroke_width=2))
    return svg


def wheel_pointer():
    svg = Svg(96, 128)
    d = "M48 122C40 104 12 74 12 48A36 36 0 0 1 84 48C84 74 56 104 48 122Z"
    svg.add(glossy(svg, d, PALETTE["red"], gloss=(36, 30, 16, 10, -30)))
    hub = svg.radial([(0, GOLD[0]), (0.6, GOLD[1]), (1, GOLD[2])], fx=0.4, fy=0.35)
    svg.add(circle(48, 46, 14, fill=hub, stroke=GOLD[3], stroke_width=3))
    return svg


def gift():
    svg = Svg(128, 128)
    box = PALETTE["purple"]
    rib = GOLD
    svg.add(glossy(svg, rrect_d(16, 56, 96, 64, 10), box, gloss=None),
            glossy(svg, rrect_d(10, 40, 108, 26, 9), box, shadow=False, gloss=(40, 46, 26, 5, 0)))
    rf = svg.linear([(0, rib[0]), (1, rib[2])], 0, 0, 1, 0)
    svg.add(rect(54, 40, 20, 80, fill=rf, stroke=rib[3], stroke_width=3),
            path("M64 40C48 14 22 20 30 34C36 44 56 42 64 40Z", fill=rib[1], stroke=rib[3], stroke_width=3.5,
                 stroke_linejoin="round"),
            path("M64 40C80 14 106 20 98 34C92 44 72 42 64 40Z", fill=rib[1], stroke=rib[3], stroke_width=3.5,
                 stroke_linejoin="round"),
            circle(64, 40, 8, fill=rib[1], stroke=rib[3], stroke_width=3))
    return svg


def chest():
    svg = Svg(192, 160)
    wood = ("#f0b878", "#c47a34", "#8a4e1c", "#4f2a0c")
    glow = svg.radial([(0, "#fff3a0", 0.9), (1, "#fff3a0", 0)])
    svg.add(ellipse(96, 58, 90, 50, fill=glow))
    svg.add(glossy(svg, rrect_d(14, 70, 164, 80, 12), wood, gloss=None),
            glossy(svg, "M14 74V56Q14 18 96 18Q178 18 178 56V74Z", wood, shadow=False,
                   gloss=(70, 34, 50, 10, -4)))
    gold = svg.linear([(0, GOLD[0]), (1, GOLD[2])], 0, 0, 0, 1)
    for x in (36, 146):
        svg.add(rect(x, 20, 12, 130, fill=gold, stroke=GOLD[3], stroke_width=3))
    svg.add(rect(14, 68, 164, 12, fill=gold, stroke=GOLD[3], stroke_width=3),
            path(rrect_d(80, 62, 32, 38, 8), fill=gold, stroke=GOLD[3], stroke_width=3.5),
            circle(96, 78, 5, fill=GOLD[3]), path("M94 80H98L100 92H92Z", fill=GOLD[3]))
    for (x, y, r) in ((22, 16, 9), (172, 26, 7), (100, 6, 6)):
        svg.add(path(star_d(x, y, r, r * 0.3, 4, tip=1, inner=1), fill="#ffffff"))
    return svg


def build(out):
    out("map/background_1.svg", background_1())
    out("map/background_2.svg", background_2())
    out("map/background_3.svg", background_3())
    out("map/path_dot.svg", path_dot())
    for state in ("locked", "open", "current", "done"):
        out(f"map/level_{state}.svg", level_button(state))
    out("map/cloud_left.svg", cloud(False))
    out("map/cloud_right.svg", cloud(True))
    out("map/label_banner.svg", label_banner())
    out("map/story_panel.svg", story_panel())
    out("map/prize_wheel.svg", prize_wheel())
    out("map/wheel_pointer.svg", wheel_pointer())
    out("map/gift.svg", gift())
    out("map/daily_bonus_chest.svg", chest())
