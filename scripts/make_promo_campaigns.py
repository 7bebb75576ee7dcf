#!/usr/bin/env python3
"""Writes the development server's two cross-promotion campaigns: the sprite sheets
tools/devserver/fixtures/files/promo_parking.png (a car turning into a parking bay, seen from
above) and promo_racing.png (a car jumping off a ramp, seen from the side), each 4 x 2 frames of
128 pixels, left to right then top to bottom. Python standard library only; the output is
deterministic."""
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from make_crosspromo_default import png  # noqa: E402  (the same PNG writer)

CELL, COLS, ROWS = 128, 4, 2
FILES = os.path.join(os.path.dirname(__file__), "..", "tools", "devserver", "fixtures", "files")


def in_box(x, y, cx, cy, w, h):
    return abs(x - cx) * 2 < w and abs(y - cy) * 2 < h


# Parking: the car drives right along the lane, then turns up into the green bay.
PARK_PATH = [(18, 100, True), (40, 100, True), (60, 98, True), (70, 88, False),
             (72, 70, False), (72, 52, False), (72, 38, False), (72, 34, False)]


def parking_pixel(frame, x, y):
    asphalt, line, bay = (70, 72, 80, 255), (245, 245, 245, 255), (70, 150, 90, 255)
    cx, cy, across = PARK_PATH[frame]
    w, h = (34, 20) if across else (20, 34)
    if in_box(x, y, cx, cy, w, h):
        # windows towards the front (right when across, top when upright)
        front = x > cx + 4 and x < cx + 12 if across else y < cy - 4 and y > cy - 12
        inner = in_box(x, y, cx, cy, w - 6, h - 6)
        return (200, 230, 255, 255) if front and inner else (40, 110, 220, 255)
    if y < 60:
        if x % 40 in (12, 13):  # bay lines at x = 12, 52, 92
            return line
        if 54 <= x < 92 and y > 8:
            return bay
    if y in (62, 63) and x % 16 < 8:
        return line
    return asphalt


# Racing: the car runs along the ground, up the ramp, flies and lands.
JUMP_PATH = [(10, 0), (26, 0), (42, 10), (58, 26), (74, 30), (90, 24), (104, 10), (118, 0)]


def racing_pixel(frame, x, y):
    ground_y = 100
    sky = (250, 170 - y // 2, 90 + y // 3, 255)
    cx, lift = JUMP_PATH[frame]
    base = ground_y - lift
    if in_box(x, y, cx, base - 12, 30, 12) or in_box(x, y, cx - 2, base - 21, 16, 8):
        window = in_box(x, y, cx + 1, base - 21, 8, 5)
        return (210, 240, 255, 255) if window else (230, 40, 60, 255)
    for wx in (cx - 9, cx + 9):
        if (x - wx) ** 2 + (y - (base - 4)) ** 2 <= 20:
            return (20, 20, 20, 255)
    if 34 <= x < 54 and y >= ground_y - (x - 34) * 12 // 20:  # the ramp
        return (170, 110, 50, 255) if y < ground_y else (120, 80, 40, 255)
    if y >= ground_y:
        return (60, 160, 70, 255) if y < ground_y + 6 else (120, 80, 40, 255)
    if (x - 96) ** 2 + (y - 26) ** 2 <= 100:
        return (255, 240, 170, 255)  # the sun
    return sky


def sheet(pixel):
    rows = []
    for y in range(CELL * ROWS):
        row = []
        for x in range(CELL * COLS):
            row.extend(pixel((y // CELL) * COLS + x // CELL, x % CELL, y % CELL))
        rows.append(row)
    return png(CELL * COLS, CELL * ROWS, rows)


def main():
    os.makedirs(FILES, exist_ok=True)
    for name, pixel in (("promo_parking.png", parking_pixel), ("promo_racing.png", racing_pixel)):
        with open(os.path.join(FILES, name), "wb") as f:
            f.write(sheet(pixel))


if __name__ == "__main__":
    main()
