#!/bin/bash
# Connecting keeps what the user made before it, end to end, as a user meets it in a plug-in host
# beside the simulator: the synthesizer's edit buffer holds VCO 1 Pulse Width A (NRPN 3) at 2548
# of 16383. Before Connect the user drags the plug-in's VCO 1 Pulse Width up (from its 50 % to
# 60 %); Connect reads the synthesizer's sound (the pulse width at 2548), and the panel shows it.
# The edit is not lost: the header's undo gives it back, on the panel and on the synthesizer (its
# edit buffer holds 60 % again), and the redo the synthesizer's sound. A drag after that is a
# step of its own, whose undo gives back the synthesizer's sound (NRPN 3 at 2548 again). With
# nothing edited before Connect, the undo right after it has nothing to take back.
# Then the same as a new user meets it with Connect pressed while no synthesizer is there: "No
# synthesizer found", the drag to 60 %, and then the simulator starts (its edit buffer's pulse
# width at 0). The plug-in connects by itself and shows the synthesizer's sound; the undo gives
# the drag back, on the panel and on the synthesizer.
# Arguments: test host, product bundle, work folder, simulator, controllers file.
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
e2e_start_with_simulator "$@"
work="$work/connect-history"
fresh_folder "$work"
# Places at 100 %: Connect (1128, 20); the welcome question's "No" (636, 502), its box over
# (600, 420) until it goes; VCO 1 Pulse Width's knob (219, 98), a drag of 25 px up moves it by a
# tenth; the header's undo (480, 20) and redo (508, 20) buttons. The edit buffer's read;
# 2548 / 16383 is 0.155527, 60 % is word 9830 (within the drag's few steps).
fetch="IN  F0 00 20 6B 07 01 .. 03 19 7F 7F"
export QNX_HISTORY_WORK="$work"
"$here/../lib/with_simulator.sh" "$simulator" "$controllers" -- bash -c '
  "$0" "$1" start-audio sim "poke 3 2548" editor first.png click 636,502 expect-pixel 600,420=1B1D22 \
    expect-between VCO_1_Pulse_Width=0.4999:0.5001 drag 219,98 0,-25 expect-between VCO_1_Pulse_Width=0.59:0.61 \
    sim-mark click 1128,20 sim-log "$2" expect-between VCO_1_Pulse_Width=0.1555:0.1556 sim-sync editor connected.png \
    click 480,20 expect-between VCO_1_Pulse_Width=0.59:0.61 sim-hold 3=9500:10150 20 editor undone-to-edit.png \
    click 508,20 expect-between VCO_1_Pulse_Width=0.1555:0.1556 sim-hold 3=2547:2549 20 editor redone.png \
    drag 219,98 0,-25 expect-between VCO_1_Pulse_Width=0.25:0.26 \
    sim-mark click 480,20 expect-between VCO_1_Pulse_Width=0.1555:0.1556 sim-log "IN  B0 62 03" sim-sync \
    editor undone.png close-editor
  status=$?
  cp "$QNX_SIM_LOG" "$QNX_HISTORY_WORK/simulator.log"
  exit $status' "$host" "$bundle" "$fetch" > host.out 2>&1 || { cat host.out >&2; fail "the host's checks failed"; }
[ "$(python3 "$here/../lib/readback.py" nrpn simulator.log 3)" = 2548 ] \
  || fail "the undo of the drag after Connect did not give the synthesizer its sound back (NRPN 3 at 2548)"

# Nothing edited before Connect: the history starts at the synthesizer's sound, and a click on
# undo right after Connect leaves it as read.
"$here/../lib/with_simulator.sh" "$simulator" "$controllers" -- "$host" "$bundle" start-audio sim "poke 3 2548" \
  editor unedited-first.png click 636,502 expect-pixel 600,420=1B1D22 \
  sim-mark click 1128,20 sim-log "$fetch" expect-between VCO_1_Pulse_Width=0.1555:0.1556 sim-sync \
  click 480,20 sync sim-sync expect-between VCO_1_Pulse_Width=0.1555:0.1556 sim-hold 3=2547:2549 20 \
  editor unedited-undo.png close-editor > unedited.out 2>&1 \
  || { cat unedited.out >&2; fail "an undo right after Connect changed the synthesizer's sound"; }

# The user's path: a host of its own on a port folder that the simulator joins only after the
# edit. The host saves its state once the edit is made: the simulator starts when that file is
# there. Connect (E8A33D at (1100,12)) goes once it is pressed.
later="$work/later"
mkdir -m 700 -p "$later/ports"
export QUARTONYX_VIRTUAL_MIDI_DIR="$later/ports" QNX_SIM_SOCKET="$later/ports/qnx.sock" QNX_SIM_LOG="$later/simulator.log"
"$host" "$bundle" start-audio editor later-first.png click 636,502 expect-pixel 600,420=1B1D22 \
  expect-pixel 1100,12=E8A33D click 1128,20 expect-not-pixel 1100,12=E8A33D \
  drag 219,98 0,-25 expect-between VCO_1_Pulse_Width=0.59:0.61 editor later-edited.png save "$later/edited.bin" \
  expect-between VCO_1_Pulse_Width=0:0.001 sim-sync editor later-connected.png \
  click 480,20 expect-between VCO_1_Pulse_Width=0.59:0.61 sim-hold 3=9500:10150 20 editor later-undone.png \
  close-editor > later.out 2>&1 &
host_pid=$!
# Bounded: the host opens its editor and makes the edit within a minute, or has ended.
for _ in $(seq 600); do
  [ -s "$later/edited.bin" ] && break
  kill -0 "$host_pid" 2> /dev/null || break
  sleep 0.1
done
if [ ! -s "$later/edited.bin" ]; then
  kill "$host_pid" 2> /dev/null || true
  wait "$host_pid" 2> /dev/null || true
  cat later.out >&2
  fail "the edit before the synthesizer was not made within 60 s"
fi
. "$here/../lib/stand_in.sh"
start_stand_in simulator "$later/simulator.out" "$simulator" --folder "$QUARTONYX_VIRTUAL_MIDI_DIR" --id qnx \
  --controllers "$controllers" --log "$QNX_SIM_LOG"
host_status=0
wait "$host_pid" || host_status=$?
kill "$pid" 2> /dev/null || true
wait "$pid" 2> /dev/null || true
if [ "$host_status" -ne 0 ]; then
  cat later.out >&2
  tail -n 40 "$QNX_SIM_LOG" >&2
  fail "the edit made before the synthesizer came is lost"
fi
echo "connect_history: Connect kept the edit made before it as a step to undo, also when the synthesizer came later"
