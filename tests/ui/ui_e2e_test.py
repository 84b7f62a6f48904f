#!/usr/bin/env python3
"""ui_e2e_test.py BUILD KORVEL_EXE: the real korvel.exe in a real window under
Xvfb, driven with real keyboard and mouse events and judged by captures of
what the window shows, all through the shared driver.

The build tree's Wine environment must be up; the test runs alone on its
display, since it owns the keyboard focus and the pointer while it runs.

  1. No korvel.ini: the program starts, doodle is switched on through the
     system menu (Alt+Space and arrow keys), a left drag draws a wall line
     into the running scene.
  2. The large eraser is chosen in the eraser submenu; a right drag cuts a
     gap into that line as wide as the large eraser, and another opens the
     reservoir's right wall low down, where grains lie, and they pour through
     into the empty space beside it.
  3. The window is moved with the system menu's Move and the arrow keys and
     closed with Alt+F4: the program ends with code 0 and korvel.ini holds
     the position.
  4. A second start opens the window where it was closed.
"""
import os
import subprocess
import sys
import tempfile
import time

import korvel_driver as kd

STROKE_Y = 300
STROKE_X = range(40, 280)
GAP_X = 160
RESERVOIR_WALL_X = 311
# The cut into the reservoir's wall: low, just above the gate row, where the
# grains rest on the gate whatever it has let through so far.
CUT_Y = range(45, 56)
# Grains that lie against the wall at the cut's height pour out through it.
INSIDE_CUT = range(RESERVOIR_WALL_X - 6, RESERVOIR_WALL_X), CUT_Y
# Right of the reservoir, left of the lift wall, under the chute and above the
# floor: empty until the wall opens, then where the grains fall.
OUTSIDE_CUT = range(RESERVOIR_WALL_X + 1, 327), range(CUT_Y.start, 396)


def fail(message):
    print("ui_e2e: FAIL:", message, flush=True)
    sys.exit(1)


def note(message):
    print("ui_e2e:", message, flush=True)


def poll(condition, seconds):
    """condition() every 0.1 s until it gives something true or the time is up;
    returns its last result."""
    end = time.monotonic() + seconds
    while True:
        result = condition()
        if result or time.monotonic() >= end:
            return result
        time.sleep(0.1)


def poll_capture(program, good, seconds=20):
    """Captures until good(image) holds or the time is up; returns the last."""
    image = None

    def captured():
        nonlocal image
        image = program.capture()
        return good(image)

    poll(captured, seconds)
    return image


def start(build, exe, directory):
    program = kd.Korvel(build, exe, cwd=directory, timeout=150)
    try:
        program.find_window()
        x, y, width, height = program.geometry()
        if (width, height) != (kd.CLIENT_WIDTH, kd.CLIENT_HEIGHT):
            fail(f"the client area is {width} x {height}")
    except BaseException:
        program.kill()
        raise
    # Let the first frames run so that the scene is built and shown.
    time.sleep(1.0)
    return program, (x, y)


def close(program):
    try:
        code = program.close()
    except subprocess.TimeoutExpired:
        fail("the program did not end after Alt+F4")
    if code != 0:
        fail(f"the program ended with code {code}")


def stroke_cells(image):
    return image.count({kd.WALL}, STROKE_X, range(STROKE_Y, STROKE_Y + 1))


def eraser_gap(image):
    return [x for x in range(GAP_X - 6, GAP_X + 7) if image.pixel(x, STROKE_Y) != kd.WALL]


def gap_is_large_eraser(gap):
    return 3 <= len(gap) <= 6 and gap[0] <= GAP_X <= gap[-1]


def wall_at_cut(image):
    return image.count({kd.WALL}, range(RESERVOIR_WALL_X, RESERVOIR_WALL_X + 1), CUT_Y)


def grains_inside_cut(image):
    return image.count(kd.GRAINS, *INSIDE_CUT)


def grains_outside_cut(image):
    return image.count(kd.GRAINS, *OUTSIDE_CUT)


def open_reservoir(program):
    """Cuts the reservoir's right wall where grains lie against it and sees
    them pour out."""
    inside = len(INSIDE_CUT[0]) * len(INSIDE_CUT[1])
    ready = poll_capture(program, lambda image: grains_inside_cut(image) >= inside // 2)
    note(f"grains against the wall at y={CUT_Y.start}..{CUT_Y.stop - 1}: {grains_inside_cut(ready)} of {inside}")
    if grains_inside_cut(ready) < inside // 2:
        fail("no grains came to lie against the reservoir's wall at the cut's height")
    if grains_outside_cut(ready) > 0:
        fail(f"{grains_outside_cut(ready)} grains beside the reservoir before its wall was opened")
    wall_before = wall_at_cut(ready)
    program.drag([(RESERVOIR_WALL_X, y) for y in CUT_Y], number=3, pause=0.03)
    opened = poll_capture(program, lambda image: grains_outside_cut(image) >= 20)
    wall_after = wall_at_cut(opened)
    note(f"reservoir wall cells x={RESERVOIR_WALL_X} y={CUT_Y.start}..{CUT_Y.stop - 1}: {wall_before} before,"
         f" {wall_after} after; grains beside it: {grains_outside_cut(opened)}")
    if wall_before < len(CUT_Y) or wall_after > 0:
        fail("the eraser did not open the reservoir's wall")
    if grains_outside_cut(opened) < 20:
        fail(f"only {grains_outside_cut(opened)} grains came through the opened wall")


def first_run(build, exe, directory, profile):
    program, where = start(build, exe, directory)
    try:
        note(f"window at {where[0]},{where[1]}")
        program.menu(*kd.DOODLE_KEYS)

        before = program.capture()
        if stroke_cells(before) > 5:
            fail("the stroke's row holds wall before the stroke")
        program.drag([(x, STROKE_Y) for x in range(STROKE_X.start, STROKE_X.stop + 1, 16)], number=1, pause=0.03)
        enough = len(STROKE_X) * 9 // 10
        after = poll_capture(program, lambda image: stroke_cells(image) >= enough, 5)
        note(f"pen stroke: {stroke_cells(after)} wall cells in row {STROKE_Y}")
        if stroke_cells(after) < enough:
            fail(f"the pen stroke drew {stroke_cells(after)} wall cells into row {STROKE_Y}")

        # The large eraser (4 cells) through the line: a gap of about 4.
        program.menu(*kd.LARGE_ERASER_KEYS)
        program.drag([(GAP_X, STROKE_Y - 12), (GAP_X, STROKE_Y - 4), (GAP_X, STROKE_Y + 4), (GAP_X, STROKE_Y + 12)],
                     number=3, pause=0.03)
        cut = poll_capture(program, lambda image: gap_is_large_eraser(eraser_gap(image)), 5)
        gap = eraser_gap(cut)
        note(f"eraser gap in the line: x = {gap}")
        if not gap_is_large_eraser(gap):
            fail(f"the large eraser cut the gap {gap} into the line at x = {GAP_X}")

        open_reservoir(program)

        program.menu(*kd.MOVE_KEYS)
        moved = program.geometry()[:2]
        note(f"moved to {moved[0]},{moved[1]}")
        if (moved[0] - where[0], moved[1] - where[1]) != (80, 40):
            fail(f"the keyboard move went from {where[0]},{where[1]} to {moved[0]},{moved[1]}")
        if os.path.exists(profile):
            fail("korvel.ini was written before the close")
        close(program)
    finally:
        program.kill()
    saved = kd.read_profile(profile)
    note(f"korvel.ini after the close: x={saved[0]} y={saved[1]}")
    return moved, saved


def second_run(build, exe, directory, profile, where, saved):
    program, at = start(build, exe, directory)
    try:
        note(f"second start: window at {at[0]},{at[1]}")
        if at != where:
            fail(f"the window reopened at {at[0]},{at[1]}, not at {where[0]},{where[1]}")
        close(program)
    finally:
        program.kill()
    if kd.read_profile(profile) != saved:
        fail("the second close changed the saved position without a move")


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: ui_e2e_test.py BUILD KORVEL_EXE")
    build, exe = sys.argv[1], sys.argv[2]
    # The bare name korvel.ini lives in the prefix's Windows directory. This
    # is the build tree's own prefix; its file is put back afterwards.
    profile = kd.prefix_of(build) / "drive_c" / "windows" / "korvel.ini"
    kept = None
    if os.path.exists(profile):
        kept = profile.read_bytes()
        os.remove(profile)
    try:
        with tempfile.TemporaryDirectory() as directory:  # no init.txt here
            where, saved = first_run(build, exe, directory, profile)
            second_run(build, exe, directory, profile, where, saved)
    finally:
        if kept is not None:
            profile.write_bytes(kept)
        elif os.path.exists(profile):
            os.remove(profile)
    note("passed")


if __name__ == "__main__":
    main()
