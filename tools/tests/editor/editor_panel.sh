#!/bin/bash
# The product's whole panel in the test host beside the simulator, end to end: the editor opens
# on the shipped layout (screenshot of the whole panel), Connect takes the synthesizer, a drag in
# the B zone of VCO 1 Pulse Width's morph knob edits only the B layer (its NRPN 1027 reaches the
# synthesizer, A's NRPN 3 stays silent), a drag in the A zone only A, and the morph position
# chooses which layer the current value shows. A click on a matrix cell connects slot 0 (NRPN
# 4096 reaches the synthesizer), asks for the new connection's amounts, which the simulator
# answers from its edit buffer, and the amount reaches the host; the slot's Remove frees it again.
# Arguments: test host, product bundle, work folder, simulator, controllers file.
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
e2e_start_with_simulator "$@"
fresh_folder "$work/panel"
# Places in the shipped layout at 100 %: Connect in the header (1128,20; E8A33D at (1100,12) once
# the editor shows), the plug-in's first ping (NRPN 16000) once it has fetched the synthesizer's
# preset after it; VCO 1 Pulse Width's knob is
# centred on (219,98), its ring 15 to 22 px out (the second zone: left button A, right button B);
# the knob's value ring passes 18 px above the centre at half its range, drawn in the accent colour
# (E8A33D) once the value is past the middle, in the track colour (4A505C) below it; the matrix cell
# of source C (2) and destination 2.4 (11) is centred on (591,700); slot 0's
# amount panel opens on its right, its Remove at (769,700). The simulator starts with every layer
# at 0; a move of the morph makes the current value the processor's morph of the layers,
# A + (B - A) m (A itself at morph 0, B at morph 1), as the answers' amounts show too.
# The simulator's edit buffer then gets amounts A 0.6 and B 0.4 for slot 0 (NRPN 86 and 1110)
# without telling the plug-in: only the answers to the matrix's requests can bring them.
"$here/../lib/with_simulator.sh" "$simulator" "$controllers" -- "$host" "$bundle" \
  editor panel-open.png expect-pixel 1100,12=E8A33D editor panel-whole.png \
  click 1128,20 sim-log "IN  F0 00 20 6B 07 01 .. 03 19 7F 7F" sim-log "IN  B0 63 7D" process 10 \
  set Morph=0 process 4 process 4 \
  sim-mark drag 200,98 0,-20 process 10 process 10 \
  sim-log "IN  B0 63 00" sim-silent "IN  B0 63 08" \
  sim-mark right-drag 200,98 0,-90 process 10 right-drag 200,98 0,-90 process 10 process 10 \
  sim-log "IN  B0 63 08" sim-silent "IN  B0 63 00" \
  expect-between VCO_1_Pulse_Width=0.01:0.3 \
  set Morph=1 process 10 process 10 expect-between VCO_1_Pulse_Width=0.5:1 expect-pixel 219,80=E8A33D \
  editor panel-morph-b.png \
  set Morph=0 process 10 process 10 expect-between VCO_1_Pulse_Width=0.01:0.3 expect-pixel 219,80=4A505C \
  sim "poke 86 9830" sim "poke 1110 6553" \
  sim-mark click 591,700 process 10 process 10 \
  sim-log "IN  B0 63 20" sim-log "IN  B0 63 7D" sim-log "OUT B0 63 7D" \
  process 10 expect-between Matrix_Amount_1=0.59:0.61 \
  set Morph=1 process 10 process 10 expect-between Matrix_Amount_1=0.39:0.41 \
  editor panel-connected.png \
  sim-mark click 769,700 process 10 sim-log "IN  B0 63 20" \
  editor panel-removed.png close-editor
