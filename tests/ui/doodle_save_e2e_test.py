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
  3. init.txt read-only: the save tells it in a message box in Japanese, as
     the menu is, naming the file and the cause (read through REMOTE,
     window_remote.exe), and the file keeps every byte.
  4. init.txt a symbolic link: the file it leads to gets the lines and keeps
     its attributes (hidden, which Wine keeps in an extended attribute); the
     link stays a link.
  5. A folder whose init.txt path has 260 characters or more, init.txt
     read-only there: the box names the file, shortened in its middle.
  6. A folder that takes no new file (a read-only tmpfs, where root may
     mount one), no init.txt yet: the box says so.
"""
import os
import pathlib
import stat
import subprocess
import sys
import tempfile
import time

import korvel_driver as kd
import surface_probe as sp

GATE_ROW = 59

failures = kd.Failures("doodle_save_e2e")
check = failures.check


def walls(cells):
    """The wall cells as (x, y), the gate's row left out."""
    return {(i % sp.WIDTH, i // sp.WIDTH) for i, cell in enumerate(cells)
            if cell == sp.CELL_WALL and i // sp.WIDTH != GATE_ROW}


class Run:
    def __init__(self, build, exe, folder):
        self.korvel, self.process = sp.start_located(build, exe, cwd=folder, timeout=150)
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


def refusal_box(build, remote_exe, run):
    """Draws, saves through the menu and returns the message box's text
    (None when none came), dismissed."""
    draw(run.korvel, [(1, [(100, 300), (200, 310)])])
    remote = kd.Remote(build, remote_exe)
    box = None
    try:
        remote.ask("find")
        run.korvel.menu_into_window(*kd.SAVE_DOODLE_KEYS)
        end = time.monotonic() + 10
        while time.monotonic() < end:
            words = remote.ask("box")
            if words != ["box", "none"]:
                box = " ".join(words[1:])
                break
            time.sleep(0.2)
        print(f"doodle_save_e2e: the message box says: {box}", flush=True)
        if check(box is not None, "no message box after a refused save"):
            remote.ask("dismiss")
    finally:
        remote.end()
    return box


def refused(build, remote_exe, folder, run):
    script = pathlib.Path(folder) / "init.txt"
    old = script.read_bytes()
    os.chmod(script, stat.S_IRUSR | stat.S_IRGRP | stat.S_IROTH)  # read-only, as Windows sees it
    try:
        box = refusal_box(build, remote_exe, run)
    finally:
        os.chmod(script, stat.S_IRUSR | stat.S_IWUSR)
    if box is not None:
        check(box.startswith("落書きを保存できませんでした。 | Z:\\") and "\\init.txt | " in box
              and "ファイルは読み取り専用です。" in box and "ファイルは元のままです。" in box,
              "the box names neither the file nor the reason in the menu's language")
    check(script.read_bytes() == old, "the refused save changed init.txt")
    check(sorted(os.listdir(folder)) == ["init.txt"], f"files left beside init.txt: {os.listdir(folder)}")


def through_a_link(build, exe, folder):
    folder = pathlib.Path(folder)
    (folder / "mine").mkdir()
    real = folder / "mine" / "walls.txt"
    old = b"; my own walls\r\n"
    real.write_bytes(old)
    os.symlink("mine/walls.txt", folder / "init.txt")
    try:
        os.setxattr(real, "user.DOSATTRIB", b"0x2")
        hidden = True
    except OSError as error:
        print(f"doodle_save_e2e: no extended attributes here, the hidden file is skipped: {error}", flush=True)
        hidden = False
    run = Run(build, exe, folder)
    try:
        run.korvel.menu(*kd.DOODLE_KEYS)
        draw(run.korvel, SECOND)
        after = save(run.korvel, real, old)
        check(after.startswith(old) and b"FILLBOX" in after, "the file the link leads to did not get the lines")
        check((folder / "init.txt").is_symlink() and os.readlink(folder / "init.txt") == "mine/walls.txt",
              "init.txt is no longer the link it was")
        check(sorted(p.name for p in folder.rglob("*")) == ["init.txt", "mine", "walls.txt"],
              f"files left: {sorted(p.name for p in folder.rglob('*'))}")
        if hidden:
            attributes = os.getxattr(real, "user.DOSATTRIB").decode()
            check(int(attributes, 16) & 2, f"the file is no longer hidden: {attributes}")
        run.close()
    finally:
        run.korvel.kill()


def in_a_long_folder(build, exe, remote_exe, folder):
    # A folder Wine still starts a program in (it falls back to C:\\windows
    # for one of 260 characters or more), whose init.txt has more.
    deep = pathlib.Path(folder)
    while len("Z:" + str(deep / ("d" * 60))) < 252:
        deep = deep / ("d" * 60)
    deep = deep / ("d" * (251 - len("Z:" + str(deep))))
    deep.mkdir(parents=True)
    check(len("Z:" + str(deep / "init.txt")) >= 260, "the folder is too short for the case")
    script = deep / "init.txt"
    script.write_bytes(b"; mine\r\n")
    os.chmod(script, stat.S_IRUSR | stat.S_IRGRP | stat.S_IROTH)
    run = Run(build, exe, deep)
    try:
        run.korvel.menu(*kd.DOODLE_KEYS)
        box = refusal_box(build, remote_exe, run)
        if box is not None:
            path = box.split(" | ")[1]
            windows = "Z:" + str(script).replace("/", "\\")
            check(len(path) == 120 and "\u2026" in path and windows.startswith(path.split("\u2026")[0])
                  and windows.endswith(path.split("\u2026")[1]) and path.endswith("\\init.txt"),
                  f"the box does not name {windows}, shortened: {path!r}")
            check("ファイルは読み取り専用です。" in box, "the box does not say that init.txt is read-only")
        run.close()
    finally:
        run.korvel.kill()
        os.chmod(script, stat.S_IRUSR | stat.S_IWUSR)


def in_a_closed_folder(build, exe, remote_exe, folder):
    closed = pathlib.Path(folder) / "closed"
    closed.mkdir()
    mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", "ro,size=64k", "tmpfs", str(closed)], capture_output=True)
    if mounted.returncode != 0:
        print("doodle_save_e2e: the folder that takes no file is skipped, no tmpfs could be mounted: "
              + mounted.stderr.decode(errors="replace").strip(), flush=True)
        return
    try:
        run = Run(build, exe, closed)
        try:
            run.korvel.menu(*kd.DOODLE_KEYS)
            box = refusal_box(build, remote_exe, run)
            if box is not None:
                check("\\closed\\init.txt | " in box and "保存先のフォルダーに新しいファイルを作れません。" in box,
                      "the box does not say that the folder takes no new file")
            run.close()
        finally:
            run.korvel.kill()
    finally:
        if subprocess.run(["umount", str(closed)]).returncode != 0:
            subprocess.run(["umount", "-l", str(closed)])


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
            refused(build, remote_exe, folder, run)
            run.close()
        finally:
            run.korvel.kill()
    for case in (lambda folder: through_a_link(build, exe, folder),
                 lambda folder: in_a_long_folder(build, exe, remote_exe, folder),
                 lambda folder: in_a_closed_folder(build, exe, remote_exe, folder)):
        with tempfile.TemporaryDirectory() as folder:
            case(folder)
    failures.end()


if __name__ == "__main__":
    main()
