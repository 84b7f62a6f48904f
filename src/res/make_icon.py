#!/usr/bin/env python3
"""make_icon.py MAP ICO: writes the 32 x 32, 16-colour icon drawn in the text
pixel map MAP (one character per pixel, '#' lines are comments) as the
Windows icon file ICO: one image, the standard 16-colour palette, 4 bits per
pixel, and an all-clear AND mask, so every pixel is opaque."""
import struct
import sys

SIZE = 32

# The standard 16-colour palette, (red, green, blue), in index order.
PALETTE = [
    (0x00, 0x00, 0x00), (0x80, 0x00, 0x00), (0x00, 0x80, 0x00), (0x80, 0x80, 0x00),
    (0x00, 0x00, 0x80), (0x80, 0x00, 0x80), (0x00, 0x80, 0x80), (0xC0, 0xC0, 0xC0),
    (0x80, 0x80, 0x80), (0xFF, 0x00, 0x00), (0x00, 0xFF, 0x00), (0xFF, 0xFF, 0x00),
    (0x00, 0x00, 0xFF), (0xFF, 0x00, 0xFF), (0x00, 0xFF, 0xFF), (0xFF, 0xFF, 0xFF),
]

# The map's characters and their palette indices.
COLOURS = {".": 0, "g": 2, "G": 10, "Y": 11, "C": 14}


def read_map(path):
    with open(path, encoding="ascii") as f:
        rows = [line.rstrip("\n") for line in f if not line.startswith("#")]
    if len(rows) != SIZE:
        sys.exit(f"{path}: {len(rows)} pixel rows, want {SIZE}")
    pixels = []
    for number, row in enumerate(rows, 1):
        if len(row) != SIZE:
            sys.exit(f"{path}: pixel row {number} has {len(row)} characters, want {SIZE}")
        unknown = set(row) - COLOURS.keys()
        if unknown:
            sys.exit(f"{path}: pixel row {number} has unknown characters {sorted(unknown)}")
        pixels.append([COLOURS[c] for c in row])
    return pixels


def icon_bytes(pixels):
    xor_bytes = bytearray()
    for row in reversed(pixels):  # bitmaps are stored bottom row first
        for x in range(0, SIZE, 2):
            xor_bytes.append(row[x] << 4 | row[x + 1])
    and_bytes = bytes(SIZE * SIZE // 8)  # rows of 32 bits need no padding
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, 2 * SIZE, 1, 4, 0,
                         len(xor_bytes) + len(and_bytes), 0, 0, 0, 0)
    colours = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)
    image = header + colours + bytes(xor_bytes) + and_bytes
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 16, 0, 1, 4, len(image), 6 + 16)
    return directory + entry + image


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: make_icon.py MAP ICO")
    data = icon_bytes(read_map(sys.argv[1]))
    with open(sys.argv[2], "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main()
