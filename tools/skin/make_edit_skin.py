#!/usr/bin/env python3
"""Draws the text boxes' frame into DARuvuRA/skins/morveltavrin/, with the drawing helpers of
make_skin.py:

    edit.png  four frames side by side (normal, under the pointer, typing, disabled), each a white
              box with a rounded border, stretched by the box over its rectangle keeping 4 pixels
              of each edge

    python3 tools/skin/make_edit_skin.py
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from make_skin import OUT, Image, write_png  # noqa: E402
from make_page_skin import rounded  # noqa: E402

SIZE = 16        # each frame; the box keeps 4 pixels of each edge when it stretches one


def text_box():
    img = Image(SIZE * 4, SIZE)
    looks = [((200, 210, 224, 255), (255, 255, 255, 255)),
             ((140, 170, 212, 255), (255, 255, 255, 255)),
             ((24, 118, 226, 255), (255, 255, 255, 255)),
             ((214, 219, 226, 255), (240, 242, 245, 255))]
    for frame, (border, inside) in enumerate(looks):
        x0 = frame * SIZE
        box = (x0, 0, x0 + SIZE, SIZE)
        img.shape(rounded(x0, 0, x0 + SIZE, SIZE, 3), border, box)
        img.shape(rounded(x0 + 1, 1, x0 + SIZE - 1, SIZE - 1, 2), inside, box)
    return img


def main():
    os.makedirs(OUT, exist_ok=True)
    write_png(os.path.join(OUT, "edit.png"), text_box())


if __name__ == "__main__":
    main()
