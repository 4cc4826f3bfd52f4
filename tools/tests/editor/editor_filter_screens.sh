#!/bin/bash
# The Steiner and Ladder filters' response screens in the shipped panel beside the simulator, end
# to end: the screenshot shows both curves; the Steiner's mode chosen in the host reaches its
# screen through the layout's converter (a high-pass empties the low columns), the Ladder's
# resonance raises a peak at its cutoff, and a horizontal drag on the Steiner screen raises its
# cutoff in one host gesture (begun on both of its axes' parameters) that the synthesizer hears as
# NRPNs (Steiner Cutoff A is NRPN 24).
# Arguments: test host, product bundle, work folder, simulator, controllers file.
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
e2e_start_with_simulator "$@"
fresh_folder "$work/filter_screens"
# Places at 100 %: the Steiner screen spans x 992 to 1168, y 264 to 332, the Ladder's the same
# columns at y 340 to 408; both run from 20 Hz to 20 kHz over their width and from -80 to +60 dB
# over their height, so 0 dB lies 29 px below their top (y 293 and 369) and 634 Hz (a cutoff at
# half its knob) at x 1080. The curve is the accent colour (E8A33D) over the cell (2D323B).
# Both cutoffs start at 20 kHz: the low-pass curves run flat along their 0 dB rows, filled below.
# A high-pass leaves the low columns empty (the cell's colour under the curve's row). Once
# connected, the plug-in's first ping follows its fetch, and the host's cutoff leaves for the
# synthesizer as NRPN 24 (its number's low byte 0x18) once the processor has taken it.
"$here/../lib/with_simulator.sh" "$simulator" "$controllers" -- "$host" "$bundle" \
  editor filters-open.png \
  expect-pixel 1000,293=E8A33D expect-pixel 1000,369=E8A33D expect-not-pixel 1000,300=2D323B editor filters-both.png \
  set Steiner_Mode=0.6 expect-pixel 1000,300=2D323B expect-not-pixel 1000,293=E8A33D editor filters-steiner-hp.png \
  set Steiner_Mode=0 expect-pixel 1000,293=E8A33D \
  set Ladder_Cutoff=0.5 expect-pixel 1080,355=2D323B \
  set Ladder_Resonance=1 expect-not-pixel 1080,355=2D323B editor filters-ladder-peak.png \
  click 1128,20 sim-log "IN  F0 00 20 6B 07 01 .. 03 19 7F 7F" sim-log "IN  B0 63 7D" process 10 \
  sim-mark set Steiner_Cutoff=0.5 process 10 sim-log "IN  B0 62 18" \
  count-edits sim-mark drag 1000,300 120,0 process 10 process 10 \
  expect-between Steiner_Cutoff=0.62:0.645 expect-edits 2 - 2 sim-log "IN  B0 62 18" \
  editor filters-dragged.png close-editor
