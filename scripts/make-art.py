#!/usr/bin/env python3
"""Makes the plug-in's two pictures from sources in the tree.

  make-art.py cursor <hand-cursor.txt> <out.cur>
      The hand cursor: 32 x 32 monochrome, drawn as text (';' starts a comment line; '#' black, 'o' white,
      '.' transparent, '^' the hot spot, drawn black).
  make-art.py about <out.bmp>
      The about picture: 230 x 176, 256 colours, a video camera with the
      product name, drawn here from plain shapes and a small block font.
"""
import math
import struct
import sys

# ---------------------------------------------------------------- cursor


def make_cursor(source, target):
    rows = [line.rstrip("\n") for line in open(source, encoding="ascii") if not line.startswith(";")]
    if len(rows) != 32 or any(len(row) != 32 for row in rows):
        sys.exit("cursor source must be 32 lines of 32 characters")
    hot = [(x, y) for y, row in enumerate(rows) for x, c in enumerate(row) if c == "^"]
    if len(hot) != 1:
        sys.exit("cursor source must mark exactly one hot spot with '^'")
    hot_x, hot_y = hot[0]

    def mask_rows(bit_of):
        data = b""
        for row in reversed(rows):  # bottom-up
            value = 0
            for c in row:
                value = (value << 1) | bit_of(c)
            data += struct.pack(">I", value)
        return data

    xor_mask = mask_rows(lambda c: 1 if c == "o" else 0)
    and_mask = mask_rows(lambda c: 1 if c == "." else 0)
    header = struct.pack("<IiiHHIIiiII", 40, 32, 64, 1, 1, 0, len(xor_mask) + len(and_mask), 0, 0, 2, 2)
    colours = bytes([0, 0, 0, 0, 255, 255, 255, 0])
    image = header + colours + xor_mask + and_mask
    directory = struct.pack("<HHH", 0, 2, 1)
    entry = struct.pack("<BBBBHHII", 32, 32, 2, 0, hot_x, hot_y, len(image), 6 + 16)
    with open(target, "wb") as out:
        out.write(directory + entry + image)


# ---------------------------------------------------------------- about picture

WIDTH, HEIGHT = 230, 176
SCALE = 3  # supersampling for smooth edges

# A 5 x 7 block font with the letters the picture needs.
GLYPHS = {
    "K": ["#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"],
    "R": ["####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"],
    "O": [".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
    "N": ["#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"],
    "E": ["#####", "#....", "#....", "####.", "#....", "#....", "#####"],
    "X": ["#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"],
    "V": ["#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."],
    "I": ["#####", "..#..", "..#..", "..#..", "..#..", "..#..", "#####"],
    "D": ["####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."],
    "F": ["#####", "#....", "#....", "####.", "#....", "#....", "#...."],
    "L": ["#....", "#....", "#....", "#....", "#....", "#....", "#####"],
    "T": ["#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."],
    " ": [".....", ".....", ".....", ".....", ".....", ".....", "....."],
}


class Canvas:
    def __init__(self, width, height):
        self.width, self.height = width, height
        self.pixels = [[(0, 0, 0)] * width for _ in range(height)]

    def shade(self, test, colour_at):
        """Paints every pixel whose centre passes test with colour_at(x, y)."""
        for y in range(self.height):
            row = self.pixels[y]
            for x in range(self.width):
                px, py = (x + 0.5) / SCALE, (y + 0.5) / SCALE
                if test(px, py):
                    row[x] = colour_at(px, py)

    def fill(self, test, colour):
        self.shade(test, lambda x, y: colour)


def rounded_rect(left, top, right, bottom, radius):
    def inside(x, y):
        if not (left <= x <= right and top <= y <= bottom):
            return False
        cx = min(max(x, left + radius), right - radius)
        cy = min(max(y, top + radius), bottom - radius)
        return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2
    return inside


def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def mix(a, b, t):
    t = max(0.0, min(1.0, t))
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3))


def text_test(text, left, top, cell):
    """Block letters of cell x cell pixels, one blank column between letters."""
    def inside(x, y):
        column = int((x - left) // cell)
        row = int((y - top) // cell)
        if x < left or y < top or row >= 7:
            return False
        letter, within = divmod(column, 6)
        if letter >= len(text) or within == 5:
            return False
        return GLYPHS[text[letter]][row][within] == "#"
    return inside


def text_width(text, cell):
    return (len(text) * 6 - 1) * cell


def draw_about():
    canvas = Canvas(WIDTH * SCALE, HEIGHT * SCALE)
    night, dusk = (12, 22, 58), (46, 84, 150)
    canvas.fill(lambda x, y: True, night)
    canvas.shade(lambda x, y: True, lambda x, y: mix(dusk, night, y / HEIGHT))
    # Camera body, lens hood and lens, viewfinder, handle strap, recording light.
    body_dark, body_light = (40, 40, 46), (150, 152, 160)
    canvas.shade(rounded_rect(38, 44, 168, 110, 12), lambda x, y: mix(body_light, body_dark, (y - 44) / 66))
    canvas.fill(rounded_rect(60, 30, 132, 46, 5), (70, 72, 80))
    canvas.fill(rounded_rect(150, 54, 198, 100, 6), (30, 30, 34))
    canvas.shade(circle(198, 77, 22), lambda x, y: mix((90, 92, 100), (20, 20, 24), math.hypot(x - 198, y - 77) / 22))
    canvas.shade(circle(198, 77, 15), lambda x, y: mix((60, 120, 200), (8, 16, 48), math.hypot(x - 192, y - 71) / 18))
    canvas.fill(circle(192, 71, 4), (220, 235, 255))
    canvas.fill(rounded_rect(14, 52, 40, 72, 4), (60, 62, 70))
    canvas.fill(rounded_rect(18, 56, 36, 68, 2), (110, 170, 220))
    canvas.fill(rounded_rect(56, 104, 150, 112, 3), (24, 24, 28))
    canvas.fill(circle(54, 56, 4), (230, 30, 30))
    canvas.fill(circle(53, 55, 1.5), (255, 170, 170))
    # Product name and what it is.
    name, cell = "KRONEX", 5
    left = (WIDTH - text_width(name, cell)) / 2
    canvas.fill(text_test(name, left + 1.5, 120 + 1.5, cell), (0, 0, 0))
    canvas.shade(text_test(name, left, 120, cell), lambda x, y: mix((255, 236, 150), (230, 150, 20), (y - 120) / 35))
    line, cell = "VIDEO FILTER", 2
    canvas.fill(text_test(line, (WIDTH - text_width(line, cell)) / 2, 160, cell), (200, 210, 230))
    return canvas


def downsample(canvas):
    image = []
    for y in range(HEIGHT):
        row = []
        for x in range(WIDTH):
            total = [0, 0, 0]
            for dy in range(SCALE):
                source = canvas.pixels[y * SCALE + dy]
                for dx in range(SCALE):
                    pixel = source[x * SCALE + dx]
                    for i in range(3):
                        total[i] += pixel[i]
            row.append(tuple(v // (SCALE * SCALE) for v in total))
        image.append(row)
    return image


def palette_of_256():
    """The 6 x 6 x 6 colour cube and 40 greys."""
    levels = [0, 51, 102, 153, 204, 255]
    colours = [(r, g, b) for r in levels for g in levels for b in levels]
    colours += [(round(i * 255 / 41),) * 3 for i in range(1, 41)]
    return colours


def write_bmp(image, target):
    palette = palette_of_256()
    cache = {}

    def index_of(colour):
        if colour not in cache:
            cache[colour] = min(range(len(palette)),
                                key=lambda i: sum((palette[i][k] - colour[k]) ** 2 for k in range(3)))
        return cache[colour]

    stride = (WIDTH + 3) & ~3
    bits = b""
    for row in reversed(image):  # bottom-up
        line = bytes(index_of(c) for c in row)
        bits += line + b"\0" * (stride - WIDTH)
    table = b"".join(bytes([b, g, r, 0]) for r, g, b in palette)
    info = struct.pack("<IiiHHIIiiII", 40, WIDTH, HEIGHT, 1, 8, 0, len(bits), 2835, 2835, 256, 0)
    offset = 14 + len(info) + len(table)
    header = struct.pack("<2sIHHI", b"BM", offset + len(bits), 0, 0, offset)
    with open(target, "wb") as out:
        out.write(header + info + table + bits)


def main():
    if len(sys.argv) == 4 and sys.argv[1] == "cursor":
        make_cursor(sys.argv[2], sys.argv[3])
    elif len(sys.argv) == 3 and sys.argv[1] == "about":
        write_bmp(downsample(draw_about()), sys.argv[2])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
