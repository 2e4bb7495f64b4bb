#!/usr/bin/env python3
"""Draws the program's skin: every image under resources/icons/.

Regenerate (from the repository root, Python 3 standard library only):

    python3 resources/make_skin.py

Every image is drawn at 1x (name.png) and at 2x (name@2x.png, twice the size in
each direction) for high-DPI screens. The output is deterministic; commit the
PNGs it writes. `--list` prints the table of every image with its 1x size
instead of drawing.

Shapes are signed distance functions evaluated once per pixel, so edges are
anti-aliased without supersampling and flat areas compress to almost nothing.
"""

import math
import multiprocessing
import os
import struct
import sys
import zlib

ICONS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "icons")


# ----------------------------------------------------------------------------
# PNG output


def png_bytes(w, h, rows, channels):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = bytearray()
    prev = bytes(w * channels)
    for row in rows:
        # Pick the filter with the smallest sum of magnitudes, the usual heuristic.
        best = None
        for ftype in (0, 1, 2):
            if ftype == 0:
                line = row
            elif ftype == 1:
                line = bytes((row[i] - (row[i - channels] if i >= channels else 0)) & 0xFF for i in range(len(row)))
            else:
                line = bytes((row[i] - prev[i]) & 0xFF for i in range(len(row)))
            cost = sum(v if v < 128 else 256 - v for v in line)
            if best is None or cost < best[0]:
                best = (cost, ftype, line)
        raw.append(best[1])
        raw += best[2]
        prev = row
    colour_type = 6 if channels == 4 else 2
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, colour_type, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


# ----------------------------------------------------------------------------
# Colours


def rgb(hexcode, alpha=1.0):
    hexcode = hexcode.lstrip("#")
    return (int(hexcode[0:2], 16) / 255.0, int(hexcode[2:4], 16) / 255.0, int(hexcode[4:6], 16) / 255.0, alpha)


def mix(c1, c2, t):
    return tuple(a + (b - a) * t for a, b in zip(c1, c2))


def vertical(top, bottom, y0, y1):
    """A vertical gradient from top at y0 to bottom at y1."""
    def colour(x, y):
        t = (y - y0) / float(y1 - y0) if y1 != y0 else 0.0
        return mix(top, bottom, min(1.0, max(0.0, t)))
    return colour


# ----------------------------------------------------------------------------
# Shapes: (distance function in pixels, bounding box x0, y0, x1, y1)


class Shape:
    def __init__(self, dist, box):
        self.dist = dist
        self.box = box


def circle(cx, cy, r):
    return Shape(lambda x, y: math.hypot(x - cx, y - cy) - r, (cx - r, cy - r, cx + r, cy + r))


def ellipse(cx, cy, rx, ry):
    def dist(x, y):
        px, py = x - cx, y - cy
        k0 = math.hypot(px / rx, py / ry)
        k1 = math.hypot(px / (rx * rx), py / (ry * ry))
        return k0 * (k0 - 1.0) / k1 if k1 > 0 else -min(rx, ry)
    return Shape(dist, (cx - rx, cy - ry, cx + rx, cy + ry))


def rrect(x0, y0, x1, y1, r=0.0):
    cx, cy = (x0 + x1) / 2.0, (y0 + y1) / 2.0
    hx, hy = (x1 - x0) / 2.0 - r, (y1 - y0) / 2.0 - r

    def dist(x, y):
        qx, qy = abs(x - cx) - hx, abs(y - cy) - hy
        return math.hypot(max(qx, 0.0), max(qy, 0.0)) + min(max(qx, qy), 0.0) - r
    return Shape(dist, (x0, y0, x1, y1))


def segment_dist(x, y, ax, ay, bx, by):
    ex, ey = bx - ax, by - ay
    wx, wy = x - ax, y - ay
    ll = ex * ex + ey * ey
    t = 0.0 if ll == 0 else max(0.0, min(1.0, (wx * ex + wy * ey) / ll))
    return math.hypot(wx - ex * t, wy - ey * t)


def polyline(points, width):
    half = width / 2.0
    segs = [(points[i][0], points[i][1], points[i + 1][0], points[i + 1][1]) for i in range(len(points) - 1)]
    if not segs:
        segs = [(points[0][0], points[0][1], points[0][0], points[0][1])]

    def dist(x, y):
        return min(segment_dist(x, y, *s) for s in segs) - half
    xs, ys = [p[0] for p in points], [p[1] for p in points]
    return Shape(dist, (min(xs) - half, min(ys) - half, max(xs) + half, max(ys) + half))


def polygon(points):
    n = len(points)

    def dist(x, y):
        d2 = (x - points[0][0]) ** 2 + (y - points[0][1]) ** 2
        sign = 1.0
        j = n - 1
        for i in range(n):
            xi, yi = points[i]
            xj, yj = points[j]
            ex, ey = xj - xi, yj - yi
            wx, wy = x - xi, y - yi
            ll = ex * ex + ey * ey
            t = 0.0 if ll == 0 else max(0.0, min(1.0, (wx * ex + wy * ey) / ll))
            bx, by = wx - ex * t, wy - ey * t
            d2 = min(d2, bx * bx + by * by)
            c1, c2, c3 = y >= yi, y < yj, ex * wy > ey * wx
            if (c1 and c2 and c3) or (not c1 and not c2 and not c3):
                sign = -sign
            j = i
        return sign * math.sqrt(d2)
    xs, ys = [p[0] for p in points], [p[1] for p in points]
    return Shape(dist, (min(xs), min(ys), max(xs), max(ys)))


def union(*shapes):
    return Shape(lambda x, y: min(s.dist(x, y) for s in shapes),
                 (min(s.box[0] for s in shapes), min(s.box[1] for s in shapes),
                  max(s.box[2] for s in shapes), max(s.box[3] for s in shapes)))


def subtract(a, b):
    return Shape(lambda x, y: max(a.dist(x, y), -b.dist(x, y)), a.box)


def intersect(a, b):
    return Shape(lambda x, y: max(a.dist(x, y), b.dist(x, y)),
                 (max(a.box[0], b.box[0]), max(a.box[1], b.box[1]), min(a.box[2], b.box[2]), min(a.box[3], b.box[3])))


def outline(shape, width):
    half = width / 2.0
    x0, y0, x1, y1 = shape.box
    return Shape(lambda x, y: abs(shape.dist(x, y)) - half, (x0 - half, y0 - half, x1 + half, y1 + half))


def rotated(shape, degrees, cx, cy):
    c, s = math.cos(math.radians(degrees)), math.sin(math.radians(degrees))

    def dist(x, y):
        dx, dy = x - cx, y - cy
        return shape.dist(cx + dx * c + dy * s, cy - dx * s + dy * c)
    x0, y0, x1, y1 = shape.box
    corners = [(x0, y0), (x1, y0), (x0, y1), (x1, y1)]
    pts = [(cx + (px - cx) * c - (py - cy) * s, cy + (px - cx) * s + (py - cy) * c) for px, py in corners]
    xs, ys = [p[0] for p in pts], [p[1] for p in pts]
    return Shape(dist, (min(xs), min(ys), max(xs), max(ys)))


def arc_points(cx, cy, rx, ry, a0, a1, steps=None):
    """Points along an elliptic arc; angles in degrees, 0 = right, 90 = down."""
    if steps is None:
        steps = max(8, int(abs(a1 - a0) / 8))
    return [(cx + rx * math.cos(math.radians(a0 + (a1 - a0) * i / steps)),
             cy + ry * math.sin(math.radians(a0 + (a1 - a0) * i / steps))) for i in range(steps + 1)]


# ----------------------------------------------------------------------------
# A small stroke font: cap height 10 units, baseline at 0, y grows downwards.


def _glyphs():
    g = {}
    g["A"] = (6.6, [[(0, 0), (3.3, -10), (6.6, 0)], [(1.2, -3.6), (5.4, -3.6)]])
    g["D"] = (6.4, [[(2.6, 0), (0, 0), (0, -10), (2.6, -10)] + arc_points(2.6, -5, 3.8, 5, -90, 90)[1:]])
    g["F"] = (5.4, [[(5.4, -10), (0, -10), (0, 0)], [(0, -5.2), (4.4, -5.2)]])
    g["R"] = (6.0, [[(0, 0), (0, -10), (3.2, -10)] + arc_points(3.2, -7.3, 2.8, 2.7, -90, 90)[1:] + [(0, -4.6)],
                    [(2.8, -4.6), (6.0, 0)]])
    g["1"] = (3.0, [[(0.2, -8), (3.0, -10), (3.0, 0)]])
    g[":"] = (0.0, [[(0, -6.6)], [(0, -0.6)]])
    g["a"] = (5.8, [arc_points(2.9, -3.5, 2.9, 3.5, 0, 360, 48), [(5.8, -7), (5.8, 0)]])
    g["d"] = (5.8, [arc_points(2.9, -3.5, 2.9, 3.5, 0, 360, 48), [(5.8, -10.5), (5.8, 0)]])
    g["e"] = (5.8, [[(0.05, -3.6), (5.8, -3.6)] + arc_points(2.9, -3.5, 2.9, 3.5, -2, -315, 40)])
    g["i"] = (0.0, [[(0, -7), (0, 0)], [(0, -9.9)]])
    g["u"] = (5.8, [[(0, -7), (0, -3)] + arc_points(2.9, -3, 2.9, 3, 180, 0, 24)[1:] + [(5.8, -7)],
                    [(5.8, -7), (5.8, 0)]])
    g["v"] = (6.0, [[(0, -7), (3, 0), (6, -7)]])
    g["z"] = (5.6, [[(0, -7), (5.6, -7), (0, 0), (5.6, 0)]])
    g[" "] = (3.2, [])
    return g


GLYPHS = _glyphs()
LETTER_GAP = 1.6


def text_width(text, size, stroke):
    unit = size / 10.0
    adv = sum(GLYPHS[ch][0] for ch in text) * unit
    return adv + (len(text) - 1) * (LETTER_GAP * unit + stroke) + stroke


def text_shape(text, cx, baseline, size, stroke):
    """The text centred on cx, cap height `size` pixels, strokes `stroke` pixels wide."""
    unit = size / 10.0
    x = cx - text_width(text, size, stroke) / 2.0 + stroke / 2.0
    parts = []
    for ch in text:
        adv, strokes = GLYPHS[ch]
        for s in strokes:
            parts.append(polyline([(x + px * unit, baseline + py * unit) for px, py in s], stroke))
        x += adv * unit + LETTER_GAP * unit + stroke
    return union(*parts)


# ----------------------------------------------------------------------------
# Raster with premultiplied float RGBA


class Image:
    """Drawing code works in logical pixels (w x h); the raster holds scale times as many device
    pixels in each direction, so a 2x image is drawn at its own resolution, not enlarged."""

    def __init__(self, w, h, scale=1):
        self.w, self.h, self.scale = w, h, scale
        self.pw, self.ph = w * scale, h * scale
        self.px = [[0.0, 0.0, 0.0, 0.0] for _ in range(self.pw * self.ph)]

    def fill(self, shape, colour, alpha=1.0):
        s = self.scale
        x0 = max(0, int(math.floor(shape.box[0] * s)) - 1)
        y0 = max(0, int(math.floor(shape.box[1] * s)) - 1)
        x1 = min(self.pw, int(math.ceil(shape.box[2] * s)) + 2)
        y1 = min(self.ph, int(math.ceil(shape.box[3] * s)) + 2)
        dist = shape.dist
        constant = not callable(colour)
        if constant:
            cr, cg, cb, ca = colour
        for y in range(y0, y1):
            py = (y + 0.5) / s
            row = y * self.pw
            for x in range(x0, x1):
                px = (x + 0.5) / s
                # Coverage is measured in device pixels so that edges stay one pixel soft at any scale.
                cover = 0.5 - dist(px, py) * s
                if cover <= 0.0:
                    continue
                if cover > 1.0:
                    cover = 1.0
                if not constant:
                    cr, cg, cb, ca = colour(px, py)
                a = ca * alpha * cover
                keep = 1.0 - a
                p = self.px[row + x]
                p[0] = cr * a + p[0] * keep
                p[1] = cg * a + p[1] * keep
                p[2] = cb * a + p[2] * keep
                p[3] = a + p[3] * keep

    def fill_all(self, colour):
        self.fill(rrect(-2, -2, self.w + 2, self.h + 2), colour)

    def save(self, path):
        opaque = all(p[3] >= 254.5 / 255.0 for p in self.px)
        channels = 3 if opaque else 4
        rows = []
        for y in range(self.ph):
            row = bytearray()
            for x in range(self.pw):
                r, g, b, a = self.px[y * self.pw + x]
                if a <= 0.0:
                    vals = (0, 0, 0, 0)
                else:
                    vals = tuple(int(round(min(1.0, c / a) * 255)) for c in (r, g, b)) + (int(round(min(1.0, a) * 255)),)
                row += bytes(vals[:channels])
            rows.append(bytes(row))
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(png_bytes(self.pw, self.ph, rows, channels))


# ----------------------------------------------------------------------------
# Palette: one dark-grey skin with a blue accent

WINDOW = rgb("#2e2f32")
EDGE_DARK = rgb("#17181a")
EDGE_LIGHT = rgb("#4a4c50")
EDGE_SOFT = rgb("#3a3b3e")
PANEL = rgb("#37393d")
PANEL_EDGE = rgb("#4d5055")
RED = rgb("#e5412f")
YELLOW_MARK = rgb("#ffcf3f")

# Per state: plate top, plate bottom, plate border, glyph colour.
STATES = {
    "Normal": (rgb("#414449"), rgb("#36383c"), rgb("#505359"), rgb("#cdd0d5")),
    "Over": (rgb("#595d64"), rgb("#4c5056"), rgb("#777c85"), rgb("#ffffff")),
    "Click": (rgb("#3b8fe3"), rgb("#2669b5"), rgb("#7ab6f2"), rgb("#ffffff")),
}


class Pen:
    """Maps glyph units (a 24 x 24 grid centred on 0, 0) to pixels and collects layers."""

    def __init__(self, cx, cy, size):
        self.cx, self.cy, self.s = cx, cy, size / 24.0
        self.layers = []

    def P(self, x, y):
        return (self.cx + x * self.s, self.cy + y * self.s)

    def pts(self, points):
        return [self.P(x, y) for x, y in points]

    def circle(self, x, y, r):
        return circle(*self.P(x, y), r * self.s)

    def ellipse(self, x, y, rx, ry):
        return ellipse(*self.P(x, y), rx * self.s, ry * self.s)

    def rect(self, x0, y0, x1, y1, r=0.0):
        return rrect(*self.P(x0, y0), *self.P(x1, y1), r * self.s)

    def line(self, points, w):
        return polyline(self.pts(points), w * self.s)

    def poly(self, points):
        return polygon(self.pts(points))

    def arc(self, x, y, r, a0, a1, w):
        return polyline(self.pts(arc_points(x, y, r, r, a0, a1)), w * self.s)

    def ring(self, x, y, r, w):
        return outline(self.circle(x, y, r), w * self.s)

    def outline(self, shape, w):
        return outline(shape, w * self.s)

    def rotate(self, shape, degrees, x=0.0, y=0.0):
        return rotated(shape, degrees, *self.P(x, y))

    def text(self, text, x, baseline, size, w):
        return text_shape(text, self.cx + x * self.s, self.cy + baseline * self.s, size * self.s, w * self.s)

    def add(self, shape, role="fg", alpha=1.0):
        self.layers.append((shape, role, alpha))


def paint_layers(img, pen, fg, bg):
    for shape, role, alpha in pen.layers:
        colour = fg if role == "fg" else bg if role == "bg" else role
        img.fill(shape, colour, alpha)


# ----------------------------------------------------------------------------
# Glyphs, drawn on the 24-unit grid


def arrow_head(p, tip, direction, length, width):
    dx, dy = direction
    n = math.hypot(dx, dy)
    dx, dy = dx / n, dy / n
    bx, by = tip[0] - dx * length, tip[1] - dy * length
    return p.poly([tip, (bx - dy * width / 2, by + dx * width / 2), (bx + dy * width / 2, by - dx * width / 2)])


def g_line(p):
    p.add(p.line([(-8, 7), (8, -7)], 2.2))
    p.add(p.circle(-8, 7, 2.3))
    p.add(p.circle(8, -7, 2.3))


def g_rectangle(p):
    p.add(p.outline(p.rect(-9.5, -7, 9.5, 7, 1), 2.2))


def g_freehand(p):
    wave = [(-11 + i * 0.5, 7.5 + 2.2 * math.sin(i * 0.5 * 0.75)) for i in range(23)]
    p.add(p.line(wave, 2.0))
    tip = wave[-1]
    ux, uy = math.cos(math.radians(-50)), math.sin(math.radians(-50))
    nx, ny = -uy, ux
    half = 2.6
    cone = (tip[0] + ux * 5, tip[1] + uy * 5)
    end = (tip[0] + ux * 18, tip[1] + uy * 18)
    p.add(p.poly([tip, (cone[0] + nx * half, cone[1] + ny * half), (cone[0] - nx * half, cone[1] - ny * half)]))
    body = [(cone[0] + ux * 0.8 + nx * half, cone[1] + uy * 0.8 + ny * half),
            (end[0] + nx * half, end[1] + ny * half), (end[0] - nx * half, end[1] - ny * half),
            (cone[0] + ux * 0.8 - nx * half, cone[1] + uy * 0.8 - ny * half)]
    p.add(p.poly(body))
    p.add(p.line([(end[0] - ux * 3.2 + nx * half, end[1] - uy * 3.2 + ny * half),
                  (end[0] - ux * 3.2 - nx * half, end[1] - uy * 3.2 - ny * half)], 0.9), "bg")


def g_circle(p):
    p.add(p.outline(p.ellipse(0, 0, 10, 7.5), 2.2))


def g_arrow(p):
    p.add(p.line([(-9, 8), (4.5, -4.5)], 2.2))
    p.add(arrow_head(p, (9.5, -9), (1, -1), 8, 8))


def g_triangle(p):
    h = 16.5
    p.add(p.outline(p.poly([(0, -h / 2 - 1), (h / math.sqrt(3), h / 2 - 1), (-h / math.sqrt(3), h / 2 - 1)]), 2.2))


def g_erase(p):
    body = p.rect(-10, -4.5, 8, 4.5, 1.5)
    tip = p.rect(-10, -4.5, -2, 4.5, 1.5)
    p.add(p.rotate(p.outline(body, 2.0), -35, -1, 0))
    p.add(p.rotate(union(tip, p.rect(-6, -4.5, -2, 4.5)), -35, -1, 0))
    p.add(p.line([(-2, 10), (11, 10)], 1.8))


def g_text(p):
    p.add(p.rect(-8, -9.5, 8, -6))
    p.add(p.rect(-8, -9.5, -6, -4.5))
    p.add(p.rect(6, -9.5, 8, -4.5))
    p.add(p.rect(-1.9, -9.5, 1.9, 9.5))
    p.add(p.rect(-4.5, 7.5, 4.5, 9.5))


def g_erase_all(p):
    p.add(p.rect(-9, -7.5, 9, -5.2, 1))
    p.add(p.outline(p.rect(-3, -10.2, 3, -6.5, 1), 1.6))
    p.add(p.outline(p.poly([(-6.8, -3.6), (6.8, -3.6), (5.6, 10), (-5.6, 10)]), 2.0))
    for x in (-2.6, 0.0, 2.6):
        p.add(p.line([(x, -1), (x * 0.9, 7.3)], 1.4))


def g_copy(p):
    dashes = []
    for x0 in range(-11, 11, 4):
        dashes.append([(x0, -10), (min(x0 + 2.2, 11), -10)])
        dashes.append([(x0, 10), (min(x0 + 2.2, 11), 10)])
    for y0 in range(-10, 10, 4):
        dashes.append([(-11, y0), (-11, min(y0 + 2.2, 10))])
        dashes.append([(11, y0), (11, min(y0 + 2.2, 10))])
    for d in dashes:
        p.add(p.line(d, 1.3))
    p.add(p.ring(-3.6, 4.5, 2.5, 1.7))
    p.add(p.ring(3.6, 4.5, 2.5, 1.7))
    p.add(p.poly([(-2.2, 2.4), (-0.6, 2.9), (4.6, -7.5), (3.9, -7.9)]))
    p.add(p.poly([(2.2, 2.4), (0.6, 2.9), (-4.6, -7.5), (-3.9, -7.9)]))


def g_hand(p):
    parts = [p.rect(-5.5, -1.5, 6.5, 10, 3.5)]
    for x, top in ((-4.3, -6.5), (-1.2, -9.5), (1.9, -9), (5.0, -6)):
        parts.append(p.line([(x, 1), (x, top)], 2.7))
    parts.append(p.line([(-4.5, 5), (-9.5, -0.5)], 2.8))
    p.add(union(*parts))
    for x in (-2.75, 0.35, 3.45):
        p.add(p.line([(x, -11), (x, -1.5)], 0.55), "bg")


def g_fill(p):
    bucket = p.rotate(p.poly([(-7, -4), (5, -4), (3.6, 8), (-5.6, 8)]), -30, -1, 2)
    p.add(bucket)
    p.add(p.rotate(p.line(arc_points(-1, -4, 6, 6, 180, 360), 1.6), -30, -1, 2))
    p.add(union(p.circle(8.5, 7, 2.4), p.poly([(8.5, 1.5), (10.8, 6.2), (6.2, 6.2)])))


def mask_frame(p):
    return p.rect(-10.5, -8, 10.5, 8, 1)


def g_mask(kind):
    def draw(p):
        frame = mask_frame(p)
        if kind == "CIRCLE":
            hole = p.circle(0, 0, 5.8)
        elif kind == "RECTANGLE":
            hole = p.rect(-5.5, -4, 5.5, 4)
        elif kind == "LEFT":
            hole = p.rect(0, -9, 11, 9)
        else:
            hole = p.rect(-11, 0, 11, 9)
        p.add(subtract(frame, hole), "fg", 0.55)
        p.add(p.outline(frame, 1.6))
        if kind in ("CIRCLE", "RECTANGLE"):
            p.add(p.outline(hole, 1.4))
    return draw


def g_effect(kind):
    def draw(p):
        if kind == "COLOR":
            for angle, colour in ((-90, "#e8453c"), (30, "#3f7fe0"), (150, "#45b04a")):
                x, y = 3.6 * math.cos(math.radians(angle)), 3.6 * math.sin(math.radians(angle)) + 0.5
                p.add(p.circle(x, y, 5.4), rgb(colour), 0.85)
        elif kind == "BW":
            disc = p.circle(0, 0, 8.5)
            p.add(intersect(disc, p.rect(-10, -10, 0, 10)), rgb("#ffffff"))
            p.add(intersect(disc, p.rect(0, -10, 10, 10)), rgb("#111111"))
            p.add(p.ring(0, 0, 8.5, 1.2))
        elif kind == "NEGATIVE":
            box = p.rect(-9, -8, 9, 8, 1.5)
            upper = p.poly([(-12, -11), (12, -11), (-12, 11)])
            lower = p.poly([(12, -11), (12, 11), (-12, 11)])
            dot = p.circle(0, 0, 4.2)
            p.add(intersect(box, upper), rgb("#f2f2f2"))
            p.add(intersect(box, lower), rgb("#151515"))
            p.add(intersect(dot, upper), rgb("#151515"))
            p.add(intersect(dot, lower), rgb("#f2f2f2"))
            p.add(p.outline(box, 1.2))
        else:
            levels = [1.0, 0.45, 0.8, 0.3, 0.55, 0.95, 0.35, 0.7, 0.85, 0.3, 1.0, 0.5, 0.4, 0.75, 0.6, 0.9]
            for i in range(4):
                for j in range(4):
                    x, y = -9 + j * 4.6, -9 + i * 4.6
                    p.add(p.rect(x, y, x + 3.9, y + 3.9), "fg", levels[i * 4 + j])
    return draw


def magnifier(p, sign):
    p.add(p.ring(-2, -2, 6.8, 2.3))
    p.add(p.line([(3.3, 3.3), (9.5, 9.5)], 3.4))
    if sign:
        p.add(p.line([(-5.6, -2), (1.6, -2)], 2.1))
        if sign == "+":
            p.add(p.line([(-2, -5.6), (-2, 1.6)], 2.1))


def corners(p, x, y, arm, w):
    for sx in (-1, 1):
        for sy in (-1, 1):
            p.add(p.line([(sx * x, sy * (y - arm)), (sx * x, sy * y), (sx * (x - arm), sy * y)], w))


def g_zoom(sign):
    return lambda p: magnifier(p, sign)


def g_zoom_reset(p):
    corners(p, 11, 9, 4, 1.8)
    p.add(p.text("1:1", 0, 4, 9, 1.9))


def g_autofocus(p):
    corners(p, 11, 9, 4, 1.8)
    p.add(p.text("AF", 0, 4.2, 9, 2.0))


def sun(p, x, y, r, ray0, ray1, w, hollow=False):
    if hollow:
        p.add(p.ring(x, y, r, w))
    else:
        p.add(p.circle(x, y, r))
    for k in range(8):
        a = math.radians(k * 45)
        p.add(p.line([(x + ray0 * math.cos(a), y + ray0 * math.sin(a)), (x + ray1 * math.cos(a), y + ray1 * math.sin(a))], w))


def g_brightness(sign):
    def draw(p):
        if sign == "+":
            sun(p, -3.5, 0, 3.8, 5.8, 8.4, 1.8)
        else:
            sun(p, -3.5, 0, 3.2, 5.2, 6.8, 1.5, hollow=True)
        p.add(p.line([(6.5, 0), (11.5, 0)], 2.1))
        if sign == "+":
            p.add(p.line([(9, -2.5), (9, 2.5)], 2.1))
    return draw


def g_rotate(clockwise):
    def draw(p):
        a0, a1 = (150, 395) if clockwise else (30, -215)
        r = 8
        p.add(p.arc(0, 0.5, r, a0, a1, 2.3))
        end = math.radians(a1)
        tip_base = (r * math.cos(end), 0.5 + r * math.sin(end))
        tangent = (-math.sin(end), math.cos(end)) if clockwise else (math.sin(end), -math.cos(end))
        tip = (tip_base[0] + tangent[0] * 4, tip_base[1] + tangent[1] * 4)
        p.add(arrow_head(p, tip, tangent, 7, 7.5))
    return draw


def g_mirror(vertical):
    # Two arrow heads facing away from a dashed axis; the vertical kind is the same turned.
    def draw(p):
        t = (lambda x, y: (y, x)) if vertical else (lambda x, y: (x, y))
        for sgn in (-1, 1):
            p.add(p.poly([t(sgn * 2.5, -7), t(sgn * 10, 0), t(sgn * 2.5, 7)]))
        for k in range(4):
            y0 = -10 + k * 5.5
            p.add(p.line([t(0, y0), t(0, y0 + 3)], 1.6))
    return draw


def g_freeze(p):
    for k in range(3):
        a = math.radians(90 + k * 60)
        dx, dy = math.cos(a), math.sin(a)
        p.add(p.line([(-10 * dx, -10 * dy), (10 * dx, 10 * dy)], 1.9))
        for sgn in (-1, 1):
            for d in (5.8,):
                bx, by = sgn * d * dx, sgn * d * dy
                for turn in (-45, 45):
                    t = a + math.radians(turn) + (0 if sgn > 0 else math.pi)
                    p.add(p.line([(bx, by), (bx + 3.4 * math.cos(t), by + 3.4 * math.sin(t))], 1.7))


def g_record(p):
    p.add(p.ring(0, 0, 9.5, 1.7))
    p.add(p.circle(0, 0, 6.5), RED)


def camera(p, lens_role="bg"):
    p.add(union(p.rect(-11, -5.5, 11, 9, 2.5), p.poly([(-4.8, -9), (4.8, -9), (6.6, -5), (-6.6, -5)])))
    p.add(p.circle(0, 2, 5.2), lens_role)
    p.add(p.circle(0, 2, 3.0))
    p.add(p.rect(6.8, -3.6, 9.2, -1.8, 0.5), lens_role)


def g_capture(p):
    camera(p)


def g_setting(p):
    teeth = []
    for k in range(8):
        teeth.append(p.rotate(p.rect(-1.9, -10.5, 1.9, -5, 0.6), k * 45))
    gear = union(p.circle(0, 0, 7.6), *teeth)
    p.add(subtract(gear, p.circle(0, 0, 3.2)))


def g_print(p):
    p.add(p.outline(p.rect(-6, -10, 6, -5), 1.6))
    p.add(p.rect(-11, -5.5, 11, 5.5, 2))
    p.add(p.rect(-6.8, 1.5, 6.8, 10.5), "bg")
    p.add(p.outline(p.rect(-6, 2, 6, 10.5), 1.6))
    p.add(p.line([(-3.5, 5.3), (3.5, 5.3)], 1.2))
    p.add(p.line([(-3.5, 8), (2, 8)], 1.2))
    p.add(p.circle(7.5, -2.5, 1.1), "bg")


def g_macro(p):
    head = union(intersect(p.circle(0, -4.5, 5), p.rect(-6, -4.5, 6, 2)),
                 p.poly([(-5, -4.5), (-5, -10.5), (-2.4, -7.8), (0, -11), (2.4, -7.8), (5, -10.5), (5, -4.5)]))
    p.add(head)
    p.add(p.line([(0, 0), (0, 10.5)], 1.7))
    p.add(p.rotate(p.ellipse(-4, 6, 4.2, 1.8), -35, -4, 6))
    p.add(p.rotate(p.ellipse(4, 4.5, 4.2, 1.8), 35, 4, 4.5))


def folder(p, inner=None):
    p.add(p.poly([(-11, -8), (-4, -8), (-2, -5.5), (11, -5.5), (11, 9), (-11, 9)]))
    p.add(p.line([(-11, -3.2), (11, -3.2)], 1.0), "bg")
    if inner == "play":
        p.add(p.poly([(-3, -0.5), (-3, 7), (4, 3.25)]), "bg")
    elif inner == "photo":
        p.add(p.poly([(-7, 7), (-2, 0.5), (1.5, 5), (3.5, 2.8), (7.5, 7)]), "bg")
        p.add(p.circle(5, -0.2, 1.6), "bg")


def g_play(p):
    p.add(p.poly([(-6, -9), (9, 0), (-6, 9)]))


def g_pause(p):
    p.add(p.rect(-7, -8.5, -2, 8.5, 1))
    p.add(p.rect(2, -8.5, 7, 8.5, 1))


def g_stop(p):
    p.add(p.rect(-7.5, -7.5, 7.5, 7.5, 1.2))


def g_double(direction):
    def draw(p):
        s = direction
        p.add(p.poly([(s * -10, -7.5), (s * 0, 0), (s * -10, 7.5)]))
        p.add(p.poly([(s * 0, -7.5), (s * 10, 0), (s * 0, 7.5)]))
    return draw


def g_step(direction):
    def draw(p):
        s = direction
        p.add(p.poly([(s * -7, -8), (s * 6, 0), (s * -7, 8)]))
        p.add(p.rect(min(s * 6.5, s * 9.5), -8, max(s * 6.5, s * 9.5), 8))
    return draw


def g_volume(p):
    p.add(p.poly([(-11, -3.5), (-6.5, -3.5), (-1, -8.5), (-1, 8.5), (-6.5, 3.5), (-11, 3.5)]))
    p.add(p.arc(-1, 0, 5, -50, 50, 1.9))
    p.add(p.arc(-1, 0, 9, -50, 50, 1.9))


def g_slide(p):
    p.add(p.outline(p.rect(-11, -8.5, 11, 8.5, 1.5), 2.0))
    p.add(p.poly([(-3.5, -5), (5.5, 0), (-3.5, 5)]))


def g_thumbnails(p):
    for i in range(2):
        for j in range(2):
            x, y = -10.5 + j * 11, -9 + i * 9.5
            p.add(p.rect(x, y, x + 9.5, y + 8, 1))


def g_clock(p):
    p.add(p.ring(0, 0, 9.2, 2.0))
    p.add(p.line([(0, -6), (0, 0), (4.5, 2.5)], 2.0))


def g_info(p):
    p.add(p.ring(0, 0, 10, 1.8))
    p.add(p.circle(0, -5.2, 1.6))
    p.add(p.line([(0, -1.5), (0, 6)], 2.6))


def g_logo(p):
    camera(p)


def g_picture(p):
    p.add(p.outline(p.rect(-11, -8.5, 11, 8.5, 1), 1.6))
    p.add(p.poly([(-9, 7), (-3, -1), (1, 4), (4, 1), (9, 7)]))
    p.add(p.circle(5, -3.5, 2))


def g_chevron(direction, count=2):
    def draw(p):
        for k in range(count):
            off = (k - (count - 1) / 2.0) * 6
            if direction in ("right", "left"):
                s = 1 if direction == "right" else -1
                p.add(p.line([(off * s - 2.5 * s, -5), (off * s + 2.5 * s, 0), (off * s - 2.5 * s, 5)], 2.2))
            else:
                p.add(p.line([(-5, off - 2.5), (0, off + 2.5), (5, off - 2.5)], 2.2))
    return draw


def g_close(p):
    p.add(p.line([(-6, -6), (6, 6)], 2.4))
    p.add(p.line([(-6, 6), (6, -6)], 2.4))


def g_maximise(p):
    p.add(p.outline(p.rect(-6, -6, 6, 6), 2.2))


def g_minimise(p):
    p.add(p.line([(-6, 5), (6, 5)], 2.4))


# ----------------------------------------------------------------------------
# Buttons: every name, its size and its drawing


def plate(img, state, x0, y0, x1, y1, r):
    top, bottom, border, _ = STATES[state]
    shape = rrect(x0, y0, x1, y1, r)
    img.fill(shape, vertical(top, bottom, y0, y1))
    img.fill(outline(rrect(x0 + 0.5, y0 + 0.5, x1 - 0.5, y1 - 0.5, max(0.0, r - 0.5)), 1.0), border)


def plate_mid(state):
    top, bottom, _, _ = STATES[state]
    return mix(top, bottom, 0.5)


def glyph_button(glyph, glyph_size=None, radius=5):
    def draw(img, state):
        plate(img, state, 1, 1, img.w - 1, img.h - 1, radius)
        size = glyph_size or min(img.w, img.h) - 12
        pen = Pen(img.w / 2.0, img.h / 2.0, size)
        glyph(pen)
        paint_layers(img, pen, STATES[state][3], plate_mid(state))
    return draw


def tab_button(img, state):
    top, bottom, border, _ = STATES[state]
    shape = union(rrect(0, 0, img.w, img.h, 5), rrect(0, img.h / 2.0, img.w, img.h))
    img.fill(shape, vertical(top, bottom, 0, img.h))
    img.fill(outline(rrect(0.5, 0.5, img.w - 0.5, img.h + 3, 4.5), 1.0), border)


def text_plate_button(img, state):
    plate(img, state, 0, 0, img.w, img.h, 4)


def title_button(folded):
    def draw(img, state):
        plate(img, state, 0, 0, img.w, img.h, 3)
        pen = Pen(img.w - 11, img.h / 2.0, 14)
        g_chevron("right" if folded else "down", 1)(pen)
        paint_layers(img, pen, STATES[state][3], plate_mid(state))
    return draw


def side_button(direction):
    def draw(img, state):
        top, bottom, border, fg = STATES[state]
        shape = union(rrect(0, 0, img.w, img.h, 7), rrect(0, 0, 8, img.h))
        img.fill(shape, vertical(top, bottom, 0, img.h))
        img.fill(outline(rrect(-4, 0.5, img.w - 0.5, img.h - 0.5, 6.5), 1.0), border)
        for cy in (img.h / 2.0 - 34, img.h / 2.0 + 26):
            for k in range(3):
                img.fill(circle(img.w / 2.0, cy + 4 * k, 1.1), fg, 0.45)
        pen = Pen(img.w / 2.0, img.h / 2.0, 24)
        g_chevron(direction)(pen)
        paint_layers(img, pen, fg, plate_mid(state))
    return draw


def small_close(img, state):
    fg = {"Normal": rgb("#c8cbd0"), "Over": rgb("#ffffff"), "Click": rgb("#ffffff")}[state]
    if state != "Normal":
        img.fill(circle(6, 6, 6), rgb("#5d6168") if state == "Over" else rgb("#d9453b"))
    img.fill(polyline([(3.2, 3.2), (8.8, 8.8)], 1.6), fg)
    img.fill(polyline([(3.2, 8.8), (8.8, 3.2)], 1.6), fg)


def window_button(glyph, hot):
    def draw(img, state):
        fill = {"Normal": rgb("#45484e"), "Over": rgb("#62666e"), "Click": hot}[state]
        img.fill(circle(img.w / 2.0, img.h / 2.0, img.w / 2.0 - 0.5), fill)
        pen = Pen(img.w / 2.0, img.h / 2.0, 13)
        glyph(pen)
        paint_layers(img, pen, STATES[state][3], fill)
    return draw


def swatch_button(kind, colour_name):
    colours = {"BLACK": "#000000", "RED": "#FF0000", "YELLOW": "#FFFF00", "SKY": "#0000FF", "WHITE": "#FFFFFF"}

    def draw(img, state):
        plate(img, state, 0, 0, img.w, img.h, 4)
        w, h = img.w, img.h
        if kind == "LINE":
            img.fill(rrect(4, 4, w - 4, h - 4, 2), rgb("#a7abb2"))
            img.fill(polyline([(8, h / 2.0), (w - 8, h / 2.0)], 5), rgb(colours[colour_name]))
        elif colour_name == "NONE":
            box = rrect(5, 4, w - 5, h - 4, 2)
            img.fill(box, rgb("#eceef0"))
            img.fill(intersect(polyline([(6, h - 5), (w - 6, 5)], 2.2), box), rgb("#e0281e"))
        else:
            img.fill(rrect(5, 4, w - 5, h - 4, 2), rgb(colours[colour_name]))
            img.fill(outline(rrect(5.5, 4.5, w - 5.5, h - 4.5, 1.5), 1.0), rgb("#9aa0a8"))
    return draw


def width_button(n):
    def draw(img, state):
        plate(img, state, 0, 0, img.w, img.h, 4)
        thickness = 2 * n
        img.fill(polyline([(7 + thickness / 2.0, img.h / 2.0), (img.w - 7 - thickness / 2.0, img.h / 2.0)],
                          thickness), STATES[state][3])
    return draw


PANEL_SIZE = (60, 44)
FILM_SIZE = (30, 26)
PHOTO_SIZE = (32, 26)
LIVE_SIZE = (31, 26)
SWATCH_SIZE = (30, 20)

BUTTONS = {}


def button(name, size, draw):
    BUTTONS[name] = (size, draw)


for name, glyph in [
        ("ICON_LINE", g_line), ("ICON_RETANGLE", g_rectangle), ("ICON_FREEHAND", g_freehand),
        ("ICON_CIRCLE", g_circle), ("ICON_ARROW", g_arrow), ("ICON_TRIANGLE", g_triangle),
        ("ICON_ERASE", g_erase), ("ICON_TEXT", g_text), ("ICON_ERASE_ALL", g_erase_all), ("ICON_COPY", g_copy),
        ("ICON_HAND", g_hand), ("ICON_FILL", g_fill), ("ICON_ZOOM_OUT", g_zoom("-")), ("ICON_ZOOM_IN", g_zoom("+")),
        ("ICON_ZOOM_RESET", g_zoom_reset), ("ICON_AUTOFOCUS", g_autofocus),
        ("ICON_BRIGHTNESS_REDUCE", g_brightness("-")), ("ICON_BRIGHTNESS_INCREASE", g_brightness("+")),
        ("ICON_ROTATE", g_rotate(True)), ("ICON_ROTATE_REV", g_rotate(False)), ("ICON_FREEZE", g_freeze),
        ("ICON_RECORDING", g_record), ("ICON_CAPTURE", g_capture), ("ICON_SETTING", g_setting),
        ("ICON_PRINT", g_print), ("ICON_MACRO", g_macro)]:
    button(name, PANEL_SIZE, glyph_button(glyph, 28))
for kind in ("CIRCLE", "RECTANGLE", "LEFT", "TOP"):
    button("ICON_MASK_" + kind, PANEL_SIZE, glyph_button(g_mask(kind), 28))
    button("ICON_MASK_SUB_" + kind, PANEL_SIZE, glyph_button(g_mask(kind), 31))
for kind in ("COLOR", "BW", "NEGATIVE", "MOSAIC"):
    button("ICON_EFFECT_" + kind, PANEL_SIZE, glyph_button(g_effect(kind), 28))
    button("ICON_EFFECT_SUB_" + kind, PANEL_SIZE, glyph_button(g_effect(kind), 31))
for name, glyph in [("ICON_FILM_OPEN", lambda p: folder(p, "play")), ("ICON_FILM_PLAY", g_play),
                    ("ICON_FILM_PAUSE", g_pause), ("ICON_FILM_STOP", g_stop), ("ICON_FILM_BACKWARD", g_double(-1)),
                    ("ICON_FILM_FORWARD", g_double(1)), ("ICON_FILM_VOLUME", g_volume)]:
    button(name, FILM_SIZE, glyph_button(glyph, 17, 4))
for name, glyph in [("ICON_PHOTO_OPEN", lambda p: folder(p, "photo")), ("ICON_PHOTO_BACKWARD", g_step(-1)),
                    ("ICON_PHOTO_SLIDE", g_slide), ("ICON_PHOTO_FORWARD", g_step(1)),
                    ("ICON_PHOTO_THUMBNIL", g_thumbnails), ("ICON_PHOTO_TIME", g_clock)]:
    button(name, PHOTO_SIZE, glyph_button(glyph, 17, 4))
for name, glyph in [("ICON_LIVE_RECORDING", g_record), ("ICON_LIVE_PAUSE", g_pause), ("ICON_LIVE_STOP", g_stop)]:
    button(name, LIVE_SIZE, glyph_button(glyph, 18, 4))
for colour in ("BLACK", "RED", "YELLOW", "SKY"):
    button("ICON_LINE_COLOR_" + colour, SWATCH_SIZE, swatch_button("LINE", colour))
for colour in ("BLACK", "RED", "YELLOW", "SKY", "WHITE", "NONE"):
    button("ICON_FILL_COLOR_" + colour, SWATCH_SIZE, swatch_button("FILL", colour))
for n in range(1, 5):
    button("ICON_LINE_WIDTH_%d" % n, SWATCH_SIZE, width_button(n))
button("AboutButton", (34, 34), glyph_button(g_info, 22, 7))
button("LogoButton", (34, 34), glyph_button(g_logo, 24, 7))
button("BUTTON_SIDE_OPEN", (33, 124), side_button("right"))
button("BUTTON_SIDE_CLOSE", (32, 124), side_button("left"))
button("MAIN_BUTTON", (105, 18), tab_button)
button("MAIN_BUTTON_LONG", (118, 18), tab_button)
button("POPUP_BUTTON", (78, 20), text_plate_button)
button("POPUP_CLOSE", (12, 12), small_close)
button("THUMBNIL", (56, 50), glyph_button(g_picture, 32, 3))
button("TOOL_TITLE_OPEN", (120, 20), title_button(False))
button("TOOL_TITLE_CLOSE", (120, 20), title_button(True))
button("WINDOWS_CLOSE", (18, 18), window_button(g_close, rgb("#d9453b")))
button("WINDOWS_MAX", (18, 18), window_button(g_maximise, STATES["Click"][1]))
button("WINDOWS_MIN", (18, 18), window_button(g_minimise, STATES["Click"][1]))


# ----------------------------------------------------------------------------
# Backgrounds, frame and panel pieces, sliders

IMAGES = {}


def image(path, size):
    def register(draw):
        IMAGES[path] = (size, draw)
        return draw
    return register


def bar_background(img):
    img.fill(rrect(0, 0, img.w, img.h, 8), vertical(rgb("#26272a"), rgb("#1d1e20"), 0, img.h))
    img.fill(outline(rrect(0.5, 0.5, img.w - 0.5, img.h - 0.5, 7.5), 1.0), rgb("#46494e"))


image("Background/FILM_CONTROL_BK.png", (313, 37))(bar_background)
image("Background/PHOTO_CONTROL_BK.png", (271, 37))(bar_background)


@image("Background/FILM_SCROLL_BACKGROUND.png", (800, 10))
def _scroll_background(img):
    img.fill_all(WINDOW)
    img.fill(rrect(0, 2, img.w, 8, 3), rgb("#18191b"))
    img.fill(outline(rrect(0.5, 2.5, img.w - 0.5, 7.5, 2.5), 1.0), rgb("#4a4d52"))


def handle(img):
    img.fill(rrect(0, 0, img.w, img.h, 3), vertical(rgb("#6fb3f5"), rgb("#2d76c6"), 0, img.h))


image("Background/FILM_SCROLL_BAR.png", (22, 6))(handle)
image("Background/PHOTO_SCROLL_BAR.png", (96, 6))(handle)


@image("Background/TIME_SLIDE_BK_1.png", (160, 6))
def _time_groove(img):
    img.fill(rrect(0, 0, img.w, img.h, 3), rgb("#18191b"))
    img.fill(outline(rrect(0.5, 0.5, img.w - 0.5, img.h - 0.5, 2.5), 1.0), rgb("#55585e"))


@image("Background/TIME_SLIDE_ADJUSTMENT.png", (14, 14))
def _knob(img):
    img.fill(circle(7, 7, 6.5), vertical(rgb("#f4f5f7"), rgb("#b9bdc4"), 0, 14))
    img.fill(outline(circle(7, 7, 6), 1.0), rgb("#2f7fd0"))


@image("Background/POP_VOL_BK.png", (33, 93))
def _volume_groove(img):
    img.fill(rrect(0, 0, img.w, img.h, 6), vertical(rgb("#2a2b2e"), rgb("#202123"), 0, img.h))
    img.fill(outline(rrect(0.5, 0.5, img.w - 0.5, img.h - 0.5, 5.5), 1.0), rgb("#4d5055"))
    img.fill(rrect(14.5, 10, 18.5, img.h - 10, 2), rgb("#121314"))


@image("Background/THUMBNIL_BAR.png", (800, 60))
def _thumbnail_bar(img):
    img.fill_all(vertical(rgb("#1b1c1e", 0.72), rgb("#0e0e0f", 0.86), 0, img.h))
    img.fill(rrect(0, 0, img.w, 1), rgb("#5a5d63", 0.9))


def popup(img, rows=()):
    img.fill_all(vertical(rgb("#303236"), rgb("#26272a"), 0, img.h))
    img.fill(rrect(0, 0, img.w, 18), vertical(rgb("#44474c"), rgb("#393b40"), 0, 18))
    img.fill(rrect(0, 18, img.w, 19), rgb("#1c1d1f"))
    for y0, y1 in rows:
        img.fill(rrect(4, y0, img.w - 4, y1, 3), rgb("#ffffff", 0.04))
    img.fill(outline(rrect(0.5, 0.5, img.w - 0.5, img.h - 0.5), 1.0), rgb("#5a5d63"))


image("Background/POP_BK_COLOR_1LINE.png", (290, 45))(lambda img: popup(img, [(19, 42)]))
image("Background/POP_BK_COLOR_2LINE.png", (290, 69))(lambda img: popup(img, [(19, 42), (42, 66)]))
image("Background/POP_BK_COLOR_3LINE.png", (290, 93))(lambda img: popup(img, [(19, 42), (42, 66), (66, 90)]))
image("Background/POP_BK_TOOL.png", (248, 67))(lambda img: popup(img))
image("Background/POP_BK_SETTING_MULTILANG.png", (268, 280))(
    lambda img: popup(img, [(21, 43), (44, 140), (142, 240)]))


@image("Background/POP_BK_ABOUT_small.png", (248, 100))
def _about(img):
    popup(img)
    pen = Pen(214, 44, 38)
    camera(pen)
    paint_layers(img, pen, rgb("#6c7078"), mix(rgb("#303236"), rgb("#26272a"), 0.45))


@image("Background_Sub/VIDEO_FRAME_TOP_MID.png", (3, 52))
def _frame_top(img):
    img.fill_all(vertical(rgb("#45474b"), WINDOW, 0, 40))
    img.fill(rrect(0, 0, img.w, 1), rgb("#5c5f64"))


@image("Background_Sub/VIDEO_FRAME_TOP_RIGHT_MAC.png", (82, 52))
def _frame_top_right(img):
    _frame_top(img)
    bevel(img, False)
    pen = Pen(img.w - 26, 12.5, 17)
    camera(pen)
    paint_layers(img, pen, rgb("#7d828a"), rgb("#3f4145"))


def bevel(img, left, y0=0, y1=None):
    """The window's side edge: dark outline, light line, soft shadow towards the inside."""
    y1 = img.h if y1 is None else y1
    columns = (EDGE_DARK, EDGE_LIGHT, EDGE_SOFT)
    for k, colour in enumerate(columns):
        x = k if left else img.w - 1 - k
        img.fill(rrect(x, y0, x + 1, y1), colour)


def side(img, left):
    img.fill_all(WINDOW)
    bevel(img, left)


image("Background_Sub/VIDEO_FRAME_MID_LEFT.png", (3, 1))(lambda img: side(img, True))
image("Background_Sub/VIDEO_FRAME_MID_RIGHT.png", (3, 1))(lambda img: side(img, False))
image("Background_Sub/VIDEO_FRAME_MID_MID.png", (1, 1))(lambda img: img.fill_all(WINDOW))


def bottom(img, left_edge, right_edge):
    img.fill_all(vertical(WINDOW, rgb("#232427"), 0, img.h))
    if left_edge:
        bevel(img, True, 0, img.h - 1)
    if right_edge:
        bevel(img, False, 0, img.h - 1)
        for k in range(3):
            for j in range(k + 1):
                img.fill(circle(img.w - 4 - 3 * j, img.h - 4 - 3 * (k - j), 0.8), rgb("#6a6d73"))
    img.fill(rrect(0, img.h - 1, img.w, img.h), EDGE_DARK)


image("Background_Sub/VIDEO_FRAME_BOT_LEFT.png", (10, 81))(lambda img: bottom(img, True, False))
image("Background_Sub/VIDEO_FRAME_BOT_MID.png", (2, 81))(lambda img: bottom(img, False, False))
image("Background_Sub/VIDEO_FRAME_BOT_RIGHT.png", (11, 81))(lambda img: bottom(img, False, True))


@image("Background_Sub/ICON_BK_TOP.png", (135, 10))
def _panel_top(img):
    img.fill(rrect(0, 0, img.w, 20, 8), PANEL)
    img.fill(outline(rrect(0.5, 0.5, img.w - 0.5, 20, 7.5), 1.0), PANEL_EDGE)


@image("Background_Sub/ICON_BK_MID.png", (135, 1))
def _panel_mid(img):
    img.fill_all(PANEL)
    img.fill(rrect(0, 0, 1, 1), PANEL_EDGE)
    img.fill(rrect(img.w - 1, 0, img.w, 1), PANEL_EDGE)


@image("Background_Sub/ICON_BK_BOT.png", (135, 10))
def _panel_bottom(img):
    img.fill(rrect(0, -10, img.w, img.h, 8), PANEL)
    img.fill(outline(rrect(0.5, -10, img.w - 0.5, img.h - 0.5, 7.5), 1.0), PANEL_EDGE)


# ----------------------------------------------------------------------------
# On-screen display: white symbols on a semi-opaque dark plate, legible over any picture

OSD_PLATE = rgb("#141517", 0.8)
OSD_RIM = rgb("#ffffff", 0.22)
WHITE = rgb("#ffffff")


def osd_plate(img, x0=0, x1=None, round_left=True, round_right=True, rim=OSD_RIM):
    x1 = img.w if x1 is None else x1
    r = 7
    shape = rrect(x0 - (0 if round_left else r + 1), 0, x1 + (0 if round_right else r + 1), img.h, r)
    img.fill(intersect(shape, rrect(0, 0, img.w, img.h)), OSD_PLATE)
    edge = outline(rrect(x0 + 0.5 - (0 if round_left else r + 2), 0.5,
                         x1 - 0.5 + (0 if round_right else r + 2), img.h - 0.5, r - 0.5), 1.0)
    img.fill(intersect(edge, rrect(0, 0, img.w, img.h)), rim)


def osd_symbol(glyph, size=23):
    def draw(img):
        osd_plate(img)
        if img.w > 40:
            img.fill(rrect(37, 7, 38, img.h - 7), rgb("#ffffff", 0.25))
        pen = Pen(18, img.h / 2.0, size)
        glyph(pen)
        paint_layers(img, pen, WHITE, rgb("#141517"))
    return draw


for kind in ("CIRCLE", "RECTANGLE", "LEFT", "TOP"):
    image("OSD/OSD_MASK_%s.png" % kind, (34, 34))(osd_symbol(g_mask(kind), 24))
for kind in ("COLOR", "BW", "NEGATIVE", "MOSAIC"):
    image("OSD/OSD_COLOR_%s.png" % kind, (109, 34))(osd_symbol(g_effect(kind), 24))
image("OSD/OSD_ZOOM_IN.png", (68, 34))(osd_symbol(g_zoom("+")))
image("OSD/OSD_ZOOM_OUT.png", (68, 34))(osd_symbol(g_zoom("-")))
image("OSD/OSD_ROTATE.png", (68, 34))(osd_symbol(g_rotate(True)))
image("OSD/OSD_MIRROR.png", (34, 34))(osd_symbol(g_mirror(False)))
image("OSD/OSD_FLIP.png", (34, 34))(osd_symbol(g_mirror(True)))
image("OSD/OSD_AUTOFOCUS.png", (34, 34))(osd_symbol(g_autofocus, 25))
image("OSD/OSD_FREEZE.png", (34, 34))(osd_symbol(g_freeze))
image("OSD/OSD_SNAPSHOT.png", (34, 34))(osd_symbol(g_capture))


@image("OSD/OSD_TIME.png", (109, 34))
def _osd_time(img):
    osd_plate(img, rim=rgb("#e5412f", 0.85))


@image("OSD/OSD_BRIGHTNESS_BK_MIN.png", (43, 34))
def _osd_brightness_min(img):
    osd_plate(img, round_right=False)
    pen = Pen(21, 17, 22)
    sun(pen, 0, 0, 3.6, 6, 8, 1.6, hollow=True)
    paint_layers(img, pen, rgb("#ffffff", 0.7), OSD_PLATE)


@image("OSD/OSD_BRIGHTNESS_BK_MAX.png", (43, 34))
def _osd_brightness_max(img):
    osd_plate(img, round_left=False)
    pen = Pen(21, 17, 26)
    sun(pen, 0, 0, 4.2, 6.4, 9.6, 1.9)
    paint_layers(img, pen, WHITE, OSD_PLATE)


@image("OSD/OSD_BRIGHTNESS_BK_SHORT.png", (13, 34))
def _osd_brightness_short(img):
    osd_plate(img, round_left=False, round_right=False)
    img.fill(rrect(6, 14, 7, 21), rgb("#ffffff", 0.6))


@image("OSD/OSD_BRIGHTNESS_BK_LONG.png", (12, 34))
def _osd_brightness_long(img):
    osd_plate(img, round_left=False, round_right=False)
    img.fill(rrect(5, 11, 7, 23), rgb("#ffffff", 0.8))


image("OSD/OSD_BRIGHTNESS_BAR.png", (3, 9))(lambda img: img.fill_all(YELLOW_MARK))
image("OSD/OSD_BRIGHTNESS_BAR_CENTER.png", (4, 14))(lambda img: img.fill_all(YELLOW_MARK))


# ----------------------------------------------------------------------------
# The start picture


@image("Background/MAIN_WINDOWS.png", (800, 600))
def _start_picture(img):
    top, bottom = rgb("#34373c"), rgb("#16171a")
    glow = rgb("#2f7fd0")

    def background(x, y):
        base = mix(top, bottom, y / 600.0)
        d = math.hypot((x - 400) / 420.0, (y - 250) / 300.0)
        return mix(base, glow, max(0.0, 0.22 * (1.0 - d)))
    img.fill_all(background)
    pen = Pen(400, 225, 230)
    camera(pen)
    pen.add(pen.ring(0, 2, 4.1, 0.5), rgb("#9ccaf5"))
    pen.add(pen.circle(-1.3, 0.6, 1.0), rgb("#ffffff", 0.8))
    paint_layers(img, pen, rgb("#e9ebee"), rgb("#2f7fd0"))
    img.fill(text_shape("Diduvade Revuza", 400, 448, 46, 7.5), rgb("#f3f4f6"))
    img.fill(rrect(300, 478, 500, 481, 1.5), glow)


# ----------------------------------------------------------------------------


def table():
    rows = []
    for name, (size, _) in BUTTONS.items():
        for state in ("Normal", "Click", "Over"):
            rows.append((":/icons/%s/%s.png" % (state, name), size))
    for path, (size, _) in IMAGES.items():
        rows.append((":/icons/" + path, size))
    return sorted(rows)


SCALES = (1, 2)


def scaled_name(path, scale):
    return path if scale == 1 else path[:-len(".png")] + "@%dx.png" % scale


def jobs():
    for name, (size, draw) in sorted(BUTTONS.items()):
        for state in ("Normal", "Click", "Over"):
            yield os.path.join(state, name + ".png"), size, lambda img, d=draw, s=state: d(img, s)
    for path, (size, draw) in sorted(IMAGES.items()):
        yield path, size, draw


def render(index):
    path, (w, h), draw = list(jobs())[index // len(SCALES)]
    scale = SCALES[index % len(SCALES)]
    img = Image(w, h, scale)
    draw(img)
    img.save(os.path.join(ICONS, scaled_name(path, scale)))


def main():
    if "--list" in sys.argv:
        for path, (w, h) in table():
            print(path, w, h)
        return
    for folder_name in os.listdir(ICONS) if os.path.isdir(ICONS) else []:
        for f in os.listdir(os.path.join(ICONS, folder_name)):
            if f.endswith(".png"):
                os.remove(os.path.join(ICONS, folder_name, f))
    count = len(list(jobs())) * len(SCALES)
    with multiprocessing.Pool(min(4, os.cpu_count() or 1)) as pool:
        pool.map(render, range(count), chunksize=1)


if __name__ == "__main__":
    main()
