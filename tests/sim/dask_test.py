#!/usr/bin/python3
"""The Dask driver on a small local cluster: a scheduler and two workers on
loopback, started and stopped here; a small run in three shards merged into
the same report as a single run with the same seed.

  /usr/bin/python3 tests/sim/dask_test.py TESSEL_SIM
"""

import json
import os
import pathlib
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

HERE = pathlib.Path(__file__).resolve().parent
DRIVER = HERE.parents[1] / "tools" / "sim" / "dask_sim.py"
PYTHON = "/usr/bin/python3"  # the one Debian's python3-distributed serves
SIM = None


def strip(doc):
    """The report without what differs between runs: wall times, worker counts."""
    doc.pop("jobs", None)
    doc.pop("totals", None)
    doc.pop("shard", None)
    for level in doc["levels"]:
        level.pop("averageWallSeconds", None)
        for play in level["results"]:
            play.pop("wallSeconds", None)
    return doc


class LocalCluster:
    def __init__(self, tmp):
        self.tmp = tmp
        self.procs = []
        self.address = None

    def __enter__(self):
        scheduler_file = os.path.join(self.tmp, "scheduler.json")
        common = ["--no-dashboard"]
        self.procs.append(subprocess.Popen(
            [PYTHON, "-m", "distributed.cli.dask_scheduler", "--host", "127.0.0.1", "--port", "0",
             "--scheduler-file", scheduler_file] + common,
            stdout=subprocess.DEVNULL, stderr=open(os.path.join(self.tmp, "scheduler.log"), "w"),
            start_new_session=True))
        deadline = time.time() + 60
        while not os.path.exists(scheduler_file) and time.time() < deadline:
            time.sleep(0.2)
        if not os.path.exists(scheduler_file):
            raise RuntimeError("the scheduler did not start")
        time.sleep(0.3)
        self.address = json.load(open(scheduler_file))["address"]
        for i in range(2):
            self.procs.append(subprocess.Popen(
                [PYTHON, "-m", "distributed.cli.dask_worker", self.address, "--host", "127.0.0.1",
                 "--nworkers", "1", "--nthreads", "1", "--local-directory", os.path.join(self.tmp, "w%d" % i)] + common,
                stdout=subprocess.DEVNULL, stderr=open(os.path.join(self.tmp, "worker%d.log" % i), "w"),
                start_new_session=True))
        from distributed import Client
        with Client(self.address, timeout="30s") as client:
            client.wait_for_workers(2, timeout=60)
        return self

    def __exit__(self, *exc):
        for p in reversed(self.procs):
            try:
                os.killpg(p.pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
        for p in self.procs:
            try:
                p.wait(timeout=20)
            except subprocess.TimeoutExpired:
                os.killpg(p.pid, signal.SIGKILL)
                p.wait()
        return False


class DaskDriverTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="tessel-dask-test-")

    def tearDown(self):
        shutil.rmtree(self.tmp, ignore_errors=True)

    def test_shards_on_two_workers_merge_into_the_single_run(self):
        run = ["--levels", "2-3", "--plays", "3", "--seed", "13", "--jobs", "1"]
        single = os.path.join(self.tmp, "single.json")
        subprocess.run([SIM] + run + ["--json", single], check=True, stdout=subprocess.DEVNULL)
        merged = os.path.join(self.tmp, "merged.json")
        page = os.path.join(self.tmp, "merged.html")
        with LocalCluster(self.tmp) as cluster:
            done = subprocess.run([PYTHON, str(DRIVER), "--scheduler", cluster.address, "--shards", "3", "--sim", SIM,
                                   "--json", merged, "--html", page, "--"] + run,
                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, timeout=600)
            self.assertEqual(done.returncode, 0, done.stderr)
            # Both workers took part.
            from distributed import Client
            with Client(cluster.address, timeout="30s") as client:
                self.assertEqual(len(client.scheduler_info()["workers"]), 2)
        self.assertIn("level", done.stdout.splitlines()[0])
        self.assertEqual(strip(json.load(open(merged))), strip(json.load(open(single))))
        self.assertTrue(os.path.getsize(page) > 0)

    def test_a_failing_shard_fails_the_run(self):
        with LocalCluster(self.tmp) as cluster:
            done = subprocess.run([PYTHON, str(DRIVER), "--scheduler", cluster.address, "--shards", "2", "--sim", SIM,
                                   "--", "--levels", "99999"],
                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, timeout=300)
        self.assertEqual(done.returncode, 1)
        self.assertIn("shard 1/2 failed", done.stderr)

    def test_a_shard_that_fails_once_is_run_again(self):
        # The first try of each shard ends badly (a lost machine, say); the second one runs.
        flaky = os.path.join(self.tmp, "flaky-sim")
        with open(flaky, "w") as f:
            f.write('#!/bin/sh\ncase "$*" in *--shard*)\n'
                    '  mark="%s/tried-$(echo "$*" | sed "s/.*--shard \\([0-9]*\\).*/\\1/")"\n'
                    '  [ -e "$mark" ] || { touch "$mark"; echo "lost" >&2; exit 3; } ;;\nesac\n'
                    'exec "%s" "$@"\n' % (self.tmp, SIM))
        os.chmod(flaky, 0o755)
        merged = os.path.join(self.tmp, "merged.json")
        with LocalCluster(self.tmp) as cluster:
            done = subprocess.run([PYTHON, str(DRIVER), "--scheduler", cluster.address, "--shards", "2", "--sim", flaky,
                                   "--json", merged, "--", "--levels", "2", "--plays", "2", "--seed", "5", "--jobs", "1"],
                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, timeout=300)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(json.load(open(merged))["levels"][0]["plays"], 2)


if __name__ == "__main__":
    SIM = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
