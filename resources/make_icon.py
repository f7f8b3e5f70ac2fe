#!/usr/bin/env python3
"""Draws the application icon, a perforated postage stamp, 32 x 32 in the
standard 16 colours, and writes it as ombrix.ico (the Windows icon, with its
transparency mask) and ombrix.png (a 4-bit palette image for the window and
the desktop's 32 x 32 size). For the desktop's other sizes it writes the same
picture as icons/ombrix-N.png (N = 16 to 256; each pixel of the target takes
the average of the part of the picture it covers, so whole multiples stay
crisp) and icons/ombrix.svg (one square per pixel, for any size). Run it from
any folder; it writes next to itself."""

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


# The desktop's usual icon sizes besides 32.
HICOLOR_SIZES = (16, 24, 48, 64, 128, 256)


def resampled(px, size):
    """Rows of RGBA bytes, size x size, each pixel the area average of the picture under it."""
    rows = []
    scale = SIZE / size
    for ty in range(size):
        row = bytearray()
        for tx in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]  # premultiplied
            y0, y1 = ty * scale, (ty + 1) * scale
            x0, x1 = tx * scale, (tx + 1) * scale
            for sy in range(int(y0), min(SIZE, int(-(-y1 // 1)))):
                cover_y = min(y1, sy + 1) - max(y0, sy)
                for sx in range(int(x0), min(SIZE, int(-(-x1 // 1)))):
                    cover = cover_y * (min(x1, sx + 1) - max(x0, sx))
                    index = px[sy][sx]
                    if index == CLEAR or cover <= 0:
                        continue
                    r, g, b = PALETTE[index]
                    acc[0] += r * cover
                    acc[1] += g * cover
                    acc[2] += b * cover
                    acc[3] += cover
            area = scale * scale
            alpha = acc[3] / area
            if alpha > 0:
                row += bytes(round(acc[i] / acc[3]) for i in range(3))
            else:
                row += b"\x00\x00\x00"
            row.append(round(alpha * 255))
        rows.append(bytes(row))
    return rows


def write_rgba_png(rows, size, path):
    raw = b"".join(b"\x00" + row for row in rows)
    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def write_svg(px, path):
    parts = [
        '<?xml version="1.0" encoding="UTF-8"?>\n',
        f'<svg xmlns="http://www.w3.org/2000/svg" width="{SIZE}" height="{SIZE}" '
        f'viewBox="0 0 {SIZE} {SIZE}" shape-rendering="crispEdges">\n',
    ]
    # One rectangle per run of a colour along a row.
    for y, row in enumerate(px):
        x = 0
        while x < SIZE:
            index = row[x]
            end = x
            while end < SIZE and row[end] == index:
                end += 1
            if index != CLEAR:
                colour = "#%02x%02x%02x" % PALETTE[index]
                parts.append(f'<rect x="{x}" y="{y}" width="{end - x}" height="1" fill="{colour}"/>\n')
            x = end
    parts.append("</svg>\n")
    with open(path, "w", encoding="utf-8") as f:
        f.write("".join(parts))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    px = draw()
    write_ico(px, os.path.join(here, "ombrix.ico"))
    write_png(px, os.path.join(here, "ombrix.png"))
    icons = os.path.join(here, "icons")
    os.makedirs(icons, exist_ok=True)
    for size in HICOLOR_SIZES:
        write_rgba_png(resampled(px, size), size, os.path.join(icons, f"ombrix-{size}.png"))
    write_svg(px, os.path.join(icons, "ombrix.svg"))


if __name__ == "__main__":
    main()
