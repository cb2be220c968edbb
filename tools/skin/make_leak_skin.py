#!/usr/bin/env python3
"""Draws the vulnerability repair page's pictures into DARuvuRA/skins/morveltavrin/, with the drawing
helpers of make_skin.py:

    gaoweiloudongtubiao.png  the high-risk group's icon: a red shield with an exclamation mark (30 x 30)
    kexuanloudongtubiao.png  the optional group's icon: a blue shield with a tick (30 x 30)
    btn_loudong.png          the page's big buttons (normal, hot, pressed, disabled)
    btn_loudong_small.png    its small buttons (normal, hot, pressed, disabled)
    tree_check_small.png     the check box of its patch rows, six frames of 12 x 12 (unchecked, hot,
                             checked, -, checked hot, disabled), narrow enough to sit before the row's text

The group rows' fold mark and the check boxes are the result tree's shared pictures.

    python3 tools/skin/make_leak_skin.py
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from make_skin import OUT, Image, circle, polygon, segment, union, write_png  # noqa: E402

ICON = 30
RED = (222, 64, 52)
BLUE = (24, 118, 226)
WHITE = (255, 255, 255, 255)


def shield(size):
    """A shield filling a size x size square: flat top, sides curving to a point."""
    s = size / 30.0
    return polygon([(p[0] * s, p[1] * s) for p in
                    [(15, 1.5), (27, 5.5), (27, 14), (25.5, 19.5), (21.5, 24.5), (15, 28.5),
                     (8.5, 24.5), (4.5, 19.5), (3, 14), (3, 5.5)]])


def high_risk_icon():
    img = Image(ICON, ICON)
    img.shape(shield(ICON), RED + (255,), (0, 0, ICON, ICON))
    mark = union(segment(15, 7.5, 15, 17, 3.6), circle(15, 21.8, 2.1))
    img.shape(mark, WHITE, (0, 0, ICON, ICON))
    return img


def optional_icon():
    img = Image(ICON, ICON)
    img.shape(shield(ICON), BLUE + (255,), (0, 0, ICON, ICON))
    tick = union(segment(9.5, 15, 13.5, 19.5, 3.2), segment(13.5, 19.5, 21, 10.5, 3.2))
    img.shape(tick, WHITE, (0, 0, ICON, ICON))
    return img


def rounded(x0, y0, x1, y1, r):
    return union(polygon([(x0 + r, y0), (x1 - r, y0), (x1 - r, y1), (x0 + r, y1)]),
                 polygon([(x0, y0 + r), (x1, y0 + r), (x1, y1 - r), (x0, y1 - r)]),
                 circle(x0 + r, y0 + r, r), circle(x1 - r, y0 + r, r),
                 circle(x0 + r, y1 - r, r), circle(x1 - r, y1 - r, r))


def button(w, h, radius):
    """Four frames side by side: normal, hot, pressed, disabled."""
    img = Image(w * 4, h)
    looks = [(46, 160, 90, 255), (64, 182, 110, 255), (34, 136, 74, 255), (190, 190, 190, 255)]
    for frame, colour in enumerate(looks):
        x0 = frame * w
        img.shape(rounded(x0 + 1, 1, x0 + w - 1, h - 1, radius), colour, (x0, 0, x0 + w, h))
    return img


def small_check_boxes():
    s = 12
    img = Image(s * 6, s)
    for frame in range(6):
        x0 = frame * s
        box = (x0, 0, x0 + s, s)
        outer = rounded(x0 + 0.5, 0.5, x0 + s - 0.5, s - 0.5, 2.5)
        checked = frame in (2, 3, 4)
        hot = frame in (1, 4)
        if frame == 5:
            img.shape(outer, (210, 214, 220, 255), box)
        elif checked:
            img.shape(outer, (BLUE[0] + (30 if hot else 0), BLUE[1] + (30 if hot else 0), BLUE[2], 255), box)
            tick = union(segment(x0 + 3, 6, x0 + 5.2, 8.4, 1.7), segment(x0 + 5.2, 8.4, x0 + 9, 3.8, 1.7))
            img.shape(tick, WHITE, box)
        else:
            img.shape(outer, (BLUE + (255,)) if hot else (150, 158, 170, 255), box)
            img.shape(rounded(x0 + 2, 2, x0 + s - 2, s - 2, 1.5), WHITE, box)
    return img


def main():
    os.makedirs(OUT, exist_ok=True)
    write_png(os.path.join(OUT, "gaoweiloudongtubiao.png"), high_risk_icon())
    write_png(os.path.join(OUT, "kexuanloudongtubiao.png"), optional_icon())
    write_png(os.path.join(OUT, "btn_loudong.png"), button(160, 46, 8))
    write_png(os.path.join(OUT, "btn_loudong_small.png"), button(100, 32, 6))
    write_png(os.path.join(OUT, "tree_check_small.png"), small_check_boxes())


if __name__ == "__main__":
    main()
