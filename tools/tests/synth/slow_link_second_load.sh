#!/bin/bash
# Two programs loaded on the synthesizer while the first one's values come in over a slow link,
# then an edit (run under with_simulator.sh): the edit reaches the synthesizer after its load of
# the second program, so the read of that program brings it back as part of the program. The
# panel and the synthesizer end with the second program and the edit, marked modified; one undo
# takes that load back, to the first program as it came in, unmarked, and the edit's value does
# not go to the synthesizer again. Program 3 of bank 1 (P3) holds VCO 1 Pulse Width A (NRPN 3)
# at 5400 and Steiner Cutoff A (NRPN 24) at 5700 of 16383, program 4 (Init) 7000 and 8000; the
# synthesizer answers every message 20 ms late.
# Usage: slow_link_second_load.sh <test host> <bundle> <work folder>
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
e2e_start "$@"
here=$(cd "$(dirname "$0")" && pwd)
logging_copy "$bundle" "midi info"
# Places at 100 %: Connect (1128, 20), the header's undo (479, 20). Once the synthesizer's first
# ping is in, the start-up exchange is over. Program 4 is loaded once the plug-in has asked for
# program 3's values (the second part of its read); its report waits behind that read, whose
# load comes first. The edit (the host's, VCO 1 Pulse Width to 0.6: 9830 on the wire, data MSB
# 4C) follows the load of program 4 on the synthesizer. The reads are over once none waits (the
# edits kept meanwhile are settled in the same step).
read="IN  F0 00 20 6B 07 01 .. 03 19 7F 7F 01 F7"
QUARTONYX_NO_WELCOME=1 XDG_DATA_HOME="$work/data" "$host" "$copy" sim "fault delay 0" sim "poke 3 0" sim "poke 24 0" \
  start-audio editor open.png click 1128,20 "${synth_ready[@]}" \
  sim "poke 3 5400" sim "poke 24 5700" sim "store 1 3 P3" sim "poke 3 7000" sim "poke 24 8000" sim "store 1 4 Init" \
  sim "fault delay 20" sim-mark sim "load 1 3" sim-log "$read" file-mark "$log" sim "load 1 4" \
  set VCO_1_Pulse_Width=0.6 sim-log "IN  B0 06 4C" \
  expect-file-line "$log" "No read of the edit buffer waits" sim "fault delay 0" \
  expect-between Steiner_Cutoff=0.4882:0.4884 expect-between VCO_1_Pulse_Width=0.5999:0.6002 \
  sim-sync sync save edited.bin editor edited.png \
  sim-mark click 479,20 expect-between Steiner_Cutoff=0.3478:0.3480 expect-between VCO_1_Pulse_Width=0.3295:0.3297 \
  sim-silent "IN  B0 06 4C" sync save undone.bin editor undone.png close-editor > run.txt 2>&1 \
  || { cat run.txt >&2; keep_simulator_log; fail "the host's commands failed"; }
grep -q 'editor: no X display' run.txt && { echo "editor: no X display"; exit 0; }
keep_simulator_log
[ "$(python3 "$here/../lib/readback.py" modified edited.bin)" = 1 ] \
  || fail "the second program with the edit in it is not marked modified"
[ "$(python3 "$here/../lib/readback.py" modified undone.bin)" = 0 ] \
  || fail "the undo gave the first program back as it came in, yet it is marked modified"
echo "slow_link_second_load: the edit on the second program is marked, and one undo takes that load back"
