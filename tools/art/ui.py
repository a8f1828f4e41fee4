"""Interface pieces: panels, buttons, tabs, badges, icons, bars, avatars.

Plates carry no text or icons unless named for one; the game draws labels on
top. White glyph icons (pause, gear, sound ...) sit on round buttons."""

import math

from svgkit import (Svg, path, circle, ellipse, rect, group, polar, star_d, circle_d,
                    rrect_d, arc_d, rounded_poly, regular_points, smooth_closed, scale_about,
                    clipped_d, ellipse_poly)
from style import (PALETTE, GOLD, SILVER, PINK, CREAM, glossy, body_fill, gloss_fill,
                   icon_glyph, stroke_glyph, shade, tint, ICON_SHADE)

PURPLE = PALETTE["purple"]
GREY = ("#f2f0f7", "#c4bfd3", "#8e88a3", "#5a5470")


def plate(svg, x, y, w, h, r, mat, *, lip=8, outline=4, gloss=True, shadow=True):
    """A raised glossy plate: shadow, darker lip, lit face, gloss band."""
    light, base, dark, line = mat
    out = []
    if shadow:
        out.append(path(rrect_d(x, y + lip + 4, w, h - lip, r), fill="#000", opacity=0.25))
    out.append(path(rrect_d(x, y + lip, w, h - lip, r), fill=dark, stroke=line, stroke_width=outline))
    face = svg.linear([(0, light), (0.55, base), (1, shade(base, 0.08))], 0, 0, 0, 1)
    out.append(path(rrect_d(x, y, w, h - lip, r), fill=face, stroke=line, stroke_width=outline))
    if gloss:
        gh = (h - lip) * 0.42
        out.append(path(rrect_d(x + r * 0.45, y + 5, w - r * 0.9, gh, min(r, gh) * 0.8),
                        fill=gloss_fill(svg, 0.75)))
        out.append(circle(x + r * 0.55, y + (h - lip) * 0.3, max(3, h * 0.035), fill="#ffffff", opacity=0.9))
    return out


def button(mat):
    svg = Svg(320, 120)
    svg.add(*plate(svg, 6, 4, 308, 108, 40, mat))
    return svg


def round_plate(svg, cx, cy, r, mat, lip=6):
    light, base, dark, line = mat
    face = svg.linear([(0, light), (0.6, base), (1, shade(base, 0.1))], 0, 0, 0, 1)
    return [circle(cx, cy + lip + 3, r, fill="#000", opacity=0.25),
            circle(cx, cy + lip, r, fill=dark, stroke=line, stroke_width=4),
            circle(cx, cy, r, fill=face, stroke=line, stroke_width=4),
            ellipse(cx, cy - r * 0.45, r * 0.7, r * 0.38, fill=gloss_fill(svg, 0.7)),
            circle(cx - r * 0.55, cy - r * 0.2, r * 0.07, fill="#ffffff", opacity=0.9)]


def button_round():
    svg = Svg(128, 128)
    svg.add(*round_plate(svg, 64, 58, 54, PALETTE["blue"]))
    return svg


def button_close():
    svg = Svg(128, 128)
    svg.add(*round_plate(svg, 64, 58, 54, PALETTE["red"]))
    svg.add(stroke_glyph("M44 38L84 78M84 38L44 78", width=15))
    return svg


def panel():
    svg = Svg(640, 800)
    frame = svg.linear([(0, PINK[0]), (0.25, PINK[1]), (1, PINK[2])], 0, 0, 0, 1)
    inner = svg.linear([(0, "#fffdf8"), (1, "#ffeed6")], 0, 0, 0, 1)
    svg.add(path(rrect_d(8, 20, 624, 776, 60), fill="#000", opacity=0.25),
            path(rrect_d(8, 8, 624, 776, 60), fill=frame, stroke=PINK[3], stroke_width=6),
            path(rrect_d(24, 18, 592, 60, 30), fill=gloss_fill(svg, 0.55)),
            path(rrect_d(32, 32, 576, 728, 42), fill=inner, stroke=shade(PINK[2], 0.2), stroke_width=5),
            path(rrect_d(40, 40, 560, 712, 36), fill="none", stroke="#ffffff", stroke_width=4, opacity=0.9))
    for (x, y) in ((22, 400), (618, 400)):
        svg.add(circle(x, y, 5, fill="#ffffff", opacity=0.8))
    return svg


def panel_header():
    svg = Svg(560, 128)
    svg.add(*plate(svg, 6, 4, 548, 116, 50, PURPLE, lip=10))
    return svg


def tab(on):
    svg = Svg(240, 96)
    mat = PALETTE["orange"] if on else GREY
    light, base, dark, line = mat
    d = "M6 94V34Q6 6 34 6H206Q234 6 234 34V94Z"
    face = svg.linear([(0, light), (1, base)], 0, 0, 0, 1)
    svg.add(path(d, fill=face, stroke=line, stroke_width=4, stroke_linejoin="round"),
            path("M22 14H218Q226 14 226 24V36H14V24Q14 14 22 14Z", fill=gloss_fill(svg, 0.7 if on else 0.4)))
    return svg


def badge_best():
    svg = Svg(160, 160)
    d = star_d(80, 80, 76, 62, 16, tip=4, inner=3)
    svg.add(glossy(svg, d, GOLD, dy=4, outline=4))
    inner = svg.linear([(0, "#ff8a96"), (1, "#d21a38")], 0, 0, 0, 1)
    svg.add(circle(80, 80, 50, fill=inner, stroke="#85091d", stroke_width=4),
            ellipse(72, 58, 30, 14, fill=gloss_fill(svg, 0.6)),
            circle(80, 80, 42, fill="none", stroke="#ffffff", stroke_width=2.5, opacity=0.6,
                   stroke_dasharray="6 6"))
    return svg


def badge_popular():
    svg = Svg(240, 104)
    mat = PALETTE["green"]
    d = "M18 8H222L206 52L222 96H18L34 52Z"
    svg.add(glossy(svg, rounded_poly([(14, 8), (226, 8), (208, 52), (226, 96), (14, 96), (32, 52)], 6),
                   mat, dy=4, gloss=(120, 22, 96, 12, 0)))
    for x in (54, 186):
        svg.add(path(star_d(x, 52, 13, 6, 5, tip=2, inner=1), fill="#ffffff", opacity=0.9))
    return svg


def ribbon():
    svg = Svg(640, 160)
    red = PALETTE["red"]
    tail = svg.linear([(0, red[1]), (1, red[2])], 0, 0, 0, 1)
    # tails behind, folded under the band
    for sx in (1, -1):
        pts = "M6 56H130V138H6L40 97Z" if sx == 1 else "M634 56H510V138H634L600 97Z"
        svg.add(path(pts, fill="#000", opacity=0.2, transform="translate(0 6)"),
                path(pts, fill=tail, stroke=red[3], stroke_width=4, stroke_linejoin="round"))
        fold = "M96 120L130 138V120Z" if sx == 1 else "M544 120L510 138V120Z"
        svg.add(path(fold, fill=shade(red[2], 0.35), stroke=red[3], stroke_width=3, stroke_linejoin="round"))
    band = "M96 22Q320 -6 544 22V120Q320 92 96 120Z"
    face = svg.linear([(0, red[0]), (0.4, red[1]), (1, red[2])], 0, 0, 0, 1)
    svg.add(path(band, fill="#000", opacity=0.22, transform="translate(0 6)"),
            path(band, fill=face, stroke=red[3], stroke_width=4, stroke_linejoin="round"),
            path("M112 34Q320 8 528 34V52Q320 28 112 52Z", fill=gloss_fill(svg, 0.6)),
            path("M104 32Q320 4 536 32M104 110Q320 82 536 110", fill="none", stroke="#ffffff",
                 stroke_width=3, opacity=0.55, stroke_dasharray="10 8"))
    return svg


def star_icon(on, size=128, small=False):
    svg = Svg(size, size)
    k = size / 128
    d = star_d(64 * k, 68 * k, 60 * k, 30 * k, 5, tip=10 * k, inner=5 * k)
    if on:
        inner = [] if small else [path(star_d(64 * k, 70 * k, 31 * k, 15 * k, 5, tip=4 * k, inner=2 * k),
                                       fill=GOLD[0], opacity=0.45)]
        svg.add(glossy(svg, d, GOLD, details=inner, gloss=(52 * k, 48 * k, 18 * k, 10 * k, -30),
                       sparkle=None if small else (78 * k, 84 * k, 4 * k), outline=4 * k, dy=5 * k))
    else:
        mat = ("#8c84aa", "#5f5880", "#463f66", "#2e2848")
        svg.add(glossy(svg, d, mat, shadow=False, outline=4 * k,
                       details=[path(star_d(64 * k, 72 * k, 50 * k, 25 * k, 5, tip=8 * k, inner=4 * k),
                                     fill="#2e2848", opacity=0.35)]))
    return svg


def coin(size=128):
    svg = Svg(size, size)
    k = size / 128
    svg.add(glossy(svg, circle_d(64 * k, 62 * k, 56 * k), GOLD, outline=4 * k, dy=5 * k))
    rim = svg.linear([(0, GOLD[2]), (1, GOLD[0])], 0, 0, 0, 1)
    svg.add(circle(64 * k, 62 * k, 42 * k, fill="none", stroke=rim, stroke_width=5 * k),
            path(star_d(64 * k, 64 * k, 26 * k, 12 * k, 5, tip=4 * k, inner=2 * k), fill=GOLD[2],
                 transform=f"translate(0 {2 * k})", opacity=0.6),
            path(star_d(64 * k, 64 * k, 26 * k, 12 * k, 5, tip=4 * k, inner=2 * k), fill=GOLD[0]),
            ellipse(46 * k, 34 * k, 22 * k, 10 * k, fill=gloss_fill(svg, 0.8),
                    transform=f"rotate(-30 {46 * k} {34 * k})"))
    return svg


HEART = ("M64 116C50 104 12 82 12 48C12 29 26 15 43 15C53 15 60 20 64 28"
         "C68 20 75 15 85 15C102 15 116 29 116 48C116 82 78 104 64 116Z")


def heart(full):
    svg = Svg(128, 128)
    if full:
        svg.add(glossy(svg, HEART, PALETTE["red"], gloss=(40, 38, 19, 12, -35), sparkle=(94, 46, 4.5)))
    else:
        mat = ("#9a93b6", "#6a6390", "#4b456e", "#2e2848")
        svg.add(glossy(svg, HEART, mat, shadow=False,
                       details=[path(HEART, fill="#2e2848", opacity=0.35,
                                     transform=scale_about(64, 70, 0.8))]))
    return svg


def spin_token():
    svg = Svg(128, 128)
    mat = ("#c6b5ff", "#7b5cff", "#4a2fd1", "#2a1785")
    svg.add(glossy(svg, circle_d(64, 62, 56), mat, dy=5))
    svg.add(circle(64, 62, 43, fill="none", stroke="#ffffff", stroke_width=3, opacity=0.5,
                   stroke_dasharray="7 7"))
    arc = arc_d(64, 62, 26, -60, 230)
    svg.add(stroke_glyph(arc, width=11, rim=5))
    tip = polar(64, 62, 26, -60)
    head = f"M{tip[0] + 14:.1f} {tip[1] - 2:.1f}L{tip[0] - 8:.1f} {tip[1] - 14:.1f}L{tip[0] - 4:.1f} {tip[1] + 12:.1f}Z"
    svg.add(path(head, fill="#ffffff", stroke=ICON_SHADE, stroke_width=3, stroke_linejoin="round",
                 stroke_opacity=0.6))
    svg.add(ellipse(46, 34, 22, 10, fill=gloss_fill(svg, 0.7), transform="rotate(-30 46 34)"))
    return svg


def tick():
    svg = Svg(128, 128)
    g = PALETTE["green"]
    d = "M26 66L52 92L102 34"
    svg.add(path(d, fill="none", stroke="#000", stroke_width=30, stroke_linecap="round",
                 stroke_linejoin="round", opacity=0.2, transform="translate(0 5)"),
            path(d, fill="none", stroke=g[3], stroke_width=30, stroke_linecap="round", stroke_linejoin="round"),
            path(d, fill="none", stroke=g[1], stroke_width=21, stroke_linecap="round", stroke_linejoin="round"),
            path("M30 62L50 82M56 80L96 36", fill="none", stroke=g[0], stroke_width=5,
                 stroke_linecap="round", opacity=0.9, transform="translate(-2 -4)"))
    return svg


def cross():
    svg = Svg(128, 128)
    r = PALETTE["red"]
    d = "M34 34L94 94M94 34L34 94"
    svg.add(path(d, fill="none", stroke="#000", stroke_width=30, stroke_linecap="round",
                 opacity=0.2, transform="translate(0 5)"),
            path(d, fill="none", stroke=r[3], stroke_width=30, stroke_linecap="round"),
            path(d, fill="none", stroke=r[1], stroke_width=21, stroke_linecap="round"),
            path("M38 34L60 56M90 36L70 56", fill="none", stroke=r[0], stroke_width=5,
                 stroke_linecap="round", opacity=0.9))
    return svg


def plus():
    svg = Svg(128, 128)
    svg.add(*round_plate(svg, 64, 58, 54, PALETTE["green"]))
    svg.add(stroke_glyph("M64 32V84M38 58H90", width=17))
    return svg


def bar(w, h, fill_mat=None, inset=6):
    svg = Svg(w, h)
    r = h / 2
    if fill_mat is None:
        bg = svg.linear([(0, "#2b1d4f"), (1, "#4a3a78")], 0, 0, 0, 1)
        svg.add(path(rrect_d(2, 2, w - 4, h - 4, r - 2), fill=bg, stroke="#1c1236", stroke_width=4),
                path(rrect_d(8, 6, w - 16, h * 0.3, h * 0.15), fill="#000", opacity=0.25),
                path(rrect_d(4, h - 8, w - 8, 4, 2), fill="#ffffff", opacity=0.15))
    else:
        light, base, dark, line = fill_mat
        x, y, ww, hh = inset, inset, w - 2 * inset, h - 2 * inset
        face = svg.linear([(0, light), (0.5, base), (1, dark)], 0, 0, 0, 1)
        svg.add(path(rrect_d(x, y, ww, hh, hh / 2), fill=face, stroke=line, stroke_width=2.5),
                path(rrect_d(x + hh * 0.3, y + 3, ww - hh * 0.6, hh * 0.32, hh * 0.16),
                     fill="#ffffff", opacity=0.55))
    return svg


def slider_knob():
    svg = Svg(64, 64)
    svg.add(*round_plate(svg, 32, 29, 26, ("#ffffff", "#f3f0ff", "#c7bfe6", "#5a4a8f"), lip=3))
    svg.add(circle(32, 29, 9, fill=PALETTE["purple"][1], stroke=PALETTE["purple"][3], stroke_width=2))
    return svg


def toggle(on):
    svg = Svg(128, 64)
    mat = PALETTE["green"] if on else GREY
    light, base, dark, line = mat
    face = svg.linear([(0, dark), (1, base)], 0, 0, 0, 1)
    svg.add(path(rrect_d(3, 5, 122, 54, 27), fill=face, stroke=line, stroke_width=4),
            path(rrect_d(14, 12, 100, 12, 6), fill="#000", opacity=0.18))
    kx = 96 if on else 32
    knob = svg.radial([(0, "#ffffff"), (0.7, "#f4f2fa"), (1, "#c9c4da")], fx=0.4, fy=0.3)
    svg.add(circle(kx, 35, 24, fill="#000", opacity=0.2),
            circle(kx, 32, 24, fill=knob, stroke=line, stroke_width=3),
            ellipse(kx - 4, 22, 12, 6, fill="#ffffff", opacity=0.9))
    return svg


# ---------------------------------------------------------------- white glyph icons

def gear_d(cx, cy, ro, ri, teeth, hole):
    pts = []
    step = 360 / teeth
    for i in range(teeth):
        a = i * step
        for (r, da) in ((ri, -step * 0.5), (ri, -step * 0.28), (ro, -step * 0.17), (ro, step * 0.17),
                        (ri, step * 0.28)):
            pts.append(polar(cx, cy, r, a + da))
    d = rounded_poly(pts, 3)
    return d + circle_d(cx, cy, hole)


def gear():
    svg = Svg(128, 128)
    d = gear_d(64, 64, 50, 38, 8, 15)
    svg.add(path(d, fill=ICON_SHADE, opacity=0.35, fill_rule="evenodd", transform="translate(0 3)"),
            path(d, fill="none", stroke=ICON_SHADE, stroke_width=10, opacity=0.55, stroke_linejoin="round"),
            path(d, fill="#ffffff", fill_rule="evenodd"))
    return svg


def pause():
    svg = Svg(128, 128)
    d = rrect_d(34, 28, 22, 72, 8) + rrect_d(72, 28, 22, 72, 8)
    svg.add(icon_glyph(d))
    return svg


SPEAKER = "M24 50H42L66 28V100L42 78H24Z"


def sound(on):
    svg = Svg(128, 128)
    if on:
        svg.add(stroke_glyph(arc_d(66, 64, 20, -45, 45) + arc_d(66, 64, 38, -45, 45), width=10, rim=6))
    else:
        svg.add(stroke_glyph("M84 48L110 80M110 48L84 80", width=11, rim=6))
    svg.add(icon_glyph(rounded_poly([(22, 48), (42, 48), (68, 26), (68, 102), (42, 80), (22, 80)], 5)))
    return svg


def music(on):
    svg = Svg(128, 128)
    d = ("M24 92A15 11 0 1 0 54 92A15 11 0 1 0 24 92Z"
         "M76 82A15 11 0 1 0 106 82A15 11 0 1 0 76 82Z"
         "M48 92V30L106 18V82H98V34L56 43V92Z")
    svg.add(icon_glyph(d))
    if not on:
        svg.add(stroke_glyph("M22 22L106 106", width=11, rim=6))
    return svg


def play():
    svg = Svg(128, 128)
    svg.add(icon_glyph(rounded_poly([(40, 24), (104, 64), (40, 104)], 12)))
    return svg


def back():
    svg = Svg(128, 128)
    svg.add(stroke_glyph("M58 30L26 64L58 98M30 64H102", width=17))
    return svg


def home():
    svg = Svg(128, 128)
    house = rounded_poly([(64, 18), (112, 60), (98, 60), (98, 108), (76, 108), (76, 80), (52, 80),
                          (52, 108), (30, 108), (30, 60), (16, 60)], [8, 4, 2, 4, 2, 2, 2, 2, 4, 2, 4])
    svg.add(icon_glyph(house))
    return svg


def lock_parts(svg):
    shackle = "M38 58V40A26 26 0 0 1 90 40V58"
    return [path(shackle, fill="none", stroke=SILVER[3], stroke_width=18, stroke_linecap="round"),
            path(shackle, fill="none", stroke=SILVER[1], stroke_width=11, stroke_linecap="round"),
            path("M44 54V40A20 20 0 0 1 64 20", fill="none", stroke="#ffffff", stroke_width=3.5,
                 stroke_linecap="round", opacity=0.8),
            glossy(svg, rrect_d(20, 52, 88, 66, 16), GOLD, gloss=(50, 62, 28, 8, -5), sparkle=(96, 104, 3.5)),
            circle(64, 78, 9, fill=GOLD[3]), path("M60 80H68L70 100H58Z", fill=GOLD[3])]


def lock():
    svg = Svg(128, 128)
    svg.add(*lock_parts(svg))
    return svg


# ---------------------------------------------------------------- boxes, bars, people

def message_box():
    svg = Svg(600, 240)
    d = ("M40 10H560Q590 10 590 40V160Q590 190 560 190H150L96 232L104 190H40Q10 190 10 160V40"
         "Q10 10 40 10Z")
    fill = svg.linear([(0, "#ffffff"), (1, "#eef4ff")], 0, 0, 0, 1)
    # No band across the top: the bubble has no title, and a light strip there
    # reads as an empty one.
    svg.add(path(d, fill="#000", opacity=0.2, transform="translate(0 6)"),
            path(d, fill=fill, stroke="#2f5fb3", stroke_width=5, stroke_linejoin="round"))
    return svg


def avatar(girl):
    svg = Svg(256, 256)
    ring = svg.linear([(0, GOLD[0]), (0.5, GOLD[1]), (1, GOLD[2])], 0, 0, 0, 1)
    sky = svg.linear([(0, "#bfe8ff"), (1, "#7cc3ff")], 0, 0, 0, 1) if not girl else \
        svg.linear([(0, "#ffe0f0"), (1, "#ff9fcb")], 0, 0, 0, 1)
    frame = ellipse_poly(128, 128, 110, 110, n=72)
    skin, skin_d, line = "#ffd9b8", "#f0b48a", "#7a4224"
    hair = "#7a3e1c" if girl else "#3b2a20"
    hair_l = "#a85a2c" if girl else "#5e4534"
    shirt = PALETTE["purple"][1] if girl else PALETTE["blue"][1]
    items = [circle(128, 128, 110, fill=sky)]
    # shoulders, cut to the round frame
    shoulders = clipped_d("M40 256Q44 196 128 190Q212 196 216 256Z", frame)
    items.append(path(shoulders, fill=shirt, stroke=line, stroke_width=4))
    items.append(path("M108 192Q128 214 148 192", fill="none", stroke="#ffffff", stroke_width=6,
                      stroke_linecap="round", opacity=0.8))
    if girl:
        # pigtails behind the head
        for x in (58, 198):
            items.append(circle(x, 120, 26, fill=hair, stroke=line, stroke_width=4))
            items.append(circle(x, 96, 10, fill=PALETTE["red"][1], stroke=line, stroke_width=3))
    items.append(path("M116 170H140V196H116Z", fill=skin_d))
    items.append(circle(128, 124, 58, fill=skin, stroke=line, stroke_width=4))
    # ears
    for x in (70, 186):
        items.append(circle(x, 128, 11, fill=skin, stroke=line, stroke_width=4))
    items.append(circle(128, 124, 56, fill=skin))
    if girl:
        items.append(path("M70 124Q66 62 128 60Q190 62 186 124Q176 96 150 84Q130 100 96 98Q80 104 70 124Z",
                          fill=hair, stroke=line, stroke_width=4, stroke_linejoin="round"))
        items.append(path("M98 78Q120 68 150 74", fill="none", stroke=hair_l, stroke_width=5, stroke_linecap="round"))
    else:
        items.append(path("M70 118Q64 60 128 58Q194 58 186 118Q180 96 164 90Q150 100 128 92Q104 104 86 96"
                          "Q76 104 70 118Z", fill=hair, stroke=line, stroke_width=4, stroke_linejoin="round"))
        items.append(path("M96 74Q124 62 156 72", fill="none", stroke=hair_l, stroke_width=5, stroke_linecap="round"))
    # face
    for x in (106, 150):
        items.append(ellipse(x, 128, 8, 10, fill="#2b1a12"))
        items.append(circle(x + 3, 124, 3, fill="#ffffff"))
        items.append(ellipse(x + (-8 if x < 128 else 8), 146, 10, 6, fill="#ff8fa3", opacity=0.55))
    if girl:
        for x in (96, 160):
            sx = -1 if x < 128 else 1
            items.append(path(f"M{x} 118l{-6 * sx} -6", stroke="#2b1a12", stroke_width=3, stroke_linecap="round"))
    items.append(path("M112 152Q128 166 144 152", fill="none", stroke="#8a3a2a", stroke_width=5,
                      stroke_linecap="round"))
    svg.add(circle(128, 134, 112, fill="#000", opacity=0.2),
            "".join(items),
            circle(128, 128, 112, fill="none", stroke=GOLD[3], stroke_width=18),
            circle(128, 128, 112, fill="none", stroke=ring, stroke_width=12),
            path(arc_d(128, 128, 112, 200, 250), fill="none", stroke="#ffffff", stroke_width=4,
                 stroke_linecap="round", opacity=0.8))
    return svg


def finger():
    svg = Svg(128, 128)
    skin, line = "#ffd9b8", "#8a4a26"
    shapes = [rrect_d(50, 6, 24, 72, 12),       # index finger
              rrect_d(34, 52, 66, 58, 22),      # fist
              rrect_d(18, 64, 30, 22, 11)]      # thumb
    d = "".join(shapes)
    items = [path(d, fill="#000", opacity=0.22, transform="translate(3 5)")]
    items += [path(s, fill=skin, stroke=line, stroke_width=7) for s in shapes]
    items += [path(s, fill=skin) for s in shapes]
    items += [path("M74 62Q84 58 92 64M74 78Q86 74 96 80M74 94Q84 90 92 96", fill="none", stroke=line,
                   stroke_width=3.5, stroke_linecap="round", opacity=0.75),
              path("M56 18V46", stroke="#ffffff", stroke_width=4, stroke_linecap="round", opacity=0.7),
              path(rrect_d(54, 8, 16, 14, 7), fill="#fff0e6", stroke=line, stroke_width=2, opacity=0.9)]
    cuff = svg.linear([(0, "#ffffff"), (1, "#d7dcef")], 0, 0, 0, 1)
    items += [path(rrect_d(36, 104, 62, 20, 8), fill=cuff, stroke="#4a5578", stroke_width=4)]
    svg.add(group(items, transform="rotate(-12 64 64)"))
    return svg


def overlay_dark():
    svg = Svg(64, 64)
    svg.add(rect(0, 0, 64, 64, fill="#000000", opacity=0.62))
    return svg


def topbar():
    svg = Svg(1080, 200)
    bg = svg.linear([(0, "#b070ff"), (0.6, "#7a3fe0"), (1, "#5a22b8")], 0, 0, 0, 1)
    d = "M0 0H1080V150Q1080 190 1040 190H40Q0 190 0 150Z"
    svg.add(path(d, fill="#000", opacity=0.25, transform="translate(0 8)"),
            path(d, fill=bg, stroke="#3a1280", stroke_width=5),
            path("M24 14H1056V60Q540 80 24 60Z", fill=gloss_fill(svg, 0.35)),
            path("M0 174Q0 184 40 184H1040Q1080 184 1080 174", fill="none", stroke="#d7b5ff",
                 stroke_width=4, opacity=0.7))
    for i, x in enumerate(range(60, 1080, 120)):
        svg.add(circle(x, 150 if i % 2 else 130, 5, fill="#ffffff", opacity=0.25))
    return svg


def goal_bg():
    svg = Svg(160, 160)
    fill = svg.linear([(0, "#ffffff", 0.75), (1, "#e4ddff", 0.6)], 0, 0, 0, 1)
    svg.add(path(rrect_d(6, 10, 148, 146, 30), fill="#000", opacity=0.15),
            path(rrect_d(6, 6, 148, 146, 30), fill=fill, stroke="#7a3fe0", stroke_width=4),
            path(rrect_d(18, 14, 124, 30, 15), fill="#ffffff", opacity=0.6))
    return svg


def build(out):
    out("ui/panel.svg", panel())
    out("ui/panel_header.svg", panel_header())
    for name in ("green", "blue", "orange", "red"):
        out(f"ui/button_{name}.svg", button(PALETTE[name]))
    out("ui/button_round.svg", button_round())
    out("ui/button_close.svg", button_close())
    out("ui/tab_on.svg", tab(True))
    out("ui/tab_off.svg", tab(False))
    out("ui/badge_best.svg", badge_best())
    out("ui/badge_popular.svg", badge_popular())
    out("ui/ribbon.svg", ribbon())
    out("ui/star_on.svg", star_icon(True))
    out("ui/star_off.svg", star_icon(False))
    out("ui/star_small.svg", star_icon(True, 64, small=True))
    out("ui/coin.svg", coin())
    out("ui/heart.svg", heart(True))
    out("ui/heart_empty.svg", heart(False))
    out("ui/spin.svg", spin_token())
    out("ui/tick.svg", tick())
    out("ui/cross.svg", cross())
    out("ui/plus.svg", plus())
    out("ui/progress_bg.svg", bar(512, 56))
    out("ui/progress_fill.svg", bar(512, 56, PALETTE["green"]))
    out("ui/slider_bg.svg", bar(400, 40))
    out("ui/slider_fill.svg", bar(400, 40, PALETTE["purple"], inset=5))
    out("ui/slider_knob.svg", slider_knob())
    out("ui/toggle_on.svg", toggle(True))
    out("ui/toggle_off.svg", toggle(False))
    out("ui/gear.svg", gear())
    out("ui/pause.svg", pause())
    out("ui/sound_on.svg", sound(True))
    out("ui/sound_off.svg", sound(False))
    out("ui/music_on.svg", music(True))
    out("ui/music_off.svg", music(False))
    out("ui/lock.svg", lock())
    out("ui/play.svg", play())
    out("ui/back.svg", back())
    out("ui/home.svg", home())
    out("ui/message_box.svg", message_box())
    out("ui/avatar_girl.svg", avatar(True))
    out("ui/avatar_boy.svg", avatar(False))
    out("ui/finger.svg", finger())
    out("ui/overlay_dark.svg", overlay_dark())
    out("ui/topbar.svg", topbar())
    out("ui/goal_bg.svg", goal_bg())
