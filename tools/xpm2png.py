#!/usr/bin/env python3
"""Converts one of our one-character-per-pixel XPM drawings to a PNG (for the desktop icon).

Usage: tools/xpm2png.py res/icons/quelbrin.xpm res/icons/quelbrin.png
"""
import re
import struct
import sys
import zlib


def read_xpm(path):
    strings = re.findall(r'"([^"]*)"', open(path, encoding="ascii").read())
    width, height, ncolors, cpp = map(int, strings[0].split())
    assert cpp == 1, "one character per pixel only"
    colors = {}
    for line in strings[1 : 1 + ncolors]:
        ch, _, value = line[0], line[1:].split()[0], line[1:].split()[1]
        colors[ch] = (0, 0, 0, 0) if value == "None" else (
            int(value[1:3], 16), int(value[3:5], 16), int(value[5:7], 16), 255)
    rows = strings[1 + ncolors : 1 + ncolors + height]
    return width, height, [[colors[ch] for ch in row] for row in rows]


def write_png(path, width, height, pixels):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    raw = b"".join(b"\0" + bytes(c for px in row for c in px) for row in pixels)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    open(path, "wb").write(png)


if __name__ == "__main__":
    w, h, px = read_xpm(sys.argv[1])
    write_png(sys.argv[2], w, h, px)
