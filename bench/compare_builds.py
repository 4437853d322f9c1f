#!/usr/bin/env python3
"""Compares two builds of tarvelin_bench on the benchmarks matching a filter, alternating them
so that both see the same load; prints the median time and counters of each.

usage: bench/compare_builds.py OLD_BENCH NEW_BENCH [FILTER] [ROUNDS]
"""
import collections
import csv
import io
import statistics
import subprocess
import sys


def run(binary, bench_filter):
    out = subprocess.run([binary, f"--benchmark_filter={bench_filter}", "--benchmark_min_time=0.3",
                          "--benchmark_format=csv"], capture_output=True, text=True, check=True)
    return list(csv.DictReader(io.StringIO(out.stdout)))


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    builds = {"old": sys.argv[1], "new": sys.argv[2]}
    bench_filter = sys.argv[3] if len(sys.argv) > 3 else "Functional"
    rounds = int(sys.argv[4]) if len(sys.argv) > 4 else 20
    rows = collections.defaultdict(list)
    for _ in range(rounds):
        for build, binary in builds.items():
            for row in run(binary, bench_filter):
                rows[(row["name"], build)].append(row)
    fixed = {"name", "iterations", "real_time", "cpu_time", "time_unit", "bytes_per_second",
             "items_per_second", "label", "error_occurred", "error_message"}
    for (name, build), runs in sorted(rows.items()):
        text = f"{name} {build}: median {statistics.median(float(r['cpu_time']) for r in runs):.1f}"
        text += f" {runs[0]['time_unit']}"
        for counter in (key for key in runs[0] if key not in fixed):
            text += f", {counter} {statistics.median(float(r[counter]) for r in runs):.0f}"
        print(f"{text} (n={len(runs)})")


main()
