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

work=$(mktemp -d "${TMPDIR:-/tmp}/qnx-sim.XXXXXX")
chmod 700 "$work"
export QUARTONYX_VIRTUAL_MIDI_DIR="$work/ports"
export QNX_SIM_LOG="$work/simulator.log"
export QNX_SIM_SOCKET="$QUARTONYX_VIRTUAL_MIDI_DIR/qnx.sock"
mkdir -m 700 "$QUARTONYX_VIRTUAL_MIDI_DIR"

. "$(dirname "$0")/stand_in.sh"
start_stand_in simulator "$work/simulator.out" "$simulator" --folder "$QUARTONYX_VIRTUAL_MIDI_DIR" --id qnx --controllers "$controllers" --log "$QNX_SIM_LOG" \
  "${options[@]}"

"$@"
status=$?
kill "$pid" 2> /dev/null
wait "$pid" 2> /dev/null
if [ $status -ne 0 ]; then
  echo "--- last lines of the simulator's log:" >&2
  tail -n 60 "$QNX_SIM_LOG" >&2
fi
rm -rf "$work"
exit $status
