#!/usr/bin/python3
"""Draws the installer's pictures: the wizard's header bitmap (49 x 49, 24-bit
BMP), the program icon (16, 32, 48 and 256 pixels) and the effect preview
that Elements hosts show (an 80 x 60 PNG of a stamped frame).

    make_artwork.py header OUT.bmp | icon OUT.ico | preview OUT.png
"""
import math
import struct
import sys
import zlib

SUPERSAMPLE = 4


def blend(under, over):
    """Source-over of two straight-alpha RGBA colours (components 0..1)."""
    alpha = over[3] + under[3] * (1 - over[3])
    if alpha == 0:
        return (0.0, 0.0, 0.0, 0.0)
    return tuple((over[i] * over[3] + under[i] * under[3] * (1 - over[3])) / alpha for i in range(3)) + (alpha,)


def badge_colour(x, y):
    """The Kronex badge in unit coordinates (0..1, y downwards): a blue rounded
    square holding a clock face, with a red recording dot."""
    colour = (0.0, 0.0, 0.0, 0.0)
    # Rounded square.
    r = 0.18
    dx = max(abs(x - 0.5) - (0.5 - r - 0.02), 0)
    dy = max(abs(y - 0.5) - (0.5 - r - 0.02), 0)
    if dx * dx + dy * dy <= r * r:
        shade = 0.55 - 0.25 * y
        colour = blend(colour, (0.08, 0.22 + shade * 0.3, 0.45 + shade * 0.5, 1.0))
    # Clock face with a dark rim.
    cx, cy = 0.47, 0.53
    d = math.hypot(x - cx, y - cy)
    if d <= 0.33:
        colour = blend(colour, (0.1, 0.1, 0.15, 1.0))
    if d <= 0.29:
        colour = blend(colour, (0.97, 0.97, 0.95, 1.0))
        # Hour marks.
        angle = math.atan2(y - cy, x - cx)
        nearest = round(angle / (math.pi / 6)) * (math.pi / 6)
        if d >= 0.22 and abs(angle - nearest) * d < 0.018:
            colour = blend(colour, (0.2, 0.2, 0.25, 1.0))
    # Hands: ten past ten.
    for length, width, angle in ((0.17, 0.035, -150), (0.24, 0.025, -60)):
        a = math.radians(angle)
        ux, uy = math.cos(a), math.sin(a)
        along = (x - cx) * ux + (y - cy) * uy
        across = abs(-(x - cx) * uy + (y - cy) * ux)
        if -0.02 <= along <= length and across <= width / 2:
            colour = blend(colour, (0.1, 0.12, 0.2, 1.0))
    # Recording dot.
    if math.hypot(x - 0.8, y - 0.2) <= 0.11:
        colour = blend(colour, (0.88, 0.1, 0.1, 1.0))
    return colour


def render(width, height, paint):
    """RGBA rows (0..255) of `paint` sampled SUPERSAMPLE^2 times per pixel."""
    rows = []
    n = SUPERSAMPLE
    for py in range(height):
        row = []
        for px in range(width):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(n):
                for sx in range(n):
                    c = paint((px + (sx + 0.5) / n) / width, (py + (sy + 0.5) / n) / height)
                    acc[0] += c[0] * c[3]
                    acc[1] += c[1] * c[3]
                    acc[2] += c[2] * c[3]
                    acc[3] += c[3]
            a = acc[3] / (n * n)
            if a > 0:
                rgb = [acc[i] / acc[3] for i in range(3)]
            else:
                rgb = [0.0, 0.0, 0.0]
            row.append(tuple(int(round(v * 255)) for v in rgb) + (int(round(a * 255)),))
        rows.append(row)
    return rows


def png_bytes(rows, alpha):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    width, height = len(rows[0]), len(rows)
    raw = b"".join(b"\0" + bytes(v for p in row for v in (p if alpha else p[:3])) for row in rows)
    header = struct.pack(">IIBBBBB", width, height, 8, 6 if alpha else 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def header_bmp():
    # The header bar is white, so the badge is laid onto white.
    rows = render(49, 49, lambda x, y: blend((1.0, 1.0, 1.0, 1.0), badge_colour(x, y)))
    stride = (49 * 3 + 3) & ~3
    pixels = b"".join(bytes(v for p in row for v in (p[2], p[1], p[0])).ljust(stride, b"\0") for row in reversed(rows))
    info = struct.pack("<IiiHHIIiiII", 40, 49, 49, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    return b"BM" + struct.pack("<IHHI", 14 + len(info) + len(pixels), 0, 0, 14 + len(info)) + info + pixels


def icon_image(size):
    rows = render(size, size, badge_colour)
    if size == 256:
        return png_bytes(rows, alpha=True)
    pixels = b"".join(bytes(v for p in row for v in (p[2], p[1], p[0], p[3])) for row in reversed(rows))
    mask_stride = ((size + 31) // 32) * 4
    mask = b""
    for row in reversed(rows):
        bits = bytearray(mask_stride)
        for x, p in enumerate(row):
            if p[3] == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bytes(bits)
    info = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(pixels) + len(mask), 0, 0, 0, 0)
    return info + pixels + mask


def icon_ico():
    sizes = (16, 32, 48, 256)
    images = [icon_image(s) for s in sizes]
    out = struct.pack("<HHH", 0, 1, len(sizes))
    offset = 6 + 16 * len(sizes)
    for size, data in zip(sizes, images):
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return out + b"".join(images)


# Digits of a 3 x 5 pixel font for the stamped caption.
GLYPHS = {
    "0": ["111", "101", "101", "101", "111"], "1": ["010", "110", "010", "010", "111"],
    "2": ["111", "001", "111", "100", "111"], "3": ["111", "001", "111", "001", "111"],
    "4": ["101", "101", "111", "001", "001"], "5": ["111", "100", "111", "001", "111"],
    "6": ["111", "100", "111", "101", "111"], "7": ["111", "001", "010", "010", "010"],
    "8": ["111", "101", "111", "101", "111"], "9": ["111", "101", "111", "001", "111"],
    ".": ["0", "0", "0", "0", "1"], ":": ["0", "1", "0", "1", "0"], " ": ["0", "0", "0", "0", "0"],
}


def caption_mask(text, left, top):
    """Pixel positions of `text` in the 3 x 5 font, one blank column apart."""
    ink = set()
    x = left
    for ch in text:
        glyph = GLYPHS[ch]
        for gy, line in enumerate(glyph):
            for gx, bit in enumerate(line):
                if bit == "1":
                    ink.add((x + gx, top + gy))
        x += len(glyph[0]) + 1
    return ink


def preview_png():
    """A frame of a summer scene with the recording date and time stamped in
    white with a black outline, as the filter draws it."""
    width, height = 80, 60
    ink = caption_mask("07.05.02", 44, 44) | caption_mask("09:03:07", 44, 51)
    outline = {(x + dx, y + dy) for x, y in ink for dx in (-1, 0, 1) for dy in (-1, 0, 1)} - ink
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            if (x, y) in ink:
                row.append((255, 255, 255))
            elif (x, y) in outline:
                row.append((0, 0, 0))
            elif y < 34 - 3 * math.sin(x / 9.0):
                t = y / 34.0
                sun = math.hypot(x - 18, y - 12) <= 6
                row.append((255, 214, 64) if sun else (int(90 + 80 * t), int(150 + 60 * t), 235))
            else:
                t = (y - 30) / 30.0
                row.append((int(60 + 40 * t), int(140 - 40 * t), int(50 + 10 * t)))
        rows.append(row)
    return png_bytes(rows, alpha=False)


def main(kind, out):
    data = {"header": header_bmp, "icon": icon_ico, "preview": preview_png}[kind]()
    with open(out, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
