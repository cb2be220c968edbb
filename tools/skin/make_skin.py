#!/usr/bin/env python3
"""Draws the images of the program's first skin into DARuvuRA/skins/morveltavrin/.

Pure Python (zlib and struct only): every picture is computed pixel by pixel, shapes are smoothed by
4 x 4 supersampling, and the files are written as RGBA PNG (and one ICO of 32-bit bitmaps).
Run it from anywhere; it writes next to the repository's DARuvuRA folder:

    python3 tools/skin/make_skin.py
"""
import math
import os
import struct
import zlib

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
OUT = os.path.join(ROOT, "DARuvuRA", "skins", "morveltavrin")

WIDTH, HEIGHT = 900, 600       # the main window
CAPTION = 40                    # caption band
BAR = 160                       # page bar width
TAB_H = 48                      # one tab cell
ACCENT = (24, 118, 226)


# ---- image buffer -------------------------------------------------------------------------------

class Image:
    def __init__(self, w, h, fill=(0, 0, 0, 0)):
        self.w, self.h = w, h
        self.px = [list(fill) for _ in range(w * h)]

    def blend(self, x, y, rgba, coverage=1.0):
        if not (0 <= x < self.w and 0 <= y < self.h) or coverage <= 0:
            return
        r, g, b, a = rgba
        sa = a / 255.0 * min(coverage, 1.0)
        d = self.px[y * self.w + x]
        da = d[3] / 255.0
        oa = sa + da * (1 - sa)
        if oa <= 0:
            return
        for i, c in enumerate((r, g, b)):
            d[i] = int(round((c * sa + d[i] * da * (1 - sa)) / oa))
        d[3] = int(round(oa * 255))

    def shape(self, inside, rgba, box):
        """Blends rgba over the pixels of box (x0, y0, x1, y1) by the coverage of inside(x, y)."""
        x0, y0, x1, y1 = box
        for y in range(max(0, y0), min(self.h, y1)):
            for x in range(max(0, x0), min(self.w, x1)):
                hits = 0
                for sy in range(4):
                    for sx in range(4):
                        if inside(x + (sx + 0.5) / 4, y + (sy + 0.5) / 4):
                            hits += 1
                if hits:
                    self.blend(x, y, rgba, hits / 16.0)

    def fill_rect(self, x0, y0, x1, y1, rgba):
        for y in range(max(0, y0), min(self.h, y1)):
            for x in range(max(0, x0), min(self.w, x1)):
                self.blend(x, y, rgba)

    def rows(self):
        for y in range(self.h):
            yield bytes(v for p in self.px[y * self.w:(y + 1) * self.w] for v in p)


def write_png(path, img):
    raw = b"".join(b"\x00" + row for row in img.rows())

    def chunk(tag, data):
        body = tag + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", img.w, img.h, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def write_ico(path, images):
    """An icon file of 32-bit bitmaps (bottom-up BGRA with an all-zero AND mask)."""
    entries, blobs = [], []
    offset = 6 + 16 * len(images)
    for img in images:
        header = struct.pack("<IiiHHIIiiII", 40, img.w, img.h * 2, 1, 32, 0, 0, 0, 0, 0, 0)
        pixels = b"".join(
            bytes((p[2], p[1], p[0], p[3])) for y in reversed(range(img.h)) for p in img.px[y * img.w:(y + 1) * img.w])
        mask_row = ((img.w + 31) // 32) * 4
        mask = b"\x00" * (mask_row * img.h)
        blob = header + pixels + mask
        entries.append(struct.pack("<BBBBHHII", img.w % 256, img.h % 256, 0, 0, 1, 32, len(blob), offset))
        blobs.append(blob)
        offset += len(blob)
    with open(path, "wb") as f:
        f.write(struct.pack("<HHH", 0, 1, len(images)) + b"".join(entries) + b"".join(blobs))


# ---- shapes (point tests in pixel coordinates) ----------------------------------------------------

def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ring(cx, cy, r_out, r_in):
    return lambda x, y: r_in * r_in <= (x - cx) ** 2 + (y - cy) ** 2 <= r_out * r_out


def rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x <= x1 and y0 <= y <= y1


def polygon(points):
    def inside(x, y):
        hit = False
        j = len(points) - 1
        for i in range(len(points)):
            xi, yi = points[i]
            xj, yj = points[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                hit = not hit
            j = i
        return hit
    return inside


def segment(x0, y0, x1, y1, width):
    dx, dy = x1 - x0, y1 - y0
    length2 = dx * dx + dy * dy

    def inside(x, y):
        t = max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / length2))
        px, py = x0 + t * dx, y0 + t * dy
        return (x - px) ** 2 + (y - py) ** 2 <= (width / 2.0) ** 2
    return inside


def union(*shapes):
    return lambda x, y: any(s(x, y) for s in shapes)


def minus(a, b):
    return lambda x, y: a(x, y) and not b(x, y)


# ---- the pictures ---------------------------------------------------------------------------------

def background():
    img = Image(WIDTH, HEIGHT)
    for y in range(HEIGHT):
        for x in range(WIDTH):
            if y < CAPTION:
                t = x / WIDTH
                c = (int(18 + 30 * t), int(92 + 40 * t), int(196 + 30 * t))
            elif x < BAR:
                t = (y - CAPTION) / (HEIGHT - CAPTION)
                c = (int(26 + 14 * t), int(52 + 20 * t), int(92 + 26 * t))
            else:
                t = (y - CAPTION) / (HEIGHT - CAPTION)
                s = (x - BAR) / (WIDTH - BAR)
                wave = 6 * math.sin((x + y) / 37.0)
                c = (int(236 - 18 * t - 6 * s + wave), int(242 - 12 * t - 4 * s + wave), int(250 - 6 * t + wave))
            img.px[y * WIDTH + x] = [max(0, min(255, v)) for v in c] + [255]
    # A soft arc of light in the page area.
    img.shape(ring(WIDTH - 120, HEIGHT - 60, 260, 250), (255, 255, 255, 90), (WIDTH - 400, HEIGHT - 340, WIDTH, HEIGHT))
    img.shape(ring(WIDTH - 120, HEIGHT - 60, 200, 194), (24, 118, 226, 40), (WIDTH - 340, HEIGHT - 280, WIDTH, HEIGHT))
    return img


def glyph(index, ox, oy, rgba, img):
    """Draws the page's 24 x 24 symbol with its top-left at (ox, oy)."""
    cx, cy = ox + 12, oy + 12
    shapes = [
        union(ring(cx, cy, 11, 8.5), segment(cx - 5, cy, cx - 1, cy + 4, 2.6), segment(cx - 1, cy + 4, cx + 6, cy - 4, 2.6)),
        polygon([(cx, oy), (ox + 22, oy + 4), (ox + 21, oy + 14), (cx, oy + 24), (ox + 3, oy + 14), (ox + 2, oy + 4)]),
        union(rect(cx - 2, oy + 2, cx + 2, oy + 22), rect(ox + 2, cy - 2, ox + 22, cy + 2)),
        polygon([(cx, oy), (ox + 20, oy + 20), (cx, oy + 15), (ox + 4, oy + 20)]),
        union(segment(ox + 18, oy + 2, ox + 9, oy + 13, 3), polygon([(ox + 4, oy + 12), (ox + 14, oy + 12), (ox + 16, oy + 23), (ox + 2, oy + 23)])),
        union(polygon([(cx, oy + 1), (ox + 23, cy), (ox + 1, cy)]), minus(rect(ox + 5, cy, ox + 19, oy + 23), rect(cx - 2.5, cy + 5, cx + 2.5, oy + 23))),
        union(minus(ring(cx, cy + 1, 11, 8), rect(cx - 4, oy, cx + 4, cy)), rect(cx - 1.5, oy, cx + 1.5, cy + 2)),
        union(polygon([(ox + 6, oy), (ox + 14, oy + 12), (ox + 6, oy + 24)]), polygon([(ox + 13, oy), (ox + 21, oy + 12), (ox + 13, oy + 24)])),
        union(rect(ox + 2, oy + 2, ox + 11, oy + 11), rect(ox + 13, oy + 2, ox + 22, oy + 11),
              rect(ox + 2, oy + 13, ox + 11, oy + 22), rect(ox + 13, oy + 13, ox + 22, oy + 22)),
    ]
    img.shape(shapes[index], rgba, (ox - 1, oy - 1, ox + 26, oy + 26))


def tab_image(index):
    """Three frames side by side: normal, hot, current; each a whole 160 x 48 cell."""
    img = Image(BAR * 3, TAB_H)
    for frame in range(3):
        x0 = frame * BAR
        if frame == 1:
            img.fill_rect(x0, 0, x0 + BAR, TAB_H, (255, 255, 255, 36))
        elif frame == 2:
            for y in range(TAB_H):
                for x in range(BAR):
                    t = x / BAR
                    img.blend(x0 + x, y, (int(ACCENT[0] + 20 * t), int(ACCENT[1] + 24 * t), int(ACCENT[2] + 10 * t), 255))
            img.fill_rect(x0, 0, x0 + 4, TAB_H, (255, 196, 60, 255))
        colour = (200, 214, 232, 255) if frame == 0 else (255, 255, 255, 255)
        glyph(index, x0 + 18, (TAB_H - 24) // 2, colour, img)
    return img


def min_button():
    """Four frames of 28 x 24: normal, hot, pressed, disabled."""
    img = Image(28 * 4, 24)
    looks = [((0, 0, 0, 0), (255, 255, 255, 230)), ((255, 255, 255, 50), (255, 255, 255, 255)),
             ((0, 0, 0, 50), (255, 255, 255, 255)), ((0, 0, 0, 0), (255, 255, 255, 90))]
    for frame, (back, fore) in enumerate(looks):
        x0 = frame * 28
        if back[3]:
            img.shape(polygon([(x0 + 3, 1), (x0 + 25, 1), (x0 + 27, 3), (x0 + 27, 21), (x0 + 25, 23), (x0 + 3, 23),
                               (x0 + 1, 21), (x0 + 1, 3)]), back, (x0, 0, x0 + 28, 24))
        img.fill_rect(x0 + 8, 14, x0 + 20, 16, fore)
    return img


def emblem(size):
    """The program's mark: a blue disc with a white shield."""
    img = Image(size, size)
    s = size / 32.0
    img.shape(circle(16 * s, 16 * s, 15.5 * s), ACCENT + (255,), (0, 0, size, size))
    img.shape(ring(16 * s, 16 * s, 15.5 * s, 14 * s), (255, 255, 255, 90), (0, 0, size, size))
    img.shape(polygon([(16 * s, 6 * s), (24 * s, 9 * s), (23 * s, 18 * s), (16 * s, 26 * s), (9 * s, 18 * s), (8 * s, 9 * s)]),
              (255, 255, 255, 255), (0, 0, size, size))
    img.shape(polygon([(16 * s, 9 * s), (21 * s, 11 * s), (20.5 * s, 17.5 * s), (16 * s, 23 * s)]), ACCENT + (255,),
              (0, 0, size, size))
    return img


TABS = ["lijitijian", "loudongxiufu", "xitongxiufu", "youhuajiashu", "diannaoqingli", "shouye", "kaijijiashu",
        "youhuajiashuyijianshaomiao", "diannaoqingliyijianshaomiao"]


def main():
    os.makedirs(OUT, exist_ok=True)
    write_png(os.path.join(OUT, "bk.png"), background())
    for index, name in enumerate(TABS):
        write_png(os.path.join(OUT, "tab_%s.png" % name), tab_image(index))
    write_png(os.path.join(OUT, "btn_min.png"), min_button())
    write_png(os.path.join(OUT, "logo.png"), emblem(24))
    write_png(os.path.join(OUT, "notify_icon.png"), emblem(32))
    write_ico(os.path.join(OUT, "tray.ico"), [emblem(32), emblem(16)])


if __name__ == "__main__":
    main()
