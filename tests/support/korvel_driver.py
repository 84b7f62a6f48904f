"""Drives the real korvel.exe under Wine in a build tree's Xvfb display.

A small library for end-to-end tests (start the program, find its window,
capture what it shows, send real X input, close it, read its exit code), and a
command line for trying it by hand:

    korvel_driver.py BUILD EXE capture OUT.png [--after SECONDS]

The build tree's Wine environment (prefix and display) must be up, as the
ctest `wine` fixture or `tools/wine-env up BUILD` brings it up. Needs xdotool
and ImageMagick's `import` and `convert`; nothing beyond Python's standard
library.
"""

import argparse
import contextlib
import ctypes
import os
import pathlib
import re
import signal
import struct
import subprocess
import sys
import time

TOOLS = pathlib.Path(__file__).resolve().parents[2] / "tools"

CLIENT_WIDTH = 336
CLIENT_HEIGHT = 402

# The palette's colours as the window shows them, (R, G, B).
EMPTY = (0, 0, 0)
WALL = (0, 255, 0)
GRAIN = (0, 255, 255)
GRAIN_DARK = (0, 160, 255)
GRAINS = (GRAIN, GRAIN_DARK)

# The system menu, opened by keyboard, starts on its first entry; Up wraps to
# the last. The program's entries are the last ones, after the standard ones:
# doodle, pen size, eraser size, save the doodle, undo, pause, a fresh
# hourglass, always on top, the view's size, a separator, about. Up n times
# comes to the n-th entry counted back from about (the separator is skipped).
def _up(n, *then):
    return ["Up"] * n + list(then)


DOODLE_KEYS = _up(10, "Return")
PEN_SIZE_KEYS = _up(9, "Right")  # opens the pen's submenu
LARGE_ERASER_KEYS = _up(8, "Right", "Down", "Down", "Return")
SAVE_DOODLE_KEYS = _up(7, "Return")
UNDO_KEYS = _up(6, "Return")
PAUSE_KEYS = _up(5, "Return")
FRESH_HOURGLASS_KEYS = _up(4, "Return")
ALWAYS_ON_TOP_KEYS = _up(3, "Return")


def view_factor_keys(factor):
    """The view's size submenu, at factor 1, 2 or 3."""
    return _up(2, "Right", *["Down"] * (factor - 1), "Return")


MOVE_KEYS = ["Down", "Return"] + ["Right"] * 10 + ["Down"] * 5 + ["Return"]  # 8 pixels a step


def display_of(build):
    return (pathlib.Path(build) / "wine" / "display").read_text().strip()


def prefix_of(build):
    return pathlib.Path(build) / "wine" / "prefix"


def local_app_data(build):
    """The prefix's %LOCALAPPDATA% as a path on this side."""
    out = subprocess.run([str(TOOLS / "wine-env"), "exec", str(build), "wine", "cmd", "/c", "echo",
                          "%LOCALAPPDATA%"], capture_output=True, text=True, timeout=60, check=True).stdout
    windows = out.strip().splitlines()[-1].strip()
    match = re.fullmatch(r"[Cc]:\\(.*)", windows)
    if match is None:
        raise RuntimeError(f"%LOCALAPPDATA% is {windows!r}, not on drive C")
    drive = (prefix_of(build) / "dosdevices" / "c:").resolve()
    return drive.joinpath(*match.group(1).split("\\"))


class Image:
    """Pixels of a capture, rows top-down, as (R, G, B) tuples."""

    def __init__(self, width, height, data):
        self.width = width
        self.height = height
        self.data = data

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.data[i:i + 3])

    def count(self, colours, xs, ys):
        """How many pixels of the columns xs and rows ys (ranges) have one of colours."""
        return sum(1 for y in ys for x in xs if self.pixel(x, y) in colours)


def _read_ppm(data):
    # P6 header: magic, width, height, maximum, each after white space.
    fields = []
    pos = 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        start = pos
        while not data[pos:pos + 1].isspace():
            pos += 1
        fields.append(data[start:pos])
    if fields[0] != b"P6" or fields[3] != b"255":
        raise ValueError("not an 8-bit PPM image")
    width, height = int(fields[1]), int(fields[2])
    pixels = data[pos + 1:pos + 1 + width * height * 3]
    return Image(width, height, pixels)


def profile_of(build):
    """The prefix's korvel.ini, where the 32-bit and the 64-bit program keep
    what they remember (Wine lets either write the Windows folder)."""
    return prefix_of(build) / "drive_c" / "windows" / "korvel.ini"


@contextlib.contextmanager
def profile_aside(build):
    """Inside, the prefix has no korvel.ini to begin with; after, it has the
    one it had before, or none."""
    profile = profile_of(build)
    kept = profile.read_bytes() if profile.is_file() else None
    if kept is not None:
        profile.unlink()
    try:
        yield profile
    finally:
        if kept is not None:
            profile.write_bytes(kept)
        elif profile.is_file():
            profile.unlink()


def wine_reg(build, *args):
    """wine reg with args in the build tree's prefix; its result is not asked."""
    subprocess.run([str(TOOLS / "wine-env"), "exec", str(build), "timeout", "60", "wine", "reg", *args],
                   stdin=subprocess.DEVNULL, capture_output=True, check=False, timeout=90)


@contextlib.contextmanager
def log_pixels(build, dpi):
    """Inside, every program that starts in the prefix is told the DPI dpi:
    Wine takes it from HKCU\\Control Panel\\Desktop LogPixels. After, the
    value is gone again."""
    key = r"HKCU\Control Panel\Desktop"
    wine_reg(build, "add", key, "/v", "LogPixels", "/t", "REG_DWORD", "/d", str(dpi), "/f")
    try:
        yield
    finally:
        wine_reg(build, "delete", key, "/v", "LogPixels", "/f")


def read_profile(path):
    """The position that korvel.ini at path keeps, (x, y); ValueError when it
    keeps none as the program writes it."""
    with open(path, encoding="ascii") as f:
        text = f.read()
    section = re.search(r"^\[Window\]\s*$(.*?)(?=^\[|\Z)", text, re.M | re.S)
    if section is None:
        raise ValueError("korvel.ini has no section Window:\n" + text)
    values = dict(re.findall(r"^(\w+)=(.*?)\s*$", section.group(1), re.M))
    for key in ("x", "y"):
        if not re.fullmatch(r"-?[1-9][0-9]*|0", values.get(key, "")):
            raise ValueError(f"korvel.ini key {key} is not a plain decimal:\n" + text)
    return int(values["x"]), int(values["y"])


class _CursorImage(ctypes.Structure):
    # XFixesCursorImage of <X11/extensions/Xfixes.h>.
    _fields_ = [("x", ctypes.c_short), ("y", ctypes.c_short), ("width", ctypes.c_ushort),
                ("height", ctypes.c_ushort), ("xhot", ctypes.c_ushort), ("yhot", ctypes.c_ushort),
                ("cursor_serial", ctypes.c_ulong), ("pixels", ctypes.POINTER(ctypes.c_ulong)),
                ("atom", ctypes.c_ulong), ("name", ctypes.c_char_p)]


def pointer_image(display):
    """The pointer that the X display shows now, through the XFixes
    extension: (width, height, x hot spot, y hot spot, rows of ARGB values)."""
    x11 = ctypes.CDLL("libX11.so.6")
    xfixes = ctypes.CDLL("libXfixes.so.3")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    x11.XFree.argtypes = [ctypes.c_void_p]
    xfixes.XFixesGetCursorImage.restype = ctypes.POINTER(_CursorImage)
    xfixes.XFixesGetCursorImage.argtypes = [ctypes.c_void_p]
    connection = x11.XOpenDisplay(display.encode())
    if not connection:
        raise RuntimeError(f"cannot open the X display {display}")
    try:
        found = xfixes.XFixesGetCursorImage(connection)
        if not found:
            raise RuntimeError("the X display tells no pointer image")
        image = found.contents
        rows = [[image.pixels[y * image.width + x] & 0xFFFFFFFF for x in range(image.width)]
                for y in range(image.height)]
        shape = (image.width, image.height, image.xhot, image.yhot, rows)
        x11.XFree(found)
        return shape
    finally:
        x11.XCloseDisplay(connection)


def save_png(image, png):
    subprocess.run(["convert", "-size", f"{image.width}x{image.height}", "-depth", "8",
                    "rgb:-", str(png)], input=image.data, check=True, timeout=30)


class Korvel:
    """One run of the program: start it, then talk to its window."""

    def __init__(self, build, exe, args=(), cwd=None, timeout=120, display=None, **popen):
        """display: an X display other than the build tree's own (wine-env
        exec sets that one, so this one is set after it); popen: further
        options of the process, in place of no standard input."""
        self.build = str(pathlib.Path(build).resolve())
        self.env = dict(os.environ, DISPLAY=display or display_of(self.build))
        command = [str(TOOLS / "wine-env"), "exec", self.build, "env", f"DISPLAY={self.env['DISPLAY']}",
                   "timeout", "-k", "5", str(timeout), "wine", str(exe), *args]
        self.started = time.monotonic()
        self.process = subprocess.Popen(command, cwd=cwd, env=self.env,
                                        **{"stdin": subprocess.DEVNULL, **popen})
        self.window = None

    def x(self, *args, check=True):
        """Runs an X tool on the build tree's display; returns its output."""
        result = subprocess.run(args, env=self.env, capture_output=True, check=check, timeout=30)
        return result.stdout.decode()

    def find_window(self, name="^Korvel$", timeout=30.0):
        """Waits for the visible window of that title; returns its X id."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if self.process.poll() is not None:
                raise RuntimeError(f"korvel ended with {self.process.returncode} before its window showed")
            found = self.x("xdotool", "search", "--onlyvisible", "--name", name, check=False).split()
            if found:
                self.window = found[0]
                return self.window
            time.sleep(0.1)
        raise TimeoutError(f"no window named {name} within {timeout} s")

    def windows(self):
        """The X ids of every visible window of the program: its own, menus, dialogs."""
        return self.x("xdotool", "search", "--onlyvisible", "--class", "korvel.exe", check=False).split()

    def geometry(self):
        """(x, y, width, height) of the window's client area, x and y on the screen.
        With no window manager on the display, Wine leaves the caption and the
        frame to the manager and maps the client area alone as the X window,
        so the X window's geometry is the client area's; a capture whose
        outermost ring is the scene's border wall confirms it."""
        info = self.x("xwininfo", "-id", self.window)
        fields = dict(re.findall(r"^\s*(Absolute upper-left [XY]|Width|Height):\s*(-?\d+)", info, re.M))
        keys = ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height")
        return tuple(int(fields[key]) for key in keys)

    def capture(self, png=None):
        """What the window shows now, the whole X window; saved as PNG too."""
        raw = subprocess.run(["import", "-window", self.window, "-depth", "8", "ppm:-"], env=self.env,
                             capture_output=True, check=True, timeout=30).stdout
        image = _read_ppm(raw)
        if png is not None:
            save_png(image, png)
        return image

    def capture_screen(self):
        """What the whole screen shows now."""
        raw = subprocess.run(["import", "-window", "root", "-depth", "8", "ppm:-"], env=self.env,
                             capture_output=True, check=True, timeout=30).stdout
        return _read_ppm(raw)

    def move_mouse(self, x, y):
        """To client position (x, y), as real pointer motion."""
        self.x("xdotool", "mousemove", "--window", self.window, str(x), str(y))

    def title(self):
        """The window's title as X has it."""
        return self.x("xdotool", "getwindowname", self.window).strip()

    def pointer(self):
        """The pointer that the display shows now; see pointer_image."""
        return pointer_image(self.env["DISPLAY"])

    def button(self, number, down):
        self.x("xdotool", "mousedown" if down else "mouseup", str(number))

    def drag(self, points, number=1, pause=0.05):
        """Presses the button at the first point, moves through the rest, releases."""
        self.move_mouse(*points[0])
        time.sleep(pause)
        self.button(number, True)
        for point in points[1:]:
            time.sleep(pause)
            self.move_mouse(*point)
        time.sleep(pause)
        self.button(number, False)

    def focus(self):
        """Gives the window the keyboard focus."""
        self.x("xdotool", "windowfocus", "--sync", self.window)

    def keys(self, *names, delay_ms=12):
        """Real key presses, delay_ms apart, to the window that has the focus."""
        self.x("xdotool", "key", "--delay", str(delay_ms), *names)

    def menu(self, *keys):
        """Opens the system menu with Alt+Space, presses the keys and waits
        until the menu has closed."""
        self.focus()
        self.keys("alt+space")
        self.wait_windows("the system menu", lambda count: count > 1)
        self.keys(*keys, delay_ms=60)
        self.wait_windows("the system menu to close", lambda count: count == 1)
        time.sleep(0.2)

    def menu_into_window(self, *keys):
        """As menu, for a choice that opens a window of its own (a message
        box): waits only for the menu to open."""
        self.focus()
        self.keys("alt+space")
        self.wait_windows("the system menu", lambda count: count > 1)
        self.keys(*keys, delay_ms=60)

    def wait_windows(self, what, good, seconds=10.0):
        """Until good(the number of the program's visible windows) holds."""
        deadline = time.monotonic() + seconds
        while not good(len(self.windows())):
            if time.monotonic() >= deadline:
                raise TimeoutError(f"timed out waiting for {what}")
            time.sleep(0.1)

    def close(self, timeout=20.0, unsaved="n"):
        """Closes the window as a user does (Alt+F4); returns the exit code.
        The question that strokes not yet saved bring up is answered with
        the key unsaved ("n": No, they are not saved); None leaves it to the
        caller."""
        self.focus()
        self.keys("alt+F4")
        if unsaved is not None:
            deadline = time.monotonic() + 5
            while self.process.poll() is None and time.monotonic() < deadline:
                if len(self.windows()) > 1:
                    time.sleep(0.3)
                    self.keys(unsaved)
                    break
                time.sleep(0.1)
        return self.wait(timeout)

    def close_expecting_success(self, failures):
        """Closes the window; a non-zero exit code is added to failures."""
        code = self.close()
        if code != 0:
            failures.append(f"exit code {code} after closing the window")

    def wait(self, timeout=20.0):
        try:
            return self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.kill()
            raise

    def kill(self):
        # timeout passes a TERM on to wine; KILL only if that is not enough.
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()


class Remote:
    """window_remote.exe (tests/korvel/window_remote_win.cpp) and its line
    protocol: it does to the Korvel window from the Windows side what a user
    and a window manager would, and answers each command once done."""

    def __init__(self, build, exe, answer_s=20, display=None):
        """answer_s: how long an answer may take; a Korvel busy elsewhere
        makes a move or a send wait until it answers. display: as Korvel's."""
        self.program = Korvel(build, exe, timeout=170, display=display, stdin=subprocess.PIPE,
                              stdout=subprocess.PIPE, text=True)
        self.answer_s = answer_s
        self.answer("start")

    def ask(self, command):
        """The answer's words; raises if none comes in time."""
        self.program.process.stdin.write(command + "\n")
        self.program.process.stdin.flush()
        return self.answer(command)

    def answer(self, command):
        def expired(*_):
            raise TimeoutError(f"window_remote gave no answer to {command!r}")
        signal.signal(signal.SIGALRM, expired)
        signal.alarm(self.answer_s)
        try:
            words = self.program.process.stdout.readline().split()
        finally:
            signal.alarm(0)
        if not words:
            raise RuntimeError(f"window_remote ended at {command!r}")
        return words

    def end(self):
        try:
            self.program.process.stdin.close()
            self.program.process.wait(timeout=10)
        except (OSError, subprocess.TimeoutExpired):
            self.program.kill()


def pe_machine(data):
    """The machine field of the PE header of a Windows program's bytes; None
    for bytes that are not one."""
    if data[:2] != b"MZ":
        return None
    offset = struct.unpack_from("<I", data, 0x3C)[0]
    if data[offset:offset + 4] != b"PE\0\0":
        return None
    return struct.unpack_from("<H", data, offset + 4)[0]


class Failures(list):
    """A test's failures, each printed as it is found."""

    def __init__(self, test):
        super().__init__()
        self.test = test

    def check(self, condition, message):
        """Adds message when condition does not hold; returns condition."""
        if not condition:
            self.append(message)
            print(f"{self.test}: FAIL:", message, flush=True)
        return condition

    def note(self, message):
        print(f"{self.test}:", message, flush=True)

    def end(self):
        """Ends the test: exit code 1 with the count of failures, else passed."""
        if self:
            sys.exit(f"{self.test}: {len(self)} failures")
        print(f"{self.test}: passed", flush=True)


def report(failures):
    """Prints the failures and gives the test's exit code."""
    for failure in failures:
        print("FAIL:", failure)
    print("passed" if not failures else "failed")
    return 1 if failures else 0


def main():
    parser = argparse.ArgumentParser(description="Capture the running korvel.exe.")
    parser.add_argument("build")
    parser.add_argument("exe")
    parser.add_argument("command", choices=["capture"])
    parser.add_argument("out")
    parser.add_argument("--after", type=float, default=2.0)
    options = parser.parse_args()
    korvel = Korvel(options.build, options.exe)
    try:
        korvel.find_window()
        time.sleep(options.after)
        korvel.capture(options.out)
        print(f"captured {options.out}; exit code {korvel.close()}")
    finally:
        korvel.kill()


if __name__ == "__main__":
    sys.exit(main())
