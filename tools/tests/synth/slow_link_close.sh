#!/bin/bash
# The instance closed while a load's write of the synthesizer's edit buffer crawls over a slow
# link (run under with_simulator.sh): the synthesizer answers every message 300 ms late, so the
# write's 300-odd acknowledged packets would take more than a minute. The close waits for the
# write only up to its bound and then cuts it short between two packets, says so in the plug-in's
# log, and ends before hosts take the plug-in for hung (no "has run for more than 10000 ms" of the
# message thread's call); the synthesizer, which takes a preset whole at its last block, keeps the
# one it had; and the next instance opens and connects as ever.
# Usage: slow_link_close.sh <test host> <bundle> <work folder>
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
e2e_start "$@"
logging_copy "$bundle" "midi info" "preset info" "database notice"
written="memory: preset written to bank 127 program 127"
# Places at 100 %: Connect (1128, 20), the header's Next (279, 20). Once the load's write has sent
# its first packets the instance is closed as a host closes it (reopen: the instance goes, a new
# one comes); its log says the write was cut short by the time the close has ended.
QUARTONYX_NO_WELCOME=1 XDG_DATA_HOME="$work/data" "$host" "$copy" \
  start-audio expect-file-line "$log" "The preset library is ready" editor open.png \
  click 1128,20 "${synth_ready[@]}" \
  sim "fault delay 300" file-mark "$log" click 279,20 expect-file-line "$log" "Send Next Packet" \
  reopen expect-file-line "$log" "the running write of the edit buffer was cut short" \
  sim "fault delay 0" sim-mark editor reopened.png click 1128,20 "${synth_ready[@]}" close-editor > run.txt 2>&1 \
  || { cat run.txt >&2; keep_simulator_log; fail "the host's commands failed"; }
grep -q 'editor: no X display' run.txt && { echo "editor: no X display"; exit 0; }
keep_simulator_log
closed_within_patience run.txt "$log"
# Nothing of the cut write entered the edit buffer: no preset was written there between the slow
# link's start and its end (after the close).
sed -n '/CMD fault delay 300/,/CMD fault delay 0/p' simulator.log > slow.log
[ -s slow.log ] || fail "the simulator's log has no slow stretch"
grep -q "IN  F0 00 20 6B 07 01 .. .. 16" slow.log || fail "no packet of the load's write reached the synthesizer"
! grep -q "$written" slow.log || fail "the write cut short was taken whole by the synthesizer"
echo "slow_link_close: the close cuts a slow write short within its bound and the next instance connects"
