#!/usr/bin/env python3
"""Draws the language picker's flag sprites (content/UI/Flags/<CODE>.png).

Each flag is a small function from a point in the unit rectangle (x right, y down, both 0..1)
to an RGB colour; the image is sampled 4x4 per pixel so edges are smooth. Only the standard
library is used (zlib + struct write the PNG), so the script runs anywhere Python 3 does.

Usage: scripts/make_flags.py [OUT_DIR]   (default: content/UI/Flags next to this script)
"""
import math
import os
import struct
import sys
import zlib

W, H = 48, 32
SS = 4  # samples per pixel along each axis

WHITE = (255, 255, 255)
RED = (218, 37, 29)
BLUE = (0, 57, 166)
GOLD = (255, 206, 0)
BLACK = (0, 0, 0)


def star(px, py, cx, cy, r_out, rotation=0.0):
    """True when (px, py) lies in a five-pointed star centred on (cx, cy) (aspect-corrected)."""
    dx, dy = (px - cx) * W / H, py - cy
    r = math.hypot(dx, dy)
    if r > r_out:
        return False
    ang = math.atan2(dx, -dy) - rotation
    sector = 2 * math.pi / 5
    a = (ang % sector) - sector / 2
    r_in = r_out * 0.382
    # Boundary of the star between an outer tip (a = 0) and an inner corner (a = +-sector/2).
    t = abs(a) / (sector / 2)
    tip = (0.0, r_out)
    inner = (math.sin(sector / 2) * r_in, math.cos(sector / 2) * r_in)
    # Point on the segment tip-inner at the ray's angle.
    ux, uy = math.sin(abs(a)), math.cos(abs(a))
    ex, ey = inner[0] - tip[0], inner[1] - tip[1]
    denom = ux * ey - uy * ex
    if abs(denom) < 1e-9:
        return t < 1
    s = (tip[0] * ey - tip[1] * ex) / denom
    return r <= s


def circle(px, py, cx, cy, radius):
    return math.hypot((px - cx) * W / H, py - cy) <= radius


def flag_en(x, y):
    # Union flag: blue field, white and red saltires, white and red crosses.
    X, Y = x * W / H, y
    d1 = abs(Y * (W / H) - X) / math.hypot(1, W / H) * 1.0
    d2 = abs((1 - Y) * (W / H) - X) / math.hypot(1, W / H) * 1.0
    if abs(x - 0.5) < 0.06 or abs(y - 0.5) < 0.1:
        return RED
    if abs(x - 0.5) < 0.1 or abs(y - 0.5) < 0.17:
        return WHITE
    d = min(d1, d2)
    if d < 0.035:
        return RED
    if d < 0.09:
        return WHITE
    return (1, 33, 105)


def flag_pt(x, y):
    # Brazilian flag: green field, yellow rhombus, blue globe.
    if circle(x, y, 0.5, 0.5, 0.25):
        return (0, 39, 118)
    if abs(x - 0.5) / 0.42 + abs(y - 0.5) / 0.38 <= 1:
        return (254, 223, 0)
    return (0, 151, 57)


def flag_ru(x, y):
    return WHITE if y < 1 / 3 else (0, 57, 166) if y < 2 / 3 else (213, 43, 30)


def flag_es(x, y):
    return (170, 21, 27) if y < 0.25 or y >= 0.75 else (241, 191, 0)


def flag_vi(x, y):
    return (255, 255, 0) if star(x, y, 0.5, 0.5, 0.32) else (218, 37, 29)


def flag_sc(x, y):
    yellow = (255, 222, 0)
    if star(x, y, 0.167, 0.25, 0.15):
        return yellow
    for sx, sy in ((0.333, 0.1), (0.4, 0.2), (0.4, 0.35), (0.333, 0.45)):
        rot = math.atan2((0.167 - sx) * W / H, -(0.25 - sy))
        if star(x, y, sx, sy, 0.05, rot):
            return yellow
    return (238, 28, 37)


def flag_fr(x, y):
    return (0, 35, 149) if x < 1 / 3 else WHITE if x < 2 / 3 else (237, 41, 57)


def flag_de(x, y):
    return BLACK if y < 1 / 3 else (221, 0, 0) if y < 2 / 3 else GOLD


def flag_jp(x, y):
    return (188, 0, 45) if circle(x, y, 0.5, 0.5, 0.3) else WHITE


def flag_ko(x, y):
    # Taegeuk (red above, blue below, with the two small lobes) and four simplified trigrams.
    dx, dy = (x - 0.5) * W / H, y - 0.5
    r = 0.25
    if math.hypot(dx, dy) <= r:
        if math.hypot(dx + r / 2, dy) <= r / 2:
            return (205, 46, 58)
        if math.hypot(dx - r / 2, dy) <= r / 2:
            return (0, 71, 160)
        return (205, 46, 58) if dy < 0 else (0, 71, 160)
    for cx, cy, ang in ((0.2, 0.22, -0.98), (0.8, 0.22, 0.98), (0.2, 0.78, 0.98), (0.8, 0.78, -0.98)):
        ux, uy = (x - cx) * W / H, y - cy
        # Rotate into the trigram's frame: bars run across the diagonal.
        c, s = math.cos(ang), math.sin(ang)
        u, v = ux * c - uy * s, ux * s + uy * c
        if abs(u) <= 0.09 and abs(v) <= 0.1:
            bar = int((v + 0.1) / (0.2 / 5))
            if bar % 2 == 0:
                return BLACK
    return WHITE


FLAGS = {
    "EN": flag_en, "PT": flag_pt, "RU": flag_ru, "ES": flag_es, "VI": flag_vi,
    "SC": flag_sc, "FR": flag_fr, "DE": flag_de, "JP": flag_jp, "KO": flag_ko,
}


def render(fn):
    rows = []
    for py in range(H):
        row = bytearray([0])  # PNG filter type 0 for the row
        for px in range(W):
            acc = [0, 0, 0]
            for sy in range(SS):
                for sx in range(SS):
                    c = fn((px + (sx + 0.5) / SS) / W, (py + (sy + 0.5) / SS) / H)
                    for i in range(3):
                        acc[i] += c[i]
            row += bytes(round(a / (SS * SS)) for a in acc)
        rows.append(bytes(row))
    return b"".join(rows)


def png(raw):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    header = struct.pack(">IIBBBBB", W, H, 8, 2, 0, 0, 0)  # 8-bit RGB
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "content", "UI", "Flags")
    os.makedirs(out, exist_ok=True)
    for code, fn in FLAGS.items():
        with open(os.path.join(out, code + ".png"), "wb") as f:
            f.write(png(render(fn)))


if __name__ == "__main__":
    main()
