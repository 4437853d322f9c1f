#!/usr/bin/env python3
"""Soak test of the disk write-backs: the runner boots a copy of the DOS 3.3 master and runs a
BASIC program that saves a numbered file 200 times, while the runner is killed with SIGKILL at
random moments and started again on the same image. After every kill the image must be whole,
its catalog readable, and every save whose flush had landed still there.

usage: soak.py RUNNER DATA_DIR [--saves N] [--seed S]
DATA_DIR is the test data directory (the one holding apple2/); $TARVELIN_TEST_DATA replaces it.
A damaged catalog also shows when DOS reads LAST at a restart: the count would go back.
Prints the restarts, the losses and the longest processor hold of a flush; status 0 when
nothing was lost, 1 otherwise, 77 (skipped) when the test data is absent.
"""
import argparse
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

IMAGE_BYTES = 143360
NAMES = 20  # the program saves into F0..F19 in turn, and its count into LAST

PROGRAM = [
    '10 D$ = CHR$(4): L = 0',
    '20 ONERR GOTO 40',
    '30 PRINT D$;"OPEN LAST": PRINT D$;"READ LAST": INPUT L',
    '40 POKE 216,0: PRINT D$;"CLOSE"',
    '50 PRINT "RESUME ";L',
    '60 FOR I = L + 1 TO {saves}',
    '70 F$ = "F" + STR$(I - INT(I / {names}) * {names})',
    '80 PRINT D$;"OPEN ";F$: PRINT D$;"WRITE ";F$: PRINT I: PRINT D$;"CLOSE ";F$',
    '90 PRINT D$;"OPEN LAST": PRINT D$;"WRITE LAST": PRINT I: PRINT D$;"CLOSE LAST"',
    '100 PRINT "SAVED ";I',
    '110 FOR W = 1 TO 800: NEXT W',
    '120 NEXT I',
    '130 PRINT "ALL ";"DONE"',  # the listing does not show the text waited for
]


class Corrupt(Exception):
    pass


def sector(image, track, number):
    if not (0 <= track < 35 and 0 <= number < 16):
        raise Corrupt(f"sector T{track} S{number} outside the disk")
    at = (track * 16 + number) * 256
    return image[at:at + 256]


def catalog(image):
    """The DOS 3.3 catalog: {name: (track, sector) of its track/sector list}."""
    vtoc = sector(image, 17, 0)
    track, number = vtoc[1], vtoc[2]
    files = {}
    for _ in range(32):
        if track == 0:
            return files
        block = sector(image, track, number)
        for entry in range(7):
            raw = block[0x0B + 35 * entry:0x0B + 35 * (entry + 1)]
            if raw[0] in (0, 0xFF):
                continue
            name = bytes(b & 0x7F for b in raw[3:33]).decode("ascii", "replace").rstrip()
            files[name] = (raw[0], raw[1])
        track, number = block[1], block[2]
    raise Corrupt("the catalog chain does not end")


def text_number(image, ts_list):
    """The number on the first line of a text file, or None when it holds none."""
    tsl = sector(image, *ts_list)
    if tsl[0x0C] == 0:
        return None
    data = sector(image, tsl[0x0C], tsl[0x0D])
    line = bytes(data).split(b"\x8d")[0].split(b"\x00")[0]
    text = bytes(b & 0x7F for b in line).decode("ascii", "replace").strip()
    return int(text) if text.isdigit() else None


def saved_count(path):
    """The saves the image holds; raises Corrupt when it is damaged or inconsistent."""
    with open(path, "rb") as f:
        image = f.read()
    if len(image) != IMAGE_BYTES:
        raise Corrupt(f"the image is {len(image)} bytes")
    files = catalog(image)
    if "LAST" not in files:
        return 0
    last = text_number(image, files["LAST"]) or 0
    # Every save up to LAST is the latest one of its name.
    for count in range(max(1, last - NAMES + 1), last + 1):
        name = f"F{count % NAMES}"
        held = text_number(image, files[name]) if name in files else None
        if held is None or held < count:
            raise Corrupt(f"save {count} missing from {name} (LAST is {last}, {name} holds {held})")
    return last


def run_once(args, image, stop_after, saves, on_flush):
    command = [args.runner, "--rom-dir", args.data, "--unthrottled", "--timeout", "100000",
               "--disk1", image, "--wait-text", "DOS VERSION 3.3", "--run", "1",
               "--wait-text", "]",
               "--type", "\\r".join(line.format(saves=saves, names=NAMES)
                                   for line in PROGRAM) + "\\rRUN\\r",
               "--wait-text", "ALL DONE"]
    process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    done = threading.Event()

    def read():
        for raw in process.stdout:
            line = raw.decode("latin-1")
            if line.startswith("Disk image written back: "):
                on_flush(line)
        done.set()

    reader = threading.Thread(target=read)
    reader.start()
    killed = False
    try:
        process.wait(timeout=stop_after)
    except subprocess.TimeoutExpired:
        process.send_signal(signal.SIGKILL)
        process.wait()
        killed = True
    reader.join()
    return killed, process.returncode


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("runner")
    parser.add_argument("data")
    parser.add_argument("--saves", type=int, default=200)
    parser.add_argument("--seed", type=int, default=int(time.time()))
    parser.add_argument("--wall-limit", type=float, default=1800)
    args = parser.parse_args()
    args.data = os.path.join(os.environ.get("TARVELIN_TEST_DATA") or args.data, "apple2")
    master = os.path.join(args.data, "dos33-master.dsk")
    if not os.path.exists(master) or not os.path.exists(os.path.join(args.data, "Apple2.rom")):
        print(f"skipped: test data {master} or Apple2.rom is absent")
        return 77
    rng = random.Random(args.seed)
    directory = tempfile.mkdtemp(prefix="tarvelin-soak-")
    image = os.path.join(directory, "master.dsk")
    shutil.copyfile(master, image)
    flushed = [0]  # the most saves an image held right after a flush had landed
    longest_hold = [0]
    problems = []

    def on_flush(line):
        hold = re.search(r"processor held (\d+) us", line)
        if hold:
            longest_hold[0] = max(longest_hold[0], int(hold.group(1)))
        try:
            flushed[0] = max(flushed[0], saved_count(image))
        except (Corrupt, OSError, KeyError) as error:
            problems.append(f"after a flush: {error}")

    restarts = kills = 0
    start = time.time()
    finished = False
    while not finished and time.time() - start < args.wall_limit:
        killed, status = run_once(args, image, rng.uniform(0.05, 0.5), args.saves, on_flush)
        restarts += 1
        kills += killed
        try:
            count = saved_count(image)
        except (Corrupt, OSError) as error:
            problems.append(f"restart {restarts}: {error}")
            break
        if count < flushed[0]:
            problems.append(f"restart {restarts}: {flushed[0] - count} flushed saves lost "
                            f"(image holds {count}, a flush had shown {flushed[0]})")
        if not killed and status != 0:
            problems.append(f"restart {restarts}: the runner ended with status {status}")
        finished = count >= args.saves
    shutil.rmtree(directory)
    print(f"soak: seed {args.seed}, {restarts} runs, {kills} killed, saves kept {flushed[0]} of "
          f"{args.saves}, losses {len(problems)}, longest flush hold {longest_hold[0]} us")
    for problem in problems:
        print("  " + problem)
    if not finished:
        print("  the saves did not finish within the time limit")
    return 0 if finished and not problems else 1


if __name__ == "__main__":
    sys.exit(main())
