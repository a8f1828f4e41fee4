"""Levels 25-100: regions 2 to 5 of the map, twenty levels each (region 2 began
with the mixed levels 21-24).

Each region brings one idea forward:

  region 2 (21-40)  layers: ice and syrup, single and double, in thicker shapes
  region 3 (41-60)  chocolate: a blocker that spreads unless it is broken
  region 4 (61-80)  timed levels: goals against the clock
  region 5 (81-100) the slot machine's part: cherries earn spins, and the reels
                    of each level pay towards its goals (its own slot settings)

Difficulty is a saw: within a region the target win rate of the simulated
player falls in four climbs to a peak at every fifth level, with a rest after
each peak, and the last level of a region is its hardest. Later regions sit a
little lower. `target()` states the curve; tools/levels/targets.json is written
from it and the report draws it beside the measured one.

The layouts are drawn here; the move and second limits and the star scores come
from tuning.json, which tools/levels/tune.py writes from a simulator run (a
level's play with a generous limit shows how many moves each win needed, so one
run gives the win rate for every limit).
"""

import json
import pathlib

from make_levels import BOOSTERS, all_chocolate, blocks, candies, collect, element, score

HERE = pathlib.Path(__file__).resolve().parent

# Win rate by place in a region (1-20): four climbs to peaks at 5, 10, 15 and
# 20, a rest after each of the first three.
SAW = [0.92, 0.86, 0.80, 0.72, 0.62,
       0.90, 0.82, 0.74, 0.65, 0.55,
       0.88, 0.78, 0.68, 0.58, 0.48,
       0.85, 0.72, 0.60, 0.50, 0.38]
REGION_SHIFT = {2: 0.0, 3: -0.02, 4: -0.04, 5: -0.06}


def target(n):
    region = (n - 1) // 20 + 1
    return round(SAW[(n - 1) % 20] + REGION_SHIFT[region], 2)


def place(n):
    return (n - 1) % 20 + 1


def is_peak(n):
    return place(n) % 5 == 0


def is_rest(n):
    return place(n) in (1, 6, 11, 16)


# --- drawing boards ---------------------------------------------------------------------

def board(w=9, h=9):
    return [["?"] * w for _ in range(h)]


def holes(g, cells):
    for x, y in cells:
        g[y][x] = "#"


def put(g, cells, token):
    for x, y in cells:
        g[y][x] = token


def lay(g, cells, suffix):
    """Lays an element under every candy cell among `cells`."""
    for x, y in cells:
        if g[y][x] in ("?",) or g[y][x][0] in "bgopry" and ":" not in g[y][x]:
            g[y][x] = g[y][x] + ":" + suffix


def text(g):
    width = max(len(t) for row in g for t in row)
    return "\n".join(" ".join(t.ljust(width) for t in row) for row in g)


def rect(x0, y0, x1, y1):
    return [(x, y) for y in range(y0, y1 + 1) for x in range(x0, x1 + 1)]


def ring(x0, y0, x1, y1):
    return [(x, y) for (x, y) in rect(x0, y0, x1, y1) if x in (x0, x1) or y in (y0, y1)]


def diamond(cx, cy, r):
    return [(x, y) for y in range(9) for x in range(9) if abs(x - cx) + abs(y - cy) <= r]


def count(g, suffix):
    return sum(1 for row in g for t in row if t.endswith(":" + suffix))


SHAPES = {
    "full": [],
    "corners": [(0, 0), (8, 0), (0, 8), (8, 8)],
    "bites": [(0, 0), (1, 0), (7, 0), (8, 0), (0, 8), (8, 8)],
    "waist": [(0, 4), (1, 4), (7, 4), (8, 4)],
    "pillars": [(2, 0), (6, 0), (2, 1), (6, 1)],
    "cross": [(4, 0), (4, 1), (0, 4), (8, 4)],
    "steps": [(0, 0), (1, 0), (2, 0), (0, 1), (1, 1), (0, 2)],
}


def shaped(name, w=9, h=9):
    g = board(w, h)
    holes(g, [(x, y) for (x, y) in SHAPES[name] if x < w and y < h])
    return g


def colours(n):
    return "bgopry" if is_peak(n) else ("bgory", "bgopr", "bgopy", "bgpry")[n % 4]


def boosters(n):
    return [BOOSTERS[:2], BOOSTERS[:3], BOOSTERS, ["Lollipop", "Switch"], ["Bomb", "ColorBomb"]][n % 5]


def base(n, g, goals, limit, limit_type="Moves", **extra):
    spec = dict(limitType=limit_type, limit=limit, colors=colours(n), grid=text(g), goals=goals,
                scores=(3000, 6000, 9000), boosters=boosters(n), award="Striped" if n % 2 else "Wrapped",
                target=target(n))
    if limit_type == "Time":
        spec["award_on"] = False
    spec.update(extra)
    return spec


# --- region 2: layers (25-40) -------------------------------------------------------------

def region2():
    out = {}
    # (level, shape, [(cells, element)], share of the layers to clear)
    plans = {
        25: ("full", [(rect(0, 6, 8, 8), "i")], 0.8),
        26: ("corners", [(diamond(4, 4, 2), "S"), (ring(2, 2, 6, 6), "s")], 1.0),
        27: ("bites", [(rect(0, 3, 8, 5), "i"), (rect(3, 0, 5, 2), "s")], 1.0),
        28: ("waist", [(rect(1, 1, 3, 3) + rect(5, 1, 7, 3), "S"), (rect(1, 5, 7, 7), "i")], 1.0),
        29: ("full", [(diamond(4, 4, 3), "S"), (ring(0, 0, 8, 8), "i")], 1.0),
        30: ("corners", [(rect(2, 2, 6, 6), "i")], 0.75),
        31: ("pillars", [(ring(1, 2, 7, 8), "s"), (rect(3, 4, 5, 6), "S")], 1.0),
        32: ("cross", [(rect(0, 0, 3, 3) + rect(5, 5, 8, 8), "i"), (rect(5, 0, 8, 3) + rect(0, 5, 3, 8), "s")], 0.8),
        33: ("full", [(rect(0, 2, 8, 6), "S")], 1.0),
        34: ("steps", [(rect(3, 3, 8, 8), "i"), (diamond(5, 5, 2), "S")], 1.0),
        35: ("bites", [(ring(0, 1, 8, 8), "S"), (rect(2, 3, 6, 6), "i")], 0.7),
        36: ("full", [(rect(0, 7, 8, 8), "s")], 0.8),
        37: ("waist", [(rect(2, 0, 6, 3), "i"), (rect(2, 5, 6, 8), "S")], 1.0),
        38: ("corners", [(diamond(4, 4, 4), "i"), (diamond(4, 4, 1), "S")], 1.0),
        39: ("cross", [(rect(0, 5, 8, 8), "S"), (rect(1, 1, 7, 3), "i")], 1.0),
        40: ("full", [(ring(0, 0, 8, 8) + ring(2, 2, 6, 6), "S"), (ring(1, 1, 7, 7) + ring(3, 3, 5, 5), "i"),
                      ([(4, 4)], "S")], 0.7),
    }
    names = {"i": "Ice", "s": "Syrup1", "S": "Syrup2", "h": "Honey"}
    for n, (shape, layers, share) in plans.items():
        g = shaped(shape)
        for cells, e in layers:
            lay(g, cells, e)
        goals = []
        ice = count(g, "i")
        s2 = count(g, "S")
        s1 = count(g, "s") + s2
        if ice:
            goals.append(element("Ice", max(1, int(ice * share))))
        if s2:
            goals.append(element("Syrup2", max(1, int(s2 * share))))
        if s1 and (count(g, "s") or not s2):
            goals.append(element("Syrup1", max(1, int(s1 * share))))
        if is_rest(n) and n % 2 == 0:
            goals.append(score(4000))
        out[n] = base(n, g, goals, 45)
    return out


# --- region 3: chocolate (41-60) ----------------------------------------------------------

def region3():
    out = {}
    # (level, shape, chocolate cells, extra: (kind, cells, amount share))
    plans = {
        41: ("full", [(0, 8), (8, 8)], None),
        42: ("full", [(0, 8), (1, 8), (7, 8), (8, 8)], None),
        43: ("corners", rect(1, 7, 2, 8) + rect(6, 7, 7, 8), None),
        44: ("full", [(x, 8) for x in range(0, 9, 2)], ("candies", "Red", 25)),
        45: ("bites", rect(0, 7, 2, 8) + rect(6, 7, 8, 8) + [(4, 8)], ("honey", rect(2, 2, 6, 4), 1.0)),
        46: ("full", [(4, 8)], ("honey", diamond(4, 4, 2), 0.8)),
        47: ("waist", rect(0, 8, 8, 8), None),
        48: ("full", rect(0, 7, 1, 8) + rect(7, 7, 8, 8), ("marsh", [(2, 6), (3, 6), (5, 6), (6, 6)], 1.0)),
        49: ("pillars", rect(0, 6, 0, 8) + rect(8, 6, 8, 8) + rect(3, 8, 5, 8), ("ice", rect(2, 0, 6, 2), 1.0)),
        50: ("corners", rect(1, 7, 7, 8), ("candies", "Blue", 35)),
        51: ("full", [(0, 8), (8, 8), (4, 8)], None),
        52: ("cross", rect(0, 8, 2, 8) + rect(6, 8, 8, 8), ("honey", rect(1, 1, 3, 3) + rect(5, 1, 7, 3), 1.0)),
        53: ("full", [(x, 8) for x in range(9)] + [(0, 7), (8, 7)], None),
        54: ("steps", rect(5, 6, 8, 8), ("ice", rect(0, 4, 4, 8), 1.0)),
        55: ("bites", rect(0, 7, 8, 8), ("marsh", [(1, 5), (3, 5), (5, 5), (7, 5)], 1.0)),
        56: ("full", [(2, 8), (6, 8)], ("candies", "Green", 25)),
        57: ("waist", rect(0, 7, 2, 8) + rect(6, 7, 8, 8), ("honey", rect(3, 5, 5, 8), 1.0)),
        58: ("corners", rect(1, 6, 2, 8) + rect(6, 6, 7, 8) + [(4, 8)], ("ice", ring(1, 1, 7, 4), 1.0)),
        59: ("full", rect(0, 7, 8, 8), ("candies", "Purple", 30)),
        60: ("full", rect(0, 6, 1, 8) + rect(7, 6, 8, 8), ("syrup", rect(1, 1, 7, 4), 0.8)),
    }
    for n, (shape, choc, extra) in plans.items():
        g = shaped(shape)
        put(g, [c for c in choc if g[c[1]][c[0]] != "#"], "C")
        goals = [all_chocolate()]
        if extra:
            kind = extra[0]
            if kind == "candies":
                colour = extra[1]
                goals.append(candies(colour, extra[2]))
            elif kind == "marsh":
                put(g, extra[1], "M")
                goals.append(blocks("Marshmallow", len(extra[1])))
            else:
                suffix = {"honey": "h", "ice": "i", "syrup": "S"}[kind]
                lay(g, extra[1], suffix)
                have = count(g, suffix)
                name = {"h": "Honey", "i": "Ice", "S": "Syrup2"}[suffix]
                goals.append(element(name, max(1, int(have * extra[2]))))
        spec = base(n, g, goals, 45)
        if extra and extra[0] == "candies" and extra[1][0].lower() not in spec["colors"]:
            spec["colors"] = "".join(sorted(set(spec["colors"]) | {extra[1][0].lower()}))
        out[n] = spec
    return out


# --- region 4: timed levels (61-80) --------------------------------------------------------

def region4():
    out = {}
    # (level, shape, goals maker, layers)
    plans = {
        61: ("full", lambda g: [score(6000)], []),
        62: ("corners", lambda g: [candies("Red", 25)], []),
        63: ("full", lambda g: [candies("Blue", 25), candies("Yellow", 25)], []),
        64: ("bites", lambda g: [element("Ice", count(g, "i"))], [(rect(0, 6, 8, 8), "i")]),
        65: ("waist", lambda g: [score(12000), candies("Green", 40)], []),
        66: ("full", lambda g: [score(7000)], []),
        67: ("cross", lambda g: [element("Honey", count(g, "h"))], [(diamond(4, 4, 2), "h")]),
        68: ("full", lambda g: [candies("Orange", 30), candies("Purple", 30)], []),
        69: ("pillars", lambda g: [element("Syrup1", count(g, "s")), score(8000)], [(rect(0, 4, 8, 7), "s")]),
        70: ("corners", lambda g: [candies("Red", 35), candies("Blue", 35), candies("Green", 35)], []),
        71: ("full", lambda g: [candies("Yellow", 30)], []),
        72: ("steps", lambda g: [element("Ice", count(g, "i"))], [(rect(3, 2, 8, 8), "i")]),
        73: ("full", lambda g: [blocks("Marshmallow", 6), score(8000)], []),
        74: ("bites", lambda g: [element("Syrup2", count(g, "S"))], [(rect(2, 2, 6, 6), "S")]),
        75: ("waist", lambda g: [candies("Purple", 40), candies("Orange", 40), score(15000)], []),
        76: ("full", lambda g: [score(9000)], []),
        77: ("cross", lambda g: [element("Ice", count(g, "i")), element("Honey", count(g, "h"))],
             [(rect(0, 0, 8, 2), "i"), (rect(2, 6, 6, 8), "h")]),
        78: ("full", lambda g: [candies("Red", 45), candies("Green", 45)], []),
        79: ("corners", lambda g: [element("Syrup2", count(g, "S")), element("Syrup1", count(g, "S") + count(g, "s"))],
             [(ring(1, 1, 7, 7), "S"), (rect(3, 3, 5, 5), "s")]),
        80: ("full", lambda g: [candies("Blue", 45), candies("Yellow", 45), element("Ice", count(g, "i"))],
             [(ring(0, 0, 8, 8), "i")]),
    }
    for n, (shape, goals_of, layers) in plans.items():
        g = shaped(shape)
        for cells, e in layers:
            lay(g, cells, e)
        if n == 73:
            put(g, [(1, 7), (3, 7), (5, 7), (7, 7), (2, 5), (6, 5)], "M")
        spec = base(n, g, goals_of(g), 150, limit_type="Time")
        for goal in spec["goals"]:
            if "candyType" in goal and goal["candyType"][0].lower() not in spec["colors"]:
                spec["colors"] = "".join(sorted(set(spec["colors"]) | {goal["candyType"][0].lower()}))
        out[n] = spec
    return out


# --- region 5: the slot machine's part (81-100) ----------------------------------------------

def slot_settings(n, goals):
    """Reels that pay towards the level's goals more often as the region climbs."""
    goal_chance = round(0.25 + 0.01 * place(n), 2)
    return {"CoinsToWin": 40 + 2 * place(n), "OverallChance": 0.6, "GoalChance": goal_chance,
            "BoosterChance": 0.1}


def region5():
    out = {}
    # (level, shape, cherries on the board, cherries to collect, other goal, layers, chance of drop-ins)
    plans = {
        81: ("full", [(2, 1), (6, 1)], 3, None, [], 20),
        82: ("corners", [(4, 0)], 3, ("candies", "Red", 20), [], 25),
        83: ("full", [(1, 2), (4, 2), (7, 2)], 4, ("ice", None), [(rect(0, 7, 8, 8), "i")], 20),
        84: ("bites", [(3, 1), (5, 1)], 4, ("candies", "Blue", 30), [], 25),
        85: ("waist", [(2, 0), (6, 0)], 5, ("honey", None), [(rect(2, 5, 6, 7), "h")], 25),
        86: ("full", [(4, 1)], 3, None, [], 30),
        87: ("cross", [(2, 2), (6, 2)], 4, ("ice", None), [(rect(0, 6, 8, 7), "i")], 25),
        88: ("full", [(1, 1), (7, 1)], 4, ("candies", "Green", 30), [], 25),
        89: ("pillars", [(4, 2)], 5, ("syrup", None), [(rect(1, 5, 7, 7), "S")], 25),
        90: ("corners", [(2, 1), (4, 1), (6, 1)], 5, ("candies", "Purple", 35), [], 25),
        91: ("full", [(3, 1), (5, 1)], 3, None, [], 30),
        92: ("steps", [(5, 1)], 4, ("honey", None), [(rect(3, 4, 8, 8), "h")], 25),
        93: ("full", [(1, 2), (7, 2)], 5, ("ice", None), [(diamond(4, 5, 3), "i")], 25),
        94: ("bites", [(3, 2), (5, 2)], 5, ("candies", "Orange", 35), [], 25),
        95: ("waist", [(1, 1), (4, 1), (7, 1)], 6, ("syrup", None), [(rect(0, 6, 8, 8), "S")], 25),
        96: ("full", [(4, 2)], 4, None, [], 30),
        97: ("cross", [(2, 1), (6, 1)], 5, ("honey", None), [(ring(1, 1, 7, 7), "h")], 25),
        98: ("full", [(1, 1), (4, 1), (7, 1)], 6, ("candies", "Yellow", 40), [], 20),
        99: ("corners", [(2, 2), (6, 2)], 6, ("ice", None), [(rect(1, 3, 7, 8), "i")], 20),
        100: ("full", [(1, 1), (4, 0), (7, 1)], 7, ("syrup", None), [(ring(0, 2, 8, 8), "S"), (rect(2, 4, 6, 6), "i")], 20),
    }
    for n, (shape, cherries, wanted, other, layers, chance) in plans.items():
        g = shaped(shape)
        put(g, cherries, "K")
        for cells, e in layers:
            lay(g, cells, e)
        goals = [collect("Cherry", wanted)]
        if other:
            kind = other[0]
            if kind == "candies":
                goals.append(candies(other[1], other[2]))
            else:
                suffix = {"honey": "h", "ice": "i", "syrup": "S"}[kind]
                name = {"h": "Honey", "i": "Ice", "S": "Syrup2"}[suffix]
                goals.append(element(name, count(g, suffix)))
                if count(g, "i") and suffix != "i":
                    goals.append(element("Ice", count(g, "i")))
        spec = base(n, g, goals, 45, collectableChance=chance)
        for goal in spec["goals"]:
            if "candyType" in goal and goal["candyType"][0].lower() not in spec["colors"]:
                spec["colors"] = "".join(sorted(set(spec["colors"]) | {goal["candyType"][0].lower()}))
        spec["slot"] = slot_settings(n, goals)
        out[n] = spec
    return out


def goal_kind(goal):
    """What a goal asks for, as tuning.json names it: "Ice", "Yellow", "Cherry", "score"."""
    for key in ("elementType", "candyType", "collectableType", "specialBlockType"):
        if key in goal:
            return goal[key]
    return "score" if goal["$type"].endswith("ReachScoreGoal") else None


def _tuned(levels):
    """Limits, goal amounts and star scores from tuning.json, where tune.py has set them.

    A move limit is a coarse knob on a short level (one move can be six points of
    win rate); "goals" sets an amount (or a score to reach) by the goal's kind
    instead of the share the layout asks for, as a finer one."""
    path = HERE / "tuning.json"
    tuning = json.loads(path.read_text())["levels"] if path.exists() else {}
    for n, spec in levels.items():
        t = tuning.get(str(n))
        if not t:
            continue
        spec["limit"] = t.get("limit", spec["limit"])
        for kind, amount in t.get("goals", {}).items():
            matching = [g for g in spec["goals"] if goal_kind(g) == kind]
            if not matching:
                raise ValueError("tuning.json: level %d has no %s goal to set" % (n, kind))
            for goal in matching:
                goal["score" if kind == "score" else "amount"] = amount
        if "scores" in t:
            spec["scores"] = tuple(t["scores"])
    return levels


REGIONS = _tuned({**region2(), **region3(), **region4(), **region5()})
