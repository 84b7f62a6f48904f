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
import os
import pathlib
import subprocess
import sys
import time

TOOLS = pathlib.Path(__file__).resolve().parents[3] / "tools"

CLIENT_WIDTH = 336
CLIENT_HEIGHT = 402

# The palette's colours as the window shows them, (R, G, B).
EMPTY = (0, 0, 0)
WALL = (0, 255, 0)
GRAIN = (0, 255, 255)
GRAIN_DARK = (0, 160, 255)
GRAINS = (GRAIN, GRAIN_DARK)


def display_of(build):
    return (pathlib.Path(build) / "wine" / "display").read_text().strip()


class Image:
    """Pixels of a capture, rows top-down, as (R, G, B) tuples."""

    def __init__(self, width, height, data):
        self.width = width
        self.height = height
        self.data = data

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.data[i:i + 3])

    def crop(self, left, top, width, height):
        rows = []
        for y in range(top, top + height):
            start = ((y * self.width) + left) * 3
            rows.append(self.data[start:start + width * 3])
        return Image(width, height, b"".join(rows))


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


class Korvel:
    """One run of the program: start it, then talk to its window."""

    def __init__(self, build, exe, args=(), cwd=None, timeout=120):
        self.build = str(pathlib.Path(build).resolve())
        self.env = dict(os.environ, DISPLAY=display_of(self.build))
        command = [str(TOOLS / "wine-env"), "exec", self.build,
                   "timeout", "-k", "5", str(timeout), "wine", str(exe), *args]
        self.started = time.monotonic()
        self.process = subprocess.Popen(command, cwd=cwd, env=self.env,
                                        stdin=subprocess.DEVNULL)
        self.window = None

    def x(self, *args, check=True):
        """Runs an X tool on the build tree's display; returns its output."""
        result = subprocess.run(args, env=self.env, capture_output=True, check=check)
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

    def capture(self, png=None):
        """What the window shows now, cut to its client area; saved as PNG too."""
        raw = subprocess.run(["import", "-window", self.window, "-depth", "8", "ppm:-"], env=self.env,
                             capture_output=True, check=True).stdout
        image = client_area(_read_ppm(raw))
        if png is not None:
            subprocess.run(["convert", "-size", f"{image.width}x{image.height}", "-depth", "8",
                            "rgb:-", str(png)], input=image.data, check=True)
        return image

    def origin(self):
        """Where the client area lies inside the X window (0, 0 without a frame)."""
        image = _read_ppm(subprocess.run(["import", "-window", self.window, "-depth", "8", "ppm:-"],
                                         env=self.env, capture_output=True, check=True).stdout)
        return find_client(image)

    def move_mouse(self, x, y):
        """To client position (x, y), as real pointer motion."""
        ox, oy = self.origin()
        self.x("xdotool", "mousemove", "--window", self.window, str(ox + x), str(oy + y))

    def button(self, number, down):
        self.x("xdotool", "mousedown" if down else "mouseup", str(number))

    def drag(self, points, number=1, pause=0.05):
        """Presses the button at the first point, moves through the rest, releases."""
        self.move_mouse(*points[0])
        self.button(number, True)
        for point in points[1:]:
            time.sleep(pause)
            self.move_mouse(*point)
        time.sleep(pause)
        self.button(number, False)

    def keys(self, *names):
        """Real key presses, after giving the window the keyboard focus."""
        self.x("xdotool", "windowfocus", "--sync", self.window)
        self.x("xdotool", "key", *names)

    def close(self, timeout=20.0):
        """Closes the window as a user does (Alt+F4); returns the exit code."""
        self.keys("alt+F4")
        return self.wait(timeout)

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


def report(failures):
    """Prints the failures and gives the test's exit code."""
    for failure in failures:
        print("FAIL:", failure)
    print("passed" if not failures else "failed")
    return 1 if failures else 0


def find_client(image):
    """The top-left corner of the client area in a capture: the capture itself
    when it is exactly the client area, else the 336 x 402 ring of border wall."""
    if (image.width, image.height) == (CLIENT_WIDTH, CLIENT_HEIGHT):
        return 0, 0
    for top in range(image.height - CLIENT_HEIGHT + 1):
        for left in range(image.width - CLIENT_WIDTH + 1):
            if (image.pixel(left, top) == WALL
                    and image.pixel(left + CLIENT_WIDTH - 1, top + CLIENT_HEIGHT - 1) == WALL
                    and all(image.pixel(left + x, top) == WALL for x in range(CLIENT_WIDTH))
                    and all(image.pixel(left, top + y) == WALL for y in range(CLIENT_HEIGHT))):
                return left, top
    raise ValueError(f"no client area in a {image.width} x {image.height} capture")


def client_area(image):
    left, top = find_client(image)
    return image.crop(left, top, CLIENT_WIDTH, CLIENT_HEIGHT)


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
