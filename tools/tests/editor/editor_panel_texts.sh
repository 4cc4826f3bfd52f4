#!/bin/bash
# Texts a user reads on the shipped panel, from the screenshots' pixels:
#   - the firmware popup (the settings menu's "Firmware Update") names its two versions' lines
#     "Synthesizer firmware" and "Latest firmware" readably (contrast 4.5 at least against it);
#   - the MIDI page's list draws each row's CC number under the "CC" header, centred as it is;
#   - the knob and list labels side by side read as separate words, at 100 % and at 75 %;
#   - a list whose two layers differ keeps its text clear of the A/B disc at its right end, laid
#     out on two lines at the list's own size where one would not hold it (not squeezed).
# Arguments: test host, product bundle, work folder.
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
host="$1"
bundle="$2"
work="$3/panel_texts"
here=$(cd "$(dirname "$0")" && pwd)
fresh_folder "$work"
. "$here/../lib/contrast.sh"
# Places in the shipped layout at 100 %: the settings button at (567,20), whose menu the host
# answers with "Firmware Update"; the popup at (372,360), its background (262A31) at (492,395); its
# labels at (388,400) and (388,420), 150 x 18. The header's MIDI button at (816,20) shows the MIDI
# page, whose list's "CC" column lies between x 390 and 510: its header on the row from y 658, the
# first assignment (the shipped configuration's CC 1) on the row from y 688, 18 px each; the page
# shows before its list has filled, which the picture waits for.
"$host" "$bundle" editor open.png expect-pixel 492,420=1B1D22 \
  menu-item "Firmware Update" click 567,20 expect-pixel 492,395=262A31 editor firmware.png \
  click 100,860 expect-pixel 492,395=1B1D22 click 816,20 expect-not-pixel 456,697=1B1D22 \
  expect-text 390,658,120,18 5 expect-text 390,688,120,18 5 editor midi.png close-editor
readable firmware.png '"Synthesizer firmware"' 388 400 150 18
readable firmware.png '"Latest firmware"' 388 420 150 18
mapfile -t got < <(python3 "$here/../lib/png_area.py" midi.png "390,658,120,18 columns bright 150" "390,688,120,18 columns bright 150")
read -r header hl hr <<< "${got[0]}"
read -r row rl rr <<< "${got[1]}"
[ "$header" -gt 0 ] && [ "$row" -gt 0 ] || fail "the MIDI list shows no CC header or number"
off=$(( (rl + rr) - (hl + hr) ))
[ "${off#-}" -le 6 ] || fail "the CC number (x $rl..$rr) is not under its header (x $hl..$hr)"

# LFO 1 Sync's list at (622,276), 54 x 20: its menu's "Edit A" sets layer A alone to "Tempo Sync"
# (B stays "Free"), and the disc shows at (660,280), 12 px, A's colour (3DA3E8) in its upper left;
# the text keeps out of the 4 px before it. At 75 % the morph pad's point (E8A33D) is at (68,587);
# there LFO 1 Sync's text, left of its disc, lies in (466,206,26,17), and LFO 2 Sync's "Free" (one
# line, no disc) in (641,206,40,17): "Tempo Sync" takes two lines of the same size, at least twice
# as many rows of text as "Free" (squeezed onto one line it took as many), broken between its words.
# Edit B then sets Routing (1110,464) to "Serial", LFO 1 Pol. (680,276) to "Unipolar" and Steiner
# Mode (936,88) to "High Pass": each shows its disc, and A's text beside it ("Parallel", "Bipolar",
# "Low Pass") keeps its margin from the box's left edge as the disc keeps it from the right (4 px
# at 100 %, 3 px at 75 %, where the boxes lie at x 832, 510 and 702); a word filling the room from
# the edge itself touched it.
layout="$bundle/Contents/Resources/Quartonyx Connect_gui.xml"
"$host" "$bundle" editor labels-open.png click-if-pixel 600,420=262A31/1B1D22 636,502 expect-pixel 492,420=1B1D22 \
  editor labels.png menu-item "Edit A|Tempo Sync" click 649,286 expect-pixel 663,283=3DA3E8 \
  menu-item "Edit B|Serial" click 1120,474 expect-pixel 1151,471=3DA3E8 \
  menu-item "Edit B|Unipolar" click 690,286 expect-pixel 721,283=3DA3E8 \
  menu-item "Edit B|High Pass" click 946,98 expect-pixel 977,95=3DA3E8 editor sync.png \
  menu-item "Resize Window|75%" click 567,20 expect-window 888x690 expect-pixel 68,587=E8A33D editor labels-75.png \
  close-editor
python3 "$here/../lib/label_gaps.py" "$layout" labels.png 1 5 || fail "labels run into each other at 100 %"
python3 "$here/../lib/label_gaps.py" "$layout" labels-75.png 0.75 5 || fail "labels run into each other at 75 %"
mapfile -t got < <(python3 "$here/../lib/png_area.py" sync.png "622,276,34,20 bright 150" "656,276,4,20 bright 150")
[ "${got[0]}" -gt 0 ] || fail "LFO 1 Sync's list shows no text"
[ "${got[1]}" -eq 0 ] || fail "LFO 1 Sync's text runs under its A/B disc (${got[1]} text pixels just before it)"
# Rows and columns of text count the pixels of at least 90 on all channels (the two small lines'
# strokes are partly anti-aliased). The lines break between the words: the upper line ("Tempo",
# rows 206 to 213) is wider than the lower ("Sync", rows 214 to 222); broken inside the word
# ("Temp" / "o Sync") the lower one was the wider.
read -r sync_rows free_rows upper lower < <(python3 - "$here/../lib" labels-75.png <<'PY'
import sys
sys.path.insert(0, sys.argv[1])
import png_area
_, _, rows = png_area.read_png(sys.argv[2], 224)
def lit(r, c):
    return min(rows[r][c][:3]) >= 90
def text_rows(x, y, w, h):
    return sum(1 for r in range(y, y + h) if any(lit(r, c) for c in range(x, x + w)))
def text_width(x, y, w, h):
    cols = [c for c in range(x, x + w) if any(lit(r, c) for r in range(y, y + h))]
    return cols[-1] - cols[0] + 1 if cols else 0
print(text_rows(466, 206, 26, 17), text_rows(641, 206, 40, 17), text_width(466, 206, 26, 8), text_width(466, 214, 26, 9))
PY
)
[ "$free_rows" -gt 0 ] || fail "LFO 2 Sync's list shows no text at 75 %"
[ "$sync_rows" -ge $((2 * free_rows)) ] || fail "LFO 1 Sync's text beside its disc is not laid out on two lines at 75 % ($sync_rows rows of text, \"Free\" $free_rows)"
[ "$upper" -gt "$lower" ] || fail "LFO 1 Sync's text breaks inside a word at 75 % (upper line $upper px wide, lower $lower)"
for box in "sync.png 1110 464 38 20 3" "sync.png 680 276 38 20 3" "sync.png 936 88 38 20 3" \
  "labels-75.png 833 348 28 15 2" "labels-75.png 510 207 28 15 2" "labels-75.png 702 66 28 15 2"; do
  read -r shot bx by bw bh margin <<< "$box"
  read -r count left _ < <(python3 "$here/../lib/png_area.py" "$shot" "$bx,$by,$bw,$bh columns bright 150")
  [ "$count" -gt 0 ] || fail "$shot: the list at ($bx,$by) shows no text beside its disc"
  [ "$left" -ge $((bx + margin)) ] || fail "$shot: the text of the list at ($bx,$by) starts at x $left, without its left margin"
done
echo "editor_panel_texts: the firmware popup's labels read, the CC numbers sit under their header, labels and lists read apart"
