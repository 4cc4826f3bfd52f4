#!/bin/bash
# Runs a command beside a simulated controller keyboard, in the port folder of a surrounding
# with_simulator.sh (QUARTONYX_VIRTUAL_MIDI_DIR) or a private one.
# usage: with_keyboard.sh <keyboard-simulator> <model> [--port <name>] -- <command> [args...]
# The keyboard's port carries the model's name, or the name given (as a system names a USB
# keyboard's ports: "Clavix mk3 MIDI 1").
# The command sees QNX_KBD_SOCKET (the keyboard's socket, for the test host's kbd commands) and
# QNX_KBD_LOG (its log of every frame in and out), and a fresh data folder of its own (XDG_DATA_HOME).
set -u
keyboard=$1
model=$2
shift 2
port=$model
if [ $# -gt 1 ] && [ "$1" = "--port" ]; then
  port=$2
  shift 2
fi
[ $# -gt 0 ] && [ "$1" = "--" ] && shift

. "$(dirname "$0")/stand_in.sh"
report_stand_in() {
  local log=${QNX_KBD_LOG:-}
  if [ -n "$log" ] && [ -e "$log" ]; then
    if [ $status -ne 0 ] || grep -q MALFORMED "$log"; then
      echo "--- last lines of the keyboard's log:" >&2
      tail -n 80 "$log" >&2
    fi
  fi
}
stand_in_folder qnx-kbd
if [ -z "${QUARTONYX_VIRTUAL_MIDI_DIR:-}" ]; then
  export QUARTONYX_VIRTUAL_MIDI_DIR="$work/ports"
  mkdir -m 700 "$QUARTONYX_VIRTUAL_MIDI_DIR"
fi
export QNX_KBD_LOG="$work/keyboard.log"
# The keyboard's checks read the factory library as a first start fills it: a data folder of
# their own, not the one the other end-to-end checks save presets and MIDI choices into.
export XDG_DATA_HOME="$work/data"
export QNX_KBD_SOCKET="$QUARTONYX_VIRTUAL_MIDI_DIR/kbd.sock"

start_stand_in keyboard "$work/keyboard.out" "$keyboard" --folder "$QUARTONYX_VIRTUAL_MIDI_DIR" --id kbd --model "$model" --name "$port" --log "$QNX_KBD_LOG"

"$@"
status=$?
if grep -q MALFORMED "$QNX_KBD_LOG"; then
  echo "the keyboard received malformed SysEx" >&2
  status=1
fi
exit $status
