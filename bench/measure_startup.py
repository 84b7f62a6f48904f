#!/usr/bin/env python3
"""Seconds from the start of korvel.exe to its first frame, for a scene
script, with several builds side by side in one run.

    measure_startup.py BUILD SCRIPT EXE [EXE...] [--rounds N]

BUILD is the build tree whose Wine environment (prefix and display) runs the
programs; it must be up (tools/wine-env up BUILD). Each EXE starts in turn,
ROUNDS times (default 3), in a folder whose init.txt is SCRIPT. The first
frame is the first change of the gate clock, GateClock, read out of the
process's memory through the program's own symbol table (so the builds must
keep their symbols, as RelWithDebInfo and Debug do). Also shown: when the
window showed, and how long a move of the window from another process took
to be done right after that (window_remote.exe of BUILD), which is how long a
user's input waits while the script loads.
"""

import argparse
import pathlib
import shutil
import statistics
import subprocess
import tempfile
import time

import support_path  # noqa: F401 (before the driver, whose folder it puts on the path)
import korvel_driver as kd
import surface_probe as sp


def one_start(build, exe, folder, remote_exe):
    began = time.monotonic()
    korvel = kd.Korvel(build, exe, cwd=folder, timeout=300)
    remote = None
    try:
        korvel.find_window(timeout=120)
        shown = time.monotonic() - began
        pid = sp.wine_process(korvel.process.pid, pathlib.Path(exe).name)
        base, symbols = sp.pe_symbols(exe, ["GateClock"])
        address = symbols["GateClock"] + sp.image_base(pid, exe) - base
        moved = None
        if remote_exe:
            remote = subprocess.Popen([str(kd.TOOLS / "wine-env"), "exec", build, "timeout", "300", "wine",
                                       remote_exe], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True,
                                      env=korvel.env)
            remote.stdout.readline()
            remote.stdin.write("find\n")
            remote.stdin.flush()
            remote.stdout.readline()
            asked = time.monotonic()
            remote.stdin.write("move 40 40\n")
            remote.stdin.flush()
            remote.stdout.readline()
            moved = time.monotonic() - asked
        with open(f"/proc/{pid}/mem", "rb", buffering=0) as mem:
            def clock():
                mem.seek(address)
                return mem.read(4)
            first = clock()
            while clock() == first:
                time.sleep(0.005)
        return shown, time.monotonic() - began, moved
    finally:
        if remote is not None:
            remote.stdin.close()
            remote.wait(timeout=10)
        korvel.kill()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("script")
    parser.add_argument("exes", nargs="+")
    parser.add_argument("--rounds", type=int, default=3)
    options = parser.parse_args()
    build = str(pathlib.Path(options.build).resolve())
    remote = pathlib.Path(build) / "tests" / "app" / "window_remote.exe"
    remote_exe = str(remote) if remote.is_file() else None
    results = {exe: [] for exe in options.exes}
    with tempfile.TemporaryDirectory() as folder:
        shutil.copy(options.script, pathlib.Path(folder) / "init.txt")
        for _ in range(options.rounds):
            for exe in options.exes:
                results[exe].append(one_start(build, str(pathlib.Path(exe).resolve()), folder, remote_exe))
                print(exe, "shown %.2f s, first frame %.2f s, a move waited %s" % (
                    results[exe][-1][0], results[exe][-1][1],
                    "-" if results[exe][-1][2] is None else "%.2f s" % results[exe][-1][2]), flush=True)
    print()
    print("| program | window shown | first frame | a move waited |")
    print("|---|---|---|---|")
    for exe, runs in results.items():
        moves = [m for _, _, m in runs if m is not None]
        move = f"{statistics.median(moves):.2f} s" if moves else "-"
        print(f"| {exe} | {statistics.median(s for s, _, _ in runs):.2f} s | "
              f"{statistics.median(f for _, f, _ in runs):.2f} s | {move} |")


if __name__ == "__main__":
    main()
