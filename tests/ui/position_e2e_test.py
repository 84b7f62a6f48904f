#!/usr/bin/env python3
"""position_e2e_test.py BUILD KORVEL_EXE WINDOW_REMOTE_EXE: the real korvel.exe
reopens where it was closed, wherever the position had to be kept and
wherever the window was.

1. The prefix's C:\\windows\\korvel.ini is made a folder, so that the profile
   write fails there as it does for a standard user's 64-bit program on
   Windows. The program starts, window_remote.exe moves its window (the
   display has no window manager), Alt+F4 closes it:
   %LOCALAPPDATA%\\Korvel\\korvel.ini must hold the position, the folder in
   the Windows directory must be left as it was, and a second start must
   open the window there.
2. With the Windows folder's file writable again, the window is closed
   partly left of the screen, as every window on a monitor left of the
   primary is: the file holds the negative x, and the next start opens the
   window there, not at the default place.

The build tree's Wine environment must be up. The prefix is shared with the
other tests, so both files are put back as they were, whatever happens.
"""
import pathlib
import re
import shutil
import subprocess
import sys

import korvel_driver as kd

# Where the window is moved: its outer top-left corner, on the one monitor.
TARGET = (236, 172)
# Partly left of the screen, its title bar still in reach.
LEFT_OF_SCREEN = (-40, 150)


def fail(message):
    print("position_e2e: FAIL:", message, flush=True)
    sys.exit(1)


def note(message):
    print("position_e2e:", message, flush=True)


def read_position(path):
    text = path.read_text(encoding="ascii")
    section = re.search(r"^\[Window\]\s*$(.*?)(?=^\[|\Z)", text, re.M | re.S)
    values = dict(re.findall(r"^(\w+)=(.*?)\s*$", section.group(1), re.M)) if section else {}
    if not all(re.fullmatch(r"-?[0-9]+", values.get(key, "")) for key in ("x", "y")):
        fail(f"{path} holds no position:\n{text}")
    return int(values["x"]), int(values["y"])


def run(build, exe, remote_exe, move_to=None):
    """Starts the program, moves its window if asked, closes it; returns
    where the window was at the start and at the close, outer corners."""
    program = kd.Korvel(build, exe, timeout=100)
    remote = None
    try:
        program.find_window()
        remote = kd.Remote(build, remote_exe)
        found = remote.ask("find")
        if found[1] == "none":
            fail("window_remote found no Korvel window")
        started = tuple(int(n) for n in remote.ask("where")[1:3])
        closed = started
        if move_to is not None:
            answer = [int(n) for n in remote.ask(f"move {move_to[0]} {move_to[1]}")[1:]]
            closed = tuple(answer[:2])
            if closed != move_to or program.geometry()[:2] != tuple(answer[2:]):
                fail(f"the move to {move_to} put the window at {answer} (X: {program.geometry()[:2]})")
        remote.end()
        remote = None
        code = program.close()
        if code != 0:
            fail(f"the program ended with code {code}")
        return started, closed
    finally:
        if remote is not None:
            remote.end()
        program.kill()


def main():
    if len(sys.argv) != 4:
        sys.exit("usage: position_e2e_test.py BUILD KORVEL_EXE WINDOW_REMOTE_EXE")
    build, exe, remote_exe = (str(pathlib.Path(a).resolve()) for a in sys.argv[1:4])
    windows_ini = kd.prefix_of(build) / "drive_c" / "windows" / "korvel.ini"
    local_dir = kd.local_app_data(build) / "Korvel"
    local_ini = local_dir / "korvel.ini"
    note(f"the user's file: {local_ini}")

    kept_windows = windows_ini.read_bytes() if windows_ini.is_file() else None
    kept_local = local_ini.read_bytes() if local_ini.is_file() else None
    had_local_dir = local_dir.is_dir()
    try:
        if windows_ini.is_file():
            windows_ini.unlink()
        if local_ini.exists():
            local_ini.unlink()
        windows_ini.mkdir()

        started, closed = run(build, exe, remote_exe, move_to=TARGET)
        note(f"first start at {started}, closed at {closed}")
        if started == TARGET:
            fail(f"the window started at {TARGET} already, so the move proves nothing")
        if not windows_ini.is_dir() or any(windows_ini.iterdir()):
            fail("the folder in the Windows directory's korvel.ini place was changed")
        if not local_ini.is_file():
            fail(f"no {local_ini} after the close")
        saved = read_position(local_ini)
        note(f"the user's korvel.ini: x={saved[0]} y={saved[1]}")
        if saved != TARGET:
            fail(f"the user's korvel.ini holds {saved}, not {TARGET}")

        reopened, _ = run(build, exe, remote_exe)
        note(f"second start at {reopened}")
        if reopened != TARGET:
            fail(f"the window reopened at {reopened}, not at {TARGET}")

        windows_ini.rmdir()
        run(build, exe, remote_exe, move_to=LEFT_OF_SCREEN)
        saved = read_position(windows_ini)
        note(f"closed left of the screen; korvel.ini: x={saved[0]} y={saved[1]}")
        if saved != LEFT_OF_SCREEN:
            fail(f"korvel.ini holds {saved}, not {LEFT_OF_SCREEN}")
        if local_ini.exists() and "[Window]" in local_ini.read_text(encoding="ascii"):
            fail("the user's korvel.ini still holds a position that the Windows folder's now keeps")
        reopened, _ = run(build, exe, remote_exe)
        note(f"started again at {reopened}")
        if reopened != LEFT_OF_SCREEN:
            fail(f"the window reopened at {reopened}, not at {LEFT_OF_SCREEN}")
    finally:
        if windows_ini.is_dir():
            shutil.rmtree(windows_ini)
        elif windows_ini.exists():
            windows_ini.unlink()
        if kept_windows is not None:
            windows_ini.write_bytes(kept_windows)
        if local_ini.exists():
            local_ini.unlink()
        if kept_local is not None:
            local_ini.write_bytes(kept_local)
        elif not had_local_dir and local_dir.is_dir():
            local_dir.rmdir()
    note("passed")


if __name__ == "__main__":
    main()
