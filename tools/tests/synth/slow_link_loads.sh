#!/bin/bash
# Programs loaded on the synthesizer in quick succession over a slow link, while the host plays
# (run under with_simulator.sh): the panel and the synthesizer end with the last program's sound,
# not with the first one's values under the last one's name. Programs 3 to 6 of bank 1 hold VCO 1
# Pulse Width A (NRPN 3) at 1800 k, Steiner Cutoff A (NRPN 24) at 1900 k and Ladder Drive A
# (NRPN 36) at 1500 k, of 16383; the synthesizer answers every message 20 ms late, so the read of
# program 3 is still running when programs 4, 5 and 6 are loaded. Whatever the processors report
# of the first program after its load is that load's, not an edit: it never goes to the
# synthesizer, which plays program 6 by then. An edit of the host's still goes there.
# Usage: slow_link_loads.sh <test host> <bundle> <work folder>
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
e2e_start "$@"
here=$(cd "$(dirname "$0")" && pwd)
logging_copy "$bundle" "midi debug"
fill=()
for k in 3 4 5 6; do
  fill+=(sim "poke 3 $((k * 1800))" sim "poke 24 $((k * 1900))" sim "poke 36 $((k * 1500))" sim "store 1 $k P$k")
done
# Program 6's values as the panel shows them: 10800, 11400 and 9000 of 16383.
read="IN  F0 00 20 6B 07 01 .. 03 19 7F 7F 00 F7"
p6=(expect-between VCO_1_Pulse_Width=0.6591:0.6593 expect-between Steiner_Cutoff=0.6957:0.6959
  expect-between Ladder_Drive=0.5492:0.5494)
# Places at 100 %: Connect (1128, 20). Once the synthesizer's first ping is in, the start-up
# exchange is over. First an edit of the host's, at once after the start-up exchange loaded the
# synthesizer's sound (the processors derive no layer from a current value in the 50 ms after a
# load wrote the layers; the plug-in moves and sends them itself): VCO 1 Pulse Width to a
# quarter, layer A at Morph 0, reaches the synthesizer. Then the loads: programs 4 to 6 once the plug-in has asked
# for the edit buffer program 3's load reported, so while that read runs (some seconds at 20 ms an
# answer; the reports of the later loads come meanwhile); the panel shows program 6 once its read
# is in, and still once no read of the edit buffer waits and none of the synthesizer's reports is
# held for one (they come while program 3's read runs, wait for it, and their reads read it too).
QUARTONYX_NO_WELCOME=1 XDG_DATA_HOME="$work/data" "$host" "$copy" start-audio editor open.png click 1128,20 \
  "${synth_ready[@]}" set VCO_1_Pulse_Width=0.25 sim-log "IN  B0 62 03" "${fill[@]}" \
  sim "fault delay 20" sim "load 1 3" sim-log "$read" file-mark "$log" sim "load 1 4" sim "load 1 5" \
  sim "load 1 6" "${p6[@]}" sim "fault delay 0" expect-file-line "$log" "No read of the edit buffer waits" \
  "${p6[@]}" close-editor > run.txt 2>&1 \
  || { cat run.txt >&2; keep_simulator_log; fail "the host's commands failed"; }
grep -q 'editor: no X display' run.txt && { echo "editor: no X display"; exit 0; }
keep_simulator_log
# The host's edit reached the synthesizer as layer A at a quarter (4095 or 4096 of 16383).
sed -n '1,/CMD fault delay 20/p' simulator.log > before-loads.log
edit=$(python3 "$here/../lib/readback.py" nrpn before-loads.log 3)
[ -n "$edit" ] && [ "$edit" -ge 4094 ] && [ "$edit" -le 4097 ] \
  || fail "the host's edit reached the synthesizer as NRPN 3 at '$edit', not at a quarter"
# What the synthesizer received after it loaded program 6: at most program 6's own values, none
# of program 3's (or 4's, 5's).
sed -n '/CMD load 1 6/,$p' simulator.log > after-last-load.log
for nrpn in 3:10800 24:11400 36:9000; do
  mapfile -t sent < <(python3 "$here/../lib/readback.py" nrpns after-last-load.log "${nrpn%:*}")
  for value in "${sent[@]}"; do
    [ "$value" = "${nrpn#*:}" ] || fail "after program 6 was loaded the synthesizer got NRPN ${nrpn%:*} at $value"
  done
done
echo "slow_link_loads: an edit goes out, and the last program is the panel's and the synthesizer's"
