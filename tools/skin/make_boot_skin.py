#!/usr/bin/env python3
"""Draws the pictures of the boot speed-up page and of the two optimisation pages, with the drawing
helpers of make_skin.py:

    morveltavrin/jinzhiqidong.png       a row's start switch while the item starts (on, three frames:
                                        normal, hot, pressed); a click disables the start
    morveltavrin/huifuqidong.png        the same switch while the start is disabled (off)
    morveltavrin/kaijijiashushezhi.png  a row's settings button, which opens the row menu (three frames)
    morveltavrin/lvbeijing.png          the boot page's list tab that is shown (one frame)
    morveltavrin/huibeijing.png         a list tab that is not shown (one frame)
    morveltavrin/youhua_<kind>.png      the landing page's four categories: kaiji, xitong, wangluo, yingpan
    morveltavrin/btn_youhua.png         the optimisation pages' big buttons (four frames)
    morveltavrin/btn_youhua_small.png   their small buttons (four frames)
    dui.png                             the boot rows' picture on the scan page (kept hidden there)
    ExeIcon/dui1.ico                    the icon of a row whose program gave none

    python3 tools/skin/make_boot_skin.py
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from make_skin import (ACCENT, OUT, Image, circle, polygon, rect, ring, segment, union,  # noqa: E402
                       write_ico, write_png)

SKINS = os.path.dirname(OUT)
GREEN = (46, 184, 112)
GREY = (186, 192, 202)
WHITE = (255, 255, 255, 255)


def rounded(x0, y0, x1, y1, r):
    return union(polygon([(x0 + r, y0), (x1 - r, y0), (x1 - r, y1), (x0 + r, y1)]),
                 polygon([(x0, y0 + r), (x1, y0 + r), (x1, y1 - r), (x0, y1 - r)]),
                 circle(x0 + r, y0 + r, r), circle(x1 - r, y0 + r, r),
                 circle(x0 + r, y1 - r, r), circle(x1 - r, y1 - r, r))


def shade(rgb, amount):
    """Lighter for a positive amount, darker for a negative one."""
    if amount >= 0:
        return tuple(int(c + (255 - c) * amount) for c in rgb)
    return tuple(int(c * (1 + amount)) for c in rgb)


def switch(on):
    """74 x 25 frames: a pill with its knob right (on, green) or left (off, grey)."""
    w, h = 74, 25
    img = Image(w * 3, h)
    base = GREEN if on else GREY
    for frame, amount in enumerate((0.0, 0.18, -0.15)):
        x0 = frame * w
        track = rounded(x0 + 14, 4, x0 + 60, 21, 8.5)
        img.shape(track, shade(base, amount) + (255,), (x0, 0, x0 + w, h))
        kx = x0 + (51.5 if on else 22.5)
        img.shape(circle(kx, 12.5, 6.6), WHITE, (x0, 0, x0 + w, h))
    return img


def settings_button():
    """29 x 21 frames: a rounded frame with a down chevron."""
    w, h = 29, 21
    img = Image(w * 3, h)
    for frame, amount in enumerate((0.0, 0.25, -0.15)):
        x0 = frame * w
        colour = shade((120, 130, 145), amount) + (255,)
        img.shape(rounded(x0 + 1, 1, x0 + w - 1, h - 1, 4), colour, (x0, 0, x0 + w, h))
        img.shape(rounded(x0 + 2.2, 2.2, x0 + w - 2.2, h - 2.2, 3), (250, 251, 253, 255), (x0, 0, x0 + w, h))
        chevron = union(segment(x0 + 9.5, 8.5, x0 + 14.5, 13, 2.2), segment(x0 + 14.5, 13, x0 + 19.5, 8.5, 2.2))
        img.shape(chevron, colour, (x0, 0, x0 + w, h))
    return img


def list_tab(shown):
    w, h = 130, 34
    img = Image(w, h)
    fill = GREEN + (255,) if shown else (236, 240, 245, 255)
    img.shape(rounded(0.5, 0.5, w - 0.5, h + 6, 5), fill, (0, 0, w, h))
    if not shown:
        img.fill_rect(0, h - 1, w, h, (214, 220, 228, 255))
    return img


def category_icon(kind):
    s = 56
    img = Image(s, s)
    c = s / 2.0
    colour = {"kaiji": GREEN, "xitong": ACCENT, "wangluo": (240, 150, 40), "yingpan": (130, 100, 210)}[kind]
    img.shape(circle(c, c, 27), shade(colour, 0.82) + (255,), (0, 0, s, s))
    fore = colour + (255,)
    if kind == "kaiji":
        # A power sign.
        img.shape(ring(c, c + 2, 15, 11), fore, (0, 0, s, s))
        img.shape(rect(c - 4.5, 8, c + 4.5, 20), shade(colour, 0.82) + (255,), (0, 0, s, s))
        img.shape(segment(c, 10, c, 26, 4), fore, (0, 0, s, s))
    elif kind == "xitong":
        # A screen on a stand.
        img.shape(rounded(12, 14, 44, 36, 3), fore, (0, 0, s, s))
        img.shape(rect(15.5, 17.5, 40.5, 32.5), (255, 255, 255, 230), (0, 0, s, s))
        img.shape(union(rect(25, 36, 31, 41), rect(19, 41, 37, 44)), fore, (0, 0, s, s))
    elif kind == "wangluo":
        # A globe.
        img.shape(ring(c, c, 16, 13), fore, (0, 0, s, s))
        img.shape(union(segment(c, 13, c, 43, 3), segment(13, c, 43, c, 3)), fore, (0, 0, s, s))
        img.shape(union(ring(c, c, 16, 13.5)), fore, (0, 0, s, s))
    else:
        # A disk drive.
        img.shape(rounded(11, 17, 45, 39, 4), fore, (0, 0, s, s))
        img.shape(circle(38, 33, 2.4), (255, 255, 255, 255), (0, 0, s, s))
        img.shape(rect(15, 22, 41, 24), (255, 255, 255, 200), (0, 0, s, s))
    return img


def button(w, h, radius):
    looks = [GREEN + (255,), shade(GREEN, 0.15) + (255,), shade(GREEN, -0.15) + (255,), (190, 190, 190, 255)]
    img = Image(w * 4, h)
    for frame, colour in enumerate(looks):
        x0 = frame * w
        img.shape(rounded(x0 + 1, 1, x0 + w - 1, h - 1, radius), colour, (x0, 0, x0 + w, h))
    return img


def program_icon(s):
    """A program window: title band and body."""
    img = Image(s, s)
    k = s / 32.0
    img.shape(rounded(3 * k, 5 * k, 29 * k, 27 * k, 2.5 * k), (90, 110, 140, 255), (0, 0, s, s))
    img.shape(rect(5 * k, 11 * k, 27 * k, 25 * k), (240, 244, 250, 255), (0, 0, s, s))
    img.shape(circle(7.5 * k, 8 * k, 1.3 * k), (255, 255, 255, 255), (0, 0, s, s))
    img.shape(rect(8 * k, 15 * k, 24 * k, 17 * k), ACCENT + (255,), (0, 0, s, s))
    img.shape(rect(8 * k, 19.5 * k, 19 * k, 21.5 * k), (170, 180, 195, 255), (0, 0, s, s))
    return img


def main():
    os.makedirs(OUT, exist_ok=True)
    write_png(os.path.join(OUT, "jinzhiqidong.png"), switch(True))
    write_png(os.path.join(OUT, "huifuqidong.png"), switch(False))
    write_png(os.path.join(OUT, "kaijijiashushezhi.png"), settings_button())
    write_png(os.path.join(OUT, "lvbeijing.png"), list_tab(True))
    write_png(os.path.join(OUT, "huibeijing.png"), list_tab(False))
    for kind in ("kaiji", "xitong", "wangluo", "yingpan"):
        write_png(os.path.join(OUT, "youhua_%s.png" % kind), category_icon(kind))
    write_png(os.path.join(OUT, "btn_youhua.png"), button(160, 46, 8))
    write_png(os.path.join(OUT, "btn_youhua_small.png"), button(100, 32, 6))
    write_png(os.path.join(SKINS, "dui.png"), program_icon(20))
    os.makedirs(os.path.join(SKINS, "ExeIcon"), exist_ok=True)
    write_ico(os.path.join(SKINS, "ExeIcon", "dui1.ico"), [program_icon(32), program_icon(16)])


if __name__ == "__main__":
    main()
