#!/usr/bin/env python3
"""The debugger window under Xvfb: Alt+B opens it; a breakpoint in the firmware's key loop
stops the machine (typed keys wait); a byte written into the text screen from the window is
painted while it is stopped; a step, then Run goes on and the waiting keys reach BASIC.
Usage: debugger_smoke.py TARVELIN SOURCE_DIR. Exit status 77 (skipped) without Xvfb or firmware."""
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xscreen  # noqa: E402


def scenario(session):
    screen = xscreen.Display(session.display)
    xdotool = session.xdotool

    def painted(text):
        return xscreen.find(screen.lit(100, 100, 280, 300),
                            xscreen.glyph_rows(session.charset, text))
    if xscreen.wait_for(lambda: painted("APPLE ]["), 10) is None:
        print("FAIL: \"APPLE ][\" is not painted in the window")
        return 1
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
    xdotool("key", "F9")  # Run: the condition no longer holds
    if xscreen.wait_for(lambda: painted("6"), 5) is None:
        print("FAIL: the keys typed while stopped did not reach BASIC after Run")
        return 1
    xdotool("windowfocus", "--sync", main_window)
    xdotool("key", "alt+q")
    if xscreen.wait_for_exit(session.app):
        return 1
    print("ok: stopped at KEYIN, a byte painted while stopped, Run gave PRINT 3+3 its 6")
    return 0


if __name__ == "__main__":
    sys.exit(xscreen.run_on_firmware(sys.argv[1], sys.argv[2], scenario))
