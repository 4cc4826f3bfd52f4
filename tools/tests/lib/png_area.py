#!/usr/bin/env python3
"""Counts the pixels of areas of a screenshot (an 8-bit RGB or RGBA PNG) that a reader sees as
text or marks: those near a colour, or those brighter than a level on all three channels.

Usage: png_area.py <file.png> <query>...
A query is one argument, "<x>,<y>,<w>,<h> [columns|halves] near <RRGGBB> [tolerance]" or
"<x>,<y>,<w>,<h> [columns|halves] bright <level>"; one line is printed per query: the count; with
"columns" also the first and last column of the area holding such a pixel ("- -" when none does);
with "halves" instead the counts in the left and the right half of the columns those pixels span
(a glyph's balance: an arrow leans towards its base). The file is read once, down to the lowest
row a query needs.
"""

import struct
import sys
import zlib


def read_png(path, last_row):
    data = open(path, 'rb').read()
    if data[:8] != b'\x89PNG\r\n\x1a\n':
        raise SystemExit('%s: not a PNG' % path)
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
    if depth != 8 or colour not in (2, 6):
        raise SystemExit('%s: unexpected PNG format %d/%d' % (path, depth, colour))
    channels = 4 if colour == 6 else 3
    raw, stride, rows, prev = zlib.decompress(idat), width * channels, [], bytearray(width * channels)
    for y in range(min(height, last_row + 1)):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = prev[i]
            c = prev[i - channels] if i >= channels else 0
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


def answer(rows, width, query):
    words = query.split()
    x, y, w, h = (int(v) for v in words[0].split(','))
    args = words[1:]
    mode = args[0] if args[0] in ('columns', 'halves') else ''
    if mode:
        args = args[1:]
    if args[0] == 'near':
        wanted = tuple(int(args[1][i:i + 2], 16) for i in (0, 2, 4))
        tolerance = int(args[2]) if len(args) > 2 else 24
        test = lambda p: all(abs(p[i] - wanted[i]) <= tolerance for i in range(3))
    elif args[0] == 'bright':
        level = int(args[1])
        test = lambda p: min(p) >= level
    else:
        raise SystemExit(__doc__)
    found = [(column, row) for row in range(max(0, y), min(len(rows), y + h))
             for column in range(max(0, x), min(width, x + w)) if test(rows[row][column])]
    first = min((c for c, _ in found), default=None)
    last = max((c for c, _ in found), default=None)
    if mode == 'columns':
        return '%d %s %s' % (len(found), '-' if first is None else first, '-' if last is None else last)
    if mode == 'halves':
        middle = (first + last) / 2.0 if found else 0.0
        return '%d %d' % (sum(1 for c, _ in found if c < middle), sum(1 for c, _ in found if c > middle))
    return str(len(found))


def main(argv):
    if len(argv) < 3:
        raise SystemExit(__doc__)
    queries = argv[2:]
    lowest = max(int(q.split()[0].split(',')[1]) + int(q.split()[0].split(',')[3]) for q in queries)
    width, _, rows = read_png(argv[1], lowest)
    for query in queries:
        print(answer(rows, width, query))


if __name__ == '__main__':
    main(sys.argv)
