#!/usr/bin/env python3
"""Writes the cross promotion shipped with the game: content/StreamingAssets/cp_def.bin (the
campaign as JSON) and cp_def_img.bin (its sprite sheet, a PNG of 4 x 2 frames of 128 pixels: a
small truck driving across a road). Python standard library only; the output is deterministic."""
import json
import os
import struct
import zlib

CELL, COLS, ROWS = 128, 4, 2
ROOT = os.path.join(os.path.dirname(__file__), "..", "content", "StreamingAssets")


def png(width, height, rows):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    raw = b"".join(b"\x00" + bytes(r) for r in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def frame_pixel(frame, x, y):
    sky, road, line = (96, 170, 235, 255), (60, 60, 66, 255), (240, 240, 240, 255)
    if y > 88:
        if 104 <= y <= 107 and ((x + frame * 16) // 16) % 2 == 0:
            return line
        return road
    truck_x = 8 + frame * 12
    if truck_x <= x < truck_x + 56 and 52 <= y < 84:
        return (230, 90, 40, 255) if x < truck_x + 38 else (250, 200, 60, 255)
    for wx in (truck_x + 12, truck_x + 44):
        if (x - wx) ** 2 + (y - 88) ** 2 <= 64:
            return (25, 25, 25, 255)
    return sky


def main():
    width, height = CELL * COLS, CELL * ROWS
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            frame = (y // CELL) * COLS + x // CELL
            row.extend(frame_pixel(frame, x % CELL, y % CELL))
        rows.append(row)
    campaign = {
        "imageLink": "", "clickedLink": "", "name": "Mini Trucks", "impressionLink": "", "campaignId": "",
        "bundleId": "com.corvane.minitrucks", "appId": "", "resolution": "128x128",
    }
    with open(os.path.join(ROOT, "cp_def.bin"), "w", encoding="utf-8") as f:
        json.dump(campaign, f, separators=(",", ":"))
    with open(os.path.join(ROOT, "cp_def_img.bin"), "wb") as f:
        f.write(png(width, height, rows))


if __name__ == "__main__":
    main()
