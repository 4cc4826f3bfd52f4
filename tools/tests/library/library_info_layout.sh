#!/usr/bin/env bash
# The library page's info panel keeps its parts apart, end to end, over the 14 factory presets:
# - 13 presets selected together (a click on the first row, Shift and a click on the 13th) show
#   every characteristic of the selection as chips (18 of them, more rows than the chips' box
#   holds): the box scrolls them, and no chip lies over the Styles label or the gap above it
#   (840, 508, 324, 33 holds no pixel of a chip's face, E8A33D, as it did when they overlapped);
# - at 75 %, with the Library the first thing opened in a new editor (its lists were filled before
#   the editor took its size), the chips of the Types filter row (y 140; their texts in y 134 to
#   147) have the same room on both sides of their texts whatever their length: the longest,
#   "Sound Effects", no more than a pixel more than "Organ" (both wider than a chip's least width),
#   as at 100 %; they were a quarter of their texts too wide (16 pixels a side for "Sound Effects",
#   10 for "Organ").
# Usage: library_info_layout.sh <test host> <bundle> <work folder>
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
. "$(dirname "$0")/../lib/library_seed.sh" "$@"
mkdir -p "$work"
cd "$work"
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
# Window pixels at 100 %: the header's Library button at (644, 20); row k of the list centred at
# y = 387 + 24k, drawn on the selection colour (4A505C) once selected, its separator (393E44) at
# y = 397 + 24k; the settings menu at (567, 20). At 75 % the Library button is at (483, 15) and the
# first row's separator at (375, 298).
"$host" "$bundle" click 644,20 expect-pixel 500,$((397 + 24 * 13))=393E44 \
  click 700,387 expect-pixel 700,387=4A505C \
  hold shift click 700,$((387 + 24 * 12)) release shift expect-pixel 700,$((387 + 24 * 12))=4A505C \
  expect-pixel 700,$((387 + 24 * 6))=4A505C editor selection.png \
  menu-item "Resize Window|75%" click 567,20 expect-window 888x690 close-editor \
  > selection.out 2>&1 || { cat selection.out >&2; fail "the selection failed"; }
over=$(python3 "$(dirname "$0")/../lib/png_area.py" selection.png "840,508,324,33 near E8A33D 8") || fail "selection.png could not be read"
[ "$over" = 0 ] || fail "chips of the selection lie over the Styles label ($over pixels)"
"$host" "$bundle" expect-window 888x690 click 483,15 expect-pixel 375,298=393E44 editor types75.png close-editor \
  > types75.out 2>&1 || { cat types75.out >&2; fail "the library at 75 % failed"; }
# Each chip of the row as "<left>-<right>:<room left of its text>/<room right of it>".
chips=$(python3 - "$(dirname "$0")/../lib" types75.png <<'PY'
import sys
sys.path.insert(0, sys.argv[1])
import png_area
width, _, rows = png_area.read_png(sys.argv[2], 148)
background = tuple(rows[140][70][:3])
spans, start = [], None
for x in range(70, 601):
    off = x < 600 and max(abs(a - b) for a, b in zip(rows[140][x][:3], background)) > 3
    if off and start is None:
        start = x
    elif not off and start is not None:
        spans.append((start, x - 1))
        start = None
out = []
for a, b in spans:
    text = [x for x in range(a, b + 1) if any(min(rows[y][x][:3]) >= 110 for y in range(134, 148))]
    if text:
        out.append('%d-%d:%d/%d' % (a, b, text[0] - a, b - text[-1]))
print(' '.join(out))
PY
) || fail "types75.png could not be read"
read -r -a chip <<< "$chips"
[ "${#chip[@]}" = 7 ] || fail "the Types row at 75 % shows ${#chip[@]} chips, not 7: $chips"
room() { local pads=${1#*:}; echo "${pads%/*} ${pads#*/}"; }
read -r organ_left organ_right <<< "$(room "${chip[4]}")"
read -r longest_left longest_right <<< "$(room "${chip[6]}")"
for side in "$longest_left $organ_left" "$longest_right $organ_right"; do
  read -r long short <<< "$side"
  [ "$long" -le $((short + 1)) ] || fail "at 75 % a longer chip text has more room around it: $chips"
done
echo "library_info_layout: a large selection's chips keep clear of the Styles set;" \
  "at 75 % the filter chips have the same room around their texts: $chips"
