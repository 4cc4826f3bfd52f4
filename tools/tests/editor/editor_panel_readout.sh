#!/bin/bash
# What a user reads on the shipped panel, end to end beside the simulator, from the screenshots'
# pixels:
#   - the header: an inactive instance's status shows whole on two lines beside Connect, the title
#     keeps clear of the first toolbar button, previous and next carry arrows (each glyph leans
#     towards its base: left-pointing for previous, right-pointing for next);
#   - the envelopes at the Init preset: Env 2's attack and decay points lie apart and each is
#     grabbed by a drag of its own (one host gesture each);
#   - a knob shows its name and value with the unit in the readout while hovered, and the readout
#     follows the value while the knob is dragged;
#   - a matrix cell names its source and destination in the readout; once connected, its amount
#     box shows the amount (layer A's at Morph 0, B's at Morph 1: the box reads differently);
#   - both FILTER RESPONSE screens carry their filter's name and their frequency and level marks;
#   - a capture of the synthesizer's screen shows "Screenshot successfull" in the morph section,
#     and the log line names the written file, which exists.
# Arguments: test host, product bundle, work folder, simulator, controllers file.
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
e2e_start_with_simulator "$@"
work="$work/panel_readout"
area="python3 $here/../lib/png_area.py"
rm -rf "$work"
mkdir -p "$work/home"
cd "$work"

logging_copy "$bundle" "gui notice" "internal notice"

# Places in the shipped layout at 100 %:
# - header: the title's letters (accent E8A33D) end before x 227, the previous button starts at
#   236; previous and next are 26 px buttons at x 236 and 266, their glyphs inside (238..260 and
#   268..290, y 9..31); the status fills x 852 to 1078, its second line y 28 to 35;
# - Env 2's editor at (173, 262): at Init its attack point is centred on (181, 273), its decay
#   point (the sustain level at 100 %) on (199, 273);
# - VCO 1 Pulse Width's knob centred on (219, 98); the readout line at (16, 818), 252 x 18;
# - the matrix cell of source C and destination 2.4 centred on (591, 700); slot 0's amount box
#   opens on its right (605, 688, 192 x 24), its amount's text at x 655 to 697;
# - the filter screens (992, 264) and (992, 340), 176 x 68: each name at their top left, the
#   1 kHz mark 88 px in, the 0 dB mark at the right end above the 0 dB row;
# - the capture's status in the morph section at (16, 880), 252 x 18.
# Text is drawn in E6E8EC: a pixel brighter than 150 on every channel belongs to a text or mark.
# The pictures are read once the window shows the painted panel: the gap between two sections at
# (492, 420) in the panel's colour and the Steiner curve at (1000, 293); a hover's or a drag's
# once the readout line has changed, the capture's once its status has.
HOME="$work/home" "$here/../lib/with_simulator.sh" "$simulator" "$controllers" -- "$host" "$copy" \
  editor open.png expect-pixel 492,420=1B1D22 expect-pixel 1000,293=E8A33D expect-text 852,28,226,7 40 editor header.png \
  count-edits drag 199,273 20,0 process 4 expect-between Env_2_Decay=0.5:1 expect-between Env_2_Attack=0:0.01 \
  expect-edits 1 - 1 \
  drag 181,273 20,0 process 4 expect-between Env_2_Attack=0.3:1 expect-edits 1 - 1 \
  mark-screen pointer-move 219,98 expect-changed 16,818,252,18 editor knob-hover.png \
  pointer-down 219,98 mark-screen pointer-move 219,70 expect-changed 16,818,252,18 editor knob-drag.png pointer-up 219,70 sync \
  expect-different knob-hover.png knob-drag.png 16,818,252,18 \
  mark-screen pointer-move 591,700 expect-changed 16,818,252,18 editor cell-hover.png \
  expect-different knob-hover.png cell-hover.png 16,818,252,18 \
  click 1128,20 sim-log "IN  F0 00 20 6B 07 01 .. 03 19 7F 7F" sim-log "IN  B0 63 7D" process 10 \
  set Morph=0 process 4 process 4 sim "poke 86 9830" sim "poke 1110 6553" \
  click 591,700 process 10 process 10 sim-log "OUT B0 63 7D" process 10 \
  expect-between Matrix_Amount_1=0.59:0.61 expect-text 655,692,42,16 15 editor amount-a.png \
  mark-screen set Morph=1 process 10 process 10 expect-between Matrix_Amount_1=0.39:0.41 \
  expect-changed 655,692,42,16 editor amount-b.png \
  expect-different amount-a.png amount-b.png 655,692,42,16 \
  mark-screen sim "fault screen-ms 1000" sim "screen" sim-log "SCREEN sent 8192 values" \
  expect-changed 16,880,252,18 expect-text 16,880,252,18 60 editor captured.png \
  close-editor

# Each screenshot is read once: one line per area asked.
answers() { local file=$1; shift; mapfile -t got < <($area "$file" "$@"); }
answers header.png "852,28,226,7 bright 150" "0,4,236,32 columns near E8A33D 40" "238,9,22,22 halves bright 150" \
  "268,9,22,22 halves bright 150" "996,266,90,11 bright 150" "996,342,90,11 bright 150" "1080,317,24,11 bright 150" \
  "1080,393,24,11 bright 150" "1134,282,30,11 bright 150" "1134,358,30,11 bright 150"
# The header.
[ "${got[0]}" -ge 40 ] || fail "the status has no second line: its text is cut"
read -r _ _ last <<< "${got[1]}"
[ "$last" != "-" ] && [ "$last" -lt 227 ] || fail "the title reaches x $last, against the previous button at 236"
read -r left right <<< "${got[2]}"
[ "$left" -gt 0 ] && [ "$right" -ge $((2 * left)) ] || fail "previous shows no left arrow ($left / $right)"
read -r left right <<< "${got[3]}"
[ "$right" -gt 0 ] && [ "$left" -ge $((2 * right)) ] || fail "next shows no right arrow ($left / $right)"
# The filter screens' names and marks.
for i in 4 5 6 7 8 9; do
  [ "${got[$i]}" -ge 10 ] || fail "a name or mark of a filter screen is missing (area $((i - 3)) of 6)"
done
# The readout and the amount box.
answers header.png "16,818,252,18 bright 150"
[ "${got[0]}" -eq 0 ] || fail "the readout shows something before any hover"
answers knob-hover.png "16,818,252,18 bright 150"
[ "${got[0]}" -ge 60 ] || fail "a hovered knob shows no value"
answers cell-hover.png "16,818,252,18 bright 150"
[ "${got[0]}" -ge 60 ] || fail "a hovered matrix cell names nothing"
answers amount-a.png "655,692,42,16 bright 150"
[ "${got[0]}" -ge 15 ] || fail "the amount box shows no amount"
# The capture.
answers captured.png "16,880,252,18 bright 150"
[ "${got[0]}" -ge 60 ] || fail "the capture's status cannot be read"
written=$(sed -n 's/.*Hardware screenshot written at file location : //p' plugin.log | tail -n 1)
[ -n "$written" ] || fail "no log line for the written capture"
[ -s "$written" ] || fail "the log line names $written, which is no file"
case "$written" in "$work/home/"*) ;; *) fail "the capture went to $written, outside the user's folders" ;; esac
echo "editor_panel_readout: header, envelopes, readout, matrix, filter screens and capture read as shown"
