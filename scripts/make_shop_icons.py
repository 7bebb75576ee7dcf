#!/usr/bin/env python3
"""Draws the shop's icons into content/UI/Icons/Shop as small white-on-transparent PNGs.

The shop tints every icon with the item's iconColor, so the pictures are white shapes with
soft edges. Run from the repository root: python3 scripts/make_shop_icons.py
"""
import math
import os
import struct
import zlib

SIZE = 64
OUT = os.path.join(os.path.dirname(__file__), "..", "content", "UI", "Icons", "Shop")


def png(path, alpha):
    """Writes a SIZE x SIZE white image whose alpha is alpha(x, y) in 0..1 (y down)."""
    rows = bytearray()
    for y in range(SIZE):
        rows.append(0)  # filter: none
        for x in range(SIZE):
            # 4 x 4 supersampling gives soft edges.
            a = sum(alpha(x + (i + 0.5) / 4, y + (j + 0.5) / 4) for i in range(4) for j in range(4)) / 16
            rows += bytes((255, 255, 255, int(round(max(0.0, min(1.0, a)) * 255))))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(data)


def rect(x0, y0, x1, y1, r=0.0):
    """Rounded rectangle test."""
    def inside(x, y):
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r if r > 0 else x0 <= x <= x1 and y0 <= y <= y1
    return inside


def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def union(*shapes):
    return lambda x, y: 1.0 if any(s(x, y) for s in shapes) else 0.0


def minus(shape, *holes):
    return lambda x, y: 1.0 if shape(x, y) and not any(h(x, y) for h in holes) else 0.0


def car(body_h, cabin_x0, cabin_x1, cabin_h, wheel_r, long=False, light=False, box=False):
    """A side view: body, cabin (or an open box), two wheels with hubs cut out."""
    x0, x1 = (4, 60) if long else (8, 56)
    base = 46
    body = rect(x0, base - body_h, x1, base, 4)
    cabin = rect(cabin_x0, base - body_h - cabin_h, cabin_x1, base - body_h + 2, 5)
    parts = [body, cabin]
    if light:
        parts.append(rect(28, base - body_h - cabin_h - 5, 36, base - body_h - cabin_h + 1, 2))
    wheels = [circle(x0 + 12, base, wheel_r), circle(x1 - 12, base, wheel_r)]
    hubs = [circle(x0 + 12, base, wheel_r * 0.4), circle(x1 - 12, base, wheel_r * 0.4)]
    windows = [rect(cabin_x0 + 4, base - body_h - cabin_h + 4, cabin_x1 - 4, base - body_h - 1, 2)]
    if box:
        windows = [rect(cabin_x0 + 4, base - body_h - cabin_h + 4, cabin_x0 + 14, base - body_h - 1, 2)]
    shape = union(*(parts + wheels))
    return lambda x, y: minus(lambda a, b: shape(a, b) > 0, *(hubs + windows))(x, y)


def note(cx, cy):
    """A quaver: head, stem and flag."""
    head = lambda x, y: ((x - cx) / 8) ** 2 + ((y - cy) / 6) ** 2 <= 1
    stem = rect(cx + 5, cy - 30, cx + 9, cy)
    flag = lambda x, y: cx + 8 <= x <= cx + 20 and cy - 30 <= y <= cy - 18 and y - (cy - 30) >= (x - cx - 8) * 0.5
    return union(head, stem, flag)


def drop():
    """A paint drop for the skin tab."""
    def inside(x, y):
        if (x - 32) ** 2 + (y - 38) ** 2 <= 16 ** 2:
            return True
        return 8 <= y <= 38 and abs(x - 32) <= (y - 8) * 16 / 30
    return lambda x, y: 1.0 if inside(x, y) else 0.0


ICONS = {
    "car_classic": car(12, 18, 46, 12, 7),
    "car_taxi": car(12, 16, 48, 12, 7, light=True),
    "car_pickup": car(12, 14, 32, 13, 8, box=True),
    "car_jeep": car(16, 12, 44, 12, 9),
    "car_police": car(12, 16, 48, 12, 7, light=True, long=True),
    "car_sport": car(9, 22, 44, 9, 7, long=True),
    "car_muscle": car(12, 22, 44, 10, 8, long=True),
    "car_racer": car(7, 26, 40, 8, 7, long=True),
    "skin": lambda x, y: 1.0 if rect(8, 8, 56, 56, 12)(x, y) else 0.0,
    "song": note(26, 48),
    "tab_car": car(12, 18, 46, 12, 7),
    "tab_skin": drop(),
    "tab_song": note(26, 48),
}


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, shape in ICONS.items():
        png(os.path.join(OUT, name + ".png"), shape)


if __name__ == "__main__":
    main()
