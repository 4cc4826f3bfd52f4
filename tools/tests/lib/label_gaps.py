#!/usr/bin/env python3
"""Whether the panel's knob and list labels read as separate words on a screenshot.

  label_gaps.py <layout.xml> <screenshot.png> <scale> <least gap>

The layout's components of the predefined style "Label" (at their place in the layout, scaled)
are found on the screenshot; in each row, two labels side by side must have at least <least gap>
pixel columns free of text (a pixel brighter than 120 on every channel) between their texts: the
gap between two words of one label is narrower. One line is printed per pair that is closer, and
the exit status is 1 when there is one. Labels under a component placed by an expression (a
repeated one) or hidden are left out.
"""

import sys
import xml.etree.ElementTree as ET

import png_area


def labels_of(layout):
    found = []

    def walk(node, ox, oy):
        for child in node:
            if child.get('hide') == '1':
                continue
            try:
                x, y = float(child.get('x', '0')), float(child.get('y', '0'))
            except ValueError:
                continue
            if child.get('predefined-style') == 'Label':
                found.append((oy + y, ox + x, float(child.get('w', '58')), float(child.get('h', '14')), child.get('text', '')))
            else:
                walk(child, ox + x, oy + y)

    walk(ET.parse(layout).getroot(), 0.0, 0.0)
    return sorted(found)


def text_columns(rows, width, x, y, w, h):
    columns = [c for c in range(max(0, int(x)), min(width, int(x + w)))
               if any(min(rows[r][c]) >= 120 for r in range(max(0, int(y)), min(len(rows), int(y + h))))]
    return (columns[0], columns[-1]) if columns else None


def main():
    if len(sys.argv) != 5:
        raise SystemExit(__doc__)
    layout, picture, scale, least = sys.argv[1], sys.argv[2], float(sys.argv[3]), int(sys.argv[4])
    labels = labels_of(layout)
    width, _, rows = png_area.read_png(picture, int(max(l[0] + l[3] for l in labels) * scale) + 1)
    close = 0
    previous = None
    for y, x, w, h, text in labels:
        extent = text_columns(rows, width, x * scale, y * scale, w * scale, h * scale)
        if previous is not None and previous[0] == y and x - previous[1] <= w + 1 and extent and previous[2]:
            gap = extent[0] - previous[2][1] - 1
            if gap < least:
                print('%r and %r (y %g): %d px apart' % (previous[3], text, y, gap))
                close += 1
        previous = (y, x, extent, text)
    sys.exit(1 if close else 0)


if __name__ == '__main__':
    main()
