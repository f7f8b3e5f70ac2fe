#!/usr/bin/env python3
"""Draws the application icon, a perforated postage stamp, 32 x 32 in the
standard 16 colours, and writes it as ombrix.ico (the Windows icon, with its
transparency mask) and ombrix.png (a 4-bit palette image for the window), and
the same picture in vector shapes as icons/ombrix.svg, from which the build
renders the desktop's icon at every size. Run it from any folder; it writes
next to itself."""

import os
import struct
import zlib

SIZE = 32
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
CLEAR, MAROON, GREEN, TEAL, GREY, RED, LIME, YELLOW, NAVY, AQUA, WHITE = (
    0, 1, 2, 6, 8, 9, 10, 11, 4, 14, 15)


def draw():
    px = [[CLEAR] * SIZE for _ in range(SIZE)]
    left, top, right, bottom = 3, 2, 28, 29
    # Paper with perforated edges: every other pixel of the outline is cut away.
    for y in range(top, bottom + 1):
        for x in range(left, right + 1):
            edge = x in (left, right) or y in (top, bottom)
            if edge and (x + y) % 2 == 1:
                continue
            px[y][x] = WHITE
    # Red frame, then the picture inside it.
    for y in range(top + 2, bottom - 1):
        for x in range(left + 2, right - 1):
            frame = x in (left + 2, right - 2) or y in (top + 2, bottom - 2)
            px[y][x] = RED if frame else AQUA
    inner_left, inner_right = left + 3, right - 3
    inner_top, inner_bottom = top + 3, bottom - 3
    # Sun.
    cx, cy, r = 20, 9, 3
    for y in range(inner_top, inner_bottom + 1):
        for x in range(inner_left, inner_right + 1):
            if (x - cx) ** 2 + (y - cy) ** 2 <= r * r + 1:
                px[y][x] = YELLOW
    # Hills and the ground in front of them.
    for x in range(inner_left, inner_right + 1):
        hill = 17 + int(3 * abs(((x - inner_left) % 12) - 6) / 6)
        for y in range(hill, inner_bottom + 1):
            px[y][x] = LIME if y < hill + 2 else GREEN
        for y in range(inner_bottom - 3, inner_bottom + 1):
            px[y][x] = TEAL
    # The value in the corner: a navy bar over a maroon one.
    for x in range(inner_left + 1, inner_left + 6):
        px[inner_top + 1][x] = NAVY
        px[inner_top + 2][x] = MAROON
    # A grey shadow along the right and bottom perforations.
    for y in range(top + 1, bottom + 1):
        if px[y][right] == WHITE:
            px[y][right] = GREY
    for x in range(left + 1, right + 1):
        if px[bottom][x] == WHITE:
            px[bottom][x] = GREY
    return px


def packed_rows(px):
    rows = []
    for row in px:
        rows.append(bytes((row[x] << 4) | row[x + 1] for x in range(0, SIZE, 2)))
    return rows


def write_ico(px, path):
    xor = b"".join(reversed(packed_rows(px)))  # bottom-up
    mask_rows = []
    for row in px:
        bits = 0
        for x in range(SIZE):
            bits = (bits << 1) | (1 if row[x] == CLEAR else 0)
        mask_rows.append(struct.pack(">I", bits))
    mask = b"".join(reversed(mask_rows))
    palette = b"".join(struct.pack("BBBB", b, g, r, 0) for (r, g, b) in PALETTE)
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, 2 * SIZE, 1, 4, 0, len(xor) + len(mask), 0, 0, 16, 0)
    image = header + palette + xor + mask
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 16, 0, 1, 4, len(image), 6 + 16)
    with open(path, "wb") as f:
        f.write(directory + entry + image)


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def write_png(px, path):
    raw = b"".join(b"\x00" + row for row in packed_rows(px))
    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 4, 3, 0, 0, 0))
    png += chunk(b"PLTE", b"".join(bytes(c) for c in PALETTE))
    png += chunk(b"tRNS", bytes([0] + [255] * 15))  # index 0 is the transparent one
    png += chunk(b"IDAT", zlib.compress(raw, 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


# The scalable drawing: the same stamp as vector shapes on the same 32-unit
# square, so that every desktop size is rendered from it (the build does that)
# rather than scaled up from the 32-pixel bitmap.
PAPER = (3, 2, 28, 29)  # left, top, right, bottom edges of the paper
BITE = 0.7  # radius of a perforation hole


def hex_colour(index):
    return "#%02x%02x%02x" % PALETTE[index]


def perforated(left, top, right, bottom):
    """Path data of a rectangle whose edges have semicircular bites taken out
    at even spacing, leaving a tooth at each corner."""

    def centres(start, end):
        count = round((end - start) / 2.1)
        return [start + (end - start) * (k + 0.5) / count for k in range(count)]

    def n(v):
        return f"{v:.3f}".rstrip("0").rstrip(".")

    r = n(BITE)
    d = [f"M{n(left)} {n(top)}"]
    for c in centres(left, right):  # top edge, left to right
        d.append(f"H{n(c - BITE)} A{r} {r} 0 0 0 {n(c + BITE)} {n(top)}")
    d.append(f"H{n(right)}")
    for c in centres(top, bottom):  # right edge, downwards
        d.append(f"V{n(c - BITE)} A{r} {r} 0 0 0 {n(right)} {n(c + BITE)}")
    d.append(f"V{n(bottom)}")
    for c in reversed(centres(left, right)):  # bottom edge, right to left
        d.append(f"H{n(c + BITE)} A{r} {r} 0 0 0 {n(c - BITE)} {n(bottom)}")
    d.append(f"H{n(left)}")
    for c in reversed(centres(top, bottom)):  # left edge, upwards
        d.append(f"V{n(c + BITE)} A{r} {r} 0 0 0 {n(left)} {n(c - BITE)}")
    d.append("Z")
    return " ".join(d)


def write_svg(path):
    left, top, right, bottom = PAPER
    # The hills' crest: two rounded tops over the ground, as in the bitmap.
    crest = "M6 20.5 C8.5 18.5 10 17 12.5 17 C15 17 16.5 20.5 18.5 20.5 " \
            "C20.5 20.5 22.5 17 24.5 17 C25.1 17 25.6 17.2 26 17.5"
    below = "M6 22.5 C8.5 20.5 10 19 12.5 19 C15 19 16.5 22.5 18.5 22.5 " \
            "C20.5 22.5 22.5 19 24.5 19 C25.1 19 25.6 19.2 26 19.5"
    shapes = [
        # The shadow: the paper once more, one unit down and to the right.
        f'<path fill="{hex_colour(GREY)}" d="{perforated(left + 1, top + 1, right + 1, bottom + 1)}"/>',
        f'<path fill="{hex_colour(WHITE)}" d="{perforated(left, top, right, bottom)}"/>',
        f'<rect x="6" y="5" width="20" height="22" fill="{hex_colour(AQUA)}"/>',
        f'<circle cx="20.5" cy="9.5" r="3.2" fill="{hex_colour(YELLOW)}"/>',
        f'<path fill="{hex_colour(LIME)}" d="{crest} V27 H6 Z"/>',
        f'<path fill="{hex_colour(GREEN)}" d="{below} V27 H6 Z"/>',
        f'<rect x="6" y="23" width="20" height="4" fill="{hex_colour(TEAL)}"/>',
        f'<rect x="7" y="6" width="5" height="1" fill="{hex_colour(NAVY)}"/>',
        f'<rect x="7" y="7" width="5" height="1" fill="{hex_colour(MAROON)}"/>',
        f'<rect x="5.5" y="4.5" width="21" height="23" fill="none" stroke="{hex_colour(RED)}" '
        f'stroke-width="1"/>',
    ]
    text = (
        '<?xml version="1.0" encoding="UTF-8"?>\n'
        f'<svg xmlns="http://www.w3.org/2000/svg" width="{SIZE}" height="{SIZE}" '
        f'viewBox="0 0 {SIZE} {SIZE}">\n'
        '<title>Ombrix</title>\n' + "".join(s + "\n" for s in shapes) + "</svg>\n"
    )
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    px = draw()
    write_ico(px, os.path.join(here, "ombrix.ico"))
    write_png(px, os.path.join(here, "ombrix.png"))
    icons = os.path.join(here, "icons")
    os.makedirs(icons, exist_ok=True)
    write_svg(os.path.join(icons, "ombrix.svg"))


if __name__ == "__main__":
    main()
