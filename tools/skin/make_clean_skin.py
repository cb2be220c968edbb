#!/usr/bin/env python3
"""Draws the pictures of the two clean-up pages into DARuvuRA/skins/morveltavrin/, with the drawing
helpers of make_skin.py:

    qingli_<category>.png  the six clean categories of the landing page, 56 x 56 each
    gouxuan.png         a ticked category (one frame)
    weigouxuan.png      an unticked category (one frame)
    btn_qingli.png      the pages' big buttons (normal, hot, pressed, disabled)
    btn_qingli_small.png  cancel and rescan (normal, hot, pressed, disabled)
    tree_check.png      result tree check box, six frames (unchecked, hot, checked, -, checked hot, -)
    tree_collapse.png   result tree group fold mark, eight frames drawn four at a time
    yishanchutubiao.png the mark of a cleaned row (one frame)

    python3 tools/skin/make_clean_skin.py
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from make_skin import (ACCENT, OUT, Image, circle, minus, polygon, rect, ring, segment, union,  # noqa: E402
                       write_png)

ICON = 56
GREEN = (46, 184, 112)
GREY = (170, 178, 190)


def rounded(x0, y0, x1, y1, r):
    return union(polygon([(x0 + r, y0), (x1 - r, y0), (x1 - r, y1), (x0 + r, y1)]),
                 polygon([(x0, y0 + r), (x1, y0 + r), (x1, y1 - r), (x0, y1 - r)]),
                 circle(x0 + r, y0 + r, r), circle(x1 - r, y0 + r, r),
                 circle(x0 + r, y1 - r, r), circle(x1 - r, y1 - r, r))


def tick(cx, cy, s, width):
    """A tick centred near (cx, cy), s its half size."""
    return union(segment(cx - s, cy, cx - s / 3.0, cy + s * 0.66, width),
                 segment(cx - s / 3.0, cy + s * 0.66, cx + s, cy - s * 0.6, width))


CATEGORIES = ["laji", "henji", "zhucebiao", "chajian", "ruanjian", "cookie"]


def category_icon(i):
    """Junk, traces, registry, plug-ins, software, cookies: a disc each with a white symbol."""
    colours = [(24, 118, 226), (66, 160, 90), (232, 128, 40), (142, 92, 206), (36, 164, 196), (210, 150, 60)]
    img = Image(ICON, ICON)
    white = (255, 255, 255, 255)
    for colour in colours[i:i + 1]:
        x0 = 0
        c = ICON / 2.0
        box = (x0, 0, x0 + ICON, ICON)
        img.shape(circle(x0 + c, c, 27), colour + (255,), box)
        cx = x0 + c
        if i == 0:    # a bin with its lid
            symbol = union(polygon([(cx - 11, 20), (cx + 11, 20), (cx + 8, 41), (cx - 8, 41)]),
                           rect(cx - 14, 15, cx + 14, 18), rect(cx - 4, 11, cx + 4, 15))
            symbol = minus(symbol, union(rect(cx - 5, 24, cx - 3, 37), rect(cx + 3, 24, cx + 5, 37)))
        elif i == 1:  # footprints
            symbol = union(circle(cx - 6, 34, 6), circle(cx - 9, 23, 2.5), circle(cx - 3, 22, 2.5),
                           circle(cx + 7, 26, 5), circle(cx + 5, 16, 2.2), circle(cx + 10, 16, 2.2))
        elif i == 2:  # a grid of keys
            symbol = union(*[rect(cx - 13 + 10 * col, 14 + 10 * row, cx - 5 + 10 * col, 22 + 10 * row)
                             for row in range(3) for col in range(3) if (row + col) % 2 == 0])
        elif i == 3:  # a plug
            symbol = union(rounded(cx - 10, 18, cx + 10, 34, 4), rect(cx - 7, 10, cx - 4, 18),
                           rect(cx + 4, 10, cx + 7, 18), rect(cx - 2, 34, cx + 2, 44))
        elif i == 4:  # a window
            symbol = minus(rounded(cx - 15, 14, cx + 15, 42, 3), rect(cx - 12, 20, cx + 12, 39))
        else:         # a cookie
            symbol = minus(circle(cx, c, 14), union(circle(cx - 5, c - 4, 2.6), circle(cx + 6, c - 2, 2.6),
                                                    circle(cx - 1, c + 6, 2.6), circle(cx + 11, c - 11, 6)))
        img.shape(symbol, white, box)
    return img


def ticked():
    img = Image(24, 24)
    img.shape(circle(12, 12, 11), GREEN + (255,), (0, 0, 24, 24))
    img.shape(tick(12, 11.5, 6, 2.6), (255, 255, 255, 255), (0, 0, 24, 24))
    return img


def unticked():
    img = Image(24, 24)
    img.shape(circle(12, 12, 11), (255, 255, 255, 255), (0, 0, 24, 24))
    img.shape(ring(12, 12, 11, 9.5), GREY + (255,), (0, 0, 24, 24))
    return img


def button(w, h, looks, radius):
    img = Image(w * 4, h)
    for frame, colour in enumerate(looks):
        x0 = frame * w
        img.shape(rounded(x0 + 1, 1, x0 + w - 1, h - 1, radius), colour, (x0, 0, x0 + w, h))
    return img


def big_button():
    return button(160, 46, [(46, 184, 112, 255), (70, 204, 134, 255), (34, 156, 92, 255), (190, 190, 190, 255)], 8)


def small_button():
    return button(100, 32, [ACCENT + (255,), (60, 146, 240, 255), (18, 96, 190, 255), (190, 190, 190, 255)], 6)


def check_boxes():
    s = 16
    img = Image(s * 6, s)
    for frame in range(6):
        x0 = frame * s
        box = (x0, 0, x0 + s, s)
        outer = rounded(x0 + 1, 1, x0 + s - 1, s - 1, 3)
        checked = frame in (2, 3, 4)
        hot = frame in (1, 4)
        if frame == 5:
            img.shape(outer, (210, 214, 220, 255), box)
            continue
        if checked:
            img.shape(outer, (ACCENT[0] + (30 if hot else 0), ACCENT[1] + (30 if hot else 0), ACCENT[2], 255), box)
            img.shape(tick(x0 + 8, 7.5, 4.2, 2.0), (255, 255, 255, 255), box)
        else:
            img.shape(outer, (ACCENT + (255,)) if hot else (150, 158, 170, 255), box)
            img.shape(rounded(x0 + 2.5, 2.5, x0 + s - 2.5, s - 2.5, 2), (255, 255, 255, 255), box)
    return img


def fold_mark():
    """Eight frames of 10 x 16; frames 0-3 (expanded) show a chevron up, 4-7 (collapsed) down."""
    w, h = 10, 16
    img = Image(w * 8, h)
    colour = (120, 130, 145, 255)
    for half, up in ((0, True), (1, False)):
        x0 = half * 4 * w
        cx = x0 + 2 * w
        if up:
            shape = union(segment(cx - 6, 11, cx, 5, 2.2), segment(cx, 5, cx + 6, 11, 2.2))
        else:
            shape = union(segment(cx - 6, 5, cx, 11, 2.2), segment(cx, 11, cx + 6, 5, 2.2))
        img.shape(shape, colour, (x0, 0, x0 + 4 * w, h))
    return img


def cleaned_mark():
    img = Image(19, 19)
    img.shape(circle(9.5, 9.5, 9), GREEN + (255,), (0, 0, 19, 19))
    img.shape(tick(9.5, 9, 4.6, 2.2), (255, 255, 255, 255), (0, 0, 19, 19))
    return img


def main():
    os.makedirs(OUT, exist_ok=True)
    for i, name in enumerate(CATEGORIES):
        write_png(os.path.join(OUT, "qingli_%s.png" % name), category_icon(i))
    write_png(os.path.join(OUT, "gouxuan.png"), ticked())
    write_png(os.path.join(OUT, "weigouxuan.png"), unticked())
    write_png(os.path.join(OUT, "btn_qingli.png"), big_button())
    write_png(os.path.join(OUT, "btn_qingli_small.png"), small_button())
    write_png(os.path.join(OUT, "tree_check.png"), check_boxes())
    write_png(os.path.join(OUT, "tree_collapse.png"), fold_mark())
    write_png(os.path.join(OUT, "yishanchutubiao.png"), cleaned_mark())


if __name__ == "__main__":
    main()
