"""The real korvel.exe answers while a long scene script loads.

    korvel_long_script_e2e_test.py BUILD EXE SIM REMOTE

SIM is korvel-sim.exe, which times the same script's load with no window;
REMOTE is window_remote.exe, which moves the window from the Windows side
(the display has no window manager) and answers once the move has returned,
that is once Korvel has handled it. The script is the 10,000 wide-pen
ellipses that once kept the window black and deaf for most of a minute,
repeated until its load takes some seconds, however fast they are drawn.

1. A second after the window shows, while the script still loads, the window
   shows the scene drawn so far (the reservoir's grains and walls), not a
   blank picture.
2. A move is done at once, not after the load.
3. Alt+F4 ends the program at once, with exit code 0, long before the load
   could have ended, and korvel.ini holds the place the window was moved to.
"""

import pathlib
import signal
import subprocess
import sys
import tempfile
import time

import korvel_driver as kd

# The wide ellipses that once took 47 s to load, as many times over as it
# takes for a load of some seconds.
BLOCK = b"PENWIDTH 3\r\n" + b"ELLIPSE 10 10 320 390 1\r\n" * 10000
LONG_LOAD_S = 10.0
MOVE_TO = (180, 130)

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
    return condition


def load_time(build, sim, folder):
    """Seconds that korvel-sim takes to build the world with the script, no
    frames run: the load's own length, less a window's paints."""
    began = time.monotonic()
    sim_run = kd.Korvel(build, sim, args=["--script", "init.txt", "--frames", "1"], cwd=folder, timeout=170,
                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    code = sim_run.wait(timeout=175)
    check(code == 0, f"korvel-sim ended with {code} on the script")
    return time.monotonic() - began


def main():
    build, exe, sim, remote_exe = (str(pathlib.Path(a).resolve()) for a in sys.argv[1:5])
    signal.signal(signal.SIGTERM, lambda *_: sys.exit("terminated"))
    profile = kd.prefix_of(build) / "drive_c" / "windows" / "korvel.ini"
    kept = profile.read_bytes() if profile.is_file() else None
    if kept is not None:
        profile.unlink()
    with tempfile.TemporaryDirectory() as folder:
        script = pathlib.Path(folder) / "init.txt"
        blocks = 1
        script.write_bytes(BLOCK)
        load = load_time(build, sim, folder)
        # The time to start a program is part of the load measured: grown
        # by the ratio, the load may still fall short, and grows again.
        for _ in range(3):
            if load >= LONG_LOAD_S:
                break
            blocks = min(100, int(blocks * 1.2 * LONG_LOAD_S / max(load, 0.1)) + 1)
            script.write_bytes(BLOCK * blocks)
            load = load_time(build, sim, folder)
        print(f"{blocks} x 10,000 wide ellipses", flush=True)
        print(f"the script loads in {load:.1f} s with no window", flush=True)
        if not check(load > LONG_LOAD_S / 2,
                     f"the script loads in {load:.1f} s, too fast to show a window answering"):
            return kd.report(failures)
        korvel = kd.Korvel(build, exe, cwd=folder, timeout=170)
        remote = None
        try:
            korvel.find_window()
            began = time.monotonic()
            time.sleep(1.0)
            image = korvel.capture()
            walls = image.count({kd.WALL}, range(image.width), range(image.height))
            grains = image.count(set(kd.GRAINS), range(image.width), range(image.height))
            check(walls > 1000 and grains > 10000,
                  f"while the script loads the window shows {walls} wall and {grains} grain pixels")
            remote = kd.Remote(build, remote_exe, answer_s=90)
            check(remote.ask("find")[1] != "none", "window_remote found no Korvel window")
            asked = time.monotonic()
            answer = [int(n) for n in remote.ask(f"move {MOVE_TO[0]} {MOVE_TO[1]}")[1:3]]
            moved = time.monotonic() - asked
            print(f"the move took {moved:.2f} s", flush=True)
            check(tuple(answer) == MOVE_TO, f"the move put the window at {answer}")
            remote.end()
            remote = None
            closing = time.monotonic()
            code = korvel.close(timeout=60)
            ended = time.monotonic()
            print(f"closed after {closing - began:.1f} s of the load; the program ended in "
                  f"{ended - closing:.2f} s", flush=True)
            check(code == 0, f"exit code {code} after Alt+F4")
            check(ended - began < load / 2,
                  f"the program ended {ended - began:.1f} s into a load of {load:.1f} s: not at once")
            check(moved < load / 4, f"the move took {moved:.1f} s of a load of {load:.1f} s")
            saved = kd.read_profile(profile) if profile.is_file() else None
            check(saved == MOVE_TO, f"korvel.ini holds {saved}, not {MOVE_TO}")
        finally:
            if remote is not None:
                remote.end()
            korvel.kill()
            if kept is not None:
                profile.write_bytes(kept)
            elif profile.is_file():
                profile.unlink()
    return kd.report(failures)


if __name__ == "__main__":
    sys.exit(main())
