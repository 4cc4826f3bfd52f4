#!/bin/bash
# Runs a command beside a private quartonyx-simulator.
# usage: with_simulator.sh <simulator> <controllers.prefmidi.xml> [simulator options...] -- <command> [args...]
# The command sees QUARTONYX_VIRTUAL_MIDI_DIR (the private port folder), QNX_SIM_SOCKET (the
# simulator's socket, for control commands) and QNX_SIM_LOG (its log of every message in and out).
set -u
simulator=$1
controllers=$2
shift 2
options=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
  options+=("$1")
  shift
done
[ $# -gt 0 ] && shift

. "$(dirname "$0")/stand_in.sh"
report_stand_in() {
  if [ $status -ne 0 ] && [ -s "${QNX_SIM_LOG:-}" ]; then
    echo "--- last lines of the simulator's log:" >&2
    tail -n 60 "$QNX_SIM_LOG" >&2
  fi
}
# Ports, socket and log go with the run.
stand_in_folder qnx-sim
export QUARTONYX_VIRTUAL_MIDI_DIR="$work/ports"
export QNX_SIM_LOG="$work/simulator.log"
export QNX_SIM_SOCKET="$QUARTONYX_VIRTUAL_MIDI_DIR/qnx.sock"
mkdir -m 700 "$QUARTONYX_VIRTUAL_MIDI_DIR"

start_stand_in simulator "$work/simulator.out" "$simulator" --folder "$QUARTONYX_VIRTUAL_MIDI_DIR" --id qnx --controllers "$controllers" --log "$QNX_SIM_LOG" \
  "${options[@]}"

"$@"
status=$?
exit $status
