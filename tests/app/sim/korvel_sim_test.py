"""The real korvel-sim.exe under Wine: its options and exit codes, the lint's
report through the run time's text mode, the PNG it writes and whether runs
repeat.

    korvel_sim_test.py BUILD EXE

Runs the exe through tools/wine-run in the build tree's Wine environment (the
ctest `wine` fixture brings it up), each run in a scratch folder of its own.
Needs nothing beyond Python's standard library.
"""

import pathlib
import re
import struct
import subprocess
import sys
import tempfile
import zlib

TOOLS = pathlib.Path(__file__).resolve().parents[3] / "tools"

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
    def __init__(self, build, exe):
        self.build = build
        self.exe = exe

    def run(self, folder, *args):
        """(exit code, stdout, stderr), line ends as the console writes them
        turned into plain line feeds."""
        done = subprocess.run([str(TOOLS / "wine-run"), str(self.build), self.exe, *args], cwd=folder,
                              capture_output=True, timeout=120)
        text = [stream.decode("latin-1").replace("\r\n", "\n") for stream in (done.stdout, done.stderr)]
        return done.returncode, text[0], text[1]

    def picture(self, folder, *args):
        """The cells of the PNG that a run writes, or None."""
        path = pathlib.Path(folder) / "out.png"
        path.unlink(missing_ok=True)
        code, _, err = self.run(folder, *args, "--png", "out.png")
        if not check(code == 0, f"{args}: exit code {code}, {err.strip()}"):
            return None
        return path.read_bytes()


def decode_png(data):
    """The palette and the rows of cell values of an 8-bit indexed PNG;
    raises ValueError for anything else."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("no PNG signature")
    pos, chunks = 8, []
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        (crc,) = struct.unpack(">I", data[pos + 8 + length:pos + 12 + length])
        if zlib.crc32(kind + body) != crc:
            raise ValueError(f"bad CRC in {kind}")
        chunks.append((kind, body))
        pos += 12 + length
    kinds = [kind for kind, _ in chunks]
    if kinds[0] != b"IHDR" or kinds[-1] != b"IEND":
        raise ValueError(f"chunks {kinds}")
    width, height, depth, colour_type, _, _, interlace = struct.unpack(">IIBBBBB", chunks[0][1])
    if (depth, colour_type, interlace) != (8, 3, 0):
        raise ValueError(f"depth {depth}, colour type {colour_type}, interlace {interlace}")
    plte = b"".join(body for kind, body in chunks if kind == b"PLTE")
    palette = [tuple(plte[i:i + 3]) for i in range(0, len(plte), 3)]
    raw = zlib.decompress(b"".join(body for kind, body in chunks if kind == b"IDAT"))
    rows, prior = [], bytearray(width)
    for y in range(height):
        line = raw[y * (width + 1):(y + 1) * (width + 1)]
        kind, row = line[0], bytearray(line[1:])
        for x in range(width):
            left = row[x - 1] if x else 0
            up, corner = prior[x], prior[x - 1] if x else 0
            if kind == 1:
                row[x] = (row[x] + left) & 0xFF
            elif kind == 2:
                row[x] = (row[x] + up) & 0xFF
            elif kind == 3:
                row[x] = (row[x] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                row[x] = (row[x] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 0xFF
            elif kind != 0:
                raise ValueError(f"filter {kind} in row {y}")
        rows.append(bytes(row))
        prior = row
    return (width, height), palette, rows


def test_options(sim, folder):
    code, out, err = sim.run(folder, "--help")
    check(code == 0 and out.startswith("usage: korvel-sim [--script FILE]") and err == "",
          f"--help: {code}, {out[:60]!r}, {err!r}")
    usage_errors = [
        (["--bogus"], "korvel-sim: unknown option: --bogus"),
        (["--seed", "12abc"], "korvel-sim: bad number for --seed: 12abc"),
        (["--seed", "4294967296"], "korvel-sim: bad number for --seed: 4294967296"),
        (["--frames", "-1"], "korvel-sim: bad number for --frames: -1"),
        (["--frames", "10", "--png"], "korvel-sim: --png needs a value"),
    ]
    for args, message in usage_errors:
        code, out, err = sim.run(folder, *args)
        check((code, out, err) == (2, "", message + "\n"), f"{args}: {code}, {out!r}, {err!r}")
    io_errors = [
        (["--script", "missing.txt"], "korvel-sim: cannot open the script missing.txt"),
        (["--lint"], "korvel-sim: cannot open the script init.txt"),
        (["--frames", "5", "--png", "no-such-folder/out.png"],
         "korvel-sim: cannot open the picture file no-such-folder/out.png"),
    ]
    for args, message in io_errors:
        code, out, err = sim.run(folder, *args)
        check((code, out, err) == (1, "", message + "\n"), f"{args}: {code}, {out!r}, {err!r}")
    # A missing init.txt is no error when no script is named: Korvel skips it.
    code, out, err = sim.run(folder, "--frames", "3")
    check((code, out, err) == (0, "", ""), f"no script: {code}, {out!r}, {err!r}")
    code, out, err = sim.run(folder, "--seed", "3", "--frames", "40", "--bench")
    check(code == 0 and re.fullmatch(
        r"frames 40, grains 15190, seed 3\n"
        r"frame: [0-9.]+ us mean\n"
        r"grain step: [0-9.]+ ns per grain \(mean over 39 frames without a gate action\)\n", out) is not None,
        f"--bench: {code}, {out!r}, {err!r}")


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
    b"BOX 1 2 3 4 1\x1a\r\nnope\r\n"
)
LINT_REPORT = (
    's.txt:1: "; walls": a comment\n'
    's.txt:3: "PENWIDTH 3 ": PENWIDTH takes exactly 2 fields, the word and the width; this line has 3'
    ' (the blank at the end of the line adds an empty field)\n'
    's.txt:4: "circle 1 2 3 4 1": unknown word "CIRCLE"\n'
    's.txt:5: "LINE 0 380 300 380 7": colour 7 is outside 0..3\n'
    's.txt:6: "BOX 10 10 20 20 1 ;a-very-long-note": field 7 has 15 bytes or more, which voids the whole line\n'
    's.txt:7 (piece 2): "XX": unknown word "XX"\n'
    's.txt:8: "": no command word (the line is empty, or a tab or other control byte comes first)\n'
    's.txt:9: "LINE\\x091 2 3 4 1": LINE takes 6 fields or more, the word, four numbers and the colour;'
    ' this line has 1 (a tab ends the line)\n'
)


def test_lint(sim, folder):
    (pathlib.Path(folder) / "s.txt").write_bytes(LINT_SCRIPT)
    code, out, err = sim.run(folder, "--script", "s.txt", "--lint")
    check(code == 0 and err == "", f"--lint: exit code {code}, {err!r}")
    if out != LINT_REPORT:
        failures.append("--lint report differs:\n" + out + "--- expected:\n" + LINT_REPORT)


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


def main():
    build, exe = pathlib.Path(sys.argv[1]), sys.argv[2]
    sim = Sim(build, exe)
    for test in (test_options, test_lint, test_picture, test_determinism):
        with tempfile.TemporaryDirectory() as folder:
            before = len(failures)
            test(sim, folder)
            print(f"{test.__name__}: {'ok' if len(failures) == before else 'FAILED'}")
    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
