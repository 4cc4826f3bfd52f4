# Sourced by the end-to-end checks that look at text: how readable a screenshot's region is.
# contrast <png> <x> <y> <w> <h>: ten times the contrast ratio (WCAG: (L1 + 0.05) / (L2 + 0.05) of
# the relative luminances) between the lightest and the darkest pixel of the region, an integer.
# Text over its background gives the ratio of the two; a region without text gives 10.
contrast() {
  convert "$1" -alpha off -crop "$4x$5+$2+$3" +repage -depth 8 txt:- | awk '
    function lin(c) { c /= 255; return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ^ 2.4 }
    /^[0-9]+,[0-9]+:/ {
      match($0, /\([0-9. ]+,[0-9. ]+,[0-9. ]+/)
      split(substr($0, RSTART + 1, RLENGTH - 1), c, ",")
      r = c[1] + 0; g = c[2] + 0; b = c[3] + 0
      l = 0.2126 * lin(r) + 0.7152 * lin(g) + 0.0722 * lin(b)
      if (n++ == 0 || l > hi) hi = l
      if (n == 1 || l < lo) lo = l
    }
    END { if (n == 0) print 0; else printf "%d\n", 10 * (hi + 0.05) / (lo + 0.05) }'
}
# readable <png> <what> <x> <y> <w> <h>: fails (through the caller's fail) unless the region's
# text stands out by a ratio of at least 4.5 (WCAG AA for normal text).
readable() {
  local ratio
  ratio=$(contrast "$1" "$3" "$4" "$5" "$6")
  [ "$ratio" -ge 45 ] || fail "$2 is hard to read in $(basename "$1"): contrast $((ratio / 10)).$((ratio % 10)) (4.5 needed)"
}
# pixel <png> <x> <y>: the pixel's colour as RRGGBB.
pixel() {
  convert "$1" -crop "1x1+$2+$3" +repage -depth 8 txt:- | grep -o '#[0-9A-Fa-f]\{6\}' | head -n 1 | tr -d '#' | tr 'a-f' 'A-F'
}
# accent_end <png> <x> <y> <w> <h>: the rightmost column of the region holding a pixel of the
# accent colour (orange, as the filter labels are drawn), 0 without one.
accent_end() {
  convert "$1" -alpha off -crop "$4x$5+$2+$3" +repage -depth 8 txt:- | awk -v left="$2" '
    /^[0-9]+,[0-9]+:/ {
      split($1, p, ",")
      match($0, /\([0-9. ]+,[0-9. ]+,[0-9. ]+/)
      split(substr($0, RSTART + 1, RLENGTH - 1), c, ",")
      if (c[1] > 150 && c[2] > 90 && c[3] < 110 && c[1] > c[3] + 60 && p[1] + left > m) m = p[1] + left
    }
    END { print m + 0 }'
}
