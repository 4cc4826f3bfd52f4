#!/bin/bash
# Connect over a link whose every answer comes 2.5 s late, to a synthesizer whose ports bear
# another name, so that only the identity exchange finds it (run under with_simulator.sh with
# --name "QX Desk" --fault delay=2500): Connect while that search waits for its late answer.
# The header never says "No synthesizer found" (the search has not ended, and it finds the
# synthesizer); once the search has found it, it says the synthesizer's sound is being read. The
# waits are the host's bounded ones on the plug-in's log lines; no fixed sleep.
# Usage: slow_link_connect.sh <test host> <bundle> <work folder>
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
e2e_start "$@"
logging_copy "$bundle" "midi info" "parameters info" "database notice"
trap keep_simulator_log EXIT
status='\[Exchange Status\] '
# Places at 100 %: Connect (1128, 20).
QUARTONYX_NO_WELCOME=1 XDG_DATA_HOME="$work/data" "$host" "$copy" \
  expect-file-line "$log" "The preset library is ready" editor open.png click 1128,20 \
  expect-file-line-within 30000 "$log" "${status}Connecting: reading the synthesizer's sound" \
  editor reading.png \
  close-editor > run.txt 2>&1 \
  || { cat run.txt >&2; tail -n 60 "$log" >&2; fail "the host's commands failed"; }
grep -q 'editor: no X display' run.txt && { echo "editor: no X display"; exit 0; }
grep -q "Good detection for device QX Desk" "$log" || fail "the synthesizer was not found by its identity"
# The instance state as the header shows it: 0 is "No synthesizer found".
if grep -E "pushToProcessQueue \(Instance State\) 0$" "$log"; then
  fail "the header said \"No synthesizer found\" while the search that found the synthesizer ran"
fi
grep -q "Connect: the search for the synthesizer's ports is under way" "$log" \
  || fail "the Connect did not come while the search waited for its answer"
grep -q "pushToProcessQueue (Instance State) 1$" "$log" || fail "the instance never said \"Synthesizer connected\""
echo "slow_link_connect: found by its late identity answer, connected once, never told not found"
