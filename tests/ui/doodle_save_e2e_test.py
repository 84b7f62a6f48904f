#!/usr/bin/env python3
"""doodle_save_e2e_test.py BUILD KORVEL_EXE REMOTE: the doodle saved from the real
korvel.exe's system menu and drawn again by the next start.

Real X input draws with the pen and the eraser (the eraser also opens a
scene wall); the menu's save appends the lines to init.txt in the program's
folder. The Surface is read out of the process's memory (surface_probe.py),
and its walls are compared, grains aside and the gate's row aside (the gate
opens and closes on its own), with those of the next start.

  1. Strokes, save, restart: the same walls.
  2. More strokes in that second run, save again (the first save's bytes stay
     in front), restart: the same walls again.
  3. init.txt read-only: the save tells it in a message box naming the file
     (read through REMOTE, window_remote.exe), and the file keeps every byte.
"""
import os
import pathlib
import stat
import sys
import tempfile
import time

import korvel_driver as kd
import surface_probe as sp

GATE_ROW = 59

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("doodle_save_e2e: FAIL:", message, flush=True)
    return condition


def walls(cells):
    """The wall cells as (x, y), the gate's row left out."""
    return {(i % sp.WIDTH, i // sp.WIDTH) for i, cell in enumerate(cells)
            if cell == sp.CELL_WALL and i // sp.WIDTH != GATE_ROW}


class Run:
    def __init__(self, build, exe, folder):
        self.korvel = kd.Korvel(build, exe, cwd=folder, timeout=150)
        try:
            self.korvel.find_window()
            self.process = sp.Process(self.korvel.process.pid, pathlib.Path(exe).name)
            self.process.locate()
        except BaseException:
            self.korvel.kill()
            raise
        time.sleep(0.5)

    def walls(self):
        with self.process.frozen():
            return walls(self.process.surface())

    def close(self):
        check(self.korvel.close() == 0, "korvel did not end with code 0")


def draw(korvel, strokes):
    """strokes: (button, points); button 1 is the pen, 3 the eraser."""
    for button, points in strokes:
        korvel.drag(points, number=button, pause=0.03)
    time.sleep(0.3)


def save(korvel, script, before):
    korvel.menu(*kd.SAVE_DOODLE_KEYS)
    end = time.monotonic() + 10
    while time.monotonic() < end and (script.read_bytes() if script.exists() else b"") == before:
        time.sleep(0.1)
    return script.read_bytes() if script.exists() else b""


FIRST = [
    (1, [(40 + 10 * i, 200 + (i * i) % 23) for i in range(20)]),  # a jagged wall
    (3, [(311, y) for y in range(44, 57)]),  # the reservoir's right wall, opened
    (1, [(60, 330), (60, 380), (200, 380)]),
]
SECOND = [
    (3, [(80, 190), (90, 240)]),  # through the jagged wall
    (1, [(250, 120), (300, 160)]),
]


def saved_and_restarted(build, exe, folder, run, strokes, old):
    script = pathlib.Path(folder) / "init.txt"
    draw(run.korvel, strokes)
    after = save(run.korvel, script, old)
    check(after != old and after.startswith(old), "the save did not append to init.txt")
    drawn = run.walls()
    run.close()
    restarted = Run(build, exe, folder)
    got = restarted.walls()
    check(got == drawn, f"the restart's walls differ in {len(got ^ drawn)} cells, e.g. {sorted(got ^ drawn)[:8]}")
    print(f"doodle_save_e2e: saved {after.count(b'FILLBOX')} boxes in all; restart matches: {got == drawn}",
          flush=True)
    return restarted, after


def refused(build, exe, remote_exe, folder, run):
    script = pathlib.Path(folder) / "init.txt"
    old = script.read_bytes()
    draw(run.korvel, [(1, [(100, 300), (200, 310)])])
    os.chmod(script, stat.S_IRUSR | stat.S_IRGRP | stat.S_IROTH)  # read-only, as Windows sees it
    remote = kd.Remote(build, remote_exe)
    try:
        remote.ask("find")
        run.korvel.menu_into_window(*kd.SAVE_DOODLE_KEYS)
        box = None
        end = time.monotonic() + 10
        while time.monotonic() < end:
            words = remote.ask("box")
            if words != ["box", "none"]:
                box = " ".join(words[1:])
                break
            time.sleep(0.2)
        print(f"doodle_save_e2e: the message box says: {box}", flush=True)
        if check(box is not None, "no message box after a refused save"):
            check("init.txt" in box and "read-only" in box, "the box names neither the file nor the reason")
            remote.ask("dismiss")
    finally:
        remote.end()
        os.chmod(script, stat.S_IRUSR | stat.S_IWUSR)
    check(script.read_bytes() == old, "the refused save changed init.txt")
    check(sorted(os.listdir(folder)) == ["init.txt"], f"files left beside init.txt: {os.listdir(folder)}")


def main():
    if len(sys.argv) != 4:
        sys.exit("usage: doodle_save_e2e_test.py BUILD KORVEL_EXE REMOTE")
    build, exe, remote_exe = sys.argv[1:]
    with tempfile.TemporaryDirectory() as folder:
        run = Run(build, exe, folder)
        try:
            run.korvel.menu(*kd.DOODLE_KEYS)
            run, first = saved_and_restarted(build, exe, folder, run, FIRST, b"")
            run.korvel.menu(*kd.DOODLE_KEYS)
            run, second = saved_and_restarted(build, exe, folder, run, SECOND, first)
            run.korvel.menu(*kd.DOODLE_KEYS)
            refused(build, exe, remote_exe, folder, run)
            run.close()
        finally:
            run.korvel.kill()
    if failures:
        sys.exit(f"doodle_save_e2e: {len(failures)} failures")
    print("doodle_save_e2e: passed", flush=True)


if __name__ == "__main__":
    main()
