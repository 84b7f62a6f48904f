#!/usr/bin/env python3
"""view_e2e_test.py BUILD KORVEL_EXE REMOTE: the view's size and staying on
top of the real korvel.exe, kept across restarts, and the window fitted to
the screen's work area.

The windows are read through xwininfo (with no window manager, the X window
is the client area) and REMOTE (window_remote.exe); what they show is
compared with the Surface read out of the process's memory (surface_probe.py).
The prefix's korvel.ini is kept aside for the run.

  1. On the build tree's display (1280 x 1024, 96 dpi): x2 from the menu
     gives a client area of 672 x 804, each cell a square of 2 x 2 pixels,
     the pen in the cells under the pointer; x3 is grayed (its window is
     taller than the screen) and changes nothing; on top makes the window
     topmost. A restart brings back x2 and on top where the window was
     closed; x1 and on top off are kept as well.
  2. On a display tall enough (1280 x 1300, a second Xvfb): x3 gives
     1008 x 1206, each cell 3 x 3, and a restart keeps it.
  3. On a display of 1366 x 768 at 144 dpi, whose scale asks for x2: the
     window of x2 would be taller than the screen, so the factor is 1 (also
     with x2 kept in korvel.ini): the whole Surface is on the screen, shown
     cell for cell, and the pen draws under the pointer.
"""
import pathlib
import re
import sys
import tempfile
import time

import korvel_driver as kd
import second_display
import surface_probe as sp

failures = kd.Failures("view_e2e")
check, note = failures.check, failures.note


class Run:
    def __init__(self, build, exe, folder, remote, display=None):
        self.korvel, self.process = sp.start_located(build, exe, cwd=folder, timeout=200, display=display)
        self.remote = remote
        remote.ask("find")
        time.sleep(0.5)

    def size(self):
        return self.korvel.geometry()[2:]

    def factor_is(self, factor, what):
        size = self.size()
        wanted = (sp.WIDTH * factor, sp.HEIGHT * factor)
        if not check(size == wanted, f"{what}: the client area is {size[0]} x {size[1]}, not {wanted[0]} x "
                     f"{wanted[1]}"):
            return False
        view = sp.one_to_one if factor == 1 else sp.magnified_view(*wanted)
        found = sp.check_shows(self.process, self.korvel.capture, view)
        return check(found is None, f"{what}: {found}")

    def topmost(self):
        return self.remote.ask("topmost") == ["topmost", "1"]

    def pen_under_pointer(self, factor, what):
        """A pen stroke through pixels (61, 301) to (241, 301): the cells
        under them become wall."""
        self.korvel.menu(*kd.DOODLE_KEYS)
        y = 301
        self.korvel.move_mouse(61, y)
        time.sleep(0.1)
        self.korvel.button(1, True)
        for x in range(61, 242, 18):
            self.korvel.move_mouse(x, y)
            time.sleep(0.03)
        self.korvel.move_mouse(241, y)
        time.sleep(0.1)
        self.korvel.button(1, False)
        time.sleep(0.3)
        with self.process.frozen():
            cells = self.process.surface()
        row = y // factor
        missing = [x for x in range(61 // factor + 1, 241 // factor) if cells[row * sp.WIDTH + x] != sp.CELL_WALL]
        check(not missing, f"{what}: the pen left {len(missing)} cells under the pointer unwalled, e.g. {missing[:5]}")
        self.korvel.menu(*kd.DOODLE_KEYS)

    def close(self, what):
        check(self.korvel.close() == 0, f"{what}: closing did not end the program with code 0")


def view_section(profile):
    text = profile.read_text(encoding="ascii") if profile.exists() else ""
    found = re.search(r"^\[View\]\s*$(.*?)(?=^\[|\Z)", text, re.M | re.S)
    return dict(re.findall(r"^(\w+)=(.*?)\s*$", found.group(1), re.M)) if found else None


def own_display(build, exe, folder, remote):
    profile = kd.profile_of(build)
    run = Run(build, exe, folder, remote)
    try:
        run.factor_is(1, "at start")
        check(not run.topmost(), "at start the window is topmost")
        run.korvel.menu(*kd.view_factor_keys(2))
        run.factor_is(2, "x2")
        run.pen_under_pointer(2, "x2")
        run.korvel.menu(*kd.view_factor_keys(3))
        run.factor_is(2, "x3 asked where its window does not fit")
        run.korvel.menu(*kd.ALWAYS_ON_TOP_KEYS)
        check(run.topmost(), "on top did not make the window topmost")
        at = run.korvel.geometry()[:2]
        run.close("x2 and on top")
    finally:
        run.korvel.kill()
    check(view_section(profile) == {"factor": "2", "topmost": "1"},
          f"korvel.ini keeps {view_section(profile)} as the view")
    kd.read_profile(profile)  # the position as before, plain decimals

    run = Run(build, exe, folder, remote)
    try:
        run.factor_is(2, "restarted")
        check(run.topmost(), "restarted, the window is not topmost")
        check(run.korvel.geometry()[:2] == at, f"restarted at {run.korvel.geometry()[:2]}, closed at {at}")
        run.korvel.menu(*kd.view_factor_keys(1))
        run.factor_is(1, "x1")
        run.korvel.menu(*kd.ALWAYS_ON_TOP_KEYS)
        check(not run.topmost(), "on top a second time left the window topmost")
        run.close("x1 and on top off")
    finally:
        run.korvel.kill()
    check(view_section(profile) == {"factor": "1", "topmost": "0"},
          f"korvel.ini keeps {view_section(profile)} as the view")

    run = Run(build, exe, folder, remote)
    try:
        run.factor_is(1, "restarted at x1")
        check(not run.topmost(), "restarted after on top off, the window is topmost")
        run.close("restarted at x1")
    finally:
        run.korvel.kill()


def tall_display(build, exe, folder, remote_exe):
    with second_display.second_display(build, (1280, 1300)) as display:
        remote = kd.Remote(build, remote_exe, display=display.name)
        try:
            for what in ("x3 chosen", "x3 restarted"):
                run = Run(build, exe, folder, remote, display.name)
                try:
                    if what == "x3 chosen":
                        run.korvel.menu(*kd.view_factor_keys(3))
                    run.factor_is(3, f"{what} on {display.size[0]} x {display.size[1]}")
                    run.close(what)
                finally:
                    run.korvel.kill()
        finally:
            remote.end()


def small_screen(build, exe, folder, remote_exe):
    profile = kd.profile_of(build)
    with second_display.second_display(build, (1366, 768)) as display, kd.log_pixels(build, 144):
        remote = kd.Remote(build, remote_exe, display=display.name)
        try:
            for what in ("no korvel.ini", "x2 kept in korvel.ini"):
                if what != "no korvel.ini":
                    profile.write_text("[View]\r\nfactor=2\r\n")
                elif profile.exists():
                    profile.unlink()
                run = Run(build, exe, folder, remote, display.name)
                try:
                    x, y, width, height = run.korvel.geometry()
                    note(f"1366 x 768 at 144 dpi, {what}: the client area {width} x {height} at {x}, {y}")
                    run.factor_is(1, f"1366 x 768 at 144 dpi, {what}")
                    check(x >= 0 and y >= 0 and x + width <= 1366 and y + height <= 768,
                          f"{what}: the Surface is not all on the screen: {width} x {height} at {x}, {y}")
                    if what == "no korvel.ini":
                        run.pen_under_pointer(1, "1366 x 768 at 144 dpi")
                        run.korvel.menu(*kd.view_factor_keys(2))
                        run.factor_is(1, "x2 asked on 1366 x 768 at 144 dpi")
                    run.close(what)
                finally:
                    run.korvel.kill()
        finally:
            remote.end()


def main():
    if len(sys.argv) != 4:
        sys.exit("usage: view_e2e_test.py BUILD KORVEL_EXE REMOTE")
    build, exe, remote_exe = (str(pathlib.Path(a).resolve()) for a in sys.argv[1:])
    with kd.profile_aside(build), tempfile.TemporaryDirectory() as folder:
        remote = kd.Remote(build, remote_exe)
        try:
            own_display(build, exe, folder, remote)
        finally:
            remote.end()
        tall_display(build, exe, folder, remote_exe)
        small_screen(build, exe, folder, remote_exe)
    print(sp.summary(), flush=True)
    failures.end()


if __name__ == "__main__":
    main()
