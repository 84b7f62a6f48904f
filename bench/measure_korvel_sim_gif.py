#!/usr/bin/env python3
"""korvel-sim's --gif measured: time a picture, bytes and peak memory, with
several builds side by side in one run.

    measure_korvel_sim_gif.py BUILD EXE [EXE...] [--case FRAMES:EVERY]... [--rounds N]

BUILD is the build tree whose Wine environment runs the programs; it must be
up (tools/wine-env up BUILD). For each case (default: 600 frames every 4th,
and 500 and 4000 frames every 2nd, 151, 251 and 2001 pictures) each EXE runs
in turn, ROUNDS times (default 1), in a scratch folder, with seed 3 and no
script: first the frames alone, then the same frames with --gif. A picture's
time is the difference of the two runs' seconds over the pictures; the peak
memory is the largest resident set of the run's processes (the Wine process
of korvel-sim.exe, from the kernel's accounts of its ended children), which
is what Windows' peak working set is under Wine; beside it the frames'
alone, so that the animation's share shows.
"""

import argparse
import os
import pathlib
import subprocess
import tempfile
import time

TOOLS = pathlib.Path(__file__).resolve().parents[1] / "tools"


def measured(build, exe, folder, args):
    """(seconds, peak resident set in MB, exit code) of one run."""
    began = time.monotonic()
    process = subprocess.Popen([str(TOOLS / "wine-run"), str(build), str(exe), *args], cwd=folder,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    # wait4 rather than wait: its accounts hold the largest resident set of
    # the run's processes, Wine's among them, up to their very end.
    _, status, usage = os.wait4(process.pid, 0)
    process.returncode = os.waitstatus_to_exitcode(status)
    return time.monotonic() - began, usage.ru_maxrss / 1024, process.returncode


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build", type=lambda path: pathlib.Path(path).resolve())
    parser.add_argument("exes", nargs="+", type=lambda path: pathlib.Path(path).resolve())
    parser.add_argument("--case", action="append", help="FRAMES:EVERY")
    parser.add_argument("--rounds", type=int, default=1)
    args = parser.parse_args()
    cases = [tuple(int(n) for n in case.split(":")) for case in args.case or ["600:4", "500:2", "4000:2"]]
    print(f"{'exe':<48} {'frames':>6} {'every':>5} {'pictures':>8} {'run s':>8} {'frames s':>8} "
          f"{'ms/picture':>10} {'bytes':>10} {'peak MB':>8} {'frames MB':>9}")
    for frames, every in cases:
        pictures = (frames // every) + 1
        for _ in range(args.rounds):
            for exe in args.exes:
                with tempfile.TemporaryDirectory() as folder:
                    common = ["--seed", "3", "--frames", str(frames)]
                    plain, plain_peak, plain_code = measured(args.build, exe, folder, common)
                    run, peak, code = measured(args.build, exe, folder, [*common, "--every", str(every),
                                                                         "--gif", "run.gif"])
                    path = pathlib.Path(folder) / "run.gif"
                    size = path.stat().st_size if path.is_file() else 0
                    failed = "" if code == plain_code == 0 else f"  exit codes {plain_code}, {code}"
                    print(f"{str(exe)[-48:]:<48} {frames:>6} {every:>5} {pictures:>8} {run:>8.2f} {plain:>8.2f} "
                          f"{(run - plain) / pictures * 1000:>10.2f} {size:>10} {peak:>8.1f} {plain_peak:>9.1f}"
                          f"{failed}", flush=True)


if __name__ == "__main__":
    main()
