#!/bin/bash
# A knob's fine steps and its reset as a user makes them on the shipped panel: VCO 1 Pulse Width
# starts at its default 50 % (0.5); a 40-pixel drag up over the knob's centre raises it by about
# 0.16; the same drag with Ctrl held moves it in fine steps (120 pixels for about 0.03, where a
# plain drag would go 0.48 further); a double-click gives the default back. Then the B layer at
# Morph 1 (VCO 1 Pulse Width then follows B): a right-button drag up over the outer ring raises B,
# a right-button double-click over the ring's right half gives B its default back and leaves A
# as it was; the saved state holds both.
# Arguments: test host, product bundle, work folder.
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
e2e_start "$1" "$2" "$3/knob_fine_reset"
# VCO 1 Pulse Width's knob is centred on (219,98) in the shipped layout at 100 %; its value moves in
# steps of 1 % of its 90 % range (0.0111). The panel is painted once the gap between two sections
# at (492,420) shows the panel's colour. The outer ring lies 15 to 22 px out of the centre: (237,98)
# is on its right half.
"$host" "$bundle" start-audio editor open.png expect-pixel 492,420=1B1D22 \
  expect-between VCO_1_Pulse_Width=0.499:0.501 \
  drag 219,98 0,-40 expect-between VCO_1_Pulse_Width=0.64:0.67 \
  ctrl-drag 219,98 0,-120 expect-between VCO_1_Pulse_Width=0.665:0.70 editor fine.png \
  double-click 219,98 expect-between VCO_1_Pulse_Width=0.499:0.501 editor reset.png \
  set Morph=1 right-drag 237,98 0,-60 expect-between VCO_1_Pulse_Width=0.6:1 save dragged.bin editor layer-b.png \
  right-double-click 237,98 expect-between VCO_1_Pulse_Width=0.499:0.501 save layer-reset.bin editor layer-reset.png \
  close-editor
here=$(cd "$(dirname "$0")" && pwd)
layer() { python3 "$here/../lib/readback.py" state "$1" "$2" | awk '{ print $2 }'; }
within() { awk -v v="$1" -v lo="$2" -v hi="$3" 'BEGIN { exit !(v >= lo && v <= hi) }'; }
b=$(layer dragged.bin Vco1_Pw_B)
within "$b" 0.6 1 || fail "after the right-button drag the saved B layer is $b, not raised"
b=$(layer layer-reset.bin Vco1_Pw_B)
a=$(layer layer-reset.bin Vco1_Pw_A)
within "$b" 0.499 0.501 || fail "after the right-button double-click the saved B layer is $b, not its default 0.5"
within "$a" 0.499 0.501 || fail "the B layer's reset moved layer A to $a"
echo "editor_knob_fine_reset: Ctrl drags in fine steps, a double-click resets the knob, a right-button one its B layer"
