#!/usr/bin/env bash
# Wall time of two paced runs, median of five each: the DOS 3.3 master booting to its banner
# (Turbodisk runs it unpaced while the disk turns), and three emulated seconds of the firmware's
# boot loop with an empty drive (which must stay paced: about 3 s).
# Usage: bench/turbo_disk_timing.sh [tarvelin-run] [test data directory]
set -euo pipefail
runner=${1:-build/tarvelin-run}
data=${2:-${TARVELIN_TEST_DATA:-$(dirname "$0")/../../shared}}
if [[ ! -f $data/apple2/Apple2.rom || ! -f $data/apple2/dos33-master.dsk ]]; then
    echo "skipped: no Apple2.rom or dos33-master.dsk under $data/apple2" >&2
    exit 0
fi
median() { # command...: median wall seconds of five runs
    local times=()
    for _ in 1 2 3 4 5; do
        local start end
        start=$(date +%s.%N)
        "$@" >/dev/null 2>&1
        end=$(date +%s.%N)
        times+=("$(python3 -c "print($end - $start)")")
    done
    python3 -c "import statistics,sys; print(f'{statistics.median(map(float, sys.argv[1:])):.3f}')" \
        "${times[@]}"
}
boot=$(median "$runner" --rom-dir "$data/apple2" --disk1 "$data/apple2/dos33-master.dsk" \
    --wait-text 'DOS VERSION 3.3')
empty=$(median "$runner" --rom-dir "$data/apple2" --run 3)
echo "DOS 3.3 boot to banner, paced: $boot s wall (median of 5)"
echo "3 s of boot loop, empty drive, paced: $empty s wall (median of 5)"
