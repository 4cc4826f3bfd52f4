#!/bin/bash
# The header's Next and a knob dragged at once, beside a synthesizer that answers every message
# 300 ms late (run under with_simulator.sh): the load's write of the edit buffer crawls, and the
# drag, made while the next preset was on its way or just after it came, is the later action.
# Once the header names the next preset marked "*" (the drag is on it), it keeps the mark: the
# load coming in meanwhile never shows that preset unmarked, also not for a moment before the
# drag is made again over it. Waited for: the load's report, the header's marked name, the
# write's end and the plug-in's pings after it; the saved state then holds the preset modified,
# with the drag's value.
# Usage: slow_link_next_drag_mark.sh <test host> <bundle> <work folder> [runs]
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
e2e_start "$@"
runs=${4:-3}
here=$(cd "$(dirname "$0")" && pwd)
logging_copy "$bundle" "midi info" "preset info" "undo debug" "database notice"
top=$work
written="memory: preset written to bank 127 program 127"
shows='The header of slot 0 shows "'
# Places at 100 %: Connect (1128, 20), the header's Next (279, 20); VCO 1 Pulse Width's knob at
# (219, 98), a 40-pixel drag up raises it by about 0.16.
for run in $(seq 1 "$runs"); do
  fresh_folder "$top/run-$run"
  from=$(($(wc -l < "$QNX_SIM_LOG") + 1))
  keep_run_log() { tail -n "+$from" "$QNX_SIM_LOG" > simulator.log; }
  QUARTONYX_NO_WELCOME=1 XDG_DATA_HOME="$top/data" "$host" "$copy" \
    start-audio expect-file-line "$log" "The preset library is ready" editor open.png \
    click 1128,20 "${synth_ready[@]}" sim-sync sync save before.bin \
    file-mark "$log" sim "fault delay 300" sim-mark click 279,20 drag 219,98 0,-40 \
    expect-file-line "$log" "load report 1 \\(latest request 1\\)" \
    expect-file-line "$log" "${shows}[^\"]*\\*\"" \
    sim "fault delay 0" sim-log "$written" sim-sync sim-sync sync save dragged.bin close-editor > run.txt 2>&1 \
    || { cat run.txt >&2; keep_run_log; cp "$log" plugin.log 2> /dev/null || true; fail "run $run: the host's commands failed"; }
  if grep -q 'editor: no X display' run.txt; then
    echo "editor: no X display"
    exit 0
  fi
  keep_run_log
  cp "$log" plugin.log
  # The header's names from the click on, in order.
  names=$(grep -F "$shows" plugin.log | sed 's/.*The header of slot 0 shows "\(.*\)"$/\1/' | tr '\n' '|')
  python3 - "$names" <<'PY' || fail "run $run: the header went unmarked after it showed the drag (names in order: $names)"
import sys
names = [n for n in sys.argv[1].split("|") if n]
# The preset the drag is on: the one the header names last, marked.
if not names or not names[-1].endswith("*"):
    sys.exit(1)
base = names[-1][:-1]
# From its first mark on, every later name of it is marked too.
first = names.index(base + "*")
sys.exit(0 if all(n.endswith("*") for n in names[first:] if n.rstrip("*") == base) else 1)
PY
  [ "$(python3 "$here/../lib/readback.py" modified before.bin)" = 0 ] || fail "run $run: the sound before Next is marked modified"
  [ "$(python3 "$here/../lib/readback.py" modified dragged.bin)" = 1 ] \
    || fail "run $run: the next preset with the drag over it is not marked modified"
done
echo "slow_link_next_drag_mark: after Next and a drag at once on a slow link the header kept the next preset marked \"*\" ($runs runs)"
