#!/usr/bin/env python3
"""Writes resources/map/level_map.json: five regions of twenty levels stacked
from the bottom up, one button per level along a winding path, path dots
between neighbours and a few decorations per region. Deterministic.

    python3 tools/map/make_map.py            # rewrite the map
    python3 tools/map/make_map.py --check    # fail if the file differs

The game reads the file as data; hand edits are fine too (positions are map
units: x from the left edge of the 1080-wide map, y up from its bottom)."""

import json
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.normpath(os.path.join(HERE, "..", "..", "resources", "map", "level_map.json"))

WIDTH = 1080
REGION_H = 1920
PER_REGION = 20
MARGIN = 150  # first and last button of a region keep off its edges

REGIONS = [
    ("Sugarvale Meadow", "art/map/background_1.svg", [1.0, 1.0, 1.0],
     "Welcome to Sugarvale! The meadow is where every candy journey begins."),
    ("Caramel Creek", "art/map/background_2.svg", [1.0, 0.96, 0.9],
     "Caramel Creek lies behind these clouds. Win level 20 to blow them away!"),
    ("Gumdrop Grove", "art/map/background_3.svg", [1.0, 1.0, 1.0],
     "Gumdrop Grove is waiting up here. Win level 40 to clear the sky!"),
    ("Licorice Lagoon", "art/map/background_2.svg", [0.86, 0.92, 1.0],
     "Licorice Lagoon hides in the mist. Win level 60 to sail on!"),
    ("Frosting Peaks", "art/map/background_1.svg", [0.92, 0.9, 1.0],
     "The Frosting Peaks crown Sugarvale. Win level 80 to reach the top!"),
]

DECOR = ["art/map/gift.svg", "art/map/daily_bonus_chest.svg"]


def button_positions():
    """Twenty buttons per region at equal steps along a winding path, so
    neighbours never crowd each other where the path turns."""
    out = []
    for r in range(len(REGIONS)):
        # the path of one region, sampled finely: two full swings bottom to top
        pts = []
        steps = 2000
        for s in range(steps + 1):
            t = s / steps
            y = r * REGION_H + MARGIN + (REGION_H - 2 * MARGIN) * t
            x = WIDTH / 2 + 330 * math.sin(2 * math.pi * 2 * t + r * math.pi)
            pts.append((x, y))
        length = [0.0]
        for (x0, y0), (x1, y1) in zip(pts, pts[1:]):
            length.append(length[-1] + math.hypot(x1 - x0, y1 - y0))
        j = 0
        for i in range(PER_REGION):
            want = length[-1] * i / (PER_REGION - 1)
            while j < len(length) - 1 and length[j] < want:
                j += 1
            x, y = pts[j]
            out.append({"level": r * PER_REGION + i + 1, "x": round(x, 1), "y": round(y, 1)})
    return out


def decorations(buttons):
    deco = []
    # three dots between neighbours
    for a, b in zip(buttons, buttons[1:]):
        for k in (1, 2, 3):
            t = k / 4
            deco.append({"sprite": "art/map/path_dot.svg", "x": round(a["x"] + (b["x"] - a["x"]) * t, 1),
                         "y": round(a["y"] + (b["y"] - a["y"]) * t, 1), "width": 26, "height": 26})
    # a gift or a chest beside the path in each half region, on the far side of the swing
    for r in range(len(REGIONS)):
        for half in range(2):
            y = r * REGION_H + REGION_H * (0.3 + 0.45 * half)
            nearest = min(buttons, key=lambda b: abs(b["y"] - y))
            x = 150 if nearest["x"] > WIDTH / 2 else WIDTH - 150
            deco.append({"sprite": DECOR[(r + half) % 2], "x": x, "y": round(y, 1), "width": 150, "height": 130,
                         "rotation": -8 if x < WIDTH / 2 else 8})
    return deco


def build():
    buttons = button_positions()
    data = {
        "width": WIDTH,
        "regionHeight": REGION_H,
        "storyScrollTo": -7120,
        "regions": [{"name": n, "background": bg, "tint": tint, "info": info} for n, bg, tint, info in REGIONS],
        "buttons": buttons,
        "decorations": decorations(buttons),
    }
    return json.dumps(data, indent=1) + "\n"


def main():
    text = build()
    if "--check" in sys.argv[1:]:
        try:
            with open(OUT, encoding="utf-8") as f:
                same = f.read() == text
        except OSError:
            same = False
        if not same:
            sys.exit("resources/map/level_map.json is out of date")
        print("level map up to date")
        return
    os.makedirs(os.path.dirname(OUT), exist_ok=True)
    with open(OUT, "w", encoding="utf-8") as f:
        f.write(text)
    print("wrote " + OUT)


if __name__ == "__main__":
    main()
