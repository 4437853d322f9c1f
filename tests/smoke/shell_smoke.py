#!/usr/bin/env python3
"""The real window under Xvfb: the firmware's "APPLE ][" is painted in the screen view, typed
keys reach BASIC, Quit in the File menu ends the program and writes the settings file.
Usage: shell_smoke.py TARVELIN SOURCE_DIR. Exit status 77 (skipped) without Xvfb or firmware."""
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xscreen  # noqa: E402

SETTINGS = "VovuduviVozurIZ_settings"


def main():
    program, source = sys.argv[1], sys.argv[2]
    # Settings other than the defaults: speed 1023 kHz, white monochrome.
    seeded = bytes([0xFF, 0x03, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0x80, 0x43, 1, 0])

    def prepare(home):
        with open(os.path.join(home, SETTINGS), "wb") as f:
            f.write(seeded)

    def scenario(session):
        home, charset, app, xdotool = session.home, session.charset, session.app, session.xdotool
        screen = xscreen.Display(session.display)
        window = lambda: screen.lit(100, 100, 280, 300)  # noqa: E731
        if xscreen.wait_for(lambda: xscreen.find(window(), xscreen.glyph_rows(charset, "APPLE ][")),
                            10) is None:
            print("FAIL: \"APPLE ][\" is not painted in the window")
            return 1
        os.remove(os.path.join(home, SETTINGS))  # read at start; written again at quit
        win = xdotool("search", "--sync", "--name", "^Tarvelin$").split()[0]
        xdotool("windowfocus", "--sync", win)
        xdotool("key", "alt+r")  # Reset: the firmware stops waiting for the empty drive
        banner, prompt = (xscreen.glyph_rows(charset, text) for text in ("APPLE ][", "]"))

        def at_prompt():
            rows = window()
            return not xscreen.find(rows, banner) and xscreen.find(rows, prompt)
        if xscreen.wait_for(at_prompt, 5) is None:
            print("FAIL: no BASIC prompt after Reset")
            return 1
        # A menu closed with Escape gives the keys back to the screen, and Alt with a key that is
        # no shortcut types nothing: either fault spoils the line below.
        # (another point of "File" than the one below: a --sync move to where the pointer is
        # waits for a motion that never comes)
        xdotool("mousemove", "--sync", "120", "110", "click", "1")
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
        xdotool("mousemove", "--sync", "115", "109", "click", "1")
        xdotool("key", "Up", "Return")
        if xscreen.wait_for_exit(app):
            return 1
        written = open(os.path.join(home, SETTINGS), "rb").read()
        if written != seeded:
            print(f"FAIL: settings written as {written.hex()}, expected {seeded.hex()}")
            return 1
        print("ok: APPLE ][ painted, PRINT 2+2 gave 4, Quit wrote the settings")
        return 0

    return xscreen.run_on_firmware(program, source, scenario, prepare)


if __name__ == "__main__":
    sys.exit(main())
