#!/usr/bin/env python3
"""Counts the pixels of a screenshot's rectangle that are near a colour: how the end-to-end runs
tell that a line of text is shown (its glyphs' pixels) or that a rectangle is empty.

usage: png_region.py <file.png> <x> <y> <width> <height> <RRGGBB> [<tolerance per channel>]
Prints the count. Reads 8-bit RGB and RGBA PNG files (what the test host writes).
"""
import struct
import sys
import zlib


def read_png(path):
    data = open(path, 'rb').read()
    assert data[:8] == b'\x89PNG\r\n\x1a\n', 'not a PNG'
    pos, idat, header = 8, b'', None
    while pos < len(data):
        length, kind = struct.unpack('>I4s', data[pos:pos + 8])
        chunk = data[pos + 8:pos + 8 + length]
        if kind == b'IHDR':
            header = struct.unpack('>IIBBBBB', chunk)
        elif kind == b'IDAT':
            idat += chunk
        pos += 12 + length
    width, height, depth, colour = header[:4]
    assert depth == 8 and colour in (2, 6), 'unexpected PNG format %d/%d' % (depth, colour)
    channels = 4 if colour == 6 else 3
    raw, stride, rows, prev = zlib.decompress(idat), width * channels, [], bytearray(width * channels)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b, c = prev[i], prev[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append([tuple(line[x * channels:x * channels + 3]) for x in range(width)])
        prev = line
    return width, height, rows


def main(argv):
    if len(argv) not in (7, 8):
        raise SystemExit(__doc__)
    path, x, y, w, h, colour = argv[1], int(argv[2]), int(argv[3]), int(argv[4]), int(argv[5]), argv[6]
    tolerance = int(argv[7]) if len(argv) == 8 else 40
    want = tuple(int(colour[i:i + 2], 16) for i in (0, 2, 4))
    width, height, rows = read_png(path)
    count = 0
    for row in rows[max(0, y):min(height, y + h)]:
        for pixel in row[max(0, x):min(width, x + w)]:
            if all(abs(p - q) <= tolerance for p, q in zip(pixel, want)):
                count += 1
    print(count)


if __name__ == '__main__':
    main(sys.argv)
