#!/usr/bin/env python3
"""toy_commands_e2e_test.py BUILD KORVEL_EXE REMOTE: undo, pause, a fresh
hourglass, the question on close, the save's notice and the doodle pointer
of the real korvel.exe, with real X input.

The Surface is read out of the process's memory (surface_probe.py) and its
walls compared, the gate's row aside (the gate opens and closes on its own);
message boxes are read and answered through REMOTE (window_remote.exe); the
pointer is read from the display through XFixes. The prefix's korvel.ini is
kept aside for the run.

  1. Three strokes (pen, large eraser, pen), taken back by Ctrl+Z, the
     menu's undo and Ctrl+Z again: after each, the walls are those from
     before its stroke, and the window shows the Surface. The first stroke
     was saved before it was undone: the next save writes its undoing, and
     the next start shows none of it. The save's notice is in the caption
     for two seconds.
  2. Space pauses: two reads of the Surface and two captures a second apart
     are alike and the gate clock stands, while the pen still draws and the
     window shows it; Space again, and the world goes on.
  3. A fresh hourglass, paused, with an unsaved stroke: Cancel keeps the
     stroke; No builds the world as a new run starts it, 15190 grains in
     the reservoir and the walls of the start.
  4. Closing with unsaved strokes: Cancel keeps the window and writes no
     position; No closes without saving; Yes saves and closes; Yes with the
     save refused shows the refusal and keeps the window. Nothing unsaved:
     no question.
  5. The pointer while doodling: the cross for the thin pen, a ring of 4
     pixels for the thick one, the arrow again with doodle off.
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
GATE_CLOCK_START = 1750
GRAIN_RANDOM_START = bytes([1, 0, 129, 0])  # the step's generator as every run starts it
GRAINS = 15190
RESERVOIR = (range(1, 311), range(10, 59))

failures = kd.Failures("toy_commands_e2e")
check, note = failures.check, failures.note


def walls(cells):
    return {i for i, c in enumerate(cells) if c == sp.CELL_WALL and i // sp.WIDTH != GATE_ROW}


def grain_cells(cells):
    return [i for i, c in enumerate(cells) if c in (2, 3)]


def differ(a, b):
    return f"{len(a ^ b)} cells differ, e.g. {sorted((i % sp.WIDTH, i // sp.WIDTH) for i in a ^ b)[:6]}"


class Run:
    """korvel.exe in the test's folder, its Surface and gate clock located."""

    def __init__(self, build, exe, folder):
        self.korvel, self.process = sp.start_located(build, exe, cwd=folder, timeout=240)
        try:
            self.at = self.process.addresses(exe, ["GateClock", "RandomState"])
        except BaseException:
            self.korvel.kill()
            raise
        time.sleep(0.5)

    def cells(self):
        with self.process.frozen():
            return self.process.surface()

    def variable(self, name, size=4):
        with self.process.frozen():
            return self.process.read(self.at[name], size)

    def clock(self):
        return int.from_bytes(self.variable("GateClock"), "little", signed=True)

    def walls(self, settle=0.3):
        time.sleep(settle)
        return walls(self.cells())

    def shows_surface(self, what):
        found = sp.check_shows(self.process, self.korvel.capture, sp.one_to_one)
        return check(found is None, f"{what}: {found}")

    def drag(self, points, button=1):
        self.korvel.drag(points, number=button, pause=0.03)

    def key(self, name):
        self.korvel.focus()
        self.korvel.keys(name)


def ask_box(remote, seconds=10):
    """The text of the message box that the window owns, once one shows."""
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        words = remote.ask("box")
        if words != ["box", "none"]:
            return " ".join(words[1:])
        time.sleep(0.2)
    return None


def answer(run, remote, word, done=None, seconds=10):
    """Presses the box's button, then gives the window the focus again and
    again until done() holds (or, without done, a few times): Wine with no
    window manager ends the box's modal loop only once the focus came back,
    and not always at the first try."""
    answered = remote.ask(f"answer {word}")
    end = time.monotonic() + (seconds if done else 1.5)
    while time.monotonic() < end and not (done and done()):
        time.sleep(0.3)
        if run.korvel.process.poll() is None:
            run.korvel.focus()
    return answered


def no_box(remote, seconds=5):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if remote.ask("box") == ["box", "none"]:
            return True
        time.sleep(0.2)
    return False


def save(run, script):
    """The menu's save; returns the script's bytes once they changed."""
    before = script.read_bytes() if script.exists() else b""
    run.korvel.menu(*kd.SAVE_DOODLE_KEYS)
    shown = run.korvel.title()
    end = time.monotonic() + 10
    while time.monotonic() < end and (script.read_bytes() if script.exists() else b"") == before:
        time.sleep(0.1)
    return shown, script.read_bytes() if script.exists() else b""


def undo_strokes(run, script):
    run.korvel.menu(*kd.DOODLE_KEYS)
    start = run.walls()
    run.drag([(40 + 10 * i, 200 + (i * i) % 23) for i in range(20)])
    first = run.walls()
    title, saved = save(run, script)
    check(b"FILLBOX" in saved, "the first save wrote no lines")
    check(title.startswith("Korvel - init.txt") and "保存しました" in title,
          f"right after the save the caption is {title!r}")
    time.sleep(2.5)
    check(run.korvel.title() == "Korvel", f"the caption stays {run.korvel.title()!r} after two seconds")

    run.korvel.menu(*kd.LARGE_ERASER_KEYS)
    run.drag([(300, 44), (316, 50), (300, 56), (70, 206)], button=3)
    second = run.walls()
    run.drag([(60, 330), (60, 380), (200, 380)])
    third = run.walls()
    check(start != first != second != third, "a stroke left the walls as they were")

    for what, undo, wanted in (("Ctrl+Z", lambda: run.key("ctrl+z"), second),
                               ("the menu's undo", lambda: run.korvel.menu(*kd.UNDO_KEYS), first),
                               ("Ctrl+Z again", lambda: run.key("ctrl+z"), start)):
        undo()
        got = run.walls()
        check(got == wanted, f"after {what} the walls are not those from before its stroke: {differ(got, wanted)}")
    run.shows_surface("after the undos")
    check(len(grain_cells(run.cells())) <= GRAINS, "more grain cells than grains after the undos")
    run.key("ctrl+z")  # nothing left to undo
    check(run.walls() == start, "an undo with nothing left changed the walls")

    _, resaved = save(run, script)
    check(resaved.startswith(saved) and resaved.endswith(b" 0\r\n"),
          "the save after undoing a saved stroke wrote no undoing")
    return start


def pause(run):
    run.key("space")
    time.sleep(0.3)
    cells, clock, image = run.cells(), run.clock(), run.korvel.capture()
    time.sleep(1.0)
    check(run.cells() == cells, "paused, the Surface still changes")
    check(run.clock() == clock, "paused, the gate clock still runs")
    check(run.korvel.capture().data == image.data, "paused, the window's picture still changes")
    run.korvel.menu(*kd.DOODLE_KEYS)
    before = run.walls()
    run.drag([(150, 250), (250, 300)])
    check(run.walls() != before, "paused, the pen draws nothing")
    run.shows_surface("paused, after a pen stroke")
    run.key("space")
    time.sleep(0.3)
    cells, clock = run.cells(), run.clock()
    time.sleep(1.0)
    check(run.cells() != cells and run.clock() != clock, "after the second Space the world still stands")


def fresh_hourglass(run, remote, start):
    """Paused, with the unsaved stroke of pause() and one more."""
    remote.ask("find")
    run.key("space")
    run.drag([(30, 120), (100, 140)])
    drawn = run.walls()
    for word in ("cancel", "no"):
        run.korvel.menu_into_window(*kd.FRESH_HOURGLASS_KEYS)
        box = ask_box(remote)
        if not check(box is not None and "init.txt" in box, f"the fresh hourglass asked no question: {box}"):
            return
        built = (lambda: run.clock() == GATE_CLOCK_START) if word == "no" else None
        check(answer(run, remote, word, built) == ["answered", word], f"the question has no {word}")
        check(no_box(remote), "the question stays open")
        got = run.walls()
        if word == "cancel":
            check(got == drawn, f"Cancel still changed the walls: {differ(got, drawn)}")
    cells = run.cells()
    grains = grain_cells(cells)
    inside = all(i % sp.WIDTH in RESERVOIR[0] and i // sp.WIDTH in RESERVOIR[1] for i in grains)
    check(len(grains) == GRAINS and inside, f"a fresh hourglass shows {len(grains)} grains, all in the "
          f"reservoir: {inside}")
    check(walls(cells) == start, f"a fresh hourglass has other walls than the start: {differ(walls(cells), start)}")
    check(run.clock() == GATE_CLOCK_START, f"a fresh hourglass's gate clock is {run.clock()}")
    check(run.variable("RandomState") == GRAIN_RANDOM_START,
          f"a fresh hourglass's grain step draws from {run.variable('RandomState').hex()}")
    run.key("space")


def close_answers(build, exe, remote, folder, script):
    profile = kd.profile_of(build)
    run = Run(build, exe, folder)
    remote.ask("find")
    run.korvel.menu(*kd.DOODLE_KEYS)
    run.drag([(120, 300), (220, 310)])
    kept = script.read_bytes()
    if profile.exists():
        profile.unlink()
    for word in ("cancel", "no"):
        run.key("alt+F4")
        box = ask_box(remote)
        if not check(box is not None and "init.txt" in box, f"closing with a stroke unsaved asked: {box}"):
            run.korvel.kill()
            return
        answer(run, remote, word, None if word == "cancel" else lambda: run.korvel.process.poll() is not None)
        if word == "cancel":
            time.sleep(1.0)
            check(run.korvel.process.poll() is None and no_box(remote), "Cancel did not keep the window")
            check(not profile.exists(), "Cancel wrote the position all the same")
    check(run.korvel.wait() == 0, "No did not close the window with code 0")
    check(script.read_bytes() == kept, "No saved the strokes all the same")
    check(profile.exists(), "No closed the window without keeping its position")

    run = Run(build, exe, folder)
    remote.ask("find")
    run.korvel.menu(*kd.DOODLE_KEYS)
    run.drag([(120, 320), (220, 330)])
    run.key("alt+F4")
    check(ask_box(remote) is not None, "no question the second time")
    answer(run, remote, "yes", lambda: run.korvel.process.poll() is not None)
    check(run.korvel.wait() == 0, "Yes did not close the window with code 0")
    check(script.read_bytes().startswith(kept) and len(script.read_bytes()) > len(kept), "Yes saved nothing")

    run = Run(build, exe, folder)
    remote.ask("find")
    run.korvel.menu(*kd.DOODLE_KEYS)
    run.drag([(120, 340), (220, 350)])
    os.chmod(script, stat.S_IRUSR | stat.S_IRGRP | stat.S_IROTH)  # read-only, as Windows sees it
    try:
        run.key("alt+F4")
        ask_box(remote)
        answer(run, remote, "yes")
        time.sleep(1.0)
        refusal = ask_box(remote)
        check(refusal is not None and remote.ask("answer no") == ["unasked", "no"],
              f"Yes with the save refused showed no refusal: {refusal}")
        remote.ask("dismiss")
        for _ in range(5):
            time.sleep(0.3)
            run.korvel.focus()
        check(run.korvel.process.poll() is None, "a refused save closed the window all the same")
    finally:
        os.chmod(script, stat.S_IRUSR | stat.S_IWUSR)
    check(run.korvel.close() == 0, "the window did not close after the refusal")

    run = Run(build, exe, folder)
    check(run.korvel.close(unsaved=None) == 0, "nothing unsaved, and the close did not go through")


def ink_extent(pointer):
    """The opaque pixels along the pointer's hot spot's row, end to end."""
    width, _, _, hot_y, rows = pointer
    opaque = [x for x in range(width) if rows[hot_y][x] >> 24]
    return opaque[-1] - opaque[0] + 1 if opaque else 0


def doodle_pointer(build, exe, folder):
    run = Run(build, exe, folder)
    try:
        run.korvel.move_mouse(100, 300)
        run.korvel.move_mouse(101, 300)
        time.sleep(0.3)
        arrow = run.korvel.pointer()
        run.korvel.menu(*kd.DOODLE_KEYS)
        seen = {}
        for name, keys in (("thin", None), ("thick", [*kd.PEN_SIZE_KEYS, "Down", "Down", "Return"])):
            if keys:
                run.korvel.menu(*keys)
            run.korvel.move_mouse(100, 300)
            run.korvel.move_mouse(101, 301)
            time.sleep(0.3)
            seen[name] = run.korvel.pointer()
        run.korvel.menu(*kd.DOODLE_KEYS)
        run.korvel.move_mouse(102, 300)
        run.korvel.move_mouse(100, 300)
        time.sleep(0.3)
        back = run.korvel.pointer()
        note(f"pointer: arrow {arrow[:4]}, thin pen {ink_extent(seen['thin'])} pixels across, thick "
             f"{ink_extent(seen['thick'])}, doodle off {back[:4]}")
        check(ink_extent(seen["thin"]) == 13 and seen["thin"] != arrow, "the thin pen's pointer is not the cross")
        check(ink_extent(seen["thick"]) == 7, "the thick pen's pointer is not a ring of 4 pixels")
        check(back == arrow, "with doodle off the pointer is not the arrow again")
        run.korvel.close()
    finally:
        run.korvel.kill()


def main():
    if len(sys.argv) != 4:
        sys.exit("usage: toy_commands_e2e_test.py BUILD KORVEL_EXE REMOTE")
    build, exe, remote_exe = sys.argv[1:]
    with kd.profile_aside(build), tempfile.TemporaryDirectory() as folder:
        script = pathlib.Path(folder) / "init.txt"
        remote = kd.Remote(build, remote_exe)
        try:
            run = Run(build, exe, folder)
            try:
                start = undo_strokes(run, script)
                check(run.korvel.close(unsaved=None) == 0, "closing after the saves did not go through")
            finally:
                run.korvel.kill()
            run = Run(build, exe, folder)
            try:
                got = run.walls()
                check(got == start, f"the next start shows the saved stroke and its undoing as {differ(got, start)}")
                pause(run)
                fresh_hourglass(run, remote, start)
                run.korvel.close()
            finally:
                run.korvel.kill()
            close_answers(build, exe, remote, folder, script)
            doodle_pointer(build, exe, folder)
        finally:
            remote.end()
    failures.end()


if __name__ == "__main__":
    main()
