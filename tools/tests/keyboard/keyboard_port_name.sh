#!/usr/bin/env bash
# A controller keyboard whose MIDI port is named as a system names a USB keyboard's ports, the
# model's name with more behind it ("Clavix mk3 MIDI 1" on Linux), end to end: the plug-in finds
# it by that port (the log names the port it opened for the keyboard) and starts with the
# keyboards' "Clavix": knob 1 sets the Steiner Cutoff at once, the "Generic" knob 1's Master
# Cutoff stays, and the keyboard's screen shows the knob's parameter (its readout, drawn on that
# port). Such a port was once compared with the model's name whole: the keyboard played "Generic"
# and got no screen.
# Usage: keyboard_port_name.sh <test host> <bundle> <work folder> <port> (run inside
# with_keyboard.sh --port <port>)
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
e2e_start "$@"
port=$4
logging_copy "$bundle" "midi notice"
status=0
timeout -k 5 120 "$host" "$copy" kbd "knob 1 40" expect-between Steiner_Cutoff=0.314:0.316 \
  kbd-screen "popup.name=Steiner Cutoff" expect Master_Cutoff=0.5 > host.txt 2>&1 || status=$?
[ "$status" -eq 0 ] || { tail -n 20 host.txt >&2; fail "the keyboard on port \"$port\" was not found (status $status)"; }
grep -qF "OutputMidiManager::SetMidiOutput $port open device" "$log" \
  || { grep -F OutputMidiManager "$log" | tail -n 20 >&2; fail "the log names no opening of \"$port\""; }
echo "keyboard_port_name: the keyboard on \"$port\" plays \"Clavix\" and shows its knob"
