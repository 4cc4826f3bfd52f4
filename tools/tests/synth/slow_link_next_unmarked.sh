#!/bin/bash
# The header's Next beside a synthesizer that answers every message 300 ms late (run under
# with_simulator.sh), with no edit at all: the header names the next preset, then the preset as
# it comes in, and never marks it "*" (nobody edited it), also not for a moment while its values
# are taken in. Waited for: the load's report, the write's end and the plug-in's pings after it;
# the saved state then holds the preset unmodified.
# The load's own values were once taken in as edits of the sound before it: the header showed
# the next preset marked for a moment, and a drag made meanwhile seemed lost, then came again.
# Usage: slow_link_next_unmarked.sh <test host> <bundle> <work folder>
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
e2e_start "$@"
here=$(cd "$(dirname "$0")" && pwd)
logging_copy "$bundle" "midi info" "preset info" "database notice"
written="memory: preset written to bank 127 program 127"
shows='The header of slot 0 shows "'
# Places at 100 %: Connect (1128, 20), the header's Next (279, 20).
QUARTONYX_NO_WELCOME=1 XDG_DATA_HOME="$work/data" "$host" "$copy" \
  start-audio expect-file-line "$log" "The preset library is ready" editor open.png \
  click 1128,20 "${synth_ready[@]}" sim-sync sync file-mark "$log" sim "fault delay 300" sim-mark click 279,20 \
  expect-file-line "$log" "load report 1 \\(latest request 1\\)" \
  sim "fault delay 0" sim-log "$written" sim-sync sim-sync sync save loaded.bin close-editor > run.txt 2>&1 \
  || { cat run.txt >&2; keep_simulator_log; fail "the host's commands failed"; }
grep -q 'editor: no X display' run.txt && { echo "editor: no X display"; exit 0; }
keep_simulator_log
# The header's names from the click on, in order.
names=$(awk -v from="$(grep -n 'Load Next Preset' "$log" | tail -n 1 | cut -d: -f1)" 'NR >= from' "$log" \
  | grep -F "$shows" | sed 's/.*The header of slot 0 shows "\(.*\)"$/\1/' | tr '\n' '|')
echo "the header after Next: $names"
[ -n "$names" ] || fail "the header named no preset after Next"
case "$names" in
  *\**) fail "the header marked a preset nobody edited (names in order: $names)" ;;
esac
[ "$(python3 "$here/../lib/readback.py" modified loaded.bin)" = 0 ] || fail "the loaded preset is marked modified"
echo "slow_link_next_unmarked: Next on a slow link showed the next preset unmarked throughout"
