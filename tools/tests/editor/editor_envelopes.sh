#!/bin/bash
# The product's three envelopes drawn as curves in the editor, beside the simulator: the shipped
# panel shows the three curves (their sustain pieces in the accent colour at the top, the sustain
# at 100 %); Connect takes the synthesizer (whose layers start at 0: the host puts Env 2 Sustain
# back at 100 %); dragging Env 2's sustain point 40 px down lowers Env 2
# Sustain in the host as one gesture (one begin, one end) and its layer A leaves as NRPN 52; a
# host change of Env 2 Attack to its maximum moves the attack's point to the end of the attack
# section.
# Arguments: test host, product bundle, work folder, simulator, controllers file.
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
e2e_start_with_simulator "$@"
fresh_folder "$work/envelopes"
# Places in the shipped layout at 100 %: the envelopes section at (8, 236); the editors, 150 x 90,
# at (8, 26), (165, 26) and (322, 26) in it. Their points are 22 px (widgets-scale 0.35 of 64) with
# white centres; a level of 1 puts a point's centre 11 px below the editor's top (window y 273).
# Each time section is 8 px (a quarter of its most, so that the points of short times lie apart)
# plus its knob position times the 25 px left of a third of the 100 px beside the 50 px sustain
# piece. Once connected, the synthesizer's layers put every time at its minimum: the attack ends
# 8 px in, Env 2's sustain point is centred on (189, 273), its sustain piece runs at the top from
# there to x 239. Env 2 Attack at its maximum puts the attack's end 33 px in: (206, 273).
"$here/../lib/with_simulator.sh" "$simulator" "$controllers" -- "$host" "$bundle" \
  editor envelopes-open.png \
  expect-pixel 36,273=E8A33D expect-pixel 193,273=E8A33D expect-pixel 350,273=E8A33D \
  expect-pixel 300,410=262A31 \
  click 1128,20 sim-log "IN  F0 00 20 6B 07 01 .. 03 19 7F 7F" sim-log "IN  B0 63 7D" process 10 \
  set Morph=0 process 4 set Env_2_Sustain=1 process 4 expect-pixel 215,273=E8A33D \
  count-edits sim-mark drag 189,273 0,40 process 10 process 10 \
  expect-between Env_2_Sustain=0.35:0.65 expect-edits 1 - 1 \
  sim-log "IN  B0 62 34" sim-log "IN  B0 63 00" \
  expect-pixel 206,273=2D323B \
  set Env_2_Attack=1 process 4 expect-pixel 206,273=FFFFFF \
  editor envelopes-edited.png close-editor
