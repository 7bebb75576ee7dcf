#!/usr/bin/env python3
"""Builds the game's low-poly car models and shared scenery, written into content/:

  Meshes/Cars/<model>_Body.json   the painted shell (takes the skin's colour), bevelled edges
  Meshes/Cars/<model>_Glass.json  the windows
  Meshes/Cars/<model>_Trim.json   bumpers, lights, grille, plates, roof signs (colours per vertex)
  Meshes/Cars/Wheel.json          a tyre with its rim and hub (colours per vertex), axle along x
  Meshes/Shared/*.json            scenery: tree, bush, cone, barrier, kerb, building, road lines,
                                  and the soft blob shadows (opacity per vertex, no texture)
  Textures/CarTrim.png            the trim palette as a picture (texture coordinates of the trim
                                  and wheels point into its cells)
  Prefabs/Shared/Cars/<model>[_<colour>].json  a whole car in a colour, for any game to place
  Prefabs/Shared/Scenery/*.json   scenery templates
  Prefabs/Shop/Cars/<model>.json  the shop's turntable cars (ShopCar renderers = the body)
  Prefabs/GetOut/Car*.json, Player.json  GetOut's cars keep their components, get the models
  Prefabs/ParkingJam/Car*.json     ParkingJam's cars, the same way
  Prefabs/RoadFill/Car.json        RoadFill's car, the same way
  Prefabs/Amaze/Car_*.json         Amaze's cars, the same way

A car's frame: front towards +z, width along x, the ground at y = 0. Faces are flat shaded (each
polygon has its own corners) and every corner has texture coordinates: the body's are a planar
projection of its bounding box (sides on z/y, top on x/z, ends on x/y), so a later paint job
can lay a picture over a car.

Python 3 standard library only; the output is deterministic, so running it again changes nothing
unless this file changed.  Usage: scripts/make_car_models.py [CONTENT_DIR]
"""
import json
import math
import os
import struct
import sys
import zlib

ROOT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content")

# ---- the trim palette: a 4 x 4 grid of colour cells in a 16 x 16 texture ----
PALETTE = ["#202226", "#fff4cf", "#e0262b", "#c9ced6",   # rubber, headlight, taillight, chrome
           "#ff9a1e", "#f2f2f2", "#383c44", "#2f6bff",   # indicator, plate, grille, police blue
           "#ff2b2b", "#ffd23a", "#8a9099", "#111317",   # police red, taxi sign, steel, tyre
           "#5b3a22", "#e8e8e8", "#6f7782", "#ffffff"]   # wood, rim face, hub, white
CELL = {n: i for i, n in enumerate(["rubber", "head", "tail", "chrome", "indicator", "plate", "grille", "blue",
                                    "red", "sign", "steel", "tyre", "wood", "rim", "hub", "white"])}


def cell_uv(name):
    """A trim colour: the palette cell's texture coordinates (v runs up from the picture's bottom
    row) and the colour itself, which the mesh carries per vertex (no texture to sample)."""
    i = CELL[name]
    return ((i % 4) + 0.5) / 4.0, 1 - ((i // 4) + 0.5) / 4.0, name


def hex_rgb(h):
    return tuple(int(h[1 + 2 * i:3 + 2 * i], 16) for i in range(3))


def write_png(path, w, h, pixel):
    """pixel(x, y) -> (r, g, b, a) bytes; rows top to bottom."""
    raw = bytearray()
    for y in range(h):
        raw.append(0)
        for x in range(w):
            raw += bytes(pixel(x, y))

    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")
    put_bytes(path, data)


def put_bytes(rel, data):
    path = os.path.join(ROOT, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    old = open(path, "rb").read() if os.path.exists(path) else None
    if old != data:
        with open(path, "wb") as f:
            f.write(data)


def put_json(rel, obj, compact=False):
    text = json.dumps(obj, separators=(",", ":")) if compact else json.dumps(obj, indent=1)
    put_bytes(rel, (text + "\n").encode())


# ---- vector helpers ----

def sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def add(a, b):
    return (a[0] + b[0], a[1] + b[1], a[2] + b[2])


def mul(a, k):
    return (a[0] * k, a[1] * k, a[2] * k)


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def norm(a):
    n = math.sqrt(dot(a, a))
    return (a[0] / n, a[1] / n, a[2] / n) if n > 1e-12 else (0.0, 1.0, 0.0)


def lerp(a, b, t):
    return add(a, mul(sub(b, a), t))


# ---- meshes: lists of convex polygons, each flat shaded ----

class Mesh:
    def __init__(self):
        self.polys = []  # (points, uv-or-None)

    def poly(self, pts, uv=None, outward_from=None, alphas=None):
        """A convex polygon; its normal is turned away from outward_from when given. uv: fixed
        coordinates (and a palette colour) for all corners, else the planar projection; alphas:
        an opacity per corner."""
        if outward_from is not None:
            n = newell(pts)
            c = centre(pts)
            if dot(n, sub(c, outward_from)) < 0:
                pts = list(reversed(pts))
                alphas = list(reversed(alphas)) if alphas else None
        self.polys.append((list(pts), uv, alphas))

    def extend(self, other):
        self.polys += other.polys

    def to_json(self, uv_box=None):
        verts, normals, uvs, tris, colors = [], [], [], [], []
        coloured = any((uv is not None and len(uv) > 2) or alphas for _, uv, alphas in self.polys)
        lo, hi = uv_box or bounds(self)
        size = [max(hi[i] - lo[i], 1e-6) for i in range(3)]
        for pts, uv, alphas in self.polys:
            n = newell(pts)
            if dot(n, n) < 1e-14:
                continue
            n = norm(n)
            base = len(verts)
            ax = max(range(3), key=lambda i: abs(n[i]))
            rgb = [1.0, 1.0, 1.0]
            if uv is not None and len(uv) > 2:
                hexc = uv[2] if uv[2].startswith("#") else PALETTE[CELL[uv[2]]]
                rgb = [round(c / 255.0, 4) for c in hex_rgb(hexc)]
            for k, p in enumerate(pts):
                if coloured:
                    colors.append(rgb + [round(alphas[k], 4) if alphas else 1.0])
                verts.append([round(v, 4) for v in p])
                normals.append([round(v, 4) for v in n])
                if uv is not None:
                    uvs.append([round(uv[0], 4), round(uv[1], 4)])
                else:
                    q = [(p[i] - lo[i]) / size[i] for i in range(3)]
                    # Planar projection on the face's main axis: sides (x) on z/y, top on x/z, ends on x/y.
                    u, v = {0: (q[2], q[1]), 1: (q[0], q[2]), 2: (q[0], q[1])}[ax]
                    uvs.append([round(u, 4), round(v, 4)])
            for k in range(1, len(pts) - 1):
                a, b, c = base, base + k, base + k + 1
                # Winding so that cross(b - a, c - a) agrees with the normal.
                if dot(cross(sub(pts[k], pts[0]), sub(pts[k + 1], pts[0])), n) < 0:
                    b, c = c, b
                tris.append([a, b, c])
        out = {"vertices": verts, "normals": normals, "uvs": uvs, "triangles": tris}
        if coloured:
            out["colors"] = colors
        return out


def newell(pts):
    n = [0.0, 0.0, 0.0]
    for i, a in enumerate(pts):
        b = pts[(i + 1) % len(pts)]
        n[0] += (a[1] - b[1]) * (a[2] + b[2])
        n[1] += (a[2] - b[2]) * (a[0] + b[0])
        n[2] += (a[0] - b[0]) * (a[1] + b[1])
    return tuple(n)


def centre(pts):
    s = (0.0, 0.0, 0.0)
    for p in pts:
        s = add(s, p)
    return mul(s, 1.0 / len(pts))


def bounds(mesh):
    lo, hi = [1e9] * 3, [-1e9] * 3
    for pts, _, _ in mesh.polys:
        for p in pts:
            for i in range(3):
                lo[i], hi[i] = min(lo[i], p[i]), max(hi[i], p[i])
    return lo, hi


def ring(y, hx, zf, zb, c, cx=0.0):
    """A rectangle at height y with chamfered corners (8 corners, front-right first, clockwise
    seen from above)."""
    c = min(c, hx * 0.95, (zf - zb) * 0.45)
    return [(cx + hx - c, y, zf), (cx + hx, y, zf - c), (cx + hx, y, zb + c), (cx + hx - c, y, zb),
            (cx - hx + c, y, zb), (cx - hx, y, zb + c), (cx - hx, y, zf - c), (cx - hx + c, y, zf)]


def loft(rings, uv=None, cap_bottom=True, cap_top=True):
    """The solid through a stack of rings of equal corner count: side quads between rings and
    flat caps. Returns the mesh and, per band, its quads (for windows)."""
    m = Mesh()
    allpts = [p for r in rings for p in r]
    mid = centre(allpts)
    bands = []
    for a, b in zip(rings, rings[1:]):
        quads = []
        for k in range(len(a)):
            q = [a[k], a[(k + 1) % len(a)], b[(k + 1) % len(b)], b[k]]
            quads.append(q)
            if dot(newell(q), newell(q)) > 1e-12:
                m.poly(q, uv, outward_from=mid)
        bands.append(quads)
    if cap_bottom:
        m.poly(rings[0], uv, outward_from=mid)
    if cap_top:
        m.poly(rings[-1], uv, outward_from=mid)
    return m, bands


def box(x0, y0, z0, x1, y1, z1, uv=None, bevel=0.0, bottom=True):
    """A box, its edges bevelled by `bevel`; bottom=False leaves out the face no camera sees."""
    if bevel <= 0:
        r0 = [(x1, y0, z1), (x1, y0, z0), (x0, y0, z0), (x0, y0, z1)]
        r1 = [(x1, y1, z1), (x1, y1, z0), (x0, y1, z0), (x0, y1, z1)]
        return loft([r0, r1], uv, cap_bottom=bottom)[0]
    hx, cx = (x1 - x0) / 2, (x0 + x1) / 2
    b = min(bevel, (y1 - y0) / 2.5)
    rings = [ring(y0, hx - b, z1 - b, z0 + b, b, cx), ring(y0 + b, hx, z1, z0, b, cx),
             ring(y1 - b, hx, z1, z0, b, cx), ring(y1, hx - b, z1 - b, z0 + b, b, cx)]
    if not bottom:
        rings = rings[1:]
    return loft(rings, uv, cap_bottom=bottom)[0]


def quad_inset(q, mu, mv, u0=0.0, u1=1.0):
    """A window on the quad face q (corners a, b, c, d: a-b along the bottom edge): the part
    between u0..u1 along the bottom, shrunk by margins mu, mv (fractions), lifted off the face."""
    a, b, c, d = q
    n = norm(newell(q))

    def at(u, v):
        return lerp(lerp(a, b, u), lerp(d, c, u), v)

    span = u1 - u0
    pts = [at(u0 + mu * span, mv), at(u1 - mu * span, mv), at(u1 - mu * span, 1 - mv), at(u0 + mu * span, 1 - mv)]
    return pts, n


def lift(pts, n, k):
    return [add(p, mul(n, k)) for p in pts]


# ---- the car models ----

# Per model: length, width, ride (body bottom), belt (top of the lower body), roof, cabin front
# and back at the belt and at the roof (z), hood height, wheel radius, wheel width, axles (z).
MODELS = {
    "classic": dict(L=1.86, W=0.84, ride=0.14, belt=0.44, roof=0.80, cab=(0.30, -0.58, 0.10, -0.46),
                    nose=0.40, tail=0.42, R=0.19, tw=0.14, axles=(0.56, -0.56), bevel=0.07, fenders=True),
    "taxi": dict(L=1.86, W=0.84, ride=0.14, belt=0.44, roof=0.80, cab=(0.32, -0.62, 0.12, -0.50),
                 nose=0.40, tail=0.42, R=0.18, tw=0.14, axles=(0.58, -0.58), bevel=0.06, sign="taxi"),
    "pickup": dict(L=1.90, W=0.86, ride=0.18, belt=0.50, roof=0.86, cab=(0.36, -0.12, 0.22, -0.08),
                   nose=0.47, tail=0.50, R=0.21, tw=0.16, axles=(0.58, -0.58), bevel=0.05, bed=True),
    "jeep": dict(L=1.80, W=0.86, ride=0.20, belt=0.52, roof=0.92, cab=(0.34, -0.80, 0.24, -0.80),
                 nose=0.50, tail=0.52, R=0.23, tw=0.17, axles=(0.55, -0.55), bevel=0.04, spare=True, rack=True),
    "police": dict(L=1.86, W=0.84, ride=0.14, belt=0.44, roof=0.80, cab=(0.30, -0.60, 0.10, -0.48),
                   nose=0.40, tail=0.42, R=0.18, tw=0.14, axles=(0.58, -0.58), bevel=0.06, sign="police"),
    "sport": dict(L=1.86, W=0.88, ride=0.10, belt=0.32, roof=0.58, cab=(0.20, -0.62, -0.08, -0.46),
                  nose=0.26, tail=0.34, R=0.17, tw=0.16, axles=(0.60, -0.56), bevel=0.08, wedge=True),
    "racer": dict(L=1.86, W=0.90, ride=0.08, belt=0.28, roof=0.52, cab=(0.12, -0.50, -0.10, -0.40),
                  nose=0.20, tail=0.30, R=0.17, tw=0.18, axles=(0.60, -0.58), bevel=0.08, wedge=True,
                  spoiler=True, stripes=True),
    "muscle": dict(L=1.86, W=0.88, ride=0.12, belt=0.42, roof=0.70, cab=(0.10, -0.56, -0.10, -0.44),
                   nose=0.40, tail=0.40, R=0.19, tw=0.17, axles=(0.58, -0.58), bevel=0.05, scoop=True),
    "bus": dict(L=2.85, W=0.88, ride=0.14, belt=0.50, roof=1.02, cab=(1.38, -1.38, 1.30, -1.36),
                nose=0.50, tail=0.50, R=0.19, tw=0.16, axles=(0.95, -0.90), bevel=0.07, bus=True),
    "van": dict(L=2.85, W=0.88, ride=0.16, belt=0.50, roof=0.98, cab=(0.98, -1.40, 0.70, -1.40),
                nose=0.46, tail=0.50, R=0.20, tw=0.16, axles=(0.92, -0.92), bevel=0.06, boxvan=True),
}

# The colours each shared template is made in (the first is the model's own).
COLOURS = {
    "red": "#d93b30", "blue": "#3f73d9", "green": "#3fae4a", "yellow": "#f7c325", "orange": "#ff8a1e",
    "purple": "#8e5bd1", "white": "#eef0f2", "black": "#2a2d33", "teal": "#1fa3a3", "pink": "#ef6fa8",
    "silver": "#b7bcc4", "olive": "#6e7d3a",
}
MODEL_COLOURS = {
    "classic": ["red", "blue", "green", "white"], "taxi": ["yellow"], "pickup": ["blue", "red", "white"],
    "jeep": ["olive", "green", "black"], "police": ["white", "black"], "sport": ["orange", "red", "yellow"],
    "racer": ["green", "blue", "pink"], "muscle": ["red", "black", "teal"],
    "bus": ["yellow", "blue", "red"], "van": ["white", "purple", "silver"],
}
GLASS = "#2b3d55"


def cbox(*args, **kw):
    """A car part's box: its underside faces the road and is never seen."""
    return box(*args, bottom=False, **kw)


def car_meshes(p):
    """The body, glass and trim meshes of one model."""
    L, W = p["L"], p["W"]
    hx = W / 2
    zf, zb = L / 2, -L / 2
    bv = p["bevel"]
    ride, belt, roof = p["ride"], p["belt"], p["roof"]
    body, glass, trim = Mesh(), Mesh(), Mesh()

    # Lower body: a bevelled slab, its nose and tail lower than the belt where the model has a hood.
    nose, tail = p["nose"], p["tail"]
    mid_y = min(nose, tail, belt)
    rings = [ring(ride, hx - bv * 0.6, zf - bv, zb + bv, bv, 0), ring(ride + bv, hx, zf, zb, bv * 1.2)]
    rings.append(ring(mid_y - bv * 0.5, hx, zf, zb, bv * 1.2))
    lower, _ = loft(rings, cap_top=False)
    body.extend(lower)
    # The upper lower-body: hood slopes from the nose up to the belt line at the windscreen.
    cf, cb, tf, tb = p["cab"]
    if p.get("wedge"):
        hood = [ring(mid_y - bv * 0.5, hx, zf, zb, bv * 1.2), ring(belt, hx - bv * 0.6, cf + 0.02, zb + bv * 0.8, bv)]
        m, _ = loft(hood, cap_bottom=False)
        body.extend(m)
    else:
        top = ring(belt, hx - bv * 0.5, zf - bv * 0.6, zb + bv * 0.6, bv)
        # The nose and tail dip to their own heights.
        top = [(x, nose if z > cf + 0.05 else (tail if z < cb - 0.05 else y), z) for (x, y, z) in top]
        m, _ = loft([ring(mid_y - bv * 0.5, hx, zf, zb, bv * 1.2), top], cap_bottom=False)
        body.extend(m)

    # The cabin: its belt ring and roof ring; windows on its front, back and sides.
    cb_use = cb
    cab_hx_b, cab_hx_t = hx - 0.05, hx - (0.13 if not p.get("bus") and not p.get("boxvan") else 0.07)
    rb = ring(belt if not p.get("wedge") else belt, cab_hx_b, cf, cb_use, bv * 0.8)
    rt = ring(roof, cab_hx_t, tf, tb, bv * 0.8)
    rt2 = ring(roof + 0.025, cab_hx_t - 0.03, tf - 0.03, tb + 0.03, bv * 0.6)
    cabin, bands = loft([rb, rt, rt2], cap_bottom=False)
    body.extend(cabin)
    quads = bands[0]
    # ring order: 0 front-right chamfer, 1 right side, 2 back-right, 3 back, 4 back-left, 5 left, 6 front-left, 7 front
    front, right, back, left = quads[7], quads[1], quads[3], quads[5]
    for q, parts in ((front, [(0, 1)]), (back, [(0, 1)])):
        for u0, u1 in parts:
            pts, n = quad_inset(q, 0.05, 0.1, u0, u1)
            glass.poly(lift(pts, n, 0.004), outward_from=None)
    side_parts = [(0, 1)]
    if p.get("bus"):
        side_parts = [(i / 6.0, (i + 1) / 6.0) for i in range(6)]
    elif p.get("boxvan"):
        side_parts = [(0.72, 1.0)]
    elif not p.get("bed") and not p.get("wedge"):
        side_parts = [(0, 0.52), (0.48, 1)]
    for q in (right, left):
        for u0, u1 in side_parts:
            pts, n = quad_inset(q, 0.06 if len(side_parts) > 1 else 0.04, 0.12, u0, u1)
            glass.poly(lift(pts, n, 0.004))
    # Chamfered cabin corners get glass too on the bus and the coupes (a wrap-round look).
    if p.get("wedge"):
        for k in (0, 6, 2, 4):
            pts, n = quad_inset(quads[k], 0.1, 0.14)
            glass.poly(lift(pts, n, 0.004))

    # Pickup bed: low walls behind the cabin.
    if p.get("bed"):
        t = 0.05
        bed_top = belt + 0.12
        for x0, x1 in ((hx - t, hx), (-hx, -hx + t)):
            body.extend(cbox(x0, tail - 0.02, zb + 0.02, x1, bed_top, cb, bevel=0.015))
        body.extend(cbox(-hx, tail - 0.02, zb + 0.0, hx, bed_top, zb + t, bevel=0.015))
        trim.extend(cbox(-hx + t, tail - 0.01, zb + t, hx - t, tail + 0.005, cb, uv=cell_uv("grille")))

    # Bumpers, lights, grille, plates.
    bz_f, bz_b = zf + 0.02, zb - 0.02
    by0, by1 = ride + 0.02, ride + 0.11
    trim.extend(cbox(-hx + 0.02, by0, zf - 0.06, hx - 0.02, by1, bz_f, uv=cell_uv("rubber"), bevel=0.02))
    trim.extend(cbox(-hx + 0.02, by0, bz_b, hx - 0.02, by1, zb + 0.06, uv=cell_uv("rubber"), bevel=0.02))
    ly = min(nose, belt) - 0.08
    for s in (-1, 1):
        x0, x1 = sorted((s * (hx - 0.05), s * (hx - 0.2)))
        trim.extend(cbox(x0, ly - 0.045, zf - 0.03, x1, ly + 0.035, zf + 0.012, uv=cell_uv("head")))
        ty = min(tail, belt) - 0.08
        trim.extend(cbox(x0, ty - 0.04, zb - 0.012, x1, ty + 0.035, zb + 0.03, uv=cell_uv("tail")))
    trim.extend(cbox(-0.17, ly - 0.05, zf - 0.02, 0.17, ly + 0.02, zf + 0.008, uv=cell_uv("grille")))
    trim.extend(cbox(-0.1, by1 + 0.005, zb - 0.016, 0.1, by1 + 0.06, zb + 0.02, uv=cell_uv("plate")))
    # Side mirrors and door handles read as a car's at any size.
    for s in (-1, 1):
        mx = s * (hx + 0.03)
        trim.extend(cbox(min(mx, s * hx), belt + 0.01, cf - 0.12, max(mx, s * hx), belt + 0.07, cf - 0.05,
                        uv=cell_uv("rubber")))

    # Roof signs.
    if p.get("sign") == "taxi":
        trim.extend(cbox(-0.15, roof + 0.02, -0.07 + (tf + tb) / 2, 0.15, roof + 0.11, 0.07 + (tf + tb) / 2,
                        uv=cell_uv("sign"), bevel=0.02))
    if p.get("sign") == "police":
        zc = (tf + tb) / 2
        trim.extend(cbox(-0.24, roof + 0.02, zc - 0.06, -0.01, roof + 0.09, zc + 0.06, uv=cell_uv("blue"), bevel=0.015))
        trim.extend(cbox(0.01, roof + 0.02, zc - 0.06, 0.24, roof + 0.09, zc + 0.06, uv=cell_uv("red"), bevel=0.015))
    if p.get("spoiler"):
        for s in (-1, 1):
            trim.extend(cbox(s * 0.28 - 0.02, belt - 0.02, zb + 0.06, s * 0.28 + 0.02, belt + 0.12, zb + 0.14,
                            uv=cell_uv("rubber")))
        body.extend(cbox(-hx + 0.02, belt + 0.12, zb + 0.02, hx - 0.02, belt + 0.16, zb + 0.2, bevel=0.015))
    if p.get("scoop"):
        body.extend(cbox(-0.14, nose - 0.01, cf + 0.12, 0.14, nose + 0.07, cf + 0.38, bevel=0.02))
    if p.get("spare"):
        trim.extend(spare_tyre(zb - 0.07, belt - 0.02))
    if p.get("rack"):
        for s in (-1, 1):
            trim.extend(cbox(s * (hx - 0.16) - 0.02, roof + 0.025, tb + 0.05, s * (hx - 0.16) + 0.02, roof + 0.06,
                            tf - 0.05, uv=cell_uv("steel")))
        for zz in (tb + 0.12, (tb + tf) / 2, tf - 0.12):
            trim.extend(cbox(-hx + 0.14, roof + 0.06, zz - 0.02, hx - 0.14, roof + 0.08, zz + 0.02, uv=cell_uv("steel")))
    if p.get("bus"):
        # A destination board over the windscreen and a door on the right.
        trim.extend(cbox(-0.3, roof - 0.1, zf + 0.002, 0.3, roof - 0.03, zf + 0.012, uv=cell_uv("indicator")))
    # Wheel arches: dark flat strips around the axles on both sides.
    for az in p["axles"]:
        r = p["R"] + 0.04
        for s in (-1, 1):
            x = s * (hx + 0.002)
            pts = []
            for i in range(7):
                a = math.pi * i / 6
                pts.append((x, ride + 0.02 + (r - 0.02) * math.sin(a) * 0.9, az + r * math.cos(a)))
            ring_in = [(x, ride - 0.02 + (r - 0.06) * math.sin(math.pi * i / 6) * 0.9, az + (r - 0.05) * math.cos(math.pi * i / 6))
                       for i in range(7)]
            for i in range(6):
                trim.poly([pts[i], pts[i + 1], ring_in[i + 1], ring_in[i]], cell_uv("tyre"),
                          outward_from=(0, ride, az))
    return body, glass, trim


def spare_tyre(z, y):
    m = Mesh()
    seg = 8
    r, th = 0.17, 0.07
    rings = []
    for zz, rr in ((z + th, r * 0.85), (z + th * 0.6, r), (z - th * 0.6, r), (z - th, r * 0.85)):
        rings.append([(rr * math.cos(2 * math.pi * i / seg), y + rr * math.sin(2 * math.pi * i / seg), zz)
                      for i in range(seg)])
    m.extend(loft(rings, uv=cell_uv("tyre"))[0])
    m.poly([(0.09 * math.cos(2 * math.pi * i / 8), y + 0.09 * math.sin(2 * math.pi * i / 8), z - th - 0.003)
            for i in range(8)], cell_uv("rim"))
    return m


def wheel_mesh():
    """A tyre of diameter 1 and width 1 along x, with a rim and hub on both faces (scaled per car).
    Few segments: seen from above a wheel is a small thing, and every triangle costs."""
    m = Mesh()
    seg = 10

    def circle(x, r, n=seg, turn=0.5):
        return [(x, r * math.cos(2 * math.pi * (i + turn) / n), r * math.sin(2 * math.pi * (i + turn) / n))
                for i in range(n)]

    m.extend(loft([circle(-0.5, 0.5), circle(0.5, 0.5)], uv=cell_uv("tyre"), cap_bottom=False, cap_top=False)[0])
    for s in (-1, 1):
        x = s * 0.5
        m.poly(circle(x, 0.5), cell_uv("tyre"), outward_from=(0, 0, 0))
        m.poly(circle(x + s * 0.01, 0.32, 8, 0), cell_uv("rim"), outward_from=(0, 0, 0))
        m.poly(circle(x + s * 0.02, 0.1, 6, 0), cell_uv("hub"), outward_from=(0, 0, 0))
    return m


# ---- templates ----

def renderer(mesh, color="#ffffff", texture=None, transparent=False, shadows=True, specular=None):
    c = {"type": "MeshRenderer", "mesh": mesh, "color": color}
    if specular is not None:
        c["specular"] = specular
    if texture:
        c["texture"] = texture
    if transparent:
        c["transparent"] = True
    if not shadows:
        c["castShadows"] = False
    return c


def wheel_places(p):
    """Where a model's wheels sit and how large they are, in the model's own space."""
    places = []
    for az in p["axles"]:
        for side in (-1, 1):
            places.append(((side * (p["W"] / 2 - p["tw"] / 2 + 0.02), p["R"], az), (p["tw"], 2 * p["R"], 2 * p["R"])))
    return places


def parked_details(p):
    """Trim and the four wheels in one mesh: a car that never drives is two draws fewer per wheel."""
    m = Mesh()
    m.extend(car_meshes(p)[2])
    wheel = wheel_mesh()
    for pos, size in wheel_places(p):
        for pts, uv, alphas in wheel.polys:
            m.polys.append(([add(pos, (q[0] * size[0], q[1] * size[1], q[2] * size[2])) for q in pts], uv, alphas))
    return m


def car_children(model, color, wheel_ids=False, scale=1.0, parked=False):
    """The child objects of a car: shadow, body (id "body"), glass, trim and four wheels (their
    own objects, to spin; parked: baked into the trim mesh)."""
    p = MODELS[model]
    s = scale
    kids = [{"name": "Shadow", "position": [0, 0.004, 0], "scale": [round((p["W"] + 0.34) * s, 4), 1,
                                                                      round((p["L"] + 0.34) * s, 4)],
             "components": [renderer("Meshes/Shared/ShadowBlob", "#000000a0", None, True, False)]},
            {"name": "Body", "id": "body", "scale": [s, s, s],
             "components": [renderer("Meshes/Cars/%s_Body" % model, color, specular=0.6)]},
            {"name": "Glass", "scale": [s, s, s], "components": [renderer("Meshes/Cars/%s_Glass" % model, GLASS, specular=1.0)]},
            {"name": "Trim", "scale": [s, s, s],
             "components": [renderer("Meshes/Cars/%s_%s" % (model, "Parked" if parked else "Trim"), "#ffffff")]}]
    if parked:
        return kids
    i = 0
    for az in p["axles"]:
        for side in (-1, 1):
            w = {"name": "Wheel%d" % i,
                 "position": [round(side * (p["W"] / 2 - p["tw"] / 2 + 0.02) * s, 4), round(p["R"] * s, 4),
                              round(az * s, 4)],
                 "scale": [round(p["tw"] * s, 4), round(2 * p["R"] * s, 4), round(2 * p["R"] * s, 4)],
                 "components": [renderer("Meshes/Cars/Wheel", "#ffffff")]}
            if wheel_ids:
                w["id"] = "w%d" % i
            kids.append(w)
            i += 1
    return kids


def shared_car(model, colour_name):
    return {"name": "Car_%s_%s" % (model, colour_name), "children": car_children(model, COLOURS[colour_name])}


def shop_car(model, color):
    # The turntable shows the cars a little larger than a parking-lot cell.
    return {"name": "ShopCar_" + model, "components": [{"type": "ShopCar", "renderers": ["#body"]}],
            "children": car_children(model, color, scale=1.15)}


GETOUT = {"Player": ("sport", "#ff8a1e"), "Car2_Red": ("classic", "#d93b30"), "Car2_Blue": ("muscle", "#3f73d9"),
          "Car2_Green": ("pickup", "#3fae4a"), "Car3_Yellow": ("bus", "#f7c325"), "Car3_Purple": ("van", "#8e5bd1")}


def getout_car(name, model, color):
    """Keeps the prefab's own components and extra children (emoji root, engine sound), and puts
    the model in place of the old box parts."""
    path = os.path.join(ROOT, "Prefabs", "GetOut", name + ".json")
    old = json.load(open(path))
    cells = next(c for c in old["components"] if c["type"] in ("GetOut.Car", "GetOut.TargetCar"))["height"]
    keep = [c for c in old.get("children", []) if "template" in c or c.get("name") == "EmojiRoot"]
    scale = (cells - 0.14) / MODELS[model]["L"]
    # Only the target car drives off (its wheels spin); parked cars bake their wheels in.
    driver = any(c["type"] == "GetOut.TargetCar" for c in old["components"])
    old["children"] = car_children(model, color, wheel_ids=driver, scale=round(scale, 4), parked=not driver) + keep
    return old


def placed_car(model, color, length, centre=(0.0, 0.0, 0.0), wheel_ids=True, parked=False):
    """The child objects of a model scaled to `length` (metres, front to back) and moved so its
    middle is at `centre`: for a game's car whose collider and pivot stay as they are."""
    kids = car_children(model, color, wheel_ids=wheel_ids, scale=round(length / MODELS[model]["L"], 4), parked=parked)
    for k in kids:
        pos = k.get("position", [0, 0, 0])
        k["position"] = [round(pos[i] + centre[i], 4) for i in range(3)]
    return kids


def visual_parts_removed(children):
    """A car's children without its drawn parts: what behaviour needs (sounds, emoji root, the
    driver, the centre of mass) stays, so a prefab can be given a model again and again."""
    wheel_id = {"w%d" % i for i in range(4)}
    return [c for c in children
            if "template" in c or c.get("name") in ("EmojiRoot", "Driver", "CenterOfMass")
            or (c.get("id") and c["id"] not in wheel_id and c["id"] != "body")]


def body_colour(prefab, fallback):
    for c in prefab.get("children", []):
        if c.get("name") == "Body":
            for comp in c.get("components", []):
                if comp.get("type") == "MeshRenderer":
                    return comp.get("color", fallback)
    return fallback


# ParkingJam: the pivot is the car's front cell edge, the car reaches back along -z.
PARKINGJAM = {"Car2_Red": "classic", "Car2_Blue": "muscle", "Car2_Green": "pickup",
              "Car3_Yellow": "bus", "Car3_Purple": "van"}


def parkingjam_car(name, model):
    path = os.path.join(ROOT, "Prefabs", "ParkingJam", name + ".json")
    old = json.load(open(path))
    cells = next(c for c in old["components"] if c["type"] == "ParkingJam.Car")["height"]
    color = body_colour(old, COLOURS["red"])
    old["children"] = placed_car(model, color, cells - 0.14, (0, 0, -cells / 2.0)) + visual_parts_removed(old.get("children", []))
    return old


# Cars of other games whose templates are kept by hand: the model, the length of the old body
# box and where its middle was (the pivot and collider stay where they are).
RESTYLED = {"RoadFill/Car": ("classic", 0.8, (0, 0, 0)),
            "Amaze/Car_Red": ("racer", 0.84, (0, 0, 0)), "Amaze/Car_Green": ("jeep", 0.84, (0, 0, 0)),
            "Amaze/Car_Orange": ("sport", 0.84, (0, 0, 0))}


def restyled_car(name, model, length, centre):
    path = os.path.join(ROOT, "Prefabs", name + ".json")
    old = json.load(open(path))
    old["children"] = placed_car(model, body_colour(old, COLOURS["red"]), length, centre) + \
        visual_parts_removed(old.get("children", []))
    return old


# ---- scenery ----

def scenery():
    """Shared props: meshes and the templates that place them."""
    out = {}
    # Tree: a trunk and three stacked cones of foliage (a low-poly pine), and a round tree.
    pine, trunk = Mesh(), Mesh()
    trunk.extend(loft([[(0.09 * math.cos(a), 0, 0.09 * math.sin(a)) for a in angles(6)],
                       [(0.07 * math.cos(a), 0.5, 0.07 * math.sin(a)) for a in angles(6)]])[0])
    for i, (y0, r, h) in enumerate(((0.35, 0.55, 0.7), (0.7, 0.43, 0.6), (1.0, 0.3, 0.55))):
        base = [(r * math.cos(a + i * 0.3), y0, r * math.sin(a + i * 0.3)) for a in angles(7)]
        tip = (0.0, y0 + h, 0.0)
        for k in range(7):
            pine.poly([base[k], base[(k + 1) % 7], tip], outward_from=(0, y0, 0))
        pine.poly(base, outward_from=(0, y0 + 1, 0))
    out["Tree_Pine"] = tinted("#7a5230", trunk)
    out["Tree_Pine"].extend(tinted("#3d8c40", pine))
    tall = Mesh()
    tall.polys = [([(q[0], q[1] * 1.3, q[2]) for q in pts], uv, a) for pts, uv, a in trunk.polys]
    out["Tree_Round"] = tinted("#7a5230", tall)
    out["Tree_Round"].extend(tinted("#56a844", blob(0.5, 1.0, 0.0)))
    out["Bush"] = blob(0.4, 0.3, 0.0, flat=0.75)
    cone = Mesh()
    cone.extend(box(-0.2, 0, -0.2, 0.2, 0.05, 0.2, bevel=0.015))
    base = [(0.14 * math.cos(a), 0.05, 0.14 * math.sin(a)) for a in angles(10)]
    top = [(0.03 * math.cos(a), 0.55, 0.03 * math.sin(a)) for a in angles(10)]
    cone.extend(loft([base, top])[0])
    out["Cone"] = tinted("#ff7a1a", cone)
    stripe = Mesh()
    stripe.extend(loft([[(0.106 * math.cos(a), 0.25, 0.106 * math.sin(a)) for a in angles(10)],
                        [(0.085 * math.cos(a), 0.34, 0.085 * math.sin(a)) for a in angles(10)]])[0])
    out["Cone"].extend(tinted("#f4f4f4", stripe))
    # Barrier: two posts and a board (the board painted in stripes by its texture-free colour).
    barrier = Mesh()
    for x in (-0.45, 0.45):
        barrier.extend(box(x - 0.04, 0, -0.04, x + 0.04, 0.5, 0.04, bevel=0.01))
    out["Barrier"] = tinted("#e8e8e8", barrier)
    out["Barrier"].extend(tinted("#e0322c", box(-0.55, 0.3, -0.05, 0.55, 0.5, 0.05, bevel=0.02)))
    out["Kerb"] = box(-0.5, 0, -0.08, 0.5, 0.08, 0.08, bevel=0.02)
    # Building: a block with a roof ledge; windows as a second mesh.
    bld, win = Mesh(), Mesh()
    bld.extend(box(-1, 0, -1, 1, 2.4, 1, bevel=0.04))
    bld.extend(box(-1.05, 2.4, -1.05, 1.05, 2.55, 1.05, bevel=0.03))
    for fl in range(3):
        y = 0.55 + fl * 0.7
        for k in range(3):
            c = -0.6 + k * 0.6
            for (nx, nz) in ((0, 1), (0, -1), (1, 0), (-1, 0)):
                if nz:
                    pts = [(c - 0.18, y, nz * 1.006), (c + 0.18, y, nz * 1.006), (c + 0.18, y + 0.4, nz * 1.006),
                           (c - 0.18, y + 0.4, nz * 1.006)]
                else:
                    pts = [(nx * 1.006, y, c - 0.18), (nx * 1.006, y, c + 0.18), (nx * 1.006, y + 0.4, c + 0.18),
                           (nx * 1.006, y + 0.4, c - 0.18)]
                win.poly(pts, outward_from=(0, y, 0))
    out["Building"] = tinted("#e3c9a4", bld)
    out["Building"].extend(tinted("#5d7fa6", win))
    # The road's centre line: 30 dashes of 0.5 along x, one mesh (one draw call for all of them).
    dashes = Mesh()
    for i in range(30):
        x = -14.5 + i
        dashes.polys.append(([(x - 0.25, 0, -0.05), (x - 0.25, 0, 0.05), (x + 0.25, 0, 0.05), (x + 0.25, 0, -0.05)], None,
                             None))
    out["LaneDashes"] = dashes
    out["ShadowBlob"] = shadow_blob(0.32)
    out["ShadowRoundBlob"] = shadow_blob(0.5)
    return out


def tinted(color, *meshes):
    """The meshes as one, every corner carrying the colour (one draw call for a whole prop)."""
    m = Mesh()
    for part in meshes:
        for pts, _, alphas in part.polys:
            m.polys.append((pts, (0.5, 0.5, color), alphas))
    return m


def flat_quad(w, l):
    m = Mesh()
    m.polys.append(([(-w / 2, 0, -l / 2), (-w / 2, 0, l / 2), (w / 2, 0, l / 2), (w / 2, 0, -l / 2)], None, None))
    return m


def shadow_blob(soft):
    """A soft shadow of 1 x 1 on the ground without a texture: a dark middle fading to nothing
    over `soft` (a fraction of the half size) towards rounded corners, by per-corner opacity."""
    m = Mesh()
    h = 0.5
    i = h * (1 - soft)  # half size of the dark middle
    up = (0, 1, 0)
    inner = [(i, 0, i), (i, 0, -i), (-i, 0, -i), (-i, 0, i)]
    m.poly(inner, outward_from=sub((0, 0, 0), up), alphas=[1, 1, 1, 1])
    # The rim: each side a band, each corner a fan of arc points.
    r = h - i
    arcs = []
    for cx, cz, a0 in ((i, i, 0), (i, -i, 270), (-i, -i, 180), (-i, i, 90)):
        arcs.append([(cx + r * math.cos(math.radians(a0 + d)), 0, cz + r * math.sin(math.radians(a0 + d)))
                     for d in (0, 30, 60, 90)])
    # Arc k runs from its corner's first side to the next; order the corners around the square.
    corners = [(i, 0, i), (i, 0, -i), (-i, 0, -i), (-i, 0, i)]
    for k in range(4):
        c = corners[k]
        arc = arcs[k]
        for a, b in zip(arc, arc[1:]):
            m.poly([c, a, b], outward_from=sub(c, up), alphas=[1, 0, 0])
    for k in range(4):
        c0, c1 = corners[k], corners[(k + 1) % 4]
        # The band between corner k and the next: the outer edge joins the nearest arc ends.
        e0 = min(arcs[k], key=lambda p: (p[0] - c1[0]) ** 2 + (p[2] - c1[2]) ** 2)
        e1 = min(arcs[(k + 1) % 4], key=lambda p: (p[0] - c0[0]) ** 2 + (p[2] - c0[2]) ** 2)
        m.poly([c0, e0, e1, c1], outward_from=sub(c0, up), alphas=[1, 0, 0, 1])
    return m


def angles(n):
    return [2 * math.pi * i / n for i in range(n)]


def blob(r, y, x, flat=1.0):
    """A faceted ball (an icosphere-ish UV sphere with few segments) for round tree tops and bushes."""
    m = Mesh()
    st, sl = 5, 8
    pts = [[(x + r * math.sin(math.pi * i / st) * math.cos(2 * math.pi * (j + 0.5 * (i % 2)) / sl),
             y + r * flat * math.cos(math.pi * i / st),
             r * math.sin(math.pi * i / st) * math.sin(2 * math.pi * (j + 0.5 * (i % 2)) / sl)) for j in range(sl)]
           for i in range(st + 1)]
    for i in range(st):
        for j in range(sl):
            a, b = pts[i][j], pts[i][(j + 1) % sl]
            c, d = pts[i + 1][(j + 1) % sl], pts[i + 1][j]
            if i == 0:
                m.poly([a, c, d], outward_from=(x, y, 0))
            elif i == st - 1:
                m.poly([a, b, d], outward_from=(x, y, 0))
            else:
                m.poly([a, b, c], outward_from=(x, y, 0))
                m.poly([a, c, d], outward_from=(x, y, 0))
    return m


def prop_shadow(size, mesh="Meshes/Shared/ShadowRoundBlob", alpha="#00000080"):
    return {"name": "Shadow", "position": [0, 0.004, 0], "scale": [size, 1, size],
            "components": [renderer(mesh, alpha, None, True, False)]}


def scenery_templates():
    S = "Meshes/Shared/"
    return {
        "Tree": {"name": "Tree", "children": [prop_shadow(1.5),
                                               {"name": "Shape", "components": [renderer(S + "Tree_Pine", specular=0.05)]}]},
        "TreeRound": {"name": "TreeRound", "children": [
            prop_shadow(1.4), {"name": "Shape", "components": [renderer(S + "Tree_Round", specular=0.05)]}]},
        "Bush": {"name": "Bush", "children": [{"name": "Shape", "components": [renderer(S + "Bush", "#4f9a3c", specular=0.05)]}]},
        "Cone": {"name": "Cone", "children": [prop_shadow(0.6), {"name": "Shape", "components": [renderer(S + "Cone")]}]},
        "Barrier": {"name": "Barrier", "children": [
            prop_shadow(1.2, "Meshes/Shared/ShadowBlob"), {"name": "Shape", "components": [renderer(S + "Barrier")]}]},
        "Kerb": {"name": "Kerb", "components": [renderer(S + "Kerb", "#d8d8d2")]},
        "Building": {"name": "Building", "children": [
            prop_shadow(2.8, "Meshes/Shared/ShadowBlob", "#00000070"),
            {"name": "Block", "components": [renderer(S + "Building")]}]},
        # A straight stretch of two-lane road, 30 long and 2 wide, with a dashed centre line and kerbs.
        "Road": {"name": "Road", "children": [
            {"name": "Asphalt", "position": [0, 0.004, 0], "scale": [30, 0.008, 2],
             "components": [renderer("box", "#4a4c55", specular=0.1)]},
            {"name": "CentreLine", "position": [0, 0.0095, 0],
             "components": [renderer(S + "LaneDashes", "#f4f4f0", shadows=False, specular=0.0)]}] +
            [{"name": "Kerb", "position": [0, 0, z], "scale": [30, 1, 1], "components": [renderer(S + "Kerb", "#d8d8d2")]}
             for z in (-1.08, 1.08)]},
        "Grass": {"name": "Grass", "position": [0, -0.01, 0], "scale": [10, 0.02, 10],
                  "components": [renderer("box", "#62a04e")]},
    }


def main():
    # The palette as a picture, for painting tools (the meshes carry its colours per vertex).
    def palette_px(x, y):
        return hex_rgb(PALETTE[(y // 4) * 4 + x // 4]) + (255,)
    write_png("Textures/CarTrim.png", 16, 16, palette_px)

    for model, p in MODELS.items():
        body, glass, trim = car_meshes(p)
        lo, hi = bounds(body)
        put_json("Meshes/Cars/%s_Body.json" % model, body.to_json((lo, hi)), compact=True)
        put_json("Meshes/Cars/%s_Glass.json" % model, glass.to_json((lo, hi)), compact=True)
        put_json("Meshes/Cars/%s_Trim.json" % model, trim.to_json(), compact=True)
        if model in {m for name, (m, _) in GETOUT.items() if name != "Player"}:
            put_json("Meshes/Cars/%s_Parked.json" % model, parked_details(p).to_json(), compact=True)
        first = MODEL_COLOURS[model][0]
        put_json("Prefabs/Shared/Cars/%s.json" % model, dict(shared_car(model, first), name="Car_" + model))
        for colour in MODEL_COLOURS[model]:
            put_json("Prefabs/Shared/Cars/%s_%s.json" % (model, colour), shared_car(model, colour))
    put_json("Meshes/Cars/Wheel.json", wheel_mesh().to_json(), compact=True)
    for name, mesh in scenery().items():
        put_json("Meshes/Shared/%s.json" % name, mesh.to_json(), compact=True)
    for name, t in scenery_templates().items():
        put_json("Prefabs/Shared/Scenery/%s.json" % name, t)

    # Shop cars: the model named after the item, in the item's colour.
    items = read_items()
    for name, it in items.items():
        path = it.get("dataPath", "")
        if it.get("category") == "car" and path.startswith("Prefabs/"):
            model = name.split("_", 1)[-1]
            put_json(path + ".json", shop_car(model, it.get("iconColor", "#ffffff")))
    for name, (model, color) in GETOUT.items():
        put_json("Prefabs/GetOut/%s.json" % name, getout_car(name, model, color))
    for name, model in PARKINGJAM.items():
        put_json("Prefabs/ParkingJam/%s.json" % name, parkingjam_car(name, model))
    for name, (model, length, centre) in RESTYLED.items():
        put_json("Prefabs/%s.json" % name, restyled_car(name, model, length, centre))


def read_items():
    import re
    items, cur = {}, None
    for line in open(os.path.join(ROOT, "Data", "shop_items.ini")):
        line = line.strip()
        m = re.match(r"^\{(.+)\}$", line)
        if m:
            cur = items.setdefault(m.group(1), {})
        elif cur is not None and "=" in line and not line.startswith("#"):
            k, v = line.split("=", 1)
            cur[k.strip()] = v.strip()
    return items


if __name__ == "__main__":
    sys.exit(main())
