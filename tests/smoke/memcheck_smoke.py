#!/usr/bin/env python3
"""The desktop program under valgrind's memcheck on Xvfb, through what used to corrupt its
memory or lose its keys (memcheck sees the invalid accesses inside Qt, which AddressSanitizer
does not instrument):
  1. in each drive panel's image menu, Write-protected, then Eject (the panel deleted the menu
     under its own item); Reset, a lone Alt, then "PRINT 2+2" typed is answered 4 (the keys went
     to the menu bar); the debugger's alert for a bad breakpoint, and SIGTERM (the debugger was
     deleted under the alert's loop);
  2. the debugger's Load labels dialog, and SIGTERM.
Each run must end with status 0 and no memcheck error. It takes about a minute and a half.
Usage: memcheck_smoke.py TARVELIN SOURCE_DIR. Exit status 77 (skipped) without valgrind, Xvfb or
the firmware."""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xscreen  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
SLOW = 60  # seconds for what memcheck slows down


def memcheck(log):
    # Without the regular expressions' compiled code: it reads whole words past a string's end
    # by design, which memcheck cannot tell from a fault.
    return ["env", "QT_ENABLE_REGEXP_JIT=0", "valgrind", "--error-exitcode=1",
            "--child-silent-after-fork=yes",
            "--suppressions=" + os.path.join(HERE, "memcheck.supp"), "--log-file=" + log]


def window(session, name):
    """The id of the program's visible window of that name, waited for."""
    def search():
        return subprocess.run(["xdotool", "search", "--onlyvisible", "--name", name],
                              env=session.env, capture_output=True, text=True).stdout.split()
    found = []
    xscreen.wait_for(lambda: session.app.poll() is not None or found.extend(search()) or found,
                     SLOW, step=0.2)
    if not found:
        raise RuntimeError(f"no window {name}")
    return found[0]


def corner(session, win):
    info = subprocess.run(["xwininfo", "-id", win], env=session.env, capture_output=True,
                          text=True, check=True).stdout
    return tuple(int(info.split(name + ":")[1].split()[0])
                 for name in ("Absolute upper-left X", "Absolute upper-left Y"))


def view_top(session, screen, main):
    """(x, y): the window's left edge and the screen view's first row, on the display, once
    painted; None when it is not. The view starts below the menu bar and the 51-pixel panel:
    its first dark row under the light panel."""
    found = []

    def painted():
        x, y = corner(session, main)
        rows = screen.lit(x + 1, y, 5, 100)
        found[:] = [(x, y + row) for row in range(40, 100)
                    if rows[row] == "00000" and rows[row - 1] == "11111"]
        return found
    return found[0] if xscreen.wait_for(painted, SLOW, step=0.5) is not None else None


def ended_clean(session):
    """0 when the program ended by itself with status 0 and memcheck found nothing."""
    status = xscreen.wait_for_exit(session.app, SLOW)
    log = open(session.log).read()
    if status or "ERROR SUMMARY: 0 errors" not in log:
        print(log[-6000:])
        print("FAIL: memcheck found errors, or the program did not end well")
        return 1
    return 0


def panels_keys_and_alert(session):
    screen = xscreen.Display(session.display)
    main = window(session, "^Tarvelin$")
    placed = view_top(session, screen, main)
    if not placed:
        print("FAIL: the window's screen view is not painted")
        return 1
    x, top = placed
    field_y = top - 51 + 29 + 9  # the middle of the image fields
    for drive in (1, 2):
        for keys in (("Up", "Up", "Return"), ("Up", "Return")):  # Write-protected, Eject
            session.xdotool("mousemove", "--sync", str(x + 30 + 80 * (drive - 1)),
                            str(field_y), "click", "1")
            time.sleep(2)
            session.xdotool("key", "--delay", "300", *keys)
            time.sleep(2)
    if session.app.poll() is not None:
        print("FAIL: the program ended in the drive panels")
        return 1

    def painted(text):
        return xscreen.find(screen.lit(x, top, 280, 192),
                            xscreen.glyph_rows(session.charset, text))
    session.xdotool("windowfocus", "--sync", main)
    session.xdotool("key", "alt+r")  # Reset: BASIC's prompt
    if xscreen.wait_for(lambda: painted("]"), SLOW) is None:
        print("FAIL: no BASIC prompt after Reset")
        return 1
    session.xdotool("key", "alt")
    session.xdotool("type", "--delay", "150", "PRINT 2+2")
    session.xdotool("key", "Return")
    if xscreen.wait_for(lambda: painted("4"), SLOW) is None:
        print("FAIL: the keys typed after a lone Alt did not reach BASIC")
        return 1

    session.xdotool("key", "alt+b")
    debugger = window(session, "^Tarvelin Debugger$")
    session.xdotool("windowfocus", "--sync", debugger)
    time.sleep(2)
    session.xdotool("type", "--delay", "150", "nonsense")  # the breakpoint line
    session.xdotool("key", "Return")
    window(session, "^Breakpoint$")
    session.app.send_signal(signal.SIGTERM)
    return ended_clean(session)


def labels_dialog(session):
    main = window(session, "^Tarvelin$")
    session.xdotool("windowfocus", "--sync", main)
    session.xdotool("key", "alt+b")
    debugger = window(session, "^Tarvelin Debugger$")
    x, y = corner(session, debugger)
    session.xdotool("mousemove", "--sync", str(x + 20), str(y + 10), "click", "1")  # Debug
    time.sleep(2)
    session.xdotool("key", "--delay", "300", "Up", "Return")  # its last item, Load labels...
    window(session, "^Labels")
    session.app.send_signal(signal.SIGTERM)
    return ended_clean(session)


def main():
    program, source = sys.argv[1], sys.argv[2]
    if not shutil.which("valgrind"):
        print("skipped: valgrind is not installed (scripts/bootstrap installs it)")
        return xscreen.SKIP
    data = xscreen.test_data_dir(source)
    master = data and os.path.join(data, "apple2", "dos33-master.dsk")
    if not master or not os.path.isfile(master):
        print("skipped: the test data's DOS 3.3 disk (../shared/apple2) is absent")
        return xscreen.SKIP

    def two_disks(home):
        for drive in (1, 2):
            shutil.copyfile(master, os.path.join(home, f"disk{drive}.dsk"))
        return ["--disk2", os.path.join(home, "disk2.dsk"), os.path.join(home, "disk1.dsk")]

    start = time.monotonic()
    logs = tempfile.mkdtemp(prefix="tarvelin-memcheck-")
    try:
        for scenario, prepare in ((panels_keys_and_alert, two_disks), (labels_dialog, None)):
            log = os.path.join(logs, scenario.__name__ + ".log")

            def logged(session, scenario=scenario, log=log):
                session.log = log
                return scenario(session)
            status = xscreen.run_on_firmware(program, source, logged, prepare,
                                             launcher=memcheck(log))
            if status:
                return status
    finally:
        shutil.rmtree(logs, ignore_errors=True)
    print(f"ok: no memcheck error through the panels' menus, a lone Alt, and a quit under the "
          f"debugger's alert and Load labels dialog ({time.monotonic() - start:.0f} s)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
