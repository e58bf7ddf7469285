#!/usr/bin/env python3
"""Draws the program's desktop icons: a snare drum with crossed sticks on a dark tile
(tamborix) and a page with the drum (the loop file type), as PNGs in the sizes the icon
themes look for and as SVGs.

Plain Python 3 with no outside modules. Deterministic: running it again writes the same
bytes, so the generated files are committed and the install step only copies them.

    tools/make_icons.py            writes into desktop/icons/ of this repository
    tools/make_icons.py OUT_DIR    writes into OUT_DIR/ instead
"""

import math
import os
import struct
import sys
import zlib

SIZES = (16, 22, 24, 32, 48, 64, 128, 256)
SUPERSAMPLE = 4

TILE_TOP = (0x3A, 0x4A, 0x6B)
TILE_BOTTOM = (0x1D, 0x24, 0x36)
SHELL = (0xC8, 0x32, 0x2D)
SKIN = (0xF2, 0xEA, 0xD8)
METAL = (0xC9, 0xCD, 0xD4)
WOOD = (0xDC, 0xA8, 0x5E)
PAGE = (0xFA, 0xFA, 0xF6)
PAGE_EDGE = (0x8A, 0x8F, 0x99)
FOLD = (0xD9, 0xDC, 0xE2)

# Geometry in a unit square, shared by the pixel drawing and the SVG.
DRUM_CX, DRUM_TOP, DRUM_BOTTOM, DRUM_RX, DRUM_RY = 0.5, 0.47, 0.72, 0.29, 0.1
STICKS = (((0.18, 0.13), (0.56, 0.44)), ((0.82, 0.13), (0.44, 0.44)))
STICK_HALF_WIDTH = 0.028


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def inside_ellipse(x, y, cx, cy, rx, ry):
    return ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1.0


def inside_rounded_rect(x, y, x0, y0, x1, y1, r):
    if x < x0 or x > x1 or y < y0 or y > y1:
        return False
    cx = min(max(x, x0 + r), x1 - r)
    cy = min(max(y, y0 + r), y1 - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def segment_distance(x, y, a, b):
    ax, ay = a
    bx, by = b
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(x - ax - t * dx, y - ay - t * dy)


def drum(x, y):
    """The drum and sticks at unit coordinates, or None where they leave the background."""
    for a, b in STICKS:
        if segment_distance(x, y, a, b) <= STICK_HALF_WIDTH:
            shade = 1.0 - 0.25 * (y - a[1]) / (b[1] - a[1])
            return mix((0, 0, 0), WOOD, shade)
    top = inside_ellipse(x, y, DRUM_CX, DRUM_TOP, DRUM_RX, DRUM_RY)
    if top:
        if not inside_ellipse(x, y, DRUM_CX, DRUM_TOP, DRUM_RX - 0.03, DRUM_RY - 0.03):
            return METAL
        return SKIN
    in_body = abs(x - DRUM_CX) <= DRUM_RX and DRUM_TOP <= y <= DRUM_BOTTOM
    if in_body or inside_ellipse(x, y, DRUM_CX, DRUM_BOTTOM, DRUM_RX, DRUM_RY):
        # A cylinder: light in the middle, dark at the sides.
        across = (x - DRUM_CX) / DRUM_RX
        light = 0.55 + 0.45 * math.cos(across * math.pi / 2)
        bottom_hoop = y - DRUM_BOTTOM >= -0.035 + DRUM_RY * math.sqrt(max(0.0, 1 - across * across))
        if bottom_hoop:
            return mix((0, 0, 0), METAL, light)
        # Tension rods every sixth of the way round.
        angle = math.asin(max(-1.0, min(1.0, across)))
        if abs((angle / (math.pi / 6)) % 1.0 - 0.5) < 0.06:
            return mix((0, 0, 0), METAL, light)
        return mix((0, 0, 0), SHELL, light)
    return None


def app_icon(x, y):
    found = drum(x, y)
    if found is not None:
        return found + (255,)
    if inside_rounded_rect(x, y, 0.05, 0.05, 0.95, 0.95, 0.18):
        return mix(TILE_TOP, TILE_BOTTOM, y) + (255,)
    return (0, 0, 0, 0)


PAGE_X0, PAGE_Y0, PAGE_X1, PAGE_Y1, PAGE_FOLD = 0.16, 0.04, 0.84, 0.96, 0.22


def file_icon(x, y):
    # The drum, smaller, in the lower part of the page.
    u = (x - 0.5) / 0.62 + 0.5
    v = (y - 0.6) / 0.62 + 0.5
    found = drum(u, v)
    if found is not None:
        return found + (255,)
    if not (PAGE_X0 <= x <= PAGE_X1 and PAGE_Y0 <= y <= PAGE_Y1):
        return (0, 0, 0, 0)
    corner = (x - (PAGE_X1 - PAGE_FOLD)) + (PAGE_Y0 + PAGE_FOLD - y)
    if corner > PAGE_FOLD:
        return (0, 0, 0, 0)
    if corner > PAGE_FOLD - 0.02 or x >= PAGE_X1 - 0.02 and y > PAGE_Y0 + PAGE_FOLD - 0.01:
        return PAGE_EDGE + (255,)
    if x >= PAGE_X1 - PAGE_FOLD and y <= PAGE_Y0 + PAGE_FOLD:
        return FOLD + (255,)
    if x - PAGE_X0 < 0.02 or y - PAGE_Y0 < 0.02 or PAGE_X1 - x < 0.02 or PAGE_Y1 - y < 0.02:
        return PAGE_EDGE + (255,)
    return PAGE + (255,)


def render(shape, size):
    rows = []
    n = SUPERSAMPLE
    for py in range(size):
        row = bytearray()
        for px in range(size):
            r = g = b = a = 0.0
            for sy in range(n):
                for sx in range(n):
                    c = shape((px + (sx + 0.5) / n) / size, (py + (sy + 0.5) / n) / size)
                    r += c[0] * c[3]
                    g += c[1] * c[3]
                    b += c[2] * c[3]
                    a += c[3]
            if a:
                row += bytes((round(r / a), round(g / a), round(b / a), round(a / (n * n))))
            else:
                row += bytes(4)
        rows.append(bytes(row))
    return rows


def png(size, rows):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    raw = b"".join(b"\0" + row for row in rows)
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def hexc(c):
    return "#%02x%02x%02x" % tuple(int(v) for v in c)


def svg_drum(scale=1.0, dx=0.0, dy=0.0):
    def p(x, y):
        return "%.2f %.2f" % ((dx + x * scale) * 256, (dy + y * scale) * 256)

    def s(v):
        return "%.2f" % (v * scale * 256)

    body = ("M %s L %s A %s %s 0 0 1 %s L %s Z"
            % (p(DRUM_CX - DRUM_RX, DRUM_TOP), p(DRUM_CX - DRUM_RX, DRUM_BOTTOM), s(DRUM_RX), s(DRUM_RY),
               p(DRUM_CX + DRUM_RX, DRUM_BOTTOM), p(DRUM_CX + DRUM_RX, DRUM_TOP)))
    parts = [
        '<path d="%s" fill="url(#shell)"/>' % body,
        '<ellipse cx="%s" cy="%s" rx="%s" ry="%s" fill="%s" stroke="%s" stroke-width="%s"/>'
        % (*p(DRUM_CX, DRUM_TOP).split(), s(DRUM_RX - 0.015), s(DRUM_RY - 0.015), hexc(SKIN), hexc(METAL), s(0.03)),
    ]
    for a, b in STICKS:
        parts.append('<line x1="%s" y1="%s" x2="%s" y2="%s" stroke="%s" stroke-width="%s" stroke-linecap="round"/>'
                     % (*p(*a).split(), *p(*b).split(), hexc(WOOD), s(2 * STICK_HALF_WIDTH)))
    return "\n  ".join(parts)


def svg(kind):
    shell = ('<linearGradient id="shell" x1="0" x2="1" y1="0" y2="0">'
             '<stop offset="0" stop-color="%s"/><stop offset="0.5" stop-color="%s"/><stop offset="1" stop-color="%s"/>'
             '</linearGradient>' % (hexc(mix((0, 0, 0), SHELL, 0.55)), hexc(SHELL), hexc(mix((0, 0, 0), SHELL, 0.55))))
    if kind == "app":
        defs = shell + ('<linearGradient id="tile" x1="0" x2="0" y1="0" y2="1"><stop offset="0" stop-color="%s"/>'
                        '<stop offset="1" stop-color="%s"/></linearGradient>' % (hexc(TILE_TOP), hexc(TILE_BOTTOM)))
        ground = '<rect x="12.8" y="12.8" width="230.4" height="230.4" rx="46.08" fill="url(#tile)"/>'
        drawing = svg_drum()
    else:
        defs = shell
        x0, y0, x1, y1, f = (v * 256 for v in (PAGE_X0, PAGE_Y0, PAGE_X1, PAGE_Y1, PAGE_FOLD))
        ground = ('<path d="M %.2f %.2f L %.2f %.2f L %.2f %.2f L %.2f %.2f L %.2f %.2f Z" fill="%s" stroke="%s" stroke-width="5"/>'
                  '\n  <path d="M %.2f %.2f L %.2f %.2f L %.2f %.2f Z" fill="%s" stroke="%s" stroke-width="5"/>'
                  % (x0, y0, x1 - f, y0, x1, y0 + f, x1, y1, x0, y1, hexc(PAGE), hexc(PAGE_EDGE),
                     x1 - f, y0, x1 - f, y0 + f, x1, y0 + f, hexc(FOLD), hexc(PAGE_EDGE)))
        drawing = svg_drum(0.62, 0.5 - 0.31, 0.6 - 0.31)
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 256 256">\n'
            '  <defs>%s</defs>\n  %s\n  %s\n</svg>\n' % (defs, ground, drawing))


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "desktop", "icons")
    os.makedirs(out, exist_ok=True)
    for name, shape, kind in (("tamborix", app_icon, "app"), ("application-x-tamborix-loop", file_icon, "file")):
        for size in SIZES:
            with open(os.path.join(out, "%s-%d.png" % (name, size)), "wb") as f:
                f.write(png(size, render(shape, size)))
        with open(os.path.join(out, name + ".svg"), "w") as f:
            f.write(svg(kind))


if __name__ == "__main__":
    main()
