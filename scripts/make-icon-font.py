#!/usr/bin/env python3
"""Writes the product's icon font (resources/fonts/Korvane.ttf): a small TrueType font of
geometric icons in the Private Use Area, drawn from polygons, with no third-party tool.

Usage: python3 scripts/make-icon-font.py [output path]
"""

import math
import struct
import sys
from pathlib import Path

UNITS = 1000
ASCENT = 800
DESCENT = 200
ADVANCE = 1000


def rect(x0, y0, x1, y1):
    # TrueType outer contours run clockwise (y grows upwards).
    return [(x0, y0), (x0, y1), (x1, y1), (x1, y0)]


def polygon(points):
    """Makes an outer contour clockwise."""
    area = sum(x0 * y1 - x1 * y0 for (x0, y0), (x1, y1) in zip(points, points[1:] + points[:1]))
    return list(reversed(points)) if area > 0 else points


def regular(cx, cy, r, n, start=90.0):
    return polygon([(round(cx + r * math.cos(math.radians(start + i * 360.0 / n))),
                     round(cy + r * math.sin(math.radians(start + i * 360.0 / n)))) for i in range(n)])


def bar(x0, y0, x1, y1, width):
    """A thick line from (x0, y0) to (x1, y1)."""
    dx, dy = x1 - x0, y1 - y0
    length = math.hypot(dx, dy)
    nx, ny = -dy / length * width / 2, dx / length * width / 2
    return polygon([(round(x0 + nx), round(y0 + ny)), (round(x1 + nx), round(y1 + ny)),
                    (round(x1 - nx), round(y1 - ny)), (round(x0 - nx), round(y0 - ny))])


def hole(points):
    """Makes an inner contour (a hole) counter-clockwise."""
    return list(reversed(polygon(points)))


def ring(x0, y0, x1, y1, t):
    """A rectangular frame of thickness t."""
    return [rect(x0, y0, x1, y1), hole([(x0 + t, y0 + t), (x0 + t, y1 - t), (x1 - t, y1 - t), (x1 - t, y0 + t)])]


def disc_ring(cx, cy, r, t, n=32):
    return [regular(cx, cy, r, n), list(reversed(regular(cx, cy, r - t, n)))]


def star(cx, cy, outer, inner, n=5):
    return polygon([(round(cx + (outer if i % 2 == 0 else inner) * math.cos(math.radians(90 + i * 180.0 / n))),
                     round(cy + (outer if i % 2 == 0 else inner) * math.sin(math.radians(90 + i * 180.0 / n))))
                    for i in range(2 * n)])


def tray(x0, y0, x1, y1, t):
    """An open box: a floor and two walls."""
    return [polygon([(x0, y0), (x0, y1), (x0 + t, y1), (x0 + t, y0 + t), (x1 - t, y0 + t), (x1 - t, y1), (x1, y1),
                     (x1, y0)])]


def heart_points(cx, cy, scale, n=64):
    """The classic heart curve, point up at the bottom."""
    return [(round(cx + scale * 16 * math.sin(t) ** 3),
             round(cy + scale * (13 * math.cos(t) - 5 * math.cos(2 * t) - 2 * math.cos(3 * t) - math.cos(4 * t))))
            for t in (2 * math.pi * i / n for i in range(n))]


def heart(cx, cy, scale):
    return [polygon(heart_points(cx, cy, scale))]


def heart_outline(cx, cy, scale, t):
    """A heart ring of thickness about t."""
    inner = (scale * 16 - t) / 16
    return [polygon(heart_points(cx, cy, scale)), hole(heart_points(cx, cy + t * 0.3, inner))]


# Code point -> (name, contours).
ICONS = {
    0xE000: ("play", [polygon([(200, 0), (200, 700), (800, 350)])]),
    0xE001: ("stop", [rect(200, 50, 800, 650)]),
    0xE002: ("pause", [rect(200, 50, 420, 650), rect(580, 50, 800, 650)]),
    0xE003: ("plus", [polygon([(420, 50), (420, 270), (200, 270), (200, 430), (420, 430), (420, 650),
                               (580, 650), (580, 430), (800, 430), (800, 270), (580, 270), (580, 50)])]),
    0xE004: ("minus", [rect(200, 270, 800, 430)]),
    0xE005: ("close", [bar(220, 70, 780, 630, 140), bar(220, 630, 780, 70, 140)]),
    0xE006: ("check", [bar(150, 350, 400, 100, 140), bar(400, 100, 850, 600, 140)]),
    0xE007: ("arrow-left", [polygon([(250, 350), (750, 650), (750, 50)])]),
    0xE008: ("arrow-right", [polygon([(750, 350), (250, 650), (250, 50)])]),
    0xE009: ("arrow-up", [polygon([(500, 650), (800, 150), (200, 150)])]),
    0xE00A: ("arrow-down", [polygon([(500, 50), (800, 550), (200, 550)])]),
    0xE00B: ("menu", [rect(150, 50, 850, 170), rect(150, 290, 850, 410), rect(150, 530, 850, 650)]),
    0xE00C: ("dot", [regular(500, 350, 250, 24)]),
    0xE00D: ("diamond", [polygon([(500, 700), (800, 350), (500, 0), (200, 350)])]),
    # The glyphs the preset library, popups and lists name by code point.
    0xE900: ("factory", [polygon([(100, 0), (100, 420), (300, 560), (300, 420), (500, 560), (500, 420), (700, 560),
                                  (700, 700), (860, 700), (860, 0)])]),
    0xE905: ("delete", [bar(260, 110, 740, 590, 90), bar(260, 590, 740, 110, 90)]),
    0xE908: ("dropdown", [bar(200, 480, 520, 160, 110), bar(480, 160, 800, 480, 110)]),
    0xE90E: ("copy", ring(120, 0, 620, 500, 80) + ring(380, 200, 880, 700, 80)),
    0xE90F: ("link", disc_ring(330, 350, 230, 80) + disc_ring(670, 350, 230, 80)),
    0xE913: ("settings", [star(500, 350, 350, 260, 8), list(reversed(regular(500, 350, 120, 24)))]),
    0xE914: ("paste", ring(180, 0, 820, 620, 80) + [rect(360, 560, 640, 700)]),
    0xE97D: ("star", [star(500, 330, 360, 150, 5)]),
    0xE982: ("circle", disc_ring(500, 350, 330, 90)),
    0xE9F1: ("square", ring(160, 10, 840, 690, 90)),
    0xE9F2: ("triangle", [polygon([(500, 700), (860, 40), (140, 40)]),
                          hole([(500, 520), (700, 130), (300, 130)])]),
    0xE9F5: ("note", [regular(330, 150, 150, 24), rect(420, 150, 500, 700), bar(460, 660, 760, 520, 80)]),
    0xE9FE: ("rename", [bar(200, 100, 720, 620, 130), polygon([(110, 10), (140, 210), (310, 40)])]),
    0xEA0A: ("trash", ring(220, 0, 780, 560, 80) + [rect(140, 600, 860, 680), rect(400, 680, 600, 740)]),
    0xEA12: ("save", ring(140, 0, 860, 700, 80) + [rect(300, 460, 700, 620)]),
    0xEA16: ("hexagon", [regular(500, 350, 360, 6)]),
    0xEA1A: ("export", tray(120, 0, 880, 360, 90) + [bar(500, 140, 500, 560, 100),
                                                       polygon([(500, 740), (700, 520), (300, 520)])]),
    0xEA1B: ("import", tray(120, 0, 880, 360, 90) + [bar(500, 380, 500, 740, 100),
                                                       polygon([(500, 160), (700, 380), (300, 380)])]),
    0xEA1C: ("ok", [bar(130, 360, 400, 90, 130), bar(400, 90, 880, 570, 130)]),
    0xEA46: ("folder-open", [polygon([(80, 0), (80, 620), (380, 620), (440, 540), (800, 540), (800, 380), (240, 380),
                                      (80, 0)]), polygon([(80, 0), (240, 380), (940, 380), (780, 0)])]),
    0xEA48: ("folder", [polygon([(80, 0), (80, 620), (380, 620), (440, 540), (920, 540), (920, 0)])]),
    0xEA4A: ("file", [polygon([(180, 0), (180, 700), (580, 700), (820, 460), (820, 0)]),
                      hole([(260, 80), (260, 620), (540, 620), (540, 420), (740, 420), (740, 80)])]),
    0xEAAC: ("heart-outline", heart_outline(500, 430, 25, 90)),
    0xEAAD: ("heart", heart(500, 430, 25)),
    0xEA82: ("user", [regular(500, 520, 170, 24), polygon([(180, 0), (200, 180), (300, 300), (700, 300), (800, 180),
                                                          (820, 0)])]),
}


def glyph_data(contours):
    points = [p for c in contours for p in c]
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    data = struct.pack(">hhhhh", len(contours), min(xs), min(ys), max(xs), max(ys))
    end = -1
    for contour in contours:
        end += len(contour)
        data += struct.pack(">H", end)
    data += struct.pack(">H", 0)  # no instructions
    data += bytes([0x01] * len(points))  # every point on the curve, coordinates as shorts
    previous = 0
    for x in xs:
        data += struct.pack(">h", x - previous)
        previous = x
    previous = 0
    for y in ys:
        data += struct.pack(">h", y - previous)
        previous = y
    return data + b"\0" * (-len(data) % 4), (min(xs), min(ys), max(xs), max(ys)), len(points), len(contours)


def checksum(data):
    data += b"\0" * (-len(data) % 4)
    return sum(struct.unpack(">%dI" % (len(data) // 4), data)) & 0xFFFFFFFF


def name_table(family):
    records = [(1, "%s" % family), (2, "Regular"), (3, "%s Regular" % family), (4, "%s Regular" % family),
               (5, "Version 1.000"), (6, "%s-Regular" % family)]
    strings = b""
    entries = b""
    for name_id, text in records:
        encoded = text.encode("utf-16-be")
        entries += struct.pack(">HHHHHH", 3, 1, 0x409, name_id, len(encoded), len(strings))
        strings += encoded
    return struct.pack(">HHH", 0, len(records), 6 + 12 * len(records)) + entries + strings


def build(family="Korvane"):
    codes = sorted(ICONS)
    glyphs = [([], None)] + [(ICONS[c][1], c) for c in codes]  # glyph 0: .notdef (empty)
    glyf = b""
    loca = [0]
    bounds = []
    max_points = max_contours = 0
    for contours, _ in glyphs:
        if contours:
            data, box, npoints, ncontours = glyph_data(contours)
            bounds.append(box)
            max_points = max(max_points, npoints)
            max_contours = max(max_contours, ncontours)
            glyf += data
        loca.append(len(glyf))
    xmin = min(b[0] for b in bounds)
    ymin = min(b[1] for b in bounds)
    xmax = max(b[2] for b in bounds)
    ymax = max(b[3] for b in bounds)
    count = len(glyphs)

    tables = {}
    tables["head"] = struct.pack(">IIIIHHQQhhhhHHhhh", 0x00010000, 0x00010000, 0, 0x5F0F3CF5, 0x000B, UNITS, 0, 0,
                                 xmin, ymin, xmax, ymax, 0, 8, 2, 1, 0)
    tables["hhea"] = struct.pack(">IhhhHhhhhhhhhhhhH", 0x00010000, ASCENT, -DESCENT, 0, ADVANCE, 0, 0, xmax,
                                 1, 0, 0, 0, 0, 0, 0, 0, count)
    tables["maxp"] = struct.pack(">IHHHHHHHHHHHHHH", 0x00010000, count, max_points, max_contours, 0, 0, 2, 0, 0, 0,
                                 0, 0, 0, 0, 0)
    # OS/2 version 4; Unicode range bit 60 (Private Use Area).
    tables["OS/2"] = struct.pack(">HhHHHhhhhhhhhhhh10sIIII4sHHHhhhHHIIhhHHH",
                                 4, ADVANCE, 400, 5, 0, 650, 700, 0, 140, 650, 700, 0, 480, 50, 250, 0,
                                 bytes(10), 0, 0x10000000, 0, 0, b"QNX ", 0x0040,
                                 codes[0], codes[-1], ASCENT, -DESCENT, 0, ASCENT, DESCENT, 1, 0, 500, 700, 0, 32, 1)
    tables["hmtx"] = struct.pack(">Hh", ADVANCE, 0) * count
    # cmap: format 4, one segment per code point plus the final 0xFFFF segment.
    segments = [(c, c, i + 1) for i, c in enumerate(codes)] + [(0xFFFF, 0xFFFF, 0)]
    n = len(segments)
    search = 2 ** int(math.log2(n)) * 2
    sub = struct.pack(">HHHHHHH", 4, 0, 0, n * 2, search, int(math.log2(search // 2)), n * 2 - search)
    sub += b"".join(struct.pack(">H", e) for _, e, _ in segments) + struct.pack(">H", 0)
    sub += b"".join(struct.pack(">H", s) for s, _, _ in segments)
    sub += b"".join(struct.pack(">h", ((g - s) + 0x8000) % 0x10000 - 0x8000 if g else 1) for s, _, g in segments)
    sub += b"".join(struct.pack(">H", 0) for _ in segments)
    sub = sub[:2] + struct.pack(">H", len(sub)) + sub[4:]
    tables["cmap"] = struct.pack(">HHHHI", 0, 1, 3, 1, 12) + sub
    tables["loca"] = b"".join(struct.pack(">I", o) for o in loca)
    tables["glyf"] = glyf
    tables["name"] = name_table(family)
    tables["post"] = struct.pack(">IIhhIIIII", 0x00030000, 0, -100, 50, 0, 0, 0, 0, 0)

    tags = sorted(tables)
    header = struct.pack(">IHHHH", 0x00010000, len(tags), 128, 3, len(tags) * 16 - 128)
    offset = 12 + 16 * len(tags)
    directory = b""
    body = b""
    for tag in tags:
        data = tables[tag]
        directory += struct.pack(">4sIII", tag.encode(), checksum(data), offset + len(body), len(data))
        body += data + b"\0" * (-len(data) % 4)
    font = bytearray(header + directory + body)
    head_offset = 12 + 16 * len(tags) + sum(len(tables[t]) + (-len(tables[t]) % 4) for t in tags[:tags.index("head")])
    adjustment = (0xB1B0AFBA - checksum(bytes(font))) & 0xFFFFFFFF
    font[head_offset + 8:head_offset + 12] = struct.pack(">I", adjustment)
    return bytes(font)


if __name__ == "__main__":
    out = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent / "resources/fonts/Korvane.ttf"
    out.parent.mkdir(parents=True, exist_ok=True)
    out.write_bytes(build())
    print(out)
