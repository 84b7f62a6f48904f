#!/usr/bin/env python3
"""text_capture_e2e_test.py BUILD KORVEL_EXE: the texts of the real korvel.exe as
Xvfb shows them, read from captures of its system menu and its about box.

The build tree's Wine environment must be up; the test runs alone on its
display, since it owns the keyboard focus while it runs.

  1. The system menu, opened with Alt+Space, and its pen, eraser and view
     size submenus: every item row of the program's own shows real glyphs.
     A font without them draws each missing glyph as the same empty box, so
     a row in which two sizeable ink shapes are pixel for pixel alike fails;
     the item "普通" of both submenus must look the same, and "普通" and "太い"
     must not, nor "1倍" and "2倍".
  2. The about box: its client area gives the dialog base units (checked
     against the OK button's frame), and so each text control's rectangle.
     Every text line shows all its words (a static text wraps a line that is
     too wide, and the rest falls outside the control), ends short of the
     control's right and bottom edges (a word wider than the control is cut)
     and is as tall as its control, which is one line of the font high (a
     font smaller than the box's scale leaves half of it empty).
"""
import collections
import subprocess
import sys
import tempfile
import time

import korvel_driver as kd

# Ink: a pixel this far (sum of the channel differences) from its background.
INK_DISTANCE = 150
# Smaller ink shapes (dots, dakuten, the thin strokes of a glyph split at an
# empty column) may well repeat in real text; a box is larger.
SIZEABLE_WIDTH = 4
SIZEABLE_INK = 10

# The about box's template: size, and each text control's rectangle in
# dialog units with the number of words its line holds.
DIALOG_UNITS = (219, 79)
OK_BUTTON = (81, 62, 50, 14)
TEXT_LINES = [
    ("program line", (39, 6, 60, 8), 2),
    ("author line", (100, 6, 73, 8), 2),
    ("e-mail line", (43, 24, 134, 8), 2),
    ("online id line", (31, 36, 79, 8), 3),
    ("home page line", (2, 48, 216, 8), 3),
]


def fail(failures):
    sys.exit(kd.report(failures))


def note(message):
    print("text_capture:", message, flush=True)


def capture(program, window):
    raw = subprocess.run(["import", "-window", window, "-depth", "8", "ppm:-"], env=program.env,
                         capture_output=True, check=True, timeout=30).stdout
    return kd._read_ppm(raw)


def settled_capture(program, window, seconds=10):
    """Captures until two in a row are alike, so that painting is done."""
    end = time.monotonic() + seconds
    last = capture(program, window)
    while time.monotonic() < end:
        time.sleep(0.2)
        image = capture(program, window)
        if image.data == last.data:
            return image
        last = image
    return last


def wait_windows(program, count, seconds=10):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        windows = program.windows()
        if len(windows) == count:
            return windows
        time.sleep(0.1)
    raise TimeoutError(f"expected {count} windows of the program, have {program.windows()}")


def background(image, xs, ys):
    return collections.Counter(image.pixel(x, y) for y in ys for x in xs).most_common(1)[0][0]


def far(a, b):
    return sum(abs(p - q) for p, q in zip(a, b)) > INK_DISTANCE


def bands(image):
    """The menu's rows of items, top down, inside its one-pixel frame: runs of
    rows that hold anything but the menu's background. Runs of one or two
    rows are separators or underlines, not items."""
    xs, ys = range(2, image.width - 2), range(2, image.height - 2)
    paper = background(image, xs, ys)
    busy = [any(far(image.pixel(x, y), paper) for x in xs) for y in ys]
    found, start = [], None
    for y, b in zip(ys, busy + [False]):
        if b and start is None:
            start = y
        elif not b and start is not None:
            if y - start > 2:
                found.append(range(start, y))
            start = None
    return found


def ink_mask(image, ys):
    """The row band's ink against its own background (a highlighted item is
    light on dark), cut to the ink's columns: a tuple of rows of 0 and 1."""
    xs = range(2, image.width - 2)
    paper = background(image, xs, ys)
    rows = [[1 if far(image.pixel(x, y), paper) else 0 for x in xs] for y in ys]
    columns = [i for i in range(len(xs)) if any(row[i] for row in rows)]
    if not columns:
        return ()
    return tuple(tuple(row[columns[0]:columns[-1] + 1]) for row in rows)


def shapes(mask):
    """The ink split at empty columns: each piece as its own mask."""
    width = len(mask[0]) if mask else 0
    filled = [any(row[x] for row in mask) for x in range(width)]
    pieces, start = [], None
    for x, f in enumerate(filled + [False]):
        if f and start is None:
            start = x
        elif not f and start is not None:
            pieces.append(tuple(row[start:x] for row in mask))
            start = None
    return pieces


def check_glyphs(name, mask, failures):
    if not mask:
        failures.append(f"{name}: the row shows nothing")
        return
    sizeable = [s for s in shapes(mask) if len(s[0]) >= SIZEABLE_WIDTH and sum(map(sum, s)) >= SIZEABLE_INK]
    repeats = [s for s, n in collections.Counter(sizeable).items() if n > 1]
    note(f"{name}: {len(sizeable)} sizeable shapes, {len(set(sizeable))} unlike")
    if repeats:
        failures.append(f"{name}: {len(sizeable)} sizeable shapes but only {len(set(sizeable))} unlike:"
                        " missing glyphs drawn as boxes")


def item_masks(image, expected, what, failures):
    rows = bands(image)
    if len(rows) < expected:
        failures.append(f"{what}: {len(rows)} item rows, expected at least {expected}")
        return []
    return [ink_mask(image, ys) for ys in rows[-expected:]]


def read_menus(program, failures):
    program.focus()
    program.keys("alt+space")
    menu = [w for w in wait_windows(program, 2) if w != program.window][0]
    # The program's items are the last rows, the undo item grayed as nothing
    # is drawn yet.
    items = ("落書きOn", "ペンの太さ", "消しゴムの大きさ", "落書きを保存", "元に戻す Ctrl+Z", "一時停止 Space",
             "砂時計を最初から", "最前面に表示", "表示の大きさ", "Korvelについて")
    main = item_masks(settled_capture(program, menu), len(items), "system menu", failures)
    for name, mask in zip(items, main):
        check_glyphs(f"system menu item {name}", mask, failures)

    submenus = {}
    for name, keys in (("pen", kd.PEN_SIZE_KEYS), ("eraser", ["Left", "Down", "Right"]),
                       ("view", ["Left"] + ["Down"] * 6 + ["Right"])):
        program.keys(*keys, delay_ms=60)
        sub = [w for w in wait_windows(program, 3) if w not in (program.window, menu)][0]
        submenus[name] = item_masks(settled_capture(program, sub), 3, f"{name} submenu", failures)
    program.keys("Escape", "Escape", delay_ms=60)
    wait_windows(program, 1)

    for name, texts in (("pen", ("細い", "普通", "太い")), ("eraser", ("小さい", "普通", "大きい")),
                        ("view", ("1倍", "2倍", "3倍"))):
        for text, mask in zip(texts, submenus[name]):
            check_glyphs(f"{name} item {text}", mask, failures)
    if all(len(submenus[name]) == 3 for name in submenus):
        if submenus["pen"][1] != submenus["eraser"][1]:
            failures.append("the item 普通 looks different in the pen and the eraser submenu")
        if submenus["pen"][1] == submenus["pen"][2]:
            failures.append("the items 普通 and 太い look alike")
        if submenus["view"][0] == submenus["view"][1]:
            failures.append("the items 1倍 and 2倍 look alike")


def mul_div(a, b, c):
    return (a * b + c // 2) // c


def base_units(width, height):
    """The dialog base units that map the template's size to this client area."""
    xs = [b for b in range(1, 64) if mul_div(DIALOG_UNITS[0], b, 4) == width]
    ys = [b for b in range(1, 64) if mul_div(DIALOG_UNITS[1], b, 8) == height]
    return (xs[0], ys[0]) if xs and ys else None


def pixel_rect(units, rect):
    bx, by = units
    x, y, cx, cy = rect
    return mul_div(x, bx, 4), mul_div(y, by, 8), mul_div(cx, bx, 4), mul_div(cy, by, 8)


def check_button_frame(image, paper, rect, failures):
    """The OK button's frame lies on the rectangle's edges, the dialog's
    background just outside them: the base units are the dialog's."""
    x, y, w, h = rect
    edges = {"left": [(x, j) for j in range(y, y + h)], "right": [(x + w - 1, j) for j in range(y, y + h)],
             "top": [(i, y) for i in range(x, x + w)], "bottom": [(i, y + h - 1) for i in range(x, x + w)]}
    outside = {"left": (-1, 0), "right": (1, 0), "top": (0, -1), "bottom": (0, 1)}
    for side, points in edges.items():
        framed = sum(far(image.pixel(px, py), paper) for px, py in points)
        dx, dy = outside[side]
        beyond = sum(far(image.pixel(px + dx, py + dy), paper) for px, py in points[1:-1])
        if framed < len(points) * 9 // 10 or beyond > 0:
            failures.append(f"the OK button's {side} edge is not at the mapped rectangle"
                            f" ({framed} of {len(points)} framed, {beyond} ink just outside)")


def check_line(image, paper, name, rect, words, word_gap, failures):
    x, y, w, h = rect
    ink = [[far(image.pixel(i, j), paper) for i in range(x, x + w)] for j in range(y, y + h)]
    columns = [i for i in range(w) if any(row[i] for row in ink)]
    rows = [j for j in range(h) if any(ink[j])]
    if not columns:
        failures.append(f"about box {name}: no text in its rectangle {rect}")
        return
    shown = 1 + sum(1 for a, b in zip(columns, columns[1:]) if b - a - 1 >= word_gap)
    note(f"about box {name}: ink x {x + columns[0]}..{x + columns[-1]} y {y + rows[0]}..{y + rows[-1]}"
         f" in {x}..{x + w - 1} x {y}..{y + h - 1}, {shown} words")
    # A wrapped or cut line shows fewer words; a bitmap system font may set
    # glyphs such as "//" far enough apart to look like more.
    if shown < words:
        failures.append(f"about box {name}: {shown} words shown of {words}: the line is wrapped or cut")
    # The control is one line of the font high, so only its width can cut.
    if columns[-1] == w - 1:
        failures.append(f"about box {name}: the text runs into the control's right edge: it is cut")
    # Capitals and descenders fill some three quarters of a line.
    if rows[-1] - rows[0] + 1 < h * 3 // 5:
        failures.append(f"about box {name}: its text is {rows[-1] - rows[0] + 1} pixels high in a line of {h}:"
                        " the font is not at the box's scale")


def open_about_box(program, failures):
    """Opens the about box from the system menu; its X window, or None."""
    program.focus()
    program.keys("alt+space")
    wait_windows(program, 2)
    program.keys("Up", "Return", delay_ms=60)
    dialog = None
    end = time.monotonic() + 10
    while dialog is None and time.monotonic() < end:
        found = program.x("xdotool", "search", "--onlyvisible", "--name", "^DIALOG_1$", check=False).split()
        dialog = found[0] if found else None
        time.sleep(0.1)
    if dialog is None:
        failures.append("the about box did not open")
    return dialog


def close_about_box(program):
    program.keys("Return")
    wait_windows(program, 1)


def read_about_box(program, failures):
    dialog = open_about_box(program, failures)
    if dialog is not None:
        check_about_box(program, dialog, failures)
        close_about_box(program)


def check_about_box(program, dialog, failures):
    """The client area's size at one set of base units, the OK button where
    they put it, and every line whole and at the font's scale."""
    image = settled_capture(program, dialog)
    units = base_units(image.width, image.height)
    note(f"about box: {image.width} x {image.height} pixels, base units {units}")
    if units is None:
        failures.append(f"the about box's {image.width} x {image.height} pixels are not its template's"
                        f" {DIALOG_UNITS[0]} x {DIALOG_UNITS[1]} dialog units")
    else:
        paper = background(image, range(image.width), range(image.height))
        check_button_frame(image, paper, pixel_rect(units, OK_BUTTON), failures)
        # A gap between words is most of an average character wide (the
        # horizontal base unit); inside a word, even at a full stop, gaps are
        # at most half of that.
        word_gap = (3 * units[0] + 4) // 5
        for name, rect, words in TEXT_LINES:
            check_line(image, paper, name, pixel_rect(units, rect), words, word_gap, failures)


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: text_capture_e2e_test.py BUILD KORVEL_EXE")
    build, exe = sys.argv[1], sys.argv[2]
    failures = []
    with tempfile.TemporaryDirectory() as directory:  # no init.txt here
        program = kd.Korvel(build, exe, cwd=directory, timeout=100)
        try:
            program.find_window()
            time.sleep(1.0)
            read_menus(program, failures)
            read_about_box(program, failures)
            program.close_expecting_success(failures)
        finally:
            program.kill()
    fail(failures)


if __name__ == "__main__":
    main()
