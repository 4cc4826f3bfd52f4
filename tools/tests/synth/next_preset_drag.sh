#!/bin/bash
# A knob dragged at once after a click on the header's Next, beside the synthesizer
# (run under with_simulator.sh): the load asked for first goes to the synthesizer's edit buffer
# first, the drag after it, so the synthesizer ends with the sound the panel shows, the drag's.
# Next loads the library's next row on the loader's worker and then writes it into the edit
# buffer; the drag comes right after the click, before the load is asked for or while that load
# or its write is under way. Once the write is in (the simulator logs "memory: preset written to bank
# 127 program 127") and the plug-in's pings came after it (what was queued before has arrived),
# the simulator's word of VCO 1 Pulse Width A (NRPN 3, its peek) equals the panel's layer A (in
# the wire's steps of 1/16384, within 2), and NRPN 3, when it reached the simulator before the load's write, reached it
# again after that write. Both end on the drag's value, the last the plug-in reported to the host
# for VCO 1 Pulse Width inside a gesture (a load reports its values outside any): a drag made
# while the next row's file was read is made again over the load, not replaced by its value.
# With rounds above 1 the click and the drag come again at once, as many times (Next, drag, Next,
# drag): from the last drag's end on, the value the host holds for the knob, looked at every turn
# of the message loop (what the panel's paint finds there), stays the drag's: the loads that come
# in meanwhile show the drag over their values, never their own value for a while.
# Usage: next_preset_drag.sh <test host> <bundle> <work folder> [runs] [rounds]
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
e2e_start "$@"
runs=${4:-1}
rounds=${5:-1}
here=$(cd "$(dirname "$0")" && pwd)
logging_copy "$bundle" "midi info" "preset info" "database notice"
top=$work
# Places at 100 %: Connect (1128, 20), the header's Next (279, 20); VCO 1 Pulse Width's knob at
# (219, 98), a 40-pixel drag up raises it by about 0.16 from the value the panel shows then.
gesture=(${QNX_DRAG_STEPS:-drag 219,98 0,-40})
steps=()
for round in $(seq 1 "$rounds"); do
  steps+=(click 279,20 "${gesture[@]}")
done
written="memory: preset written to bank 127 program 127"
# Each click asks for a load of its own (the drag after it outlasts the short delay): the last
# one's report, once its values are in and its write asked for.
last_report="load report $rounds \\(latest request $rounds\\)"
# The header's Next selects the row at once and asks for its load when its short delay has passed
# (steps that follow one another load only the last); the drag comes right after the click, as a
# person's does, inside that delay or after it: either way it is the later action.
for run in $(seq 1 "$runs"); do
  fresh_folder "$top/run-$run"
  from=$(($(wc -l < "$QNX_SIM_LOG") + 1))
  keep_run_log() { tail -n "+$from" "$QNX_SIM_LOG" > simulator.log; }
  QUARTONYX_NO_WELCOME=1 XDG_DATA_HOME="$top/data" "$host" "$copy" \
    start-audio expect-file-line "$log" "The preset library is ready" editor open.png \
    click 1128,20 "${synth_ready[@]}" count-edits \
    file-mark "$log" sim-mark "${steps[@]}" watch VCO_1_Pulse_Width expect-file-line "$log" "$last_report" \
    sim-log "$written" sim-sync sync save dragged.bin \
    sim "peek 3" gesture-value VCO_1_Pulse_Width watched close-editor > run.txt 2>&1 \
    || { cat run.txt >&2; keep_run_log; fail "run $run: the host's commands failed"; }
  if grep -q 'editor: no X display' run.txt; then
    echo "editor: no X display"
    exit 0
  fi
  keep_run_log
  cp "$log" plugin.log 2> /dev/null || true
  # The drag was asked for after the load: what of it reached the synthesizer before the load's
  # write (the run's last one) goes again after it.
  python3 - simulator.log <<'PY' || fail "run $run: NRPN 3 came only before the load's write of the edit buffer ($(grep -c 'IN  B0 62 03' simulator.log) times)"
import sys
lines = open(sys.argv[1]).read().splitlines()
write = max(i for i, line in enumerate(lines) if "preset written to bank 127 program 127" in line)
sent = [i for i, line in enumerate(lines) if "IN  B0 62 03" in line]
sys.exit(0 if not sent or sent[-1] > write else 1)
PY
  panel=$(python3 "$here/../lib/readback.py" state dragged.bin Vco1_Pw_A | awk '{print $2}')
  synth=$(awk -F'\t' '$1 == "sim" && $2 ~ /^[0-9]+$/ {v = $2} END {print v}' run.txt)
  [ -n "$synth" ] || fail "run $run: the simulator did not answer the peek"
  drag=$(awk -F'\t' '$1 == "gesture-value" {sub(/^[^=]*=/, "", $2); print $2}' run.txt)
  [ -n "$drag" ] || fail "run $run: the host heard no value of the drag"
  python3 - "$panel" "$drag" <<'PY' || fail "run $run: the panel's layer A is $panel, the drag's value $drag: the drag was lost"
import sys
panel, drag = float(sys.argv[1]), float(sys.argv[2])
to14 = lambda x: min(16383, round(min(max(x, 0.0), 1.0) * 16384)) # the plug-in's NormalisedTo14Bit
sys.exit(0 if abs(to14(panel) - to14(drag)) <= 2 else 1)
PY
  # The knob as the panel showed it from the last drag's end (the drag command returns once the
  # plug-in has handled its events and painted): the drag's value and nothing else.
  watched=$(awk -F'\t' '$1 == "watched" {print $2}' run.txt)
  python3 - "$drag" "$watched" <<'PY' || fail "run $run: after the drag's end ($drag) the panel showed VCO 1 Pulse Width at $watched (in that order): a value it did not keep"
import sys
drag = float(sys.argv[1])
seen = [float(v) for v in sys.argv[2].split()]
to14 = lambda x: min(16383, round(min(max(x, 0.0), 1.0) * 16384)) # the plug-in's NormalisedTo14Bit
at = lambda v: abs(to14(v) - to14(drag)) <= 2
sys.exit(0 if seen and all(at(v) for v in seen) else 1)
PY
  python3 - "$panel" "$synth" <<'PY' || fail "run $run: the synthesizer holds NRPN 3 at $synth, the panel's layer A is $panel (step $(python3 -c "print(min(16383, round($panel * 16384)))") of 1/16384); NRPN 3 got $(python3 "$here/../lib/readback.py" nrpns simulator.log 3 | tr '\n' ' ')"
import sys
panel, synth = float(sys.argv[1]), int(sys.argv[2])
to14 = lambda x: min(16383, round(min(max(x, 0.0), 1.0) * 16384)) # the plug-in's NormalisedTo14Bit
sys.exit(0 if abs(to14(panel) - synth) <= 2 else 1)
PY
done
echo "next_preset_drag: a knob dragged right after Next ($rounds times) ends on the drag's value, on the synthesizer as on the panel, and the panel showed no other value after the drag ($runs runs)"
