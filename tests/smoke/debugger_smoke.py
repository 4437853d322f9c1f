#!/usr/bin/env python3
"""The debugger window under Xvfb: Alt+B opens it; a breakpoint in the firmware's key loop
stops the machine (typed keys wait); a byte written into the text screen from the window is
painted while it is stopped; a step, then Run goes on and the waiting keys reach BASIC.
Usage: debugger_smoke.py TARVELIN SOURCE_DIR. Exit status 77 (skipped) without Xvfb or firmware."""
import os
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xscreen  # noqa: E402

SKIP = 77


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
    env, home = xscreen.private_environment(display)
    app = subprocess.Popen([program, "--rom-dir", firmware], env=env,
                           stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    try:
        screen = xscreen.Display(display)
        window = lambda: screen.lit(100, 100, 280, 300)  # noqa: E731
        painted = lambda text: xscreen.find(window(), xscreen.glyph_rows(charset, text))  # noqa
        if xscreen.wait_for(lambda: painted("APPLE ]["), 10) is None:
            print("FAIL: \"APPLE ][\" is not painted in the window")
            return 1
        xdotool = lambda *args: subprocess.run(["xdotool", *args], env=env, check=True,  # noqa
                                               capture_output=True, text=True).stdout
        main_window = xdotool("search", "--sync", "--name", "^Tarvelin$").split()[0]
        xdotool("windowfocus", "--sync", main_window)
        xdotool("key", "alt+r")  # Reset: BASIC's prompt, waiting for keys in KEYIN
        if xscreen.wait_for(lambda: not painted("APPLE ][") and painted("]"), 5) is None:
            print("FAIL: no BASIC prompt after Reset")
            return 1
        xdotool("key", "alt+b")
        debugger = xdotool("search", "--sync", "--name", "^Tarvelin Debugger$").split()[0]
        xdotool("windowfocus", "--sync", debugger)
        # The breakpoint line has the focus; it holds while the screen's first byte is not "H".
        xdotool("type", "--delay", "20", "KEYIN,[0400]!=C8")
        xdotool("key", "Return")
        time.sleep(0.5)
        xdotool("windowfocus", "--sync", main_window)
        xdotool("type", "--delay", "40", "PRINT 3+3")
        xdotool("key", "Return")
        if xscreen.wait_for(lambda: painted("6"), 1) is not None:
            print("FAIL: the machine did not stop at KEYIN")
            return 1
        xdotool("windowfocus", "--sync", debugger)
        xdotool("key", "Tab")  # the memory line
        xdotool("type", "--delay", "20", "0400: C8 C9")
        xdotool("key", "Return")
        if xscreen.wait_for(lambda: painted("HI"), 3) is None:
            print("FAIL: the byte written is not painted while the machine is stopped")
            return 1
        xdotool("key", "F12")  # a step
        xdotool("key", "F9")   # Run: the condition no longer holds
        if xscreen.wait_for(lambda: painted("6"), 5) is None:
            print("FAIL: the keys typed while stopped did not reach BASIC after Run")
            return 1
        xdotool("windowfocus", "--sync", main_window)
        xdotool("key", "alt+q")
        try:
            status = app.wait(15)
        except subprocess.TimeoutExpired:
            print("FAIL: the program did not end after Quit")
            return 1
        if status != 0:
            print(f"FAIL: exit status {status}")
            return 1
        print("ok: stopped at KEYIN, a byte painted while stopped, Run gave PRINT 3+3 its 6")
        return 0
    finally:
        if app.poll() is None:
            app.kill()
        output = app.communicate()[0]
        if output:
            print(output[-2000:])
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(home, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
