#!/bin/bash
# A session the host restores into a connected instance is where the history starts, end to end
# in the test host beside the simulator. A first host connects, sets VCO 1 Pulse Width A (NRPN 3)
# to word 4005 ("Init*") and saves the session. A second host connects to the synthesizer at its
# start ("Init", pulse width 0), the header's next arrow loads "Acid Line" (pulse width 8192), and
# the host restores the session: panel and synthesizer hold 4005. The header's undo then has
# nothing to take back (the restored sound stays, on the panel and on the synthesizer), nor has
# the redo. A drag after that is a step whose undo gives the restored sound back, and a second
# undo still leaves it.
# Arguments: test host, product bundle, work folder, simulator, controllers file.
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
e2e_start_with_simulator "$@"
work="$work/restore-undo"
fresh_folder "$work"
# Places at 100 %: Connect (1128, 20); the welcome question's "No" (636, 502), its box over
# (600, 420) until it goes; VCO 1 Pulse Width's knob (219, 98), a drag of 25 px up moves it by a
# tenth; the header's next arrow (275, 20), undo (480, 20) and redo (508, 20) buttons. Word 4005
# of 16383 is 0.24446; Acid Line's 8192 is 0.50003.
welcome=(click 636,502 expect-pixel 600,420=1B1D22)
restored=(expect-between VCO_1_Pulse_Width=0.2440:0.2450 sim-hold 3=4004:4006 20)
export QNX_RESTORE_WORK="$work"
"$here/../lib/with_simulator.sh" "$simulator" "$controllers" -- bash -c '
  host=$0 bundle=$1
  shift
  "$host" "$bundle" start-audio editor first.png "${@:1:4}" sim-mark click 1128,20 sim-log "IN  B0 63 7D" \
    set VCO_1_Pulse_Width=0.24446 sim-hold 3=4004:4006 20 save session.bin close-editor > first-host.out 2>&1 || exit 1
  # The synthesizer back at its start for the second host.
  "$host" "$bundle" sim "poke 3 0" > poke.out 2>&1 || exit 2
  "$host" "$bundle" start-audio editor second.png "${@:1:4}" sim-mark click 1128,20 sim-log "IN  B0 63 7D" \
    expect-between VCO_1_Pulse_Width=0:0.0001 sim-hold 3=0:1 20 \
    click 275,20 expect-between VCO_1_Pulse_Width=0.4999:0.5002 sim-hold 3=8191:8193 20 sim-sync editor acid.png \
    restore session.bin sync "${@:5}" sim-sync editor restored.png \
    click 480,20 sync sim-sync "${@:5}" editor undone.png \
    click 508,20 sync sim-sync "${@:5}" editor redone.png \
    drag 219,98 0,-25 expect-between VCO_1_Pulse_Width=0.33:0.36 sim-hold 3=5400:5900 20 \
    click 480,20 sync sim-sync "${@:5}" editor drag-undone.png \
    click 480,20 sync sim-sync "${@:5}" editor second-undo.png close-editor > second-host.out 2>&1 || exit 3
  cp "$QNX_SIM_LOG" "$QNX_RESTORE_WORK/simulator.log"' "$host" "$bundle" "${welcome[@]}" "${restored[@]}" \
  > host.out 2>&1 || {
  status=$?
  cat host.out >&2
  case $status in
    1) cat first-host.out >&2; fail "the first host did not save the session at word 4005" ;;
    2) cat poke.out >&2; fail "the simulator did not go back to its start" ;;
    *) cat second-host.out >&2; fail "an undo or redo after the restore left the restored sound" ;;
  esac
}
grep -q 'editor: no X display' first-host.out && { echo "editor: no X display"; exit 0; }
echo "restore_undo: after the restore the history started at the restored sound, on the panel and the synthesizer"
