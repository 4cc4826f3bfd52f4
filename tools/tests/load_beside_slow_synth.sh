#!/bin/bash
# A preset load while the synthesizer answers slowly, end to end in the test host beside the
# simulator. Once the connection's exchange is over (the edit buffer it may write included), a
# first Next (the toolbar's) loads a preset: its write into the synthesizer's edit
# buffer happens once, nothing else follows. Then every message the synthesizer sends leaves
# 300 ms late, so writing the next loaded preset (some 300 acknowledged packets) takes a minute
# and a half: while it runs, a drag on VCO 1 Pulse Width's knob is taken and drawn at once. Once
# the synthesizer answers at its own pace again, the write ends, and the values the drag changed
# meanwhile (which the write overwrote on the synthesizer) are written after it.
# Arguments: test host, product bundle, work folder, simulator, controllers file.
set -euo pipefail
. "$(dirname "$0")/e2e_start.sh"
e2e_start_with_simulator "$@"
fresh_folder "$work/load-beside-slow-synth"
# Places in the shipped layout at 100 %: Connect in the header (1128, 20; E8A33D at (1100, 12)
# once the editor shows), the toolbar's Next at (279, 20), VCO 1 Pulse Width's knob centred on
# (219, 98), its first zone (layer A, NRPN 3) 19 px left of the centre. The edit buffer's write
# begins with the write command for bank 127, program 127; the simulator says when it has it.
write="IN  F0 00 20 6B 07 01 .. 03 52 7F 7F"
written="memory: preset written to bank 127 program 127"
"$here/with_simulator.sh" "$simulator" "$controllers" -- "$host" "$bundle" \
  editor open.png expect-pixel 1100,12=E8A33D \
  click 1128,20 sim-log "IN  F0 00 20 6B 07 01 .. 03 19 7F 7F" sim-log "IN  B0 63 7D" process 10 \
  set Morph=0 process 4 sim-sync \
  sim-mark click 279,20 sim-log "$write" sim-log "$written" sim-silent "$written" \
  sim "fault delay 300" sim-mark click 279,20 sim-log "$write" \
  mark-screen drag 200,98 0,-20 process 10 expect-changed 190,70,60,56 editor while-writing.png \
  sim-silent "$written" sim faults sim-log "$written" sim-log "$write" sim-log "$written" \
  editor written.png close-editor > host.out 2>&1 || { cat host.out >&2; fail "the host's checks failed"; }
echo "load_beside_slow_synth: the knob moved while the loaded preset was being written, and its edit followed the write"
