"""The real korvel.scr under Wine, in the build tree's Xvfb display, driven
with real X input and judged by captures of the screen.

    korvel_saver_test.py BUILD SCR SIM PARENT

SIM is korvel-sim.exe, which draws the reference picture; PARENT is the test
program saver_parent.exe, the window that the screensaver settings would hand
to the saver. The test owns the display, the pointer and the keyboard while it
runs.

1. /s from a folder with a long non-ASCII path (longer than MAX_PATH in the
   32-bit build) whose init.txt freezes the world: one topmost popup over the whole screen, the cursor hidden, showing
   the Surface cell for cell against korvel-sim's picture of the same script,
   magnified by the largest whole factor, centred, black around; the pointer
   may drift 4 pixels and the saver stays; 5 pixels end it with exit code 0.
2. /s of the build's own korvel.scr, started in a folder whose init.txt
   would freeze the world: grains fall, so the script came from the saver's
   folder and not the current one; a key ends it with exit code 0.
3. /s ends on every mouse button, the wheel, a system key and the loss of
   activation.
4. The preview draws inside a parent window that the test makes: at a whole
   factor cell for cell, shrunk into the 152 x 112 preview of the settings
   with every border wall kept, and it ends when the test destroys the
   parent. A child window of another process draws nothing under Wine, so
   the saver's own preview runs inside the parent's process here; the real
   korvel.scr's child is checked for its place and its end, also when the
   parent's process is killed.
5. The command line: the switch forms and bad handles, as a table.
6. The name that the screensaver settings list shows.
7. The settings (/c) choose the script with the system's file dialog: one
   in a folder whose name the ANSI code page lacks, kept in the prefix's
   korvel.ini; /s and the preview then draw it, and not the init.txt beside
   korvel.scr; Cancel keeps the choice, None takes it back. A chosen script
   that is gone draws the scene without it. A korvel.ini that cannot be
   written goes to the user's own folder, and where neither can be written
   the settings say so and stay open.
"""

import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile
import time

import korvel_driver as kd
from png_cells import decode_png
from saver_parent import Parent

WIDTH, HEIGHT = kd.CLIENT_WIDTH, kd.CLIENT_HEIGHT
PALETTE = [kd.EMPTY, kd.WALL, kd.GRAIN, kd.GRAIN_DARK]
GATE_ROW = 59

# Nothing moves but the gate row: the space above the grains, the inlet and
# the rows either side of the gate are filled, so the grains can neither jump
# nor fall. The gate still opens and closes, and grains of row 58 may drop
# into its holes, so row 59 is left out of the comparison.
FROZEN_WORLD = (
    b"FILLBOX 1 3 312 11 3\r\n"
    b"LINE 311 2 311 18 1\r\n"
    b"LINE 1 58 311 58 1\r\n"
    b"LINE 1 60 311 60 1\r\n"
)
# A wall block that the saver must not draw: it lies in the current folder.
NOT_MY_SCRIPT = b"FILLBOX 100 200 200 300 1\r\n"

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
    return condition


class Context:
    def __init__(self, build, scr, sim, parent):
        self.build = pathlib.Path(build).resolve()
        self.scr = pathlib.Path(scr).resolve()
        self.sim = str(pathlib.Path(sim).resolve())
        self.parent_exe = pathlib.Path(parent).resolve()
        self.out = self.build / "e2e-saver"
        self.out.mkdir(exist_ok=True)
        self.env = dict(os.environ, DISPLAY=kd.display_of(self.build))
        self.screen = tuple(int(n) for n in self.x("xdotool", "getdisplaygeometry").split())
        # A window that watches from outside: the saver's window and the
        # cursor as the system reports them, the about box, the activation.
        self.observer = self.parent(200, 150)

    def x(self, *args):
        return subprocess.run(args, env=self.env, capture_output=True, check=True, timeout=30).stdout.decode()

    def parent(self, width, height, exe=None, **options):
        return Parent(self.build, exe or self.parent_exe, width, height, **options)

    def saver(self, *args, scr=None, cwd=None):
        return kd.Korvel(self.build, scr or self.scr, args=args, cwd=cwd, timeout=120)

    def pointer(self, x, y):
        self.x("xdotool", "mousemove", str(x), str(y))


I386 = 0x014C


def frozen_reference(ctx, folder):
    """The cell values of the frozen world, as korvel-sim builds it."""
    (folder / "frozen.txt").write_bytes(FROZEN_WORLD)
    done = subprocess.run([str(kd.TOOLS / "wine-run"), str(ctx.build), ctx.sim, "--script", "frozen.txt", "--png",
                           "frozen.png"], cwd=folder, capture_output=True, timeout=120)
    if done.returncode != 0:
        raise RuntimeError(f"korvel-sim: exit code {done.returncode}: {done.stderr.decode(errors='replace')}")
    return decode_png((folder / "frozen.png").read_bytes())[2]


def whole_factor_view(width, height):
    factor = min(width // WIDTH, height // HEIGHT)
    return (width - WIDTH * factor) // 2, (height - HEIGHT * factor) // 2, factor


def rows_of(image):
    stride = image.width * 3
    return [bytes(image.data[y * stride:(y + 1) * stride]) for y in range(image.height)]


def mismatches(image, view, cells):
    """Where the capture differs from the Surface `cells` magnified at view
    (x, y, factor) with black all around; row 59 may show any cell value in
    the gate's span."""
    ox, oy, factor = view
    black = bytes(3)
    found = []
    rows = rows_of(image)
    for y, row in enumerate(rows):
        inside = oy <= y < oy + HEIGHT * factor
        if not inside:
            if row != black * image.width:
                found.append(f"row {y} outside the Surface is not black")
            continue
        cy = (y - oy) // factor
        if row[:ox * 3] != black * ox or row[(ox + WIDTH * factor) * 3:] != black * (image.width - ox - WIDTH * factor):
            found.append(f"row {y} is not black beside the Surface")
        body = row[ox * 3:(ox + WIDTH * factor) * 3]
        for cx in range(WIDTH):
            block = body[cx * factor * 3:(cx + 1) * factor * 3]
            colours = {block[i:i + 3] for i in range(0, len(block), 3)}
            wanted = bytes(PALETTE[cells[cy][cx]])
            if cy == GATE_ROW and cx <= 311:
                good = len(colours) == 1 and tuple(next(iter(colours))) in PALETTE
            else:
                good = colours == {wanted}
            if not good:
                found.append(f"cell {cx},{cy} at pixel row {y}: {sorted(tuple(c) for c in colours)}, "
                             f"not {PALETTE[cells[cy][cx]]}")
    return found


def capture_until(window_owner, good, seconds=10.0, png=None):
    """Captures until good(image) gives nothing to complain of; returns the
    complaints of the last capture."""
    end = time.monotonic() + seconds
    while True:
        image = window_owner.capture(png)
        complaints = good(image)
        if not complaints or time.monotonic() > end:
            return complaints
        time.sleep(0.3)


def wait_full_screen(ctx, saver):
    """Finds the saver's window; it must cover the whole screen."""
    try:
        saver.find_window(name="^Korvel$")
    except (RuntimeError, TimeoutError) as error:
        failures.append(f"/s: {error}")
        return False
    x, y, width, height = saver.geometry()
    return check((x, y, width, height) == (0, 0, *ctx.screen),
                 f"the full-screen window is {width} x {height} at {x},{y}, not the screen {ctx.screen}")


def check_full_screen_window(ctx):
    """The window and the cursor as Windows reports them to another process."""
    window = ctx.observer.ask("saver")
    wanted = ["saver", "1", "1", "0", "0", *map(str, ctx.screen)]
    check(window == wanted, f"the full-screen window: {window}, not {wanted} (topmost, popup, the screen)")
    check(ctx.observer.ask("cursor") == ["cursor", "0"], "the cursor shows over the full-screen saver")


def expect_exit(saver, what, seconds=10.0):
    try:
        code = saver.wait(seconds)
    except subprocess.TimeoutExpired:
        failures.append(f"{what}: the saver did not end")
        return
    check(code == 0, f"{what}: exit code {code}")


def still_running(saver, what):
    return check(saver.process.poll() is None, f"{what}: the saver ended (exit code {saver.process.returncode})")


def test_full_screen_frozen(ctx, folder):
    cells = frozen_reference(ctx, folder)
    # Longer than the plain file calls take, so the saver's own path and its
    # script's are longer too. Wine's 64-bit launcher starts no program from
    # a path that long (nor does Windows 7 any), so there it is shorter.
    long_paths = kd.pe_machine(ctx.scr.read_bytes()) == I386
    home = folder / "Sanduhr ü テスト" / ("x" * (120 if long_paths else 60)) / ("y" * 120)
    home.mkdir(parents=True)
    if long_paths:
        check(len(str(home / "init.txt")) > 260, f"the folder's path is only {len(str(home))} characters")
    shutil.copy(ctx.scr, home / "korvel.scr")
    (home / "init.txt").write_bytes(FROZEN_WORLD)
    elsewhere = folder / "elsewhere"
    elsewhere.mkdir()
    (elsewhere / "init.txt").write_bytes(NOT_MY_SCRIPT)

    start = (ctx.screen[0] // 2, ctx.screen[1] // 2)
    ctx.pointer(*start)
    saver = ctx.saver("/s", scr=home / "korvel.scr", cwd=elsewhere)
    try:
        if not wait_full_screen(ctx, saver):
            return
        check_full_screen_window(ctx)
        view = whole_factor_view(*ctx.screen)
        check(view[2] == 2, f"factor {view[2]} for the screen {ctx.screen}")
        found = capture_until(saver, lambda image: mismatches(image, view, cells), png=ctx.out / "frozen.png")
        check(not found, f"{len(found)} differences from the Surface, first {found[:4]}")

        for dx, dy in ((4, 0), (0, -4), (-2, 3)):
            ctx.pointer(start[0] + dx, start[1] + dy)
            time.sleep(0.5)
        time.sleep(1.0)
        if still_running(saver, "moves within 4 pixels"):
            ctx.pointer(start[0] + 5, start[1])
            expect_exit(saver, "a move of 5 pixels")
    finally:
        saver.kill()


def grains_below_gate(image, view):
    """Complaints while no grain shows below the gate; also checks that every
    cell is a square of one palette colour."""
    ox, oy, factor = view
    rows = rows_of(image)
    below = 0
    for cy in range(HEIGHT):
        for cx in range(WIDTH):
            colours = {rows[oy + cy * factor + j][(ox + cx * factor + i) * 3:(ox + cx * factor + i) * 3 + 3]
                       for j in range(factor) for i in range(factor)}
            if len(colours) != 1 or tuple(next(iter(colours))) not in PALETTE:
                return [f"cell {cx},{cy} shows {sorted(tuple(c) for c in colours)}"]
            if cy > GATE_ROW + 1 and cx < 327 and tuple(next(iter(colours))) in kd.GRAINS:
                below += 1
    return [] if below else ["no grain below the gate"]


def test_full_screen_runs(ctx, folder):
    check(not (ctx.scr.parent / "init.txt").exists(), f"{ctx.scr.parent} holds an init.txt; the test needs none")
    (folder / "init.txt").write_bytes(FROZEN_WORLD)
    ctx.pointer(ctx.screen[0] // 2, ctx.screen[1] // 2)
    saver = ctx.saver("/s", cwd=folder)
    try:
        if not wait_full_screen(ctx, saver):
            return
        found = capture_until(saver, lambda image: grains_below_gate(image, whole_factor_view(*ctx.screen)),
                              seconds=20, png=ctx.out / "running.png")
        check(not found, f"the running world: {found}")
        ctx.x("xdotool", "key", "space")
        expect_exit(saver, "a key")
    finally:
        saver.kill()


def settle(ctx):
    """The saver ends on a press, so the release reaches no Wine window, and
    Wine would keep that key or button down for every later program of the
    prefix. Pressed and released over a Wine window, they are up again."""
    ctx.pointer(200, 175)  # the observer's window
    for button in ("1", "2", "3", "8"):
        ctx.x("xdotool", "click", button)
    ctx.x("xdotool", "key", "space", "alt")
    ctx.pointer(ctx.screen[0] // 2, ctx.screen[1] // 2)


def test_full_screen_ends(ctx, folder):
    ends = [
        ("the left button", ["click", "1"]),
        ("the middle button", ["click", "2"]),
        ("the right button", ["click", "3"]),
        ("the wheel", ["click", "5"]),
        ("a side button", ["click", "8"]),
        ("the Alt key", ["key", "alt"]),
        ("the loss of activation", None),
    ]
    for what, xdotool in ends:
        ctx.pointer(ctx.screen[0] // 2, ctx.screen[1] // 2)
        saver = ctx.saver("/s", cwd=folder)
        try:
            if not wait_full_screen(ctx, saver):
                continue
            time.sleep(0.5)
            if still_running(saver, f"before {what}"):
                if xdotool:
                    ctx.x("xdotool", *xdotool)
                else:
                    ctx.observer.ask("activate")
                expect_exit(saver, what)
        finally:
            saver.kill()


def shrunk_preview(image, view):
    """Complaints about a preview shrunk into view (x, y, width, height): the
    palette's colours only, the Surface's border walls whole, black around."""
    x0, y0, width, height = view
    found = []
    for y in range(image.height):
        for x in range(image.width):
            colour = image.pixel(x, y)
            inside = x0 <= x < x0 + width and y0 <= y < y0 + height
            if not inside and colour != kd.EMPTY:
                found.append(f"pixel {x},{y} beside the preview is {colour}")
            elif inside and colour not in PALETTE:
                found.append(f"pixel {x},{y} is {colour}, not a palette colour")
            elif inside and (x in (x0, x0 + width - 1) or y in (y0, y0 + height - 1)) and colour != kd.WALL:
                found.append(f"border pixel {x},{y} is {colour}")
    return found


def test_preview_draws(ctx, folder):
    cells = frozen_reference(ctx, folder)
    shutil.copy(ctx.parent_exe, folder / "saver_parent.exe")
    (folder / "init.txt").write_bytes(FROZEN_WORLD)
    cases = [
        (800, 900, lambda image: mismatches(image, whole_factor_view(800, 900), cells)),
        # The preview of the Windows 7 settings: 93 x 112 at x = 29.
        (152, 112, lambda image: shrunk_preview(image, (29, 0, 93, 112))),
    ]
    for width, height, good in cases:
        what = f"the preview in {width} x {height}"
        parent = ctx.parent(width, height, inprocess=True, exe=folder / "saver_parent.exe", cwd=folder)
        try:
            child = parent.poll("child", lambda answer: answer != ["child", "none"])
            if not check(child == ["child", "0", "0", str(width), str(height)], f"{what}: {child}"):
                continue
            found = capture_until(parent.shown(), good, png=ctx.out / f"preview-{width}x{height}.png")
            check(not found, f"{what}: {len(found)} faults, first {found[:4]}")
            parent.process.stdin.write("destroy\n")
            parent.process.stdin.flush()
            try:
                code = parent.process.wait(timeout=10)
                check(code == 0, f"{what}: exit code {code} after the parent was destroyed")
            except subprocess.TimeoutExpired:
                failures.append(f"{what}: the preview did not end with its parent")
        finally:
            parent.end()


def test_preview_of_the_real_saver(ctx, folder):
    for how in ("destroyed", "killed"):
        what = f"/p with its parent {how}"
        parent = ctx.parent(152, 112)
        saver = ctx.saver("/p", str(parent.hwnd), cwd=folder)
        try:
            child = parent.poll("child", lambda answer: answer != ["child", "none"])
            check(child == ["child", "0", "0", "152", "112"], f"{what}: the child window is {child}")
            time.sleep(1.0)
            if still_running(saver, f"{what}, before"):
                if how == "destroyed":
                    parent.ask("destroy")
                else:
                    parent.kill()
                expect_exit(saver, what)
        finally:
            saver.kill()
            parent.end()


def test_command_line(ctx, folder):
    owner = ctx.observer
    stale = int(owner.ask("stale")[1])
    rows = [
        ("/s", "full screen"),
        ("-S", "full screen"),
        ("/p {hwnd}", "preview"),
        ("-P:{hwnd}", "preview"),
        ("", "settings"),
        ("/c", "settings"),
        ("/c:{hwnd}", "settings owned"),
        ("/C {hwnd}", "settings owned"),
        ("/p", "quit"),
        ("/p 0", "quit"),
        ("/p {stale}", "quit"),
        ("/c:{stale}", "quit"),
        ("/p 4294967296", "quit"),
        ("/p {hwnd}x", "quit"),
        ("/x", "quit"),
        ("/a {hwnd}", "quit"),
    ]
    for form, expected in rows:
        parent = ctx.parent(152, 112) if expected == "preview" else owner
        args = form.format(hwnd=parent.hwnd, stale=stale).split()
        what = f"{' '.join(args) or '(nothing)'}"
        ctx.pointer(ctx.screen[0] // 2, ctx.screen[1] // 2)
        saver = ctx.saver(*args, cwd=folder)
        try:
            if expected == "full screen":
                if wait_full_screen(ctx, saver):
                    ctx.x("xdotool", "key", "space")
                    expect_exit(saver, what)
            elif expected == "preview":
                child = parent.poll("child", lambda answer: answer != ["child", "none"])
                check(child == ["child", "0", "0", "152", "112"], f"{what}: child {child}")
                parent.ask("destroy")
                expect_exit(saver, what)
            elif expected.startswith("settings"):
                settings = owner.poll("settings", lambda answer: answer != ["settings", "none"])
                # A modal box disables its owner.
                wanted = ["settings", str(owner.hwnd), "0"] if expected == "settings owned" else ["settings", "0", "1"]
                check(settings[:3] == wanted, f"{what}: {settings}, not {wanted}")
                owner.ask(f"press {IDCANCEL}")
                expect_exit(saver, what)
            else:
                expect_exit(saver, what, seconds=5)
                check(owner.ask("settings") == ["settings", "none"], f"{what}: the settings")
        finally:
            saver.kill()
            if parent is not owner:
                parent.end()


# The settings' buttons.
IDOK, IDCANCEL, CHOOSE, NONE, ABOUT = 1, 2, 103, 104, 105


class Settings:
    """korvel.scr /c, seen and driven through the observer window."""

    def __init__(self, ctx, scr=None):
        """Starts /c; up once the dialog is there with its words (the window
        may be found before its first message has filled it)."""
        self.ctx, self.saver = ctx, ctx.saver("/c", scr=scr)
        self.up = ctx.observer.poll("settings", lambda answer: answer != ["settings", "none"]) != ["settings", "none"]
        self.up = self.up and self.wait(lambda shown: shown[1] != "")

    def wait(self, good, seconds=10.0):
        end = time.monotonic() + seconds
        while not good(self.shown()):
            if time.monotonic() > end:
                return False
            time.sleep(0.1)
        return True

    def shown(self):
        """(the script shown, the word on it, whether None can be pressed)."""
        script, _, note = self.ctx.observer.line("script").partition("\t")
        return script.removeprefix("script "), note, self.ctx.observer.ask("settings")[3] == "1"

    def press(self, button):
        self.ctx.observer.ask(f"press {button}")

    def choose(self, path):
        """Chooses path in the file dialog; waits until the settings show it
        (their None button, enabled last, is)."""
        self.press(CHOOSE)
        opened = self.ctx.observer.poll(f"open {path}", lambda answer: answer == ["opened"]) == ["opened"]
        return opened and self.ctx.observer.poll("settings", lambda answer: answer[3:4] == ["1"])[3] == "1"

    def none(self):
        """Presses None; waits until the settings show it (the button, now
        disabled)."""
        self.press(NONE)
        return self.ctx.observer.poll("settings", lambda answer: answer[3:4] == ["0"])[3] == "0"

    def end(self, button, what):
        self.press(button)
        expect_exit(self.saver, what)


def windows_path(path):
    return "Z:" + str(path).replace("/", "\\")


class Profiles:
    """The prefix's korvel.ini and the user's own, kept aside for the test
    and put back after it."""

    def __init__(self, ctx):
        self.windows = kd.prefix_of(ctx.build) / "drive_c" / "windows" / "korvel.ini"
        self.local = kd.local_app_data(ctx.build) / "Korvel"
        self.kept = {path: path.read_bytes() for path in (self.windows, self.local / "korvel.ini") if path.is_file()}
        self.clear()

    def clear(self):
        for path in (self.windows, self.local / "korvel.ini", self.local):
            if path.is_dir():
                shutil.rmtree(path)
            elif path.exists():
                path.unlink()

    def restore(self):
        self.clear()
        for path, data in self.kept.items():
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_bytes(data)

    @staticmethod
    def script_in(path):
        """The value of [Screensaver] script in a profile file, None without one."""
        if not path.is_file():
            return None
        data = path.read_bytes()
        text = data[2:].decode("utf-16-le") if data.startswith(b"\xff\xfe") else data.decode("latin-1")
        section = re.search(r"^\[Screensaver\]\s*$(.*?)(?=^\[|\Z)", text, re.M | re.S)
        value = re.search(r"^script=(.*?)\r?$", section.group(1), re.M) if section else None
        return value.group(1) if value else None


def frozen_full_screen(ctx, cells, what, scr=None, cwd=None):
    """/s shows the frozen world of cells, cell for cell."""
    ctx.pointer(ctx.screen[0] // 2, ctx.screen[1] // 2)
    saver = ctx.saver("/s", scr=scr, cwd=cwd)
    try:
        if wait_full_screen(ctx, saver):
            view = whole_factor_view(*ctx.screen)
            found = capture_until(saver, lambda image: mismatches(image, view, cells))
            check(not found, f"{what}: {len(found)} differences from the chosen script's world, first {found[:3]}")
    finally:
        saver.kill()


def running_full_screen(ctx, what, scr=None):
    ctx.pointer(ctx.screen[0] // 2, ctx.screen[1] // 2)
    saver = ctx.saver("/s", scr=scr)
    try:
        if wait_full_screen(ctx, saver):
            found = capture_until(saver, lambda image: grains_below_gate(image, whole_factor_view(*ctx.screen)),
                                  seconds=20)
            check(not found, f"{what}: {found}")
    finally:
        saver.kill()


def test_settings_choose_the_script(ctx, folder):
    check(not (ctx.scr.parent / "init.txt").exists(), f"{ctx.scr.parent} holds an init.txt; the test needs none")
    cells = frozen_reference(ctx, folder)
    chosen = folder / "Skripte ü Жук スクリプト" / "frozen scene.txt"
    chosen.parent.mkdir()
    chosen.write_bytes(FROZEN_WORLD)
    profiles = Profiles(ctx)
    try:
        settings = Settings(ctx)
        if not check(settings.up, "/c shows no settings"):
            return
        shown = settings.shown()
        check(shown[0] == "" and shown[1].startswith("None is chosen") and not shown[2],
              f"the settings with no korvel.ini: {shown}")
        # The about box, as the settings were before, owned by them.
        settings.press(ABOUT)
        about = ctx.observer.poll("about", lambda answer: answer != ["about", "none"])
        check(about[:2] == ["about", ctx.observer.ask("settings")[4]], f"About...: {about}")
        ctx.observer.ask("closeabout")
        check(settings.choose(windows_path(chosen)), "the file dialog did not take the script")
        shown = settings.shown()
        check(shown[0] == windows_path(chosen) and shown[1].startswith("Chosen here") and shown[2],
              f"the settings after the choice: {shown}")
        settings.end(IDOK, "OK")
        check(profiles.script_in(profiles.windows) == windows_path(chosen),
              f"korvel.ini holds {profiles.script_in(profiles.windows)!r}, not the chosen script")

        # Drawn full screen and in the preview, over an init.txt beside the saver.
        home = folder / "home"
        home.mkdir()
        shutil.copy(ctx.scr, home / "korvel.scr")
        (home / "init.txt").write_bytes(NOT_MY_SCRIPT)
        frozen_full_screen(ctx, cells, "/s with the chosen script", scr=home / "korvel.scr")
        shutil.copy(ctx.parent_exe, home / "saver_parent.exe")
        parent = ctx.parent(800, 900, inprocess=True, exe=home / "saver_parent.exe", cwd=home)
        try:
            found = capture_until(parent.shown(), lambda image: mismatches(image, whole_factor_view(800, 900), cells))
            check(not found, f"the preview of the chosen script: {len(found)} differences, first {found[:3]}")
            parent.ask("destroy")
        finally:
            parent.end()

        # Cancel keeps the choice; None and OK take it back.
        settings = Settings(ctx)
        check(settings.up and settings.shown()[0] == windows_path(chosen), f"/c again: {settings.shown()}")
        check(settings.none() and settings.shown()[:1] == ("",), f"after None: {settings.shown()}")
        settings.end(IDCANCEL, "Cancel")
        check(profiles.script_in(profiles.windows) == windows_path(chosen), "Cancel did not keep the choice")
        settings = Settings(ctx)
        settings.none()
        settings.end(IDOK, "None and OK")
        check(profiles.script_in(profiles.windows) is None, "None and OK left the choice in korvel.ini")

        # A chosen script that is gone: the scene without it, not the one beside.
        settings = Settings(ctx)
        settings.choose(windows_path(chosen))
        settings.end(IDOK, "OK")
        chosen.unlink()
        settings = Settings(ctx)
        shown = settings.shown()
        check(shown[0] == windows_path(chosen) and shown[1].startswith("Not there now"), f"a script gone: {shown}")
        settings.end(IDCANCEL, "Cancel")
        (home / "init.txt").write_bytes(FROZEN_WORLD)
        running_full_screen(ctx, "/s with the chosen script gone", scr=home / "korvel.scr")
    finally:
        profiles.restore()


def test_settings_where_korvel_ini_refuses(ctx, folder):
    cells = frozen_reference(ctx, folder)
    chosen = folder / "frozen.txt"
    chosen.write_bytes(FROZEN_WORLD)
    profiles = Profiles(ctx)
    try:
        # The Windows folder's file refuses: the user's own takes the choice.
        profiles.windows.mkdir()
        settings = Settings(ctx)
        settings.choose(windows_path(chosen))
        settings.end(IDOK, "OK with the Windows folder's korvel.ini refused")
        check(profiles.script_in(profiles.local / "korvel.ini") == windows_path(chosen),
              "the user's own korvel.ini does not hold the choice")
        frozen_full_screen(ctx, cells, "/s with the choice in the user's own korvel.ini")
        # Neither takes it: the settings say so and stay.
        (profiles.local / "korvel.ini").unlink()
        profiles.local.rmdir()
        profiles.local.write_bytes(b"")
        settings = Settings(ctx)
        settings.choose(windows_path(chosen))
        settings.press(IDOK)
        message = ctx.observer.poll("message", lambda answer: answer != ["message", "none"])
        check(message[:9] == "message The choice could not be kept in korvel.ini.".split(), f"the message: {message}")
        ctx.observer.ask("closemessage")
        check(ctx.observer.poll("message", lambda answer: answer == ["message", "none"]) == ["message", "none"]
              and settings.saver.process.poll() is None, "the settings did not stay after the message")
        settings.end(IDCANCEL, "Cancel after the message")
    finally:
        profiles.restore()


def test_name_in_the_settings(ctx, folder):
    name = ctx.observer.ask("name Z:" + str(ctx.scr).replace("/", "\\"))
    check(name == ["name", "Korvel"], f"the settings would list {name}")


def main():
    ctx = Context(*sys.argv[1:5])
    tests = (test_full_screen_frozen, test_full_screen_runs, test_full_screen_ends, test_preview_draws,
             test_preview_of_the_real_saver, test_command_line, test_name_in_the_settings,
             test_settings_choose_the_script, test_settings_where_korvel_ini_refuses)
    try:
        for test in tests:
            with tempfile.TemporaryDirectory() as folder:
                before = len(failures)
                started = time.monotonic()
                test(ctx, pathlib.Path(folder))
                state = "ok" if len(failures) == before else "FAILED"
                print(f"{test.__name__}: {state} ({time.monotonic() - started:.1f} s)", flush=True)
    finally:
        settle(ctx)
        ctx.observer.end()
    return kd.report(failures)


if __name__ == "__main__":
    sys.exit(main())
