#!/usr/bin/env python3
"""Draws the program's styles: data/Styles/Default (every bitmap, config.txt and the start
sound) and data/Styles/Glacier (a few pictures recoloured and its own config.txt).

Plain Python 3 with no outside modules. Deterministic: running it again writes the same
bytes, so the generated files are committed and the build only copies them.

    tools/make_styles.py            writes into data/Styles/ of this repository
    tools/make_styles.py OUT_DIR    writes into OUT_DIR/ instead
"""

import math
import os
import struct
import sys
import wave

# ----------------------------------------------------------------------------- canvas


def clamp(v, lo=0.0, hi=1.0):
    return lo if v < lo else hi if v > hi else v


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def scale(c, f):
    return tuple(clamp(c[i] * f, 0, 255) for i in range(3))


def add(c, d):
    return tuple(clamp(c[i] + d, 0, 255) for i in range(3))


def rgb(hex_text):
    v = int(hex_text.lstrip("#"), 16)
    return ((v >> 16) & 255, (v >> 8) & 255, v & 255)


class Canvas:
    """A picture of floating-point RGB pixels with the few primitives the styles need."""

    def __init__(self, w, h, colour=(0, 0, 0)):
        self.w, self.h = w, h
        self.px = [list(colour) for _ in range(w * h)]

    def get(self, x, y):
        return tuple(self.px[y * self.w + x])

    def blend(self, x, y, colour, alpha=1.0):
        if alpha <= 0 or x < 0 or y < 0 or x >= self.w or y >= self.h:
            return
        p = self.px[y * self.w + x]
        a = clamp(alpha)
        for i in range(3):
            p[i] += (colour[i] - p[i]) * a

    def set(self, x, y, colour):
        self.blend(x, y, colour, 1.0)

    def fill(self, x, y, w, h, colour, alpha=1.0):
        for yy in range(max(y, 0), min(y + h, self.h)):
            for xx in range(max(x, 0), min(x + w, self.w)):
                self.blend(xx, yy, colour, alpha)

    def vgradient(self, x, y, w, h, stops):
        for yy in range(h):
            t = yy / max(h - 1, 1)
            self.fill(x, y + yy, w, 1, gradient_at(stops, t))

    def hline(self, x, y, w, colour, alpha=1.0):
        self.fill(x, y, w, 1, colour, alpha)

    def vline(self, x, y, h, colour, alpha=1.0):
        self.fill(x, y, 1, h, colour, alpha)

    def bevel(self, x, y, w, h, light, dark, alpha=1.0):
        self.hline(x, y, w, light, alpha)
        self.vline(x, y, h, light, alpha)
        self.hline(x, y + h - 1, w, dark, alpha)
        self.vline(x + w - 1, y, h, dark, alpha)

    def shape(self, x0, y0, x1, y1, coverage_fn, colour_fn):
        """Paints pixels of [x0,x1) x [y0,y1) by a signed distance (negative inside)."""
        for y in range(max(y0, 0), min(y1, self.h)):
            for x in range(max(x0, 0), min(x1, self.w)):
                d = coverage_fn(x + 0.5, y + 0.5)
                a = clamp(0.5 - d)
                if a > 0:
                    self.blend(x, y, colour_fn(x + 0.5, y + 0.5), a)

    def rounded(self, x, y, w, h, r, colour, alpha=1.0):
        def dist(px, py):
            return rounded_box_distance(px, py, x, y, w, h, r)
        c = colour if callable(colour) else (lambda px, py: colour)
        if alpha >= 1.0:
            self.shape(x - 1, y - 1, x + w + 1, y + h + 1, dist, c)
        else:
            for yy in range(max(y, 0), min(y + h, self.h)):
                for xx in range(max(x, 0), min(x + w, self.w)):
                    a = clamp(0.5 - dist(xx + 0.5, yy + 0.5)) * alpha
                    self.blend(xx, yy, c(xx + 0.5, yy + 0.5), a)

    def disc(self, cx, cy, r, colour, alpha=1.0):
        c = colour if callable(colour) else (lambda px, py: colour)
        for y in range(int(cy - r - 1), int(cy + r + 2)):
            for x in range(int(cx - r - 1), int(cx + r + 2)):
                d = math.hypot(x + 0.5 - cx, y + 0.5 - cy) - r
                self.blend(x, y, c(x + 0.5, y + 0.5), clamp(0.5 - d) * alpha)

    def line(self, x0, y0, x1, y1, width, colour, alpha=1.0):
        lo_x, hi_x = int(min(x0, x1) - width - 1), int(max(x0, x1) + width + 2)
        lo_y, hi_y = int(min(y0, y1) - width - 1), int(max(y0, y1) + width + 2)
        for y in range(lo_y, hi_y):
            for x in range(lo_x, hi_x):
                d = segment_distance(x + 0.5, y + 0.5, x0, y0, x1, y1) - width / 2
                self.blend(x, y, colour, clamp(0.5 - d) * alpha)

    def glow(self, cx, cy, radius, colour, strength):
        for y in range(int(cy - radius - 1), int(cy + radius + 2)):
            for x in range(int(cx - radius - 1), int(cx + radius + 2)):
                d = math.hypot(x + 0.5 - cx, y + 0.5 - cy) / radius
                if d < 1:
                    self.blend(x, y, colour, strength * (1 - d) ** 2)

    def paste(self, other, x, y):
        for yy in range(other.h):
            for xx in range(other.w):
                if 0 <= x + xx < self.w and 0 <= y + yy < self.h:
                    self.px[(y + yy) * self.w + x + xx] = list(other.px[yy * other.w + xx])

    def crop(self, x, y, w, h):
        out = Canvas(w, h)
        for yy in range(h):
            for xx in range(w):
                out.px[yy * w + xx] = list(self.px[(y + yy) * self.w + x + xx])
        return out

    def map(self, fn):
        for p in self.px:
            p[:] = fn(tuple(p))

    def text(self, x, y, text, font, colour, alpha=1.0, shadow=None):
        if shadow:
            self.text(x + shadow[0], y + shadow[1], text, font, shadow[2], alpha)
        for ch in text:
            glyph = font["glyphs"].get(ch)
            if glyph is None:
                glyph = font["glyphs"][" "]
            for gy, row in enumerate(glyph):
                for gx, bit in enumerate(row):
                    if bit == "#":
                        self.blend(x + gx, y + gy, colour, alpha)
            x += len(glyph[0]) + font["spacing"]

    def save_bmp(self, path):
        row_bytes = self.w * 3
        pad = (4 - row_bytes % 4) % 4
        image_size = (row_bytes + pad) * self.h
        header = b"BM" + struct.pack("<IHHI", 54 + image_size, 0, 0, 54)
        info = struct.pack("<IiiHHIIiiII", 40, self.w, self.h, 1, 24, 0, image_size, 2835, 2835, 0, 0)
        body = bytearray()
        for y in range(self.h - 1, -1, -1):
            for x in range(self.w):
                r, g, b = self.px[y * self.w + x]
                body += bytes((int(round(clamp(b, 0, 255))), int(round(clamp(g, 0, 255))), int(round(clamp(r, 0, 255)))))
            body += b"\0" * pad
        with open(path, "wb") as f:
            f.write(header + info + bytes(body))


def text_width(text, font):
    return sum(len(font["glyphs"].get(c, font["glyphs"][" "])[0]) + font["spacing"] for c in text) - font["spacing"]


def gradient_at(stops, t):
    for i in range(len(stops) - 1):
        t0, c0 = stops[i]
        t1, c1 = stops[i + 1]
        if t <= t1:
            return mix(c0, c1, (t - t0) / max(t1 - t0, 1e-9))
    return stops[-1][1]


def rounded_box_distance(px, py, x, y, w, h, r):
    cx, cy = x + w / 2, y + h / 2
    qx = abs(px - cx) - (w / 2 - r)
    qy = abs(py - cy) - (h / 2 - r)
    outside = math.hypot(max(qx, 0), max(qy, 0))
    return outside + min(max(qx, qy), 0) - r


def segment_distance(px, py, x0, y0, x1, y1):
    dx, dy = x1 - x0, y1 - y0
    length2 = dx * dx + dy * dy
    t = 0 if length2 == 0 else clamp(((px - x0) * dx + (py - y0) * dy) / length2)
    return math.hypot(px - (x0 + t * dx), py - (y0 + t * dy))


class Noise:
    """A small deterministic generator (xorshift) for textures."""

    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFF or 1

    def next(self):
        s = self.state
        s ^= (s << 13) & 0xFFFFFFFF
        s ^= s >> 17
        s ^= (s << 5) & 0xFFFFFFFF
        self.state = s
        return s / 0xFFFFFFFF


# ----------------------------------------------------------------------------- fonts


def make_font(rows_by_char, spacing):
    glyphs = {}
    for ch, rows in rows_by_char.items():
        glyphs[ch] = rows.split()
    width = len(next(iter(glyphs.values()))[0])
    height = len(next(iter(glyphs.values())))
    glyphs[" "] = ["." * width] * height
    return {"glyphs": glyphs, "spacing": spacing, "height": height}


FONT5x7 = make_font({
    "A": ".###. #...# #...# ##### #...# #...# #...#",
    "B": "####. #...# #...# ####. #...# #...# ####.",
    "C": ".###. #...# #.... #.... #.... #...# .###.",
    "D": "####. #...# #...# #...# #...# #...# ####.",
    "E": "##### #.... #.... ####. #.... #.... #####",
    "F": "##### #.... #.... ####. #.... #.... #....",
    "G": ".###. #...# #.... #.### #...# #...# .####",
    "H": "#...# #...# #...# ##### #...# #...# #...#",
    "I": ".###. ..#.. ..#.. ..#.. ..#.. ..#.. .###.",
    "J": "..### ...#. ...#. ...#. ...#. #..#. .##..",
    "K": "#...# #..#. #.#.. ##... #.#.. #..#. #...#",
    "L": "#.... #.... #.... #.... #.... #.... #####",
    "M": "#...# ##.## #.#.# #.#.# #...# #...# #...#",
    "N": "#...# #...# ##..# #.#.# #..## #...# #...#",
    "O": ".###. #...# #...# #...# #...# #...# .###.",
    "P": "####. #...# #...# ####. #.... #.... #....",
    "Q": ".###. #...# #...# #...# #.#.# #..#. .##.#",
    "R": "####. #...# #...# ####. #.#.. #..#. #...#",
    "S": ".#### #.... #.... .###. ....# ....# ####.",
    "T": "##### ..#.. ..#.. ..#.. ..#.. ..#.. ..#..",
    "U": "#...# #...# #...# #...# #...# #...# .###.",
    "V": "#...# #...# #...# #...# #...# .#.#. ..#..",
    "W": "#...# #...# #...# #.#.# #.#.# #.#.# .#.#.",
    "X": "#...# #...# .#.#. ..#.. .#.#. #...# #...#",
    "Y": "#...# #...# .#.#. ..#.. ..#.. ..#.. ..#..",
    "Z": "##### ....# ...#. ..#.. .#... #.... #####",
    "0": ".###. #...# #..## #.#.# ##..# #...# .###.",
    "1": "..#.. .##.. ..#.. ..#.. ..#.. ..#.. .###.",
    "2": ".###. #...# ....# ...#. ..#.. .#... #####",
    "3": "####. ....# ....# .###. ....# ....# ####.",
    "4": "...#. ..##. .#.#. #..#. ##### ...#. ...#.",
    "5": "##### #.... ####. ....# ....# #...# .###.",
    "6": ".###. #.... #.... ####. #...# #...# .###.",
    "7": "##### ....# ...#. ..#.. .#... .#... .#...",
    "8": ".###. #...# #...# .###. #...# #...# .###.",
    "9": ".###. #...# #...# .#### ....# ....# .###.",
}, 1)

FONT3x5 = make_font({
    "A": ".#. #.# ### #.# #.#", "B": "##. #.# ##. #.# ##.", "C": ".## #.. #.. #.. .##",
    "D": "##. #.# #.# #.# ##.", "E": "### #.. ##. #.. ###", "F": "### #.. ##. #.. #..",
    "G": ".## #.. #.# #.# .##", "H": "#.# #.# ### #.# #.#", "I": "### .#. .#. .#. ###",
    "J": "..# ..# ..# #.# .#.", "K": "#.# #.# ##. #.# #.#", "L": "#.. #.. #.. #.. ###",
    "M": "#.# ### ### #.# #.#", "N": "##. #.# #.# #.# #.#", "O": ".#. #.# #.# #.# .#.",
    "P": "##. #.# ##. #.. #..", "Q": ".#. #.# #.# ##. .##", "R": "##. #.# ##. #.# #.#",
    "S": ".## #.. .#. ..# ##.", "T": "### .#. .#. .#. .#.", "U": "#.# #.# #.# #.# ###",
    "V": "#.# #.# #.# #.# .#.", "W": "#.# #.# ### ### #.#", "X": "#.# #.# .#. #.# #.#",
    "Y": "#.# #.# .#. .#. .#.", "Z": "### ..# .#. #.. ###",
    "0": "### #.# #.# #.# ###", "1": ".#. ##. .#. .#. ###", "2": "##. ..# .#. #.. ###",
    "3": "##. ..# .#. ..# ##.", "4": "#.# #.# ### ..# ..#", "5": "### #.. ##. ..# ##.",
    "6": ".## #.. ### #.# ###", "7": "### ..# .#. .#. .#.", "8": "### #.# ### #.# ###",
    "9": "### #.# ### ..# ##.", "-": "... ... ### ... ...", "/": "..# ..# .#. #.. #..",
}, 1)

# ----------------------------------------------------------------------------- themes

DEFAULT_THEME = {
    "panel": rgb("2a2c30"),        # graphite
    "panel_dark": rgb("1b1c1f"),
    "panel_light": rgb("3d4046"),
    "edge_light": rgb("5a5e66"),
    "edge_dark": rgb("0c0c0e"),
    "glass": rgb("0e1311"),        # display glass
    "engrave": rgb("8f969e"),
    "accent": rgb("ff9a2e"),       # amber: lit keys, digits
    "accent_dim": rgb("3a2410"),
    "led": rgb("ff3b30"),          # position LEDs
    "led_dim": rgb("3a1210"),
    "go": rgb("5dff7a"),           # channel on
    "scope_back": (0, 48, 32),     # matches the scope's own back colour 0x203000
    "title_tint": rgb("30343a"),
    "seed": 1,
}

GLACIER_THEME = dict(DEFAULT_THEME)
GLACIER_THEME.update({
    "panel": rgb("252b33"),
    "panel_dark": rgb("171b21"),
    "panel_light": rgb("37404c"),
    "edge_light": rgb("56647a"),
    "glass": rgb("0b1118"),
    "engrave": rgb("9fb4c8"),
    "accent": rgb("5cc8ff"),
    "accent_dim": rgb("10283a"),
    "led": rgb("6fe3ff"),
    "led_dim": rgb("0f2a36"),
    "title_tint": rgb("2c3848"),
    "seed": 7,
})

KEY = (255, 0, 255)  # transparent colour of glyph bitmaps (their bottom-left pixel)


def key_outside(c, x, y, w, h, r):
    """Pixels mostly outside a rounded outline become the key colour; the rest stay opaque,
    their edges already blended with the dark panel they will sit on."""
    for yy in range(y, y + h):
        for xx in range(x, x + w):
            if rounded_box_distance(xx + 0.5, yy + 0.5, x, y, w, h, r) > 0.0:
                c.set(xx, yy, KEY)

# ----------------------------------------------------------------------------- pieces


def brushed(c, x, y, w, h, base, seed, strength=7.0):
    """Horizontal brushed-metal grain."""
    noise = Noise(seed)
    rows = [noise.next() for _ in range(h)]
    for yy in range(h):
        grain = (rows[yy] - 0.5) * strength
        for xx in range(w):
            n = (noise.next() - 0.5) * strength * 0.35
            c.set(x + xx, y + yy, add(base, grain + n))


def screw(c, cx, cy, theme):
    c.disc(cx, cy, 2.6, theme["edge_dark"])
    c.disc(cx, cy, 2.0, lambda px, py: mix(theme["edge_light"], theme["panel_dark"], clamp((px - cx + py - cy + 2) / 4)))
    c.line(cx - 1.3, cy + 1.3, cx + 1.3, cy - 1.3, 0.8, theme["edge_dark"])


def recess(c, x, y, w, h, theme, fill=None, radius=2):
    """A sunken window with a dark inner shadow."""
    c.rounded(x - 1, y - 1, w + 2, h + 2, radius + 1, theme["edge_light"], 0.35)
    c.rounded(x, y, w, h, radius, theme["edge_dark"])
    c.rounded(x + 1, y + 1, w - 2, h - 2, max(radius - 1, 0), fill if fill else theme["glass"])
    c.hline(x + 2, y + 1, w - 4, (0, 0, 0), 0.6)


def engraved(c, x, y, text, font, theme, alpha=0.9):
    c.text(x, y + 1, text, font, theme["edge_dark"], 0.7)
    c.text(x, y, text, font, theme["engrave"], alpha)


# ----------------------------------------------------------------------------- bitmaps


def title_bar(theme, active):
    w, h = 395, 22
    c = Canvas(w, h)
    top = theme["title_tint"] if active else scale(theme["title_tint"], 0.72)
    c.vgradient(0, 0, w, h, [(0, add(top, 26)), (0.5, top), (1, scale(top, 0.6))])
    brushed_overlay = Noise(theme["seed"] + 11)
    for y in range(h):
        for x in range(w):
            c.blend(x, y, (255, 255, 255), (brushed_overlay.next() - 0.5) * 0.03 + 0.01)
    c.hline(0, 0, w, theme["edge_light"])
    c.hline(0, h - 1, w, theme["edge_dark"])
    c.vline(0, 0, h, theme["edge_light"])
    c.vline(w - 1, 0, h, theme["edge_dark"])
    # The logo: a small drum head at the icon zone (3, 2, 18 x 18).
    accent = theme["accent"] if active else mix(theme["accent"], (90, 90, 90), 0.6)
    c.disc(12, 11, 8.0, theme["edge_dark"])
    c.disc(12, 11, 7.0, lambda px, py: mix(rgb("c9ccd1"), rgb("50545a"), clamp((py - 4) / 14)))
    c.disc(12, 11, 5.2, mix(rgb("e8e4dc"), accent, 0.15))
    c.disc(12, 11, 1.6, accent)
    # A recessed slot for the caption text and one for the buttons.
    recess(c, 100, 3, 192, 16, theme, fill=scale(theme["panel_dark"], 0.8 if active else 0.6))
    recess(c, 356, 3, 35, 16, theme, fill=scale(theme["panel_dark"], 0.8))
    for x in range(26, 94, 4):
        c.vline(x, 6, 10, theme["edge_dark"], 0.8)
        c.vline(x + 1, 6, 10, theme["edge_light"], 0.35)
    for x in range(298, 350, 4):
        c.vline(x, 6, 10, theme["edge_dark"], 0.8)
        c.vline(x + 1, 6, 10, theme["edge_light"], 0.35)
    return c


def menu_line(theme):
    w, h = 391, 27
    c = Canvas(w, h)
    brushed(c, 0, 0, w, h, theme["panel"], theme["seed"] + 3)
    c.bevel(0, 0, w, h, theme["edge_light"], theme["edge_dark"])
    recess(c, 11, 2, 294, 24, theme, fill=scale(theme["panel_dark"], 0.9))
    screw(c, 380, 13, theme)
    screw(c, 320, 13, theme)
    return c


MENU_NAMES = ["FILE", "EDIT", "CHANNELS", "VIEW", "OPTIONS", "TOOLS", "HELP"]
MENU_PAD = 5


def menu_edges():
    edges, x = [], 0
    for name in MENU_NAMES:
        edges.append(x)
        x += text_width(name, FONT5x7) + 2 * MENU_PAD + 1
    return edges, x


def menu_items(theme):
    edges, total = menu_edges()
    w, h = total + 1, 20
    c = Canvas(w * 2, h)
    for state in range(2):
        ox = state * w
        base = scale(theme["panel_dark"], 0.9)
        c.fill(ox, 0, w, h, base)
        for i, name in enumerate(MENU_NAMES):
            x = ox + edges[i]
            iw = (edges[i + 1] if i + 1 < len(edges) else w) - edges[i]
            if state == 1:
                c.vgradient(x + 1, 1, iw - 2, h - 2, [(0, add(theme["accent"], -40)), (1, scale(theme["accent"], 0.45))])
                c.bevel(x + 1, 1, iw - 2, h - 2, add(theme["accent"], 20), scale(theme["accent"], 0.3))
                c.text(x + MENU_PAD + 1, 7, name, FONT5x7, (20, 14, 8))
            else:
                c.text(x + MENU_PAD + 1, 7, name, FONT5x7, theme["edge_dark"], 0.9)
                c.text(x + MENU_PAD + 1, 6, name, FONT5x7, rgb("c8ccd2"))
            if i > 0:
                c.vline(x, 4, h - 8, theme["edge_dark"], 0.9)
                c.vline(x + 1, 4, h - 8, theme["edge_light"], 0.25)
    return c


def bottom_line(theme):
    w, h = 391, 20
    c = Canvas(w, h)
    brushed(c, 0, 0, w, h, theme["panel"], theme["seed"] + 5)
    c.bevel(0, 0, w, h, theme["edge_light"], theme["edge_dark"])
    recess(c, 30, 2, 352, 16, theme, fill=scale(theme["glass"], 1.2), radius=2)
    screw(c, 9, 10, theme)
    screw(c, 20, 10, theme)
    return c


def side(theme, left):
    c = Canvas(3, 64)
    for y in range(64):
        c.set(0, y, theme["edge_light"] if left else theme["panel_dark"])
        c.set(1, y, theme["panel"])
        c.set(2, y, theme["panel_dark"] if left else theme["edge_dark"])
    return c


def back(theme):
    """The channel area: dark perforated steel, 32 x 32, tiles seamlessly."""
    w = h = 32
    c = Canvas(w, h, scale(theme["panel_dark"], 0.85))
    noise = Noise(theme["seed"] + 17)
    for y in range(h):
        for x in range(w):
            c.blend(x, y, (255, 255, 255), noise.next() * 0.025)
    for hy in (4, 20):
        for hx in (4, 20):
            for cx, cy in ((hx, hy), (hx + 8, hy + 8)):
                c.disc(cx, cy, 2.2, theme["edge_light"], 0.18)
                c.disc(cx - 0.3, cy - 0.3, 1.8, (4, 4, 5), 0.95)
    return c


# --- panel controls


def seven_segment(c, x, y, w, h, digit, on, off, thickness=2):
    segments = {
        0: "abcdef", 1: "bc", 2: "abged", 3: "abgcd", 4: "fgbc", 5: "afgcd", 6: "afgedc", 7: "abc", 8: "abcdefg",
        9: "abcdfg",
    }
    lit = segments.get(digit, "")
    t = thickness
    mid = y + h // 2
    geometry = {
        "a": (x + t, y, w - 2 * t, t, True),
        "g": (x + t, mid - t // 2, w - 2 * t, t, True),
        "d": (x + t, y + h - t, w - 2 * t, t, True),
        "f": (x, y + t, t, mid - y - t, False),
        "b": (x + w - t, y + t, t, mid - y - t, False),
        "e": (x, mid + 1, t, y + h - mid - t - 1, False),
        "c": (x + w - t, mid + 1, t, y + h - mid - t - 1, False),
    }
    for name, (sx, sy, sw, sh, horizontal) in geometry.items():
        colour = on if name in lit else off
        c.fill(sx, sy, sw, sh, colour)
        # Bevel the ends so the segments read as segments.
        if horizontal:
            c.set(sx, sy, mix(colour, c.get(sx - 1, sy) if sx > 0 else colour, 0.5))
    if lit:
        for name in lit:
            sx, sy, sw, sh, _ = geometry[name]
            c.glow(sx + sw / 2, sy + sh / 2, max(sw, sh) * 0.9, on, 0.12)


def digits(theme):
    w, h, n = 10, 15, 11
    c = Canvas(w * n, h, (0, 0, 0))
    on = theme["accent"]
    off = mix((0, 0, 0), theme["accent"], 0.11)
    for i in range(n):
        cell = Canvas(w, h, (0, 0, 0))
        seven_segment(cell, 1, 1, 8, 13, None if i == 0 else i - 1, on, off)
        c.paste(cell, i * w, 0)
    return c


def volumeter(theme):
    w, h = 49, 12
    c = Canvas(w * 2, h, (0, 0, 0))
    for state in range(2):
        for seg in range(w // 3 + 1):
            x = state * w + seg * 3
            t = seg * 3 / w
            if theme is GLACIER_THEME:
                colour = gradient_at([(0, rgb("2f7dff")), (0.7, rgb("5cc8ff")), (1, rgb("e8fbff"))], t)
            else:
                colour = gradient_at([(0, rgb("3bff5a")), (0.62, rgb("d8ff3a")), (0.8, rgb("ffb02e")), (1, rgb("ff3b30"))], t)
            lit = colour if state == 1 else mix((0, 0, 0), colour, 0.16)
            for row in (1, 7):
                c.fill(x, row, min(2, state * w + w - x), 4, lit)
                if state == 1:
                    c.fill(x, row, min(2, state * w + w - x), 1, add(colour, 60))
    return c


def up_down(theme):
    """The spinner: released and pressed, each split into up zone, strip and down zone."""
    w, h = 16, 26
    c = Canvas(w * 2, h, theme["edge_dark"])
    t = (h - 6) // 2  # rows 0..t-2 up, t-1..t+6 strip, t+7.. down
    for state in range(2):
        ox = state * w
        face_top, face_bottom = (rgb("4a4e55"), rgb("2a2d31")) if state == 0 else (rgb("2a2c30"), rgb("1c1d20"))
        for (y0, y1) in ((0, t - 1), (t + 7, h)):
            c.vgradient(ox + 1, y0 + 1, w - 2, y1 - y0 - 2, [(0, face_top), (1, face_bottom)])
            if state == 0:
                c.bevel(ox + 1, y0 + 1, w - 2, y1 - y0 - 2, rgb("6c717a"), rgb("18191b"))
            else:
                c.hline(ox + 1, y0 + 1, w - 2, rgb("101112"))
        # The drag strip: a ribbed grip.
        c.fill(ox + 1, t - 1, w - 2, 8, scale(theme["panel_dark"], 0.8))
        for gy in range(t, t + 6, 2):
            c.hline(ox + 3, gy, w - 6, theme["edge_light"] if state == 0 else theme["accent"], 0.55)
        shift = state
        arrow = theme["accent"] if state else rgb("d8dce2")
        for row in range(4):
            for dx in range(-row, row + 1):
                c.set(ox + 8 + dx + shift - 1, 2 + row + shift, arrow)
                c.set(ox + 8 + dx + shift - 1, h - 3 - row + shift - 1, arrow)
    return c


def transport_button(theme, icon):
    """27 x 42: a round-cornered key with an LED window on top and an icon below."""
    w, h = 27, 42
    c = Canvas(w * 2, h, KEY)
    for state in range(2):
        ox = state * w
        body = Canvas(w, h, theme["panel_dark"])
        top = rgb("4b4f57") if state == 0 else rgb("33363c")
        bottom = rgb("2b2e33") if state == 0 else rgb("24262a")
        body.rounded(0, 0, w, h, 4, theme["edge_dark"])
        body.rounded(1, 1, w - 2, h - 2, 3, lambda px, py: mix(top, bottom, clamp(py / h)))
        if state == 0:
            body.hline(3, 1, w - 6, rgb("7a7f88"))
            body.vline(1, 3, h - 6, rgb("5d626a"))
        else:
            body.hline(3, 1, w - 6, rgb("16171a"))
            body.vline(1, 3, h - 6, rgb("1b1c1f"))
        lit = state == 1
        led = theme["go"] if icon == "play" else theme["accent"]
        body.rounded(8, 5, 11, 5, 2, (10, 10, 10))
        body.rounded(9, 6, 9, 3, 1, led if lit else mix((0, 0, 0), led, 0.2))
        if lit:
            body.glow(13.5, 7.5, 9, led, 0.35)
        ink = rgb("e6e9ee") if not lit else add(led, -20)
        dy = 1 if lit else 0
        if icon == "play":
            for y in range(9):
                half = 4.5 - abs(y - 4)
                body.fill(10, 20 + y + dy, int(round(half * 1.4)) + 1, 1, ink)
        else:
            # A loop: a ring with an arrow head.
            cx, cy = 13.5, 25.0 + dy
            for a in range(0, 300, 4):
                ang = math.radians(a + 40)
                body.disc(cx + math.cos(ang) * 5, cy - math.sin(ang) * 5, 0.9, ink)
            ang = math.radians(40)
            hx, hy = cx + math.cos(ang) * 5, cy - math.sin(ang) * 5
            body.line(hx, hy, hx - 3, hy - 1.2, 1.3, ink)
            body.line(hx, hy, hx + 0.4, hy - 3.2, 1.3, ink)
        engraved(body, (w - text_width("LOOP" if icon == "loop" else "PLAY", FONT3x5)) // 2, 34 + dy,
                 "LOOP" if icon == "loop" else "PLAY", FONT3x5, theme, 0.8)
        key_outside(body, 0, 0, w, h, 4)
        c.paste(body, ox, 0)
    c.set(0, h - 1, KEY)
    return c


def scope_mute(theme):
    w, h = 12, 13
    c = Canvas(w * 2, h, theme["panel_dark"])
    for state in range(2):
        ox = state * w
        c.rounded(ox, 0, w, h, 2, theme["edge_dark"])
        c.rounded(ox + 1, 1, w - 2, h - 2, 1, rgb("43474e") if state == 0 else rgb("2c2e33"))
        led = theme["go"]
        c.disc(ox + 6, 6.5, 2.6, (8, 8, 8))
        c.disc(ox + 6, 6.5, 1.9, led if state else mix((0, 0, 0), led, 0.22))
        if state:
            c.glow(ox + 6, 6.5, 6, led, 0.3)
        key_outside(c, ox, 0, w, h, 2)
    return c


def fx_buttons(theme):
    w, h = 22, 16
    c = Canvas(w * 8, h)
    for b in range(4):
        for state in range(2):
            ox = (2 * b + state) * w
            top = rgb("474b52") if state == 0 else rgb("2b2d31")
            c.vgradient(ox, 0, w, h, [(0, top), (1, scale(top, 0.7))])
            c.bevel(ox, 0, w, h, rgb("6a6f77") if state == 0 else rgb("141517"), rgb("151618") if state == 0 else rgb("3a3d42"))
            ink = theme["accent"] if state else rgb("cfd3d9")
            d = state
            if b == 0:  # pan / volume wheels
                for cx in (7, 15):
                    c.disc(ox + cx + d, 8 + d, 3.4, ink)
                    c.disc(ox + cx + d, 8 + d, 2.2, top)
                    c.line(ox + cx + d, 8 + d, ox + cx + d + 1.5, 5.5 + d, 1, ink)
            elif b == 1:  # pitch / mix wheels, marked with a sharp
                c.disc(ox + 7 + d, 8 + d, 3.4, ink)
                c.disc(ox + 7 + d, 8 + d, 2.2, top)
                for k in (0, 2):
                    c.vline(ox + 14 + k + d, 4 + d, 8, ink)
                    c.hline(ox + 13 + d, 6 + k + d, 5, ink)
            elif b == 2:  # graph
                for i, bh in enumerate((4, 7, 10, 6, 8)):
                    c.fill(ox + 4 + 3 * i + d, 13 - bh + d, 2, bh, ink)
            else:  # keyboard
                c.fill(ox + 4 + d, 3 + d, 14, 10, ink)
                for k in range(1, 4):
                    c.vline(ox + 4 + k * 3 + d + (1 if k > 1 else 0), 3 + d, 10, top)
                for k in (0, 1, 3):
                    c.fill(ox + 6 + k * 3 + d, 3 + d, 2, 6, top)
            if state:
                c.glow(ox + w / 2, h / 2, 10, theme["accent"], 0.12)
    return c


def pat_pad(theme):
    size = 57
    cell = 19
    c = Canvas(size * 10, size)
    for img in range(10):
        ox = img * size
        c.fill(ox, 0, size, size, theme["edge_dark"])
        for row in range(3):
            for col in range(3):
                digit = col - 3 * row + 7
                x, y = ox + col * cell, row * cell
                lit = digit == img
                top = rgb("4a4e55") if not lit else add(theme["accent"], -10)
                bottom = rgb("2a2d31") if not lit else scale(theme["accent"], 0.55)
                c.rounded(x + 1, y + 1, cell - 2, cell - 2, 3, lambda px, py, t=top, b=bottom, y0=y: mix(t, b, clamp((py - y0) / cell)))
                if not lit:
                    c.hline(x + 3, y + 1, cell - 6, rgb("767b84"))
                label = str(digit)
                ink = (24, 14, 4) if lit else rgb("d9dde3")
                c.text(x + (cell - 5) // 2, y + 6, label, FONT5x7, ink)
                if lit:
                    c.glow(x + cell / 2, y + cell / 2, 14, theme["accent"], 0.18)
    return c


def min_close(theme):
    w, h = 14, 12
    c = Canvas(w * 4, h)
    for i in range(4):
        ox = i * w
        pressed = i % 2 == 1
        top = rgb("4d5158") if not pressed else rgb("26282c")
        c.vgradient(ox, 0, w, h, [(0, top), (1, scale(top, 0.7))])
        c.bevel(ox, 0, w, h, rgb("777c85") if not pressed else rgb("101113"), rgb("121315") if not pressed else rgb("4a4e55"))
        ink = rgb("e4e7ec") if not pressed else theme["accent"]
        d = 1 if pressed else 0
        if i < 2:
            c.fill(ox + 4 + d, 7 + d, 6, 2, ink)
        else:
            c.line(ox + 4.5 + d, 3.5 + d, ox + 9.5 + d, 8.5 + d, 1.5, ink)
            c.line(ox + 9.5 + d, 3.5 + d, ox + 4.5 + d, 8.5 + d, 1.5, ink)
    return c


def slider_knob(theme):
    w, h = 15, 9
    c = Canvas(w * 3, h)
    for state in range(3):
        ox = state * w
        top, bottom = {0: (rgb("d7dadf"), rgb("6e737b")), 1: (rgb("6d7077"), rgb("3f4247")),
                       2: (add(theme["accent"], 30), scale(theme["accent"], 0.5))}[state]
        c.vgradient(ox, 0, w, h, [(0, top), (0.45, mix(top, bottom, 0.35)), (0.55, mix(top, bottom, 0.6)), (1, bottom)])
        c.bevel(ox, 0, w, h, add(top, 25), rgb("111214"))
        c.hline(ox + 2, 4, w - 4, rgb("141518") if state != 2 else rgb("2a1503"))
    return c


def knob_frames(theme, size, frames, seed):
    """A machined knob: knurled rim that turns with the value, a soft cap, and a bright pointer."""
    c = Canvas(size * frames, size, KEY)
    cx = cy = size / 2
    r_outer = size / 2 - 0.6
    r_cap = r_outer * 0.72
    ss = 3  # samples per side
    for f in range(frames):
        turn = f / (frames - 1)
        angle = math.radians(225 - 270 * turn)  # 7 o'clock to 5 o'clock
        ox = f * size
        for y in range(size):
            for x in range(size):
                acc = [0.0, 0.0, 0.0]
                cover = 0.0
                for sy in range(ss):
                    for sx in range(ss):
                        px = x + (sx + 0.5) / ss - cx
                        py = y + (sy + 0.5) / ss - cy
                        r = math.hypot(px, py)
                        if r > r_outer:
                            continue
                        cover += 1
                        a = math.atan2(-py, px)
                        light = clamp(0.55 - (px + py) / (2 * r_outer) * 0.45)
                        if r > r_cap:
                            ridge = 0.5 + 0.5 * math.cos((a - angle) * (18 if size > 16 else 12))
                            base = mix(rgb("1c1d20"), rgb("8b9098"), light * 0.8 * (0.55 + 0.45 * ridge))
                            if r > r_outer - 0.9:
                                base = scale(base, 0.55)
                        else:
                            base = mix(rgb("26282c"), rgb("a9aeb6"), clamp(light * 0.9 + (1 - r / r_cap) * 0.15))
                            # The pointer: a bright bar from near the centre to the cap's edge.
                            along = px * math.cos(angle) - py * math.sin(angle)
                            across = px * math.sin(angle) + py * math.cos(angle)
                            if r_cap * 0.25 < along < r_cap + 0.4 and abs(across) < (0.9 if size > 16 else 0.75):
                                base = theme["accent"]
                        for i in range(3):
                            acc[i] += base[i]
                if cover:
                    colour = tuple(acc[i] / cover for i in range(3))
                    bg = theme["panel_dark"]
                    a = cover / (ss * ss)
                    c.set(ox + x, y, mix(bg, colour, a))
                else:
                    c.set(ox + x, y, theme["panel_dark"])
    return c


def note_buttons(theme):
    """Step cells, 16 x 27: off and on, for steps 1-4 and for steps 5-8 (a cooler tint)."""
    w, h = 16, 27
    c = Canvas(w * 4, h, (0, 0, 0))
    for img in range(4):
        ox = img * w
        on = img % 2 == 1
        second = img >= 2
        c.fill(ox, 0, w, h, (6, 6, 7))
        if on:
            colour = theme["accent"] if not second else mix(theme["accent"], theme["led"], 0.45)
            top, bottom = add(colour, 20), scale(colour, 0.55)
        else:
            base = rgb("3a3d43") if not second else rgb("30353d")
            top, bottom = add(base, 10), scale(base, 0.65)
        c.rounded(ox + 1, 1, w - 2, h - 2, 2.5, lambda px, py, t=top, b=bottom: mix(t, b, clamp(py / h)))
        if on:
            c.glow(ox + w / 2, h / 2, 12, add(top, 30), 0.22)
            c.hline(ox + 3, 2, w - 6, add(top, 60), 0.7)
        else:
            c.hline(ox + 3, 1, w - 6, rgb("6a6f77"), 0.8)
            c.hline(ox + 3, h - 2, w - 6, (0, 0, 0), 0.6)
    return c


def pos_leds(theme):
    w, h = 16, 19
    c = Canvas(w * 2, h, (0, 0, 0))
    for state in range(2):
        ox = state * w
        c.fill(ox, 0, w, h, (5, 5, 6))
        led = theme["led"]
        c.disc(ox + 8, 9.5, 4.2, rgb("15161a"))
        c.disc(ox + 8, 9.5, 3.3, led if state else mix((0, 0, 0), led, 0.18))
        if state:
            c.glow(ox + 8, 9.5, 9, led, 0.45)
            c.disc(ox + 7, 8.3, 1.1, (255, 255, 255), 0.7)
        else:
            c.disc(ox + 7, 8.3, 0.9, (255, 255, 255), 0.12)
    return c


def row_button(theme, w, h, kind):
    c = Canvas(w * 2, h, theme["panel_dark"])
    for state in range(2):
        ox = state * w
        down = state == 1
        top = rgb("474b52") if not down else rgb("2b2d32")
        bottom = rgb("2a2d32") if not down else rgb("202226")
        c.rounded(ox, 0, w, h, 3, theme["edge_dark"])
        c.rounded(ox + 1, 1, w - 2, h - 2, 2, lambda px, py, t=top, b=bottom: mix(t, b, clamp(py / h)))
        if not down:
            c.hline(ox + 3, 1, w - 6, rgb("70757e"))
        else:
            c.hline(ox + 3, 1, w - 6, rgb("141518"))
        if kind == "mute":
            led = theme["go"] if not down else theme["led"]
            c.disc(ox + w / 2, h / 2, 3.2, (8, 8, 8))
            c.disc(ox + w / 2, h / 2, 2.4, led)
            c.glow(ox + w / 2, h / 2, 7, led, 0.3)
        elif kind == "select":
            led = theme["accent"]
            c.rounded(ox + 5, h // 2 - 2, w - 10, 4, 1.5, (8, 8, 8))
            c.rounded(ox + 6, h // 2 - 1, w - 12, 2, 0.8, led if down else mix((0, 0, 0), led, 0.2))
            if down:
                c.glow(ox + w / 2, h / 2, 7, led, 0.35)
        elif kind == "zipped":
            c.hline(ox + 4, h - 3, w - 8, theme["accent"] if down else rgb("5a5f67"), 0.9)
        else:  # the name button: the caption is drawn by the program
            c.hline(ox + 4, h - 3, w - 8, theme["accent"] if down else rgb("2c2f34"), 0.9 if down else 0.5)
    return c


LANE_BUTTONS = [("Pan_FX.bmp", "PAN", 25), ("Vol_FX.bmp", "VOL", 23), ("Pitch_FX.bmp", "PITCH", 33),
                ("Mix_FX.bmp", "MIX", 24), ("Reso_FX.bmp", "RES", 24), ("CutOff_FX.bmp", "CUT", 24)]


def lane_button(theme, text, w):
    h = 12
    c = Canvas(w * 2, h, theme["panel_dark"])
    for state in range(2):
        ox = state * w
        down = state == 1
        c.rounded(ox, 0, w, h, 2, theme["edge_dark"])
        face = rgb("3d4046") if not down else scale(theme["accent"], 0.85)
        c.rounded(ox + 1, 1, w - 2, h - 2, 1.5, face)
        ink = rgb("d6dae0") if not down else (20, 12, 4)
        c.text(ox + (w - text_width(text, FONT5x7) + 1) // 2, 3, text, FONT5x7, ink)
        key_outside(c, ox, 0, w, h, 2)
    return c


WHITE_KEYS_OF_OCTAVE = 7


def keyboard_column(theme):
    """One octave of a step's keyboard, 16 x 56, lowest note at the bottom: off and on."""
    w, h = 16, 56
    c = Canvas(w * 2, h, (0, 0, 0))
    for state in range(2):
        ox = state * w
        white = rgb("b9bdc4") if state == 0 else mix(rgb("f2efe8"), theme["accent"], 0.12)
        black = rgb("16171a") if state == 0 else rgb("26221e")
        for k in range(WHITE_KEYS_OF_OCTAVE):
            y0 = h - (k + 1) * 8
            c.vgradient(ox, y0, w, 8, [(0, white), (1, scale(white, 0.82))])
            c.hline(ox, y0 + 7, w, scale(white, 0.45))
        c.vline(ox + w - 1, 0, h, (0, 0, 0), 0.7)
        for k in (1, 2, 4, 5, 6):  # black keys straddle the boundary 8k above the bottom
            top_c = 8 * k + 2
            for cc in range(8 * k - 3, top_c + 1):
                y = h - 1 - cc
                c.fill(ox, y, 9, 1, black)
            c.hline(ox, h - 1 - top_c, 8, rgb("4a4d52"))
    return c


# Mark kinds: 0 E and B (a black key below), 1 D, G and A (black keys on both sides),
# 2 C and F (a black key above), 3 the black keys.
def keyboard_marks(theme):
    w, h = 16, 8
    c = Canvas(w * 8, h, KEY)
    for img in range(8):
        ox = img * w
        on = img >= 4
        kind = img % 4
        colour = theme["accent"] if on else mix(theme["accent"], (90, 90, 90), 0.55)
        if kind == 3:
            # Black key from 1 to 6 pixels above the mark's bottom, left 9 pixels.
            for row in range(1, 7):
                c.fill(ox, h - 1 - row, 8, 1, colour)
            c.hline(ox, h - 1 - 6, 8, add(colour, 50))
            continue
        for row in range(8):
            y = h - 1 - row
            covered_below = kind in (0, 1) and row <= 2
            covered_above = kind in (1, 2) and row >= 5
            x0 = 9 if (covered_below or covered_above) else 0
            c.fill(ox + x0, y, w - x0 - 1, 1, colour)
        if kind == 0:
            c.hline(ox, 0, w - 1, add(colour, 40))
        if kind == 2:
            c.hline(ox, h - 1, w - 1, scale(colour, 0.6))
    c.set(0, h - 1, KEY)
    return c


def menu_back(theme):
    """The remote-control panel, 391 x 71, laid out for the positions in config.txt."""
    w, h = 391, 71
    c = Canvas(w, h)
    brushed(c, 0, 0, w, h, theme["panel"], theme["seed"] + 1)
    c.bevel(0, 0, w, h, theme["edge_light"], theme["edge_dark"])
    # Pattern pad well.
    recess(c, 11, 4, 61, 61, theme, fill=theme["edge_dark"], radius=3)
    # Display glass: scope and meter above, pattern and tempo below.
    recess(c, 77, 3, 124, 31, theme, fill=theme["glass"], radius=3)
    recess(c, 77, 40, 124, 29, theme, fill=theme["glass"], radius=3)
    sb = theme["scope_back"]
    c.fill(80, 7, 49, 23, sb)
    for i in range(1, 4):
        c.hline(80, 7 + i * 23 // 4, 49, add(sb, 16))
    for i in range(0, 33, 4):
        c.vline(80 + i * 48 // 32, 7, 23, add(sb, 16))
    c.hline(80, 18, 49, rgb("005545"))
    engraved(c, 80, 35, "PAT", FONT3x5, theme)
    engraved(c, 143, 35, "BPM", FONT3x5, theme)
    # Transport: a plate under the two big keys and the four mode keys.
    recess(c, 205, 3, 98, 65, theme, fill=scale(theme["panel_dark"], 0.95), radius=3)
    # Five fader slots with ticks and their names.
    for i in range(5):
        x = 312 + 16 * i
        c.fill(x, 1, 15, 69, scale(theme["panel_dark"], 0.92))
        c.vline(x, 1, 69, theme["edge_dark"], 0.8)
        centre = x + 7
        for t in range(0, 9):
            ty = 6 + 4 + t * 52 // 8
            length = 3 if t % 4 == 0 else 2
            c.hline(x + 1, ty, length, theme["engrave"], 0.5)
            c.hline(x + 14 - length, ty, length, theme["engrave"], 0.5)
        c.fill(centre - 1, 6, 3, 58, (0, 0, 0))
        c.vline(centre - 2, 6, 58, theme["edge_dark"])
        c.vline(centre + 2, 6, 58, theme["edge_light"], 0.5)
    return c


def start_sound():
    """A short rising chime with a soft thump: 0.7 s of 44100 Hz 16-bit stereo."""
    rate = 44100
    length = int(rate * 0.7)
    notes = [(0.00, 523.25), (0.08, 659.25), (0.16, 783.99), (0.24, 1046.5)]
    frames = bytearray()
    for n in range(length):
        t = n / rate
        left = right = 0.0
        # Thump: a falling sine.
        if t < 0.18:
            env = math.exp(-t * 30)
            phase = 2 * math.pi * (55 * t + 60 * (1 - math.exp(-t * 25)) / 25)
            left += 0.55 * env * math.sin(phase)
            right += 0.55 * env * math.sin(phase)
        for i, (start, freq) in enumerate(notes):
            if t < start:
                continue
            u = t - start
            env = (1 - math.exp(-u * 400)) * math.exp(-u * 5.5)
            mod = math.sin(2 * math.pi * freq * 2.0 * u) * 1.2 * math.exp(-u * 8)
            s = env * math.sin(2 * math.pi * freq * u + mod) * 0.22
            pan = (i / (len(notes) - 1)) * 0.6 + 0.2
            left += s * (1 - pan) * 1.4
            right += s * pan * 1.4
        fade = 1.0 if t < 0.6 else max(0.0, (0.7 - t) / 0.1)
        for v in (left, right):
            frames += struct.pack("<h", int(round(clamp(v * fade, -1, 1) * 30000)))
    return bytes(frames)


# ----------------------------------------------------------------------------- styles

PANEL_POSITIONS = [
    ("MixScope", 80, 7, 49, 23),
    ("ScopeButton", 132, 12, 12, 13),
    ("MixVolumeter", 148, 6, 49, 24),
    ("PatNumDig", 80, 47, 30, 15),
    ("PatUpDown", 113, 42, 16, 26),
    ("BPMDig", 143, 47, 30, 15),
    ("BPMUpDown", 176, 42, 16, 26),
    ("LoopButton", 221, 5, 27, 42),
    ("StartButton", 259, 5, 27, 42),
    ("FXVolBtn", 208, 51, 22, 16),
    ("FXPitchBtn", 231, 51, 22, 16),
    ("FXDrawBtn", 256, 51, 22, 16),
    ("FXNoteBtn", 279, 51, 22, 16),
    ("NewMainMenu", 13, 4, None, None),
    ("InfoLabel", 36, 3, 340, 14),
]

CHAN_BTNS = "4,6,22,4,41,4,103,4,124,0"


def config_lines(extra):
    lines = ["' Tamborix style options. Lines starting with an apostrophe are comments.",
             "' Control=left,top[,width,height] moves a control of the panels.", ""]
    lines += extra
    edges, _ = menu_edges()
    lines.append("MenuSep=" + ",".join(str(e) for e in edges[1:]))
    lines.append("ChanBtns=" + CHAN_BTNS)
    for name, x, y, w, hgt in PANEL_POSITIONS:
        lines.append(f"{name}={x},{y}" + (f",{w},{hgt}" if w else ""))
    return "\r\n".join(lines) + "\r\n"


def write_default(folder):
    theme = DEFAULT_THEME
    pictures = {
        "MenuBack.bmp": menu_back(theme),
        "BottomLine.bmp": bottom_line(theme),
        "MenuLine.bmp": menu_line(theme),
        "TitleBar.bmp": title_bar(theme, True),
        "TitleBar_Off.bmp": title_bar(theme, False),
        "back.bmp": back(theme),
        "LeftSide.bmp": side(theme, True),
        "RightSide.bmp": side(theme, False),
        "NoteBtn.bmp": note_buttons(theme),
        "PosLed.bmp": pos_leds(theme),
        "Keyb.bmp": keyboard_column(theme),
        "Keyb_Keys.bmp": keyboard_marks(theme),
        "LoopBtn.bmp": transport_button(theme, "loop"),
        "PlayBtn.bmp": transport_button(theme, "play"),
        "ScopeMute.bmp": scope_mute(theme),
        "PatPad.bmp": pat_pad(theme),
        "MinClose.bmp": min_close(theme),
        "UpDown.bmp": up_down(theme),
        "FX_Btns.bmp": fx_buttons(theme),
        "digits.bmp": digits(theme),
        "MiddleWheel.bmp": knob_frames(theme, 23, 48, 1),
        "SmallWheel.bmp": knob_frames(theme, 14, 32, 2),
        "VolSliderKnob.bmp": slider_knob(theme),
        "Volumeter.bmp": volumeter(theme),
        "SetBtn.bmp": row_button(theme, 60, 19, "name"),
        "Zipped.bmp": row_button(theme, 60, 14, "zipped"),
        "MuteBtn.bmp": row_button(theme, 17, 19, "mute"),
        "SelectBtn.bmp": row_button(theme, 17, 19, "select"),
        "MenuItems.bmp": menu_items(theme),
    }
    for file, text, w in LANE_BUTTONS:
        pictures[file] = lane_button(theme, text, w)
    for name, canvas in pictures.items():
        canvas.save_bmp(os.path.join(folder, name))
    with open(os.path.join(folder, "config.txt"), "w", newline="") as f:
        f.write(config_lines([
            "Hint=Welcome to Tamborix",
            "TitleFont=Arial,$B0B090,-12",
            "HintFont=Arial,$B0A090,-11",
            "ScopeCol=$AFC166",
            "SampleScopeCol=$203000,$455500,$AFC166",
        ]))
    with wave.open(os.path.join(folder, "StartSnd.WAV"), "wb") as out:
        out.setnchannels(2)
        out.setsampwidth(2)
        out.setframerate(44100)
        out.writeframes(start_sound())


def write_glacier(folder):
    theme = GLACIER_THEME
    pictures = {
        "MenuBack.bmp": menu_back(theme),
        "TitleBar.bmp": title_bar(theme, True),
        "TitleBar_Off.bmp": title_bar(theme, False),
        "digits.bmp": digits(theme),
        "Volumeter.bmp": volumeter(theme),
        "PosLed.bmp": pos_leds(theme),
        "NoteBtn.bmp": note_buttons(theme),
    }
    for name, canvas in pictures.items():
        canvas.save_bmp(os.path.join(folder, name))
    # Bevelled top corners: two triangles cut out of the window's shape.
    with open(os.path.join(folder, "config.txt"), "w", newline="") as f:
        f.write(config_lines([
            "Hint=Glacier style",
            "TitleFont=Arial,$FFD8A0,-12",
            "HintFont=Arial,$F0C890,-11",
            "ScopeCol=$FFD070",
            "SampleScopeCol=$301810,$704020,$FFD070",
            "DefHole=0,0,6,0,0,6",
            "DefHole=389,0,395,0,395,6",
        ]))


def main():
    top = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(top, "data", "Styles")
    for name, writer in (("Default", write_default), ("Glacier", write_glacier)):
        folder = os.path.join(out, name)
        os.makedirs(folder, exist_ok=True)
        writer(folder)
        print("wrote", folder)


if __name__ == "__main__":
    main()
