#!/bin/bash
# A knob turned on the panel while a program loaded on the synthesizer comes in over a slow link,
# while the host plays (run under with_simulator.sh): the panel and the synthesizer end with one
# sound. Program 3 of bank 1 holds VCO 1 Pulse Width A (NRPN 3) at 5400 and Steiner Cutoff A
# (NRPN 24) at 5700 of 16383; the synthesizer answers every message 20 ms late. The knob's edit
# reaches the synthesizer at once, after its load of the program and, as the read of its edit
# buffer runs, maybe after the read took that value; the read's load then gives the panel the
# program's value. Once that load is in, what was sent while the read ran goes again with the
# panel's value: both hold the program's 5400.
# Usage: slow_link_edit.sh <test host> <bundle> <work folder>
set -euo pipefail
. "$(dirname "$0")/e2e_start.sh"
e2e_start "$@"
here=$(cd "$(dirname "$0")" && pwd)
logging_copy "$bundle" "midi info"
# Places at 100 %: Connect (1128, 20); VCO 1 Pulse Width's knob at (219, 98), a 40-pixel drag up
# raises it by about 0.16. Once the synthesizer's first ping is in, the start-up exchange is over.
# The knob turns once the plug-in has asked for the edit buffer the load reported (each answer
# then takes 20 ms, the read some seconds).
read="IN  F0 00 20 6B 07 01 .. 03 19 7F 7F 00 F7"
# The read's load is in once the panel shows the program's cutoff (5700 of 16383); NRPN 3 at 5400
# then goes with data MSB 2A (none of the knob's values has it).
QUARTONYX_NO_WELCOME=1 XDG_DATA_HOME="$work/data" "$host" "$copy" start-audio editor open.png click 1128,20 \
  "${synth_ready[@]}" sim "poke 3 5400" sim "poke 24 5700" sim "store 1 3 P3" \
  sim "fault delay 20" sim "load 1 3" sim-log "$read" sim-mark drag 219,98 0,-40 sim-log "IN  B0 62 03" \
  sim-mark expect-between Steiner_Cutoff=0.3478:0.3480 sim-log "IN  B0 06 2A" \
  expect-between VCO_1_Pulse_Width=0.3295:0.3297 close-editor > run.txt 2>&1 \
  || { cat run.txt >&2; keep_simulator_log; fail "the host's commands failed"; }
grep -q 'editor: no X display' run.txt && { echo "editor: no X display"; exit 0; }
keep_simulator_log
last=$(python3 "$here/readback.py" nrpn simulator.log 3)
[ "$last" = 5400 ] || fail "the synthesizer ends with NRPN 3 at $last, the panel with 5400"
echo "slow_link_edit: a knob turned while a program comes in leaves the panel and the synthesizer alike"
