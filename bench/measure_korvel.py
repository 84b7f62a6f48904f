"""Measures the running program under Wine on this machine.

    bench/measure_korvel.py [BUILD] [SECONDS] [ROUNDS]
                            (default build/win32, 20 s, 5 rounds)

1. CPU use of korvel.exe while the animation runs, beside the least animation
   of the same picture (bench/least_animation.exe: one window, one 8-bit DIB
   section copied to it every 30 ms, asleep between frames). The two run in
   turn, korvel.exe then least_animation.exe, for ROUNDS rounds of SECONDS
   each, so that a change in the machine's load weighs on both alike. Each run
   counts the processor time of the program's processes and of the prefix's
   wineserver, as a share of one processor (from /proc/PID/stat); the prefix's
   other Wine processes (services, explorer, ...) and the display's Xvfb are
   shown apart, as one figure, with what they use when no program runs.
   Prints every round, the median of each program and the ratio of the
   medians.
2. Start-up: from launching the program to the first capture of the window
   that shows the full scene, in every run.
3. Frame timing: korvel_frame_timing.exe runs start-up and the frame loop in a
   real window and records every Present: mean, median and 99th percentile
   period, and the time from launch and from process creation to the first
   present.

Brings the build tree's Wine environment up if needed; leaves it running.
"""

import os
import pathlib
import statistics
import subprocess
import sys
import time

ROOT = pathlib.Path(__file__).resolve().parents[1]
sys.path.insert(0, str(ROOT / "tests" / "app" / "e2e"))
import korvel_driver as kd  # noqa: E402

TICKS = os.sysconf("SC_CLK_TCK")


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


def measure_cpu(build, exe, window, seconds):
    """One run of a program: its CPU shares over seconds (program, wineserver,
    the prefix's other processes together, the display's Xvfb), the start-up
    time, the exit code."""
    run = kd.Korvel(build, exe)
    launched = run.started
    try:
        run.find_window(window)
        # The start-up time: until a capture shows the whole scene.
        shown = None
        while shown is None and time.monotonic() - launched < 30:
            try:
                image = run.capture()
                if image.pixel(0, 0) == kd.WALL and image.pixel(335, 401) == kd.WALL \
                        and image.pixel(150, 30) in kd.GRAINS:
                    shown = time.monotonic() - launched
            except (subprocess.CalledProcessError, ValueError):
                pass
        time.sleep(3)  # let start-up settle
        program = descendants(run.process.pid)
        prefix = str(pathlib.Path(build, "wine", "prefix").resolve())
        server, others = prefix_processes(prefix)
        # Xvfb would otherwise count among the others: tools/wine-env starts it
        # with the prefix in its environment.
        xvfb = {xvfb_of(build)}
        groups = {"program": program, "wineserver": server, "others": others - program - xvfb, "xvfb": xvfb}
        before = {name: cpu_ticks(pids) for name, pids in groups.items()}
        t0 = time.monotonic()
        time.sleep(seconds)
        elapsed = time.monotonic() - t0
        after = {name: cpu_ticks(pids) for name, pids in groups.items()}
        code = run.close()
    finally:
        run.kill()
    shares = {name: ticks_used(before[name], after[name]) / TICKS / elapsed for name in groups}
    shares["total"] = shares["program"] + shares["wineserver"]
    return shares, shown, code


def measure_frames(build, seconds):
    timing = pathlib.Path(build, "bench", "korvel_frame_timing.exe")
    launched = time.time()
    result = subprocess.run([str(ROOT / "tools" / "wine-env"), "exec", str(build), "timeout", "120",
                             "wine", str(timing), str(seconds)],
                            capture_output=True, text=True, env=dict(os.environ, DISPLAY=kd.display_of(build)))
    figures = {}
    for line in result.stdout.splitlines():
        key, _, value = line.partition(" ")
        figures[key] = float(value)
    figures["launch_to_first_present_ms"] = figures["first_present_unix_ms"] - launched * 1000.0
    return figures


PROGRAMS = (("korvel.exe", "korvel.exe", "^Korvel$"),
            ("least_animation", "bench/least_animation.exe", "^Korvel least animation$"))


def main():
    build = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ROOT / "build" / "win32").resolve()
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 20.0
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    subprocess.run([str(ROOT / "tools" / "wine-env"), "up", str(build)], check=True,
                   stdout=subprocess.DEVNULL)
    print(f"machine: {os.cpu_count()} processors, load {' '.join(f'{x:.2f}' for x in os.getloadavg())}; "
          f"build {build}")

    idle = baseline(build, seconds / 2)
    print(f"with no program running, share of one processor: the prefix's Wine processes {idle['prefix'] * 100:.2f} %, "
          f"Xvfb {idle['xvfb'] * 100:.2f} %")
    print(f"CPU over {seconds:.0f} s a run, share of one processor; total = program + wineserver;")
    print("others = the prefix's other Wine processes; xvfb = the display's X server, apart from the total;")
    print("start = launch to the full scene in a capture")
    print(f"  {'round':5s} {'run':18s} {'program':>8s} {'server':>8s} {'total':>8s} {'others':>8s} "
          f"{'xvfb':>8s} {'start':>8s} {'exit':>4s}")
    totals = {name: [] for name, _, _ in PROGRAMS}
    xvfbs = {name: [] for name, _, _ in PROGRAMS}
    starts = {name: [] for name, _, _ in PROGRAMS}
    for r in range(1, rounds + 1):
        for name, exe, window in PROGRAMS:
            shares, shown, code = measure_cpu(build, build / exe, window, seconds)
            totals[name].append(shares["total"])
            xvfbs[name].append(shares["xvfb"])
            if shown is not None:
                starts[name].append(shown)
            start = f"{shown * 1000:6.0f} ms" if shown is not None else "    none"
            print(f"  {r:5d} {name:18s} {shares['program'] * 100:6.2f} % {shares['wineserver'] * 100:6.2f} % "
                  f"{shares['total'] * 100:6.2f} % {shares['others'] * 100:6.2f} % {shares['xvfb'] * 100:6.2f} % "
                  f"{start} {code:4d}",
                  flush=True)
    korvel, least = (statistics.median(totals[name]) for name, _, _ in PROGRAMS)
    print(f"median over {rounds} rounds: korvel.exe {korvel * 100:.2f} %, least animation {least * 100:.2f} %; "
          f"ratio {korvel / least:.2f}")
    print(f"median Xvfb beside them: korvel.exe {statistics.median(xvfbs['korvel.exe']) * 100:.2f} %, "
          f"least animation {statistics.median(xvfbs['least_animation']) * 100:.2f} %")
    for name, _, _ in PROGRAMS:
        if starts[name]:
            print(f"median launch to the full scene, {name}: {statistics.median(starts[name]) * 1000:.0f} ms")

    f = measure_frames(build, seconds)
    print(f"frame timing over {seconds:.0f} s ({f['frames']:.0f} frames):")
    for key in ("first_period_ms", "period_mean_ms", "period_p50_ms", "period_p99_ms", "period_min_ms", "period_max_ms",
                "work_mean_ms", "process_created_to_first_present_ms", "launch_to_first_present_ms"):
        print(f"  {key:36s} {f[key]:9.3f}")


if __name__ == "__main__":
    main()
