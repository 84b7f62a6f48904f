"""After every frame the real korvel.scr shows exactly its Surface, with the
world running (no script holds it still).

    korvel_saver_present_test.py BUILD SCR PARENT

Each check stops the process that runs the saver, reads the Surface out of
its memory and compares a capture with it (../e2e/surface_probe.py tells how,
and why a check may take a few tries):

1. /s on the 1280 x 1024 display: the whole screen, each 2 x 2 block of
   pixels one cell, centred, black around.
2. The preview, run by saver_parent.exe inside its own process (a child
   window of another process draws nothing under Wine), so that process is
   the one stopped and read: in 800 x 900 at factor 2 cell for cell, and in
   the settings' 152 x 112, where the Surface is shrunk into 93 x 112 at
   x = 29 and each pixel must show the most telling of the cells it covers.
"""

import os
import pathlib
import random
import subprocess
import sys
import tempfile
import time

import korvel_driver as kd
import surface_probe as sp
from saver_parent import Parent

CHECKS = 10
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
    return condition


def checks(process, capture, wanted_of, what, outdir):
    """CHECKS checks a fraction of a second apart; stops at the first that
    fails."""
    for n in range(CHECKS):
        found = sp.check_shows(process, capture, wanted_of, tries=8 if n == 0 else 5,
                               png=outdir / f"{what.replace(' ', '-')}.png")
        if not check(found is None, f"{what}, check {n + 1}: {found}"):
            return
        time.sleep(random.uniform(0.15, 0.35))


def test_full_screen(build, scr, parent_exe, folder, outdir):
    env = dict(os.environ, DISPLAY=kd.display_of(build))
    subprocess.run(["xdotool", "mousemove", "640", "512"], env=env, check=True, timeout=30)
    # A moving pointer ends it: the pointer stays where it is from here on,
    # and the test ends it by killing it (korvel_saver checks its ends).
    saver = kd.Korvel(build, scr, args=["/s"], cwd=folder, timeout=100)
    try:
        saver.find_window(name="^Korvel$")
        screen = tuple(int(n) for n in saver.x("xdotool", "getdisplaygeometry").split())
        if not check(saver.geometry() == (0, 0, *screen), f"/s: the window is {saver.geometry()}"):
            return
        check(sp.whole_factor(*screen)[2] == 2, f"factor {sp.whole_factor(*screen)[2]} on the screen {screen}")
        process = sp.Process(saver.process.pid, scr.name)
        process.locate()
        checks(process, saver.capture, sp.magnified_view(*screen), "/s full screen", outdir)
        check(saver.process.poll() is None, f"/s ended meanwhile with {saver.process.returncode}")
    finally:
        saver.kill()


def test_preview(build, scr, parent_exe, folder, outdir):
    cases = [
        (800, 900, sp.magnified_view(800, 900)),
        (152, 112, sp.shrunk_view(152, 112, (29, 0, 93, 112))),
    ]
    for width, height, wanted_of in cases:
        what = f"the preview in {width} x {height}"
        parent = Parent(build, parent_exe, width, height, inprocess=True, cwd=folder)
        try:
            child = parent.poll("child", lambda answer: answer != ["child", "none"])
            if not check(child == ["child", "0", "0", str(width), str(height)], f"{what}: {child}"):
                continue
            process = sp.Process(parent.process.pid, parent_exe.name)
            process.locate()
            checks(process, parent.shown().capture, wanted_of, what, outdir)
        finally:
            parent.end()


def main():
    build, scr, parent_exe = (pathlib.Path(a).resolve() for a in sys.argv[1:4])
    outdir = build / "e2e-saver-present"
    outdir.mkdir(exist_ok=True)
    # The saver takes the script beside it; there must be none, so that the
    # world runs.
    if (scr.parent / "init.txt").exists():
        return kd.report([f"{scr.parent} holds an init.txt; the test needs the running world"])
    started = time.monotonic()
    for test in (test_full_screen, test_preview):
        with tempfile.TemporaryDirectory() as folder:
            before, began = len(failures), time.monotonic()
            test(str(build), scr, parent_exe, folder, outdir)
            print(f"{test.__name__}: {'ok' if len(failures) == before else 'FAILED'} "
                  f"({time.monotonic() - began:.1f} s)", flush=True)
    print(f"{sp.summary()}; {time.monotonic() - started:.1f} s in all", flush=True)
    return kd.report(failures)


if __name__ == "__main__":
    sys.exit(main())
