#!/usr/bin/env python3
"""Draws the image fixtures of the tab, progress and product control tests and the .rc that embeds them.

Usage: make_tab_fixtures.py <output folder>
Every image is a row of solid-colour frames, so a test can tell frames apart by one pixel. The tests
write the embedded images out as files where a control wants a file name.
"""
import os
import struct
import sys
import zlib


def png(frames, width, height):
    """PNG of len(frames) solid frames side by side, each width x height, frames given as (r, g, b)
    or, part transparent, as (r, g, b, a)."""
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    row = b"".join(bytes((tuple(f) + (255,))[:4]) * width for f in frames)
    raw = b"".join(b"\x00" + row for _ in range(height))
    ihdr = struct.pack(">IIBBBBB", width * len(frames), height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def bmp24(width, height, colour):
    r, g, b = colour
    stride = (width * 3 + 3) & ~3
    row = bytes((b, g, r)) * width + b"\x00" * (stride - width * 3)
    bits = row * height
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(bits), 2835, 2835, 0, 0)
    head = struct.pack("<2sIHHI", b"BM", 14 + 40 + len(bits), 0, 0, 14 + 40)
    return head + info + bits


RED, GREEN, BLUE = (255, 0, 0), (0, 255, 0), (0, 0, 255)
YELLOW, CYAN, MAGENTA = (255, 255, 0), (0, 255, 255), (255, 0, 255)

# (resource id, type, file name, bytes); the ids are listed again in TabFixtures.cpp.
FIXTURES = [
    (301, "PNG", "tab3.png", png([RED, GREEN, BLUE], 40, 20)),          # normal, hot, current
    (302, "PNG", "tab1.png", png([YELLOW], 40, 20)),                    # one frame for every state
    (303, "PNG", "tab2.png", png([CYAN, MAGENTA], 40, 20)),             # fewer frames than states
    (304, "PNG", "hover.png", png([(255, 128, 0), (128, 0, 128)], 60, 30)),
    (305, "PNG", "tabbtn.png", png([(200, 200, 200), (255, 128, 128), (128, 0, 0), (0, 0, 0)], 10, 10)),
    (306, "PNG", "sep.png", png([(255, 255, 255)], 4, 20)),
    (307, "PNG", "strip.png", png([(100, 0, 0), (0, 100, 0), (0, 0, 100)], 40, 20)),
    (308, "PNG", "btn4.png", png([RED, BLUE, GREEN, (128, 128, 128)], 20, 20)),
    (309, "PNG", "pic.png", png([(0, 128, 255)], 10, 10)),
    (310, "PNG", "pback.png", png([(200, 200, 200)], 10, 10)),
    (311, "PNG", "pfore.png", png([(0, 160, 0)], 10, 10)),
    (312, "PNG", "prog2.png", png([(90, 90, 90), (250, 0, 250)], 10, 10)),
    (313, "PNG", "halftab.png", png([(255, 0, 0, 128), (0, 255, 0, 128), (0, 0, 255, 128)], 40, 20)),
    (314, "PNG", "halfhover.png", png([(0, 0, 0, 128), (255, 255, 255, 128)], 40, 20)),
    # A bitmap resource only: a tab's resource image is looked up as "PNG" and must not find it.
    (320, "BMP", "yellow.bmp", bmp24(40, 20, YELLOW)),
]


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    with open(os.path.join(out, "tab_fixtures.rc"), "w") as rc:
        for rid, kind, name, data in FIXTURES:
            path = os.path.join(out, name)
            with open(path, "wb") as f:
                f.write(data)
            rc.write('%d %s "%s"\n' % (rid, kind, path.replace("\\", "/")))


if __name__ == "__main__":
    main()
