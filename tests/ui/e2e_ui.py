#!/usr/bin/env python3
"""e2e_ui.py KORVEL_EXE: the real korvel.exe in a real window under Xvfb,
driven with real keyboard and mouse events (xdotool) and judged by captures
of what the window shows.

Run inside the build tree's Wine environment (tools/wine-env exec), alone on
its display: it owns the keyboard focus and the pointer while it runs.

  1. No korvel.ini: the program starts, doodle is switched on through the
     system menu (Alt+Space and arrow keys), a left drag draws a wall line
     into the running scene.
  2. The large eraser is chosen in the eraser submenu; a right drag cuts a
     gap into that line as wide as the large eraser, and another opens the
     reservoir's right wall, through which grains pour into the empty space
     beside it.
  3. The window is moved with the system menu's Move and the arrow keys and
     closed with Alt+F4: the program ends with code 0 and korvel.ini holds
     the position.
  4. A second start opens the window where it was closed.
"""
import os
import re
import subprocess
import sys
import tempfile
import time

WIDTH, HEIGHT = 336, 402
WALL = (0, 255, 0)
GRAINS = {(0, 255, 255), (0, 160, 255)}
STROKE_Y = 300
STROKE_X = (40, 280)
GAP_X = 160
RESERVOIR_WALL_X = 311
# Empty space right of the reservoir, left of the lift wall, below the chute.
BESIDE = (314, 326, 70, 390)  # x from, x to, y from, y to (ends excluded)


def fail(message):
    print("e2e_ui: FAIL:", message, flush=True)
    sys.exit(1)


def note(message):
    print("e2e_ui:", message, flush=True)


def run(*args):
    return subprocess.run(args, capture_output=True, text=True, timeout=30).stdout


def xdotool(*args):
    subprocess.run(["xdotool", *args], check=True, timeout=30)


def visible_windows():
    """The mapped X windows of korvel.exe: id -> (x, y, width, height)."""
    windows = {}
    ids = run("xdotool", "search", "--onlyvisible", "--class", "korvel.exe").split()
    for wid in ids:
        info = run("xwininfo", "-id", wid)
        fields = dict(re.findall(r"^\s*(Absolute upper-left [XY]|Width|Height):\s*(-?\d+)", info, re.M))
        if len(fields) == 4:
            windows[wid] = tuple(int(fields[k]) for k in ("Absolute upper-left X", "Absolute upper-left Y",
                                                          "Width", "Height"))
    return windows


def wait_for(what, condition, seconds=20):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        result = condition()
        if result:
            return result
        time.sleep(0.1)
    fail("timed out waiting for " + what)


def main_window():
    """The client area of the program's window: Wine maps it as an X window
    of exactly the Surface's size (without a window manager there is no
    frame)."""
    for wid, (x, y, w, h) in visible_windows().items():
        if (w, h) == (WIDTH, HEIGHT) and "Korvel" in run("xdotool", "getwindowname", wid):
            return wid, x, y
    return None


def capture(wid):
    """The window's pixels as rows of (r, g, b)."""
    data = subprocess.run(["import", "-window", wid, "-depth", "8", "ppm:-"], capture_output=True, check=True,
                          timeout=30).stdout
    fields, at = [], 0
    while len(fields) < 4:  # magic, width, height, maximum, then one blank
        while data[at:at + 1].isspace():
            at += 1
        start = at
        while not data[at:at + 1].isspace():
            at += 1
        fields.append(data[start:at])
    at += 1
    if fields[0] != b"P6" or int(fields[3]) != 255:
        fail(f"unexpected capture format {fields}")
    w, h = int(fields[1]), int(fields[2])
    pixels = data[at:at + 3 * w * h]
    return [[tuple(pixels[3 * (y * w + x):3 * (y * w + x) + 3]) for x in range(w)] for y in range(h)]


def count(image, colours, x_range, y_range):
    return sum(1 for y in range(*y_range) for x in range(*x_range) if image[y][x] in colours)


class Program:
    def __init__(self, exe, directory):
        self.process = subprocess.Popen(["wine", exe], cwd=directory, stdin=subprocess.DEVNULL)
        self.wid, self.x, self.y = wait_for("the Korvel window", main_window)
        # Let the first frames run so that the scene is built and shown.
        time.sleep(1.0)

    def focus(self):
        xdotool("windowfocus", self.wid)
        time.sleep(0.2)

    def menu(self, *keys):
        """Opens the system menu with Alt+Space, then presses the keys."""
        self.focus()
        xdotool("key", "alt+space")
        wait_for("the system menu", lambda: len(visible_windows()) > 1, 10)
        xdotool("key", "--delay", "60", *keys)
        wait_for("the system menu to close", lambda: len(visible_windows()) == 1, 10)
        time.sleep(0.2)

    def drag(self, button, points):
        """A drag with real pointer events, in client coordinates."""
        x, y = points[0]
        xdotool("mousemove", str(self.x + x), str(self.y + y))
        time.sleep(0.05)
        xdotool("mousedown", button)
        for x, y in points[1:]:
            time.sleep(0.03)
            xdotool("mousemove", str(self.x + x), str(self.y + y))
        time.sleep(0.05)
        xdotool("mouseup", button)
        time.sleep(0.3)

    def close(self):
        self.focus()
        xdotool("key", "alt+F4")
        try:
            code = self.process.wait(timeout=20)
        except subprocess.TimeoutExpired:
            fail("the program did not end after Alt+F4")
        if code != 0:
            fail(f"the program ended with code {code}")

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()


def read_profile(path):
    with open(path, encoding="ascii") as f:
        text = f.read()
    section = re.search(r"^\[Window\]\s*$(.*?)(?=^\[|\Z)", text, re.M | re.S)
    if section is None:
        fail("korvel.ini has no section Window:\n" + text)
    values = dict(re.findall(r"^(\w+)=(.*?)\s*$", section.group(1), re.M))
    for key in ("x", "y"):
        if not re.fullmatch(r"-?[1-9][0-9]*|0", values.get(key, "")):
            fail(f"korvel.ini key {key} is not a plain decimal:\n" + text)
    return int(values["x"]), int(values["y"])


# The system menu, opened by keyboard, starts on its first entry; Up wraps to
# the last. The program's entries are the last ones, after the standard ones:
# doodle, pen size, eraser size, a separator, about.
DOODLE_KEYS = ["Up", "Up", "Up", "Up", "Return"]
LARGE_ERASER_KEYS = ["Up", "Up", "Right", "Down", "Down", "Return"]
MOVE_KEYS = ["Down", "Return"] + ["Right"] * 10 + ["Down"] * 5 + ["Return"]  # 8 pixels a step


def first_run(exe, directory, profile):
    program = Program(exe, directory)
    try:
        note(f"window at {program.x},{program.y}")
        program.menu(*DOODLE_KEYS)

        before = capture(program.wid)
        if count(before, {WALL}, STROKE_X, (STROKE_Y, STROKE_Y + 1)) > 5:
            fail("the stroke's row holds wall before the stroke")
        program.drag("1", [(x, STROKE_Y) for x in range(STROKE_X[0], STROKE_X[1] + 1, 16)])
        after = capture(program.wid)
        drawn = count(after, {WALL}, STROKE_X, (STROKE_Y, STROKE_Y + 1))
        note(f"pen stroke: {drawn} wall cells in row {STROKE_Y}")
        if drawn < (STROKE_X[1] - STROKE_X[0]) * 9 // 10:
            fail(f"the pen stroke drew {drawn} wall cells into row {STROKE_Y}")

        # The large eraser (4 cells) through the line: a gap of about 4.
        program.menu(*LARGE_ERASER_KEYS)
        program.drag("3", [(GAP_X, STROKE_Y - 12), (GAP_X, STROKE_Y - 4), (GAP_X, STROKE_Y + 4),
                           (GAP_X, STROKE_Y + 12)])
        cut = capture(program.wid)
        gap = [x for x in range(GAP_X - 6, GAP_X + 7) if cut[STROKE_Y][x] != WALL]
        note(f"eraser gap in the line: x = {gap}")
        if not 3 <= len(gap) <= 6 or not gap[0] <= GAP_X <= gap[-1]:
            fail(f"the large eraser cut the gap {gap} into the line at x = {GAP_X}")

        beside = BESIDE[0:2], BESIDE[2:4]
        grains_before = count(cut, GRAINS, *beside)
        if grains_before > 0:
            fail(f"{grains_before} grains beside the reservoir before its wall was opened")
        wall_before = count(cut, {WALL}, (RESERVOIR_WALL_X, RESERVOIR_WALL_X + 1), (32, 50))
        program.drag("3", [(RESERVOIR_WALL_X, y) for y in range(28, 53, 4)])
        time.sleep(2.0)
        opened = capture(program.wid)
        wall_after = count(opened, {WALL}, (RESERVOIR_WALL_X, RESERVOIR_WALL_X + 1), (32, 50))
        grains_after = count(opened, GRAINS, *beside)
        note(f"reservoir wall cells x={RESERVOIR_WALL_X} y=32..49: {wall_before} before, {wall_after} after;"
             f" grains beside it: {grains_after}")
        if wall_before < 18 or wall_after > 0:
            fail("the eraser did not open the reservoir's wall")
        if grains_after < 20:
            fail(f"only {grains_after} grains came through the opened wall")

        program.menu(*MOVE_KEYS)
        moved = wait_for("the moved window", main_window, 5)
        note(f"moved to {moved[1]},{moved[2]}")
        if (moved[1] - program.x, moved[2] - program.y) != (80, 40):
            fail(f"the keyboard move went from {program.x},{program.y} to {moved[1]},{moved[2]}")
        if os.path.exists(profile):
            fail("korvel.ini was written before the close")
        program.close()
    finally:
        program.kill()
    saved = read_profile(profile)
    note(f"korvel.ini after the close: x={saved[0]} y={saved[1]}")
    return moved[1:], saved


def second_run(exe, directory, profile, where, saved):
    program = Program(exe, directory)
    try:
        note(f"second start: window at {program.x},{program.y}")
        if (program.x, program.y) != where:
            fail(f"the window reopened at {program.x},{program.y}, not at {where[0]},{where[1]}")
        program.close()
    finally:
        program.kill()
    if read_profile(profile) != saved:
        fail("the second close changed the saved position without a move")


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: e2e_ui.py KORVEL_EXE")
    exe = sys.argv[1]
    # The bare name korvel.ini lives in the prefix's Windows directory. This
    # is the build tree's own prefix; its file is put back afterwards.
    profile = os.path.join(os.environ["WINEPREFIX"], "drive_c", "windows", "korvel.ini")
    kept = None
    if os.path.exists(profile):
        with open(profile, "rb") as f:
            kept = f.read()
        os.remove(profile)
    try:
        with tempfile.TemporaryDirectory() as directory:  # no init.txt here
            where, saved = first_run(exe, directory, profile)
            second_run(exe, directory, profile, where, saved)
    finally:
        if kept is not None:
            with open(profile, "wb") as f:
                f.write(kept)
        elif os.path.exists(profile):
            os.remove(profile)
    note("passed")


if __name__ == "__main__":
    main()
