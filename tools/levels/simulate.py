#!/usr/bin/env python3
"""Plays every shipped level many times with a simple greedy player and prints
how often it wins, to keep the difficulty curve honest.

The rules are the board's, a little simplified: lines of four make striped
candies, of five colour bombs, crossing lines wrapped candies, and these go off
with their patterns; a colour bomb swapped with a candy clears its colour.
The player never uses boosters, never plans more than one move ahead and
never aims for the combos of two special candies, so a level it wins often is
one a person wins; a level it rarely wins needs a look.

  python3 tools/levels/simulate.py            # every level, 40 games each
  python3 tools/levels/simulate.py 11 12 -n 200
"""

import argparse
import json
import pathlib
import random

ROOT = pathlib.Path(__file__).resolve().parents[2]
LEVELS = ROOT / "resources" / "Levels"
NS = "Tessel.Game.Common."
SECONDS_PER_MOVE = 3  # a brisk player on a timed level


class Board:
    def __init__(self, level, rng):
        self.rng = rng
        self.w, self.h = level["width"], level["height"]
        self.colors = level["availableColors"]
        self.chance = level.get("collectableChance", 0)
        # per cell: None, ("candy", colour, special) with special "", "H", "V" or "W",
        # ("bomb",), ("block", kind), ("fruit", kind)
        self.cell = []
        self.layer = []
        self.hole = []
        self.counts = {}
        self.score = 0
        goals = level["goals"]
        self.eligible = []
        for g in goals:
            if g["$type"] == NS + "CollectCollectableGoal":
                self.eligible += [g["collectableType"]] * g["amount"]
        for i, entry in enumerate(level["tiles"]):
            x, y = i % self.w, i // self.w
            self.hole.append(entry is not None and entry.get("$type") == NS + "HoleTile")
            self.layer.append("None" if entry is None else entry.get("elementType", "None"))
            self.cell.append(None)
            self.cell[-1] = self.make(entry, x, y)
        for c in self.cell:
            if c and c[0] == "fruit" and c[1] in self.eligible:
                self.eligible.remove(c[1])

    def idx(self, x, y):
        return x + y * self.w

    def at(self, x, y):
        return self.cell[self.idx(x, y)] if 0 <= x < self.w and 0 <= y < self.h else None

    def color(self, x, y):
        c = self.at(x, y)
        return c[1] if c and c[0] == "candy" else None

    def make(self, entry, x, y):
        if entry is None:
            return None
        t = entry.get("$type", "")[len(NS):]
        kind = entry.get("type")
        if t == "CandyTile":
            return self.random_candy(x, y, False) if kind == "RandomCandy" else ("candy", kind[:-5], "")
        if t == "SpecialCandyTile":
            if kind == "ColorBomb":
                return ("bomb",)
            color, _, shape = kind.partition("Candy")
            return ("candy", color, {"HorizontalStriped": "H", "VerticalStriped": "V", "Wrapped": "W"}[shape])
        if t == "SpecialBlockTile":
            return ("block", kind)
        if t == "CollectableTile":
            return ("fruit", kind)
        return None

    def random_candy(self, x, y, runtime):
        options = list(self.colors)
        for (ax, ay), (bx, by) in (((x - 1, y), (x - 2, y)), ((x, y - 1), (x, y - 2))):
            a, b = self.color(ax, ay), self.color(bx, by)
            if a and a == b and a in options:
                options.remove(a)
        if runtime and self.eligible and self.rng.randrange(100) <= self.chance:
            return ("fruit", self.eligible.pop(self.rng.randrange(len(self.eligible))))
        return ("candy", self.rng.choice(options or self.colors), "")

    def add(self, key, n=1):
        self.counts[key] = self.counts.get(key, 0) + n

    # --- matching ------------------------------------------------------------------

    def runs(self):
        """Every maximal line of three or more: (cells, horizontal)."""
        found = []
        for dx, dy in ((1, 0), (0, 1)):
            for y in range(self.h):
                for x in range(self.w):
                    c = self.color(x, y)
                    if not c or self.color(x - dx, y - dy) == c:
                        continue
                    cells = []
                    while self.color(x + len(cells) * dx, y + len(cells) * dy) == c:
                        cells.append((x + len(cells) * dx, y + len(cells) * dy))
                    if len(cells) >= 3:
                        found.append((cells, dx == 1))
        return found

    def lines(self):
        return {cell for cells, _ in self.runs() for cell in cells}

    def swappable(self, x, y):
        c = self.at(x, y)
        return c is not None and c[0] != "block" and self.layer[self.idx(x, y)] != "Ice"

    def moves(self):
        found = []
        for y in range(self.h):
            for x in range(self.w):
                for x2, y2 in ((x + 1, y), (x, y + 1)):
                    if x2 >= self.w or y2 >= self.h or not self.swappable(x, y) or not self.swappable(x2, y2):
                        continue
                    a, b = self.idx(x, y), self.idx(x2, y2)
                    kinds = {self.cell[a][0], self.cell[b][0]}
                    if "bomb" in kinds and kinds <= {"bomb", "candy"}:
                        found.append((a, b))
                        continue
                    self.cell[a], self.cell[b] = self.cell[b], self.cell[a]
                    if self.lines():
                        found.append((a, b))
                    self.cell[a], self.cell[b] = self.cell[b], self.cell[a]
        return found

    # --- resolving -------------------------------------------------------------------

    def explode(self, cells, blast_blocks):
        """Destroys the cells and whatever their special candies take along;
        returns whether a chocolate block was destroyed."""
        chocolate = False
        todo, done = list(cells), set()
        while todo:
            x, y = todo.pop()
            if (x, y) in done or self.at(x, y) is None:
                continue
            c = self.at(x, y)
            if c[0] == "fruit" or c == ("block", "Unbreakable"):
                continue  # not destructable
            done.add((x, y))
            if c[0] == "candy" and c[2]:
                special = c[2]
                if special == "H":
                    todo += [(i, y) for i in range(self.w)]
                elif special == "V":
                    todo += [(x, j) for j in range(self.h)]
                else:
                    todo += [(x + dx, y + dy) for dx in (-1, 0, 1) for dy in (-1, 0, 1)]
        for x, y in done:
            i = self.idx(x, y)
            c = self.cell[i]
            if c[0] == "candy":
                self.add("candy " + c[1])
                self.score += 120 if c[2] else 60
            elif c[0] == "block":
                self.add("block " + c[1])
                self.score += 100
                chocolate |= c[1] == "Chocolate"
            else:
                self.score += 120
            self.cell[i] = None
            layer = self.layer[i]
            if layer in ("Honey", "Ice", "Syrup1"):
                self.add("element " + layer)
                self.layer[i] = "None"
                self.score += 80
            elif layer == "Syrup2":
                self.add("element Syrup2")
                self.layer[i] = "Syrup1"
                self.score += 60
            if not blast_blocks:
                continue
            for nx, ny in ((x - 1, y), (x + 1, y), (x, y + 1), (x, y - 1)):
                n = self.at(nx, ny)
                if n and n[0] == "block" and n[1] != "Unbreakable":
                    self.add("block " + n[1])
                    self.cell[self.idx(nx, ny)] = None
                    self.score += 100
                    chocolate |= n[1] == "Chocolate"
        return chocolate

    def resolve_lines(self, moved, vertical):
        """One pass: explodes the lines and makes at most one special candy."""
        runs = self.runs()
        if not runs:
            return None
        cells = {cell for run, _ in runs for cell in run}
        had_special = any(self.at(x, y)[2] for x, y in cells)
        made = None
        if not had_special:
            seen = {}
            for run, _ in runs:
                for cell in run:
                    seen[cell] = seen.get(cell, 0) + 1
            cross = [cell for cell, n in seen.items() if n > 1]
            for run, _ in runs:
                if len(run) >= 5:
                    made = (run, ("bomb",))
                    break
            if made is None and cross:
                made = (cross, ("candy", self.color(*cross[0]), "W"))
            if made is None:
                for run, _ in runs:
                    if len(run) == 4:
                        made = (run, ("candy", self.color(*run[0]), "V" if vertical else "H"))
                        break
        chocolate = self.explode(cells, not had_special)
        if made is not None:
            where = [c for c in made[0] if c in moved] or [self.rng.choice(made[0])]
            x, y = where[0]
            self.cell[self.idx(x, y)] = made[1]
        return chocolate

    def gravity(self):
        for x in range(self.w):
            for y in range(self.h - 1, -1, -1):
                c = self.at(x, y)
                if c is None or c[0] == "block":
                    continue
                target = None
                for yy in range(y + 1, self.h):
                    n = self.at(x, yy)
                    if n is not None and n[0] == "block":
                        break
                    if n is None and not self.hole[self.idx(x, yy)]:
                        target = yy
                if target is not None:
                    self.cell[self.idx(x, target)] = c
                    self.cell[self.idx(x, y)] = None
        for x in range(self.w):
            for y in range(self.h):
                i = self.idx(x, y)
                if self.cell[i] is not None and self.cell[i][0] == "block":
                    break
                if self.cell[i] is None and not self.hole[i]:
                    self.cell[i] = self.random_candy(x, y, True)

    def collect(self):
        got = False
        for x in range(self.w):
            for y in range(self.h - 1, -1, -1):
                c = self.at(x, y)
                if c is None or c == ("block", "Unbreakable"):
                    continue
                if c[0] == "fruit":
                    self.add("fruit " + c[1])
                    self.cell[self.idx(x, y)] = None
                    self.score += 1000
                    got = True
                break
        return got

    def spread_chocolate(self):
        blocks = [(i % self.w, i // self.w) for i, c in enumerate(self.cell) if c == ("block", "Chocolate")]
        self.rng.shuffle(blocks)
        for x, y in blocks:
            for nx, ny in ((x - 1, y), (x + 1, y), (x, y + 1), (x, y - 1)):
                n = self.at(nx, ny)
                if n is not None and n[0] != "block":
                    self.cell[self.idx(nx, ny)] = ("block", "Chocolate")
                    return

    def play(self, move):
        a, b = move
        ate = False
        if "bomb" in (self.cell[a][0], self.cell[b][0]):
            other = self.cell[b] if self.cell[a][0] == "bomb" else self.cell[a]
            targets = {(i % self.w, i // self.w) for i, c in enumerate(self.cell)
                       if c and c[0] == "candy" and (other[0] == "bomb" or c[1] == other[1])}
            self.cell[a] = self.cell[b] = None
            self.score += 240
            if other[0] == "candy":
                self.add("candy " + other[1])
            for x, y in targets:  # cleared one by one, without their patterns
                c = self.at(x, y)
                if c is None:
                    continue
                self.add("candy " + c[1])
                self.cell[self.idx(x, y)] = None
            self.gravity()
            moved, vertical = set(), False
        else:
            self.cell[a], self.cell[b] = self.cell[b], self.cell[a]
            moved = {(a % self.w, a // self.w), (b % self.w, b // self.w)}
            vertical = a % self.w == b % self.w
        while True:
            result = self.resolve_lines(moved, vertical)
            moved = set()
            if result is not None:
                ate |= result
                self.gravity()
                continue
            if self.collect():
                self.gravity()
                continue
            break
        if not ate:
            self.spread_chocolate()

    def chocolate_left(self):
        return any(c == ("block", "Chocolate") for c in self.cell)


def goals_met(board, goals):
    for g in goals:
        t = g["$type"][len(NS):]
        if t == "ReachScoreGoal" and board.score < g["score"]:
            return False
        if t == "CollectCandyGoal" and board.counts.get("candy " + g["candyType"], 0) < g["amount"]:
            return False
        if t == "CollectElementGoal" and board.counts.get("element " + g["elementType"], 0) < g["amount"]:
            return False
        if t == "CollectSpecialBlockGoal" and board.counts.get("block " + g["specialBlockType"], 0) < g["amount"]:
            return False
        if t == "CollectCollectableGoal" and board.counts.get("fruit " + g["collectableType"], 0) < g["amount"]:
            return False
        if t == "DestroyAllChocolateGoal" and board.chocolate_left():
            return False
    return True


def progress(board, goals):
    total = 0.0
    for g in goals:
        t = g["$type"][len(NS):]
        if t == "ReachScoreGoal":
            total += min(board.score / g["score"], 1.0)
        elif t == "DestroyAllChocolateGoal":
            total -= sum(1 for c in board.cell if c == ("block", "Chocolate")) * 0.05
        else:
            key = {"CollectCandyGoal": "candy " + g.get("candyType", ""),
                   "CollectElementGoal": "element " + g.get("elementType", ""),
                   "CollectSpecialBlockGoal": "block " + g.get("specialBlockType", ""),
                   "CollectCollectableGoal": "fruit " + g.get("collectableType", "")}[t]
            total += min(board.counts.get(key, 0) / g["amount"], 1.0)
    return total


def fruit_height(board):
    """How far down the fruit has come: 1 for each piece collected or on the
    floor, less the higher it stands."""
    on_board = sum((i // board.w + 1) / board.h for i, c in enumerate(board.cell) if c and c[0] == "fruit")
    return on_board + sum(v for k, v in board.counts.items() if k.startswith("fruit "))


def game(level, rng):
    board = Board(level, rng)
    goals = level["goals"]
    moves = level["limit"] if level["limitType"] == "Moves" else level["limit"] // SECONDS_PER_MOVE
    for used in range(1, moves + 1):
        options = board.moves()
        if not options:
            return False, used, progress(board, goals) / max(len(goals), 1)
        best, best_value = None, None
        for move in rng.sample(options, min(len(options), 24)):
            trial = Board.__new__(Board)
            trial.__dict__ = {k: (list(v) if isinstance(v, list) else dict(v) if isinstance(v, dict) else v)
                              for k, v in board.__dict__.items()}
            trial.rng = random.Random(rng.random())
            trial.play(move)
            value = progress(trial, goals) + 0.6 * fruit_height(trial)
            if best_value is None or value > best_value:
                best, best_value = move, value
        board.play(best)
        if goals_met(board, goals):
            return True, used, 1.0
    return False, moves, progress(board, goals) / max(len(goals), 1)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("levels", nargs="*", type=int)
    parser.add_argument("-n", type=int, default=40)
    args = parser.parse_args()
    numbers = args.levels or sorted(int(p.stem) for p in LEVELS.glob("*.json"))
    for n in numbers:
        level = json.loads((LEVELS / ("%d.json" % n)).read_text())
        rng = random.Random(n)
        results = [game(level, rng) for _ in range(args.n)]
        wins = [used for won, used, _ in results if won]
        losses = [reached for won, _, reached in results if not won]
        avg = sum(wins) / len(wins) if wins else 0
        near = sum(losses) / len(losses) if losses else 1.0
        limit = level["limit"] if level["limitType"] == "Moves" else level["limit"] // SECONDS_PER_MOVE
        print("level %2d  %dx%d  wins %3d%%  moves used %4.1f of %d  losses reach %3d%% of the goals" %
              (n, level["width"], level["height"], 100 * len(wins) // len(results), avg, limit, 100 * near))


if __name__ == "__main__":
    main()
