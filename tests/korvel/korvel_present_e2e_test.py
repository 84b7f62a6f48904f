"""After every frame the real korvel.exe's window shows exactly its Surface.

    korvel_present_e2e_test.py BUILD EXE REMOTE

REMOTE is window_remote.exe, which minimizes, moves and covers the window
from the Windows side (the display has no window manager). Each check stops
the process, reads the Surface out of its memory and compares a capture of
the window with it cell for cell (surface_probe.py tells how, and why a check
may take a few tries). One run of the program, from a folder whose init.txt
draws a few figures and cuts the reservoir's right wall open, so that grains
pour through it and the picture keeps changing whatever the gate does:

1. The running scene, over a stretch in which the gate closes and opens
   again (the start second, which seeds the gate, is chosen for that).
2. Pen and eraser strokes with real X input, doodle switched on through the
   system menu; checked in the middle of a stroke too.
3. The window covered by another window and uncovered, minimized and
   restored, moved partly off the screen (the part still on it checked) and
   back, and sent the palette messages of another window's realization; each
   while grains keep falling.
"""

import pathlib
import random
import signal
import sys
import tempfile
import time

import korvel_driver as kd
import surface_probe as sp

FRAME_S = 0.030
GATE_ROW = 59
GATE_CELLS = slice(GATE_ROW * sp.WIDTH + 1, GATE_ROW * sp.WIDTH + 312)
GATE_CLOSE, GATE_OPEN, GATE_START = 800, 1760, 1750

SCRIPT = (
    b"LINE 311 30 311 56 0\r\n"  # the cut in the reservoir's wall
    b"ELLIPSE 60 200 130 240 1\r\n"  # under the gate's slot: grains slide off it
    b"LINE 150 300 260 330 1\r\n"
    b"FILLBOX 20 360 70 396 1\r\n"
)
# Cells of the figures: wall, but for the cut, where grains may lie.
SCRIPT_CELLS = [(311, 40, False), (60, 220, True), (205, 315, True), (45, 380, True)]

failures = []
outdir = None


def check(condition, message):
    if not condition:
        failures.append(message)
    return condition


# The gate's schedule, as gate.cpp draws it, to choose a start second.

def gate_events(clock, state, frames):
    """The frames (counted from now) at which the gate closes and opens."""
    events = []

    def draw():
        nonlocal state
        state = (state * 22695477 + 1) & 0xFFFFFFFF
        return (state >> 16) & 0x7FFF

    for frame in range(frames):
        due = "close" if clock == GATE_CLOSE else "open" if clock == GATE_OPEN else None
        if due == "open":
            draw()  # the pattern's kind, then its width or its shape
            draw()
            clock = draw() % 790
        elif due == "close":
            clock += draw() % 950
        clock += 1
        if due:
            events.append((frame, due))
    return events


def close_then_open(events, earliest, latest):
    """The frames of the first close at or after earliest and of the open
    after it, if both come by latest; else None."""
    closes = [f for f, what in events if what == "close" and f >= earliest]
    if not closes:
        return None
    opens = [f for f, what in events if what == "open" and f > closes[0]]
    return (closes[0], opens[0]) if opens and opens[0] <= latest else None


def start_second():
    """The coming second whose seed soonest closes the gate, a little after
    the start, and opens it again, counting the wait for that second."""
    now = time.time()
    best, cost = int(now) + 1, None
    for second in range(int(now) + 1, int(now) + 40):
        gate = close_then_open(gate_events(GATE_START, second, 900), 40, 900)
        if gate and (cost is None or second - now + gate[1] * FRAME_S < cost):
            best, cost = second, second - now + gate[1] * FRAME_S
    return best


class Run:
    """korvel.exe started from the script's folder, its Surface located."""

    def __init__(self, build, exe, folder):
        second = start_second()
        print(f"starting in {second - time.time():.1f} s, for the gate's seed", flush=True)
        time.sleep(max(0.0, second - time.time() + 0.02))
        self.korvel = kd.Korvel(build, exe, cwd=folder, timeout=170)
        try:
            self.korvel.find_window()
            self.process = sp.Process(self.korvel.process.pid, pathlib.Path(exe).name)
            self.process.locate()
            base, symbols = sp.pe_symbols(exe, ["GateClock", "GateRandomState"])
            shift = sp.image_base(self.process.pid, exe) - base
            with self.process.frozen():
                clock, state = (int.from_bytes(self.process.read(symbols[name] + shift, 4), "little", signed=True)
                                for name in ("GateClock", "GateRandomState"))
            self.found = time.monotonic()
            if GATE_START <= clock <= GATE_OPEN:  # before the first opening the state is the seed
                print(f"seeded with the second {state - second:+d} from the one chosen", flush=True)
            self.gate = close_then_open(gate_events(clock, state & 0xFFFFFFFF, 900), 20, 900)
        except BaseException:
            self.korvel.kill()
            raise

    def shows_surface(self, what, tries=5, seen=None):
        """One check of the window against the Surface; a failure is noted."""
        found = sp.check_shows(self.process, self.korvel.capture, sp.one_to_one, tries=tries, seen=seen,
                               png=outdir / f"{what.replace(' ', '-')}.png")
        return check(found is None, f"{what}: {found}")


def start(build, exe, folder):
    """A run whose gate is due to close and open again within the scene's
    checks; a start second that missed (a slow start) gets another."""
    for _ in range(4):
        run = Run(build, exe, folder)
        if run.gate is not None:
            return run
        print("the gate will not close and open soon enough; starting again", flush=True)
        run.korvel.kill()
    raise RuntimeError("no start within four gave a gate that closes and opens soon")


def test_running_scene(run):
    with run.process.frozen():
        cells = run.process.surface()
    wrong = [(x, y) for x, y, wall in SCRIPT_CELLS if (cells[y * sp.WIDTH + x] == sp.CELL_WALL) != wall]
    check(not wrong, f"the scene script did not draw the cells {wrong}")

    states = []  # whether the gate was closed, at each check

    def seen(cells):
        gate = cells[GATE_CELLS]
        closed = gate == b"\x01" * len(gate)
        if not states or states[-1] != closed:
            states.append(closed)

    close_frame, open_frame = run.gate
    # Frames may come late on a busy machine.
    until = run.found + (open_frame + 20) * FRAME_S * 1.5
    checks = 0
    while checks < 20 or time.monotonic() < until:
        if not run.shows_surface(f"the running scene, check {checks + 1}", seen=seen):
            break
        checks += 1
        if checks >= 20 and [False, True, False] == states[-3:]:
            break
        time.sleep(random.uniform(0.1, 0.3))
    print(f"running scene: {checks} checks, the gate {'closed' if states[0] else 'open'} first, then "
          f"{len(states) - 1} changes (due at frames {close_frame} and {open_frame})", flush=True)
    check(any(a is False and b is True for a, b in zip(states, states[1:]))
          and any(a is True and b is False for a, b in zip(states, states[1:])),
          f"the gate did not close and open during the checks: closed at each change {states}")


def test_strokes(run):
    korvel = run.korvel
    korvel.menu(*kd.DOODLE_KEYS)
    run.shows_surface("after the system menu closed")
    y = 150
    korvel.move_mouse(30, y)
    time.sleep(0.05)
    korvel.button(1, True)
    try:
        for x in range(30, 180, 10):
            korvel.move_mouse(x, y + (x - 30) // 6)
            time.sleep(0.03)
        run.shows_surface("in the middle of a pen stroke")
        for x in range(180, 300, 10):
            korvel.move_mouse(x, y + 25)
            time.sleep(0.03)
    finally:
        korvel.button(1, False)
    run.shows_surface("after a pen stroke")
    with run.process.frozen():
        cells = run.process.surface()
    drawn = sum(cells[(y + 25) * sp.WIDTH + x] == sp.CELL_WALL for x in range(200, 290))
    check(drawn >= 80, f"the pen drew only {drawn} of 90 wall cells in row {y + 25}")
    # Through the pen's line, the ellipse and the floor's box.
    for points in ([(240, y + 10), (240, y + 40)], [(95, 190), (95, 250)], [(30, 370), (60, 370)]):
        korvel.drag(points, number=3, pause=0.03)
        run.shows_surface(f"after an eraser stroke from {points[0]} to {points[-1]}")
    with run.process.frozen():
        cells = run.process.surface()
    check(cells[(y + 25) * sp.WIDTH + 240] != sp.CELL_WALL, "the eraser left the pen's line whole")


def settled(run, what, checks=3):
    """A few checks over a few frames; the first may take Wine's repaint."""
    for n in range(checks):
        if not run.shows_surface(f"{what}, check {n + 1}", tries=8 if n == 0 else 5):
            return
        time.sleep(random.uniform(0.05, 0.15))


def test_window_changes(run, remote):
    korvel = run.korvel
    answer = remote.ask("find")
    if not check(answer[0] == "window" and answer[1] != "none", f"window_remote: {answer}"):
        return
    home = [int(n) for n in remote.ask("where")[1:]]
    x, y = home[2:]

    remote.ask(f"cover {x + 40} {y + 100} 240 250")
    time.sleep(1.0)
    remote.ask("uncover")
    settled(run, "covered and uncovered")

    answer = remote.ask("minimize")
    check(answer == ["minimized", "1"], f"minimize: {answer}")
    time.sleep(1.5)
    answer = remote.ask("restore")
    check(answer == ["restored", "0"], f"restore: {answer}")
    settled(run, "minimized and restored")

    screen = [int(n) for n in korvel.x("xdotool", "getdisplaygeometry").split()]
    for place in ((-200, -150), (screen[0] - 130, screen[1] - 160)):
        client = [int(n) for n in remote.ask(f"move {place[0]} {place[1]}")[3:]]
        time.sleep(0.5)
        check_visible_part(run, *client, *screen, f"moved to {place}")
        time.sleep(0.5)
        back = [int(n) for n in remote.ask(f"move {home[0]} {home[1]}")[1:]]
        check(back == home and korvel.geometry()[:2] == (x, y),
              f"moved back to {back} (X: {korvel.geometry()[:2]}), not {home}")
        settled(run, f"moved to {place} and back")

    answer = remote.ask("palette")
    print(f"palette messages answered {answer[1:]}", flush=True)
    settled(run, "after the palette messages")


def check_visible_part(run, left, top, screen_width, screen_height, what):
    """The part of the client area on the screen, from a capture of the
    screen (the window itself cannot be captured while partly off it)."""
    x0, y0 = max(0, left), max(0, top)
    x1, y1 = min(screen_width, left + sp.WIDTH), min(screen_height, top + sp.HEIGHT)

    def part():
        screen = run.korvel.capture_screen()
        stride = screen.width * 3
        data = b"".join(screen.data[y * stride + x0 * 3:y * stride + x1 * 3] for y in range(y0, y1))
        return kd.Image(x1 - x0, y1 - y0, data)

    def wanted(cells):
        rows = [cells[(y - top) * sp.WIDTH + x0 - left:(y - top) * sp.WIDTH + x1 - left] for y in range(y0, y1)]
        return (sp.rgb(b"".join(rows)), x1 - x0, y1 - y0,
                lambda px, py: f"cell {px + x0 - left},{py + y0 - top}")

    found = sp.check_shows(run.process, part, wanted, tries=8)
    check(found is None, f"{what}, the part on the screen: {found}")


def main():
    global outdir
    build, exe, remote_exe = (str(pathlib.Path(a).resolve()) for a in sys.argv[1:4])
    outdir = pathlib.Path(build) / "e2e-present"
    outdir.mkdir(exist_ok=True)
    signal.signal(signal.SIGTERM, lambda *_: sys.exit("terminated"))
    started = time.monotonic()
    with tempfile.TemporaryDirectory() as folder:
        (pathlib.Path(folder) / "init.txt").write_bytes(SCRIPT)
        run = start(build, exe, folder)
        remote = None
        try:
            for test in (test_running_scene, test_strokes):
                before, began = len(failures), time.monotonic()
                test(run)
                print(f"{test.__name__}: {'ok' if len(failures) == before else 'FAILED'} "
                      f"({time.monotonic() - began:.1f} s)", flush=True)
            remote = kd.Remote(build, remote_exe)
            before, began = len(failures), time.monotonic()
            test_window_changes(run, remote)
            print(f"test_window_changes: {'ok' if len(failures) == before else 'FAILED'} "
                  f"({time.monotonic() - began:.1f} s)", flush=True)
            remote.end()
            remote = None
            run.korvel.close_expecting_success(failures)
        finally:
            if remote is not None:
                remote.end()
            run.korvel.kill()
    print(f"{sp.summary()}; {time.monotonic() - started:.1f} s in all", flush=True)
    return kd.report(failures)


if __name__ == "__main__":
    sys.exit(main())
