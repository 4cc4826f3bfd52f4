#!/bin/bash
# The performance section's controls that the synthesizer can receive, end to end: Connect, then a
# drag up on each of Mod Wheel, Aftertouch, Pitch Bend, Pedal 1 and Pedal 2 on the shipped panel;
# the simulator receives each as its standard message on channel 1 (control change 1, channel
# pressure, pitch bend, control change 11, control change 4).
# Arguments: test host, product bundle, work folder, simulator, controllers file.
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
e2e_start_with_simulator "$@"
work="$work/performance_controls"
fresh_folder "$work"
# Places in the shipped layout at 100 %: Connect at (1128,20); in the master section the knobs
# Mod Wheel, Aftertouch, Pitch Bend, Pedal 1 and Pedal 2 are centred on (161,548), (219,548),
# (277,548), (335,548) and (393,548). The start-up exchange ends with the keep-alive's first
# ping (NRPN 16000: the first "B0 63 7D" the synthesizer receives), after which the plug-in plays.
"$here/../lib/with_simulator.sh" "$simulator" "$controllers" -- "$host" "$bundle" \
  editor open.png expect-pixel 492,420=1B1D22 \
  click 1128,20 sim-log "IN  F0 00 20 6B 07 01 .. 03 19 7F 7F" sim-log "IN  B0 63 7D" \
  drag 161,548 0,-30 sim-log "IN  B0 01 [0-7][0-9A-F]" \
  drag 219,548 0,-30 sim-log "IN  D0 [0-7][0-9A-F]" \
  drag 277,548 0,-30 sim-log "IN  E0 [0-7][0-9A-F] [0-7][0-9A-F]" \
  drag 335,548 0,-30 sim-log "IN  B0 0B [0-7][0-9A-F]" \
  drag 393,548 0,-30 sim-log "IN  B0 04 [0-7][0-9A-F]" \
  editor played.png close-editor
echo "editor_performance_controls: the wheel, bend, aftertouch and both pedals reach the synthesizer"
