"""The real korvel-sim.exe under Wine: its options and exit codes, the lint's
report of every kind of line that does nothing, the PNG and the GIF
animation it writes and whether runs repeat; that no file is lost (the
script given as the picture, a run killed or failing on a full disk, a
picture that cannot be put in place, which is then kept beside its target),
that pictures are written through symbolic links, that names in any script
work and show right, that every refusal names its file and its real cause
before the first frame, that an output that cannot be written is an error,
and the progress line on a console (of any width) and nowhere else.

    korvel_sim_test.py BUILD EXE HOLD_FILE

HOLD_FILE is hold_file.exe (hold_file_win.cpp), another program that holds
a file open.

Runs the exe through tools/wine-run in the build tree's Wine environment (the
ctest `wine` fixture brings it up), each run in a scratch folder of its own.
The console is a pseudo-terminal, which Wine's console serves. The full disk
and the folder that takes no new file are small tmpfs mounts, made for the
test when root may mount one. The GIF is
read with ImageMagick's identify and convert; the rest needs nothing beyond
Python's standard library.
"""

import fcntl
import os
import pathlib
import pty
import re
import select
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import time

from png_cells import decode_png

TOOLS = pathlib.Path(__file__).resolve().parents[2] / "tools"

WIDTH, HEIGHT = 336, 402
# The palette's colours, (R, G, B), by cell value.
PALETTE = [(0, 0, 0), (0, 255, 0), (0, 255, 255), (0, 160, 255)]
EMPTY, WALL, GRAIN, GRAIN_DARK = range(4)

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
    return condition


class Sim:
    def __init__(self, build, exe, holder):
        self.build = build
        self.exe = exe
        self.holder = holder

    def command(self, *args):
        return [str(TOOLS / "wine-run"), str(self.build), self.exe, *args]

    def run(self, folder, *args, stdout="pipe"):
        """(exit code, stdout, stderr), line ends as the console writes them
        turned into plain line feeds. stdout "full" is /dev/full, "closed" no
        standard output at all."""
        options = {"stdout": subprocess.PIPE}
        if stdout == "full":
            options["stdout"] = open("/dev/full", "wb")
        elif stdout == "closed":
            options = {"stdout": None, "preexec_fn": lambda: os.close(1)}
        done = subprocess.run(self.command(*args), cwd=folder, stderr=subprocess.PIPE, timeout=120, **options)
        if stdout == "full":
            options["stdout"].close()
        text = [(stream or b"").decode("latin-1").replace("\r\n", "\n") for stream in (done.stdout, done.stderr)]
        return done.returncode, text[0], text[1]

    def start_on_console(self, folder, *args, columns=None):
        """Starts a run whose standard error (and input) is a console, its
        output a pipe, in a session of its own; columns wide when given.
        Returns a Console."""
        master, slave = pty.openpty()
        if columns is not None:
            fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 24, columns, 0, 0))
        process = subprocess.Popen(self.command(*args), cwd=folder, stdin=slave, stdout=subprocess.PIPE,
                                   stderr=slave, start_new_session=True)
        os.close(slave)
        return Console(process, master)

    def picture(self, folder, *args):
        """The cells of the PNG that a run writes, or None."""
        path = pathlib.Path(folder) / "out.png"
        path.unlink(missing_ok=True)
        code, _, err = self.run(folder, *args, "--png", "out.png")
        if not check(code == 0, f"{args}: exit code {code}, {err.strip()}"):
            return None
        return path.read_bytes()


class Console:
    def __init__(self, process, master):
        self.process, self.master, self.raw = process, master, b""

    def read(self, until=None, timeout=120):
        """Reads what the console shows until the text matches until, or the
        run ends; returns the text."""
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            if until is not None and re.search(until, self.text()):
                break
            ready, _, _ = select.select([self.master], [], [], 0.2)
            data = b""
            if ready:
                try:
                    data = os.read(self.master, 65536)
                except OSError:  # no writer is left
                    pass
                self.raw += data
            if not data and self.process.poll() is not None:
                break
            if ready and not data:
                time.sleep(0.2)
        return self.text()

    def text(self):
        """The characters written, without Wine's terminal controls: it moves
        the cursor right over blank cells instead of writing blanks."""
        text = self.raw.decode("latin-1").replace("\x1b[1C", " ")
        text = re.sub(r"\x1b\][^\x07]*\x07", "", text)
        return re.sub(r"\x1b\[[0-9;?]*[A-Za-z]", "", text)

    def finish(self):
        """(exit code, stdout, what the console showed)."""
        self.read()
        out = self.process.stdout.read().decode("latin-1")
        code = self.process.wait(timeout=60)
        os.close(self.master)
        return code, out, self.text()


def kill_session(session):
    """SIGKILL for every process of a session: wine-run's time limit puts the
    program in a process group of its own."""
    for stat in pathlib.Path("/proc").glob("[0-9]*/stat"):
        try:
            fields = stat.read_text().rsplit(")", 1)[1].split()
            if int(fields[3]) == session:
                os.kill(int(stat.parent.name), signal.SIGKILL)
        except (OSError, IndexError, ValueError):
            pass


def files(folder):
    """Every file of a folder, by name, with its bytes; one that goes while
    it is read (a killed run's new file, as Wine's server closes it) is not
    there."""
    found = {}
    for path in pathlib.Path(folder).iterdir():
        try:
            if path.is_file():
                found[path.name] = path.read_bytes()
        except FileNotFoundError:
            pass
    return found


def settled(folder, expected, seconds=10):
    """The folder's files once they are expected, or after seconds: Wine's
    server closes a killed program's files a moment after its end."""
    end = time.monotonic() + seconds
    while files(folder) != expected and time.monotonic() < end:
        time.sleep(0.2)
    return files(folder)


class Holder:
    """hold_file.exe holding a file of folder open with a share mode, as
    another program would, until released."""

    def __init__(self, sim, folder, name, share):
        self.process = subprocess.Popen([str(TOOLS / "wine-run"), str(sim.build), sim.holder, name, str(share)],
                                        cwd=folder, stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        self.said = self.process.stdout.readline().decode().strip()
        check(self.said == "held", f"hold_file {name} {share}: {self.said!r}")

    def release(self):
        self.process.stdin.close()
        self.process.wait(timeout=60)


def mounted_tmpfs(path, options):
    """Mounts a small tmpfs at path; False, with a line that says so, where
    root may not mount one."""
    done = subprocess.run(["mount", "-t", "tmpfs", "-o", options, "tmpfs", str(path)], capture_output=True)
    if done.returncode != 0:
        print(f"no tmpfs could be mounted at {path.name}, its cases are skipped: "
              + done.stderr.decode(errors="replace").strip())
    return done.returncode == 0


def unmount(path):
    if subprocess.run(["umount", str(path)]).returncode != 0:
        subprocess.run(["umount", "-l", str(path)])


def test_options(sim, folder):
    for help in ("--help", "-h", "/?"):
        code, out, err = sim.run(folder, help)
        check(code == 0 and out.startswith("usage: korvel-sim [--script FILE]") and err == "",
              f"{help}: {code}, {out[:60]!r}, {err!r}")
        check("\nexit codes: 0 done; 1 " in out, f"{help} does not give the exit codes: {out!r}")
    # No options at all: the usage, as an error.
    code, out, err = sim.run(folder)
    check((code, out) == (2, "") and err.startswith("usage: korvel-sim [--script FILE]") and "exit codes" in err,
          f"no options: {code}, {out!r}, {err[:60]!r}")
    usage_errors = [
        (["--bogus"], "korvel-sim: unknown option: --bogus (korvel-sim --help lists the options)"),
        (["--seed", "12abc"], "korvel-sim: bad number for --seed: 12abc"),
        (["--seed", "4294967296"], "korvel-sim: bad number for --seed: 4294967296"),
        (["--frames", "-1"], "korvel-sim: bad number for --frames: -1"),
        (["--frames", "10", "--png"], "korvel-sim: --png needs a value"),
        (["--frames", "10", "--png", ""], "korvel-sim: empty file name for --png"),
        (["--frames", "10", "--gif", ""], "korvel-sim: empty file name for --gif"),
        (["--gif", "a.gif", "--every", "0"], "korvel-sim: bad number for --every: 0"),
        (["--frames", "10", "--every", "3"], "korvel-sim: --every goes with --gif"),
        (["--bench"], "korvel-sim: --bench needs frames to measure: --frames N, 1 or more"),
        (["--png", "a.png", "--scale", "9"], "korvel-sim: bad number for --scale: 9 (a whole factor, 1 to 8)"),
        (["--frames", "10", "--scale", "2"], "korvel-sim: --scale goes with --png or --gif"),
        (["--frames", "10", "--png", "a.png", "--from", "5"],
         "korvel-sim: --from goes with --gif (--png is the world after the last frame)"),
        (["--frames", "10", "--gif", "a.gif", "--from", "11"],
         "korvel-sim: --from 11 is past the last frame, 10: the animation would have no picture"),
    ]
    for args, message in usage_errors:
        code, out, err = sim.run(folder, *args)
        check((code, out, err) == (2, "", message + "\n"), f"{args}: {code}, {out!r}, {err!r}")
    io_errors = [
        (["--script", "missing.txt"], "korvel-sim: cannot open the script missing.txt\n"),
        (["--lint"], "korvel-sim: cannot open the script init.txt\n"),
        (["--frames", "5", "--png", "no-such-folder/out.png"],
         "korvel-sim: cannot open the picture file no-such-folder/out.png: "),
        (["--frames", "5", "--gif", "no-such-folder/out.gif"],
         "korvel-sim: cannot open the animation file no-such-folder/out.gif: "),
    ]
    for args, message in io_errors:
        code, out, err = sim.run(folder, *args)
        check(code == 1 and out == "" and err.startswith(message) and err.count("\n") == 1,
              f"{args}: {code}, {out!r}, {err!r}")
    check(files(folder) == {}, f"the failed runs left {sorted(files(folder))}")
    # A missing init.txt is no error when no script is named: Korvel skips it.
    code, out, err = sim.run(folder, "--frames", "3")
    check((code, out, err) == (0, "", ""), f"no script: {code}, {out!r}, {err!r}")
    code, out, err = sim.run(folder, "--seed", "3", "--frames", "40", "--bench")
    check(code == 0 and re.fullmatch(
        r"frames 40, grains 15190, seed 3\n"
        r"frame: [0-9.]+ us mean\n"
        r"grain step: [0-9.]+ ns per grain \(mean over 39 frames without a gate action\)\n", out) is not None,
        f"--bench: {code}, {out!r}, {err!r}")


def test_version(sim, folder):
    """--version tells the version resource's, which CMakeLists.txt sets;
    a copy whose resource says otherwise tells that."""
    version = re.search(r"project\(Korvel VERSION ([0-9.]+)", (TOOLS.parent / "CMakeLists.txt").read_text()).group(1)
    code, out, err = sim.run(folder, "--version")
    check((code, out, err) == (0, f"korvel-sim {version}\n", ""), f"--version: {code}, {out!r}, {err!r}")
    exe = pathlib.Path(sim.exe).read_bytes()
    # The key, padded to 32 bits, then the value.
    value = version.encode("utf-16-le")
    found = re.search(re.escape("ProductVersion\0".encode("utf-16-le")) + b"(\0\0)?" + re.escape(value), exe)
    if not check(found is not None, "no ProductVersion in the exe's version resource"):
        return
    at = found.end() - len(value)
    other = re.sub(r"[0-9]", "7", version)
    patched = pathlib.Path(folder) / "patched.exe"
    patched.write_bytes(exe[:at] + other.encode("utf-16-le") + exe[at + len(value):])
    code, out, err = Sim(sim.build, str(patched), sim.holder).run(folder, "--version")
    check((code, out) == (0, f"korvel-sim {other}\n"), f"--version of a copy that says {other}: {code}, {out!r}")


def test_output_failures(sim, folder):
    # The usage, the lint's report and the figures are what these runs are
    # for: a standard output that takes none of it is an error, over the
    # lint's findings too.
    (pathlib.Path(folder) / "s.txt").write_bytes(LINT_SCRIPT)
    for args in (["--help"], ["--script", "s.txt", "--lint"], ["--seed", "3", "--frames", "5", "--bench"]):
        for how in ("full", "closed"):
            code, _, err = sim.run(folder, *args, stdout=how)
            check((code, err) == (1, "korvel-sim: cannot write the standard output\n"),
                  f"{args} with the standard output {how}: {code}, {err!r}")


LINT_SCRIPT = (
    b"; walls\r\n"
    b"LINE 0 100 50 100 1\r\n"
    b"PENWIDTH 3 \r\n"
    b"circle 1 2 3 4 1\r\n"
    b"LINE 0 380 300 380 7\r\n"
    b"BOX 10 10 20 20 1 ;a-very-long-note\r\n"
    + b"LINE 1 2 3 4 1" + b" " * 240 + b"XX\r\n"
    + b"\r\n"
    b"LINE\t1 2 3 4 1\r\n"
    b"BOX 500 500 600 600 1\r\n"
    b"PENWIDTH -3\r\n"
    b"LINE 1.5 2 3 4 1\r\n"
    b"LINE 10 10 20 20 1 ; a wall\r\n"
    + b";" + b"-" * 253 + b"FILLBOX 30 30 40 40 1\r\n"
    + b"BOX 1 2 3 4 1\x1a\r\nnope\r\n"
)
CTRL_Z = b"\x1a"
LONGER = "the line is longer than 254 bytes, and Korvel reads it from its byte 255 on as a line of its own, "
LINT_REPORT = (
    's.txt:3: "PENWIDTH 3 ": PENWIDTH takes exactly 2 fields, the word and the width; this line has 3'
    ' (the blank at the end of the line adds an empty field)\n'
    's.txt:4: "circle 1 2 3 4 1": unknown word "CIRCLE"\n'
    's.txt:5: "LINE 0 380 300 380 7": colour 7 is outside 0..3\n'
    's.txt:6: "BOX 10 10 20 20 1 ;a-very-long-note": field 7 has 15 bytes or more, which voids the whole line\n'
    f's.txt:7 (piece 2): "XX": {LONGER}which does nothing: unknown word "XX"\n'
    's.txt:9: "LINE\\x091 2 3 4 1": LINE takes 6 fields or more, the word, four numbers and the colour;'
    ' this line has 1 (a tab ends the line)\n'
    's.txt:10: "BOX 500 500 600 600 1": the box lies wholly outside the Surface (x 0..335, y 0..401) and draws'
    ' nothing\n'
    's.txt:11: "PENWIDTH -3": a width below 0 draws as its magnitude: lines and outlines 3 cells wide\n'
    's.txt:12: "LINE 1.5 2 3 4 1": field 2, "1.5", is read as 1: a number ends at its first byte that is not'
    ' a digit\n'
    's.txt:13: "LINE 10 10 20 20 1 ; a wall": the fields after the colour are ignored: "; a wall"\n'
    f's.txt:14 (piece 2): "FILLBOX 30 30 40 40 1": {LONGER}which fills a box\n'
    f's.txt:15: a Ctrl-Z (0x1A) at byte {LINT_SCRIPT.index(CTRL_Z) + 1} of the file ends the script; nothing after'
    ' it is read\n'
)

# What the lint tells of a line, shown by what korvel-sim draws: each script
# draws the same world as the one it is read as, "" drawing nothing.
READ_AS = [
    (b"BOX 500 500 600 600 1\r\n", b""),
    (b"FILLBOX 336 0 400 50 1\r\nBOX 10 -30 20 0 1\r\n", b""),
    (b"LINE -50 10 -1 300 1\r\nBOX -10 -10 400 500 1\r\n", b""),
    (b"PENWIDTH -3\r\nLINE 20 200 150 260 1\r\n", b"PENWIDTH 3\r\nLINE 20 200 150 260 1\r\n"),
    (b"LINE 1.5 200 150.9 260 1x\r\n", b"LINE 1 200 150 260 1\r\n"),
    (b"LINE 10 100 200 100 1 ; a wall\r\n", b"LINE 10 100 200 100 1\r\n"),
    (b";" + b"-" * 253 + b"FILLBOX 30 100 90 140 1\r\n", b"FILLBOX 30 100 90 140 1\r\n"),
]


def test_lint_tells_what_korvel_does(sim, folder):
    folder = pathlib.Path(folder)
    (folder / "none.txt").write_bytes(b"")
    nothing = sim.picture(folder, "--seed", "1", "--script", "none.txt")
    for written, read in READ_AS:
        (folder / "written.txt").write_bytes(written)
        (folder / "read.txt").write_bytes(read)
        code, out, _ = sim.run(folder, "--script", "written.txt", "--lint")
        check(code == 3, f"{written[-40:]!r}: the lint exits {code} with {out!r}")
        pictures = [sim.picture(folder, "--seed", "1", "--script", name) for name in ("written.txt", "read.txt")]
        check(pictures[0] == pictures[1], f"{written[-40:]!r} does not draw what the lint says it is read as")
        check(bool(read) == (pictures[1] != nothing), f"{read!r} draws {'nothing' if read else 'something'}")


def test_lint(sim, folder):
    (pathlib.Path(folder) / "s.txt").write_bytes(LINT_SCRIPT)
    code, out, err = sim.run(folder, "--script", "s.txt", "--lint")
    check(code == 3 and err == "", f"--lint with findings: exit code {code}, {err!r}")
    if out != LINT_REPORT:
        failures.append("--lint report differs:\n" + out + "--- expected:\n" + LINT_REPORT)
    # Findings and a run: the picture is written, the findings still told.
    code, out, err = sim.run(folder, "--script", "s.txt", "--lint", "--frames", "3", "--png", "out.png")
    check((code, out, err) == (3, LINT_REPORT, "") and (pathlib.Path(folder) / "out.png").exists(),
          f"--lint with findings and --png: {code}, {err!r}")
    (pathlib.Path(folder) / "clean.txt").write_bytes(SCRIPT)
    code, out, err = sim.run(folder, "--script", "clean.txt", "--lint")
    check((code, out, err) == (0, "", ""), f"--lint of a clean script: {code}, {out!r}, {err!r}")


SCRIPT = b"FILLBOX 100 200 140 220 1\r\nLINE 0 300 200 300 0\r\nFILLBOX 20 360 50 390 3\r\n"


def test_picture(sim, folder):
    data = sim.picture(folder, "--seed", "1", "--frames", "0")
    if data is None:
        return
    try:
        size, palette, rows = decode_png(data)
    except ValueError as error:
        failures.append(f"the PNG does not decode: {error}")
        return
    check(size == (WIDTH, HEIGHT), f"picture size {size}")
    check(palette == PALETTE, f"palette {palette}")
    cell = lambda x, y: rows[y][x]
    values = b"".join(rows)
    check(max(values) < len(PALETTE), f"a cell value {max(values)} outside the palette")
    # The world as start-up leaves it: the border, the reservoir's grains in
    # the light shade, the closed gate, the lift wall.
    border = [(x, y) for x in range(WIDTH) for y in (0, HEIGHT - 1)] + \
             [(x, y) for y in range(HEIGHT) for x in (0, WIDTH - 1)]
    check(all(cell(x, y) == WALL for x, y in border), "the border is not all wall")
    check(values.count(GRAIN) == 15190 and values.count(GRAIN_DARK) == 0,
          f"{values.count(GRAIN)} light and {values.count(GRAIN_DARK)} dark grain cells at start")
    check(all(cell(x, y) == GRAIN for x in range(1, 311) for y in range(10, 59)), "the reservoir is not full")
    check(all(cell(x, 59) == WALL for x in range(312)), "the gate is not closed")
    check(all(cell(327, y) == WALL for y in range(10, 396)), "the lift wall is not whole")

    # The script named with --script draws, and init.txt is what runs without it.
    (pathlib.Path(folder) / "walls.txt").write_bytes(SCRIPT)
    named = sim.picture(folder, "--seed", "1", "--frames", "0", "--script", "walls.txt")
    (pathlib.Path(folder) / "init.txt").write_bytes(SCRIPT)
    default = sim.picture(folder, "--seed", "1", "--frames", "0")
    (pathlib.Path(folder) / "init.txt").unlink()
    if named is None or default is None:
        return
    check(named == default, "init.txt and --script of the same file give different pictures")
    _, _, rows = decode_png(named)
    # A filled box without outline leaves its right column and bottom row out.
    check(all(rows[y][x] == WALL for x in range(100, 139) for y in range(200, 219)), "the script's box is missing")
    check(all(rows[300][x] == EMPTY for x in range(1, 200)), "the script's empty line is missing")
    check(all(rows[y][x] == GRAIN_DARK for x in range(20, 49) for y in range(360, 389)),
          "the script's motionless dark block is missing")


def test_same_file(sim, folder):
    # Refused before anything is read or written, however the two are spelt.
    folder = pathlib.Path(folder)
    (folder / "s.txt").write_bytes(SCRIPT)
    (folder / "init.txt").write_bytes(SCRIPT)
    os.link(folder / "s.txt", folder / "link.txt")
    os.symlink("s.txt", folder / "symlink.txt")
    windows = "Z:" + str(folder / "s.txt").replace("/", "\\")
    before = files(folder)
    cases = [
        (["--script", "s.txt"], "s.txt", "s.txt"),
        (["--script", "s.txt"], "./S.TXT", "s.txt"),
        (["--script", "s.txt"], "link.txt", "s.txt"),
        (["--script", "s.txt"], "symlink.txt", "s.txt"),
        (["--script", "s.txt"], windows, "s.txt"),
        (["--script", windows, "--lint"], "s.txt", windows),
        ([], "init.txt", "init.txt"),
    ]
    for args, png, script in cases:
        for option in ("--png", "--gif"):
            code, out, err = sim.run(folder, *args, "--frames", "5", option, png)
            message = f"korvel-sim: the picture file {png} is the script {script}; nothing was written\n"
            check((code, out, err) == (2, "", message), f"{args} {option} {png}: {code}, {out!r}, {err!r}")
            check(files(folder) == before, f"{args} {option} {png} changed the folder")
    # The animation and the picture in one file, there or not yet, also
    # where its full path is longer than 260 characters.
    (folder / "old.png").write_bytes(b"old")
    deep = folder / ("d" * 200)
    deep.mkdir()
    far = f"{deep.name}\\{'n' * 80}.png"
    before = files(folder)
    for png, gif in (("new.png", "NEW.png"), ("old.png", "./OLD.PNG"), ("old.png", windows[:-5] + "old.png"),
                     (far, far.upper())):
        code, out, err = sim.run(folder, "--frames", "5", "--png", png, "--gif", gif)
        message = f"korvel-sim: the picture file {png} is the animation file {gif}; nothing was written\n"
        check((code, out, err) == (2, "", message), f"--png {png} --gif {gif}: {code}, {out!r}, {err!r}")
        check(files(folder) == before and not any(deep.iterdir()), f"--png {png} --gif {gif} changed the folder")
    deep.rmdir()
    # Another file of the same bytes is another file.
    (folder / "copy.txt").write_bytes(SCRIPT)
    code, out, err = sim.run(folder, "--script", "s.txt", "--png", "copy.txt")
    check(code == 0 and (folder / "copy.txt").read_bytes()[:4] == b"\x89PNG", f"a copy of the script: {code}, {err!r}")


def fill(path):
    with open(path, "wb", buffering=0) as filler:
        try:
            while True:
                filler.write(b"\0" * 4096)
        except OSError:
            pass


def test_picture_replaced_whole(sim, folder):
    folder = pathlib.Path(folder)
    old = os.urandom(5000)
    (folder / "old.png").write_bytes(old)
    # Killed mid-run: the progress line shows that the frames are running.
    run = sim.start_on_console(folder, "--frames", "100000000", "--png", "old.png", "--gif", "old.gif",
                               "--every", "20000")
    shown = run.read(until=r"frame \d+ of 100000000", timeout=60)
    running = run.process.poll() is None
    kill_session(run.process.pid)
    run.process.wait(timeout=60)
    os.close(run.master)
    check(running and "frame" in shown, f"the long run was not running when killed: {shown!r}")
    # The new files, open from the start, go with the program.
    left = settled(folder, {"old.png": old})
    check(left == {"old.png": old}, f"a killed run left {sorted(left)}, the old picture "
          f"{'intact' if (folder / 'old.png').read_bytes() == old else 'changed'}")
    # A run that ends puts the new picture in its place, nothing beside it.
    code, _, err = sim.run(folder, "--seed", "1", "--frames", "0", "--png", "old.png")
    check(code == 0 and list(files(folder)) == ["old.png"] and decode_png(files(folder)["old.png"])[0] ==
          (WIDTH, HEIGHT), f"replacing a picture: {code}, {err!r}, {sorted(files(folder))}")

    # A disk too full for the picture: the folder as it was, the error told.
    disk = folder / "disk"
    disk.mkdir()
    if not mounted_tmpfs(disk, "size=64k"):
        return
    try:
        for keep in (True, False):
            for option, name in (("--png", "old.png"), ("--gif", "old.gif")):
                for path in disk.iterdir():
                    path.unlink()
                if keep:
                    (disk / name).write_bytes(old)
                fill(disk / "fill")
                before = files(disk)
                code, out, err = sim.run(disk, "--frames", "3", option, name)
                role = "picture" if option == "--png" else "animation"
                check(code == 1 and out == "" and err.startswith(f"korvel-sim: cannot write the {role} file {name}: ")
                      and err.count("\n") == 1, f"full disk, {option}, an old picture {keep}: {code}, {out!r}, {err!r}")
                after = files(disk)
                check(after == before, f"full disk, {option}, an old picture {keep}: the folder held {sorted(before)}, "
                      f"then {sorted(after)}, the old picture {'intact' if after.get(name) == old else 'changed'}")
        # The animation goes into its file as it comes: a disk that fills
        # during the run ends it there, and the old animation stays.
        for path in disk.iterdir():
            path.unlink()
        (disk / "old.gif").write_bytes(old)
        code, out, err = sim.run(disk, "--seed", "3", "--frames", "20000", "--every", "1", "--gif", "old.gif")
        check(code == 1 and out == "" and re.fullmatch(r"korvel-sim: cannot write the animation file old.gif: "
                                                       r"[^;\n]+; it is as it was\n", err),
              f"a disk that fills during the run: {code}, {out!r}, {err!r}")
        check(files(disk) == {"old.gif": old}, f"a disk that fills during the run: the folder held {sorted(files(disk))}")
    finally:
        unmount(disk)


def frames_lasting(sim, folder, seconds):
    """How many frames run for about that long on this machine, as --bench
    measures them; None when it does not tell."""
    code, out, err = sim.run(folder, "--seed", "1", "--frames", "2000", "--bench")
    mean = re.search(r"^frame: ([0-9.]+) us mean$", out, re.M)
    if not check(code == 0 and mean, f"--bench to size the long run: {code}, {out!r}, {err!r}"):
        return None
    return min(max(int(seconds * 1e6 / float(mean.group(1))), 20000), 2000000)


def test_progress(sim, folder):
    # A long run is some 8 seconds of frames.
    frames = frames_lasting(sim, folder, 8)
    if frames is None:
        return
    progress = rf"frame (\d+) of {frames} \((\d+)\.\d %\), (\d+) frames/s, 0:\d\d:\d\d left *"
    # All three at once, to keep the test short: the long run on a console and
    # with its standard error a pipe, and a short run on a console.
    long_run = sim.start_on_console(folder, "--seed", "1", "--frames", str(frames))
    short_run = sim.start_on_console(folder, "--seed", "1", "--frames", "2000")
    piped = subprocess.Popen(sim.command("--seed", "1", "--frames", str(frames)), cwd=folder,
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    code, out, shown = short_run.finish()
    check((code, out) == (0, "") and "frame" not in shown, f"a short run on a console: {code}, {out!r}, {shown!r}")
    code, out, shown = long_run.finish()
    pieces = shown.split("\r")
    lines = [re.fullmatch(progress, piece) for piece in pieces if "frame" in piece]
    check(code == 0 and out == "" and len(lines) >= 3 and all(lines), f"a long run on a console: {code}, {out!r}, "
          f"{len(lines)} lines: {shown!r}")
    if lines and all(lines):
        done = [int(line.group(1)) for line in lines]
        check(done == sorted(set(done)) and 0 < done[0] < frames, f"frames done in turn: {done}")
    # The line is taken off the screen at the end.
    check(pieces[-1] == "" and len(pieces) >= 2 and pieces[-2].strip() == "" and len(pieces[-2]) >= 40,
          f"the console's last line: {pieces[-3:]!r}")
    out, err = piped.communicate(timeout=120)
    check((piped.returncode, out, err) == (0, b"", b""), f"a long run, stderr a pipe: {piped.returncode}, {err!r}")


def test_determinism(sim, folder):
    # Seeds 1 and 2 first open the gate in frame 11, with slots of different
    # widths (x = 82..88 and 82..90).
    runs = {(seed, frames): sim.picture(folder, "--seed", str(seed), "--frames", str(frames))
            for seed, frames in ((1, 10), (2, 10), (1, 11), (2, 11), (1, 300), (2, 300))}
    again = sim.picture(folder, "--seed", "1", "--frames", "300")
    if None in runs.values() or again is None:
        return
    check(runs[(1, 300)] == again, "the same seed gave different pictures after 300 frames")
    check(runs[(1, 10)] == runs[(2, 10)], "different seeds differ before the gate first opens")
    check(runs[(1, 11)] != runs[(2, 11)], "different seeds give the same picture after the first opening")
    check(runs[(1, 300)] != runs[(2, 300)], "different seeds give the same picture after 300 frames")
    _, _, rows = decode_png(runs[(1, 11)])
    gate = bytes(rows[59][80:93])
    check(gate == bytes([WALL, WALL] + [EMPTY] * 7 + [WALL] * 4), f"seed 1's first opening: {list(gate)}")


def identify(path):
    """Each picture of a GIF as ImageMagick reads it, (canvas width, canvas
    height, (left, top, width, height) of its rectangle, delay in hundredths
    of a second, disposal), and its loop count: 0 for ever, None when it has
    none."""
    done = subprocess.run(["identify", "-format", "%W %H %X %Y %w %h %T %D\n", str(path)], capture_output=True,
                          timeout=60)
    pictures = [(int(w), int(h), (int(x), int(y), int(rw), int(rh)), int(delay), dispose)
                for w, h, x, y, rw, rh, delay, dispose in (line.split() for line in done.stdout.decode().splitlines())]
    verbose = subprocess.run(["identify", "-verbose", f"{path}[0]"], capture_output=True, timeout=60)
    loop = re.search(r"^ *Iterations: (\d+)$", verbose.stdout.decode(), re.M)
    return pictures, int(loop.group(1)) if loop else None


def rgb(picture):
    """The RGB bytes of a picture as ImageMagick decodes it."""
    return subprocess.run(["convert", str(picture), "rgb:-"], capture_output=True, timeout=60).stdout


def shown(path, width, height):
    """The RGB bytes of every picture of a GIF as a viewer shows it, each
    drawn over the ones before (ImageMagick's -coalesce)."""
    data = subprocess.run(["convert", str(path), "-coalesce", "rgb:-"], capture_output=True, timeout=120).stdout
    size = width * height * 3
    return [data[at:at + size] for at in range(0, len(data), size)]


def check_animation(sim, folder, name, args, frames, scale, delay):
    """The animation that korvel-sim wrote as name with args: a picture of
    the world after each of frames, every one at scale equal to korvel-sim's
    own PNG after as many frames of the same run, each shown for delay cs and
    left in place for the next, which draws only the rectangle of what
    changed, and the whole looping for ever."""
    path = pathlib.Path(folder) / name
    pictures, loop = identify(path)
    width, height = WIDTH * scale, HEIGHT * scale
    if not check(len(pictures) == len(frames), f"{name}: {len(pictures)} pictures, not {len(frames)}"):
        return
    check({(w, h) for w, h, _, _, _ in pictures} == {(width, height)}, f"{name}: canvases {pictures}")
    check(pictures[0][2] == (0, 0, width, height), f"{name}: the first picture is {pictures[0][2]}, not whole")
    check(all(rect[2] * rect[3] < width * height for _, _, rect, _, _ in pictures[1:]),
          f"{name}: a picture after the first is drawn whole: {[rect for _, _, rect, _, _ in pictures]}")
    timing = {(d, dispose) for _, _, _, d, dispose in pictures}
    check(timing == {(delay, "None")}, f"{name}: delays and disposal {timing}, not {delay} cs and None")
    check(loop == 0, f"{name}: loop count {loop}, not 0 (for ever)")
    scaled = ["--scale", str(scale)] if scale != 1 else []
    for picture, (after, seen) in enumerate(zip(frames, shown(path, width, height))):
        code, _, err = sim.run(folder, *args, "--frames", str(after), *scaled, "--png", "at.png")
        check(code == 0 and seen == rgb(pathlib.Path(folder) / "at.png"),
              f"{name}: picture {picture} is not the PNG after {after} frames at {scale}: {code}, {err!r}")
    pathlib.Path(folder, "at.png").unlink(missing_ok=True)


def test_animation(sim, folder):
    folder = pathlib.Path(folder)
    # Seed 3 opens the gate in frame 11: grains fall through the pictures.
    # The world at start and after every 4 frames, each shown for the 12 cs
    # that 4 frames take at 30 ms.
    code, out, err = sim.run(folder, "--seed", "3", "--frames", "40", "--every", "4", "--gif", "anim.gif")
    if check((code, out, err) == (0, "", ""), f"--gif --every 4: {code}, {out!r}, {err!r}"):
        check_animation(sim, folder, "anim.gif", ["--seed", "3"], range(0, 41, 4), 1, 12)
    # By default every second frame, the last one left out where the frames
    # do not end on one: frames 0, 2 and 4 of 5, shown for 6 cs each.
    code, out, err = sim.run(folder, "--seed", "3", "--frames", "5", "--gif", "default.gif")
    if check((code, out, err) == (0, "", ""), f"--gif of 5 frames: {code}, {out!r}, {err!r}"):
        check_animation(sim, folder, "default.gif", ["--seed", "3"], [0, 2, 4], 1, 6)
    check(sorted(files(folder)) == ["anim.gif", "default.gif"], f"the runs left {sorted(files(folder))}")


def magnified(rows, factor):
    return [bytes(cell for cell in row for _ in range(factor)) for row in rows for _ in range(factor)]


def test_scale_and_from(sim, folder):
    folder = pathlib.Path(folder)
    # Each cell a square: the PNG at 3 is the PNG at 1 magnified, palette and all.
    plain = sim.picture(folder, "--seed", "3", "--frames", "30")
    big = sim.picture(folder, "--seed", "3", "--frames", "30", "--scale", "3")
    if plain is None or big is None:
        return
    _, palette, rows = decode_png(plain)
    size, big_palette, big_rows = decode_png(big)
    check(size == (WIDTH * 3, HEIGHT * 3) and big_palette == palette, f"--scale 3: {size}, {big_palette}")
    check(big_rows == magnified(rows, 3), "--scale 3 is not each cell as a 3 x 3 square")
    # The animation from frame 20, every 10, at 2: the worlds after 20, 30
    # and 40 frames, each as the PNG at 2 after as many frames; the script
    # draws in the pictures' rectangles.
    (folder / "walls.txt").write_bytes(SCRIPT)
    script = ["--seed", "3", "--script", "walls.txt"]
    code, out, err = sim.run(folder, *script, "--frames", "45", "--from", "20", "--every", "10", "--scale", "2",
                             "--gif", "anim.gif")
    if check((code, out, err) == (0, "", ""), f"--gif --from 20: {code}, {out!r}, {err!r}"):
        check_animation(sim, folder, "anim.gif", script, [20, 30, 40], 2, 30)
        pictures = shown(folder / "anim.gif", WIDTH * 2, HEIGHT * 2)
        check(pictures[0] != pictures[-1], "the world stood still from frame 20 to 40")
    # --from as many frames as run: one picture, the last world.
    code, _, err = sim.run(folder, "--seed", "3", "--frames", "40", "--from", "40", "--gif", "last.gif")
    pictures, _ = identify(folder / "last.gif")
    check(code == 0 and len(pictures) == 1, f"--from 40 of 40 frames: {code}, {len(pictures)} pictures, {err!r}")


def test_unplaceable_animation(sim, folder):
    # A folder of the animation's name: refused before the frames, and when
    # it comes in their place during the run, the animation cannot be put in
    # place: then the finished animation stays beside it, under the name that
    # the one line tells. Either way exit code 1.
    folder = pathlib.Path(folder)
    (folder / "anim.gif").mkdir()
    code, out, err = sim.run(folder, "--frames", "3", "--gif", "anim.gif")
    check(code == 1 and out == "" and err == "korvel-sim: cannot open the animation file anim.gif: "
          "It is a folder, not a file. Access denied\n", f"--gif naming a folder: {code}, {out!r}, {err!r}")
    (folder / "anim.gif").rmdir()
    frames = frames_lasting(sim, folder, 5)
    if frames is None:
        return
    run = sim.start_on_console(folder, "--seed", "1", "--frames", str(frames), "--gif", "anim.gif",
                               "--every", "21845")
    shown = run.read(until=r"frame \d+ of", timeout=60)
    if check(run.process.poll() is None and "frame" in shown, f"the long run was not running: {shown!r}"):
        (folder / "anim.gif").mkdir()
    code, out, shown = run.finish()
    kept = kept_file(folder, "animation", "anim.gif", "gif", shown)
    check(code == 1 and kept is not None,
          f"--gif whose name became a folder's during the run: {code}, {out!r}, {shown[-300:]!r}")
    check(sorted(path.name for path in folder.rglob("*")) == sorted(["anim.gif", kept.name if kept else "?"]),
          f"the failed runs left {sorted(path.name for path in folder.rglob('*'))}")
    if kept is not None:
        pictures, _ = identify(kept)
        check(len(pictures) == frames // 21845 + 1, f"the kept animation holds {len(pictures)} pictures")


def kept_file(folder, content, name, extension, shown):
    """The file that the run's last line names as kept beside name, or
    None when the line is not as it should be."""
    # The console breaks the line where it is full.
    shown = shown.replace("\r\r\n", "")
    kept = re.search(rf"korvel-sim: cannot write the {content} file {re.escape(name)}: [^;]+; it is as it "
                     rf"was, and the new {content} is kept as (Z:\\.*\\(kvs[0-9a-f]{{4}}\.{extension}))$", shown)
    if not check(kept is not None, f"no line names the kept {content}: {shown[-300:]!r}"):
        return None
    path = folder / kept.group(2)
    windows = "Z:" + str(path).replace("/", "\\")
    check(kept.group(1) == windows and path.is_file(), f"the kept file {kept.group(1)}, not {windows}")
    return path if path.is_file() else None


def test_kept_after_a_failed_replace(sim, folder):
    # Another program opens the old picture during the run and holds it past
    # the end: the new one cannot take its place, and stays beside it, named.
    folder = pathlib.Path(folder)
    old = b"the old picture"
    (folder / "out.png").write_bytes(old)
    frames = frames_lasting(sim, folder, 5)
    if frames is None:
        return
    run = sim.start_on_console(folder, "--seed", "1", "--frames", str(frames), "--png", "out.png")
    shown = run.read(until=r"frame \d+ of", timeout=60)
    if not check(run.process.poll() is None and "frame" in shown, f"the long run was not running: {shown!r}"):
        run.finish()
        return
    holder = Holder(sim, folder, "out.png", 1)
    try:
        code, out, shown = run.finish()
    finally:
        holder.release()
    kept = kept_file(folder, "picture", "out.png", "png", shown)
    check(code == 1 and (folder / "out.png").read_bytes() == old, f"a held picture: {code}, the old one "
          f"{'intact' if (folder / 'out.png').read_bytes() == old else 'changed'}")
    if kept is not None:
        check(decode_png(kept.read_bytes())[0] == (WIDTH, HEIGHT), "the kept picture is no whole PNG")
        check(sorted(files(folder)) == sorted(["out.png", kept.name]), f"the run left {sorted(files(folder))}")


def test_refusals(sim, folder):
    # Each refused before the first frame of a run that would take a while,
    # naming its file, the role it has and the real cause; the folder stays
    # as it was.
    folder = pathlib.Path(folder)
    frames = frames_lasting(sim, folder, 20)
    if frames is None:
        return
    (folder / "anim.gif").mkdir()
    (folder / "read-only.png").write_bytes(b"old")
    os.chmod(folder / "read-only.png", 0o444)
    (folder / "held.png").write_bytes(b"old")
    long = "b" * 300 + ".png"
    cases = [
        (["--png", "NUL"], "the picture file NUL: It is a device, not a file\n"),
        (["--png", "sub\\x.png"], "the picture file sub\\x.png: Its folder is not there. "),
        (["--gif", "anim.gif"], "the animation file anim.gif: It is a folder, not a file. "),
        (["--png", long], f"the picture file {long}: A name in its path is too long. "),
        (["--png", "read-only.png"], "the picture file read-only.png: It is read-only. "),
        # It lets others read, write and delete: only the replace at the end
        # would have failed.
        (["--png", "held.png"], "the picture file held.png: Another program has it open. "),
    ]
    holder = Holder(sim, folder, "held.png", 7)
    try:
        before = files(folder)
        for args, message in cases:
            start = time.monotonic()
            code, out, err = sim.run(folder, "--seed", "1", "--frames", str(frames), *args)
            check(code == 1 and out == "" and err.startswith("korvel-sim: cannot open " + message)
                  and err.count("\n") == 1 and time.monotonic() - start < 10, f"{args}: {code}, {out!r}, {err!r}")
        check(files(folder) == before, f"the refused runs changed the folder: {sorted(files(folder))}")
    finally:
        holder.release()
    # A folder that takes no new file, where Wine's GetTempFileName says yes
    # without making one.
    closed = folder / "closed"
    closed.mkdir()
    if not mounted_tmpfs(closed, "ro,size=64k"):
        return
    try:
        code, out, err = sim.run(folder, "--seed", "1", "--frames", str(frames), "--png", "closed/out.png")
        check(code == 1 and out == "" and err.startswith(
            "korvel-sim: cannot open the picture file closed/out.png: Its folder takes no new file. "),
            f"a folder that takes no file: {code}, {out!r}, {err!r}")
    finally:
        unmount(closed)


def test_links(sim, folder):
    # Through a symbolic link the file it leads to takes the picture, in its
    # own folder, and the link stays a link; that file keeps its attributes
    # (Wine keeps them in an extended attribute), here hidden.
    folder = pathlib.Path(folder)
    (folder / "real").mkdir()
    real = folder / "real" / "picture.png"
    real.write_bytes(b"old")
    os.symlink("real/picture.png", folder / "link.png")
    try:
        os.setxattr(real, "user.DOSATTRIB", b"0x2")
        hidden = True
    except OSError as error:
        print(f"test_links: no extended attributes here, the hidden file is skipped: {error}")
        hidden = False
    code, out, err = sim.run(folder, "--seed", "1", "--frames", "0", "--png", "link.png")
    check((code, out, err) == (0, "", ""), f"--png through a link: {code}, {out!r}, {err!r}")
    check((folder / "link.png").is_symlink() and os.readlink(folder / "link.png") == "real/picture.png",
          "the link is no longer the link it was")
    check(real.read_bytes()[:8] == b"\x89PNG\r\n\x1a\n", "the file the link leads to did not get the picture")
    check(sorted(path.name for path in folder.rglob("*")) == ["link.png", "picture.png", "real"],
          f"the run left {sorted(path.name for path in folder.rglob('*'))}")
    if hidden:
        attributes = os.getxattr(real, "user.DOSATTRIB").decode()
        check(int(attributes, 16) & 2, f"the picture is no longer hidden: {attributes}")


def test_names_in_any_script(sim, folder):
    # Names outside every ANSI code page, as korvel.exe takes them: read and
    # written, and told right in a pipe (as UTF-8) and on a console.
    folder = pathlib.Path(folder)
    (folder / "日本語.txt").write_bytes(SCRIPT)
    code, out, err = sim.run(folder, "--seed", "1", "--frames", "0", "--script", "日本語.txt", "--png", "絵.png")
    check((code, out, err) == (0, "", ""), f"--script 日本語.txt --png 絵.png: {code}, {out!r}, {err!r}")
    if (folder / "絵.png").is_file():
        _, _, rows = decode_png((folder / "絵.png").read_bytes())
        check(all(rows[y][x] == WALL for x in range(100, 139) for y in range(200, 219)), "the script did not draw")
    (folder / "直線.txt").write_bytes(b"circle 1 2 3 4 1\r\n")
    code, out, err = sim.run(folder, "--script", "直線.txt", "--lint")
    out = out.encode("latin-1").decode("utf-8", "replace")
    check((code, out) == (3, '直線.txt:1: "circle 1 2 3 4 1": unknown word "CIRCLE"\n'), f"--lint: {code}, {out!r}")
    code, _, err = sim.run(folder, "--script", "無い.txt")
    err = err.encode("latin-1").decode("utf-8", "replace")
    check((code, err) == (1, "korvel-sim: cannot open the script 無い.txt\n"), f"in a pipe: {code}, {err!r}")
    code, _, shown = sim.start_on_console(folder, "--script", "無い.txt").finish()
    shown = shown.encode("latin-1").decode("utf-8", "replace")
    check(code == 1 and "korvel-sim: cannot open the script 無い.txt" in shown, f"on a console: {code}, {shown!r}")


def test_narrow_console(sim, folder):
    # On a console of 50 columns each progress line keeps to 49, so that it
    # does not wrap, by dropping whole fields: here the rate.
    frames = frames_lasting(sim, folder, 5)
    if frames is None:
        return
    run = sim.start_on_console(folder, "--seed", "1", "--frames", str(frames), columns=50)
    code, out, shown = run.finish()
    lines = [piece for piece in shown.split("\r") if piece.strip()]
    whole = rf"frame \d+ of {frames} \(\d+\.\d %\), 0:\d\d:\d\d left *"
    check(code == 0 and len(lines) >= 2 and all(re.fullmatch(whole, line) and len(line) <= 49 for line in lines),
          f"a long run on 50 columns: {code}, {out!r}, {lines!r}")


def main():
    build, exe, holder = pathlib.Path(sys.argv[1]), sys.argv[2], sys.argv[3]
    sim = Sim(build, exe, holder)
    for test in (test_options, test_version, test_output_failures, test_lint, test_lint_tells_what_korvel_does,
                 test_picture, test_same_file, test_picture_replaced_whole, test_progress, test_determinism,
                 test_animation, test_scale_and_from, test_unplaceable_animation, test_kept_after_a_failed_replace,
                 test_refusals, test_links, test_names_in_any_script, test_narrow_console):
        with tempfile.TemporaryDirectory() as folder:
            before, start = len(failures), time.monotonic()
            test(sim, folder)
            print(f"{test.__name__}: {'ok' if len(failures) == before else 'FAILED'} "
                  f"({time.monotonic() - start:.1f} s)")
    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
