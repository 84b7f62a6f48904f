"""The real korvel.exe on a display at 200 %: each cell a square of 2 x 2
pixels, and the pen drawing in the cells under the pointer.

    korvel_scale_e2e_test.py BUILD EXE

Wine tells every program the DPI of the prefix's HKCU\\Control Panel\\Desktop
LogPixels value; the test sets it to 192 for one run of the program and takes
it away afterwards, and keeps the prefix's korvel.ini aside meanwhile, so
that the window opens where the whole of it is on the screen.

1. The client area is 672 x 804 pixels.
2. What the window shows, checked a few times while grains fall, is the
   Surface read out of the process's memory, each cell a 2 x 2 square
   (surface_probe.py tells how).
3. Doodle is switched on through the system menu and a pen stroke is dragged
   with real X input through the pixels (61, 301), (241, 301), (241, 501):
   the cells (30, 150) to (120, 150) to (120, 250) become wall, the pixels'
   own numbers as cells stay as they were, and the window shows the stroke.
4. Alt+F4 ends the program with code 0.
"""

import pathlib
import signal
import sys
import tempfile
import time

import korvel_driver as kd
import surface_probe as sp

FACTOR = 2
DPI = 96 * FACTOR
# The stroke's corners, in pixels of the client area.
STROKE = [(61, 301), (241, 301), (241, 501)]

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
    return condition


def shows_surface(korvel, process, what, outdir):
    found = sp.check_shows(process, korvel.capture, sp.magnified_view(336 * FACTOR, 402 * FACTOR),
                           png=outdir / f"{what.replace(' ', '-')}.png")
    return check(found is None, f"{what}: {found}")


def drag(korvel, points):
    korvel.move_mouse(*points[0])
    time.sleep(0.1)
    korvel.button(1, True)
    try:
        for a, b in zip(points, points[1:]):
            # Through the pixels between, as a hand moves, a few at a time.
            for k in range(1, 11):
                korvel.move_mouse(a[0] + (b[0] - a[0]) * k // 10, a[1] + (b[1] - a[1]) * k // 10)
                time.sleep(0.03)
            time.sleep(0.1)
    finally:
        korvel.button(1, False)


def test_scaled(build, exe, folder, outdir):
    korvel = kd.Korvel(build, exe, cwd=folder, timeout=100)
    try:
        korvel.find_window()
        _, _, width, height = korvel.geometry()
        if not check((width, height) == (336 * FACTOR, 402 * FACTOR),
                     f"the client area is {width} x {height}, not {336 * FACTOR} x {402 * FACTOR}"):
            return
        process = sp.Process(korvel.process.pid, pathlib.Path(exe).name)
        process.locate()
        for n in range(3):
            if not shows_surface(korvel, process, f"the running scene, check {n + 1}", outdir):
                break
            time.sleep(0.2)

        with process.frozen():
            before = process.surface()
        korvel.menu(*kd.DOODLE_KEYS)
        drag(korvel, STROKE)
        time.sleep(0.2)
        with process.frozen():
            cells = process.surface()
        (x0, y0), (x1, _), (_, y2) = ((x // FACTOR, y // FACTOR) for x, y in STROKE)
        line = [(x, y0) for x in range(x0 + 1, x1)] + [(x1, y) for y in range(y0 + 1, y2)]
        missing = [p for p in line if cells[p[1] * sp.WIDTH + p[0]] != sp.CELL_WALL]
        check(not missing, f"the pen left {len(missing)} of {len(line)} cells under the pointer unwalled, "
                           f"the first {missing[:5]}")
        # Where the pixels' own numbers would have put the stroke.
        unscaled = [(x, STROKE[0][1]) for x in range(STROKE[0][0] + 1, STROKE[1][0])]
        drawn = [p for p in unscaled
                 if cells[p[1] * sp.WIDTH + p[0]] == sp.CELL_WALL != before[p[1] * sp.WIDTH + p[0]]]
        check(not drawn, f"the pen drew at the pixels' numbers: {drawn[:5]}")
        shows_surface(korvel, process, "after the pen stroke", outdir)
        korvel.close_expecting_success(failures)
    finally:
        korvel.kill()


def main():
    build, exe = (str(pathlib.Path(a).resolve()) for a in sys.argv[1:3])
    outdir = pathlib.Path(build) / "e2e-scale"
    outdir.mkdir(exist_ok=True)
    signal.signal(signal.SIGTERM, lambda *_: sys.exit("terminated"))
    with kd.profile_aside(build), kd.log_pixels(build, DPI), tempfile.TemporaryDirectory() as folder:
        test_scaled(build, exe, folder, outdir)  # no init.txt in the folder
    print(sp.summary(), flush=True)
    return kd.report(failures)


if __name__ == "__main__":
    sys.exit(main())
