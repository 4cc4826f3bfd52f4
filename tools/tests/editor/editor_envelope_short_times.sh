#!/bin/bash
# Envelope points at the shortest times, end to end: Connect takes the simulator's Init, whose
# times and levels are all 0; Env 2's points then still lie apart on the shipped panel, and a drag
# on its attack point, then one on its decay point, each lengthens its own time (one host
# gesture each); the decay's drag leaves the attack alone.
# Arguments: test host, product bundle, work folder, simulator, controllers file.
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
e2e_start_with_simulator "$@"
work="$work/envelope_short_times"
fresh_folder "$work"
# Places in the shipped layout at 100 %: Connect at (1128,20); Env 2's editor at (173,262),
# 150 x 90. Each time section keeps at least half a point's width: at times 0 the attack point is
# centred on (181,274) and the decay point, at sustain 0, on (189,351) on the bottom edge (its upper
# half is grabbed at y 347); a section's time takes 25 px. The start-up exchange ends with the keep-alive's first ping (the first
# "B0 63 7D" the synthesizer receives); the panel has the synthesizer's values once VCO 1 Pulse
# Width's knob no longer shows its Init value (the text-coloured span at (219,80)).
"$here/../lib/with_simulator.sh" "$simulator" "$controllers" -- "$host" "$bundle" \
  start-audio editor open.png expect-pixel 492,420=1B1D22 \
  click 1128,20 sim-log "IN  F0 00 20 6B 07 01 .. 03 19 7F 7F" sim-log "IN  B0 63 7D" \
  expect-between Env_2_Attack=0:0.0001 expect-between Env_2_Decay=0:0.0001 expect-not-pixel 219,80=E6E8EC \
  editor short.png count-edits \
  drag 189,347 10,0 expect-between Env_2_Decay=0.2:0.6 expect-between Env_2_Attack=0:0.0001 expect-edits 1 - 1 \
  drag 181,274 10,0 expect-between Env_2_Attack=0.2:0.6 expect-edits 1 - 1 \
  editor dragged.png close-editor
echo "editor_envelope_short_times: the points of short times lie apart and each is grabbed"
