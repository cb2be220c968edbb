#!/usr/bin/env python3
"""Writes the image fixtures of the framework model tests and the .rc that embeds them.

Usage: make_fixtures.py <output folder>
All images are drawn here, so the tests carry no binary files.
"""
import os
import struct
import sys
import zlib


def png(width, height, rows, level=9, declared=None):
    """PNG bytes of 8-bit RGBA rows (each a bytes object of width*4); declared overrides IHDR size."""
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    w, h = declared if declared else (width, height)
    ihdr = struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)
    raw = b"".join(b"\x00" + row for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(raw, level))
            + chunk(b"IEND", b""))


def bmp24(width, height, pixel):
    """Bottom-up 24-bit BMP; pixel(x, y) gives (r, g, b) with y counted from the top."""
    stride = (width * 3 + 3) & ~3
    rows = []
    for y in range(height - 1, -1, -1):
        row = b"".join(bytes((b, g, r)) for r, g, b in (pixel(x, y) for x in range(width)))
        rows.append(row + b"\x00" * (stride - width * 3))
    bits = b"".join(rows)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(bits), 2835, 2835, 0, 0)
    head = struct.pack("<2sIHHI", b"BM", 14 + 40 + len(bits), 0, 0, 14 + 40)
    return head + info + bits


def rgba(r, g, b, a=255):
    return bytes((r, g, b, a))


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    files = {}

    # 4 x 3: left half red, right half blue.
    small_rows = [b"".join(rgba(255, 0, 0) if x < 2 else rgba(0, 0, 255) for x in range(4)) for _ in range(3)]
    files["small.png"] = png(4, 3, small_rows)
    # 5 x 4 green BMP (resource type "BMP" only: the "PNG" lookup must miss it).
    files["small.bmp"] = bmp24(5, 4, lambda x, y: (0, 255, 0))
    # 512 x 512 stored without compression: a little over 1 MiB, the size of a large skin image.
    big_rows = [b"".join(bytes(((x * 7) & 0xFF, (y * 3) & 0xFF, 128, 255)) for x in range(512)) for y in range(512)]
    files["big.png"] = png(512, 512, big_rows, level=0)
    # A 1 x 1 image whose header claims 100,000 x 100,000.
    files["hugeheader.png"] = png(1, 1, [rgba(1, 2, 3)], declared=(100000, 100000))
    # The small PNG cut after its header.
    files["truncated.png"] = files["small.png"][:40]
    # Text that only carries an image name.
    files["text.png"] = b"this is not an image\r\n"

    for name, data in files.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)

    resources = [
        (200, "PNG", "small.png"),
        (201, "BMP", "small.bmp"),
        (202, "PNG", "big.png"),
        (203, "PNG", "hugeheader.png"),
        (204, "PNG", "truncated.png"),
        (205, "PNG", "text.png"),
    ]
    with open(os.path.join(out, "fixtures.rc"), "w") as f:
        for rid, kind, name in resources:
            path = os.path.join(out, name).replace("\\", "/")
            f.write('%d %s "%s"\n' % (rid, kind, path))


if __name__ == "__main__":
    main()
