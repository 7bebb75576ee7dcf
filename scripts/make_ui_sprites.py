#!/usr/bin/env python3
"""Draws the HUD's and tutorial's sprites: the face bubbles (content/UI/Emoji/<FACE>.png), the
tutorial hand (content/UI/Tutorial/Hand.png), the cash coin and the result icons
(content/UI/Icons/Cash.png, ResultWin.png, ResultLose.png), and the white rounded square that
frames the cross-promotion button (content/UI/Icons/RoundFrame.png, tinted by its image colour).

Each picture is a function from a point of the unit square (x right, y down) to RGBA, sampled
4x4 per pixel; zlib and struct write the PNG, so only the standard library is needed.

Usage: scripts/make_ui_sprites.py [CONTENT_DIR]   (default: content/ next to this script)
"""
import math
import os
import struct
import sys
import zlib

SS = 4
CLEAR = (0, 0, 0, 0)


def png(path, size, shade):
    rows = []
    for y in range(size):
        row = bytearray([0])
        for x in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SS):
                for sx in range(SS):
                    c = shade((x + (sx + 0.5) / SS) / size, (y + (sy + 0.5) / SS) / size)
                    a = c[3] / 255.0
                    for i in range(3):
                        acc[i] += c[i] * a
                    acc[3] += a
            n = SS * SS
            alpha = acc[3] / n
            rgb = [int(acc[i] / acc[3]) if acc[3] > 0 else 0 for i in range(3)]
            row += bytes(rgb + [int(round(alpha * 255))])
        rows.append(bytes(row))
    raw = b"".join(rows)

    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def disc(x, y, cx, cy, r):
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def face(kind):
    skin = {"ANGRY": (240, 80, 60), "HEART": (255, 205, 60), "CONFOUNDED": (255, 205, 60)}.get(kind, (255, 205, 60))
    dark = (70, 40, 20, 255)

    def shade(x, y):
        if not disc(x, y, 0.5, 0.5, 0.46):
            return CLEAR
        if not disc(x, y, 0.5, 0.5, 0.42):
            return (180, 120, 30, 255)
        # Eyes.
        for ex in (0.34, 0.66):
            if kind == "HEART":
                hx, hy = (x - ex) / 0.09, (y - 0.4) / 0.09
                if (hx * hx + hy * hy - 1) ** 3 - hx * hx * (-hy) ** 3 <= 0:
                    return (230, 30, 60, 255)
            elif kind == "WINK" and ex > 0.5:
                if abs(y - 0.4) < 0.025 and abs(x - ex) < 0.08:
                    return dark
            elif kind == "COOL":
                if 0.33 < y < 0.45 and 0.2 < x < 0.8:
                    return (20, 20, 30, 255)
            elif kind == "CONFOUNDED":
                if abs(abs(x - ex) - abs(y - 0.4)) < 0.025 and abs(x - ex) < 0.07:
                    return dark
            elif disc(x, y, ex, 0.4, 0.055):
                return dark
        if kind == "ANGRY" and 0.26 < y < 0.32 and 0.22 < x < 0.78 and abs((y - 0.29) + (0.1 if x < 0.5 else -0.1) * (x - 0.5)) < 0.03:
            return dark
        # Mouth.
        d = math.hypot(x - 0.5, y - 0.5)
        if kind in ("ANGRY", "CONFOUNDED"):
            if abs(math.hypot(x - 0.5, y - 0.85) - 0.2) < 0.03 and y < 0.72:
                return dark
        elif kind == "NEUTRAL":
            if abs(y - 0.68) < 0.03 and abs(x - 0.5) < 0.15:
                return dark
        elif abs(d - 0.25) < 0.035 and y > 0.58:
            return dark
        if kind == "SWEAT_SMILE" and disc(x, y, 0.8, 0.3, 0.07):
            return (90, 170, 255, 255)
        return skin + (255,)

    return shade


def hand(x, y):
    # A pointing finger whose tip is at the top left third of the picture.
    if disc(x, y, 0.3, 0.1, 0.1) or (0.2 <= x <= 0.4 and 0.1 <= y <= 0.55):
        return (255, 255, 255, 240)
    if 0.2 <= x <= 0.85 and 0.45 <= y <= 0.95 and disc(x, y, 0.52, 0.7, 0.36):
        return (255, 255, 255, 240)
    if disc(x, y, 0.3, 0.1, 0.13) or (0.17 <= x <= 0.43 and 0.1 <= y <= 0.55) or disc(x, y, 0.52, 0.7, 0.39):
        return (60, 60, 70, 255)
    return CLEAR


def coin(x, y):
    if not disc(x, y, 0.5, 0.5, 0.46):
        return CLEAR
    if not disc(x, y, 0.5, 0.5, 0.38):
        return (220, 160, 20, 255)
    if abs(x - 0.5) < 0.05 and 0.3 < y < 0.7:
        return (220, 160, 20, 255)
    return (255, 212, 59, 255)


def result(win):
    def shade(x, y):
        if not disc(x, y, 0.5, 0.5, 0.47):
            return CLEAR
        if win:
            on = abs((y - 0.62) + (x - 0.42)) < 0.06 and 0.28 < x < 0.45 or abs((y - 0.58) - (x - 0.45) * -1.6) < 0.07 and 0.42 < x < 0.75
            on = on and 0.3 < y < 0.75
        else:
            on = (abs(x - y) < 0.06 or abs(x + y - 1) < 0.06) and 0.28 < x < 0.72
        if on:
            return (255, 255, 255, 255)
        return (76, 217, 100, 255) if win else (255, 59, 48, 255)

    return shade


def round_frame(x, y):
    # A square with corners rounded by a sixth of its side.
    r = 0.16
    cx = min(max(x, r), 1 - r)
    cy = min(max(y, r), 1 - r)
    return (255, 255, 255, 255) if disc(x, y, cx, cy, r) else CLEAR


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content")
    for kind in ("ANGRY", "CONFOUNDED", "HEART", "NEUTRAL", "SWEAT_SMILE", "HAPPY", "WINK", "COOL"):
        png(os.path.join(root, "UI", "Emoji", kind + ".png"), 64, face(kind))
    png(os.path.join(root, "UI", "Tutorial", "Hand.png"), 96, hand)
    png(os.path.join(root, "UI", "Icons", "Cash.png"), 48, coin)
    png(os.path.join(root, "UI", "Icons", "ResultWin.png"), 128, result(True))
    png(os.path.join(root, "UI", "Icons", "ResultLose.png"), 128, result(False))
    png(os.path.join(root, "UI", "Icons", "RoundFrame.png"), 64, round_frame)


if __name__ == "__main__":
    main()
