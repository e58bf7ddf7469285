#!/usr/bin/env python3
"""Draws the splash picture data/Title.JPG: the program's name in lit segments over a small
step grid, on the graphite panel of the Default style, written as a baseline JPEG.

Plain Python 3 with no outside modules (the drawing comes from make_styles.py, the JPEG
encoder is below). Deterministic: running it again writes the same bytes, so the picture
is committed and the build only copies it.

    tools/make_title.py            writes data/Title.JPG of this repository
    tools/make_title.py FILE       writes FILE instead
"""

import math
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_styles as ms  # noqa: E402

WIDTH, HEIGHT = 480, 300
QUALITY = 92

# ----------------------------------------------------------------------------- picture

# A two-bar groove for the grid: kick, snare, closed hat, clap (one character per step).
GROOVE = [
    "x.....x...x.....",
    "....x.......x..x",
    "x.x.x.x.x.x.x.xx",
    "............x...",
]


def big_text(c, x, y, text, cell, colour, theme):
    """The 5x7 font drawn with one rounded, glowing segment per lit bit."""
    font = ms.FONT5x7
    for ch in text:
        glyph = font["glyphs"].get(ch, font["glyphs"][" "])
        for gy, row in enumerate(glyph):
            for gx, bit in enumerate(row):
                px, py = x + gx * cell, y + gy * cell
                if bit == "#":
                    c.glow(px + cell / 2, py + cell / 2, cell * 1.6, colour, 0.22)
                    c.rounded(px + 1, py + 1, cell - 2, cell - 2, 2, lambda qx, qy, px=px, py=py: ms.mix(
                        (255, 230, 170), colour, ms.clamp(((qx - px) + (qy - py)) / (cell * 1.4))))
                else:
                    c.rounded(px + 1, py + 1, cell - 2, cell - 2, 2, theme["accent_dim"], 0.55)
        x += (len(glyph[0]) + font["spacing"]) * cell


def scaled_text(c, x, y, text, scale, colour, alpha=1.0):
    font = ms.FONT5x7
    for ch in text:
        glyph = font["glyphs"].get(ch, font["glyphs"][" "])
        for gy, row in enumerate(glyph):
            for gx, bit in enumerate(row):
                if bit == "#":
                    c.fill(x + gx * scale, y + gy * scale, scale, scale, colour, alpha)
        x += (len(glyph[0]) + font["spacing"]) * scale


def scaled_width(text, scale):
    return ms.text_width(text, ms.FONT5x7) * scale


def title_picture():
    theme = ms.DEFAULT_THEME
    c = ms.Canvas(WIDTH, HEIGHT)
    ms.brushed(c, 0, 0, WIDTH, HEIGHT, theme["panel"], 11, 6.0)
    # Light from above: the top brighter, the bottom darker.
    for y in range(HEIGHT):
        t = y / (HEIGHT - 1)
        c.fill(0, y, WIDTH, 1, (255, 255, 255) if t < 0.5 else (0, 0, 0), 0.06 * abs(1 - 2 * t))
    c.bevel(0, 0, WIDTH, HEIGHT, theme["edge_light"], theme["edge_dark"])
    c.bevel(1, 1, WIDTH - 2, HEIGHT - 2, theme["panel_light"], theme["panel_dark"])
    for sx, sy in ((9, 9), (WIDTH - 10, 9), (9, HEIGHT - 10), (WIDTH - 10, HEIGHT - 10)):
        ms.screw(c, sx + 0.5, sy + 0.5, theme)

    # The name on a display glass.
    cell = 9
    name = "TAMBORIX"
    name_w = (len(name) * 6 - 1) * cell
    gx, gy = (WIDTH - name_w) // 2, 34
    ms.recess(c, gx - 14, gy - 14, name_w + 28, 7 * cell + 28, theme, radius=5)
    big_text(c, gx, gy, name, cell, theme["accent"], theme)

    subtitle = "PATTERN DRUM MACHINE"
    sw = scaled_width(subtitle, 2)
    scaled_text(c, (WIDTH - sw) // 2, gy + 7 * cell + 26 + 1, subtitle, 2, theme["edge_dark"], 0.8)
    scaled_text(c, (WIDTH - sw) // 2, gy + 7 * cell + 26, subtitle, 2, theme["engrave"])

    # The step grid: four lanes of sixteen pads, one beat in four a little lighter.
    pad, gap = 20, 4
    grid_w = 16 * pad + 15 * gap + 3 * 6
    x0 = (WIDTH - grid_w) // 2
    y0 = 172
    ms.recess(c, x0 - 8, y0 - 8, grid_w + 16, 4 * pad + 3 * gap + 16, theme, fill=theme["panel_dark"], radius=4)
    for lane, steps in enumerate(GROOVE):
        for step, mark in enumerate(steps):
            x = x0 + step * (pad + gap) + (step // 4) * 6
            y = y0 + lane * (pad + gap)
            lit = mark == "x"
            base = theme["panel_light"] if step % 4 else ms.add(theme["panel_light"], 14)
            c.rounded(x, y, pad, pad, 3, theme["edge_dark"])
            if lit:
                c.glow(x + pad / 2, y + pad / 2, pad * 0.9, theme["accent"], 0.35)
                c.rounded(x + 1, y + 1, pad - 2, pad - 2, 3, lambda qx, qy, x=x, y=y: ms.mix(
                    (255, 224, 160), theme["accent"], ms.clamp(((qx - x) + (qy - y)) / (pad * 1.5))))
            else:
                c.rounded(x + 1, y + 1, pad - 2, pad - 2, 3, lambda qx, qy, x=x, y=y, base=base: ms.mix(
                    ms.add(base, 18), ms.scale(base, 0.8), ms.clamp(((qx - x) + (qy - y)) / (pad * 1.8))))
    # The position LEDs under the grid, the first one on.
    for step in range(16):
        x = x0 + step * (pad + gap) + (step // 4) * 6 + pad / 2
        y = y0 + 4 * pad + 3 * gap + 18
        on = step == 0
        if on:
            c.glow(x, y, 9, theme["led"], 0.5)
        c.disc(x, y, 3.2, theme["edge_dark"])
        c.disc(x, y, 2.5, theme["led"] if on else theme["led_dim"])
    return c

# ----------------------------------------------------------------------------- JPEG


ZIGZAG = [
    0, 1, 8, 16, 9, 2, 3, 10, 17, 24, 32, 25, 18, 11, 4, 5, 12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6, 7, 14, 21,
    28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61,
    54, 47, 55, 62, 63,
]

LUMA_QUANT = [
    16, 11, 10, 16, 24, 40, 51, 61, 12, 12, 14, 19, 26, 58, 60, 55, 14, 13, 16, 24, 40, 57, 69, 56, 14, 17, 22, 29,
    51, 87, 80, 62, 18, 22, 37, 56, 68, 109, 103, 77, 24, 35, 55, 64, 81, 104, 113, 92, 49, 64, 78, 87, 103, 121,
    120, 101, 72, 92, 95, 98, 112, 100, 103, 99,
]
CHROMA_QUANT = [
    17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99, 24, 26, 56, 99, 99, 99, 99, 99, 47, 66, 99, 99,
    99, 99, 99, 99] + [99] * 32

# The usual tables for 8-bit baseline pictures: code counts by length, then the symbols.
DC_BITS = [0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0]
DC_VALUES = list(range(12))
AC_BITS = [0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 0x7D]
AC_VALUES = [
    0x01, 0x02, 0x03, 0x00, 0x04, 0x11, 0x05, 0x12, 0x21, 0x31, 0x41, 0x06, 0x13, 0x51, 0x61, 0x07,
    0x22, 0x71, 0x14, 0x32, 0x81, 0x91, 0xA1, 0x08, 0x23, 0x42, 0xB1, 0xC1, 0x15, 0x52, 0xD1, 0xF0,
    0x24, 0x33, 0x62, 0x72, 0x82, 0x09, 0x0A, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x25, 0x26, 0x27, 0x28,
    0x29, 0x2A, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3A, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49,
    0x4A, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69,
    0x6A, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89,
    0x8A, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9A, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7,
    0xA8, 0xA9, 0xAA, 0xB2, 0xB3, 0xB4, 0xB5, 0xB6, 0xB7, 0xB8, 0xB9, 0xBA, 0xC2, 0xC3, 0xC4, 0xC5,
    0xC6, 0xC7, 0xC8, 0xC9, 0xCA, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD7, 0xD8, 0xD9, 0xDA, 0xE1, 0xE2,
    0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9, 0xEA, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8,
    0xF9, 0xFA,
]


def scaled_quant(table, quality):
    factor = 5000 / quality if quality < 50 else 200 - 2 * quality
    return [min(max((q * factor + 50) // 100, 1), 255) for q in table]


def huffman_codes(bits, values):
    """Symbol -> (code, length) of a canonical table."""
    codes, code, k = {}, 0, 0
    for length in range(1, 17):
        for _ in range(bits[length - 1]):
            codes[values[k]] = (code, length)
            code += 1
            k += 1
        code <<= 1
    return codes


class BitWriter:
    def __init__(self):
        self.out = bytearray()
        self.acc = 0
        self.count = 0

    def write(self, value, length):
        self.acc = (self.acc << length) | (value & ((1 << length) - 1))
        self.count += length
        while self.count >= 8:
            self.count -= 8
            byte = (self.acc >> self.count) & 0xFF
            self.out.append(byte)
            if byte == 0xFF:
                self.out.append(0)  # a data 0xFF is followed by a stuffed zero
        self.acc &= (1 << self.count) - 1

    def flush(self):
        if self.count:
            self.write((1 << (8 - self.count)) - 1, 8 - self.count)  # padded with ones


COSINES = [[math.cos((2 * x + 1) * u * math.pi / 16) * (math.sqrt(0.5) if u == 0 else 1) / 2 for x in range(8)]
           for u in range(8)]


def forward_dct(block):
    rows = [[sum(COSINES[u][x] * block[y * 8 + x] for x in range(8)) for u in range(8)] for y in range(8)]
    return [sum(COSINES[v][y] * rows[y][u] for y in range(8)) for v in range(8) for u in range(8)]


def magnitude(value):
    """The size category and the bits that encode value within it."""
    size = abs(value).bit_length()
    return size, value if value >= 0 else value + (1 << size) - 1


def encode_jpeg(canvas, quality):
    w, h = canvas.w, canvas.h
    quants = [scaled_quant(LUMA_QUANT, quality), scaled_quant(CHROMA_QUANT, quality)]
    dc_codes, ac_codes = huffman_codes(DC_BITS, DC_VALUES), huffman_codes(AC_BITS, AC_VALUES)
    planes = [[0.0] * (w * h) for _ in range(3)]
    for i, (r, g, b) in enumerate(canvas.px):
        r, g, b = (ms.clamp(v, 0, 255) for v in (r, g, b))
        planes[0][i] = 0.299 * r + 0.587 * g + 0.114 * b - 128
        planes[1][i] = -0.168736 * r - 0.331264 * g + 0.5 * b
        planes[2][i] = 0.5 * r - 0.418688 * g - 0.081312 * b
    bits = BitWriter()
    previous_dc = [0, 0, 0]
    for by in range(0, h, 8):
        for bx in range(0, w, 8):
            for component in range(3):
                plane = planes[component]
                # Edge blocks repeat the last row and column.
                block = [plane[min(by + y, h - 1) * w + min(bx + x, w - 1)] for y in range(8) for x in range(8)]
                coefficients = forward_dct(block)
                quant = quants[min(component, 1)]
                zz = [int(round(coefficients[ZIGZAG[k]] / quant[ZIGZAG[k]])) for k in range(64)]
                diff = zz[0] - previous_dc[component]
                previous_dc[component] = zz[0]
                size, value = magnitude(diff)
                bits.write(*dc_codes[size])
                if size:
                    bits.write(value, size)
                run = 0
                for k in range(1, 64):
                    if zz[k] == 0:
                        run += 1
                        continue
                    while run > 15:
                        bits.write(*ac_codes[0xF0])
                        run -= 16
                    size, value = magnitude(zz[k])
                    bits.write(*ac_codes[(run << 4) | size])
                    bits.write(value, size)
                    run = 0
                if run:
                    bits.write(*ac_codes[0x00])
    bits.flush()

    def segment(marker, payload):
        return struct.pack(">BBH", 0xFF, marker, len(payload) + 2) + payload

    out = bytearray(b"\xFF\xD8")
    out += segment(0xE0, b"JFIF\0" + struct.pack(">BBBHHBB", 1, 1, 0, 1, 1, 0, 0))
    for index, quant in enumerate(quants):
        out += segment(0xDB, bytes([index]) + bytes(quant[ZIGZAG[k]] for k in range(64)))
    out += segment(0xC0, struct.pack(">BHHB", 8, h, w, 3) + bytes([1, 0x11, 0, 2, 0x11, 1, 3, 0x11, 1]))
    out += segment(0xC4, bytes([0x00]) + bytes(DC_BITS) + bytes(DC_VALUES))
    out += segment(0xC4, bytes([0x10]) + bytes(AC_BITS) + bytes(AC_VALUES))
    out += segment(0xDA, bytes([3, 1, 0x00, 2, 0x00, 3, 0x00, 0, 63, 0]))
    out += bits.out
    out += b"\xFF\xD9"
    return bytes(out)


def main():
    top = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    target = sys.argv[1] if len(sys.argv) > 1 else os.path.join(top, "data", "Title.JPG")
    with open(target, "wb") as f:
        f.write(encode_jpeg(title_picture(), QUALITY))
    print("wrote", target)


if __name__ == "__main__":
    main()
