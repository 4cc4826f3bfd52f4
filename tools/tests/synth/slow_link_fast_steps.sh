#!/bin/bash
# The header's Next three times quickly beside a synthesizer that answers every message late (run
# under with_simulator.sh), as a user steps through presets on a slow link: every load's write of
# the edit buffer sends the whole preset, about 300 packets each acknowledged, and the synthesizer
# takes it only at its last packet. The newer load's write stops the running one between two
# packets and takes the place of the one waiting, so the synthesizer holds the third preset once a
# single write has gone out whole, not after each preset stepped through went out in full. From
# the synthesizer's Init, Next gives the library's first three presets: the first holds NRPN 1 at
# 16383, the second NRPN 4 at 9830, the third NRPN 1 at 8192, NRPN 2 at 11469 and NRPN 4 at 0
# (0..16383): once the edit buffer holds the third one's three words, no other preset's stand
# there. The wait for it is bounded (a second for every millisecond of delay: three writes and
# more); the check then reads, from the simulator's log, that the synthesizer took exactly one
# edit buffer after the first Next and met no broken transfer, and, from the plug-in's, that a
# write was stopped after a packet's acknowledgement (never inside its wait for one).
# Usage: slow_link_fast_steps.sh <test host> <bundle> <work folder> [<delay in ms, 300>]
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
e2e_start "$@"
delay=${4:-300}
logging_copy "$bundle" "midi info" "preset info" "database notice"
written="memory: preset written to bank 127 program 127"
third="1=8192:8192,2=11469:11469,4=0:0"
# Places at 100 %: Connect (1128, 20), the header's Next (279, 20). The clicks take well under a
# second, the first load's write most of a minute.
QUARTONYX_NO_WELCOME=1 XDG_DATA_HOME="$work/data" "$host" "$copy" \
  start-audio expect-file-line "$log" "The preset library is ready" editor open.png \
  click 1128,20 "${synth_ready[@]}" sim-sync sim "fault delay $delay" sim-mark \
  click 279,20 click 279,20 click 279,20 sim-hold "$third" "$delay" \
  sim "fault delay 0" sim-sync sync save stepped.bin close-editor > run.txt 2>&1 \
  || { cat run.txt >&2; keep_simulator_log; fail "the host's commands failed"; }
grep -q 'editor: no X display' run.txt && { echo "editor: no X display"; exit 0; }
keep_simulator_log
grep "^sim-hold" run.txt
# What the synthesizer took from the first Next until it held the third preset.
sed -n "/CMD fault delay $delay/,/CMD fault delay 0/p" simulator.log > stepped.log
commits=$(grep -c "$written" stepped.log || true)
[ "$commits" = 1 ] || fail "the synthesizer took its edit buffer $commits times after the first Next, not once"
if grep -E "protocol:|transfer abandoned" stepped.log; then
  fail "a write of the edit buffer was broken off inside a packet"
fi
grep -q "\[SysexTransfer\] stopped after packet" "$log" || fail "no write of the edit buffer was stopped between two packets"
if grep "\[SysexTransfer\] stopped waiting" "$log"; then
  fail "a write of the edit buffer was stopped while a packet waited for its acknowledgement"
fi
# The panel shows the third preset too: the state's first value is its preset's name.
name=$(python3 "$(dirname "$0")/../lib/readback.py" values stepped.bin | awk 'NR == 1 {$NF = ""; sub(/ $/, ""); print}')
echo "the panel's preset: $name"
[ "$name" = "Drawbar Nine" ] || fail "the panel shows '$name', not the third preset"
echo "slow_link_fast_steps: Next three times on a slow link, and the synthesizer takes the last preset once"
