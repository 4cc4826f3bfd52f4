#!/bin/bash
# Values read from the synthesizer go back unchanged, end to end: the synthesizer's edit buffer
# holds VCO 1 Pulse Width A (NRPN 3) at 2548 of 16383. In one plug-in host a first instance
# connects: it reads the edit buffer (what the processors report of the loaded values is not sent
# back: it is the synthesizer's own). A second instance connects in its place: it reads the edit
# buffer and writes its preset back there. A third one connects and reads VCO 1 Pulse Width as
# 2548 still (2548 / 16383, not 2547 / 16383): repeated connects do not creep, and any NRPN 3
# the synthesizer received is 2548.
# Arguments: test host, product bundle, work folder, simulator, controllers file.
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
e2e_start_with_simulator "$@"
work="$work/connect-readback"
fresh_folder "$work"
# Places at 100 %: Connect (1128, 20); the welcome question's "No" (636, 502), its box over
# (600, 420) until it goes. The edit buffer's read; 2548 / 16383 is 0.155527, 2547 / 16383 0.155466.
fetch="IN  F0 00 20 6B 07 01 .. 03 19 7F 7F"
export QNX_READBACK_WORK="$work"
"$here/../lib/with_simulator.sh" "$simulator" "$controllers" -- bash -c '
  "$0" "$1" start-audio sim "poke 3 2548" editor first.png click 636,502 expect-pixel 600,420=1B1D22 \
    sim-mark click 1128,20 sim-log "$2" expect-between VCO_1_Pulse_Width=0.1555:0.1556 \
    close-editor add-instance use 1 editor second.png click 636,502 expect-pixel 600,420=1B1D22 \
    sim-mark click 1128,20 sim-log "$2" sim-log "memory: preset written to bank 127 program 127" \
    close-editor add-instance use 2 editor third.png click 636,502 expect-pixel 600,420=1B1D22 \
    sim-mark click 1128,20 sim-log "$2" expect-between VCO_1_Pulse_Width=0.15550:0.15556 \
    editor connected.png close-editor
  status=$?
  cp "$QNX_SIM_LOG" "$QNX_READBACK_WORK/simulator.log"
  exit $status' "$host" "$bundle" "$fetch" > host.out 2>&1 || { cat host.out >&2; fail "the host's checks failed"; }
mapfile -t sent < <(python3 "$here/../lib/readback.py" nrpns simulator.log 3)
echo "NRPN 3 received: ${sent[*]}"
for value in "${sent[@]}"; do
  [ "$value" = 2548 ] || fail "NRPN 3 came back as $value, not the 2548 that was read"
done
echo "connect_readback: three connects kept VCO 1 Pulse Width A at the 2548 they read"
