#!/usr/bin/env python3
"""Draws the check-up page's pictures into DARuvuRA/skins/morveltavrin/, with the drawing helpers of
make_skin.py:

    0.png .. 9.png       the score digits, white seven-segment strokes (21 x 31)
    diannaosudu.png      group icons of the result tree (18 x 18): speed (a gauge), vulnerabilities
    gaoweiloudong.png    (a shield), system anomalies (a warning triangle), optimisation advice (an
    xitongyichang.png    upward arrow)
    youhuajianyi.png
    zhengzaijiancha.png  the "checking" animation: twelve frames of 18 x 18, a turning arc

The result tree's fold mark (tree_collapse.png) is shared with the other pages.

    python3 tools/skin/make_checkup_skin.py
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from make_skin import OUT, Image, circle, minus, polygon, segment, union, write_png  # noqa: E402

WHITE = (255, 255, 255, 255)
BLUE = (24, 118, 226, 255)
RED = (222, 64, 52, 255)
AMBER = (255, 184, 0, 255)
GREEN = (24, 196, 30, 255)

DW, DH = 21, 31
# Segments a..g of a seven-segment digit: (x0, y0, x1, y1) in the 21 x 31 box.
SEGMENTS = {
    "a": (5, 3, 16, 3), "b": (17, 4, 17, 14), "c": (17, 17, 17, 27), "d": (5, 28, 16, 28),
    "e": (4, 17, 4, 27), "f": (4, 4, 4, 14), "g": (5, 15.5, 16, 15.5),
}
DIGITS = ["abcdef", "bc", "abged", "abgcd", "fgbc", "afgcd", "afgedc", "abc", "abcdefg", "abcdfg"]


def digit(n):
    img = Image(DW, DH)
    strokes = [segment(*SEGMENTS[s], 3.2) for s in DIGITS[n]]
    img.shape(union(*strokes), WHITE, (0, 0, DW, DH))
    return img


def icon(kind):
    s = 18
    img = Image(s, s)
    if kind == "speed":
        img.shape(minus(circle(9, 10, 8), circle(9, 10, 5.5)), BLUE, (0, 0, s, s))
        img.shape(segment(9, 10, 13.5, 5.5, 2), BLUE, (0, 0, s, s))
    elif kind == "shield":
        img.shape(polygon([(9, 1), (16, 3.5), (15, 11), (9, 17), (3, 11), (2, 3.5)]), RED, (0, 0, s, s))
    elif kind == "warning":
        img.shape(polygon([(9, 1.5), (17, 16.5), (1, 16.5)]), AMBER, (0, 0, s, s))
        img.shape(union(segment(9, 6.5, 9, 11.5, 2), circle(9, 14, 1.1)), WHITE, (0, 0, s, s))
    else:
        img.shape(union(polygon([(9, 1.5), (16, 9), (12, 9), (12, 16.5), (6, 16.5), (6, 9), (2, 9)])), GREEN,
                  (0, 0, s, s))
    return img


def spinner():
    s, frames = 18, 12
    img = Image(s * frames, s)
    for f in range(frames):
        start = f * 2 * math.pi / frames
        ox = f * s

        def inside(x, y, ox=ox, start=start):
            dx, dy = x - ox - 9, y - 9
            r = math.hypot(dx, dy)
            if r < 5 or r > 8:
                return False
            a = (math.atan2(dy, dx) - start) % (2 * math.pi)
            return a < 1.5 * math.pi
        img.shape(inside, BLUE, (ox, 0, ox + s, s))
    return img


def main():
    os.makedirs(OUT, exist_ok=True)
    for n in range(10):
        write_png(os.path.join(OUT, "%d.png" % n), digit(n))
    for name, kind in (("diannaosudu", "speed"), ("gaoweiloudong", "shield"), ("xitongyichang", "warning"),
                       ("youhuajianyi", "arrow")):
        write_png(os.path.join(OUT, name + ".png"), icon(kind))
    write_png(os.path.join(OUT, "zhengzaijiancha.png"), spinner())


if __name__ == "__main__":
    main()
