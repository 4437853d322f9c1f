#!/usr/bin/env python3
"""The real window under Xvfb (1920 x 1080) and a window manager: it opens at the largest zoom
fitting three quarters of the screen, goes full screen and back, zooms out to 1x; the DOS 3.3
disk of the command line boots; typed keys reach BASIC (200 of them 10 ms apart, after a menu
closed with Escape and an Alt+X that types nothing); Quit in the File menu ends the program
(the time it took is printed, bench/gui_perf.py measures it), silent all along, and writes both
settings files. Without firmware files no dialog waits, and the notices go to standard error.
Usage: shell_smoke.py TARVELIN SOURCE_DIR. Exit status 77 (skipped) without Xvfb or firmware."""
import os
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xscreen  # noqa: E402

SKIP = 77
SETTINGS = "VovuduviVozurIZ_settings"
SCREEN = (1920, 1080)


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


class Program:
    """One run of the desktop program on the display, driven with xdotool."""

    def __init__(self, program, args, env):
        self.env = env
        self.process = subprocess.Popen([program, *args], env=env, stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE, text=True)
        self.win = self.xdotool("search", "--sync", "--onlyvisible", "--pid",
                                str(self.process.pid), "--name", "^Tarvelin$").split()[0]

    def xdotool(self, *args):
        return subprocess.run(["xdotool", *args], env=self.env, check=True, capture_output=True,
                              text=True).stdout

    def geometry(self):
        # xwininfo's absolute corner is the client area's, below a window manager's frame.
        info = subprocess.run(["xwininfo", "-id", self.win], env=self.env, check=True,
                              capture_output=True, text=True).stdout
        field = lambda name: int(info.split(name + ":")[1].split()[0])  # noqa: E731
        return (field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"),
                field("Height"))

    def windows(self):
        return self.xdotool("search", "--onlyvisible", "--pid", str(self.process.pid)).split()

    def end(self):
        if self.process.poll() is None:
            self.process.kill()
        return self.process.communicate()


def first_run(program, firmware, disk, charset, env, home, manager):
    seeded = bytes([0xFF, 0x03, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0x80, 0x43, 1, 0])
    with open(os.path.join(home, SETTINGS), "wb") as f:
        f.write(seeded)  # speed 1023 kHz, white monochrome
    app = Program(program, ["--rom-dir", firmware, disk], env)
    try:
        # Three quarters of 1920 x 1080 (1440 x 810) hold 3x (840 x 576 and the bars), not 4x.
        check(xscreen.wait_for(lambda: app.geometry()[2] == 840, 5) is not None,
              f"the window opened as {app.geometry()}, not 840 wide (3x)")
        x, y, width, height = app.geometry()
        check(x >= 0 and y >= 0 and x + width <= SCREEN[0] and y + height <= SCREEN[1],
              f"the window {app.geometry()} does not fit the screen")
        app.xdotool("windowactivate", "--sync", app.win)
        if manager:  # full screen needs a window manager
            app.xdotool("key", "F11")
            check(xscreen.wait_for(lambda: app.geometry()[2:] == SCREEN, 5) is not None,
                  f"F11 left the window at {app.geometry()}, not full screen")
            app.xdotool("key", "alt+Return")
            check(xscreen.wait_for(lambda: app.geometry()[2:] == (width, height), 5) is not None,
                  f"Alt+Return left the window at {app.geometry()}, not {width} x {height}")
        app.xdotool("key", "alt+minus", "alt+minus")
        check(xscreen.wait_for(lambda: app.geometry()[2] == 280, 5) is not None,
              f"two Zoom out left the window at {app.geometry()}, not 280 wide (1x)")
        x, y, _, _ = app.geometry()
        screen = xscreen.Display(env["DISPLAY"])
        window = lambda: screen.lit(x, y, 280, 300)  # noqa: E731
        painted = lambda text: xscreen.find(window(), xscreen.glyph_rows(charset, text))  # noqa
        check(xscreen.wait_for(lambda: painted("DOS VERSION 3.3"), 30) is not None,
              "the DOS 3.3 disk of the command line did not boot")
        os.remove(os.path.join(home, SETTINGS))  # read at start; written again at quit

        # A menu closed with Escape gives the keys back to the screen, and Alt with a key that
        # is no shortcut types nothing: either fault spoils the line below.
        # (another point of "File" than the one below: a --sync move to where the pointer is
        # waits for a motion that never comes)
        app.xdotool("mousemove", "--sync", str(x + 20), str(y + 10), "click", "1")
        time.sleep(0.5)
        app.xdotool("key", "Escape")
        app.xdotool("key", "alt+x")
        app.xdotool("type", "--delay", "80", "PRINT 2+2")
        app.xdotool("key", "Return")
        check(xscreen.wait_for(lambda: painted("4"), 5) is not None, "the answer 4 is not painted")

        # 200 keys 10 ms apart wait in the type-ahead: the line shows whole, 40 columns a row.
        text = "REM " + "".join(chr(ord("A") + i % 26) for i in range(196))
        app.xdotool("type", "--delay", "10", text)
        rows = [("]" + text)[i:i + 40] for i in range(0, 201, 40)]
        check(xscreen.wait_for(lambda: all(painted(row) for row in rows), 10) is not None,
              "the 200 keys typed 10 ms apart did not all arrive")
        app.xdotool("key", "Return")

        # Quit through the menu: open "File", go up to its last item, choose it.
        app.xdotool("mousemove", "--sync", str(x + 15), str(y + 9), "click", "1")
        time.sleep(0.3)
        app.xdotool("key", "Up")
        start = time.monotonic()
        app.xdotool("key", "Return")
        try:
            status = app.process.wait(15)
        except subprocess.TimeoutExpired:
            raise Failure("the program did not end after Quit")
        took = time.monotonic() - start
        check(status == 0, f"exit status {status}")
        out, err = app.end()
        check(not out and not err, f"the program printed {out + err!r}")
        written = open(os.path.join(home, SETTINGS), "rb").read()
        check(written == seeded, f"settings written as {written.hex()}, expected {seeded.hex()}")
        place = open(os.path.join(home, "tarvelin", "tarvelin.conf")).read()
        check("window.zoom = 0\n" in place and f"window.x = {x}\n" in place,
              f"the window's place was kept as {place!r}")
        return f"quit in {took:.2f} s"
    finally:
        app.end()


def without_firmware(program, disk, env, home):
    """No firmware files: no dialog; the notices are lines on standard error."""
    empty = os.path.join(home, "no-firmware")
    os.makedirs(empty, exist_ok=True)
    app = Program(program, ["--rom-dir", empty, disk], env)
    try:
        time.sleep(1)
        check(app.windows() == [app.win], f"windows other than the main one: {app.windows()}")
        app.xdotool("windowactivate", "--sync", app.win)
        app.xdotool("key", "alt+q")
        app.process.wait(15)
        out, err = app.end()
        check(not out, f"standard output has {out!r}")
        check("Apple2.rom: not found in " + empty + ": the built-in firmware is running." in err,
              f"no firmware notice in {err!r}")
    finally:
        app.end()


def main():
    program, source = sys.argv[1], sys.argv[2]
    missing = xscreen.missing_tools()
    if missing:
        print("skipped: missing " + ", ".join(missing))
        return SKIP
    data = xscreen.test_data_dir(source)
    firmware = data and os.path.join(data, "apple2")
    if not firmware or not os.path.isfile(os.path.join(firmware, "Apple2.rom")):
        print("skipped: the test data firmware (../shared/apple2) is absent")
        return SKIP
    charset = open(os.path.join(firmware, "character.rom"), "rb").read()

    xvfb, display = xscreen.start_xvfb(f"{SCREEN[0]}x{SCREEN[1]}")
    manager = xscreen.start_window_manager(display)
    env, home = xscreen.private_environment(display)
    disk = os.path.join(home, "master.dsk")
    shutil.copyfile(os.path.join(firmware, "dos33-master.dsk"), disk)
    os.chmod(disk, 0o644)
    try:
        took = first_run(program, firmware, disk, charset, env, home, manager)
        without_firmware(program, disk, env, home)
        print(f"ok: 3x, full screen and back, 1x, DOS booted, keys whole, {took}, silent, "
              "settings and place written; no dialog without firmware")
        return 0
    except Failure as failure:
        subprocess.run(["import", "-window", "root", os.path.join(source, "build",
                                                                   "shell_smoke_failure.png")],
                       env=env)
        print("FAIL: " + str(failure))
        return 1
    finally:
        if manager:
            manager.terminate()
            manager.wait()
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(home, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
