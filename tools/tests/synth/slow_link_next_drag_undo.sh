#!/bin/bash
# The header's Next and a knob dragged at once, twice, beside a synthesizer that answers every
# message 300 ms late (run under with_simulator.sh): each load's write of the edit buffer crawls,
# and a drag made while the next preset is on its way is made again over it. Then the header's
# undo, step by step: every step shows a sound the user made, the panel's VCO 1 Pulse Width
# (layer A) at the synthesizer's Init (0), at a preset's own value as loaded (Acid Line and Bell
# Tines both hold 0.5), at a preset with its drag (about 0.656, a 40-pixel drag raises it by
# about 0.156; a drag begun before its preset came: 0.156 over that preset) or at the drags' end,
# never a drag on the sound a load replaced (Init with the drag);
# the undo ends at the sound before the first Next, unmarked.
# Usage: slow_link_next_drag_undo.sh <test host> <bundle> <work folder>
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
e2e_start "$@"
here=$(cd "$(dirname "$0")" && pwd)
logging_copy "$bundle" "midi info" "undo debug" "preset info" "database notice"
written="memory: preset written to bank 127 program 127"
# Places at 100 %: Connect (1128, 20), the header's Next (279, 20) and undo (479, 20); VCO 1
# Pulse Width's knob at (219, 98). Once the drags are made the link is fast again and the second
# load's write ends whole (the first, running when the second was asked for, stopped for it
# between two packets); the plug-in's pings after that (sim-sync) come after what it made again
# and sent for them. Each undo is followed by a round trip to the plug-in and its pings before
# the state is saved.
steps=()
for n in 1 2 3 4 5 6; do
  steps+=(click 479,20 sync sim-sync save "undo-$n.bin")
done
QUARTONYX_NO_WELCOME=1 XDG_DATA_HOME="$work/data" "$host" "$copy" \
  start-audio expect-file-line "$log" "The preset library is ready" editor open.png \
  click 1128,20 "${synth_ready[@]}" sim-sync save before.bin \
  sim "fault delay 300" sim-mark click 279,20 drag 219,98 0,-40 click 279,20 drag 219,98 0,-40 \
  sim "fault delay 0" sim-log "$written" sim-sync sim-sync sync save dragged.bin "${steps[@]}" editor undone.png close-editor > run.txt 2>&1 \
  || { cat run.txt >&2; keep_simulator_log; fail "the host's commands failed"; }
grep -q 'editor: no X display' run.txt && { echo "editor: no X display"; exit 0; }
keep_simulator_log
pw() { python3 "$here/../lib/readback.py" state "$1" Vco1_Pw_A | awk '{print $2}'; }
# The state's preset: the first value of a saved state is its preset's name.
preset() { python3 "$here/../lib/readback.py" values "$1" | awk 'NR == 1 {$NF = ""; sub(/ $/, ""); print}'; }
[ "$(python3 "$here/../lib/readback.py" modified before.bin)" = 0 ] || fail "the sound before Next is marked modified"
shown=("$(pw before.bin)" "$(pw dragged.bin)")
names=("$(preset before.bin)")
for n in 1 2 3 4 5 6; do shown+=("$(pw "undo-$n.bin")"); names+=("$(preset "undo-$n.bin")"); done
echo "VCO 1 Pulse Width A: before ${shown[0]}, after the drags ${shown[1]}, undo by undo ${shown[*]:2}"
echo "presets: before ${names[0]}, undo by undo ${names[*]:1}"
python3 - "${#shown[@]}" "${shown[@]}" "${names[@]}" <<'PY' || fail "an undo showed a sound nobody made (VCO 1 Pulse Width A: ${shown[*]:2}; presets: ${names[*]:1})"
import sys
count = int(sys.argv[1])
values = [float(x) for x in sys.argv[2:2 + count]]
names = sys.argv[2 + count:]
before, dragged, *undone = values
start, *undone_names = names
# On the sound before the first Next: only its own value (a drag on it would be a sound the load
# replaced). On a preset: its own value (0.5), with a drag (0.5 + 0.156), the drags' end, or a
# drag begun before the preset came, made again over it (0 + 0.156: the later action).
on_preset = [0.5, 0.5 + 0.15555, 0.15555, dragged]
def made(value, name):
    allowed = [before] if name == start else on_preset
    return min(abs(value - m) for m in allowed) <= 2e-3
bad = [(v, n) for v, n in zip(undone, undone_names) if not made(v, n)]
sys.exit(1 if bad or abs(undone[-1] - before) > 1e-6 or undone_names[-1] != start else 0)
PY
[ "$(python3 "$here/../lib/readback.py" modified undo-6.bin)" = 0 ] || fail "the undo ended at the sound before Next marked modified"
echo "slow_link_next_drag_undo: each undo after Next and a drag, twice, on a slow link shows a sound the user made"
