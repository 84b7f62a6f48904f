"""Reads the real Surface out of a running Korvel process under Wine and
checks that a capture of the screen shows exactly it.

A Windows program under Wine is a plain Linux process, so its memory can be
read through /proc/PID/mem. The Surface is an 8-bit 336 x 402 DIB section
whose outer ring of cells is always wall; its pixel memory is a mapping of its
own and starts on a page boundary. The locator scans the process's readable,
writable mappings for page-aligned blocks of that shape (first and last rows
wall, columns 0 and 335 wall in every row, every byte a cell value 0..3) and
insists on exactly one: a copy of the last picture sent, kept on the heap,
has the same shape but does not start a page (and is listed, as are the
other unaligned look-alikes, when the locator fails). The address is found
once and kept, since the bitmap never moves; its bytes are read afresh at
every check.

One check stops the process with SIGSTOP (every thread of it stops; the X
server keeps what it was last sent), reads the Surface, captures the X window
with ImageMagick's `import` and resumes it with SIGCONT. The stop may land
mid-frame: the grains already stepped but the frame not yet copied, or copied
into Wine's window surface but not yet flushed to X, which Wine does when the
thread goes idle in its message wait. So a try that differs is tried again
after the process has run on for a random 20 to 60 ms, which lets it finish
that frame and lands the next stop elsewhere in the cycle; the check fails
only if every one of its tries differs, and reports the first differing cells
of the last try. A picture that stays wrong (a changed cell that was never
sent, a window left stale after a restore) differs in every try.
"""

import os
import pathlib
import random
import signal
import struct
import time

import korvel_driver as kd

WIDTH, HEIGHT = kd.CLIENT_WIDTH, kd.CLIENT_HEIGHT
SURFACE_BYTES = WIDTH * HEIGHT
PAGE = os.sysconf("SC_PAGE_SIZE")
PALETTE = (kd.EMPTY, kd.WALL, kd.GRAIN, kd.GRAIN_DARK)
CELL_WALL = 1
WALL_ROW = b"\x01" * WIDTH
BLACK = bytes(3)
# Byte tables turning cell values into one colour channel each.
_CHANNELS = [bytes(PALETTE[v][c] if v < len(PALETTE) else 0 for v in range(256)) for c in range(3)]

# Every try of every check so far, for the run's summary.
TRIES = {"checks": 0, "tries": 0, "missed": 0}


def _stat_fields(path):
    # The command name in parentheses may hold blanks; the fields follow it.
    return open(path).read().rsplit(")", 1)[1].split()


def _prefix_of(pid):
    """The WINEPREFIX in a process's environment, or None."""
    try:
        environ = open(f"/proc/{pid}/environ", "rb").read().split(b"\0")
    except OSError:
        return None
    return next((v[len(b"WINEPREFIX="):] for v in environ if v.startswith(b"WINEPREFIX=")), None)


def wine_process(popen_pid, exe_name, timeout=30.0):
    """The Linux pid of the Wine process that runs exe_name, which takes the
    program's path as its command line: a descendant of popen_pid (the
    wrappers that start it exec or fork into Wine's preloader), or, as the
    64-bit Wine starts a 64-bit program in a process of its own that the
    system adopts, the one process of that name in popen_pid's prefix."""
    wanted = exe_name.lower()
    prefix = _prefix_of(popen_pid)
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        children = {}
        named = []
        for entry in os.listdir("/proc"):
            if not entry.isdigit():
                continue
            try:
                parent = int(_stat_fields(f"/proc/{entry}/stat")[1])
                argv0 = open(f"/proc/{entry}/cmdline", "rb").read().split(b"\0")[0].decode(errors="replace")
            except (OSError, IndexError, ValueError):
                continue
            children.setdefault(parent, []).append(int(entry))
            if argv0.replace("\\", "/").rsplit("/", 1)[-1].lower() == wanted:
                named.append(int(entry))
        queue = [popen_pid]
        while queue:
            for pid in children.get(queue.pop(), []):
                if pid in named:
                    return pid
                queue.append(pid)
        adopted = [pid for pid in named if prefix is not None and _prefix_of(pid) == prefix]
        if len(adopted) == 1:
            return adopted[0]
        time.sleep(0.05)
    raise TimeoutError(f"no process runs {exe_name} under {popen_pid} or in its prefix within {timeout} s")


class Frozen:
    """`with Frozen(pid):` the process and all its threads are stopped
    inside, and run again after, however the block ends."""

    def __init__(self, pid, timeout=5.0):
        self.pid = pid
        self.timeout = timeout

    def _all_stopped(self):
        tasks = os.listdir(f"/proc/{self.pid}/task")
        return all(_stat_fields(f"/proc/{self.pid}/task/{t}/stat")[0] in "tT" for t in tasks)

    def __enter__(self):
        os.kill(self.pid, signal.SIGSTOP)
        try:
            deadline = time.monotonic() + self.timeout
            while not self._all_stopped():
                if time.monotonic() > deadline:
                    raise TimeoutError(f"process {self.pid} did not stop within {self.timeout} s")
                time.sleep(0.001)
        except BaseException:
            os.kill(self.pid, signal.SIGCONT)
            raise
        return self

    def __exit__(self, *exc):
        try:
            os.kill(self.pid, signal.SIGCONT)
        except ProcessLookupError:
            pass
        return False


def surface_shaped(block):
    """Whether 336 x 402 bytes have the Surface's shape: the outer ring wall,
    every byte a cell value."""
    return (len(block) == SURFACE_BYTES and block[:WIDTH] == WALL_ROW and block[-WIDTH:] == WALL_ROW
            and block[::WIDTH] == b"\x01" * HEIGHT and block[WIDTH - 1::WIDTH] == b"\x01" * HEIGHT
            and not block.translate(None, b"\x00\x01\x02\x03"))


def _writable_mappings(pid):
    for line in open(f"/proc/{pid}/maps"):
        fields = line.split()
        if fields[1].startswith("rw"):
            low, high = (int(n, 16) for n in fields[0].split("-"))
            yield low, high


def scan_surfaces(pid, mem):
    """(page-aligned, unaligned) addresses of every block of the Surface's
    shape in the process's writable memory; the process must be stopped."""
    aligned, unaligned = [], []
    for low, high in _writable_mappings(pid):
        try:
            mem.seek(low)
            data = mem.read(high - low)
        except OSError:
            continue  # a guard page or a mapping gone meanwhile
        pos = data.find(WALL_ROW)
        while pos != -1:
            if surface_shaped(data[pos:pos + SURFACE_BYTES]):
                ((aligned if (low + pos) % PAGE == 0 else unaligned)).append(low + pos)
            pos = data.find(WALL_ROW, pos + 1)
    # A run of wall rows finds the same block at many starts; only whole
    # blocks count, and unaligned ones only for the report.
    return aligned, sorted(set(unaligned))


class Process:
    """A running Korvel process (korvel.exe, korvel.scr or a test program
    that runs the saver inside): freeze it, read its Surface."""

    def __init__(self, popen_pid, exe_name, timeout=30.0):
        self.pid = wine_process(popen_pid, exe_name, timeout)
        self.mem = open(f"/proc/{self.pid}/mem", "rb", buffering=0)
        self.address = None

    def frozen(self):
        return Frozen(self.pid)

    def read(self, address, size):
        self.mem.seek(address)
        return self.mem.read(size)

    def locate(self, timeout=30.0):
        """Waits for the Surface (white until the world is built) and keeps
        its address; fails on more than one page-aligned candidate."""
        deadline = time.monotonic() + timeout
        while True:
            with self.frozen():
                aligned, unaligned = scan_surfaces(self.pid, self.mem)
            if len(aligned) == 1:
                self.address = aligned[0]
                return self.address
            if len(aligned) > 1:
                raise RuntimeError(f"{len(aligned)} page-aligned blocks look like the Surface: "
                                   f"{[hex(a) for a in aligned]}; unaligned: {[hex(a) for a in unaligned]}")
            if time.monotonic() > deadline:
                raise RuntimeError(f"no page-aligned block looks like the Surface within {timeout} s; "
                                   f"unaligned look-alikes: {[hex(a) for a in unaligned]}")
            time.sleep(0.1)

    def addresses(self, exe_path, names):
        """Where the program's named variables lie in this process (see
        pe_symbols), by name."""
        base, found = pe_symbols(exe_path, names)
        shift = image_base(self.pid, exe_path) - base
        return {name: address + shift for name, address in found.items()}

    def surface(self):
        """The Surface's bytes now; the process must be stopped."""
        cells = self.read(self.address, SURFACE_BYTES)
        if not surface_shaped(cells):
            raise RuntimeError(f"the block at {hex(self.address)} no longer looks like the Surface")
        return cells


def start_located(build, exe, **options):
    """A program run through the driver (options as kd.Korvel's), its window
    found and its Surface located: (korvel, process). A failure on the way
    ends the program."""
    korvel = kd.Korvel(build, exe, **options)
    try:
        korvel.find_window()
        process = Process(korvel.process.pid, pathlib.Path(exe).name)
        process.locate()
    except BaseException:
        korvel.kill()
        raise
    return korvel, process


def rgb(cells):
    """Cell values to packed (R, G, B) bytes, one pixel a cell."""
    out = bytearray(len(cells) * 3)
    for c in range(3):
        out[c::3] = cells.translate(_CHANNELS[c])
    return bytes(out)


def magnified(cells, factor):
    """The Surface's cell values with each cell a factor x factor square."""
    wide = bytearray(len(cells) * factor)
    for k in range(factor):
        wide[k::factor] = cells
    stride = WIDTH * factor
    return b"".join(bytes(wide[y * stride:(y + 1) * stride]) * factor for y in range(HEIGHT))


def framed(picture, width, height, x, y, area_width, area_height):
    """A picture of packed RGB rows width wide, at (x, y) in an area of
    black."""
    row = width * 3
    rows = [BLACK * area_width] * area_height
    for j in range(height):
        rows[y + j] = BLACK * x + picture[j * row:(j + 1) * row] + BLACK * (area_width - x - width)
    return b"".join(rows)


def differences(image, wanted, width, height, cell_of, limit=6):
    """(count, first few) of the pixels where the capture differs from the
    wanted packed RGB picture of width x height; cell_of(x, y) names what a
    pixel shows (a cell or the black around)."""
    if (image.width, image.height) != (width, height):
        return 1, [f"the capture is {image.width} x {image.height}, not {width} x {height}"]
    if image.data == wanted:
        return 0, []
    count, first = 0, []
    row = width * 3
    for y in range(height):
        got, want = image.data[y * row:(y + 1) * row], wanted[y * row:(y + 1) * row]
        if got == want:
            continue
        for x in range(width):
            if got[x * 3:x * 3 + 3] != want[x * 3:x * 3 + 3]:
                count += 1
                if len(first) < limit:
                    first.append(f"{cell_of(x, y)} at pixel {x},{y} shows {tuple(got[x * 3:x * 3 + 3])},"
                                 f" not {tuple(want[x * 3:x * 3 + 3])}")
    return count, first


def one_to_one(cells):
    """What Korvel's window must show: the Surface cell for cell."""
    return rgb(cells), WIDTH, HEIGHT, lambda x, y: f"cell {x},{y}"


def whole_factor(width, height):
    """The saver's view (x, y, factor) in a client area of that size."""
    factor = min(width // WIDTH, height // HEIGHT)
    return (width - WIDTH * factor) // 2, (height - HEIGHT * factor) // 2, factor


def magnified_view(width, height):
    """What a saver window of that size must show: the Surface magnified by
    the largest whole factor, centred, black around."""
    x0, y0, factor = whole_factor(width, height)

    def cell_of(x, y):
        cx, cy = (x - x0) // factor, (y - y0) // factor
        return f"cell {cx},{cy}" if 0 <= cx < WIDTH and 0 <= cy < HEIGHT else "the black around"

    def wanted(cells):
        picture = rgb(magnified(cells, factor))
        return framed(picture, WIDTH * factor, HEIGHT * factor, x0, y0, width, height), width, height, cell_of
    return wanted


def _covered(i, count, size):
    # The cells [first, end) of a side that pixel i of count covers.
    first = i * size // count
    return first, max(first + 1, (i + 1) * size // count)


# How much a cell tells in a shrunk picture: wall over grain over dark grain.
_WEIGHT = {0: 0, 1: 3, 2: 2, 3: 1}


def shrunk(cells, width, height):
    """The Surface shrunk into width x height cell values: each pixel the most
    telling of the cells it covers."""
    columns = [_covered(px, width, WIDTH) for px in range(width)]
    out = bytearray(width * height)
    for py in range(height):
        top, bottom = _covered(py, height, HEIGHT)
        rows = [cells[y * WIDTH:(y + 1) * WIDTH] for y in range(top, bottom)]
        for px, (left, right) in enumerate(columns):
            shown = max((v for r in rows for v in r[left:right]), key=_WEIGHT.__getitem__)
            out[py * width + px] = shown
    return bytes(out)


def shrunk_view(width, height, view):
    """What a preview of that size must show: the Surface shrunk into view
    (x, y, w, h), black around."""
    x0, y0, w, h = view

    def cell_of(x, y):
        if not (x0 <= x < x0 + w and y0 <= y < y0 + h):
            return "the black around"
        (left, right), (top, bottom) = _covered(x - x0, w, WIDTH), _covered(y - y0, h, HEIGHT)
        return f"the cells {left}..{right - 1},{top}..{bottom - 1}"

    def wanted(cells):
        return framed(rgb(shrunk(cells, w, h)), w, h, x0, y0, width, height), width, height, cell_of
    return wanted


def check_shows(process, capture, wanted_of, tries=5, seen=None, png=None):
    """Stops the process, reads its Surface, captures, resumes; again after a
    random 20 to 60 ms while the capture differs from wanted_of(cells), up
    to tries times. Returns None when a try matched, else what the last try
    showed. seen(cells), if given, gets the Surface of every try."""
    TRIES["checks"] += 1
    for attempt in range(tries):
        TRIES["tries"] += 1
        with process.frozen():
            cells = process.surface()
            image = capture()
        if seen is not None:
            seen(cells)
        wanted, width, height, cell_of = wanted_of(cells)
        count, first = differences(image, wanted, width, height, cell_of)
        if count == 0:
            return None
        TRIES["missed"] += 1
        if attempt + 1 < tries:
            time.sleep(random.uniform(0.02, 0.06))
    if png is not None:
        kd.save_png(image, png)
    return f"{count} pixels differ from the Surface in each of {tries} tries; in the last: {first}"


def summary():
    t = TRIES
    share = t["missed"] / t["tries"] if t["tries"] else 0.0
    return (f"{t['checks']} checks, {t['tries']} tries, {t['missed']} tries differed "
            f"({100 * share:.1f} %)")


# Reading a program's own variables, from the COFF symbol table that the
# MinGW build keeps in the PE file.

def pe_symbols(path, names):
    """The virtual addresses, at the image's preferred base, of the named
    data symbols (C++ names as the compiler spells them, with or without the
    32-bit build's leading underscore); raises if one is missing."""
    data = pathlib.Path(path).read_bytes()
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    sections_count, symbols_at, symbols_count, optional_size = struct.unpack_from("<2xHxxxxIIH", data, pe + 4)
    optional = pe + 24
    magic = struct.unpack_from("<H", data, optional)[0]
    base = struct.unpack_from("<Q", data, optional + 24)[0] if magic == 0x20B else \
        struct.unpack_from("<I", data, optional + 28)[0]
    section_at = optional + optional_size
    sections = [struct.unpack_from("<I", data, section_at + 40 * i + 12)[0] for i in range(sections_count)]
    strings = symbols_at + 18 * symbols_count
    found = {}
    i = 0
    while i < symbols_count:
        record = data[symbols_at + 18 * i:symbols_at + 18 * (i + 1)]
        raw, value, section, _, _, aux = struct.unpack("<8sIhHBB", record)
        if raw[:4] == b"\0\0\0\0":
            offset = struct.unpack_from("<I", raw, 4)[0]
            name = data[strings + offset:data.index(b"\0", strings + offset)]
        else:
            name = raw.rstrip(b"\0")
        name = name.decode(errors="replace")
        if name not in names and name[1:] in names:
            name = name[1:]
        if name in names and section > 0:
            found[name] = base + sections[section - 1] + value
        i += 1 + aux
    missing = [n for n in names if n not in found]
    if missing:
        raise RuntimeError(f"{path} has no symbols {missing}: a stripped build?")
    return base, found


def image_base(pid, exe_path):
    """Where the process mapped its program file: the start of the mapping of
    its first byte."""
    target = os.path.realpath(exe_path)
    for line in open(f"/proc/{pid}/maps"):
        fields = line.split(maxsplit=5)
        if len(fields) == 6 and int(fields[2], 16) == 0 and os.path.realpath(fields[5].strip()) == target:
            return int(fields[0].split("-")[0], 16)
    raise RuntimeError(f"process {pid} has not mapped {exe_path}")
