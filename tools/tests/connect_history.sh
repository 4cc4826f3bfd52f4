#!/bin/bash
# Connecting starts the history from the synthesizer's sound, end to end, as a user meets it in a
# plug-in host beside the simulator: the synthesizer's edit buffer holds VCO 1 Pulse Width A
# (NRPN 3) at 2548 of 16383. Before Connect the user drags the plug-in's VCO 1 Pulse Width up
# (from its 50 %); Connect reads the synthesizer's sound (the pulse width at 2548). The header's
# undo then has nothing to take back: a click on it leaves the pulse width as read, and nothing
# goes to the synthesizer (no 50 %, a sound it never had). A drag right after Connect is the
# history's first step: undo gives back the synthesizer's sound (NRPN 3 at 2548 again).
# Arguments: test host, product bundle, work folder, simulator, controllers file.
set -euo pipefail
. "$(dirname "$0")/e2e_start.sh"
e2e_start_with_simulator "$@"
work="$work/connect-history"
fresh_folder "$work"
# Places at 100 %: Connect (1128, 20); the welcome question's "No" (636, 502), its box over
# (600, 420) until it goes; VCO 1 Pulse Width's knob (219, 98), a drag of 25 px up moves it by a
# tenth; the header's undo button (480, 20). The edit buffer's read; 2548 / 16383 is 0.155527.
fetch="IN  F0 00 20 6B 07 01 .. 03 19 7F 7F"
export QNX_HISTORY_WORK="$work"
"$here/with_simulator.sh" "$simulator" "$controllers" -- bash -c '
  "$0" "$1" start-audio sim "poke 3 2548" editor first.png click 636,502 expect-pixel 600,420=1B1D22 \
    expect-between VCO_1_Pulse_Width=0.4999:0.5001 drag 219,98 0,-25 expect-between VCO_1_Pulse_Width=0.59:0.61 \
    sim-mark click 1128,20 sim-log "$2" expect-between VCO_1_Pulse_Width=0.1555:0.1556 sim-sync editor connected.png \
    click 480,20 sync expect-between VCO_1_Pulse_Width=0.1555:0.1556 editor undo-at-start.png \
    drag 219,98 0,-25 expect-between VCO_1_Pulse_Width=0.25:0.26 \
    sim-mark click 480,20 expect-between VCO_1_Pulse_Width=0.1555:0.1556 sim-log "IN  B0 62 03" sim-sync \
    editor undone.png close-editor
  status=$?
  cp "$QNX_SIM_LOG" "$QNX_HISTORY_WORK/simulator.log"
  exit $status' "$host" "$bundle" "$fetch" > host.out 2>&1 || { cat host.out >&2; fail "the host's checks failed"; }
mapfile -t sent < <(python3 "$here/readback.py" nrpns simulator.log 3)
echo "NRPN 3 received: ${sent[*]}"
for value in "${sent[@]}"; do
  # 50 % is 8191 or 8192 of 16383: the plug-in's value before Connect.
  if [ "$value" -ge 8000 ] && [ "$value" -le 8400 ]; then
    fail "the synthesizer got the pulse width from before Connect ($value): the history outlived Connect"
  fi
done
[ "$(python3 "$here/readback.py" nrpn simulator.log 3)" = 2548 ] \
  || fail "the undo of the drag after Connect did not give the synthesizer its sound back (NRPN 3 at 2548)"
echo "connect_history: Connect started the history from the synthesizer's sound"
