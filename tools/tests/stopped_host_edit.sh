#!/bin/bash
# A knob turned on the panel of a host that runs no blocks (a stopped transport) reaches the
# synthesizer (run under with_simulator.sh): the processors take the edit from the message
# thread, and what they derive from it (layer A of VCO 1 Pulse Width, NRPN 3, at Morph 0) is
# taken from them once no block came for it within its bound, which the plug-in's log says.
# Usage: stopped_host_edit.sh <test host> <bundle> <work folder>
set -euo pipefail
. "$(dirname "$0")/e2e_start.sh"
e2e_start "$@"
logging_copy "$bundle"
# Places at 100 %: Connect (1128, 20); VCO 1 Pulse Width's knob at (219, 98): a 40-pixel drag up
# raises it by about 0.16, from the 0 read from the synthesizer's edit buffer. Once the synthesizer's first ping is in, the
# start-up exchange is over; the processors derive no layer from a current value in the 50 ms
# after a load set the layers, so the knob is turned a second later.
QUARTONYX_NO_WELCOME=1 XDG_DATA_HOME="$work/data" "$host" "$copy" editor open.png click 1128,20 \
  "${synth_ready[@]}" wait 1000 sim-mark drag 219,98 0,-40 sim-log "IN  B0 62 03" \
  expect-between VCO_1_Pulse_Width=0.14:0.17 close-editor > run.txt 2>&1 \
  || { cat run.txt >&2; keep_simulator_log; fail "the host's commands failed"; }
grep -q 'editor: no X display' run.txt && { echo "editor: no X display"; exit 0; }
keep_simulator_log
here=$(cd "$(dirname "$0")" && pwd)
# The synthesizer holds what the panel shows (0.14 to 0.17 of 16383: 2293 to 2785).
sent=$(python3 "$here/readback.py" nrpn simulator.log 3)
[ -n "$sent" ] && [ "$sent" -ge 2293 ] && [ "$sent" -le 2785 ] || fail "the synthesizer holds NRPN 3 at '$sent'"
grep -q "No block came within 500 ms of edits handed to the processor of slot 0" "$log" \
  || fail "the plug-in's log does not say that the processor's output was taken without a block"
echo "stopped_host_edit: a knob turned on a stopped host reaches the synthesizer"
