"""The real korvel.exe in a real window: what it shows and how it ends.

    korvel_e2e_test.py BUILD EXE [OUTDIR]

Starts the program, checks the size of its client area, captures it after the
gate has had time to open, checks the walls, the colours and the flow of
grains, closes the window with Alt+F4 and expects exit code 0. The captures
land in OUTDIR (default BUILD/e2e) for a look by eye.
"""

import pathlib
import sys
import time

import korvel_driver as kd

GATE_ROW = 59


def wall_cells():
    """Cells that are wall whatever the grains do: the border, the reservoir's
    ring but for the gate row and the inlet, and the lift wall."""
    cells = set()
    for x in range(336):
        cells |= {(x, 0), (x, 401)}
    for y in range(402):
        cells |= {(0, y), (335, y)}
    for x in range(311):  # (311, 2) is the inlet's top
        cells.add((x, 2))
    for y in range(18, GATE_ROW):
        cells |= {(0, y), (311, y)}
    for y in range(10, 396):
        cells.add((327, y))
    return cells


def check(image, failures, label):
    # The whole X window is captured: the border's ring at its very edges
    # shows that it holds the client area and nothing of a frame.
    if (image.width, image.height) != (kd.CLIENT_WIDTH, kd.CLIENT_HEIGHT):
        failures.append(f"{label}: client area {image.width} x {image.height}")
        return 0, 0
    colours = {}
    grains_below = 0
    grains_in_reservoir = 0
    for y in range(402):
        for x in range(336):
            c = image.pixel(x, y)
            colours[c] = colours.get(c, 0) + 1
            if c in kd.GRAINS:
                if y > GATE_ROW:
                    grains_below += 1
                elif 3 <= y < GATE_ROW and 1 <= x <= 310:
                    grains_in_reservoir += 1
    strange = {c: n for c, n in colours.items() if c not in (kd.EMPTY, kd.WALL, *kd.GRAINS)}
    if strange:
        failures.append(f"{label}: colours outside the palette: {strange}")
    not_wall = [cell for cell in sorted(wall_cells()) if image.pixel(*cell) != kd.WALL]
    if not_wall:
        failures.append(f"{label}: {len(not_wall)} wall cells not green, first {not_wall[:5]}")
    # The inlet is open: never wall.
    if any(image.pixel(311, y) == kd.WALL for y in range(2, 18)):
        failures.append(f"{label}: the inlet is closed")
    grains = colours.get(kd.GRAIN, 0) + colours.get(kd.GRAIN_DARK, 0)
    # 15190 grains; a closing gate line can turn the few in the gate row to wall.
    if not 14800 <= grains <= 15190:
        failures.append(f"{label}: {grains} grain cells")
    return grains_in_reservoir, grains_below


def main():
    build = pathlib.Path(sys.argv[1])
    exe = sys.argv[2]
    out = pathlib.Path(sys.argv[3]) if len(sys.argv) > 3 else build / "e2e"
    out.mkdir(parents=True, exist_ok=True)
    failures = []
    korvel = kd.Korvel(build, exe)
    try:
        korvel.find_window()
        print(f"window {korvel.window} after {time.monotonic() - korvel.started:.2f} s")
        x, y, width, height = korvel.geometry()
        print(f"client area {width} x {height} at {x},{y}")
        size_failures = []
        if (width, height) != (kd.CLIENT_WIDTH, kd.CLIENT_HEIGHT):
            size_failures.append(f"client area {width} x {height}, not {kd.CLIENT_WIDTH} x {kd.CLIENT_HEIGHT}")
        # The gate opens 11 frames after the start; give the grains time to fall.
        deadline = time.monotonic() + 15
        below = 0
        n = 0
        pause = 2.0
        while below == 0 and time.monotonic() < deadline:
            time.sleep(pause)
            pause = 1.0
            n += 1
            image = korvel.capture(out / f"capture-{n}.png")
            failures.clear()
            in_reservoir, below = check(image, failures, f"capture {n}")
            print(f"capture {n}: {in_reservoir} grains in the reservoir, {below} below the gate")
            if in_reservoir < 5000:
                failures.append(f"capture {n}: only {in_reservoir} grains in the reservoir")
        if below == 0:
            failures.append("no grain fell below the gate row")
        failures += size_failures
        korvel.close_expecting_success(failures)
    finally:
        korvel.kill()
    return kd.report(failures)


if __name__ == "__main__":
    sys.exit(main())
