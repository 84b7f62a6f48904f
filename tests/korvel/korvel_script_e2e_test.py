"""The real korvel.exe started beside an init.txt shows the script's figures.

    korvel_script_e2e_test.py BUILD EXE [OUTDIR]

Writes the example script (and a few more lines, bad ones among them) into a
scratch folder, starts the program there, captures its client area and checks
that the walls, the emptied cells and the motionless dark block are where the
script put them, then closes the window and expects exit code 0.
"""

import pathlib
import sys
import tempfile
import time

import korvel_driver as kd

SCRIPT = (
    b"; extra walls for the lower half\r\n"
    b"PENWIDTH 3\r\n"
    b"LINE 20 200 150 260 1\r\n"
    b"PENWIDTH 0\r\n"
    b"box 200 150 300 220 1\r\n"
    b"FILLELLIPSE 60 300 120 340 1\r\n"
    b"FILLBOX 150 120 180 130 0\r\n"
    # An opening in the lift wall, rows 200 to 208.
    b"FILLBOX 326 200 329 210 0\r\n"
    # Cells that look like grains but never move.
    b"FILLBOX 20 360 50 390 3\r\n"
    # Lines that must be skipped without harm.
    b"LINE 0 380 300 380 7\r\n"
    b"ELLIPSE -1000000 -1000000 1000000 1000000 1\r\n"
    b"\x00\xff\x82\xa0 junk 99999999999999999999\r\n"
    b"BOX 10 100 20 110 1 ;a-very-long-note\r\n"
)


def expected_cells():
    """(x, y) -> colour for cells whose colour the script decides for good."""
    cells = {}
    for x in range(200, 300):
        cells[(x, 150)] = cells[(x, 219)] = kd.WALL
    for y in range(150, 220):
        cells[(200, y)] = cells[(299, y)] = kd.WALL
    for x in (40, 85, 130):
        y = 200 + (x - 20) * 60 // 130
        for dy in (-1, 0, 1):
            cells[(x, y + dy)] = kd.WALL
    for y in range(305, 336):
        for x in range(70, 111):
            if ((x + 0.5 - 90) / 30) ** 2 + ((y + 0.5 - 320) / 20) ** 2 < 0.8:
                cells[(x, y)] = kd.WALL
    for y in range(360, 389):
        for x in range(20, 49):
            cells[(x, y)] = kd.GRAIN_DARK
    return cells


def main():
    build = pathlib.Path(sys.argv[1])
    exe = sys.argv[2]
    out = pathlib.Path(sys.argv[3]) if len(sys.argv) > 3 else build / "e2e"
    out.mkdir(parents=True, exist_ok=True)
    failures = []
    with tempfile.TemporaryDirectory() as folder:
        (pathlib.Path(folder) / "init.txt").write_bytes(SCRIPT)
        korvel = kd.Korvel(build, exe, cwd=folder)
        try:
            korvel.find_window()
            time.sleep(2.0)
            image = korvel.capture(out / "script-capture.png")
            if (image.width, image.height) != (336, 402):
                failures.append(f"client area {image.width} x {image.height}")
            else:
                wrong = [(cell, image.pixel(*cell)) for cell, colour in sorted(expected_cells().items())
                         if image.pixel(*cell) != colour]
                if wrong:
                    failures.append(f"{len(wrong)} script cells wrong, first {wrong[:5]}")
                # The opening in the lift wall is no longer wall.
                if any(image.pixel(327, y) == kd.WALL for y in range(200, 209)):
                    failures.append("the script's opening in the lift wall is closed")
                if image.pixel(327, 199) != kd.WALL or image.pixel(327, 209) != kd.WALL:
                    failures.append("the lift wall around the opening is gone")
                # The border is drawn after the script, the bad-colour line is skipped.
                if image.pixel(0, 380) != kd.WALL:
                    failures.append("the border is not wall")
                if any(image.pixel(x, 380) == kd.WALL for x in range(60, 300)):
                    failures.append("a line of colour 7 left wall behind")
            korvel.close_expecting_success(failures)
        finally:
            korvel.kill()
    return kd.report(failures)


if __name__ == "__main__":
    sys.exit(main())
