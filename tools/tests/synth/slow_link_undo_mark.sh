#!/bin/bash
# An edit of the host's made while a program comes in over a slow link, with a value the wire
# carries exactly (run under with_simulator.sh): the edit reaches the synthesizer before it sends
# its values, so the read brings it back as part of the program, which then differs from the
# stored one. It shows marked modified; after another program is loaded, an undo past that load
# gives the first program back with the edit in it, still marked. Program 2 of bank 1 (Bright)
# holds VCO 1 Pulse Width A (NRPN 3) at 2000 and Steiner Cutoff A (NRPN 24) at 3000 of 16383,
# program 3 (P3) 5400 and 5700; the synthesizer answers every message 20 ms late while Bright
# comes in.
# Usage: slow_link_undo_mark.sh <test host> <bundle> <work folder>
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
e2e_start "$@"
here=$(cd "$(dirname "$0")" && pwd)
logging_copy "$bundle" "midi info"
# Places at 100 %: Connect (1128, 20), the header's undo (479, 20). Once the synthesizer's first
# ping is in, the start-up exchange is over. The edit is made once the plug-in has asked for the
# first part of Bright's read (the read runs; its values are asked for 20 ms later at the
# earliest): VCO 1 Pulse Width to 9830 / 16384 in single precision, the value the synthesizer's
# 9830 reads back as. The read is over once none waits; then P3 is loaded (at full speed) and the
# undo takes that load back.
first="IN  F0 00 20 6B 07 01 .. 03 19 7F 7F 00 F7"
QUARTONYX_NO_WELCOME=1 XDG_DATA_HOME="$work/data" "$host" "$copy" sim "fault delay 0" sim "poke 3 0" sim "poke 24 0" \
  start-audio editor open.png click 1128,20 "${synth_ready[@]}" \
  sim "poke 3 5400" sim "poke 24 5700" sim "store 1 3 P3" sim "poke 3 2000" sim "poke 24 3000" sim "store 1 2 Bright" \
  sim "fault delay 20" sim-mark sim "load 1 2" sim-log "$first" file-mark "$log" set VCO_1_Pulse_Width=0.599975586 \
  expect-file-line "$log" "No read of the edit buffer waits" sim "fault delay 0" \
  expect-between Steiner_Cutoff=0.1830:0.1832 expect-between VCO_1_Pulse_Width=0.5999:0.6001 \
  sim-sync sync save bright.bin \
  sim-mark sim "load 1 3" expect-between Steiner_Cutoff=0.3478:0.3480 expect-between VCO_1_Pulse_Width=0.3295:0.3297 \
  sim-sync sync save p3.bin \
  click 479,20 expect-between Steiner_Cutoff=0.1830:0.1832 expect-between VCO_1_Pulse_Width=0.5999:0.6001 \
  sim-sync sync save undone.bin editor undone.png close-editor > run.txt 2>&1 \
  || { cat run.txt >&2; keep_simulator_log; fail "the host's commands failed"; }
grep -q 'editor: no X display' run.txt && { echo "editor: no X display"; exit 0; }
keep_simulator_log
[ "$(python3 "$here/../lib/readback.py" modified bright.bin)" = 1 ] \
  || fail "Bright with the edit in it (pulse width 9830, stored 2000) is not marked modified"
[ "$(python3 "$here/../lib/readback.py" modified p3.bin)" = 0 ] || fail "P3 as it came in is marked modified"
[ "$(python3 "$here/../lib/readback.py" modified undone.bin)" = 1 ] \
  || fail "the undo past P3's load gave Bright back with the edit in it, not marked modified"
echo "slow_link_undo_mark: a program that came in with the user's edit is marked, also after an undo"
