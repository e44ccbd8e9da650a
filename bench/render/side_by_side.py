#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Runs two render_bench binaries in turn, several rounds, on the same rows,
and prints each row's median time for both and their ratio (after / before).

    bench/render/side_by_side.py BEFORE/render_bench AFTER/render_bench \
        [--rounds 7] [--filter REGEX] [--min-time 0.3]

Each round runs the before binary, then the after one (the order flips
every round), with the rows in a random order inside each run, so that a
change in the machine's load falls on both alike.
"""
import argparse
import json
import statistics
import subprocess
import sys

DEFAULT_FILTER = (
    r"BM_Paint/scene:./batched:1/points:(1000|100000|1000000)/|"
    r"BM_PaintAfterReverse/scene:./previous:./batched:1"
)


def run(binary, pattern, min_time):
    out = subprocess.run(
        [
            binary,
            "--benchmark_filter=" + pattern,
            "--benchmark_min_time=%s" % min_time,
            "--benchmark_enable_random_interleaving=true",
            "--benchmark_format=json",
        ],
        check=True,
        capture_output=True,
        text=True,
    ).stdout
    times = {}
    for b in json.loads(out)["benchmarks"]:
        if b.get("run_type") == "iteration" and "error_occurred" not in b:
            scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b["time_unit"]]
            times.setdefault(b["run_name"], []).append(b["real_time"] * scale)
    return times


def main():
    p = argparse.ArgumentParser()
    p.add_argument("before")
    p.add_argument("after")
    p.add_argument("--rounds", type=int, default=7)
    p.add_argument("--filter", default=DEFAULT_FILTER)
    p.add_argument("--min-time", default="0.3")
    a = p.parse_args()
    samples = {"before": {}, "after": {}}
    for r in range(a.rounds):
        order = ["before", "after"] if r % 2 == 0 else ["after", "before"]
        for which in order:
            binary = a.before if which == "before" else a.after
            for name, ts in run(binary, a.filter, a.min_time).items():
                samples[which].setdefault(name, []).extend(ts)
        print("round %d of %d done" % (r + 1, a.rounds), file=sys.stderr)
    print("| row | before (ms) | after (ms) | after / before |")
    print("|---|---|---|---|")
    for name in sorted(samples["after"]):
        if name not in samples["before"]:
            continue
        b = statistics.median(samples["before"][name])
        n = statistics.median(samples["after"][name])
        short = name.replace("/real_time", "")
        print("| %s | %.2f | %.2f | %.2f |" % (short, b, n, n / b))


if __name__ == "__main__":
    main()
