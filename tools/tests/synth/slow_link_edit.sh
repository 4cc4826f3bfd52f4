#!/bin/bash
# An edit made while a program loaded on the synthesizer comes in over a slow link, while the host
# plays (run under with_simulator.sh): the edit is the later action and wins on the panel, the host
# and the synthesizer alike. Program 3 of bank 1 holds VCO 1 Pulse Width A (NRPN 3) at 5400 and
# Steiner Cutoff A (NRPN 24) at 5700 of 16383; the synthesizer answers every message 20 ms late.
# The edit reaches the synthesizer at once, after its load of the program, as the read of its edit
# buffer runs; the read's load then gives the panel the program's value, and the edit is made again
# over it: the host's parameter ends with the edit's value, the preset is marked modified, the
# edit is one step of the undo history, and the synthesizer never gets the program's 5400 back
# before that step is undone. Two cases: the knob dragged on the panel, and the
# host setting the parameter.
# Usage: slow_link_edit.sh <test host> <bundle> <work folder>
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
e2e_start "$@"
here=$(cd "$(dirname "$0")" && pwd)
logging_copy "$bundle" "midi info"
top=$work
# Places at 100 %: Connect (1128, 20); VCO 1 Pulse Width's knob at (219, 98), a 40-pixel drag up
# raises it by about 0.16 from the value the panel shows then (the sound before the load, at 0). Once the synthesizer's first ping is in, the start-up exchange is over.
# The edit is made once the plug-in has asked for the values of the edit buffer the load reported
# (the second part of the read; each answer then takes 20 ms, that part 3 s) and the synthesizer
# has sent the first packet of those values, which holds the program's pulse width: what the read
# brings back is the program's value, whatever the synthesizer holds by then.
read="IN  F0 00 20 6B 07 01 .. 03 19 7F 7F 01 F7"
values="OUT F0 00 20 6B 07 01 .. 20 16 "
# <case> <low> <high> <edit...>: Connect reads a sound at 0 (the synthesizer is set so first,
# whatever the case before left on it); the edit, then the read's load is in once the panel shows
# the program's cutoff (5700 of 16383); the pulse width then shows the edit's value again, and
# the header's undo (479, 20) takes that edit back to the program's value, as one step (its NRPN 3
# at 5400 goes with data MSB 2A).
run_case() {
  local name=$1 low=$2 high=$3
  shift 3
  fresh_folder "$top/$name"
  # One simulator serves both cases: each keeps the part of its log that came in its run.
  local from
  from=$(($(wc -l < "$QNX_SIM_LOG") + 1))
  keep_case_log() { tail -n "+$from" "$QNX_SIM_LOG" > simulator.log; }
  QUARTONYX_NO_WELCOME=1 XDG_DATA_HOME="$top/data" "$host" "$copy" sim "fault delay 0" sim "poke 3 0" sim "poke 24 0" \
    start-audio editor open.png \
    click 1128,20 \
    "${synth_ready[@]}" sim "poke 3 5400" sim "poke 24 5700" sim "store 1 3 P3" \
    sim "fault delay 20" sim-mark sim "load 1 3" sim-log "$read" sim-log "$values" sim-mark "$@" sim-log "IN  B0 62 03" \
    expect-between Steiner_Cutoff=0.3478:0.3480 expect-between "VCO_1_Pulse_Width=$low:$high" \
    sim-sync sync save edited.bin sim-mark click 479,20 expect-between VCO_1_Pulse_Width=0.3295:0.3297 \
    sim-log "IN  B0 06 2A" \
    close-editor > run.txt 2>&1 \
    || { cat run.txt >&2; keep_case_log; fail "$name: the host's commands failed"; }
  if grep -q 'editor: no X display' run.txt; then
    echo "editor: no X display"
    exit 0
  fi
  keep_case_log
  [ "$(python3 "$here/../lib/readback.py" modified edited.bin)" = 1 ] || fail "$name: the edited preset is not marked modified"
  # The synthesizer's values of NRPN 3: the edit's (the last one the saved state's), then the
  # undo's 5400 alone, never the program's value before it.
  local panel
  panel=$(python3 "$here/../lib/readback.py" state edited.bin Vco1_Pw_A | awk '{print $2}')
  python3 "$here/../lib/readback.py" nrpns simulator.log 3 > nrpn3.txt
  python3 - "$panel" nrpn3.txt <<'PY' || fail "$name: the synthesizer got NRPN 3 as $(tr '\n' ' ' < nrpn3.txt)(the panel's layer A $panel, then the undo's 5400)"
import sys
panel = float(sys.argv[1])
values = [int(line) for line in open(sys.argv[2])]
ok = len(values) >= 2 and values[-1] == 5400 and 5400 not in values[:-1] and abs(panel * 16383 - values[-2]) <= 2
sys.exit(0 if ok else 1)
PY
}
run_case drag 0.12 0.20 drag 219,98 0,-40
run_case host 0.5995 0.6005 set VCO_1_Pulse_Width=0.6
echo "slow_link_edit: an edit made while a program comes in wins on the panel, the host and the synthesizer"
