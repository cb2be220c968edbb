#!/usr/bin/env python3
"""Draws the result lists' scroll bar into DARuvuRA/skins/morveltavrin/, with the drawing helpers of
make_skin.py:

    scrollbar.png  four frames side by side (track, thumb, thumb under the pointer, thumb dragged),
                   each cut by the bar into three slices stacked (top cap, middle, bottom cap)

    python3 tools/skin/make_scroll_skin.py
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from make_skin import OUT, Image, write_png  # noqa: E402
from make_page_skin import rounded  # noqa: E402

WIDTH = 8        # the lists' "scroll-width"
SLICE = 8        # each of the three slices


def scroll_bar():
    img = Image(WIDTH * 4, SLICE * 3)
    looks = [(120, 135, 155, 40), (150, 162, 180, 170), (120, 134, 156, 210), (96, 110, 134, 240)]
    for frame, colour in enumerate(looks):
        x0 = frame * WIDTH
        # A pill two pixels narrower than the bar, round at both ends.
        img.shape(rounded(x0 + 1, 0, x0 + WIDTH - 1, SLICE * 3, 3), colour, (x0, 0, x0 + WIDTH, SLICE * 3))
    return img


def main():
    os.makedirs(OUT, exist_ok=True)
    write_png(os.path.join(OUT, "scrollbar.png"), scroll_bar())


if __name__ == "__main__":
    main()
