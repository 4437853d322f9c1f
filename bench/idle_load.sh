#!/usr/bin/env bash
# Processor time of the paced processor thread at 1 MHz spinning on a jump to itself:
# user + system seconds over a 10-second run, as a share of one core.
set -euo pipefail
runner=${1:-build/tarvelin-run}
image=$(mktemp)
trap 'rm -f "$image"' EXIT
python3 - "$image" <<'PY'
import sys
memory = bytearray([0xEA]) * 65536
memory[0x300:0x303] = bytes([0x4C, 0x00, 0x03])  # JMP $0300
open(sys.argv[1], "wb").write(memory)
PY
times=$(mktemp)
trap 'rm -f "$image" "$times"' EXIT
/usr/bin/time -o "$times" -f "%U %S %e" "$runner" --memory-image "$image" --pc 300 --run 10 \
    >/dev/null 2>&1
read -r user sys real <"$times"
python3 -c "u,s,r=$user,$sys,$real; print(f'user {u:.2f} s, system {s:.2f} s, wall {r:.2f} s: {100*(u+s)/r:.2f} % of one core')"
