#!/usr/bin/env python3
"""Writes close_button.bmp, the close button's glyph MYCLOSEBUTTON.

An open door: a black door frame, the grey door swung open to the left, and
through the doorway an aqua sky with a yellow sun, green hills and teal ground,
above a black-and-white checkered floor, on white. 32 x 32 pixels, 4 bits per
pixel with the standard 16-colour palette, uncompressed, rows bottom-up: a
616-byte device-independent bitmap behind the 14-byte file header.

The bottom-left pixel is white: the button draws that colour transparent.

Run from anywhere: python3 make_close_glyph.py [output]
"""

import os
import struct
import sys

SIZE = 32

# The standard 16 colours in their usual order, as (red, green, blue).
PALETTE = [
    (0x00, 0x00, 0x00),  # 0 black
    (0x80, 0x00, 0x00),  # 1 maroon
    (0x00, 0x80, 0x00),  # 2 green
    (0x80, 0x80, 0x00),  # 3 olive
    (0x00, 0x00, 0x80),  # 4 navy
    (0x80, 0x00, 0x80),  # 5 purple
    (0x00, 0x80, 0x80),  # 6 teal
    (0xC0, 0xC0, 0xC0),  # 7 silver
    (0x80, 0x80, 0x80),  # 8 grey
    (0xFF, 0x00, 0x00),  # 9 red
    (0x00, 0xFF, 0x00),  # 10 lime
    (0xFF, 0xFF, 0x00),  # 11 yellow
    (0x00, 0x00, 0xFF),  # 12 blue
    (0xFF, 0x00, 0xFF),  # 13 fuchsia
    (0x00, 0xFF, 0xFF),  # 14 aqua
    (0xFF, 0xFF, 0xFF),  # 15 white
]
BLACK, GREEN, TEAL, GREY, YELLOW, AQUA, WHITE = 0, 2, 6, 8, 11, 14, 15

# The doorway's inside, between the frame's posts and below its lintel.
DOOR_LEFT, DOOR_RIGHT = 14, 27  # frame posts (columns)
DOOR_TOP, DOOR_BOTTOM = 2, 24  # lintel row and last row above the floor
FLOOR_TOP, FLOOR_BOTTOM = 25, 30  # the checkered floor; row 31 stays white


def picture():
    """The picture as rows of palette indices, top row first."""
    px = [[WHITE] * SIZE for _ in range(SIZE)]

    # Outdoors, seen through the doorway.
    for y in range(DOOR_TOP + 1, DOOR_BOTTOM + 1):
        for x in range(DOOR_LEFT + 1, DOOR_RIGHT):
            # Rolling hills: their top edge rises and falls across the opening.
            hill_top = 14 + (0, 1, 1, 2, 2, 1, 0, -1, -1, 0, 1, 2)[x - DOOR_LEFT - 1]
            if y >= 20:
                px[y][x] = TEAL
            elif y >= hill_top:
                px[y][x] = GREEN
            else:
                px[y][x] = AQUA
    for y in range(4, 10):  # the sun, a small disc near the top right
        for x in range(20, 26):
            if (2 * x - 45) ** 2 + (2 * y - 13) ** 2 <= 30:
                px[y][x] = YELLOW

    # The door frame: lintel and two posts, black.
    for x in range(DOOR_LEFT, DOOR_RIGHT + 1):
        px[DOOR_TOP][x] = BLACK
    for y in range(DOOR_TOP, DOOR_BOTTOM + 1):
        px[y][DOOR_LEFT] = BLACK
        px[y][DOOR_RIGHT] = BLACK

    # The door, hinged on the left post and swung open towards us: its free
    # edge is nearer, so it looks taller than the hinge side.
    for x in range(6, DOOR_LEFT):
        lean = (DOOR_LEFT - x) // 3
        top, bottom = DOOR_TOP + 1 - lean, DOOR_BOTTOM + lean
        for y in range(max(top, 0), min(bottom, FLOOR_BOTTOM) + 1):
            edge = x == 6 or y in (top, bottom)
            px[y][x] = BLACK if edge else GREY
    px[DOOR_TOP + 12][8] = BLACK  # the handle

    # The checkered floor in front of the door, in two-pixel squares.
    for y in range(FLOOR_TOP, FLOOR_BOTTOM + 1):
        for x in range(2, 30):
            if px[y][x] == WHITE:
                px[y][x] = BLACK if (x // 2 + y // 2) % 2 == 0 else WHITE
    return px


def dib(px):
    """The device-independent bitmap: header, palette, pixels bottom-up."""
    pixels = bytearray()
    for row in reversed(px):
        for x in range(0, SIZE, 2):
            pixels.append(row[x] << 4 | row[x + 1])
    header = struct.pack(
        "<IiiHHIIiiII",
        40,  # header size
        SIZE,  # width
        SIZE,  # height, positive: rows bottom-up
        1,  # planes
        4,  # bits per pixel
        0,  # no compression
        len(pixels),
        0,  # horizontal resolution: unspecified
        0,  # vertical resolution: unspecified
        0,  # colours used: all 16
        0,  # important colours: all
    )
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)
    data = header + palette + bytes(pixels)
    assert len(data) == 616
    return data


def bmp_file(data):
    """The bitmap behind its 14-byte file header."""
    offset = 14 + 40 + 64
    return struct.pack("<2sIHHI", b"BM", 14 + len(data), 0, 0, offset) + data


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "close_button.bmp")
    with open(out, "wb") as f:
        f.write(bmp_file(dib(picture())))


if __name__ == "__main__":
    main()
