#!/usr/bin/env python3
"""Draws the home page's and the menu's pictures into DARuvuRA/skins/morveltavrin/, with the drawing
helpers of make_skin.py:

    wenhao.png        question mark shown before the first check-up (one frame)
    tijianfenshu.png  ring behind the check-up score (one frame)
    btn_checkup.png   the home page's check-up button (normal, hot, pressed, disabled)
    btn_menu.png      the caption's menu button (normal, hot, pressed, disabled)

    python3 tools/skin/make_page_skin.py
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from make_skin import (ACCENT, OUT, Image, circle, minus, polygon, ring, segment, union,  # noqa: E402
                       write_png)

PICTURE = 200                   # the home page's picture, square
SCORE_GREEN = (46, 184, 112)


def question_mark():
    img = Image(PICTURE, PICTURE)
    c = PICTURE / 2.0
    img.shape(circle(c, c, 96), (222, 236, 252, 255), (0, 0, PICTURE, PICTURE))
    img.shape(ring(c, c, 96, 90), ACCENT + (255,), (0, 0, PICTURE, PICTURE))
    # The hook: a ring without its lower-left quarter, then the stem and the dot.
    hook = minus(ring(c, 80, 34, 21), lambda x, y: x < c and y > 80)
    mark = union(hook, segment(c, 100, c, 128, 13), circle(c, 150, 8.5))
    img.shape(mark, ACCENT + (255,), (50, 30, 150, 170))
    return img


def score_ring():
    """A green ring round a white face: the score is written on the face."""
    img = Image(PICTURE, PICTURE)
    c = PICTURE / 2.0
    img.shape(circle(c, c, 86), (255, 255, 255, 240), (0, 0, PICTURE, PICTURE))
    img.shape(ring(c, c, 97, 86), SCORE_GREEN + (255,), (0, 0, PICTURE, PICTURE))
    img.shape(ring(c, c, 82, 80), SCORE_GREEN + (90,), (0, 0, PICTURE, PICTURE))
    # A small tick under the number.
    tick = union(segment(c - 14, 160, c - 4, 170, 5), segment(c - 4, 170, c + 16, 150, 5))
    img.shape(tick, SCORE_GREEN + (255,), (70, 140, 130, 180))
    return img


def rounded(x0, y0, x1, y1, r):
    return union(polygon([(x0 + r, y0), (x1 - r, y0), (x1 - r, y1), (x0 + r, y1)]),
                 polygon([(x0, y0 + r), (x1, y0 + r), (x1, y1 - r), (x0, y1 - r)]),
                 circle(x0 + r, y0 + r, r), circle(x1 - r, y0 + r, r),
                 circle(x0 + r, y1 - r, r), circle(x1 - r, y1 - r, r))


def checkup_button():
    w, h = 160, 46
    img = Image(w * 4, h)
    looks = [(255, 140, 30, 255), (255, 162, 64, 255), (226, 118, 18, 255), (190, 190, 190, 255)]
    for frame, colour in enumerate(looks):
        x0 = frame * w
        img.shape(rounded(x0 + 1, 1, x0 + w - 1, h - 1, 8), colour, (x0, 0, x0 + w, h))
    return img


def menu_button():
    w, h = 28, 24
    img = Image(w * 4, h)
    looks = [((0, 0, 0, 0), (255, 255, 255, 230)), ((255, 255, 255, 50), (255, 255, 255, 255)),
             ((0, 0, 0, 50), (255, 255, 255, 255)), ((0, 0, 0, 0), (255, 255, 255, 90))]
    for frame, (back, fore) in enumerate(looks):
        x0 = frame * w
        if back[3]:
            img.shape(rounded(x0 + 1, 1, x0 + w - 1, h - 1, 3), back, (x0, 0, x0 + w, h))
        for y in (7, 11, 15):
            img.fill_rect(x0 + 8, y, x0 + 20, y + 2, fore)
    return img


def main():
    os.makedirs(OUT, exist_ok=True)
    write_png(os.path.join(OUT, "wenhao.png"), question_mark())
    write_png(os.path.join(OUT, "tijianfenshu.png"), score_ring())
    write_png(os.path.join(OUT, "btn_checkup.png"), checkup_button())
    write_png(os.path.join(OUT, "btn_menu.png"), menu_button())


if __name__ == "__main__":
    main()
