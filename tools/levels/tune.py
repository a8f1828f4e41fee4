#!/usr/bin/env python3
"""Tunes the limits and star scores of levels 25-100 from simulator runs.

A play does not depend on its level's limit until the limit runs out: the
player, the refills and the reels draw the same whatever is left. So a run with
generous limits (the probe limits in regions.py) shows how many moves, or
seconds, each win needed, and with that the win rate every smaller limit would
give. `limits` picks per level the limit whose win rate is nearest the target
curve; `scores` sets the star scores from a run at the final limits.

  tessel_sim --levels 25-100 --plays 60 --spins --json probe.json   # probe limits
  python3 tools/levels/tune.py limits probe.json                    # writes tuning.json
  python3 tools/levels/make_levels.py                               # the tuned files
  tessel_sim --levels 25-100 --plays 40 --spins --json check.json
  python3 tools/levels/tune.py scores check.json                    # star scores
  python3 tools/levels/make_levels.py
  python3 tools/levels/tune.py curve report.json                    # target beside measured
  python3 tools/levels/tune.py limits report.json 40 60=0.33        # tighten some from a report

Levels that the probe limit leaves far below their target are listed: they need
an easier layout or goal, not a larger limit.

The prediction is close but not exact: a player with few moves or seconds left
plays a little differently from one with many (the game warns, the board hurries),
so a level at its picked limit is often a few points easier than predicted. A run
at the picked limits corrects that: `refine` shifts each level's predicted curve by
what the run measured at its limit and picks again.

  python3 tools/levels/tune.py probe 1.6                            # probe limits: 1.6 times the tuned ones
  python3 tools/levels/make_levels.py
  tessel_sim --levels 25-100 --plays 1000 --spins --think-seconds 1 --seed 90125 --json probe.json
  python3 tools/levels/tune.py limits probe.json && python3 tools/levels/make_levels.py
  tessel_sim ... --seed 90125 --json run.json                       # the same plays at the picked limits
  python3 tools/levels/tune.py refine probe.json run.json && python3 tools/levels/make_levels.py

On a short level one move can be six points of win rate. The goal amounts are the
finer knob there: `goal` sets an amount by the goal's kind (a score goal's points as
"score"), a probe of that level alone gives its curve for each amount tried, and
`rates` prints it, so one picks the amount and limit nearest the target:

  python3 tools/levels/tune.py goal 30 Ice=21                      # try 21 of the ice
  python3 tools/levels/tune.py probe 1.8 30 && python3 tools/levels/make_levels.py
  tessel_sim --levels 30 --plays 3000 --spins --think-seconds 1 --seed 5150 --json p.json
  python3 tools/levels/tune.py rates p.json                        # win rate at each limit
  python3 tools/levels/tune.py limits p.json 30 && python3 tools/levels/make_levels.py
"""

import json
import pathlib
import sys

HERE = pathlib.Path(__file__).resolve().parent
ROOT = HERE.parents[1]
sys.path.insert(0, str(HERE))
TUNING = HERE / "tuning.json"


def load_tuning():
    return json.loads(TUNING.read_text()) if TUNING.exists() else {"levels": {}}


def save_tuning(tuning):
    tuning["levels"] = dict(sorted(tuning["levels"].items(), key=lambda kv: int(kv[0])))
    TUNING.write_text(json.dumps(tuning, indent=1) + "\n")


def level_file(n):
    return json.loads((ROOT / "resources" / "Levels" / ("%d.json" % n)).read_text())


def needed(play, timed, limit):
    """Moves or seconds a won play needed; None for a play that did not win."""
    if play["outcome"] != "win":
        return None
    if timed:
        return limit - play["limitLeft"] + 1
    return play["moves"]


def probe_limits(factor, only=None):
    """Sets every tuned level's limit (or only some's) to a generous probe limit, kept as "probe"."""
    tuning = load_tuning()
    for n, t in tuning["levels"].items():
        limit = t.get("limit")
        if limit is not None and (not only or int(n) in only):
            t["probe"] = t["limit"] = max(int(round(limit * factor)), limit + 8)
    save_tuning(tuning)


def set_goals(n, amounts):
    """Sets goal amounts of level n by kind ("Ice", "Yellow", "score"); 0 takes the layout's share again."""
    tuning = load_tuning()
    goals = tuning["levels"].setdefault(str(n), {}).setdefault("goals", {})
    for kind, amount in amounts.items():
        if amount:
            goals[kind] = amount
        else:
            goals.pop(kind, None)
    if not goals:
        del tuning["levels"][str(n)]["goals"]
    save_tuning(tuning)


def rates(run_path, low=None, high=None):
    """Per level of a probe run, the win rate each limit up to the probe's would give."""
    run = json.loads(pathlib.Path(run_path).read_text())
    tuning = load_tuning()
    for entry in run["levels"]:
        timed, probe, rate = probe_curve(entry, tuning)
        first = low if low is not None else max(1, int(probe / 1.8) - 4)
        last = min(probe, high if high is not None else int(probe / 1.2))
        print("level %3d (%d plays, probe %d%s): %s" % (
            entry["level"], len(entry["results"]), probe, "s" if timed else "",
            " ".join("%d:%.1f" % (limit, 100 * rate(limit)) for limit in range(first, last + 1))))


def probe_curve(entry, tuning):
    """From a probe run's level entry: (timed, probe limit, win rate at each limit)."""
    n = entry["level"]
    timed = level_file(n)["limitType"] == "Time"
    probe = tuning["levels"].get(str(n), {}).get("probe") or level_file(n)["limit"]
    plays = entry["results"]
    used = sorted(u for u in (needed(p, timed, probe) for p in plays) if u is not None)
    return timed, probe, lambda limit: sum(1 for u in used if u <= limit) / len(plays)


def closest(rate, goal, low, high):
    best, best_gap = high, None
    for limit in range(low, high + 1):
        gap = abs(rate(limit) - goal)
        if best_gap is None or gap < best_gap - 1e-9:
            best, best_gap = limit, gap
    return best, rate(best)


def limits(run_path, only=None, goals=None):
    """Limits from a run; `only` restricts it to some levels, `goals` overrides their targets."""
    from regions import target as stated
    target = lambda n: (goals or {}).get(n, stated(n))
    run = json.loads(pathlib.Path(run_path).read_text())
    tuning = load_tuning()
    too_hard = []
    for entry in run["levels"]:
        n = entry["level"]
        if n < 25 or (only and n not in only):
            continue
        timed, probe, rate = probe_curve(entry, tuning)
        goal = target(n)
        best, predicted = closest(rate, goal, 5 if not timed else 20, probe)
        rate_at_probe = rate(probe)
        if rate_at_probe < goal - 0.08:
            too_hard.append("level %d: %.0f%% at the probe limit %d, target %.0f%%" %
                            (n, 100 * rate_at_probe, probe, 100 * goal))
        t = tuning["levels"].setdefault(str(n), {})
        t["limit"] = best
        print("level %3d: target %3.0f%%  limit %3d%s -> %3.0f%% predicted" %
              (n, 100 * goal, best, "s" if timed else "", 100 * predicted))
    save_tuning(tuning)
    if too_hard:
        print("too hard even with the probe limit:\n  " + "\n  ".join(too_hard))


def refine(probe_path, run_path, only=None):
    """New limits from a probe run and a run at the current limits (same seed, best)."""
    from regions import target
    probe_run = {e["level"]: e for e in json.loads(pathlib.Path(probe_path).read_text())["levels"]}
    run = json.loads(pathlib.Path(run_path).read_text())
    tuning = load_tuning()
    for entry in run["levels"]:
        n = entry["level"]
        if n < 25 or n not in probe_run or (only and n not in only):
            continue
        timed, probe, rate = probe_curve(probe_run[n], tuning)
        current = level_file(n)["limit"]
        shift = entry["winRate"] - rate(current)
        goal = target(n)
        best, predicted = closest(lambda limit: rate(limit) + shift, goal, 5 if not timed else 20, probe)
        tuning["levels"].setdefault(str(n), {})["limit"] = best
        print("level %3d: target %3.0f%%  measured %3.0f%% at %3d%s (%+.0f on the probe's curve) -> %3d, %3.0f%% predicted" %
              (n, 100 * goal, 100 * entry["winRate"], current, "s" if timed else "", 100 * shift, best, 100 * predicted))
    save_tuning(tuning)


def percentile(values, q):
    values = sorted(values)
    if not values:
        return 0
    i = min(len(values) - 1, max(0, int(round(q * (len(values) - 1)))))
    return values[i]


def scores(run_path):
    run = json.loads(pathlib.Path(run_path).read_text())
    tuning = load_tuning()
    for entry in run["levels"]:
        n = entry["level"]
        if n < 25:
            continue
        wins = [p["score"] for p in entry["results"] if p["outcome"] == "win"]
        if not wins:
            continue
        level = level_file(n)
        floor = max([g.get("score", 0) for g in level["goals"] if g["$type"].endswith("ReachScoreGoal")] + [0])
        r = lambda v: int(round(v / 500.0)) * 500
        # Nearly every win earns a star; half of them two; the best sixth three.
        s1 = max(floor, int(percentile(wins, 0.03) // 500) * 500, 500)
        s2 = max(s1 + 500, r(percentile(wins, 0.50)))
        s3 = max(s2 + 500, r(percentile(wins, 0.85)))
        tuning["levels"].setdefault(str(n), {})["scores"] = [s1, s2, s3]
    save_tuning(tuning)


def curve(run_path):
    """The target beside the measured win rate, as a Markdown table."""
    from regions import target
    run = json.loads(pathlib.Path(run_path).read_text())
    print("| level | target win % | measured win % | 95 % interval | in it |")
    print("|---:|---:|---:|:---:|:---:|")
    inside = total = 0
    for entry in run["levels"]:
        n = entry["level"]
        low, high = entry["winRate95"]
        t = target(n) if n >= 25 else None
        ok = t is not None and low <= t <= high
        if t is not None:
            total += 1
            inside += ok
        print("| %d | %s | %.0f | %.0f-%.0f | %s |" % (n, "%.0f" % (100 * t) if t is not None else "-",
                                                        100 * entry["winRate"], 100 * low, 100 * high,
                                                        ("yes" if ok else "no") if t is not None else ""))
    print("\n%d of %d targets inside the measured interval" % (inside, total))


if __name__ == "__main__":
    commands = {"limits": limits, "scores": scores, "curve": curve}
    if len(sys.argv) >= 2 and sys.argv[1] == "probe":
        probe_limits(float(sys.argv[2]) if len(sys.argv) > 2 else 1.6, {int(n) for n in sys.argv[3:]})
    elif len(sys.argv) >= 4 and sys.argv[1] == "goal":
        # goal 30 Ice=21 Syrup2=36
        set_goals(int(sys.argv[2]), {k: int(v) for k, _, v in (w.partition("=") for w in sys.argv[3:])})
    elif len(sys.argv) in (3, 5) and sys.argv[1] == "rates":
        rates(sys.argv[2], *(int(v) for v in sys.argv[3:]))
    elif len(sys.argv) >= 4 and sys.argv[1] == "refine":
        refine(sys.argv[2], sys.argv[3], {int(n) for n in sys.argv[4:]})
    elif len(sys.argv) < 3 or sys.argv[1] not in commands or (len(sys.argv) > 3 and sys.argv[1] != "limits"):
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    elif sys.argv[1] == "limits" and len(sys.argv) > 3:
        # limits RUN 40 60=0.33 ...: only those levels, some with their own goal
        only, goals = set(), {}
        for word in sys.argv[3:]:
            n, _, goal = word.partition("=")
            only.add(int(n))
            if goal:
                goals[int(n)] = float(goal)
        limits(sys.argv[2], only, goals)
    else:
        commands[sys.argv[1]](sys.argv[2])
