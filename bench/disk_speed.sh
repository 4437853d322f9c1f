#!/usr/bin/env bash
# What a turning disk costs the whole runner process, on processor time (user + system), medians
# of ROUNDS runs (default 7) of each runner given, rounds alternating between them:
#   - the DOS 3.3 master booting to its prompt, unthrottled;
#   - 20 emulated seconds of a program polling the data register ($C0EC) with the master turning;
#   - 20 emulated seconds of a plain loop (INX / LDA abs,X / BNE), and the ratio of the two.
#   bench/disk_speed.sh [RUNNER...]   (default build/tarvelin-run)
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
data=${TARVELIN_TEST_DATA:-$source_dir/../shared}
[[ -f $data/apple2/dos33-master.dsk ]] || { echo "disk_speed.sh: no dos33-master.dsk" >&2; exit 1; }
runners=("$@")
[[ ${#runners[@]} -gt 0 ]] || runners=(build/tarvelin-run)
python3 - "$data/apple2" "${ROUNDS:-7}" "${runners[@]}" <<'PY'
import os, shutil, statistics, subprocess, sys, tempfile
rom_dir, rounds, runners = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
work = tempfile.mkdtemp()
disk = os.path.join(work, "master.dsk")
shutil.copy(os.path.join(rom_dir, "dos33-master.dsk"), disk)
os.chmod(disk, 0o644)

def image(name, code):
    memory = bytearray(65536)
    memory[0x6000:0x6000 + len(code)] = bytes(code)
    path = os.path.join(work, name)
    with open(path, "wb") as f:
        f.write(memory)
    return path

# motor on, drive 1; then LDA $C0EC / BPL / JMP
poll = image("poll.bin", [0xAD, 0xE9, 0xC0, 0xAD, 0xEA, 0xC0, 0xAD, 0xEC, 0xC0, 0x10, 0xFB,
                          0x4C, 0x06, 0x60])
# LDX #0; INX / LDA $1000,X / BNE / JMP
plain = image("plain.bin", [0xA2, 0x00, 0xE8, 0xBD, 0x00, 0x10, 0xD0, 0xFA, 0x4C, 0x02, 0x60])

def seconds(args):
    child = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    if status != 0:
        sys.exit(f"disk_speed.sh: {' '.join(args)} failed")
    return usage.ru_utime + usage.ru_stime

figures = {runner: {"boot": [], "poll": [], "plain": []} for runner in runners}
for _ in range(rounds):
    for runner in runners:
        base = [runner, "--rom-dir", rom_dir, "--unthrottled", "--timeout", "100"]
        f = figures[runner]
        f["boot"].append(seconds(base + ["--disk1", disk, "--wait-text", "DOS VERSION 3.3",
                                         "--wait-text", "]"]))
        f["poll"].append(seconds(base + ["--disk1", disk, "--memory-image", poll, "--pc", "6000",
                                         "--run", "20"]))
        f["plain"].append(seconds(base + ["--memory-image", plain, "--pc", "6000", "--run", "20"]))
cycles = 20 * 1022727 / 1e6
for runner in runners:
    f = {kind: statistics.median(values) for kind, values in figures[runner].items()}
    print(f"{runner}: DOS 3.3 boot {1000 * f['boot']:.0f} ms; polling a turning disk "
          f"{cycles / f['poll']:.0f} MHz, plain loop {cycles / f['plain']:.0f} MHz "
          f"({f['poll'] / f['plain']:.2f} times the plain loop's cost)")
shutil.rmtree(work)
PY
