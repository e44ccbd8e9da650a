#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Draws the toolbar strip (16 faces of 16 x 15 pixels in one 256 x 15,
16-colour BMP) and the application icon (PNG), with nothing but the standard
library. Run from anywhere; it writes toolbar.bmp and quorv.png beside itself,
and the desktop icons (PNG at 16 to 256 pixels and one SVG) under icons/.
The outputs are committed, so a build never needs Python."""
import math
import os
import struct
import zlib

# The standard 16-colour palette; index 7 (silver) is the button face and is
# made transparent when the application loads the strip.
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, DRED, DGREEN, OLIVE, NAVY, _, _, FACE, GREY, RED, GREEN, YELLOW, BLUE, _, _, WHITE = range(16)

W, H, N = 16, 15, 16

# Small 3 x 5 glyphs and larger 5 x 7 capitals.
SMALL = {
    's': ["###", "#..", "###", "..#", "###"],
    'p': ["###", "#.#", "###", "#..", "#.."],
    '3': ["###", "..#", ".##", "..#", "###"],
    '4': ["#.#", "#.#", "###", "..#", "..#"],
    'R': ["##.", "#.#", "##.", "#.#", "#.#"],
    'e': ["###", "#.#", "###", "#..", "###"],
    'v': ["#.#", "#.#", "#.#", "#.#", ".#."],
    'B': ["##.", "#.#", "##.", "#.#", "##."],
    'u': ["#.#", "#.#", "#.#", "#.#", "###"],
    'a': ["###", "..#", "###", "#.#", "###"],
    'd': ["..#", "..#", "###", "#.#", "###"],
    'm': ["...", "#.#", "###", "#.#", "#.#"],
}
LARGE = {
    'S': [".###.", "#...#", "#....", ".###.", "....#", "#...#", ".###."],
    'L': ["#....", "#....", "#....", "#....", "#....", "#....", "#####"],
    'C': [".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."],
    '?': [".###.", "#...#", "....#", "...#.", "..#..", ".....", "..#.."],
}


def blank():
    return [[FACE] * W for _ in range(H)]


def glyph(img, rows, x0, y0, colour, scale=1):
    for dy, row in enumerate(rows):
        for dx, c in enumerate(row):
            if c == '#':
                for sy in range(scale):
                    for sx in range(scale):
                        img[y0 + dy * scale + sy][x0 + dx * scale + sx] = colour


def text(img, s, x0, y0, colour):
    x = x0
    for ch in s:
        glyph(img, SMALL[ch], x, y0, colour)
        x += 4


def circle(img, cx, cy, r, colour):
    for a in range(0, 360, 5):
        x = int(round(cx + r * math.cos(math.radians(a))))
        y = int(round(cy + r * math.sin(math.radians(a))))
        if 0 <= x < W and 0 <= y < H:
            img[y][x] = colour


def diagonal(img, colour):
    for i in range(13):
        img[13 - i][1 + i] = colour


def face_about():
    img = blank()
    rows = LARGE['?']
    # A black outline around a doubled yellow question mark.
    for dy, row in enumerate(rows):
        for dx, c in enumerate(row):
            if c == '#':
                for oy in (-1, 0, 1, 2):
                    for ox in (-1, 0, 1, 2):
                        y, x = 1 + dy * 2 + oy - 1, 3 + dx * 2 + ox - 1
                        if 0 <= x < W and 0 <= y < H and img[y][x] == FACE:
                            img[y][x] = BLACK
    glyph(img, rows, 2, 0, YELLOW, 2)
    return img


def face_previous():
    img = blank()
    for i in range(1, 15):
        img[1][i] = img[13][i] = GREY
    for j in range(1, 14):
        img[j][1] = img[j][14] = GREY
    circle(img, 7.5, 7, 4, DGREEN)
    return img


def face_markers():
    img = blank()
    diagonal(img, BLACK)
    circle(img, 4, 4, 3, DGREEN)
    img[4][4] = DGREEN
    img[11][11] = img[11][12] = img[12][11] = img[12][12] = NAVY
    return img


def face_grid():
    img = blank()
    for i in range(1, 15, 4):
        for j in range(1, 14):
            img[j][i] = BLACK
    for j in range(1, 14, 4):
        for i in range(1, 14):
            img[j][i] = BLACK
    return img


def face_text(s, colour):
    img = blank()
    width = 4 * len(s) - 1
    text(img, s, (W - width) // 2, 5, colour)
    return img


def face_large(ch):
    img = blank()
    glyph(img, LARGE[ch], 3, 0, BLACK, 1)
    # Doubled vertically for a bolder letter.
    img = blank()
    for dy, row in enumerate(LARGE[ch]):
        for dx, c in enumerate(row):
            if c == '#':
                for sy in range(2):
                    img[0 + dy * 2 + sy][5 + dx] = BLACK
                    img[0 + dy * 2 + sy][6 + dx] = BLACK
    return img


def face_split(top, top_colour, bottom, bottom_colour):
    img = blank()
    diagonal(img, BLACK)
    glyph(img, SMALL[top], 2, 1, top_colour)
    glyph(img, SMALL[bottom], 10, 8, bottom_colour)
    return img


def face_arrow():
    img = blank()
    for i in range(6):
        for j in range(7 - i, 8 + i):
            img[j][2 + i] = RED
    for x in range(8, 14):
        for j in range(5, 10):
            img[j][x] = RED
    return img


FACES = [
    face_about(), face_previous(), face_markers(), face_grid(),
    face_text("sp3", BLUE), face_text("Rev", NAVY),
    face_text("sp4", BLUE), face_text("Rev", NAVY),
    face_text("Bu", BLUE), face_text("Rev", NAVY),
    face_large('S'), face_large('L'), face_large('C'),
    face_split('a', DGREEN, 'd', RED), face_arrow(), face_split('m', NAVY, 's', OLIVE),
]


def write_bmp(path):
    width = W * N
    row_bytes = ((width * 4 + 31) // 32) * 4
    pixels = bytearray()
    for y in reversed(range(H)):
        row = []
        for f in FACES:
            row.extend(f[y])
        packed = bytearray()
        for i in range(0, width, 2):
            packed.append((row[i] << 4) | row[i + 1])
        packed.extend(b"\0" * (row_bytes - len(packed)))
        pixels.extend(packed)
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)
    offset = 14 + 40 + len(palette)
    header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, width, H, 1, 4, 0, len(pixels), 2835, 2835, 16, 16)
    with open(path, "wb") as f:
        f.write(header + info + palette + pixels)


def write_png(path, size):
    # A black canvas with a grey control polygon and the green curve it
    # refines to, with yellow and red markers.
    img = [[(0, 0, 0, 255)] * size for _ in range(size)]
    s = size / 48.0
    poly = [(6, 40), (14, 8), (34, 8), (42, 40)]
    poly = [(x * s, y * s) for x, y in poly]

    def put(x, y, c):
        xi, yi = int(x), int(y)
        if 0 <= xi < size and 0 <= yi < size:
            img[yi][xi] = c

    def line(a, b, c):
        n = int(max(abs(b[0] - a[0]), abs(b[1] - a[1])) * 2) + 1
        for i in range(n + 1):
            t = i / n
            for w in range(max(1, int(s))):
                put(a[0] + (b[0] - a[0]) * t + w, a[1] + (b[1] - a[1]) * t, c)

    for i in range(size):
        for j in range(0, size, max(4, int(8 * s))):
            img[i][j] = img[j][i] = (26, 26, 26, 255)
    for a, b in zip(poly, poly[1:]):
        line(a, b, (77, 77, 77, 255))
    prev = None
    for k in range(41):
        t = k / 40
        # Cubic Bezier through the control polygon.
        pts = poly
        while len(pts) > 1:
            pts = [(p[0] + (q[0] - p[0]) * t, p[1] + (q[1] - p[1]) * t) for p, q in zip(pts, pts[1:])]
        if prev:
            line(prev, pts[0], (128, 255, 128, 255))
        prev = pts[0]
    for k, (x, y) in enumerate(poly):
        c = (255, 255, 26, 255) if k == 0 else (255, 26, 26, 255)
        r = int(2 * s) + 1
        for dy in range(-r, r + 1):
            for dx in range(-r, r + 1):
                put(x + dx, y + dy, c)
    raw = b"".join(b"\0" + b"".join(struct.pack("BBBB", *p) for p in row) for row in img)

    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


# The application id names the icon in the icon theme.
APP_ID = "org.quorv.quorv"
ICON_SIZES = (16, 32, 48, 64, 128, 256)


def write_svg(path):
    # The same drawing as write_png, on a 48-unit canvas.
    poly = [(6, 40), (14, 8), (34, 8), (42, 40)]
    grid = "".join(
        f'<path d="M{i} 0V48M0 {i}H48"/>' for i in range(0, 48, 8))
    curve = " ".join(f"{x},{y}" for x, y in poly)
    markers = "".join(
        f'<rect x="{x - 3}" y="{y - 3}" width="6" height="6" fill="{"#ffff1a" if k == 0 else "#ff1a1a"}"/>'
        for k, (x, y) in enumerate(poly))
    svg = (
        '<svg xmlns="http://www.w3.org/2000/svg" width="48" height="48" viewBox="0 0 48 48">\n'
        '<rect width="48" height="48" fill="#000"/>\n'
        f'<g stroke="#1a1a1a" stroke-width="1">{grid}</g>\n'
        f'<polyline points="{curve}" fill="none" stroke="#4d4d4d" stroke-width="1.5"/>\n'
        f'<path d="M{poly[0][0]} {poly[0][1]}C{poly[1][0]} {poly[1][1]} {poly[2][0]} {poly[2][1]} '
        f'{poly[3][0]} {poly[3][1]}" fill="none" stroke="#80ff80" stroke-width="1.5"/>\n'
        f"{markers}\n</svg>\n")
    with open(path, "w") as f:
        f.write(svg)


if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    write_bmp(os.path.join(here, "toolbar.bmp"))
    write_png(os.path.join(here, "quorv.png"), 48)
    for size in ICON_SIZES:
        folder = os.path.join(here, "icons", f"{size}x{size}")
        os.makedirs(folder, exist_ok=True)
        write_png(os.path.join(folder, APP_ID + ".png"), size)
    os.makedirs(os.path.join(here, "icons", "scalable"), exist_ok=True)
    write_svg(os.path.join(here, "icons", "scalable", APP_ID + ".svg"))
