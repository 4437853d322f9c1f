"""Reading an X display back and finding Apple ][ text on it, and running the desktop program
under Xvfb (for the smoke tests and the desktop program's benchmark). Uses libX11 through
ctypes; no other module is needed."""
import ctypes
import ctypes.util
import os
import shutil
import subprocess
import tempfile
import time


class _Funcs(ctypes.Structure):
    _fields_ = [("create_image", ctypes.c_void_p), ("destroy_image", ctypes.c_void_p),
                ("get_pixel", ctypes.c_void_p), ("put_pixel", ctypes.c_void_p),
                ("sub_image", ctypes.c_void_p), ("add_pixel", ctypes.c_void_p)]


class _XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_ubyte)),
                ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int), ("red_mask", ctypes.c_ulong),
                ("green_mask", ctypes.c_ulong), ("blue_mask", ctypes.c_ulong),
                ("obdata", ctypes.c_void_p), ("f", _Funcs)]


def missing_tools():
    """Names of the programs and libraries the X tests need that are absent."""
    missing = [tool for tool in ("Xvfb", "xdotool", "xwininfo") if not shutil.which(tool)]
    if not ctypes.util.find_library("X11"):
        missing.append("libX11")
    return missing


def start_xvfb(size="1280x1024"):
    """Starts Xvfb on a free display with a screen of that size; returns (process, display
    name)."""
    read, write = os.pipe()
    process = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", size + "x24",
                                "-nolisten", "tcp"], pass_fds=(write,),
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write)
    number = b""
    with os.fdopen(read, "rb") as pipe:
        while not number.endswith(b"\n"):
            byte = pipe.read(1)
            if not byte:
                raise RuntimeError("Xvfb did not start")
            number += byte
    return process, ":" + number.decode().strip()


def start_window_manager(display):
    """Starts openbox on the display when it is installed; returns the process, or None."""
    if not shutil.which("openbox"):
        return None
    process = subprocess.Popen(["openbox"], env=dict(os.environ, DISPLAY=display),
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(0.5)  # it takes over the root window
    return process


_BRIGHT = bytes(ord("1") if value > 100 else ord("0") for value in range(256))


class Display:
    def __init__(self, name):
        self.x11 = ctypes.CDLL(ctypes.util.find_library("X11"))
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x11.XGetImage.restype = ctypes.POINTER(_XImage)
        self.x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                       ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        self.display = self.x11.XOpenDisplay(name.encode())
        if not self.display:
            raise RuntimeError("cannot open display " + name)
        self.root = self.x11.XDefaultRootWindow(self.display)

    def lit(self, x, y, width, height):
        """Rows of '1' (bright pixel) and '0' over the area of the screen."""
        image = self.x11.XGetImage(self.display, self.root, x, y, width, height, 0xFFFFFFFF, 2)
        if not image:
            return []
        i = image.contents
        raw = ctypes.string_at(i.data, i.bytes_per_line * i.height)
        # 32-bit pixels: the green byte of each, bright or not.
        rows = [raw[row * i.bytes_per_line + 1:row * i.bytes_per_line + 4 * i.width:4]
                .translate(_BRIGHT).decode() for row in range(i.height)]
        ctypes.CFUNCTYPE(ctypes.c_int, ctypes.POINTER(_XImage))(i.f.destroy_image)(image)
        return rows


def glyph_rows(charset, text):
    """The 8 pixel rows of text in normal video, 7 pixels a character."""
    rows = []
    for r in range(8):
        row = ""
        for ch in text:
            byte = charset[(ord(ch) | 0x80) * 8 + r]
            row += "".join("1" if (byte >> (k + 1)) & 1 else "0" for k in range(7))
        rows.append(row)
    return rows


def find(rows, pattern):
    """Top-left corner (x, y) where the pattern of rows occurs, or None."""
    for y in range(len(rows) - len(pattern) + 1):
        start = rows[y].find(pattern[0])
        while start >= 0:
            if all(rows[y + k][start:start + len(pattern[k])] == pattern[k]
                   for k in range(1, len(pattern))):
                return start, y
            start = rows[y].find(pattern[0], start + 1)
    return None


def wait_for(condition, timeout, step=0.002):
    """Polls until condition() is true; the time it took, or None at the timeout."""
    start = time.monotonic()
    while time.monotonic() - start < timeout:
        if condition():
            return time.monotonic() - start
        time.sleep(step)
    return None


def test_data_dir(source_dir):
    directory = os.environ.get("TARVELIN_TEST_DATA") or os.path.join(source_dir, "..", "shared")
    return directory if os.path.isdir(directory) else None


def private_environment(display):
    """Environment of the program under test: the display, a private settings and runtime
    directory, the dummy audio driver."""
    home = tempfile.mkdtemp(prefix="tarvelin-x-")
    env = dict(os.environ, DISPLAY=display, XDG_CONFIG_HOME=home, XDG_RUNTIME_DIR=home,
               SDL_AUDIODRIVER="dummy")
    env.pop("QT_QPA_PLATFORM", None)
    return env, home


SKIP = 77


class Session:
    """The desktop program on the test data's firmware under a private Xvfb: display, env, home,
    charset, app (its process) and xdotool(...)."""

    def __init__(self, display, env, home, charset, app):
        self.display, self.env, self.home, self.charset, self.app = display, env, home, charset, app

    def xdotool(self, *args):
        return subprocess.run(["xdotool", *args], env=self.env, check=True, capture_output=True,
                              text=True).stdout


def run_on_firmware(program, source, scenario, prepare=None, launcher=()):
    """Starts the program (after prepare(home), when given: the arguments it returns follow the
    program's own; under the launcher's command, when given) and returns scenario(session)'s exit
    status; SKIP, with the reason, without Xvfb and its tools or without the firmware. The
    program's output is printed and everything is taken down at the end."""
    missing = missing_tools()
    if missing:
        print("skipped: missing " + ", ".join(missing))
        return SKIP
    data = test_data_dir(source)
    firmware = data and os.path.join(data, "apple2")
    if not firmware or not os.path.isfile(os.path.join(firmware, "Apple2.rom")):
        print("skipped: the test data firmware (../shared/apple2) is absent")
        return SKIP
    charset = open(os.path.join(firmware, "character.rom"), "rb").read()
    xvfb, display = start_xvfb()
    env, home = private_environment(display)
    extra = (prepare(home) if prepare else None) or []
    app = subprocess.Popen([*launcher, program, "--rom-dir", firmware, "--zoom", "1", *extra],
                           env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    try:
        # At 1x, the window's client area at (100, 100) of the screen (there is no frame).
        session = Session(display, env, home, charset, app)
        window = session.xdotool("search", "--sync", "--name", "^Tarvelin$").split()[0]
        session.xdotool("windowmove", "--sync", window, "100", "100")
        return scenario(session)
    finally:
        if app.poll() is None:
            app.kill()
        output = app.communicate()[0]
        if output:
            print(output[-2000:])
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(home, ignore_errors=True)


def wait_for_exit(app, timeout=15):
    """0 when the program ended with status 0 in time, else 1 with the reason printed."""
    try:
        status = app.wait(timeout)
    except subprocess.TimeoutExpired:
        print("FAIL: the program did not end after Quit")
        return 1
    if status != 0:
        print(f"FAIL: exit status {status}")
        return 1
    return 0
