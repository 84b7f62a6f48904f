#!/usr/bin/env python3
"""Measures the running program under Wine on this machine.

    bench/measure_korvel.py [BUILD] [SECONDS] [ROUNDS] [--saver WIDTHxHEIGHT]...
                            (default build/win32, 20 s, 5 rounds, no saver)

1. CPU use of korvel.exe while the animation runs, and paused (the space
   bar pressed once start-up has settled: the window idle, still pumping,
   presenting and waiting), beside the least animation of the same picture
   (bench/least_animation.exe: one window, one 8-bit DIB section copied to it
   every 30 ms, asleep between frames). The three run in turn, korvel.exe,
   korvel.exe paused, then least_animation.exe, for ROUNDS rounds of SECONDS
   each, so that a change in the machine's load weighs on all alike. Each run
   counts the processor time of the program's processes and of the prefix's
   wineserver, as a share of one processor (from /proc/PID/stat); the prefix's
   other Wine processes (services, explorer, ...), as one figure, and the
   display's Xvfb are shown apart, with what they use when no program runs.
   Prints every round, the median of each program, the ratio of each median
   to the least animation's and the median Xvfb share beside each.
2. Start-up: from launching the program to the first capture of the window
   that shows the full scene, in every run.
3. Frame timing: korvel_frame_timing.exe runs start-up and the frame loop in a
   real window and records every Present: mean, median and 99th percentile
   period, and the time from launch and from process creation to the first
   present.
4. With --saver WIDTHxHEIGHT (repeatable): the screensaver, korvel.scr /s,
   over the whole screen of a display of that size, magnified by the largest
   whole factor, beside the least animation on the same display, in turns as
   in 1, with the same figures, the ratio saver / least animation. The build
   tree's own Xvfb serves its own size (1280x1024); any other size gets a
   second Xvfb for the time of its rounds, and the prefix's wineserver is
   restarted on it, since one wineserver gives every program the screen size
   of the display it first served. The first saver run on each display checks
   that its window is the whole screen and that a capture shows the scene
   where the factor puts it, and keeps that capture as
   BUILD/bench/korvel-scr-WIDTHxHEIGHT.png. The saver is ended by a key.

Brings the build tree's Wine environment up if needed; leaves it running, its
wineserver on its own display.
"""
import argparse
import collections
import os
import pathlib
import re
import statistics
import subprocess
import time

import support_path  # noqa: F401 (before the driver, whose folder it puts on the path)
import korvel_driver as kd
from second_display import Display, Server, start_xvfb

ROOT = pathlib.Path(__file__).resolve().parents[1]

TICKS = os.sysconf("SC_CLK_TCK")
WINE_ENV = str(ROOT / "tools" / "wine-env")


def cpu_ticks(pids):
    """pid -> utime + stime, of those of pids that are still running."""
    ticks = {}
    for pid in pids:
        try:
            fields = pathlib.Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()
        except OSError:
            continue
        ticks[pid] = int(fields[11]) + int(fields[12])
    return ticks


def ticks_used(before, after):
    # A process that ended meanwhile is left out: its last figure is gone.
    return sum(after[pid] - before[pid] for pid in before.keys() & after.keys())


def processes():
    """pid -> (parent pid, command name)."""
    table = {}
    for entry in pathlib.Path("/proc").iterdir():
        if entry.name.isdigit():
            try:
                text = (entry / "stat").read_text()
            except OSError:
                continue
            name = text[text.index("(") + 1:text.rindex(")")]
            table[int(entry.name)] = (int(text.rsplit(")", 1)[1].split()[1]), name)
    return table


def descendants(root):
    table = processes()
    found = {root}
    grew = True
    while grew:
        grew = False
        for pid, (parent, _) in table.items():
            if parent in found and pid not in found:
                found.add(pid)
                grew = True
    return found


def prefix_processes(prefix):
    """The wineserver of this prefix and every process that runs in it."""
    st = os.stat(prefix)
    server_dir = f"server-{st.st_dev:x}-{st.st_ino:x}"
    server, others = set(), set()
    for pid, (_, name) in processes().items():
        try:
            cwd = os.readlink(f"/proc/{pid}/cwd")
        except OSError:
            cwd = ""
        if name.startswith("wineserver") and cwd.endswith(server_dir):
            server.add(pid)
            continue
        try:
            environ = pathlib.Path(f"/proc/{pid}/environ").read_bytes().split(b"\0")
        except OSError:
            continue
        if f"WINEPREFIX={prefix}".encode() in environ:
            others.add(pid)
    return server, others


def xvfb_of(build):
    """The pid of the build tree's own Xvfb, as tools/wine-env keeps it."""
    return int(pathlib.Path(build, "wine", "xvfb.pid").read_text())


def baseline(build, seconds):
    """What the prefix's own processes and the Xvfb use with no program running."""
    prefix = str(pathlib.Path(build, "wine", "prefix").resolve())
    server, others = prefix_processes(prefix)
    xvfb = {xvfb_of(build)}
    groups = {"prefix": (server | others) - xvfb, "xvfb": xvfb}
    before = {name: cpu_ticks(pids) for name, pids in groups.items()}
    time.sleep(seconds)
    return {name: ticks_used(before[name], cpu_ticks(pids)) / TICKS / seconds for name, pids in groups.items()}


# keys: pressed in the program's window once start-up has settled.
Program = collections.namedtuple("Program", "name label exe window args full_screen keys", defaults=((),))
KORVEL = Program("korvel.exe", "korvel.exe", "korvel.exe", "^Korvel$", (), False)
# Paused with the space bar: the window idle, pumping, presenting and waiting.
KORVEL_PAUSED = Program("korvel.exe paused", "korvel.exe paused", "korvel.exe", "^Korvel$", (), False, ("space",))
LEAST = Program("least_animation", "least animation", "bench/least_animation.exe", "^Korvel least animation$",
                (), False)
SAVER = Program("korvel.scr", "korvel.scr", "korvel.scr", "^Korvel$", ("/s",), True)


def view_of(program, display):
    """(x, y, factor): where the Surface's cell 0,0 shows and how many pixels a
    cell's side takes. The saver magnifies it by the largest whole factor,
    centred on the screen."""
    if not program.full_screen:
        return 0, 0, 1
    width, height = display.size
    factor = min(width // kd.CLIENT_WIDTH, height // kd.CLIENT_HEIGHT)
    return (width - kd.CLIENT_WIDTH * factor) // 2, (height - kd.CLIENT_HEIGHT * factor) // 2, factor


def shows_scene(image, view):
    x, y, factor = view

    def cell(cx, cy):
        return image.pixel(x + cx * factor, y + cy * factor)

    return cell(0, 0) == kd.WALL and cell(335, 401) == kd.WALL and cell(150, 30) in kd.GRAINS


def save_png(image, png):
    subprocess.run(["convert", "-size", f"{image.width}x{image.height}", "-depth", "8", "rgb:-", str(png)],
                   input=image.data, check=True, timeout=60)


def check_full_screen(run, display, image, view, png):
    """The saver's X window is the whole screen and the capture shows the
    scene where the whole factor puts it, black around it; saves the capture.
    Anything else would make its figures those of some other picture."""
    geometry = run.geometry()
    width, height = display.size
    x, y, factor = view
    if geometry != (0, 0, width, height):
        raise SystemExit(f"korvel.scr's window on {display.name} is {geometry[2]}x{geometry[3]} at "
                         f"{geometry[0]},{geometry[1]}, not the screen {width}x{height}")
    black = (x == 0 and y == 0) or image.pixel(0, 0) == image.pixel(width - 1, height - 1) == kd.EMPTY
    if (image.width, image.height) != (width, height) or not black:
        raise SystemExit(f"the capture of korvel.scr on {display.name} does not show the scene alone")
    save_png(image, png)
    return (f"korvel.scr's window: {width}x{height} at 0,0, the whole screen; a capture shows the scene "
            f"at factor {factor} from {x},{y}, black around it: {png}")


def measure_cpu(build, program, display, seconds, png=None):
    """One run of a program: its CPU shares over seconds (program, wineserver,
    the prefix's other processes together, the display's Xvfb), the start-up
    time, the exit code; with png, the check of a full-screen window."""
    run = kd.Korvel(build, build / program.exe, program.args, timeout=seconds + 90, display=display.name)
    launched = run.started
    view = view_of(program, display)
    looked = None
    try:
        run.find_window(program.window)
        # The start-up time: until a capture shows the whole scene.
        shown = None
        while shown is None and time.monotonic() - launched < 30:
            try:
                image = run.capture()
                if shows_scene(image, view):
                    shown = time.monotonic() - launched
            except (subprocess.CalledProcessError, ValueError, IndexError):
                pass
        if png is not None:
            if shown is None:
                raise SystemExit(f"no capture of korvel.scr on {display.name} showed the scene within 30 s")
            looked = check_full_screen(run, display, image, view, png)
        time.sleep(3)  # let start-up settle
        if program.keys:
            run.focus()
            run.keys(*program.keys)
            time.sleep(1)
        program_pids = descendants(run.process.pid)
        prefix = str(pathlib.Path(build, "wine", "prefix").resolve())
        server, others = prefix_processes(prefix)
        # Xvfb would otherwise count among the others: tools/wine-env starts it
        # with the prefix in its environment.
        xvfb = {display.xvfb}
        groups = {"program": program_pids, "wineserver": server, "others": others - program_pids - xvfb,
                  "xvfb": xvfb}
        before = {name: cpu_ticks(pids) for name, pids in groups.items()}
        t0 = time.monotonic()
        time.sleep(seconds)
        elapsed = time.monotonic() - t0
        after = {name: cpu_ticks(pids) for name, pids in groups.items()}
        if program.full_screen:
            # Any key ends the saver; the pointer stays where it was.
            run.x("xdotool", "key", "space")
            code = run.wait()
        else:
            code = run.close()
    finally:
        run.kill()
    shares = {name: ticks_used(before[name], after[name]) / TICKS / elapsed for name in groups}
    shares["total"] = shares["program"] + shares["wineserver"]
    return shares, shown, code, looked


def measure_turns(build, display, programs, seconds, rounds, png=None):
    """ROUNDS rounds of each program in turn on display, a row each; returns
    per program the totals, the Xvfb shares and the start-up times, and what
    the check of the full-screen window saw."""
    print(f"  {'round':5s} {'run':18s} {'program':>8s} {'server':>8s} {'total':>8s} {'others':>8s} "
          f"{'xvfb':>8s} {'start':>8s} {'exit':>4s}")
    figures = {p.name: {"total": [], "xvfb": [], "start": []} for p in programs}
    looked = None
    for r in range(1, rounds + 1):
        for program in programs:
            look = png if program.full_screen and r == 1 else None
            shares, shown, code, seen = measure_cpu(build, program, display, seconds, look)
            looked = seen or looked
            figures[program.name]["total"].append(shares["total"])
            figures[program.name]["xvfb"].append(shares["xvfb"])
            if shown is not None:
                figures[program.name]["start"].append(shown)
            start = f"{shown * 1000:6.0f} ms" if shown is not None else "    none"
            print(f"  {r:5d} {program.name:18s} {shares['program'] * 100:6.2f} % "
                  f"{shares['wineserver'] * 100:6.2f} % {shares['total'] * 100:6.2f} % "
                  f"{shares['others'] * 100:6.2f} % {shares['xvfb'] * 100:6.2f} % {start} {code:4d}", flush=True)
    return figures, looked


def print_medians(programs, figures, rounds, where=""):
    """The median of each program, and the ratio of each to the last, the
    least animation."""
    least = programs[-1]
    medians = {p.name: statistics.median(figures[p.name]["total"]) for p in programs}
    print(f"median over {rounds} rounds{where}: " + ", ".join(f"{p.label} {medians[p.name] * 100:.2f} %"
                                                             for p in programs))
    for p in programs[:-1]:
        print(f"ratio {p.label} / {least.label}: {medians[p.name] / medians[least.name]:.2f}")
    print("median Xvfb beside them: " + ", ".join(
        f"{p.label} {statistics.median(figures[p.name]['xvfb']) * 100:.2f} %" for p in programs))
    for p in programs:
        if figures[p.name]["start"]:
            print(f"median launch to the full scene, {p.name}: {statistics.median(figures[p.name]['start']) * 1000:.0f} ms")


def measure_saver(build, server, size, seconds, rounds):
    """The saver and the least animation in turns on a display of that size:
    the build tree's own Xvfb if it has that size, else a second one, gone
    afterwards."""
    width, height = size
    print(f"korvel.scr /s on a {width}x{height} display, beside the least animation on the same display:")
    xvfb = None
    log = pathlib.Path(build, "wine", f"xvfb-{width}x{height}.log")
    try:
        if size == server.own.size:
            display = server.own
            print(f"  the build tree's own Xvfb {display.name}")
        else:
            with open(log, "w") as out:
                xvfb, name = start_xvfb(size, out)
            display = Display(name, xvfb.pid)
            if display.size != size:
                raise SystemExit(f"Xvfb {name} is {display.size}, not {size}")
            print(f"  a second Xvfb {name}; the prefix's wineserver restarted on it")
        server.serve(display)
        png = pathlib.Path(build, "bench", f"korvel-scr-{width}x{height}.png")
        figures, looked = measure_turns(build, display, (SAVER, LEAST), seconds, rounds, png)
        print_medians((SAVER, LEAST), figures, rounds, f" on {width}x{height}")
        print(looked)
    finally:
        if xvfb is not None:
            # Nothing of the prefix may hold on to the display that goes.
            if server.display is not server.own:
                server.stop()
            xvfb.terminate()
            xvfb.wait()


def measure_frames(build, seconds):
    timing = pathlib.Path(build, "bench", "korvel_frame_timing.exe")
    launched = time.time()
    result = subprocess.run([WINE_ENV, "exec", str(build), "timeout", "120",
                             "wine", str(timing), str(seconds)],
                            capture_output=True, text=True, env=dict(os.environ, DISPLAY=kd.display_of(build)))
    figures = {}
    for line in result.stdout.splitlines():
        key, _, value = line.partition(" ")
        figures[key] = float(value)
    figures["launch_to_first_present_ms"] = figures["first_present_unix_ms"] - launched * 1000.0
    return figures


def screen_size(text):
    found = re.fullmatch(r"(\d+)x(\d+)", text)
    if not found or min(int(found[1]), int(found[2])) <= 0:
        raise argparse.ArgumentTypeError(f"not WIDTHxHEIGHT: {text}")
    return int(found[1]), int(found[2])


def main():
    parser = argparse.ArgumentParser(description="Measures korvel.exe, and korvel.scr with --saver, under Wine "
                                     "beside the least animation.")
    parser.add_argument("build", nargs="?", default=str(ROOT / "build" / "win32"))
    parser.add_argument("seconds", nargs="?", type=float, default=20.0)
    parser.add_argument("rounds", nargs="?", type=int, default=5)
    parser.add_argument("--saver", metavar="WIDTHxHEIGHT", type=screen_size, action="append", default=[],
                        help="also measure korvel.scr /s on a display of that size (repeatable)")
    options = parser.parse_intermixed_args()
    build = pathlib.Path(options.build).resolve()
    seconds, rounds = options.seconds, options.rounds
    subprocess.run([WINE_ENV, "up", str(build)], check=True, stdout=subprocess.DEVNULL)
    print(f"machine: {os.cpu_count()} processors, load {' '.join(f'{x:.2f}' for x in os.getloadavg())}; "
          f"build {build}")
    own = Display(kd.display_of(build), xvfb_of(build))

    idle = baseline(build, seconds / 2)
    print(f"with no program running, share of one processor: the prefix's Wine processes {idle['prefix'] * 100:.2f} %, "
          f"Xvfb {idle['xvfb'] * 100:.2f} %")
    print(f"CPU over {seconds:.0f} s a run, share of one processor; total = program + wineserver;")
    print("others = the prefix's other Wine processes; xvfb = the display's X server, apart from the total;")
    print("start = launch to the full scene in a capture")
    figures, _ = measure_turns(build, own, (KORVEL, KORVEL_PAUSED, LEAST), seconds, rounds)
    print_medians((KORVEL, KORVEL_PAUSED, LEAST), figures, rounds)

    f = measure_frames(build, seconds)
    print(f"frame timing over {seconds:.0f} s ({f['frames']:.0f} frames):")
    for key in ("first_period_ms", "period_mean_ms", "period_p50_ms", "period_p99_ms", "period_min_ms", "period_max_ms",
                "work_mean_ms", "process_created_to_first_present_ms", "launch_to_first_present_ms"):
        print(f"  {key:36s} {f[key]:9.3f}")

    server = Server(build, own)
    try:
        for size in options.saver:
            measure_saver(build, server, size, seconds, rounds)
    finally:
        # Back as tools/wine-env up leaves it.
        server.serve(own)


if __name__ == "__main__":
    main()
