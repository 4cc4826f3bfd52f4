#!/bin/bash
# A knob's fine steps and its reset as a user makes them on the shipped panel: VCO 1 Pulse Width
# starts at its default 50 % (0.5); a 40-pixel drag up over the knob's centre raises it by about
# 0.16; the same drag with Ctrl held moves it in fine steps (120 pixels for about 0.03, where a
# plain drag would go 0.48 further); a double-click gives the default back.
# Arguments: test host, product bundle, work folder.
set -euo pipefail
. "$(dirname "$0")/e2e_start.sh"
e2e_start "$1" "$2" "$3/knob_fine_reset"
# VCO 1 Pulse Width's knob is centred on (219,98) in the shipped layout at 100 %; its value moves in
# steps of 1 % of its 90 % range (0.0111). The panel is painted once the gap between two sections
# at (492,420) shows the panel's colour.
"$host" "$bundle" start-audio editor open.png expect-pixel 492,420=1B1D22 \
  expect-between VCO_1_Pulse_Width=0.499:0.501 \
  drag 219,98 0,-40 expect-between VCO_1_Pulse_Width=0.64:0.67 \
  ctrl-drag 219,98 0,-120 expect-between VCO_1_Pulse_Width=0.665:0.70 editor fine.png \
  double-click 219,98 expect-between VCO_1_Pulse_Width=0.499:0.501 editor reset.png close-editor
echo "editor_knob_fine_reset: Ctrl drags in fine steps and a double-click resets the knob"
