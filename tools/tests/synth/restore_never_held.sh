#!/bin/bash
# A session made where no synthesizer was ever there is the sound the synthesizer takes when the
# session is reopened beside it, end to end, as a new user does it. Without a synthesizer a plug-in
# host's instance is edited (Morph 0, VCO 1 Pulse Width 0.3: layer A) and its session saved twice:
# as the instance starts (Inactive, nobody holds the synthesizer) and after the editor's Connect
# found none ("No synthesizer found"). Each session is then restored in a new host, and the
# synthesizer (its edit buffer's VCO 1 Pulse Width A at 0) comes: once after the restore (the host
# says so in a file, then the simulator starts) and once before it (the simulator starts when the
# host has its instance; the restore waits until the plug-in's device link has opened it). Each
# time the host reads 0.3 and the synthesizer's word of layer A (NRPN 3) is awaited at
# 0.3 x 16383 (4915).
# A restored session once activated the instance only when it had been saved by an active one: a
# session saved before any Connect left the synthesizer with its own sound under the panel's.
# Arguments: test host, product bundle, work folder, simulator, controllers file.
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
e2e_start_with_simulator "$@"
work="$work/restore-never-held"
fresh_folder "$work"
edit=(set Morph=0 expect Morph=0 set VCO_1_Pulse_Width=0.3 process 4 expect-between VCO_1_Pulse_Width=0.2999:0.3001)
held=(expect-between VCO_1_Pulse_Width=0.2999:0.3001 sim-hold 3=4914:4916 20
  process 4 expect-between VCO_1_Pulse_Width=0.2999:0.3001)
# Each host has a port folder of its own: no synthesizer is there until this script starts one.
export QUARTONYX_VIRTUAL_MIDI_DIR="$work/ports"
export QNX_SIM_SOCKET="$QUARTONYX_VIRTUAL_MIDI_DIR/qnx.sock"
new_ports() {
  rm -rf "$QUARTONYX_VIRTUAL_MIDI_DIR"
  mkdir -m 700 "$QUARTONYX_VIRTUAL_MIDI_DIR"
}
# Places at 100 %: Connect (1128, 20); the welcome question's box (600, 420) while it shows and
# its "No" (636, 502); the header's amber E8A33D at (1100, 12) once the editor shows.
new_ports
"$host" "$bundle" "${edit[@]}" save inactive.bin \
  > inactive.out 2>&1 || { cat inactive.out >&2; fail "the session without a synthesizer was not made"; }
"$host" "$bundle" editor none.png expect-pixel 1100,12=E8A33D \
  click-if-pixel 600,420=262A31/1B1D22 636,502 click 1128,20 "${edit[@]}" save none-found.bin close-editor \
  > none-found.out 2>&1 || { cat none-found.out >&2; fail "the session after Connect found nothing was not made"; }
# A copy of the bundle that logs the device link: "[HWDetector] Open device" once it has found the
# synthesizer (an activation in between the line and the ports' hand-over connects on the
# hand-over's broadcast).
logging_copy "$bundle" "midi notice"
simulator_pid=
stop_simulator() {
  [ -n "$simulator_pid" ] && kill "$simulator_pid" 2> /dev/null && wait "$simulator_pid" 2> /dev/null
  simulator_pid=
  return 0
}
trap stop_simulator EXIT
# run_beside <name> <marker> <command>...: runs the host with the commands in the background;
# once the host has written the marker file (within 60 s) the simulator starts; then waits for
# the host and fails when it failed.
run_beside() {
  local name=$1 marker=$2 host_pid status=0
  shift 2
  new_ports
  rm -f "$marker"
  "$host" "$copy" "$@" > "$name.out" 2>&1 &
  host_pid=$!
  for _ in $(seq 1200); do
    [ -e "$marker" ] && break
    kill -0 "$host_pid" 2> /dev/null || break
    sleep 0.05
  done
  if [ -e "$marker" ]; then
    "$simulator" --folder "$QUARTONYX_VIRTUAL_MIDI_DIR" --id qnx --controllers "$controllers" \
      --log "$name.simulator.log" > "$name.simulator.out" 2>&1 &
    simulator_pid=$!
  else
    echo "$name: the host wrote no $marker within 60 s" >&2
  fi
  wait "$host_pid" || status=$?
  stop_simulator
  if [ $status -ne 0 ] || [ ! -e "$marker" ]; then
    cat "$name.out" >&2
    tail -n 40 "$name.simulator.log" >&2 2> /dev/null || true
    fail "$name: the restored session is not what the synthesizer holds"
  fi
}
for session in inactive none-found; do
  run_beside "$session-then-found" restored.txt load "$session.bin" process 4 write restored.txt 1 "${held[@]}"
  run_beside "$session-found-first" opened.txt write opened.txt 1 \
    expect-file-line "$log" "HWDetector\] Open device" load "$session.bin" "${held[@]}"
done
echo "restore_never_held: a session saved where no synthesizer was is what the synthesizer takes on its restore, found before or after it"
