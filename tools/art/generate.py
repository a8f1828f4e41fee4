#!/usr/bin/env python3
"""Writes every SVG under resources/art/. Deterministic: same output every run.

    python3 tools/art/generate.py            # regenerate all art
    python3 tools/art/generate.py --check    # fail if a committed file differs
"""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.dont_write_bytecode = True  # keep the tools folder clean

import tiles      # noqa: E402
import boosters   # noqa: E402
import effects    # noqa: E402
import ui         # noqa: E402
import slot       # noqa: E402
import worldmap   # noqa: E402
import meta       # noqa: E402

ROOT = os.path.normpath(os.path.join(HERE, "..", "..", "resources", "art"))


def main():
    check = "--check" in sys.argv[1:]
    written = []
    stale = []

    def out(rel, svg):
        text = svg.text() if hasattr(svg, "text") else svg
        full = os.path.join(ROOT, rel)
        written.append(rel)
        if check:
            try:
                with open(full, encoding="utf-8") as f:
                    if f.read() != text:
                        stale.append(rel)
            except OSError:
                stale.append(rel)
            return
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as f:
            f.write(text)

    for module in (tiles, boosters, effects, ui, slot, worldmap, meta):
        module.build(out)

    if len(set(written)) != len(written):
        sys.exit("duplicate file names in the art list")
    if check:
        if stale:
            sys.exit("out of date: " + ", ".join(stale))
        print(f"{len(written)} files up to date")
    else:
        print(f"wrote {len(written)} files to {ROOT}")


if __name__ == "__main__":
    main()
