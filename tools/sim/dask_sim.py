#!/usr/bin/python3
"""Runs a tessel_sim run as shards on a Dask cluster and merges them.

Each shard is `tessel_sim ARGS --shard K/N --json ...` run by one task on a
worker; the shards' JSON comes back to this process, which joins them with
`tessel_sim merge` into the report a single run with the same ARGS gives.

  /usr/bin/python3 tools/sim/dask_sim.py --scheduler tcp://10.0.0.5:8786 --shards 16 \\
      --sim /shared/build/rel/app/sim/tessel_sim --json run.json --html run.html \\
      -- --levels 1-100 --plays 400 --spins --jobs 4

The workers run the simulator at the path given, so it (and the resources it was
built with, or --resources in ARGS) must be at that path on every worker, as on
a shared file system. A shard that fails (no report, an exit code other than 0 or
1, longer than --timeout, or its worker lost) is run again once; one that fails
twice fails the run.

Debian's python3-distributed serves Debian's own /usr/bin/python3, hence the
first line; another python3 earlier on the PATH may not have it.
Exit code: what the merge gives (0, or 1 when a play did not end in a win or a
loss), 1 when a shard failed, 2 for bad usage.
"""

import argparse
import os
import pathlib
import subprocess
import sys
import tempfile


class ShardFailed(Exception):
    """A shard that gave no report: raised on the worker, so that Dask runs it again."""


def run_shard(sim, args, shard, shards, timeout):
    """On a worker: one shard; its JSON text and exit code (0, or 1 when a play did not
    end in a win or a loss). Anything else raises ShardFailed with the end of stderr."""
    import tempfile as _tempfile
    import subprocess as _subprocess
    with _tempfile.TemporaryDirectory(prefix="tessel-shard-") as tmp:
        out = os.path.join(tmp, "shard.json")
        command = [sim] + list(args) + ["--shard", "%d/%d" % (shard, shards), "--json", out]
        try:
            done = _subprocess.run(command, stdout=_subprocess.DEVNULL, stderr=_subprocess.PIPE, timeout=timeout)
        except _subprocess.TimeoutExpired:
            raise ShardFailed("still running after %g s" % timeout)
        except OSError as e:
            raise ShardFailed(str(e))
        text = open(out, encoding="utf-8").read() if os.path.exists(out) else None
        if text is None or done.returncode not in (0, 1):
            raise ShardFailed("exit %s:\n%s" % (done.returncode, done.stderr.decode("utf-8", "replace")[-2000:]))
        return {"shard": shard, "code": done.returncode, "json": text}


def main(argv):
    parser = argparse.ArgumentParser(description="Runs tessel_sim shards on a Dask cluster and merges them.",
                                     usage="%(prog)s --scheduler ADDRESS --shards N [options] -- TESSEL_SIM_ARGS...")
    parser.add_argument("--scheduler", required=True, help="the scheduler's address, e.g. tcp://127.0.0.1:8786")
    parser.add_argument("--shards", type=int, required=True, help="how many shards to split the run into")
    parser.add_argument("--sim", default=str(pathlib.Path(__file__).resolve().parents[2] / "build/release/app/sim/tessel_sim"),
                        help="the simulator's path on the workers (default: this tree's release build)")
    parser.add_argument("--json", help="write the merged run's JSON here")
    parser.add_argument("--html", help="write the merged report page here")
    parser.add_argument("--targets", help="target win rates for the page")
    parser.add_argument("--timeout", type=float, default=6 * 3600, help="seconds a shard may take (default 6 h)")
    if "--" in argv:
        split = argv.index("--")
        own, sim_args = argv[:split], argv[split + 1:]
    else:
        own, sim_args = argv, []
    options = parser.parse_args(own)
    if options.shards < 1:
        parser.error("--shards must be at least 1")
    for flag in ("--shard", "--json", "--html", "--record", "--replay"):
        if flag in sim_args:
            parser.error("%s is the driver's to give, not the run's" % flag)

    from distributed import Client

    with Client(options.scheduler, timeout="30s") as client:
        futures = [client.submit(run_shard, options.sim, sim_args, k, options.shards, options.timeout,
                                 key="tessel-shard-%d-of-%d-%s" % (k, options.shards, os.getpid()), pure=False,
                                 retries=1)
                   for k in range(1, options.shards + 1)]
        # A shard that raised has been run twice (retries=1); its second fault is the one shown.
        results, failed = [], False
        for k, future in enumerate(futures, start=1):
            try:
                results.append(future.result())
            except Exception as e:  # ShardFailed, or the worker lost twice
                print("dask_sim: shard %d/%d failed (%s)" % (k, options.shards, e), file=sys.stderr)
                failed = True
    if failed:
        return 1
    with tempfile.TemporaryDirectory(prefix="tessel-merge-") as tmp:
        files = []
        for r in results:
            path = os.path.join(tmp, "shard-%d.json" % r["shard"])
            with open(path, "w", encoding="utf-8") as f:
                f.write(r["json"])
            files.append(path)
        merge = [options.sim, "merge"] + files
        for flag, value in (("--json", options.json), ("--html", options.html), ("--targets", options.targets)):
            if value:
                merge += [flag, value]
        return subprocess.run(merge).returncode


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
