#!/usr/bin/env python3
"""about_box_scale_e2e_test.py BUILD KORVEL_EXE REMOTE: the real korvel.exe's
about box at 200 % (the prefix's LogPixels 192, which Wine gives every
program started meanwhile; the test sets it and takes it away again).

  1. On the test display, 1280 x 1024, with Korvel's window low on the
     screen (moved there by REMOTE, window_remote.exe): the box lies within
     the work area of its monitor, its caption too; its client area and OK
     button are its template's at one set of dialog base units, and each
     line is whole and as tall as its control (text_capture_e2e's checks).
  2. The same on a smaller display, 800 x 600, a second Xvfb that the
     prefix's wineserver is restarted on (one wineserver gives every program
     the screen size of the display it first served), and back afterwards:
     there the box is smaller than its scale asks, so that it fits.

Alone on the display, as it owns the keyboard focus and changes the
prefix's DPI.
"""
import subprocess
import sys
import tempfile
import time

import korvel_driver as kd
import second_display
import text_capture_e2e_test as tc

DPI = 192
DESKTOP_KEY = r"HKCU\Control Panel\Desktop"
SMALL = (800, 600)

failures = []


def wine_env(build, *command):
    """tools/wine-env COMMAND BUILD ARGS..."""
    # No pipes: a wineserver started here would hold them open.
    subprocess.run([str(kd.TOOLS / "wine-env"), command[0], build, *command[1:]], stdin=subprocess.DEVNULL,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False, timeout=300)


def about_box(build, exe, remote_exe, display, low):
    """Korvel at display (None: the build tree's own), its window's top-left
    corner moved to low, the about box opened and checked."""
    with tempfile.TemporaryDirectory() as folder:  # no init.txt here
        program = kd.Korvel(build, exe, cwd=folder, timeout=100, display=display)
        remote = None
        try:
            program.find_window()
            remote = kd.Remote(build, remote_exe, display=display)
            remote.ask("find")
            remote.ask(f"move {low[0]} {low[1]}")
            time.sleep(0.5)
            dialog = tc.open_about_box(program, failures)
            if dialog is not None:
                words = remote.ask("about")
                print("about_box_scale_e2e:", " ".join(words), flush=True)
                if len(words) == 9:
                    left, top, right, bottom, *work = (int(w) for w in words[1:])
                    if not (left >= work[0] and top >= work[1] and right <= work[2] and bottom <= work[3]):
                        failures.append(f"the about box {left, top, right, bottom} is not within the work area"
                                        f" {tuple(work)}")
                else:
                    failures.append(f"window_remote found no about box: {words}")
                tc.check_about_box(program, dialog, failures)
                tc.close_about_box(program)
            program.close_expecting_success(failures)
        finally:
            if remote is not None:
                remote.end()
            program.kill()


def remove_dpi(build):
    wine_env(build, "exec", "wine", "reg", "delete", DESKTOP_KEY, "/v", "LogPixels", "/f")


def main():
    if len(sys.argv) != 4:
        sys.exit("usage: about_box_scale_e2e_test.py BUILD KORVEL_EXE REMOTE")
    build, exe, remote_exe = sys.argv[1:]
    try:
        wine_env(build, "exec", "wine", "reg", "add", DESKTOP_KEY, "/v", "LogPixels", "/t", "REG_DWORD",
                 "/d", str(DPI), "/f")
        about_box(build, exe, remote_exe, None, (100, 700))
        with second_display.second_display(build, SMALL) as display:
            try:
                about_box(build, exe, remote_exe, display.name, (100, 400))
            finally:
                # Before the server starts again on its own display, whose
                # desktop keeps the DPI set when it starts.
                remove_dpi(build)
    finally:
        remove_dpi(build)
    return kd.report(failures)


if __name__ == "__main__":
    sys.exit(main())
