"""Measures the running program under Wine on this machine.

    bench/measure_korvel.py [BUILD] [SECONDS]     (default build/win32, 20 s)

1. CPU use of korvel.exe while the animation runs: processor time of the
   program's processes and of the prefix's wineserver over SECONDS, as a share
   of one processor (from /proc/PID/stat); the prefix's other Wine processes
   (services, explorer, ...) and the display's Xvfb are shown apart, with
   what they use when no program runs.
2. Start-up: from launching `wine korvel.exe` to the first capture of the
   window that shows the full scene.
3. Frame timing: korvel_frame_timing.exe runs start-up and the frame loop in a
   real window and records every Present: mean, median and 99th percentile
   period, and the time from launch and from process creation to the first
   present.

Brings the build tree's Wine environment up if needed; leaves it running.
"""

import os
import pathlib
import subprocess
import sys
import time

ROOT = pathlib.Path(__file__).resolve().parents[1]
sys.path.insert(0, str(ROOT / "tests" / "app" / "e2e"))
import korvel_driver as kd  # noqa: E402

TICKS = os.sysconf("SC_CLK_TCK")


def cpu_ticks(pid):
    try:
        fields = pathlib.Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()
    except OSError:
        return 0
    return int(fields[11]) + int(fields[12])  # utime + stime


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


def baseline(build, seconds):
    """What the prefix's own processes use with no program running."""
    prefix = str(pathlib.Path(build, "wine", "prefix").resolve())
    server, others = prefix_processes(prefix)
    pids = server | others
    before = sum(cpu_ticks(p) for p in pids)
    time.sleep(seconds)
    return (sum(cpu_ticks(p) for p in pids) - before) / TICKS / seconds


def measure_cpu(build, exe, seconds):
    korvel = kd.Korvel(build, exe)
    launched = korvel.started
    try:
        korvel.find_window()
        # The start-up time: until a capture shows the whole scene.
        shown = None
        while shown is None and time.monotonic() - launched < 30:
            try:
                image = korvel.capture()
                if image.pixel(0, 0) == kd.WALL and image.pixel(335, 401) == kd.WALL \
                        and image.pixel(150, 30) in kd.GRAINS:
                    shown = time.monotonic() - launched
            except (subprocess.CalledProcessError, ValueError):
                pass
        time.sleep(3)  # let start-up settle
        program = descendants(korvel.process.pid)
        prefix = str(pathlib.Path(build, "wine", "prefix").resolve())
        server, others = prefix_processes(prefix)
        others -= program
        groups = {"korvel.exe": program, "wineserver": server}
        table = processes()
        for pid in sorted(others):
            groups[f"  (other) {table.get(pid, (0, '?'))[1]} {pid}"] = {pid}
        before = {name: sum(cpu_ticks(p) for p in pids) for name, pids in groups.items()}
        t0 = time.monotonic()
        time.sleep(seconds)
        elapsed = time.monotonic() - t0
        after = {name: sum(cpu_ticks(p) for p in pids) for name, pids in groups.items()}
        code = korvel.close()
    finally:
        korvel.kill()
    shares = {name: (after[name] - before[name]) / TICKS / elapsed for name in groups}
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


def main():
    build = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ROOT / "build" / "win32").resolve()
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 20.0
    subprocess.run([str(ROOT / "tools" / "wine-env"), "up", str(build)], check=True,
                   stdout=subprocess.DEVNULL)
    print(f"machine: {os.cpu_count()} processors; build {build}")

    idle = baseline(build, seconds / 2)
    print(f"the prefix's Wine processes and Xvfb with no program running: {idle * 100:.2f} % of one processor")
    shares, shown, code = measure_cpu(build, build / "korvel.exe", seconds)
    print(f"korvel.exe CPU over {seconds:.0f} s, share of one processor:")
    for name, share in shares.items():
        print(f"  {name:22s} {share * 100:6.2f} %")
    print(f"  {'korvel.exe + wineserver':22s} {(shares['korvel.exe'] + shares['wineserver']) * 100:6.2f} %")
    print(f"launch to the full scene in a capture: {shown * 1000:.0f} ms; exit code {code}")

    f = measure_frames(build, seconds)
    print(f"frame timing over {seconds:.0f} s ({f['frames']:.0f} frames):")
    for key in ("first_period_ms", "period_mean_ms", "period_p50_ms", "period_p99_ms", "period_min_ms", "period_max_ms",
                "work_mean_ms", "process_created_to_first_present_ms", "launch_to_first_present_ms"):
        print(f"  {key:36s} {f[key]:9.3f}")


if __name__ == "__main__":
    main()
