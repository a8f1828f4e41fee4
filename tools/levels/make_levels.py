#!/usr/bin/env python3
"""Writes resources/Levels/<n>.json from the level designs below.

Each level is drawn as a grid, one token a cell, row by row from the top:

  ?             random candy (drawn at build time from the level's colours)
  r g b o p y   a fixed candy: red green blue orange purple yellow
  r- r| r+      striped horizontal, striped vertical, wrapped (any colour letter)
  *             colour bomb
  M C U         marshmallow, chocolate, unbreakable block
  K W           cherry, watermelon
  .             empty cell (a background, no tile; filled by the first refill)
  _             element-only cell (no tile; the layer stays under the refill)
  #             hole (no cell at all)
  :h :i :s :S   element suffix: honey, ice, syrup, double syrup ("?:i", "_:h")

The script only writes; whether a level can be played is for the game's own
checker to say, which reads the files with the game's loaders and builds the
boards with the game's code:

  python3 tools/levels/make_levels.py          # write the files
  python3 tools/levels/make_levels.py --check  # fail if a file differs
  build/rel/app/levels/tessel_levels check     # then check what was written

Level 1 is the tutorial's: its board and the tutorial's steps are designed
together, so its file is written by hand and this script leaves it alone.
The move limits and goals were tuned with the simulator (tessel_sim) against
the target win rates in tools/levels/targets.json, which this script writes too.
"""

import json
import pathlib
import sys

ROOT = pathlib.Path(__file__).resolve().parents[2]
OUT = ROOT / "resources" / "Levels"
SLOTS = ROOT / "resources" / "Slotmachines"
TARGETS = ROOT / "tools" / "levels" / "targets.json"
TUTORIAL_LEVEL = 1
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))

NS = "Tessel.Game.Common."
COLORS = {"b": "Blue", "g": "Green", "o": "Orange", "p": "Purple", "r": "Red", "y": "Yellow"}
ELEMENTS = {"h": "Honey", "i": "Ice", "s": "Syrup1", "S": "Syrup2"}
BLOCKS = {"M": "Marshmallow", "C": "Chocolate", "U": "Unbreakable"}
COLLECTABLES = {"K": "Cherry", "W": "Watermelon"}
BOOSTERS = ["Lollipop", "Bomb", "Switch", "ColorBomb"]


# --- goals --------------------------------------------------------------------------

def score(points):
    return {"$type": NS + "ReachScoreGoal", "score": points}


def candies(color, amount):
    return {"$type": NS + "CollectCandyGoal", "candyType": color, "amount": amount}


def element(kind, amount):
    return {"$type": NS + "CollectElementGoal", "elementType": kind, "amount": amount}


def blocks(kind, amount):
    return {"$type": NS + "CollectSpecialBlockGoal", "specialBlockType": kind, "amount": amount}


def collect(kind, amount):
    return {"$type": NS + "CollectCollectableGoal", "collectableType": kind, "amount": amount}


def all_chocolate():
    return {"$type": NS + "DestroyAllChocolateGoal"}


# --- the levels -----------------------------------------------------------------------
#
# A gentle start (1-3: plain candies, cherries), then one new thing at a time
# (honey 4, time 5, ice 6, holes 7, marshmallow 8, watermelons 9, syrup 10,
# chocolate 11, unbreakable 12, special candies 13, drop-in cells 14-15), then
# levels that mix them with fewer moves to spare (16-24).

LEVELS = [
    # 2. Plain candies, a score to reach.
    dict(
        limitType="Moves", limit=15, colors="bgory",
        grid="\n".join(["? ? ? ? ? ? ?"] * 7),
        goals=[score(4000)],
        scores=(4000, 6000, 8000), boosters=["Lollipop", "Bomb"], award="Striped",
    ),
    # 3. Two colours to collect on a taller board.
    dict(
        limitType="Moves", limit=18, colors="bgory",
        grid="\n".join(["? ? ? ? ? ? ?"] * 8),
        goals=[candies("Red", 20), candies("Blue", 20)],
        scores=(4000, 6500, 9000), boosters=["Lollipop", "Bomb"], award="Striped",
    ),
    # 4. Honey: a diamond of it in the middle.
    dict(
        limitType="Moves", limit=18, colors="bgopr",
        grid="""
            ?   ?   ?   ?   ?   ?   ?   ?
            ?   ?   ?   ?:h ?:h ?   ?   ?
            ?   ?   ?:h ?:h ?:h ?:h ?   ?
            ?   ?:h ?:h ?:h ?:h ?:h ?:h ?
            ?   ?:h ?:h ?:h ?:h ?:h ?:h ?
            ?   ?   ?:h ?:h ?:h ?:h ?   ?
            ?   ?   ?   ?:h ?:h ?   ?   ?
            ?   ?   ?   ?   ?   ?   ?   ?
        """,
        goals=[element("Honey", 24)],
        scores=(5000, 8000, 11000), boosters=["Lollipop", "Bomb"], award="Wrapped",
    ),
    # 5. Against the clock, on a board with its corners cut.
    dict(
        limitType="Time", limit=75, colors="bgory",
        grid="""
            # ? ? ? ? ? ? #
            ? ? ? ? ? ? ? ?
            ? ? ? ? ? ? ? ?
            ? ? ? ? ? ? ? ?
            ? ? ? ? ? ? ? ?
            ? ? ? ? ? ? ? ?
            ? ? ? ? ? ? ? ?
            # ? ? ? ? ? ? #
        """,
        goals=[score(9000)],
        scores=(9000, 12000, 15000), boosters=["Lollipop", "Bomb", "Switch"], award="Striped", award_on=False,
    ),
    # 6. A band of ice: candies under it cannot be swapped until it breaks.
    dict(
        limitType="Moves", limit=22, colors="bgory",
        grid="""
            ?   ?   ?   ?   ?   ?   ?   ?
            ?   ?   ?   ?   ?   ?   ?   ?
            ?   ?   ?   ?   ?   ?   ?   ?
            ?:i ?:i ?:i ?:i ?:i ?:i ?:i ?:i
            ?:i ?:i ?:i ?:i ?:i ?:i ?:i ?:i
            ?   ?   ?   ?   ?   ?   ?   ?
            ?   ?   ?   ?   ?   ?   ?   ?
            ?   ?   ?   ?   ?   ?   ?   ?
        """,
        goals=[element("Ice", 14)],
        scores=(5500, 8500, 12000), boosters=["Lollipop", "Bomb", "Switch"], award="Wrapped",
    ),
    # 7. An hourglass: candies fall through its narrow waist.
    dict(
        limitType="Moves", limit=20, colors="bgory",
        grid="""
            ? ? ? ? ? ? ? ?
            ? ? ? ? ? ? ? ?
            # ? ? ? ? ? ? #
            # # ? ? ? ? # #
            # # # ? ? # # #
            # # ? ? ? ? # #
            # ? ? ? ? ? ? #
            ? ? ? ? ? ? ? ?
            ? ? ? ? ? ? ? ?
        """,
        goals=[candies("Green", 25), candies("Yellow", 25)],
        scores=(6000, 9000, 12500), boosters=["Lollipop", "Bomb", "Switch"], award="Striped",
    ),
    # 8. Marshmallow: a match next to one clears it. Blocks stop the refill of
    # the cells under them, so they sit low, staggered, where that costs little.
    dict(
        limitType="Moves", limit=20, colors="bgopy",
        grid="""
            ? ? ? ? ? ? ? ? ?
            ? ? ? ? ? ? ? ? ?
            ? ? ? ? ? ? ? ? ?
            ? ? ? ? ? ? ? ? ?
            ? ? ? ? ? ? ? ? ?
            M M ? ? ? ? ? M M
            ? ? M ? ? ? M ? ?
            ? ? ? M M M ? ? ?
            ? ? ? ? ? ? ? ? ?
        """,
        goals=[blocks("Marshmallow", 9), candies("Purple", 20)],
        scores=(6500, 10000, 14000), boosters=["Lollipop", "Bomb", "Switch"], award="Striped",
    ),
    # 9. Fruit to bring down: two cherries and two watermelons.
    dict(
        limitType="Moves", limit=28, colors="bgory",
        grid="""
            ? ? ? ? ? ? ? ?
            ? ? ? ? W ? ? ?
            ? K ? ? ? ? K ?
            ? ? ? ? ? ? ? ?
            ? ? ? W ? ? ? ?
            ? ? ? ? ? ? ? ?
            ? ? ? ? ? ? ? ?
            ? ? ? ? ? ? ? ?
        """,
        goals=[collect("Cherry", 2), collect("Watermelon", 2)],
        scores=(7000, 10500, 14500), boosters=["Lollipop", "Bomb"], award="Wrapped", collectableChance=0,
    ),
    # 10. Syrup: a double layer in the middle, a single ring around it.
    dict(
        limitType="Moves", limit=20, colors="bgory",
        grid="""
            ?   ?   ?   ?   ?   ?   ?   ?   ?
            ?   ?   ?   ?   ?   ?   ?   ?   ?
            ?   ?   ?:s ?:s ?:s ?:s ?:s ?   ?
            ?   ?   ?:s ?:S ?:S ?:S ?:s ?   ?
            ?   ?   ?:s ?:S ?:S ?:S ?:s ?   ?
            ?   ?   ?:s ?:S ?:S ?:S ?:s ?   ?
            ?   ?   ?:s ?:s ?:s ?:s ?:s ?   ?
            ?   ?   ?   ?   ?   ?   ?   ?   ?
            ?   ?   ?   ?   ?   ?   ?   ?   ?
        """,
        goals=[element("Syrup2", 9), element("Syrup1", 25)],
        scores=(8000, 12000, 16000), boosters=BOOSTERS, award="Striped",
    ),
    # 11. Chocolate spreads one cell after every move that breaks none of it.
    dict(
        limitType="Moves", limit=22, colors="bgory",
        grid="""
            ? ? ? ? ? ? ? ? ?
            ? ? ? ? ? ? ? ? ?
            ? ? ? ? ? ? ? ? ?
            ? ? ? ? ? ? ? ? ?
            ? ? ? ? ? ? ? ? ?
            ? ? ? ? ? ? ? ? ?
            ? ? ? ? ? ? ? ? ?
            C C ? ? ? ? ? C C
            C C C ? ? ? C C C
        """,
        goals=[all_chocolate()],
        scores=(7000, 10500, 14500), boosters=BOOSTERS, award="Wrapped",
    ),
    # 12. Against the clock around pillars that never break.
    dict(
        limitType="Time", limit=120, colors="bgopry",
        grid="""
            ? ? ? ? ? ? ? ? ?
            ? ? ? ? ? ? ? ? ?
            ? ? ? ? ? ? ? ? ?
            ? ? ? ? ? ? ? ? ?
            ? ? ? ? ? ? ? ? ?
            ? U ? ? ? ? ? U ?
            ? U ? ? ? ? ? U ?
            ? U ? ? U ? ? U ?
            # U ? ? U ? ? U #
        """,
        goals=[candies("Purple", 30), candies("Orange", 30)],
        scores=(8000, 12000, 16000), boosters=["Lollipop", "Switch"], award="Striped", award_on=False,
    ),
    # 13. Special candies from the start: set them off together. Each stands
    # beside bites out of the board (or the edge, or a colour bomb), so no random
    # candy can complete a line with it at build time.
    dict(
        limitType="Moves", limit=18, colors="bgory",
        grid="""
            ?  ?  ?  #  #  ?  ?  ?
            ?  ?  ?  #  #  ?  ?  ?
            ?  ?  #  r- b| #  ?  ?
            ?  ?  ?  ?  ?  ?  ?  ?
            ?  ?  ?  ?  ?  ?  ?  ?
            *  ?  ?  ?  ?  ?  ?  #
            g+ ?  ?  ?  ?  ?  #  o+
            ?  ?  ?  ?  ?  ?  ?  ?
        """,
        goals=[score(10000)],
        scores=(10000, 13000, 16000), boosters=["Lollipop", "ColorBomb"], award="Wrapped",
    ),
    # 14. Honey under the top rows, which start empty and fill with the first
    # refill.
    dict(
        limitType="Moves", limit=22, colors="bgopr",
        grid="""
            _:h _:h _:h _:h _:h _:h _:h _:h
            _:h _:h _:h _:h _:h _:h _:h _:h
            ?   ?   ?   ?   ?   ?   ?   ?
            ?   ?   ?   ?   ?   ?   ?   ?
            ?   ?   ?   ?   ?   ?   ?   ?
            ?   ?   ?   ?   ?   ?   ?   ?
            ?   ?   ?   ?   ?   ?   ?   ?
            ?   ?   ?   ?   ?   ?   ?   ?
            ?   ?   ?   ?   ?   ?   ?   ?
        """,
        goals=[element("Honey", 16)],
        scores=(6500, 10000, 13500), boosters=["Bomb", "Switch"], award="Striped",
    ),
    # 15. Ice at the sides, marshmallow at the bottom; the top row drops in
    # after the first move.
    dict(
        limitType="Moves", limit=26, colors="bgory",
        grid="""
            .   .   .   .   .   .   .   .   .
            ?   ?   ?   ?   ?   ?   ?   ?   ?
            ?   ?   ?   ?   ?   ?   ?   ?   ?
            ?:i ?:i ?   ?   ?   ?   ?   ?:i ?:i
            ?:i ?:i ?   ?   ?   ?   ?   ?:i ?:i
            ?:i ?:i ?   ?   ?   ?   ?   ?:i ?:i
            ?   ?   ?   M   M   M   ?   ?   ?
            ?   ?   ?   ?   ?   ?   ?   ?   ?
            ?   ?   ?   M   M   M   ?   ?   ?
        """,
        goals=[element("Ice", 12), blocks("Marshmallow", 6)],
        scores=(7500, 11000, 15000), boosters=["Lollipop", "Bomb", "Switch"], award="Wrapped",
    ),
    # 16. Chocolate in the corners, honey in the middle.
    dict(
        limitType="Moves", limit=28, colors="bgory",
        grid="""
            ?   ?   ?   ?   ?   ?   ?   ?   ?
            ?   ?   ?   ?   ?   ?   ?   ?   ?
            ?   ?   ?   ?:h ?:h ?:h ?   ?   ?
            ?   ?   ?:h ?:h ?:h ?:h ?:h ?   ?
            ?   ?   ?:h ?:h ?   ?:h ?:h ?   ?
            ?   ?   ?   ?:h ?:h ?:h ?   ?   ?
            ?   ?   ?   ?   ?   ?   ?   ?   ?
            C   C   ?   ?   ?   ?   ?   C   C
            C   C   C   ?   ?   ?   C   C   C
        """,
        goals=[all_chocolate(), element("Honey", 14)],
        scores=(8000, 12000, 16000), boosters=BOOSTERS, award="Striped",
    ),
    # 17. Cherries between pillars: clear a path to the floor. Two are on the
    # board; the third drops in with the refills.
    dict(
        limitType="Moves", limit=28, colors="bgory",
        grid="""
            ? ? ? ? ? ? ? ? ?
            ? ? ? ? ? ? ? ? ?
            ? ? ? ? ? ? ? ? ?
            ? ? ? K ? K ? ? ?
            ? ? ? ? ? ? ? ? ?
            ? ? ? ? ? ? ? ? ?
            ? ? ? ? ? ? ? ? ?
            ? U ? ? ? ? ? U ?
            ? U ? ? ? ? ? U ?
        """,
        goals=[collect("Cherry", 3), score(7000)],
        scores=(7000, 11000, 15000), boosters=["Lollipop", "Bomb", "ColorBomb"], award="Wrapped",
        collectableChance=30,
    ),
    # 18. Quick hands: ice and syrup against the clock.
    dict(
        limitType="Time", limit=100, colors="bgory",
        grid="""
            ?   ?   ?   ?   ?   ?   ?   ?   ?
            ?:s ?:s ?   ?   ?   ?   ?   ?:s ?:s
            ?:s ?:s ?   ?:i ?:i ?:i ?   ?:s ?:s
            ?   ?   ?   ?:i ?:i ?:i ?   ?   ?
            ?   ?   ?   ?:i ?:i ?:i ?   ?   ?
            ?   ?   ?   ?:i ?:i ?:i ?   ?   ?
            ?:s ?:s ?   ?   ?   ?   ?   ?:s ?:s
            ?:s ?:s ?   ?   ?   ?   ?   ?:s ?:s
            ?   ?   ?   ?   ?   ?   ?   ?   ?
        """,
        goals=[element("Ice", 12), element("Syrup1", 16)],
        scores=(8000, 12000, 16000), boosters=["Lollipop", "Bomb", "Switch", "ColorBomb"], award="Striped",
        award_on=False,
    ),
    # 19. Watermelons over a marshmallow floor: break it to let them down.
    dict(
        limitType="Moves", limit=30, colors="bgopy",
        grid="""
            ? ? ? ? ? ? ? ? ?
            ? W ? ? W ? ? W ?
            ? ? ? ? ? ? ? ? ?
            ? ? ? ? ? ? ? ? ?
            ? ? ? ? ? ? ? ? ?
            M M M M ? M M M M
            ? ? ? ? ? ? ? ? ?
            ? ? ? ? ? ? ? ? ?
        """,
        goals=[collect("Watermelon", 3), blocks("Marshmallow", 6)],
        scores=(8000, 12000, 16000), boosters=["Lollipop", "Bomb", "Switch"], award="Wrapped",
    ),
    # 20. A cross of holes, double syrup around it, chocolate at the bottom.
    dict(
        limitType="Moves", limit=24, colors="bgory",
        grid="""
            ?   ?   ?   ?   #   ?   ?   ?   ?
            ?   ?:S ?:S ?   #   ?   ?:S ?:S ?
            ?   ?:S ?:S ?   #   ?   ?:S ?:S ?
            ?   ?   ?   ?   ?   ?   ?   ?   ?
            #   #   ?   ?   ?   ?   ?   #   #
            ?   ?   ?   ?   ?   ?   ?   ?   ?
            ?   ?:S ?:S ?   ?   ?   ?:S ?:S ?
            ?   ?   ?   ?   ?   ?   ?   ?   ?
            C   C   ?   ?   ?   ?   ?   C   C
        """,
        goals=[all_chocolate(), element("Syrup2", 12)],
        scores=(9000, 13500, 18000), boosters=BOOSTERS, award="Striped",
    ),
    # 21. Frozen specials: striped candies locked in ice in the top corners, a
    # wrapped candy in the middle, pillars at the bottom. Ice cells cannot be
    # swapped, so every frozen block keeps a free column beside it for the lines
    # that break it; bites out of the board shield the specials at build time.
    dict(
        limitType="Moves", limit=22, colors="bgopry",
        grid="""
            ?:i ?:i  ?   ?   ?   ?   ?   ?:i  ?:i
            ?:i r|:i ?   ?   ?   ?   #   b|:i ?:i
            ?:i ?:i  ?   ?   ?   ?   ?   ?:i  ?:i
            ?   ?    ?   ?   #   ?   ?   ?    ?
            ?   ?    ?   #   y+  ?   ?   ?    ?
            ?   ?    ?   ?   ?   ?   ?   ?    ?
            ?:i ?:i  ?   ?   ?   ?   ?   ?:i  ?:i
            ?:i ?:i  ?   U   ?   U   ?   ?:i  ?:i
            ?:i ?:i  ?   U   ?   U   ?   ?:i  ?:i
        """,
        goals=[element("Ice", 16)],
        scores=(9000, 13500, 18000), boosters=["Lollipop", "Bomb", "Switch", "ColorBomb"], award="Wrapped",
    ),
    # 22. A little of everything.
    dict(
        limitType="Moves", limit=32, colors="bgory",
        grid="""
            ?   ?   ?   ?   ?   ?   ?   ?   ?
            ?   ?   K   ?   ?   ?   K   ?   ?
            ?:h ?:h ?   ?   ?   ?   ?   ?:h ?:h
            ?:h ?:h ?   ?:i ?:i ?:i ?   ?:h ?:h
            ?   ?   ?   ?:i ?:i ?:i ?   ?   ?
            ?:h ?:h ?   ?   ?   ?   ?   ?:h ?:h
            ?   ?   ?   ?   ?   ?   ?   ?   ?
            ?   ?   ?   M   ?   M   ?   ?   ?
            C   ?   ?   ?   ?   ?   ?   ?   C
        """,
        goals=[collect("Cherry", 2), element("Honey", 8), all_chocolate()],
        scores=(10000, 15000, 20000), boosters=BOOSTERS, award="Striped",
    ),
    # 23. Six colours against the clock: the hardest to match.
    dict(
        limitType="Time", limit=120, colors="bgopry",
        grid="\n".join(["? ? ? ? ? ? ? ? ?"] * 9),
        goals=[candies("Red", 40), candies("Blue", 40), candies("Green", 40)],
        scores=(10000, 15000, 20000), boosters=BOOSTERS, award="Wrapped", award_on=False,
    ),
    # 24. The finale: a syrup lake inside an unbreakable frame.
    dict(
        limitType="Moves", limit=24, colors="bgory",
        grid="""
            ?   ?   ?   ?   ?   ?   ?   ?   ?
            ?   ?:S ?:S ?:S ?:S ?:S ?:S ?:S ?
            ?   ?:S ?:s ?:s ?:s ?:s ?:s ?:S ?
            ?   ?:S ?:s ?:S ?:S ?:S ?:s ?:S ?
            ?   ?:S ?:s ?:S ?:S ?:S ?:s ?:S ?
            ?   ?:S ?:s ?:s ?:s ?:s ?:s ?:S ?
            ?   ?:S ?:S ?:S ?:S ?:S ?:S ?:S ?
            U   ?   ?   ?   ?   ?   ?   ?   U
            U   U   ?   ?   ?   ?   ?   U   U
        """,
        goals=[element("Syrup2", 28), element("Syrup1", 35), score(22000)],
        scores=(22000, 28000, 34000), boosters=BOOSTERS, award="Striped",
    ),
]


class DesignError(Exception):
    pass


# --- reading a grid -------------------------------------------------------------------

class Cell:
    def __init__(self, token):
        self.token = token
        kind, _, suffix = token.partition(":")
        self.kind = kind
        self.element = ELEMENTS[suffix] if suffix else "None"
        if suffix and suffix not in ELEMENTS:
            raise ValueError("unknown element " + suffix)
        self.color = None  # colour letter of a fixed candy (plain or special)
        if kind in COLORS:
            self.color = kind
        elif len(kind) == 2 and kind[0] in COLORS and kind[1] in "-|+":
            self.color = kind[0]
        elif kind not in ("?", "*", ".", "_", "#") and kind not in BLOCKS and kind not in COLLECTABLES:
            raise ValueError("unknown token " + token)

    @property
    def random(self):
        return self.kind == "?"

    @property
    def candy(self):  # takes part in lines
        return self.random or self.color is not None

    def entry(self):
        base = {"elementType": self.element}
        k = self.kind
        if k == ".":
            if self.element != "None":
                raise ValueError("an empty cell carries no layer; use _")
            return None
        if k == "_":
            return base
        if k == "#":
            return {"$type": NS + "HoleTile", **base}
        if k == "?":
            return {"$type": NS + "CandyTile", **base, "type": "RandomCandy"}
        if k in COLORS:
            return {"$type": NS + "CandyTile", **base, "type": COLORS[k] + "Candy"}
        if k == "*":
            return {"$type": NS + "SpecialCandyTile", **base, "type": "ColorBomb"}
        if len(k) == 2:
            suffix = {"-": "HorizontalStriped", "|": "VerticalStriped", "+": "Wrapped"}[k[1]]
            return {"$type": NS + "SpecialCandyTile", **base, "type": COLORS[k[0]] + "Candy" + suffix}
        if k in BLOCKS:
            return {"$type": NS + "SpecialBlockTile", **base, "type": BLOCKS[k]}
        return {"$type": NS + "CollectableTile", **base, "type": COLLECTABLES[k]}


def parse(grid):
    rows = [line.split() for line in grid.strip().splitlines() if line.strip()]
    width = len(rows[0])
    for row in rows:
        if len(row) != width:
            raise ValueError("ragged grid")
    return [[Cell(t) for t in row] for row in rows]


# --- writing ----------------------------------------------------------------------------

def level_json(number, spec):
    cells = parse(spec["grid"])
    height, width = len(cells), len(cells[0])
    award_on = spec.get("award_on", True)
    level = {
        "id": number,
        "width": width,
        "height": height,
        "tiles": [c.entry() for row in cells for c in row],
        "limitType": spec["limitType"],
        "limit": spec["limit"],
        "goals": spec["goals"],
        "availableColors": [COLORS[c] for c in "bgopry" if c in spec["colors"]],
        "score1": spec["scores"][0],
        "score2": spec["scores"][1],
        "score3": spec["scores"][2],
        "awardSpecialCandies": award_on,
        "awardedSpecialCandyType": spec["award"],
        "collectableChance": spec.get("collectableChance", 0),
        "availableBoosters": {b: b in spec["boosters"] for b in BOOSTERS},
    }
    return level


def render(level):
    """Pretty JSON with one tile or goal per line, so a diff shows the cell."""
    lines = ["{"]
    items = list(level.items())
    for i, (key, value) in enumerate(items):
        comma = "," if i + 1 < len(items) else ""
        if key in ("tiles", "goals") and value:
            lines.append('  "%s": [' % key)
            for j, entry in enumerate(value):
                sep = "," if j + 1 < len(value) else ""
                lines.append("    " + json.dumps(entry) + sep)
            lines.append("  ]" + comma)
        else:
            lines.append('  "%s": %s%s' % (key, json.dumps(value), comma))
    lines.append("}")
    return "\n".join(lines) + "\n"


def slot_json(slot):
    """A level's own slot settings; every number left out takes the game's value."""
    record = {k: v for k, v in slot.items() if k in ("CoinsToWin", "OverallChance", "GoalChance", "BoosterChance")}
    for key in ("PossibleGoalsOverride", "PossibleBoostersOverride", "PossibleCandiesOverride"):
        if key in slot:
            record[key] = slot[key]
    return json.dumps(record, indent=2) + "\n"


def designs():
    """Level number -> design, for every level this script writes."""
    from regions import REGIONS  # levels 25-100, one idea forward per region
    numbered = {n: spec for n, spec in enumerate(LEVELS, start=2)}
    for n, spec in REGIONS.items():
        if n in numbered:
            raise DesignError("level %d is designed twice" % n)
        numbered[n] = spec
    return numbered


def main():
    checking = "--check" in sys.argv[1:]
    OUT.mkdir(parents=True, exist_ok=True)
    SLOTS.mkdir(parents=True, exist_ok=True)
    stale = []
    texts = {}
    errors = []
    try:
        specs = designs()
    except (DesignError, ValueError) as e:  # ValueError: tuning.json sets what a level lacks
        print("make_levels: %s" % e, file=sys.stderr)
        return 1
    for n, spec in sorted(specs.items()):
        try:
            texts[OUT / ("%d.json" % n)] = render(level_json(n, spec))
            if "slot" in spec:
                texts[SLOTS / ("%d.json" % n)] = slot_json(spec["slot"])
        except (DesignError, ValueError) as e:
            errors.append(str(e) if isinstance(e, DesignError) else "level %d: %s" % (n, e))
    targets = {str(n): spec["target"] for n, spec in sorted(specs.items()) if "target" in spec}
    texts[TARGETS] = json.dumps({"levels": targets}, indent=1) + "\n"
    if errors:
        print("make_levels:\n  " + "\n  ".join("\n".join(errors).splitlines()), file=sys.stderr)
        return 1
    for path, text in texts.items():
        if checking:
            if not path.exists() or path.read_text() != text:
                stale.append(str(path.relative_to(ROOT)))
        else:
            path.write_text(text)
    # Level files of no design, but the tutorial's; slot files are also written by hand.
    extra = sorted(str(p.relative_to(ROOT)) for p in OUT.glob("*.json")
                   if p not in texts and p.stem != str(TUTORIAL_LEVEL))
    if checking:
        if stale or extra:
            print("make_levels: out of date: %s" % ", ".join(stale + extra), file=sys.stderr)
            return 1
        print("make_levels: %d files up to date" % len(texts))
    else:
        for name in extra:
            (ROOT / name).unlink()
        print("make_levels: wrote %d levels, %d slot settings and the targets" %
              (sum(1 for p in texts if p.parent == OUT), sum(1 for p in texts if p.parent == SLOTS)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
