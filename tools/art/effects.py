"""Particle and blast sprites. Soft radial glows with bright cores; the game
fades, scales and tints them, so they carry their own colour but no shadow."""

import math
import random

from svgkit import (Svg, path, circle, ellipse, rect, group, polar, star_d, rounded_poly,
                    regular_points, smooth_closed, sector_d)
from style import PALETTE, COLORS, CHOCOLATE, RAINBOW, GOLD, tint, shade


def burst_d(cx, cy, ro, ri, n, tip=3, inner=2, start=-90):
    return star_d(cx, cy, ro, ri, n, tip=tip, inner=inner, start=start)


def explosion(color):
    svg = Svg(128, 128)
    light, base, dark, line = PALETTE[color]
    glow = svg.radial([(0, "#ffffff"), (0.25, light), (0.6, base, 0.6), (1, base, 0)])
    svg.add(circle(64, 64, 62, fill=glow))
    ray = svg.radial([(0, "#ffffff"), (0.45, light), (1, base)])
    svg.add(path(burst_d(64, 64, 58, 22, 8, tip=4, inner=3), fill=ray, opacity=0.9),
            path(burst_d(64, 64, 40, 18, 8, tip=3, inner=2, start=-67.5), fill="#ffffff", opacity=0.75),
            circle(64, 64, 14, fill="#ffffff"))
    rnd = random.Random(COLORS.index(color) + 11)
    for i in range(7):
        a = i * 360 / 7 + rnd.uniform(-12, 12)
        x, y = polar(64, 64, rnd.uniform(44, 56), a)
        svg.add(circle(x, y, rnd.uniform(3, 5.5), fill=light, stroke=base, stroke_width=1.5))
    return svg


def spark():
    svg = Svg(64, 64)
    g = svg.radial([(0, "#ffffff"), (0.3, "#fff6c0", 0.8), (1, "#ffd21c", 0)])
    svg.add(circle(32, 32, 30, fill=g),
            path(star_d(32, 32, 30, 5, 4, tip=1, inner=2, start=-90), fill="#ffffff"),
            path(star_d(32, 32, 16, 4, 4, tip=1, inner=1, start=-45), fill="#ffffff", opacity=0.8))
    return svg


def star_particle():
    svg = Svg(64, 64)
    fill = svg.radial([(0, GOLD[0]), (0.55, GOLD[1]), (1, GOLD[2])], fx=0.4, fy=0.35)
    d = star_d(32, 34, 29, 14, 5, tip=5, inner=2)
    svg.add(path(d, fill=fill, stroke=GOLD[3], stroke_width=2.5, stroke_linejoin="round"),
            ellipse(25, 26, 7, 4, fill="#ffffff", opacity=0.75, transform="rotate(-30 25 26)"))
    return svg


def spawn():
    svg = Svg(128, 128)
    g = svg.radial([(0, "#ffffff", 0.9), (0.45, "#ffffff", 0.35), (0.7, "#c9f0ff", 0.8),
                    (0.82, "#ffffff", 0.9), (1, "#ffffff", 0)])
    svg.add(circle(64, 64, 62, fill=g))
    for i in range(8):
        x, y = polar(64, 64, 50, i * 45 + 22.5)
        svg.add(path(star_d(x, y, 7, 2, 4, tip=1, inner=1), fill="#ffffff"))
    return svg


def beam(vertical):
    # long thin beam that the game stretches across a row or column; drawn
    # horizontal and turned for the vertical one
    w, h = (128, 512) if vertical else (512, 128)
    svg = Svg(w, h)

    def lozenge(half):
        t = 64 - half
        b = 64 + half
        return (f"M0 64Q56 {t + 4} 120 {t}H392Q456 {t + 4} 512 64Q456 {b - 4} 392 {b}H120Q56 {b - 4} 0 64Z")

    glow = svg.linear([(0, "#7fd4ff", 0), (0.5, "#7fd4ff", 0.55), (1, "#7fd4ff", 0)], 0, 0, 0, 1)
    mid = svg.linear([(0, "#bfeaff", 0.2), (0.5, "#e8f8ff"), (1, "#bfeaff", 0.2)], 0, 0, 0, 1)
    items = [path(lozenge(60), fill=glow), path(lozenge(34), fill=mid),
             path(lozenge(10), fill="#ffffff")]
    rnd = random.Random(5 if vertical else 4)
    for i in range(10):
        t = 40 + i * 48 + rnd.uniform(-10, 10)
        o = rnd.uniform(-26, 26) * min(1, t / 120, (512 - t) / 120)
        items.append(path(star_d(t, 64 + o, rnd.uniform(7, 11), 2.5, 4, tip=1, inner=1), fill="#ffffff"))
    svg.add(group(items, transform="translate(128 0) rotate(90)") if vertical else "".join(items))
    return svg


def wrapped_blast():
    svg = Svg(256, 256)
    ring = svg.radial([(0, "#ffffff", 0.95), (0.35, "#fff3b0", 0.6), (0.62, "#ffb000", 0.15),
                       (0.8, "#ffd75a", 0.95), (0.88, "#ffffff", 0.9), (1, "#ff9a1f", 0)])
    svg.add(circle(128, 128, 126, fill=ring))
    for i in range(12):
        a = i * 30
        p1 = polar(128, 128, 70, a)
        p2 = polar(128, 128, 118, a)
        svg.add(path(f"M{p1[0]:.1f} {p1[1]:.1f}L{p2[0]:.1f} {p2[1]:.1f}", stroke="#ffffff",
                     stroke_width=6, stroke_linecap="round", opacity=0.8))
    return svg


def color_bomb_blast():
    svg = Svg(256, 256)
    for i, col in enumerate(RAINBOW[:7]):
        a0 = i * 360 / 7 - 90
        svg.add(path(sector_d(128, 128, 124, a0, a0 + 360 / 7, 84), fill=col, opacity=0.75))
    core = svg.radial([(0, "#ffffff"), (0.6, "#ffffff", 0.85), (1, "#ffffff", 0)])
    svg.add(circle(128, 128, 96, fill=core))
    for i in range(14):
        a = i * 360 / 14 + 12
        x, y = polar(128, 128, 104, a)
        svg.add(path(star_d(x, y, 9, 3, 4, tip=1, inner=1), fill="#ffffff"))
    return svg


def droplets(svg, seed, fill, edge, count, spread=52, big=12):
    rnd = random.Random(seed)
    out = []
    for i in range(count):
        a = i * 360 / count + rnd.uniform(-15, 15)
        dist = rnd.uniform(spread * 0.45, spread)
        r = rnd.uniform(big * 0.45, big)
        x, y = polar(64, 64, dist, a)
        # drop stretched along its flight direction
        out.append(ellipse(x, y, r * 1.35, r, fill=fill, stroke=edge, stroke_width=2,
                           transform=f"rotate({a:.0f} {x:.1f} {y:.1f})"))
        out.append(circle(x - r * 0.3, y - r * 0.35, r * 0.3, fill="#ffffff", opacity=0.8))
    return out


def splash(seed, light, base, edge):
    svg = Svg(128, 128)
    fill = svg.radial([(0, light), (1, base)], fx=0.35, fy=0.3)
    core = smooth_closed([polar(64, 64, r, i * 36) for i, r in
                          enumerate((22, 14, 24, 15, 21, 13, 25, 14, 22, 15))])
    svg.add(path(core, fill=fill, stroke=edge, stroke_width=2.5, opacity=0.9),
            *droplets(svg, seed, fill, edge, 8))
    return svg


def ice_shards():
    svg = Svg(128, 128)
    fill = svg.linear([(0, "#ffffff"), (0.5, "#bff0ff"), (1, "#6cc6f0")], 0, 0, 1, 1)
    rnd = random.Random(3)
    for i in range(9):
        a = i * 40 + rnd.uniform(-10, 10)
        d = rnd.uniform(24, 50)
        x, y = polar(64, 64, d, a)
        s = rnd.uniform(8, 15)
        pts = [polar(x, y, s, a), polar(x, y, s * 0.5, a + 120), polar(x, y, s * 0.7, a + 215)]
        svg.add(path("M" + " L".join(f"{px:.1f} {py:.1f}" for px, py in pts) + "Z", fill=fill,
                     stroke="#3d96c8", stroke_width=2, stroke_linejoin="round"))
    g = svg.radial([(0, "#ffffff", 0.9), (1, "#bff0ff", 0)])
    svg.add(circle(64, 64, 22, fill=g))
    return svg


def marshmallow_puff():
    svg = Svg(128, 128)
    fill = svg.radial([(0, "#ffffff"), (0.7, "#fff2f7"), (1, "#f6c6dc")], fx=0.4, fy=0.35)
    for (x, y, r) in ((64, 66, 30), (38, 56, 20), (90, 56, 20), (50, 86, 19), (80, 88, 19),
                      (64, 40, 19)):
        svg.add(circle(x, y, r, fill=fill, stroke="#e2a0bf", stroke_width=2.5))
    svg.add(circle(64, 66, 30, fill=fill), circle(54, 50, 6, fill="#ffffff"))
    for (x, y, r) in ((16, 30, 6), (112, 34, 5), (18, 100, 5), (110, 104, 6)):
        svg.add(circle(x, y, r, fill="#ffffff", stroke="#e2a0bf", stroke_width=2))
    return svg


def chocolate_crumbs():
    svg = Svg(128, 128)
    rnd = random.Random(8)
    fill = svg.linear([(0, CHOCOLATE[0]), (1, CHOCOLATE[2])], 0, 0, 1, 1)
    for i in range(10):
        a = i * 36 + rnd.uniform(-12, 12)
        x, y = polar(64, 64, rnd.uniform(14, 50), a)
        s = rnd.uniform(6, 13)
        pts = [polar(x, y, s * rnd.uniform(0.7, 1.1), a + k * 72 + rnd.uniform(-15, 15)) for k in range(5)]
        svg.add(path(rounded_poly(pts, 2), fill=fill, stroke=CHOCOLATE[3], stroke_width=2))
    return svg


def collect_glow():
    svg = Svg(128, 128)
    g = svg.radial([(0, "#ffffff"), (0.3, "#fff3a0", 0.9), (0.65, "#ffc72c", 0.35), (1, "#ffc72c", 0)])
    rays = svg.radial([(0, "#ffffff", 0.9), (1, "#fff3a0", 0)])
    svg.add(path(star_d(64, 64, 62, 12, 12, tip=2, inner=1), fill=rays),
            circle(64, 64, 52, fill=g))
    return svg


def build(out):
    for c in COLORS:
        out(f"fx/explosion_{c}.svg", explosion(c))
    out("fx/spark.svg", spark())
    out("fx/star_particle.svg", star_particle())
    out("fx/spawn.svg", spawn())
    out("fx/striped_beam_h.svg", beam(False))
    out("fx/striped_beam_v.svg", beam(True))
    out("fx/wrapped_blast.svg", wrapped_blast())
    out("fx/color_bomb_blast.svg", color_bomb_blast())
    out("fx/honey_splash.svg", splash(21, "#ffe680", "#ffab00", "#c06d00"))
    out("fx/ice_shards.svg", ice_shards())
    out("fx/syrup_splash.svg", splash(22, "#ffb3d6", "#ff4f9a", "#a3125a"))
    out("fx/marshmallow_puff.svg", marshmallow_puff())
    out("fx/chocolate_crumbs.svg", chocolate_crumbs())
    out("fx/collect_glow.svg", collect_glow())
