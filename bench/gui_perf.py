#!/usr/bin/env python3
"""The desktop program under Xvfb: time from start to the first painted frame (the firmware's
"APPLE ]["), resident memory after start-up, CPU use of the whole process at the idle BASIC
prompt over 20 s, the latency from a key press (XTest) to its character painted, and the quit
(Alt+Q; SIGTERM with the disk and freeze file panels open).
Usage: bench/gui_perf.py [build/tarvelin] [runs]. Needs Xvfb and the test data firmware."""
import ctypes
import ctypes.util
import os
import shutil
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "smoke"))
import xscreen  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")


def cpu_seconds(pid):
    fields = open(f"/proc/{pid}/stat").read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def rss_mb(pid):
    for line in open(f"/proc/{pid}/status"):
        if line.startswith("VmRSS:"):
            return int(line.split()[1]) / 1024
    return 0.0


class Keys:
    """Key presses through the XTest extension, as a keyboard would send them."""

    def __init__(self, screen):
        self.screen = screen
        self.xtst = ctypes.CDLL(ctypes.util.find_library("Xtst"))
        self.x11 = screen.x11
        self.x11.XStringToKeysym.restype = ctypes.c_ulong
        self.x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
        self.x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.x11.XFlush.argtypes = [ctypes.c_void_p]
        self.xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                                ctypes.c_ulong]

    def press(self, name):
        code = self.x11.XKeysymToKeycode(self.screen.display,
                                         self.x11.XStringToKeysym(name.encode()))
        for down in (1, 0):
            self.xtst.XTestFakeKeyEvent(self.screen.display, code, down, 0)
        self.x11.XFlush(self.screen.display)


def stop(app, xvfb, home):
    """Ends the program and its X server, and removes its private home."""
    app.kill()
    app.wait()
    xvfb.terminate()
    xvfb.wait()
    shutil.rmtree(home, ignore_errors=True)


def one_run(program, firmware, charset, idle_seconds):
    xvfb, display = xscreen.start_xvfb()
    env, home = xscreen.private_environment(display)
    screen = xscreen.Display(display)
    banner = xscreen.glyph_rows(charset, "APPLE ][")
    start = time.monotonic()
    app = subprocess.Popen([program, "--rom-dir", firmware, "--zoom", "1"], env=env,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    result = {}
    try:
        # The window where the program puts it: its corner, then the banner in it.
        def corner():
            found = subprocess.run(["xdotool", "search", "--name", "^Tarvelin$"], env=env,
                                   capture_output=True, text=True).stdout.split()
            if not found:
                return None
            info = subprocess.run(["xwininfo", "-id", found[0]], env=env, capture_output=True,
                                  text=True).stdout
            return found[0], tuple(int(info.split(name + ":")[1].split()[0])
                                   for name in ("Absolute upper-left X", "Absolute upper-left Y"))
        placed = []
        if xscreen.wait_for(lambda: placed.append(corner()) or placed[-1], 10) is None:
            raise RuntimeError("no window")
        win, (left, top) = placed[-1]
        window = lambda: screen.lit(left, top, 280, 300)  # noqa: E731
        first = xscreen.wait_for(lambda: xscreen.find(window(), banner), 10, step=0.001)
        if first is None:
            raise RuntimeError("no frame painted")
        result["first frame ms"] = (time.monotonic() - start) * 1000
        subprocess.run(["xdotool", "windowfocus", "--sync", win], env=env, check=True)
        subprocess.run(["xdotool", "key", "alt+r"], env=env, check=True)
        prompt = xscreen.glyph_rows(charset, "]")
        xscreen.wait_for(lambda: not xscreen.find(window(), banner) and
                         xscreen.find(window(), prompt), 5)
        time.sleep(1)
        result["RSS MB"] = rss_mb(app.pid)
        before, wall = cpu_seconds(app.pid), time.monotonic()
        time.sleep(idle_seconds)
        result["idle CPU %"] = 100 * (cpu_seconds(app.pid) - before) / (time.monotonic() - wall)

        # Each digit once on the prompt line, timed from the key press to the painted glyph. The
        # screen is drawn where the beam is: the waits between keys step through a frame
        # (16.7 ms) so that the presses meet the beam at every place of it, not always the same.
        x, y = xscreen.find(window(), prompt)
        band = lambda: screen.lit(left, top + y, 280, 8)  # noqa: E731
        keys, latencies = Keys(screen), []
        for step, digit in enumerate("1234567890"):
            glyph = xscreen.glyph_rows(charset, digit)
            pressed = time.monotonic()
            keys.press(digit)
            if xscreen.wait_for(lambda: xscreen.find(band(), glyph), 2, step=0.0005) is None:
                raise RuntimeError("key " + digit + " not painted")
            latencies.append((time.monotonic() - pressed) * 1000)
            time.sleep(0.05 + step * 0.00167)
        result["key latency ms"] = statistics.median(latencies)
        quitting = time.monotonic()
        subprocess.run(["xdotool", "key", "alt+q"], env=env, check=True)
        app.wait(10)
        result["quit ms"] = (time.monotonic() - quitting) * 1000
    finally:
        stop(app, xvfb, home)
    return result


def panels_quit_ms(program, firmware):
    """The quit (SIGTERM) with the disk and freeze file panels open, in milliseconds."""
    xvfb, display = xscreen.start_xvfb()
    env, home = xscreen.private_environment(display)
    app = subprocess.Popen([program, "--rom-dir", firmware, "--zoom", "1"], env=env,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def xdotool(*args):
        return subprocess.run(["xdotool", *args], env=env, capture_output=True,
                              text=True).stdout.split()
    try:
        win = xdotool("search", "--sync", "--onlyvisible", "--name", "^Tarvelin$")[0]
        for key in ("alt+1", "alt+f"):  # Disk 1, Freeze state
            xdotool("windowfocus", "--sync", win)
            xdotool("key", key)
            time.sleep(0.5)
        if len(xdotool("search", "--onlyvisible", "--pid", str(app.pid))) < 3:
            raise RuntimeError("the file panels did not open")
        quitting = time.monotonic()
        app.terminate()
        app.wait(10)
        return (time.monotonic() - quitting) * 1000
    finally:
        stop(app, xvfb, home)


def main():
    program = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build", "tarvelin")
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    if xscreen.missing_tools():
        sys.exit("missing: " + ", ".join(xscreen.missing_tools()))
    data = xscreen.test_data_dir(ROOT)
    if not data:
        sys.exit("the test data firmware (../shared/apple2) is absent")
    firmware = os.path.join(data, "apple2")
    charset = open(os.path.join(firmware, "character.rom"), "rb").read()
    results = [one_run(program, firmware, charset, 20) for _ in range(runs)]
    for result in results:
        result["quit, panels open ms"] = panels_quit_ms(program, firmware)
    goals = {"first frame ms": 300, "RSS MB": 80, "idle CPU %": 3, "key latency ms": 50,
             "quit ms": 300, "quit, panels open ms": 300}
    print(f"tarvelin under Xvfb, median of {runs} runs (goal in brackets):")
    for name, goal in goals.items():
        values = [r[name] for r in results]
        print(f"  {name:20} {statistics.median(values):8.2f}   "
              f"(runs: {', '.join(f'{v:.2f}' for v in values)}; goal < {goal})")


if __name__ == "__main__":
    main()
