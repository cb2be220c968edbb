#!/usr/bin/env python3
"""Draws the pictures of the system repair page and of the home-page protection dialog into
DARuvuRA/skins/morveltavrin/, with the drawing helpers of make_skin.py:

    btn_xiufu.png          the page's big buttons (normal, hot, pressed, disabled)
    btn_xiufu_small.png    stop, rescan and cancel (normal, hot, pressed, disabled)
    grid_check.png         result grid check box, six frames (unchecked, hot, checked, -, checked hot, -)
    icon_http_<look>.png   the dialog's home-page icon: normal, move (hot) and click (pressed)
    icon_browse_<look>.png the dialog's browser icon, the same three looks
    chk_lock.png           the lock switches, six frames (off, off hot, on, off disabled, on hot, on disabled)
    edit_box.png           the combo boxes' frame, four frames (normal, hot, focus, disabled)
    combo_arrow.png        the combo boxes' drop-down arrow, four square frames

    python3 tools/skin/make_repair_skin.py
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from make_skin import (ACCENT, OUT, Image, circle, polygon, rect, ring, segment, union,  # noqa: E402
                       write_png)

GREEN = (46, 184, 112)
GREY = (170, 178, 190)
ICON = 64


def rounded(x0, y0, x1, y1, r):
    return union(polygon([(x0 + r, y0), (x1 - r, y0), (x1 - r, y1), (x0 + r, y1)]),
                 polygon([(x0, y0 + r), (x1, y0 + r), (x1, y1 - r), (x0, y1 - r)]),
                 circle(x0 + r, y0 + r, r), circle(x1 - r, y0 + r, r),
                 circle(x0 + r, y1 - r, r), circle(x1 - r, y1 - r, r))


def button_strip(w, h, looks, radius):
    img = Image(w * len(looks), h)
    for frame, colour in enumerate(looks):
        x0 = frame * w
        img.shape(rounded(x0 + 1, 1, x0 + w - 1, h - 1, radius), colour, (x0, 0, x0 + w, h))
    return img


BUTTON_LOOKS = [ACCENT + (255,), (64, 146, 240, 255), (16, 96, 190, 255), (190, 190, 190, 255)]


def check_boxes():
    """Six 15 x 15 frames: the frames of states 3 and 5 are never shown by the grid."""
    s = 15
    img = Image(s * 6, s)
    for frame in range(6):
        x0 = frame * s
        checked = frame in (2, 4, 5)
        hot = frame in (1, 4)
        border = ACCENT if hot or checked else GREY
        img.shape(rounded(x0 + 0.5, 0.5, x0 + s - 0.5, s - 0.5, 2.5), border + (255,), (x0, 0, x0 + s, s))
        fill = ACCENT + (255,) if checked else (255, 255, 255, 255)
        img.shape(rounded(x0 + 1.7, 1.7, x0 + s - 1.7, s - 1.7, 1.6), fill, (x0, 0, x0 + s, s))
        if checked:
            mark = union(segment(x0 + 3.6, 7.6, x0 + 6.3, 10.4, 1.7), segment(x0 + 6.3, 10.4, x0 + 11.4, 4.6, 1.7))
            img.shape(mark, (255, 255, 255, 255), (x0, 0, x0 + s, s))
    return img


def home_icon(look):
    """A house in a disc: blue at rest, lighter when hot, darker when pressed."""
    discs = {"normal": (222, 236, 252, 255), "move": (206, 226, 252, 255), "click": (186, 212, 246, 255)}
    fores = {"normal": ACCENT + (255,), "move": (64, 146, 240, 255), "click": (16, 96, 190, 255)}
    img = Image(ICON, ICON)
    c = ICON / 2.0
    img.shape(circle(c, c, 31), discs[look], (0, 0, ICON, ICON))
    img.shape(ring(c, c, 31, 29), fores[look], (0, 0, ICON, ICON))
    roof = polygon([(c, 15), (c + 19, 32), (c - 19, 32)])
    body = rect(c - 13, 30, c + 13, 48)
    door = rect(c - 4, 37, c + 4, 48.5)
    img.shape(union(roof, body), fores[look], (0, 0, ICON, ICON))
    img.shape(door, discs[look], (0, 0, ICON, ICON))
    return img


def browser_icon(look):
    """A browser window with a globe on it, in the same three looks."""
    discs = {"normal": (224, 244, 234, 255), "move": (208, 240, 222, 255), "click": (188, 228, 206, 255)}
    fores = {"normal": GREEN + (255,), "move": (70, 204, 134, 255), "click": (30, 150, 90, 255)}
    img = Image(ICON, ICON)
    c = ICON / 2.0
    img.shape(circle(c, c, 31), discs[look], (0, 0, ICON, ICON))
    img.shape(ring(c, c, 31, 29), fores[look], (0, 0, ICON, ICON))
    img.shape(rounded(14, 17, 50, 47, 3), fores[look], (0, 0, ICON, ICON))
    img.shape(rect(16.5, 24, 47.5, 44.5), (255, 255, 255, 255), (0, 0, ICON, ICON))
    globe = union(ring(c, 34.5, 8, 6.5), rect(c - 8, 34, c + 8, 35.2), rect(c - 0.6, 26.5, c + 0.6, 42.5))
    img.shape(globe, fores[look], (0, 0, ICON, ICON))
    return img


def lock_switch():
    """Six 44 x 22 frames of an on/off switch; the disabled ones are washed out."""
    w, h = 44, 22
    img = Image(w * 6, h)
    for frame in range(6):
        x0 = frame * w
        on = frame in (2, 4, 5)
        hot = frame in (1, 4)
        disabled = frame in (3, 5)
        track = GREEN if on else (196, 202, 212)
        if hot:
            track = tuple(min(255, v + 20) for v in track)
        alpha = 110 if disabled else 255
        img.shape(rounded(x0 + 1, 2, x0 + w - 1, h - 2, (h - 4) / 2.0), track + (alpha,), (x0, 0, x0 + w, h))
        knob_x = x0 + w - 12 if on else x0 + 12
        img.shape(circle(knob_x, h / 2.0, 7.5), (255, 255, 255, 255 if not disabled else 200), (x0, 0, x0 + w, h))
    return img


def edit_box():
    s = 24
    img = Image(s * 4, s)
    borders = [GREY, ACCENT, ACCENT, (214, 218, 224)]
    fills = [(255, 255, 255), (255, 255, 255), (255, 255, 255), (240, 242, 245)]
    for frame in range(4):
        x0 = frame * s
        img.shape(rounded(x0 + 0.5, 0.5, x0 + s - 0.5, s - 0.5, 3), borders[frame] + (255,), (x0, 0, x0 + s, s))
        img.shape(rounded(x0 + 1.5, 1.5, x0 + s - 1.5, s - 1.5, 2.2), fills[frame] + (255,), (x0, 0, x0 + s, s))
    return img


def combo_arrow():
    s = 16
    img = Image(s * 4, s)
    colours = [(110, 120, 135), ACCENT, (16, 96, 190), (190, 196, 204)]
    for frame in range(4):
        x0 = frame * s
        arrow = polygon([(x0 + 3.5, 6), (x0 + 12.5, 6), (x0 + 8, 11)])
        img.shape(arrow, colours[frame] + (255,), (x0, 0, x0 + s, s))
    return img


def main():
    os.makedirs(OUT, exist_ok=True)
    write_png(os.path.join(OUT, "btn_xiufu.png"), button_strip(160, 46, BUTTON_LOOKS, 8))
    write_png(os.path.join(OUT, "btn_xiufu_small.png"), button_strip(100, 32, BUTTON_LOOKS, 6))
    write_png(os.path.join(OUT, "grid_check.png"), check_boxes())
    for look in ("normal", "move", "click"):
        write_png(os.path.join(OUT, "icon_http_%s.png" % look), home_icon(look))
        write_png(os.path.join(OUT, "icon_browse_%s.png" % look), browser_icon(look))
    write_png(os.path.join(OUT, "chk_lock.png"), lock_switch())
    write_png(os.path.join(OUT, "edit_box.png"), edit_box())
    write_png(os.path.join(OUT, "combo_arrow.png"), combo_arrow())


if __name__ == "__main__":
    main()
