#!/usr/bin/env bash
# Emulated MHz of the whole runner process on the 6502 functional test (start to exit, unthrottled,
# the median of 11 runs), beside the Functional benchmark's figure of the interpreter alone.
# Every runner given is measured in the same run: runner_speed.sh [RUNNER...] (default
# build/tarvelin-run); BENCH names the benchmark program (default build/bench/tarvelin_bench).
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
data=${TARVELIN_TEST_DATA:-$source_dir/../shared}
image=$data/cpu/6502_functional_test.bin
[[ -f $image ]] || { echo "runner_speed.sh: $image is absent" >&2; exit 1; }
bench=${BENCH:-build/bench/tarvelin_bench}
runners=("$@")
[[ ${#runners[@]} -gt 0 ]] || runners=(build/tarvelin-run)
python3 - "$image" "$bench" "$data/apple2" "${runners[@]}" <<'PY'
import json, re, statistics, subprocess, sys, time
image, bench, rom_dir, runners = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]
out = subprocess.run([bench, "--benchmark_filter=BM_FunctionalTest/cmos:0$",
                      "--benchmark_repetitions=5", "--benchmark_format=json"],
                     check=True, capture_output=True, text=True).stdout
runs = [b for b in json.loads(out)["benchmarks"] if b.get("run_type") == "iteration"]
benchmark = statistics.median(b["emulated_MHz"] for b in runs)
print(f"{'Functional benchmark (interpreter alone)':<44} {benchmark:8.0f} MHz")
for runner in runners:
    args = [runner, "--rom-dir", rom_dir, "--memory-image", image, "--pc", "400",
            "--unthrottled", "--timeout", "300", "--until-trap"]
    rates = []
    for _ in range(11):
        start = time.perf_counter()
        done = subprocess.run(args, capture_output=True, text=True)
        seconds = time.perf_counter() - start
        found = re.search(r"trap at \$3469 after (\d+) cycles", done.stdout)
        if not found:
            sys.exit(f"{runner}: the test did not reach its success trap\n{done.stdout}")
        rates.append(int(found.group(1)) / seconds / 1e6)
    mhz = statistics.median(rates)
    print(f"{'whole process: ' + runner:<44} {mhz:8.0f} MHz  {100 * mhz / benchmark:5.1f} % of the benchmark")
PY
