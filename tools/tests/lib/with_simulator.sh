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

work=$(mktemp -d "${TMPDIR:-/tmp}/qnx-sim.XXXXXX") || exit 1
pid=
status=1
# Every way out, a signal to the process group included (the command and the simulator end with
# it), stops the simulator and removes the folder: ports, socket and log go with the run.
finish() {
  trap - EXIT
  if [ -n "$pid" ]; then
    kill "$pid" 2> /dev/null
    wait "$pid" 2> /dev/null
  fi
  if [ $status -ne 0 ] && [ -s "${QNX_SIM_LOG:-}" ]; then
    echo "--- last lines of the simulator's log:" >&2
    tail -n 60 "$QNX_SIM_LOG" >&2
  fi
  rm -rf "$work"
}
trap finish EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM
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
exit $status
