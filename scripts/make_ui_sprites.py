#!/usr/bin/env python3
"""Draws the HUD's and tutorial's sprites: the face bubbles (content/UI/Emoji/<FACE>.png), the
tutorial hand (content/UI/Tutorial/Hand.png), the cash coin and the result icons
(content/UI/Icons/Cash.png, ResultWin.png, ResultLose.png), and the white rounded square that
frames the cross-promotion button (content/UI/Icons/RoundFrame.png, tinted by its image colour);
the rounded panels and buttons that are drawn sliced (content/UI/Sprites/Panel.png, Button.png,
Pill.png, each with a "<name>.border.json" naming its border in pixels), the white icons the
buttons show instead of words (content/UI/Icons/Home.png, Retry, Settings, Video, Lock, Close,
Music, Sound, Left, Right, Check, Play, Garage; tinted by their image colour) and the splash logo
(content/UI/Sprites/Logo.png).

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
            on = seg_dist(x, y, 0.27, 0.52, 0.44, 0.68) < 0.065 or seg_dist(x, y, 0.44, 0.68, 0.74, 0.34) < 0.065
        else:
            on = seg_dist(x, y, 0.32, 0.32, 0.68, 0.68) < 0.065 or seg_dist(x, y, 0.68, 0.32, 0.32, 0.68) < 0.065
        if disc(x, y, 0.5, 0.5, 0.47) and not disc(x, y, 0.5, 0.5, 0.43):
            return (255, 255, 255, 255)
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


WHITE = (255, 255, 255, 255)


def seg_dist(x, y, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(x - (ax + t * dx), y - (ay + t * dy))


def rounded(x, y, x0, y0, x1, y1, r):
    cx = min(max(x, x0 + r), x1 - r)
    cy = min(max(y, y0 + r), y1 - r)
    return x0 <= x <= x1 and y0 <= y <= y1 and disc(x, y, cx, cy, r)


def in_poly(x, y, pts):
    inside = False
    for i in range(len(pts)):
        (ax, ay), (bx, by) = pts[i], pts[(i + 1) % len(pts)]
        if (ay > y) != (by > y) and x < (bx - ax) * (y - ay) / (by - ay) + ax:
            inside = not inside
    return inside


def panel(x, y):
    return WHITE if rounded(x, y, 0.02, 0.02, 0.98, 0.98, 0.34) else CLEAR


def button_face(x, y):
    # A raised key: a darker lip along the bottom, a light band along the top.
    if not rounded(x, y, 0.02, 0.02, 0.98, 0.98, 0.34):
        return CLEAR
    if not rounded(x, y, 0.02, 0.02, 0.98, 0.88, 0.32):
        return (170, 170, 170, 255)
    if y < 0.3 and rounded(x, y, 0.1, 0.08, 0.9, 0.5, 0.2):
        return (255, 255, 255, 255)
    return (232, 232, 232, 255)


def pill(x, y):
    return WHITE if rounded(x, y, 0.01, 0.01, 0.99, 0.99, 0.49) else CLEAR


def icon_home(x, y):
    roof = in_poly(x, y, [(0.5, 0.12), (0.92, 0.5), (0.8, 0.5), (0.8, 0.88), (0.2, 0.88), (0.2, 0.5), (0.08, 0.5)])
    door = 0.42 < x < 0.58 and 0.62 < y < 0.88
    return WHITE if roof and not door else CLEAR


def icon_retry(x, y):
    d = math.hypot(x - 0.5, y - 0.52)
    a = math.degrees(math.atan2(-(y - 0.52), x - 0.5)) % 360
    ring = abs(d - 0.3) < 0.075 and not (40 < a < 95)
    head = in_poly(x, y, [(0.6, 0.06), (0.9, 0.22), (0.62, 0.4)])
    return WHITE if ring or head else CLEAR


def icon_settings(x, y):
    d = math.hypot(x - 0.5, y - 0.5)
    a = math.atan2(y - 0.5, x - 0.5)
    teeth = 0.36 + 0.08 * (1 if math.cos(8 * a) > 0.2 else 0)
    return WHITE if d < teeth and d > 0.15 else CLEAR


def icon_video(x, y):
    body = rounded(x, y, 0.08, 0.26, 0.68, 0.74, 0.08)
    lens = in_poly(x, y, [(0.66, 0.5), (0.94, 0.28), (0.94, 0.72)])
    return WHITE if body or lens else CLEAR


def icon_lock(x, y):
    body = rounded(x, y, 0.18, 0.44, 0.82, 0.92, 0.08)
    shackle = abs(math.hypot(x - 0.5, y - 0.44) - 0.22) < 0.07 and y < 0.46
    hole = disc(x, y, 0.5, 0.63, 0.07) or (0.47 < x < 0.53 and 0.63 < y < 0.8)
    return WHITE if (body and not hole) or shackle else CLEAR


def icon_close(x, y):
    on = seg_dist(x, y, 0.22, 0.22, 0.78, 0.78) < 0.09 or seg_dist(x, y, 0.78, 0.22, 0.22, 0.78) < 0.09
    return WHITE if on else CLEAR


def icon_music(x, y):
    on = disc(x, y, 0.3, 0.74, 0.13) or disc(x, y, 0.72, 0.64, 0.13)
    on = on or (0.37 < x < 0.45 and 0.2 < y < 0.74) or (0.79 < x < 0.87 and 0.12 < y < 0.64)
    on = on or in_poly(x, y, [(0.37, 0.2), (0.87, 0.1), (0.87, 0.24), (0.37, 0.34)])
    return WHITE if on else CLEAR


def icon_sound(x, y):
    on = in_poly(x, y, [(0.1, 0.36), (0.28, 0.36), (0.52, 0.14), (0.52, 0.86), (0.28, 0.64), (0.1, 0.64)])
    for r in (0.2, 0.34):
        d = math.hypot(x - 0.52, y - 0.5)
        if abs(d - r) < 0.045 and x > 0.6 and abs(y - 0.5) < r * 0.8:
            on = True
    return WHITE if on else CLEAR


def chevron(left):
    def shade(x, y):
        if left:
            x = 1 - x
        return WHITE if seg_dist(x, y, 0.34, 0.16, 0.68, 0.5) < 0.1 or seg_dist(x, y, 0.68, 0.5, 0.34, 0.84) < 0.1 else CLEAR
    return shade


def icon_check(x, y):
    return WHITE if seg_dist(x, y, 0.16, 0.52, 0.4, 0.76) < 0.1 or seg_dist(x, y, 0.4, 0.76, 0.86, 0.26) < 0.1 else CLEAR


def icon_play(x, y):
    return WHITE if in_poly(x, y, [(0.26, 0.14), (0.86, 0.5), (0.26, 0.86)]) else CLEAR


def icon_garage(x, y):
    # A car seen from the side.
    body = rounded(x, y, 0.06, 0.46, 0.94, 0.72, 0.08)
    cabin = in_poly(x, y, [(0.26, 0.48), (0.36, 0.24), (0.66, 0.24), (0.78, 0.48)])
    window = in_poly(x, y, [(0.34, 0.44), (0.41, 0.3), (0.5, 0.3), (0.5, 0.44)]) or \
        in_poly(x, y, [(0.54, 0.44), (0.54, 0.3), (0.63, 0.3), (0.71, 0.44)])
    wheels = disc(x, y, 0.27, 0.74, 0.12) or disc(x, y, 0.73, 0.74, 0.12)
    hubs = disc(x, y, 0.27, 0.74, 0.05) or disc(x, y, 0.73, 0.74, 0.05)
    if wheels:
        return CLEAR if hubs else WHITE
    if disc(x, y, 0.27, 0.74, 0.16) or disc(x, y, 0.73, 0.74, 0.16):
        return CLEAR
    return WHITE if (body or cabin) and not window else CLEAR


def coin_face(x, y):
    # A gold coin: rim, face and an embossed star, lit from the top left.
    d = math.hypot(x - 0.5, y - 0.5)
    if d > 0.47:
        return CLEAR
    if d > 0.43:
        return (176, 112, 10, 255)
    light = 1.0 + 0.25 * ((0.5 - x) + (0.5 - y))
    if d > 0.36:
        base = (246, 178, 30)
    else:
        a = math.atan2(y - 0.5, x - 0.5)
        star = 0.2 + 0.1 * math.cos(5 * (a + math.pi / 2))
        base = (255, 226, 90) if d < star else (255, 200, 50)
    return tuple(min(255, int(c * light)) for c in base) + (255,)


def logo(x, y):
    # The splash badge: an orange car in a round-cornered sky-blue badge, 2:1.
    u, v = x, y * 0.5 + 0.25  # square sampling of a 2:1 picture
    ax = x * 2  # the badge's outline in undistorted units (2 x 1)
    if not rounded(ax, y, 0.02, 0.02, 1.98, 0.98, 0.2):
        return CLEAR
    if not rounded(ax, y, 0.06, 0.06, 1.94, 0.94, 0.17):
        return (255, 255, 255, 255)
    sky = (60 + int(80 * y), 150 + int(60 * y), 230, 255)
    cx, cy = (u - 0.5) * 1.6 + 0.5, (v - 0.5) * 1.6 + 0.5
    body = rounded(cx, cy, 0.12, 0.5, 0.88, 0.66, 0.06)
    cabin = in_poly(cx, cy, [(0.3, 0.52), (0.38, 0.38), (0.62, 0.38), (0.72, 0.52)])
    win = in_poly(cx, cy, [(0.36, 0.5), (0.41, 0.41), (0.49, 0.41), (0.49, 0.5)]) or \
        in_poly(cx, cy, [(0.52, 0.5), (0.52, 0.41), (0.6, 0.41), (0.66, 0.5)])
    wheel = disc(cx, cy, 0.3, 0.67, 0.08) or disc(cx, cy, 0.7, 0.67, 0.08)
    hub = disc(cx, cy, 0.3, 0.67, 0.035) or disc(cx, cy, 0.7, 0.67, 0.035)
    if wheel:
        return (210, 214, 222, 255) if hub else (30, 32, 38, 255)
    if win:
        return (40, 60, 90, 255)
    if body or cabin:
        return (255, 150, 30, 255) if cy > 0.55 or cabin else (255, 170, 60, 255)
    if y > 0.8:
        return (70, 70, 80, 255)
    return sky


def png_rect(path, w, h, shade):
    """A picture w x h sampled on the unit square (for pictures that are not square)."""
    rows = []
    for yy in range(h):
        row = bytearray([0])
        for xx in range(w):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SS):
                for sx in range(SS):
                    c = shade((xx + (sx + 0.5) / SS) / w, (yy + (sy + 0.5) / SS) / h)
                    a = c[3] / 255.0
                    for i in range(3):
                        acc[i] += c[i] * a
                    acc[3] += a
            alpha = acc[3] / (SS * SS)
            row += bytes([int(acc[i] / acc[3]) if acc[3] > 0 else 0 for i in range(3)] + [int(round(alpha * 255))])
        rows.append(bytes(row))

    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b"")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def sliced(root, name, shade, border):
    png(os.path.join(root, "UI", "Sprites", name + ".png"), 64, shade)
    with open(os.path.join(root, "UI", "Sprites", name + ".border.json"), "w") as f:
        f.write('{"border": [%d, %d, %d, %d]}\n' % (border, border, border, border))


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content")
    for kind in ("ANGRY", "CONFOUNDED", "HEART", "NEUTRAL", "SWEAT_SMILE", "HAPPY", "WINK", "COOL"):
        png(os.path.join(root, "UI", "Emoji", kind + ".png"), 64, face(kind))
    png(os.path.join(root, "UI", "Tutorial", "Hand.png"), 96, hand)
    png(os.path.join(root, "UI", "Icons", "Cash.png"), 96, coin_face)
    png(os.path.join(root, "UI", "Icons", "ResultWin.png"), 128, result(True))
    png(os.path.join(root, "UI", "Icons", "ResultLose.png"), 128, result(False))
    png(os.path.join(root, "UI", "Icons", "RoundFrame.png"), 64, round_frame)
    sliced(root, "Panel", panel, 24)
    sliced(root, "Button", button_face, 24)
    sliced(root, "Pill", pill, 31)
    for name, shade in (("Home", icon_home), ("Retry", icon_retry), ("Settings", icon_settings), ("Video", icon_video),
                        ("Lock", icon_lock), ("Close", icon_close), ("Music", icon_music), ("Sound", icon_sound),
                        ("Left", chevron(True)), ("Right", chevron(False)), ("Check", icon_check),
                        ("Play", icon_play), ("Garage", icon_garage)):
        png(os.path.join(root, "UI", "Icons", name + ".png"), 96, shade)
    png_rect(os.path.join(root, "UI", "Sprites", "Logo.png"), 384, 192, logo)


if __name__ == "__main__":
    main()
