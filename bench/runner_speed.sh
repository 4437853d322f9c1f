#!/usr/bin/env bash
# Emulated MHz of the whole runner process on the 6502 functional test (start to exit,
# unthrottled) beside the Functional benchmark's figure of the interpreter alone, from the same
# run: rounds of one benchmark measurement and one run of every runner given, medians over the
# rounds. Rates on processor time (user + system of the whole process; the benchmark's own
# rate is on processor time too), and for the runners also on wall time.
#   bench/runner_speed.sh [RUNNER...]   (default build/tarvelin-run)
# BENCH names the benchmark program (default build/bench/tarvelin_bench), ROUNDS the rounds (11).
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
data=${TARVELIN_TEST_DATA:-$source_dir/../shared}
image=$data/cpu/6502_functional_test.bin
[[ -f $image ]] || { echo "runner_speed.sh: $image is absent" >&2; exit 1; }
bench=${BENCH:-build/bench/tarvelin_bench}
runners=("$@")
[[ ${#runners[@]} -gt 0 ]] || runners=(build/tarvelin-run)
python3 - "$image" "$bench" "$data/apple2" "${ROUNDS:-11}" "${runners[@]}" <<'PY'
import json, os, re, statistics, subprocess, sys, time
image, bench, rom_dir, rounds, runners = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4]), sys.argv[5:]

def benchmark():
    out = subprocess.run([bench, "--benchmark_filter=BM_FunctionalTest/cmos:0$",
                          "--benchmark_min_time=0.5", "--benchmark_format=json"],
                         check=True, capture_output=True, text=True).stdout
    return json.loads(out)["benchmarks"][0]["emulated_MHz"]

def whole_process(runner):
    args = [runner, "--rom-dir", rom_dir, "--memory-image", image, "--pc", "400",
            "--unthrottled", "--timeout", "300", "--until-trap"]
    start = time.perf_counter()
    child = subprocess.Popen(args, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    out = child.stdout.read()
    _, status, usage = os.wait4(child.pid, 0)
    wall = time.perf_counter() - start
    found = re.search(r"trap at \$3469 after (\d+) cycles", out)
    if status != 0 or not found:
        sys.exit(f"{runner}: the test did not reach its success trap\n{out}")
    cycles = int(found.group(1)) / 1e6
    return cycles / (usage.ru_utime + usage.ru_stime), cycles / wall

figures = {"benchmark": []}
for runner in runners:
    figures[runner] = []
for _ in range(rounds):
    figures["benchmark"].append(benchmark())
    for runner in runners:
        figures[runner].append(whole_process(runner))
reference = statistics.median(figures["benchmark"])
print(f"{'':<48} {'processor time':>16} {'wall time':>10}")
print(f"{'Functional benchmark (interpreter alone)':<48} {reference:12.0f} MHz")
for runner in runners:
    cpu = statistics.median(f[0] for f in figures[runner])
    wall = statistics.median(f[1] for f in figures[runner])
    print(f"{'whole process ' + runner:<48} {cpu:12.0f} MHz {wall:6.0f} MHz"
          f"   {100 * cpu / reference:5.1f} % / {100 * wall / reference:5.1f} % of the benchmark")
PY
