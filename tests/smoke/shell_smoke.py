#!/usr/bin/env python3
"""The real window under Xvfb: it opens at the largest zoom fitting three quarters of the screen
and zooms out to 1x, the firmware's "APPLE ][" is painted in the screen view, typed keys reach
BASIC, Quit in the File menu ends the program and writes both settings files.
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

    xvfb, display = xscreen.start_xvfb()
    manager = xscreen.start_window_manager(display)
    env, home = xscreen.private_environment(display)
    # Settings other than the defaults: speed 1023 kHz, white monochrome.
    seeded = bytes([0xFF, 0x03, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0x80, 0x43, 1, 0])
    with open(os.path.join(home, SETTINGS), "wb") as f:
        f.write(seeded)
    app = subprocess.Popen([program, "--rom-dir", firmware], env=env,
                           stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    try:
        screen = xscreen.Display(display)
        xdotool = lambda *args: subprocess.run(["xdotool", *args], env=env, check=True,  # noqa
                                               capture_output=True, text=True).stdout
        win = xdotool("search", "--sync", "--onlyvisible", "--name", "^Tarvelin$").split()[0]

        def geometry():
            # xwininfo's absolute corner is the client area's, below a window manager's frame
            info = subprocess.run(["xwininfo", "-id", win], env=env, check=True,
                                  capture_output=True, text=True).stdout
            field = lambda name: int(info.split(name + ":")[1].split()[0])  # noqa: E731
            return (field("Absolute upper-left X"), field("Absolute upper-left Y"),
                    field("Width"), field("Height"))
        # 1280 x 1024: three quarters (960 x 768) hold 3x (840 x 576 and the bars), not 4x.
        if xscreen.wait_for(lambda: geometry()[2] == 840, 5) is None:
            print(f"FAIL: the window opened as {geometry()}, not 840 wide (3x)")
            return 1
        x, y, width, height = geometry()
        if x < 0 or y < 0 or x + width > 1280 or y + height > 1024:
            print(f"FAIL: the window {geometry()} does not fit the 1280 x 1024 screen")
            return 1
        xdotool("windowactivate", "--sync", win)
        if manager:  # full screen needs a window manager
            xdotool("key", "F11")
            if xscreen.wait_for(lambda: geometry()[2:] == (1280, 1024), 5) is None:
                print(f"FAIL: F11 left the window at {geometry()}, not full screen")
                return 1
            xdotool("key", "alt+Return")
            if xscreen.wait_for(lambda: geometry()[2:] == (width, height), 5) is None:
                print(f"FAIL: Alt+Return left the window at {geometry()}, not {width} x {height}")
                return 1
        xdotool("key", "alt+minus", "alt+minus")
        if xscreen.wait_for(lambda: geometry()[2] == 280, 5) is None:
            print(f"FAIL: two Zoom out left the window at {geometry()}, not 280 wide (1x)")
            return 1
        x, y, _, _ = geometry()
        window = lambda: screen.lit(x, y, 280, 300)  # noqa: E731
        if xscreen.wait_for(lambda: xscreen.find(window(), xscreen.glyph_rows(charset, "APPLE ][")),
                            10) is None:
            print("FAIL: \"APPLE ][\" is not painted in the window")
            return 1
        os.remove(os.path.join(home, SETTINGS))  # read at start; written again at quit
        xdotool("key", "alt+r")  # Reset: the firmware stops waiting for the empty drive
        banner, prompt = (xscreen.glyph_rows(charset, text) for text in ("APPLE ][", "]"))

        def at_prompt():
            rows = window()
            return not xscreen.find(rows, banner) and xscreen.find(rows, prompt)
        if xscreen.wait_for(at_prompt, 5) is None:
            subprocess.run(["import", "-window", "root", "/tmp/smoke-fail.png"], env=env)
            print(f"FAIL: no BASIC prompt after Reset (window at {geometry()})")
            return 1
        # A menu closed with Escape gives the keys back to the screen, and Alt with a key that is
        # no shortcut types nothing: either fault spoils the line below.
        # (another point of "File" than the one below: a --sync move to where the pointer is
        # waits for a motion that never comes)
        xdotool("mousemove", "--sync", str(x + 20), str(y + 10), "click", "1")
        time.sleep(0.5)
        xdotool("key", "Escape")
        xdotool("key", "alt+x")
        xdotool("type", "--delay", "80", "PRINT 2+2")
        xdotool("key", "Return")
        if xscreen.wait_for(lambda: xscreen.find(window(), xscreen.glyph_rows(charset, "4")),
                            5) is None:
            print("FAIL: the answer 4 is not painted")
            return 1
        # Quit through the menu: open "File", go up to its last item, choose it.
        xdotool("mousemove", "--sync", str(x + 15), str(y + 9), "click", "1")
        xdotool("key", "Up", "Return")
        try:
            status = app.wait(15)
        except subprocess.TimeoutExpired:
            print("FAIL: the program did not end after Quit")
            return 1
        if status != 0:
            print(f"FAIL: exit status {status}")
            return 1
        written = open(os.path.join(home, SETTINGS), "rb").read()
        if written != seeded:
            print(f"FAIL: settings written as {written.hex()}, expected {seeded.hex()}")
            return 1
        place = open(os.path.join(home, "tarvelin", "tarvelin.conf")).read()
        if "window.zoom = 0\n" not in place or f"window.x = {x}\n" not in place:
            print(f"FAIL: the window's place was kept as {place!r}")
            return 1
        print("ok: opened at 3x, zoomed to 1x, APPLE ][ painted, PRINT 2+2 gave 4, Quit wrote "
              "the settings and the window's place")
        return 0
    finally:
        if app.poll() is None:
            app.kill()
        output = app.communicate()[0]
        if output:
            print(output[-2000:])
        if manager:
            manager.terminate()
            manager.wait()
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(home, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
