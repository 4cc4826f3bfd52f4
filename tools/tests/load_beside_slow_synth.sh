#!/bin/bash
# A preset load while the synthesizer answers slowly, end to end in the test host beside the
# simulator: every message the synthesizer sends leaves 300 ms late, so writing the loaded preset
# into its edit buffer (some 300 acknowledged packets) takes a minute and a half. The toolbar's
# Next loads a preset; while its write into the edit buffer runs, a drag on VCO 1 Pulse Width's
# knob is taken at once: its NRPN 3 reaches the synthesizer before the edit buffer is written.
# Once the synthesizer answers at its own pace again, the write ends.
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
  set Morph=0 process 4 \
  sim "fault delay 300" sim-mark click 279,20 sim-log "$write" \
  drag 200,98 0,-20 process 10 process 10 sim-silent "$written" \
  sim-mark sim-log "IN  B0 63 00" sim-log "IN  B0 62 03" editor while-writing.png \
  sim faults sim-log "$written" close-editor > host.out 2>&1 || { cat host.out >&2; fail "the host's checks failed"; }
echo "load_beside_slow_synth: the knob moved and reached the synthesizer while the loaded preset was being written"
